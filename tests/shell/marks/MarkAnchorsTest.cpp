// Anchoring marks: spans across verses, words with Strong's numbers shown, a newer edition whose
// words moved, and marks that are lost but kept.
#include <gtest/gtest.h>

#include <map>

#include "app/shell/marks/MarkAnchors.h"
#include "common/bookfiles/ParseUtils.h"

namespace vm {
namespace {

// Words scans every unit with these same switches, so word numbers count alike across the tests.
const std::uint32_t kBible = MakeWordScanSwitches(true, false, true, true);
const TVerseRef kJn316 = MakeVerseRef(43, 3, 16), kJn317 = MakeVerseRef(43, 3, 17);

// A book of a few units of HTML; each verse is one position.
class TFakeText : public IMarkedText {
 public:
  std::map<std::int32_t, std::string> Units;
  // Verse to position. A verse absent from this map is one the book doesn't have.
  std::map<TVerseRef, std::int32_t> Verses;

  std::vector<std::string> Words(std::int32_t position) override {
    const auto found = Units.find(position);
    return found == Units.end() ? std::vector<std::string>() : UnitWords(found->second, kBible);
  }
  bool Positions(const TBibleRange& range, std::int32_t& first, std::int32_t& last) override {
    const auto start = Verses.find(range.StartRef);
    // An EndRef of 0 means a single verse, so the start stands for the end too.
    const auto end = Verses.find(range.EndRef ? range.EndRef : range.StartRef);
    // One unknown end fails the whole range and leaves first and last as they were.
    if (start == Verses.end() || end == Verses.end()) return false;
    first = start->second;
    last = end->second;
    return true;
  }
};

// Word numbers start at 0 in each unit, and the verse number span holds no word. So unit 10 runs
// from "For" (10.0) to "world" (10.5), and unit 11 from "that" (11.0) to "Son" (11.6).
TFakeText John3() {
  TFakeText text;
  text.Units = {
      {10, "<span class=\"versenum\" data-n=\"16\"></span>For God so loved the world, "},
      {11, "<span class=\"versenum\" data-n=\"17\"></span>that he gave his only begotten Son."}};
  text.Verses = {{kJn316, 10}, {kJn317, 11}};
  return text;
}

TEST(MarkAnchors, AMarkAcrossAVerseBoundary) {
  TFakeText text = John3();
  TMark mark;
  mark.Reference = "Jn 3:16-17";
  // From "loved" (10.3) to "gave" (11.2), both ends included.
  mark.Span = {{10, 3}, {11, 2}};
  mark.Words = SpanWords(text, mark.Span);
  EXPECT_EQ(mark.Words, "loved the world that he gave");
  EXPECT_EQ(AnchorMark(text, mark), arInPlace);

  // Whole verses: the first word of the first to the last word of the last.
  const TMark verses = MarkVerses(text, {kJn316, kJn317}, 3);
  EXPECT_EQ(verses.Reference, "Jn 3:16-17");
  EXPECT_EQ(verses.Span, (TWordSpan{{10, 0}, {11, 6}}));
  EXPECT_EQ(verses.Words, "For God so loved the world that he gave his only begotten Son");
  EXPECT_EQ(verses.Colour, 3);
  // A span past a unit's last word holds no words.
  EXPECT_EQ(SpanWords(text, {{10, 0}, {10, 6}}), "");
  // Verse 18 isn't in the book, so no mark can be made; the empty Reference is how MarkVerses says
  // so.
  EXPECT_EQ(MarkVerses(text, {MakeVerseRef(43, 3, 18), 0}, 1).Reference, "");
}

TEST(MarkAnchors, StrongsNumbersShownAreNotWords) {
  TFakeText plain = John3(), strongs = John3();
  // The same words as the plain text, with numbers between them. Were a number counted as a word,
  // "so" would move from 10.2 to 10.3 and the span below would end one word early.
  strongs.Units[10] =
      "<span class=\"versenum\" data-n=\"16\"></span>For God<span class=\"esstrongs\"> "
      "&lt;G2316&gt;</span> so loved<span class=\"esstrongs\"> &lt;G25&gt;</span> the "
      "world<span class=\"esstrongs\"> &lt;G2889&gt;</span>, ";
  const TWordSpan span{{10, 1}, {10, 3}};
  EXPECT_EQ(SpanWords(plain, span), "God so loved");
  EXPECT_EQ(SpanWords(strongs, span), "God so loved");
  TMark mark;
  mark.Reference = "Jn 3:16";
  mark.Span = span;
  mark.Words = SpanWords(plain, span);
  // The mark was made on the plain text and is looked up with the numbers shown: switching them on
  // must not move it.
  EXPECT_EQ(AnchorMark(strongs, mark), arInPlace);
  EXPECT_EQ(mark.Span, span);
}

TEST(MarkAnchors, ANewerEditionsMovedWordsAreFoundByTheirText) {
  // Every case starts from the same old span, 10.3 to 11.0. In the first, "truly" now sits at 10.3
  // and pushes "loved" to 10.4. In the second, positions 10 and 11 hold nothing at all, and the
  // verses lead to 21 and 22 instead.
  const struct {
    const char* name;
    std::map<std::int32_t, std::string> units;
    std::map<TVerseRef, std::int32_t> verses;
    TWordSpan expected;
  } cases[] = {
      {"a word added before",
       {{10, "For God so truly loved the world,"}, {11, "that he gave"}},
       {{kJn316, 10}, {kJn317, 11}},
       {{10, 4}, {11, 0}}},
      {"positions renumbered",
       {{20, "<h3>Heading</h3>"}, {21, "For God so loved the world,"}, {22, "that he gave"}},
       {{kJn316, 21}, {kJn317, 22}},
       {{21, 3}, {22, 0}}},
  };
  for (const auto& c : cases) {
    TFakeText text;
    text.Units = c.units;
    text.Verses = c.verses;
    TMark mark;
    mark.Reference = "Jn 3:16-17";
    mark.Span = {{10, 3}, {11, 0}};
    mark.Words = "loved the world that";
    // arMoved also means the mark itself was changed: its span now points to the new place, while
    // its words stay the key to finding it.
    EXPECT_EQ(AnchorMark(text, mark), arMoved) << c.name;
    EXPECT_EQ(mark.Span, c.expected) << c.name;
    EXPECT_EQ(SpanWords(text, mark.Span), "loved the world that") << c.name;
  }
}

TEST(MarkAnchors, ALostMarkIsKeptAsItWas) {
  // The old span, 10.4 to 10.5, no longer reads "the world" in any case. In the first text the two
  // words are split by "whole"; in the second they stand together at 10.0 and again at 10.3, and
  // neither place may be picked over the other.
  const struct {
    const char* name;
    std::string verse16;
    const char* reference;
  } cases[] = {
      {"the words are gone", "For God loved the whole world,", "Jn 3:16"},
      {"the words are there twice", "the world and the world", "Jn 3:16"},
      {"the reference names no verse of the book", "x y z", "Jn 3:36"},
      {"the reference does not read", "x y z", "not a reference"},
  };
  for (const auto& c : cases) {
    TFakeText text = John3();
    text.Units[10] = c.verse16;
    TMark mark;
    mark.Reference = c.reference;
    mark.Span = {{10, 4}, {10, 5}};
    mark.Words = "the world";
    mark.Colour = 4;
    // The whole mark is compared with this copy, so a failed search may not leave a half-changed
    // span, colour or text behind.
    const TMark before = mark;
    EXPECT_EQ(AnchorMark(text, mark), arLost) << c.name;
    EXPECT_EQ(mark, before) << c.name;
  }
}

TEST(MarkAnchors, ReferencesReadBack) {
  // Writing a range and reading it back must give the same range: a single verse with its end
  // still 0, verses of one chapter, a range from 3:36 into 4:2, and verses of another book.
  for (const TBibleRange& range : {TBibleRange{kJn316, 0}, TBibleRange{kJn316, kJn317},
                                   TBibleRange{MakeVerseRef(43, 3, 36), MakeVerseRef(43, 4, 2)},
                                   TBibleRange{MakeVerseRef(62, 1, 1), MakeVerseRef(62, 1, 4)}}) {
    TBibleRange read;
    ASSERT_TRUE(ParseMarkReference(MarkReferenceText(range), read)) << MarkReferenceText(range);
    EXPECT_EQ(read, range) << MarkReferenceText(range);
  }
  TBibleRange read;
  EXPECT_FALSE(ParseMarkReference("", read));
  // A range that runs backwards is refused, not turned round.
  EXPECT_FALSE(ParseMarkReference("Jn 3:17-16", read));
}

}  // namespace
}  // namespace vm
