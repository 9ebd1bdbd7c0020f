// Word search in a plain text by the book search's query rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/search/TextSearch.h"

namespace vm {
namespace {

TEST(TextSearch, FindsATextByTheQueryRulesOfTheBookSearch) {
  struct TCase {
    const char* Query;
    const char* Text;
    bool Found;
    std::vector<std::int32_t> Words;  // the words marked
  } cases[] = {
      {"love", "God is love.", true, {2}},
      {"LOVE", "God is Love, and love again", true, {2, 4}},  // case ignored, every one marked
      {"love", "loved and lovely", false, {}},                // whole words only
      {"lov*", "loved and lovely", true, {0, 2}},
      {"*ly", "loved and lovely", true, {2}},
      {"faith hope", "hope, then faith", true, {0, 2}},  // every term, in any order
      {"faith hope", "faith alone", false, {}},
      {"\"so loved\"", "God so loved the world", true, {1, 2}},
      {"\"so loved\"", "loved so", false, {}},      // a phrase is in order
      {"\"so loved\"", "so, loved", true, {0, 1}},  // punctuation between is no word
      {"\"so loved\"", "so much loved", false, {}},
      {"Jesus", "J\xC3\xA9sus wept", true, {0}},  // accents ignored
      {"j\xC3\xA9sus", "JESUS wept", true, {0}},
      {"king's", "the king\xE2\x80\x99s law", true, {1, 2}},  // a typographic apostrophe
      {"king's", "the king's law", true, {1}},                // stored whole
      {"king's", "the king s law", false, {}},                // no apostrophe between
      {"Beth-el", "went to Beth-el", true, {2, 3}},
      {"Beth-el", "Beth el", false, {}},
      {"\"twenty five\"", "twenty-five men", true, {0, 1}},
      {"H430", "see h430 here", true, {1}},  // a Strong's number is a word in a note
      {"1,000", "a 1,000 years", true, {1}},
      {"lt", "a <b> & c; lt gt", true, {3}},  // markup characters are text, not tags
      {"b", "a <b> & c", true, {1}},
      {"world", "line one\nthe world\tend", true, {3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Query) + " in " + c.Text);
    std::vector<std::int32_t> words;
    EXPECT_EQ(FindQueryInText(ParseSearchQuery(c.Query), c.Text, &words), c.Found);
    if (c.Found) EXPECT_EQ(words, c.Words);
  }
}

TEST(TextSearch, AnInvalidQueryFindsNothing) {
  EXPECT_FALSE(FindQueryInText(ParseSearchQuery(""), "anything"));
  EXPECT_FALSE(FindQueryInText(ParseSearchQuery("\"open"), "open"));
  EXPECT_FALSE(FindQueryInText(ParseSearchQuery("love"), ""));
}

TEST(TextSearch, WordsKnowWhereTheyLieInTheText) {
  const std::string text =
      "Caf\xC3\xA9 <au> lait\n\xFF"
      "d\xC3\xA9j\xC3\xA0";
  const std::vector<TTextWord> words = TextWords(text);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(text.substr(words[0].Start, words[0].End - words[0].Start), "Caf\xC3\xA9");
  EXPECT_EQ(text.substr(words[1].Start, words[1].End - words[1].Start), "au");
  EXPECT_EQ(text.substr(words[2].Start, words[2].End - words[2].Start), "lait");
  // A broken byte separates words and is never read past the end.
  EXPECT_EQ(text.substr(words[3].Start, words[3].End - words[3].Start), "d\xC3\xA9j\xC3\xA0");
  EXPECT_EQ(words[3].Number, 3);
}

TEST(TextSearch, MarkedTextIsEscapedHtml) {
  EXPECT_EQ(MarkTextWords("a <b> & \"love\"\nlove's", {2}, "<i>", "</i>"),
            "a &lt;b&gt; &amp; &quot;<i>love</i>&quot;<br>love&#39;s");
  EXPECT_EQ(MarkTextWords("<script>x</script>", {}, "<i>", "</i>"),
            "&lt;script&gt;x&lt;/script&gt;");
}

}  // namespace
}  // namespace vm
