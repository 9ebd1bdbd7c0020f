// Evaluating queries over a writer-built Bible, and over the sample KJV against a scan of its
// text.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/search/SearchJobs.h"
#include "compiler/BookWriter.h"
#include "support/SearchBible.h"

namespace vm {
namespace {

using test::TSearchBible;

// Runs queries through the whole search path: the text is parsed, the book's index opened, and a
// TSearchJob run until its verses are complete. Most tests do this on a small written Bible and
// compare the verses as one string from Describe, so the order of verses and words counts as well.
// Others cover work in slices, book ranges, an invalid query, a missing index and the marking of
// hits in verse and page. The last test checks the index against an independent scan of the sample
// KJV, for which VisibleText and HoldsWord reduce verse HTML to plain words.
std::vector<TSearchVerse> Search(TSearchBible& book, const std::string& text,
                                 TSearchRange range = kWholeBible) {
  TSearchJob job(book.Reader, OpenBookSearchIndex(*book.Reader, book.Opener),
                 ParseSearchQuery(text), range);
  job.RunToEnd();
  return job.Verses();
}

// "Gen 1:1 [1:0 1:2]" - each verse with its marked words as position:word.
std::string Describe(const std::vector<TSearchVerse>& verses) {
  // No verses give an empty string, and a verse without marked words ends in "[]", as "Ge 1:3 []"
  // does for H430.
  std::string out;
  for (const TSearchVerse& v : verses) {
    if (!out.empty()) out += ", ";
    out += FormatVerseRef(v.Range.StartRef, bnsShort) + " [";
    for (std::size_t i = 0; i < v.Words.size(); ++i)
      out += (i ? " " : "") + std::to_string(v.Words[i].Position) + ":" +
             std::to_string(v.Words[i].WordIndex);
    out += "]";
  }
  return out;
}

// The phrase cases show that only words taking part in a match are marked. In Ge 1:1 "the" stands
// at words 1, 5 and 8, but "the earth" marks just 8 and 9, the one place where the two are
// adjacent.
TEST(SearchJobs, FindsWordsPrefixesAllWordsPhrasesAndStrongs) {
  TSearchBible book;
  struct TCase {
    const char* Query;
    const char* Found;
  } cases[] = {
      // one word, any letter case; a verse lists each of its hits
      {"earth", "Ge 1:1 [1:9], Ge 1:2 [2:2]"},
      {"GOD", "Ge 1:1 [1:3], Ge 1:2 [2:7], Ge 1:3 [3:1], Jn 3:16 [8:1], 1Jn 4:8 [9:0]"},
      {"the",
       "Ge 1:1 [1:1 1:5 1:8], Ge 1:2 [2:1], Ge 2:1 [4:1], Ge 2:2 [5:3], Jn 1:1 [7:1 7:4], "
       "Jn 3:16 [8:4]"},
      // the index's wildcard
      {"lov*", "Jn 3:16 [8:3], 1Jn 4:8 [9:2 9:3 9:4]"},
      {"*ed", "Ge 1:1 [1:4], Ge 1:2 [2:8], Ge 2:1 [4:4], Ge 2:2 [5:1], Jn 3:16 [8:3]"},
      // all words, in any order, anywhere in the verse
      {"earth God", "Ge 1:1 [1:3 1:9], Ge 1:2 [2:2 2:7]"},
      {"world God love*", "Jn 3:16 [8:1 8:3 8:5]"},
      // a phrase: adjacent and in order; across the end of a verse it is no phrase
      {"\"in the beginning\"", "Ge 1:1 [1:0 1:1 1:2], Jn 1:1 [7:0 7:1 7:2]"},
      {"\"the earth\"", "Ge 1:1 [1:8 1:9], Ge 1:2 [2:1 2:2]"},
      {"\"earth the\"", ""},
      {"\"beginning God\" heaven", "Ge 1:1 [1:2 1:3 1:6]"},
      // Strong's records; the word a number follows is marked where the text carries it
      {"H430", "Ge 1:1 [1:3], Ge 1:3 []"},
      {"H430 light", "Ge 1:3 [3:6]"},
      {"G26", "1Jn 4:8 []"},
      {"G25", ""},
      // nothing found
      {"Moses", ""},
      {"earth Word", ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(Describe(Search(book, c.Query)), c.Found) << c.Query;
}

// Words with apostrophes and hyphens as a reader types them. The typographic apostrophe is not a
// word character of the scanner, so the index holds "king\u2019s" as "king" and "s"; a plain one
// stays inside the word ("don't").
TEST(SearchJobs, ApostropheAndHyphenWordsAreFoundAsTheTextWritesThem) {
  TBookWriter w;
  w.CompilerVersion = TCompilerVersion::Make(8, 0, 0, 0);
  w.BookID = {5, 9};
  w.WriteIndex = true;
  w.AddHeadBlock("<html><head>", "", "<body");
  const std::vector<std::pair<std::int32_t, std::string>> units = {
      {1, "The king&#8217;s house, the LORD\xE2\x80\x99s day. "},
      {2, "The kings\xE2\x80\x99 houses; the king s law; king<i>\xE2\x80\x99</i>s men. "},
      {3, "Beth-el and Beth el; twenty&#8208;five men. "},
      {4, "Beth-emek and Jiphthah-el. "},
      {5, "I don't know, nor don\xE2\x80\x99t you. "},
      {6, "Twenty five and twenty - five. "},
  };
  w.AddPage(units);
  for (std::int32_t v = 1; v <= 6; ++v) w.AddVerse(MakeVerseRef(1, 1, v), v);
  TSearchBible book(w);
  struct TCase {
    const char* Query;
    const char* Found;
  } cases[] = {
      // the parts, adjacent and joined by an apostrophe (a tag between them is no matter)
      {"king's", "Ge 1:1 [1:1 1:2], Ge 1:2 [2:7 2:8]"},
      {"King\xE2\x80\x99s", "Ge 1:1 [1:1 1:2], Ge 1:2 [2:7 2:8]"},
      {"king\xE2\x80\x98s", "Ge 1:1 [1:1 1:2], Ge 1:2 [2:7 2:8]"},
      {"lord's", "Ge 1:1 [1:5 1:6]"},
      {"kings'", "Ge 1:2 [2:1]"},
      // the stored word and the parts alike
      {"don't", "Ge 1:5 [5:1 5:4 5:5]"},
      {"\"the king's house\"", "Ge 1:1 [1:0 1:1 1:2 1:3]"},
      {"\"the king's law\"", ""},
      // hyphens: the parts joined by a hyphen; spaced only as a phrase
      {"Beth-el", "Ge 1:3 [3:0 3:1]"},
      {"\"Beth el\"", "Ge 1:3 [3:0 3:1 3:3 3:4]"},
      {"Beth el", "Ge 1:3 [3:0 3:1 3:3 3:4], Ge 1:4 [4:0 4:4]"},
      {"twenty-five", "Ge 1:3 [3:5 3:6]"},
      {"\"twenty five\"", "Ge 1:3 [3:5 3:6], Ge 1:6 [6:0 6:1 6:3 6:4]"},
      {"twenty-five men", "Ge 1:3 [3:5 3:6 3:7]"},
      {"*-el", ""},
      {"b*h-el", "Ge 1:3 [3:0 3:1]"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Describe(Search(book, c.Query)), c.Found) << c.Query;
}

TEST(SearchJobs, NothingFoundSuggestsTheIndexsWordsWithinTwoEditsMostFrequentFirst) {
  TSearchBible book;
  auto index = OpenBookSearchIndex(*book.Reader, book.Opener);
  struct TCase {
    const char* Query;
    std::vector<std::string> Suggested;
  } cases[] = {
      {"heavn", {"heaven", "heavens"}},  // one edit, two edits
      // the missing word replaced: one edit away first ("love"), then two, "god" (5 times) first
      {"God lov", {"God love", "God god", "God for", "God let", "God loved"}},
      {"eatrh", {"earth"}},  // two neighbours swapped: one edit
      {"\"the eath\"", {"\"the earth\""}},
      {"xyzzy", {}},  // nothing near
      {"earth", {}},  // every word is in the index
      {"lov*", {}},   // a wildcard is no word to correct
      {"H9999", {}},  // nor a Strong's number
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SuggestQueries(*index, ParseSearchQuery(c.Query)), c.Suggested) << c.Query;
  // Entries of one word are summed; the nearest first, each distance the most frequent first.
  EXPECT_EQ(
      MostFrequentWords(
          {{"he", 1, 1}, {"the", 5, 2}, {"ha", 1, 1}, {"the", 3, 2}, {"tho", 9, 2}, {"hi", 2, 1}},
          4),
      (std::vector<std::string>{"hi", "ha", "he", "tho"}));
}

// Both ends of a range are book numbers and inclusive, so {62, 62} is 1 John alone. The Old and
// New Testament results together make up the five verses found without a range.
TEST(SearchJobs, KeepsToTheRange) {
  TSearchBible book;
  EXPECT_EQ(Describe(Search(book, "God", kNewTestament)), "Jn 3:16 [8:1], 1Jn 4:8 [9:0]");
  EXPECT_EQ(Describe(Search(book, "God", {62, 62})), "1Jn 4:8 [9:0]");
  EXPECT_EQ(Describe(Search(book, "God", kOldTestament)),
            "Ge 1:1 [1:3], Ge 1:2 [2:7], Ge 1:3 [3:1]");
  EXPECT_EQ(Describe(Search(book, "God", kDeuterocanon)), "");
}

TEST(SearchJobs, RunsInSlicesToTheSameResult) {
  TSearchBible book;
  const std::string whole = Describe(Search(book, "the"));
  TSearchJob job(book.Reader, OpenBookSearchIndex(*book.Reader, book.Opener),
                 ParseSearchQuery("the"));
  int slices = 0;
  std::size_t seen = 0;
  // Run returns false while work remains, so slices counts only the calls that did not finish the
  // job.
  while (!job.Run(1)) {
    ++slices;
    EXPECT_GE(job.Verses().size(), seen);  // results only grow
    seen = job.Verses().size();
  }
  // Without this the comparison below could pass on a job that did everything in its first call.
  EXPECT_GT(slices, 5);
  EXPECT_EQ(Describe(job.Verses()), whole);
  EXPECT_TRUE(job.Run(1));  // a finished job stays finished
}

// The unclosed quotation mark leaves the query without terms. The job must count as finished from
// its construction on, before Run is called.
TEST(SearchJobs, AnInvalidQueryFinishesWithNothing) {
  TSearchBible book;
  TSearchJob job(book.Reader, OpenBookSearchIndex(*book.Reader, book.Opener),
                 ParseSearchQuery("\"open"));
  EXPECT_TRUE(job.Finished());
  EXPECT_TRUE(job.Run(100));
  EXPECT_TRUE(job.Verses().empty());
}

TEST(SearchJobs, AMissingIndexIsAnErrorOfTheOpener) {
  test::TSearchBible book;
  // The book is already open here; only the index file is removed, so the error can come only from
  // opening the index.
  std::filesystem::remove(book.Dir.Path("Search.idx"));
  EXPECT_THROW(OpenBookSearchIndex(*book.Reader, book.Opener), EFileAccessError);
}

TEST(SearchJobs, VerseTextMarksTheHitWordsAndPageHitsKeepToThePage) {
  TSearchBible book;
  // The marks are settings of the reader and must be in place before BuildVerseText is called with
  // true; with false the text comes without them.
  book.Reader->SetSearchTermHiLiteOn("[");
  book.Reader->SetSearchTermHiLiteOff("]");
  const std::vector<TSearchVerse> verses = Search(book, "God");
  EXPECT_EQ(BuildVerseText(*book.Reader, verses[3], true),
            "For [God] so loved the world.<z class=\"fn\" title=\"Or, age\">*</z> "
            "<z name=\"essm\" id=\"es9\"></z>");
  EXPECT_EQ(BuildVerseText(*book.Reader, verses[3], false).substr(0, 15), "For God so love");

  TOccurrenceList hits(book.Reader->GetBookID());
  // Positions 8 and 9 share a page, so two of the five verses contribute. The hits at positions 1
  // to 3 lie on other pages and are left out.
  AddPageHits(*book.Reader, verses, book.Reader->PageOfPosition(8), hits);
  ASSERT_EQ(hits.GetCount(), 2);
  EXPECT_EQ(hits.GetItem(0)->Position, 8);
  EXPECT_EQ(hits.GetItem(1)->Position, 9);
  EXPECT_EQ(hits.GetItem(1)->Kind, 1);
  TOccurrenceList none(book.Reader->GetBookID());
  // A page number without hits, whether far too high or 0, adds nothing and raises no error.
  AddPageHits(*book.Reader, verses, 99, none);
  AddPageHits(*book.Reader, verses, 0, none);  // a head block
  EXPECT_EQ(none.GetCount(), 0);
}

// ---- the sample KJV ------------------------------------------------------------------------

std::string SampleKjv() {
  const char* build = std::getenv("VM_BUILD_DIR");
  // The variable may be unset, and a std::string must not be built from a null pointer, hence the
  // fallback to the parent of the working directory.
  const std::string path = std::string(build ? build : "..") + "/dist/Library/kjv.hbp";
  return std::filesystem::exists(path) ? path : std::string();
}

// Whether text holds word as a whole word, ASCII letter case ignored.
bool HoldsWord(const std::string& text, const std::string& word) {
  auto lower = [](std::string s) {
    // The cast matters: tolower is undefined for negative values, which bytes above 127 become
    // where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  // Only the text is lowered, so word must be passed in lower case.
  const std::string t = lower(text);
  // An apostrophe counts as part of a word, so "love's" does not hold "love".
  auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '\''; };
  // A match inside a longer word doesn't end the search: in "beloved love" the hit at 2 fails on
  // the letter before it, and the one at 8 succeeds.
  for (std::size_t at = t.find(word); at != std::string::npos; at = t.find(word, at + 1)) {
    const bool startOk = at == 0 || !isWordChar(t[at - 1]);
    const bool endOk = at + word.size() >= t.size() || !isWordChar(t[at + word.size()]);
    if (startOk && endOk) return true;
  }
  return false;
}

// The visible words of verse HTML: tags (with a note marker's text) and Strong's numbers dropped.
std::string VisibleText(const std::string& html) {
  std::string out;
  bool inNote = false;
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      const std::size_t end = html.find('>', i);
      // The tag is taken without its closing bracket, which is why the end tag is compared with
      // "</z" below.
      const std::string tag = html.substr(i, end - i);
      if (tag.find("class=\"fn\"") != std::string::npos) inNote = true;
      if (tag == "</z") inNote = false;
      // The space keeps words on either side of a tag from running together.
      out += ' ';
      i = end == std::string::npos ? html.size() : end + 1;
    } else if (html.compare(i, 4, "&lt;") == 0) {
      const std::size_t end = html.find("&gt;", i);
      // Skips the 4 characters of "&gt;" as well; an unclosed number drops the rest of the text.
      i = end == std::string::npos ? html.size() : end + 4;
    } else {
      if (!inNote) out += html[i];
      ++i;
    }
  }
  return out;
}

TEST(SearchJobs, TheKjvVersesFoundAreTheVersesWhoseTextHoldsTheWord) {
  const std::string kjv = SampleKjv();
  if (kjv.empty()) GTEST_SKIP() << "the sample distribution is not built";
  auto opener = GetFileOpener();
  auto reader = std::make_shared<TBookReader>();
  reader->Open(kjv, opener, {0, 0});
  auto index = OpenBookSearchIndex(*reader, opener);

  // The oracle: every verse of the book, scanned.
  std::vector<TSearchVerse> all;
  for (std::int32_t position = 1; position > 0;) {
    TBibleRange range;
    std::int32_t next = position;
    reader->GetLocation(next, true, range);
    if (RefBook(range.StartRef) != 0)
      all.push_back({range, position, reader->GetLocationEnd(position), {}});
    position = next;
  }
  ASSERT_GT(all.size(), 31000u);
  std::vector<std::string> texts;
  for (const TSearchVerse& v : all) texts.push_back(VisibleText(BuildVerseText(*reader, v, false)));

  // The query as typed, and the word as the text writes it (lower case).
  const std::pair<const char*, const char*> words[] = {
      {"love", "love"},
      {"faith", "faith"},
      {"propitiation", "propitiation"},
      {"Lord's", "lord\xE2\x80\x99s"},
      {"king\xE2\x80\x99s", "king\xE2\x80\x99s"},
      {"Beth-el", "beth-el"},
  };
  for (const auto& [query, word] : words) {
    TSearchJob job(reader, index, ParseSearchQuery(query));
    job.RunToEnd();
    std::vector<TVerseRef> found, scanned;
    for (const TSearchVerse& v : job.Verses()) found.push_back(v.Range.StartRef);
    for (std::size_t i = 0; i < all.size(); ++i)
      if (HoldsWord(texts[i], word)) scanned.push_back(all[i].Range.StartRef);
    EXPECT_EQ(found, scanned) << query;
    EXPECT_FALSE(found.empty()) << query;
  }
}

}  // namespace
}  // namespace vm
