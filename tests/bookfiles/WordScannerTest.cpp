// The word scanner: word numbering, sentence starts, entities, references and Strong's numbers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/scripture/BibleRefs.h"
#include "common/bookfiles/ParseUtils.h"

namespace vm {
namespace {

using Words = std::vector<std::pair<std::string, int>>;

// The arguments set IsBible, ApostropheRule, EntityWords and NewWordRule, in that order. Each
// constant but the first turns on one rule, so a row that differs between two of them shows what
// that rule alone does.
const std::uint32_t kPlain = MakeWordScanSwitches(false, false, false, false);
const std::uint32_t kApostrophes = MakeWordScanSwitches(false, true, false, false);
const std::uint32_t kEntities = MakeWordScanSwitches(false, false, true, false);
const std::uint32_t kBible = MakeWordScanSwitches(true, false, false, false);

// Reduces each scanned word to its text and number, so one comparison covers the words, their
// order and their numbering.
Words Number(const std::string& text, std::uint32_t switches) {
  Words out;
  for (const auto& w : NumberWords(text, switches)) out.emplace_back(w.Word, w.Number);
  return out;
}

// Two rows about accents need care. A word holding a decoded accented letter comes back in lower
// case with the accent as a separate combining character: "Caf&#233;" gives "cafe" plus CC 81.
// "The" beside an entity keeps its capital. Raw UTF-8 bytes are no word characters even with
// entity words on, so C3 A9 around a "t" leaves just "t".
TEST(WordScanner, NumbersWordsAsTheIndexDoes) {
  struct Case {
    const char* text;
    std::uint32_t switches;
    Words expected;
  } cases[] = {
      {"It is finished.</p><p>Then", kPlain, {{"It", 0}, {"is", 1}, {"finished", 2}, {"Then", 3}}},
      {"don't", kPlain, {{"don't", 0}}},
      {"'Tis", kPlain, {{"Tis", 0}}},
      {"'Tis", kApostrophes, {{"'Tis", 0}}},
      {"the saints' rest", kPlain, {{"the", 0}, {"saints", 1}, {"rest", 2}}},
      {"the saints' rest", kApostrophes, {{"the", 0}, {"saints'", 1}, {"rest", 2}}},
      {"a ' b", kApostrophes, {{"a", 0}, {"'", 1}, {"b", 2}}},
      {"1,000 men", kPlain, {{"1,000", 0}, {"men", 1}}},
      {"1,00 men", kPlain, {{"1", 0}, {"00", 1}, {"men", 2}}},
      {"1,000,000 men", kPlain, {{"1,000", 0}, {"000", 1}, {"men", 2}}},  // one group per digit
      {"caf&eacute; au", kEntities, {{"cafe\xCC\x81", 0}, {"au", 1}}},
      {"Caf&#233;", kEntities, {{"cafe\xCC\x81", 0}}},
      {"caf&eacute;", kPlain, {{"caf", 0}}},  // without entity words "&" ends the word
      {"a&nbsp;b", kPlain, {{"a", 0}, {"b", 1}}},
      {"a&nbsp;b", kEntities, {{"a", 0}, {"b", 1}}},
      {"The &#x10000; x", kEntities, {{"The", 0}, {"\xF0\x90\x80\x80", 1}, {"x", 2}}},
      {"bytes \xC3\xA9t\xC3\xA9 here", kEntities, {{"bytes", 0}, {"t", 1}, {"here", 2}}},
      {"a <b class=x>bold</b> word&amp;more",
       kPlain,
       {{"a", 0}, {"bold", 1}, {"word", 2}, {"more", 3}}},
      {"unterminated <tag", kPlain, {{"unterminated", 0}}},
      // Strong's numbers carry the number of the word before them in a Bible ...
      {"In the &lt;G25&gt; beginning",
       kBible,
       {{"In", 0}, {"the", 1}, {"<G25>", 1}, {"beginning", 2}}},
      {"(H0430) God [g3056A] x", kBible, {{"<H430>", 0}, {"God", 0}, {"<G3056A>", 0}, {"x", 1}}},
      // ... and are words of their own elsewhere.
      {"love (G0025) one", kPlain, {{"love", 0}, {"<G25>", 1}, {"one", 2}}},
      {"not (G25x) a number", kPlain, {{"not", 0}, {"G25x", 1}, {"a", 2}, {"number", 3}}},
  };
  // The text is printed on failure because the rows have no names of their own.
  for (const Case& c : cases) EXPECT_EQ(Number(c.text, c.switches), c.expected) << c.text;
}

// The limit cuts the stored text, not the scan. The 45 further letters and the entity are still
// consumed as part of word 0, so "next" is word 1 and no leftover piece becomes a word.
TEST(WordScanner, LongEntityWordsKeepTheir255FirstCharacters) {
  const std::string text = std::string(300, 'x') + "&eacute; next";
  const Words words = Number(text, kEntities);
  // Fatal, because the next lines index both words.
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].first, std::string(255, 'x'));
  EXPECT_EQ(words[1], (std::pair<std::string, int>{"next", 1}));
}

TEST(WordScanner, StopsAtTheTargetWord) {
  const std::string text = "In the beginning";
  TWordScanner scanner(kPlain);
  scanner.SetText(text);
  const char* cursor = text.c_str();
  scanner.ScanWords(cursor, 2);
  // The cursor ends on the first letter of word 2, past "In the " (7 characters), while Word still
  // holds the last word that was read. A caller can therefore mark or read the target word from
  // the cursor onwards.
  EXPECT_EQ(cursor - text.c_str(), 7);
  EXPECT_EQ(scanner.WordNumber, 2);
  EXPECT_EQ(scanner.WordsScanned, 2);
  EXPECT_EQ(scanner.Word, "the");

  // With entity words an entity that is no word character is not where a word starts.
  const std::string entities = "a &nbsp;&lt;G1&gt; b";
  TWordScanner bible(MakeWordScanSwitches(true, false, true, false));
  bible.SetText(entities);
  cursor = entities.c_str();
  bible.ScanWords(cursor, 1);
  // The space, the 6 characters of "&nbsp;" and the 10 of the Strong's number end at offset 18,
  // and one more space leads to "b" at 19. The Strong's number takes no number in a Bible, so "b"
  // is word 1.
  EXPECT_EQ(cursor - entities.c_str(), 19);
}

// One scanner and one cursor go through the text in three calls, each taking up where the last one
// stopped. The third argument points at the last character to take in, not one past it: base + 14
// is the full stop itself, and the sentence start then lies right after it. Each block tag moves
// the start on again, so it ends at the "T" of "Then".
TEST(WordScanner, TracksSentenceStartsAcrossPunctuationAndBlockTags) {
  const std::string text = "It is finished.</p><p>Then";
  const char* base = text.c_str();
  TWordScanner scanner(kPlain);
  scanner.SetText(text);
  const char* cursor = base;
  scanner.ScanWords(cursor, 100, base + 14);  // through the "."
  EXPECT_EQ(scanner.SentenceStart, base + 15);
  scanner.ScanWords(cursor, 100, base + 18);  // through "</p>"
  EXPECT_EQ(scanner.SentenceStart, base + 19);
  scanner.ScanWords(cursor, 100);
  EXPECT_EQ(scanner.SentenceStart, base + 22);
}

TEST(WordScanner, ReturnsTheOpenLinkStart) {
  const std::string text = "x <a href=\"y\">link</a> <A name=z>w";
  TWordScanner scanner(kPlain);
  scanner.SetText(text);
  const char* cursor = text.c_str();
  // Word 1 is "link", inside the first link, so the result points at that link's "<" at offset 2.
  EXPECT_EQ(scanner.ScanWords(cursor, 1), text.c_str() + 2);  // stops inside the first link
  cursor = text.c_str();
  // The scanner keeps counting from one call to the next, so setting the cursor back is not
  // enough; the word number has to go back to 0 with it. In the full scan "</a>" closes the first
  // link, and the unclosed "<A" at 23 is returned, whatever the case of the tag name.
  scanner.WordNumber = 0;
  EXPECT_EQ(scanner.ScanWords(cursor, 100), text.c_str() + 23);
}

// With StrongsRef set, the scan ends right behind the first Strong's number, so "three" is never
// reported. The match covers the delimiters: 4 + 3 + 4 = 11 characters from offset 7, leaving the
// cursor at 18. OnWord gets the number of the word before, 1, while WordNumber stays at 2 for the
// word to come.
TEST(WordScanner, StrongsNumberInABibleUsesNoWordNumber) {
  const std::string text = "one two&lt;G25&gt; three";
  TWordScanner scanner(kBible);
  scanner.SetText(text);
  TStrongsRef strongs;
  scanner.StrongsRef = &strongs;
  Words reported;
  scanner.OnWord = [&](const std::string& w, int n) { reported.emplace_back(w, n); };
  const char* cursor = text.c_str();
  scanner.ScanWords(cursor, 100);
  EXPECT_TRUE(scanner.FoundStrongs);
  EXPECT_EQ(strongs.Number, "G25");
  EXPECT_EQ(strongs.MatchStart, text.c_str() + 7);
  EXPECT_EQ(strongs.MatchLen, 11);
  EXPECT_EQ(strongs.DelimiterIndex, 0);
  EXPECT_EQ(scanner.WordNumber, 2);
  EXPECT_EQ(reported, (Words{{"one", 0}, {"two", 1}, {"<G25>", 1}}));
  EXPECT_EQ(cursor, text.c_str() + 18);
}

TEST(WordScanner, DetectsReferencesInTextAndBetweenMarkers) {
  {
    const std::string text = "as in John 3:16 we read";
    TWordScanner scanner(kPlain);
    scanner.SetText(text);
    TBibleRef ref;
    scanner.BibleRef = &ref;
    // In running text the reference is looked for with these options; the marked cases below leave
    // RefOptions as it is.
    scanner.RefOptions = kFindRefOptions;
    const char* cursor = text.c_str();
    scanner.ScanWords(cursor, 100);
    EXPECT_TRUE(scanner.FoundRef);
    EXPECT_EQ(ref.StartRef, MakeVerseRef(43, 3, 16));
    EXPECT_EQ(ref.MatchStart, text.c_str() + 6);
  }
  // The match takes in both pairs of underscores: 2 + 9 + 2 = 13 characters for "John 3:16", and
  // 14 when a full stop stands before the closing pair. The target word -1 selects this marker
  // mode.
  struct Case {
    const char* text;
    int length;
  } marked[] = {{"x __John 3:16__ y", 13}, {"x __John 3:16.__ y", 14}};
  for (const Case& c : marked) {
    const std::string text = c.text;
    TWordScanner scanner(kPlain);
    scanner.SetText(text);
    TBibleRef ref;
    scanner.BibleRef = &ref;
    const char* cursor = text.c_str();
    scanner.ScanWords(cursor, -1);
    EXPECT_TRUE(scanner.FoundMarkedRef) << c.text;
    EXPECT_EQ(ref.MatchStart, text.c_str() + 2);
    EXPECT_EQ(ref.MatchLen, c.length);
    EXPECT_EQ(cursor, text.c_str() + 2 + c.length);
  }
}

// For "@@" and "~~" the cursor stops on the second character of the pair, for a tag on its "<".
// Marked text that is no reference is passed over, so the last row goes on to the "<" at 18.
TEST(WordScanner, MarkerModeStopsAtTagsAndStopMarks) {
  struct Case {
    const char* text;
    int stop;
  } cases[] = {{"plain <b>", 6}, {"a @@ b", 3}, {"a ~~ b", 3}, {"a __not a ref__ b <", 18}};
  for (const Case& c : cases) {
    const std::string text = c.text;
    TWordScanner scanner(kPlain);
    scanner.SetText(text);
    const char* cursor = text.c_str();
    scanner.ScanWords(cursor, -1);
    EXPECT_EQ(cursor - text.c_str(), c.stop) << c.text;
    EXPECT_FALSE(scanner.FoundMarkedRef);
  }
}

// The offset names the character being judged. "Mr." ends a sentence here but "St.", "Cf." and a
// single letter such as "J." do not. Spaces and an opening quote may come before the next
// sentence, and "2" can begin one while "0" cannot.
TEST(SentenceBreak, RecognisesSentenceEndsAndBlockTags) {
  struct Case {
    const char* text;
    int at;
    bool expected;
  } cases[] = {
      {"Mr. Smith", 2, true},  {"St. John", 2, false}, {"st. John", 2, false},
      {"J. Smith", 1, false},  {"etc. and", 3, false}, {"a b. C", 3, false},
      {"(b. C", 2, false},     {"Cf. Gen", 2, false},  {"lit. \"x", 3, false},
      {"end.  \"Go", 3, true}, {"end? 2. x", 3, true}, {"end! 0. x", 3, false},
      {"end .X", 4, false},    {"end..X", 4, false},   {".X", 0, true},
      {"x<P>", 1, true},       {"x</div >", 1, true},  {"<h3>", 0, true},
      {"<HR>", 0, true},       {"<hr/>", 0, false},    {"<pre>", 0, true},
      {"<span>", 0, false},    {"<b>", 0, false},      {"<", 0, false},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.text;
    EXPECT_EQ(IsSentenceBreak(text, text.data() + c.at), c.expected) << c.text;
  }
}

TEST(Entities, TableLookupAndDecoding) {
  const auto table = HtmlEntities();
  ASSERT_EQ(table.size(), 253u);
  // Strictly ascending order also rules out a name that occurs twice.
  for (std::size_t i = 1; i < table.size(); ++i)
    EXPECT_LT(std::string_view(table[i - 1].Name), std::string_view(table[i].Name));
  EXPECT_STREQ(table[0].Name, "AElig");
  EXPECT_EQ(LookupEntity("apos"), 39);
  EXPECT_EQ(LookupEntity("eacute"), 233);
  EXPECT_EQ(LookupEntity("Eacute"), 201);
  // Entity names are case-sensitive: "eacute" and "Eacute" are different letters, and an unknown
  // spelling gives 0.
  EXPECT_EQ(LookupEntity("EACUTE"), 0);

  // The closing semicolon is optional and is consumed when present. Decimal numbers stop after
  // four digits and hexadecimal ones after six: "&#12345;" gives 1234 and leaves "5;", and
  // "&#x0000041;" reads 000004 and leaves "1;". An unknown name yields 0 and consumes just the
  // "&", so a caller always moves on.
  struct Case {
    const char* text;
    int code;
    int consumed;
  } cases[] = {
      {"&amp;x", 38, 5}, {"&amp x", 38, 4},       {"&#233;", 233, 6},    {"&#xE9;", 233, 6},
      {"&#XE9", 233, 5}, {"&#65;", 65, 5},        {"&#12345;", 1234, 6}, {"&#x0;", 0, 5},
      {"&#;", 0, 3},     {"&#x10000;", 65536, 9}, {"&#x0000041;", 4, 9}, {"&bogus;", 0, 1},
      {"&", 0, 1},       {"&thetasym;", 977, 10}, {"&thetasymx;", 0, 1},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.text;
    const char* cursor = text.data();
    EXPECT_EQ(DecodeEntity(text, cursor), c.code) << c.text;
    EXPECT_EQ(cursor - text.data(), c.consumed) << c.text;
  }
}

TEST(Words, ReadAndSkipHelpers) {
  struct Case {
    const char* text;
    int skipTo;
  } skips[] = {{"  <b>&nbsp;&#8206;&lrm;.word", 24}, {"&eacute;t", 0}, {"--'x", 2}, {"<<>", 3}};
  for (const Case& c : skips) {
    const std::string_view text = c.text;
    const char* cursor = text.data();
    SkipNonWord(text, cursor);
    // The first row skips 2 spaces, a tag of 3, entities of 6, 7 and 5 characters and a full stop,
    // 24 in all. An accented letter or an apostrophe ends the skipping.
    EXPECT_EQ(cursor - text.data(), c.skipTo) << c.text;
  }
  const std::string_view text = "saints'' x";
  const char* cursor = text.data();
  ReadWord(text, cursor, false);
  EXPECT_EQ(cursor - text.data(), 6);
  cursor = text.data();
  ReadWord(text, cursor, true);
  // With the apostrophe rule both trailing apostrophes belong to the word; without it the word
  // ends after its 6 letters.
  EXPECT_EQ(cursor - text.data(), 8);

  const char* const names[] = {"BR", "H?", "P"};
  // "?" stands for exactly one character, so "H?" matches "h6" but neither "H" nor "HTML". Case is
  // ignored and the result is the index in the list.
  EXPECT_EQ(FindPattern("h6", 2, names), 1);
  EXPECT_EQ(FindPattern("H", 1, names), -1);
  EXPECT_EQ(FindPattern("HTML", 4, names), -1);
  EXPECT_EQ(FindPattern("p", 1, names), 2);
}

TEST(Strongs, MatchesTheThreeDelimiterPairs) {
  struct Case {
    const char* text;
    const char* number;
    int length;
  } cases[] = {
      {"&lt;G25&gt;", "G25", 11},
      {"(H0430)", "H430", 7},
      {"[g0]", "G0", 4},
      {"(H000)", "H0", 6},
      {"[G3056b]", "G3056b", 8},
      {"(G25]", "", 0},
      {"(X25)", "", 0},
      {"(G)", "", 0},
      {"(G25", "", 0},
      {"&lt;G25)", "", 0},
      {"(G25g)", "", 0},
  };
  for (const Case& c : cases) {
    const std::string_view text = c.text;
    TStrongsRef ref;
    // The returned length counts the delimiters, while Number drops them together with leading
    // zeros, keeping one digit: "(H000)" has length 6 and gives "H0". Mixed or missing delimiters
    // give 0.
    EXPECT_EQ(MatchStrongsAt(text, text.data(), ref), std::size_t(c.length)) << c.text;
    if (c.length) {
      EXPECT_EQ(ref.Number, c.number);
    }
  }
}

// The first switch sits in the lowest byte and the fourth in the highest, so 0x01000100 sets the
// second and the fourth.
TEST(WordScanner, SwitchesPackOnePerByte) {
  TWordScanner scanner(0x01000100);
  EXPECT_FALSE(scanner.IsBible);
  EXPECT_TRUE(scanner.ApostropheRule);
  EXPECT_FALSE(scanner.EntityWords);
  EXPECT_TRUE(scanner.NewWordRule);
  EXPECT_EQ(scanner.GetSwitches(), 0x01000100u);
  EXPECT_EQ(MakeWordScanSwitches(true, false, true, false), 0x00010001u);
}

}  // namespace
}  // namespace vm
