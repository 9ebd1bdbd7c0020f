// The query language and the search ranges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/search/SearchQueries.h"
#include "common/search/SearchRanges.h"

namespace vm {
namespace {

// Feeds tables of typed text to the query and range parsers and compares what comes back: the
// terms, the error message, or the text formatted again. Word, Phrase and Strongs build the
// expected terms from a kind, the words and the joiners between them, so a table row reads much
// like the query it describes. The cases don't depend on each other, and the failing input is
// printed with each mismatch.
TSearchTerm Word(std::string w) { return {stkWord, {std::move(w)}, {}}; }
// joiners: one character per gap, ' ' (adjacent) by default.
TSearchTerm Phrase(std::vector<std::string> words, std::string joiners = {}) {
  // Three words have two gaps and so get two spaces. The list must not be empty, because size() -
  // 1 would wrap around. This has to come before the words are moved away below.
  if (joiners.empty()) joiners.assign(words.size() - 1, ' ');
  return {stkPhrase, std::move(words), std::move(joiners)};
}
// The number is given in the parser's normal form, a capital letter and no leading zeros: "h0430"
// is expected as "H430".
TSearchTerm Strongs(std::string n) { return {stkStrongs, {std::move(n)}, {}}; }

TEST(SearchQueries, ParsesTheTermsOfAQuery) {
  struct TCase {
    const char* Text;
    // A phrase's joiners line up with its gaps: "the Beth-el road" has four words and the joiners
    // " - ", a space, a hyphen and a space. Quotes around a single plain word give a word term,
    // and empty quotes give no term at all. A comma inside "1,000" stays, while the one after
    // "hope" separates.
    std::vector<TSearchTerm> Terms;
  } cases[] = {
      {"love", {Word("love")}},
      {"  Love  ", {Word("Love")}},
      {"love*", {Word("love*")}},
      {"*eth b*n", {Word("*eth"), Word("b*n")}},
      {"faith hope, charity.", {Word("faith"), Word("hope"), Word("charity")}},
      {"\"in the beginning\"", {Phrase({"in", "the", "beginning"})}},
      {"God \"so loved\" world", {Word("God"), Phrase({"so", "loved"}), Word("world")}},
      {"\"God, the Father\"", {Phrase({"God", "the", "Father"})}},
      {"\"love\"", {Word("love")}},
      {"\"\" love", {Word("love")}},
      {"H430", {Strongs("H430")}},
      {"g26 h0430 G3056a", {Strongs("G26"), Strongs("H430"), Strongs("G3056a")}},
      {"\"H430 God\"", {Phrase({"H430", "God"})}},  // inside a phrase it is a word
      {"H430x G", {Word("H430x"), Word("G")}},
      // Apostrophes: kept inside a word (either apostrophe), dropped at its ends.
      {"saints' 'Tis don't", {Word("saints"), Word("Tis"), Word("don't")}},
      {"Lord\xE2\x80\x99s king\xE2\x80\x98s", {Word("Lord's"), Word("king's")}},
      {"1,000 men", {Word("1,000"), Word("men")}},
      // Hyphens join the parts of one word; anywhere else they separate.
      {"tree-of-life", {Phrase({"tree", "of", "life"}, "--")}},
      {"Beth\xE2\x80\x90"
       "el twenty\xE2\x80\x91"
       "five",
       {Phrase({"Beth", "el"}, "-"), Phrase({"twenty", "five"}, "-")}},
      {"- twenty - five -", {Word("twenty"), Word("five")}},
      {"Beth--el", {Word("Beth"), Word("el")}},
      {"saints'-day", {Word("saints"), Word("day")}},
      {"\"the Beth-el road\"", {Phrase({"the", "Beth", "el", "road"}, " - ")}},
      {"\"Beth-el\"", {Phrase({"Beth", "el"}, "-")}},
      {"caf\xC3\xA9", {Word("caf\xC3\xA9")}},
  };
  for (const TCase& c : cases) {
    const TSearchQuery q = ParseSearchQuery(c.Text);
    EXPECT_TRUE(q.IsValid()) << c.Text << ": " << q.Error;
    EXPECT_EQ(q.Terms, c.Terms) << c.Text;
  }
}

TEST(SearchQueries, EmptyAndUnparsableTextGetsAPlainMessage) {
  struct TCase {
    const char* Text;
    // The message quotes the offending part and not always the whole text: "love "in the" is
    // reported from its opening quote on. In "*-el" the hyphen splits the word first, which leaves
    // a "*" with nothing beside it.
    const char* Error;
  } cases[] = {
      {"", "Type a word to search for."},
      {"   ", "Type a word to search for."},
      {"\"\"", "Type a word to search for."},
      {"?!", "There is no word to search for in \"?!\"."},
      {" \" , \" ", "There is no word to search for in \"\" , \"\"."},
      {"love \"in the", "A phrase needs a closing quotation mark: \"in the"},
      {"a*b*", "A word may hold one \"*\" only: a*b*"},
      {"'", "There is no word to search for in \"'\"."},
      {"* love", "A \"*\" needs a letter or digit beside it: *"},
      {"*-el", "A \"*\" needs a letter or digit beside it: *"},
  };
  for (const TCase& c : cases) {
    const TSearchQuery q = ParseSearchQuery(c.Text);
    EXPECT_FALSE(q.IsValid()) << c.Text;
    // One bad part voids the whole query: the good word in "* love" is not kept.
    EXPECT_TRUE(q.Terms.empty()) << c.Text;
    EXPECT_EQ(q.Error, c.Error) << c.Text;
  }
}

TEST(SearchQueries, FormatReadsBack) {
  // The literal is broken after \x90 because a hex escape takes in every hex digit that follows,
  // and the "f" of "five" is one.
  const TSearchQuery q = ParseSearchQuery(
      "God  \"so loved\"  h430 twenty\xE2\x80\x90"
      "five \"the Beth-el road\"");
  // Formatting normalizes: double spaces shrink to one, "h430" gets its capital, and the
  // typographic hyphen becomes a plain "-".
  EXPECT_EQ(FormatSearchQuery(q), "God \"so loved\" H430 twenty-five \"the Beth-el road\"");
  // Formatted text must parse back to the same formatted text, so a second round changes nothing.
  EXPECT_EQ(FormatSearchQuery(ParseSearchQuery(FormatSearchQuery(q))), FormatSearchQuery(q));
}

TEST(SearchRanges, ParsesTestamentsBooksAndRunsOfBooks) {
  struct TCase {
    const char* Text;
    // Ranges are first and last book number, both included. "John-Matt" is put in order as 40 to
    // 43, and "Gen-Mal" equals the Old Testament's range, so it is formatted under that name.
    TSearchRange Range;
    const char* Name;
  } cases[] = {
      {"all", kWholeBible, "the whole Bible"},
      {"OT", kOldTestament, "the Old Testament"},
      {"nt", kNewTestament, "the New Testament"},
      {"AP", kDeuterocanon, "the deuterocanon"},
      {"Rom", {45, 45}, "Romans"},
      {" 1 John ", {62, 62}, "1 John"},
      {"Matt-John", {40, 43}, "Matthew-John"},
      {"John-Matt", {40, 43}, "Matthew-John"},
      {"Gen-Mal", kOldTestament, "the Old Testament"},
      {"1 Sam-2 Kings", {9, 12}, "1 Samuel-2 Kings"},
  };
  for (const TCase& c : cases) {
    // Starts at a value no case expects, so a match shows that the parser filled it in.
    TSearchRange range{0, 0};
    EXPECT_TRUE(ParseSearchRange(c.Text, range)) << c.Text;
    EXPECT_EQ(range, c.Range) << c.Text;
    EXPECT_EQ(FormatSearchRange(range), c.Name) << c.Text;
  }
  for (const char* bad : {"", "Old", "Rom-", "-Rom", "Gen-Foo", "Enoch"}) {
    // Starts at a real range to show that a failed parse leaves the caller's value alone.
    TSearchRange range = kNewTestament;
    EXPECT_FALSE(ParseSearchRange(bad, range)) << bad;
    EXPECT_EQ(range, kNewTestament) << bad;
  }
  EXPECT_TRUE(kNewTestament.Contains(MakeVerseRef(43, 3, 16)));
  EXPECT_FALSE(kNewTestament.Contains(MakeVerseRef(39, 1, 1)));
  // Reference 0 names no verse, so even the widest range leaves it out.
  EXPECT_FALSE(kWholeBible.Contains(0));
}

}  // namespace
}  // namespace vm
