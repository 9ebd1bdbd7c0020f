/*
 * Checks the verse-count tables, the packed verse references and the naming of books that the
 * scripture code builds on. The counts are read from their compact block and compared, chapter by
 * chapter, with the readable table below, both straight from the reader and through the lookup
 * functions. References are tested for packing, order, range membership and overlap, then for
 * their printed forms. The last tests go the other way, from a typed name to a book number, and
 * cover the words too common to count as names.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/scripture/BibleUtils.h"
#include "common/util/Assertions.h"

namespace vm {
namespace {

// Builds references without MakeVerseRef or its range checks, so the expectations do not depend on
// the code under test and invalid books such as 0 and 85 can be made.
constexpr TVerseRef Ref(int book, int chapter, int verse) {
  return (TVerseRef(book) << 16) | (TVerseRef(chapter) << 8) | TVerseRef(verse);
}

// The verse counts of every chapter, book 1 to 84, as the published table lists them.
const char* const kPublishedVerseCounts[kBookCount] = {
    "31 25 24 26 32 22 24 22 29 32 32 20 18 24 21 16 27 33 38 18 34 24 20 67 34 35 46 22 35 43 55 "
    "32 20 31 29 43 36 30 23 23 57 38 34 34 28 34 31 22 33 26",
    "22 25 22 31 23 30 25 32 35 29 10 51 22 31 27 36 16 27 25 26 36 31 33 18 40 37 21 43 46 38 18 "
    "35 23 35 35 38 29 31 43 38",
    "17 16 17 35 19 30 38 36 24 20 47 8 59 57 33 34 16 30 37 27 24 33 44 23 55 46 34",
    "54 34 51 49 31 27 89 26 23 36 35 16 33 45 41 50 13 32 22 29 35 41 30 25 18 65 23 31 40 16 54 "
    "42 56 29 34 13",
    "46 37 29 49 33 25 26 20 29 22 32 32 18 29 23 22 20 22 21 20 23 30 25 22 19 19 26 68 29 20 30 "
    "52 29 12",
    "18 24 17 24 15 27 26 35 27 43 23 24 33 15 63 10 18 28 51 9 45 34 16 33",
    "36 23 31 24 31 40 25 35 57 18 40 15 25 20 20 31 13 31 30 48 25",
    "22 23 18 22",
    "28 36 21 22 12 21 17 22 27 27 15 25 23 52 35 23 58 30 24 42 15 23 29 22 44 25 12 25 11 31 13",
    "27 32 39 12 25 23 29 18 13 19 27 31 39 33 37 23 29 33 43 26 22 51 39 25",
    "53 46 28 34 18 38 51 66 28 29 43 33 34 31 34 34 24 46 21 43 29 53",
    "18 25 27 44 27 33 20 29 37 36 21 21 25 29 38 20 41 37 37 21 26 20 37 20 30",
    "54 55 24 43 26 81 40 40 44 14 47 40 14 17 29 43 27 17 19 8 30 19 32 31 31 32 34 21 30",
    "17 18 17 22 14 42 22 18 31 19 23 16 22 15 19 14 19 34 11 37 20 12 21 27 28 23 9 27 36 27 21 "
    "33 25 33 27 23",
    "11 70 13 24 17 22 28 36 15 44",
    "11 20 32 23 19 19 73 18 38 39 36 47 31",
    "22 23 15 17 14 14 10 17 32 3",
    "22 13 26 21 27 30 21 22 35 22 20 25 28 22 35 22 16 21 29 29 34 30 17 25 6 14 23 28 25 31 40 "
    "22 33 37 16 33 24 41 30 24 34 17",
    "6 12 8 8 12 10 17 9 20 18 7 8 6 7 5 11 15 50 14 9 13 31 6 10 22 12 14 9 11 12 24 11 22 22 28 "
    "12 40 22 13 17 13 11 5 26 17 11 9 14 20 23 19 9 6 7 23 13 11 11 17 12 8 12 11 10 13 20 7 35 "
    "36 5 24 20 28 23 10 12 20 72 13 19 16 8 18 12 13 17 7 18 52 17 16 15 5 23 11 13 12 9 9 5 8 28 "
    "22 35 45 48 43 13 31 7 10 10 9 8 18 19 2 29 176 7 8 9 4 8 5 6 5 6 8 8 3 18 3 3 21 26 9 8 24 "
    "13 10 7 12 15 21 10 20 14 9 6",
    "33 22 35 27 23 35 27 36 18 32 31 28 25 35 33 33 28 24 29 30 31 29 35 34 28 28 27 28 27 33 31",
    "18 26 22 16 20 12 29 17 18 20 10 14",
    "17 17 11 16 16 13 13 14",
    "31 22 26 6 30 13 25 22 21 34 16 6 22 32 9 14 14 7 25 6 17 25 18 23 12 21 13 29 24 33 9 20 24 "
    "17 10 22 38 22 8 31 29 25 28 28 25 13 15 22 26 11 23 15 12 17 13 12 21 14 21 22 11 12 19 12 "
    "25 24",
    "19 37 25 31 31 30 34 22 26 25 23 17 27 22 21 21 27 23 15 18 14 30 40 10 38 24 22 17 32 24 40 "
    "44 26 22 19 32 21 28 18 16 18 22 13 30 5 28 7 47 39 46 64 34",
    "22 22 66 22 22",
    "28 10 27 17 17 14 27 18 11 22 25 28 23 23 8 63 24 32 14 49 32 31 49 27 17 21 36 26 21 26 18 "
    "32 33 31 15 38 28 23 29 49 26 20 27 31 25 24 23 35",
    "21 49 30 37 31 28 28 27 27 21 45 13",
    "11 23 5 19 15 11 16 14 17 15 12 14 16 9",
    "20 32 21",
    "15 16 15 13 27 14 17 14 15",
    "21",
    "17 10 10 11",
    "16 13 12 13 15 16 20",
    "15 13 19",
    "17 20 19",
    "18 15 20",
    "15 23",
    "21 13 10 14 11 15 14 23 17 12 17 14 9 21",
    "14 17 18 6",
    "25 23 17 25 48 34 29 34 38 42 30 50 58 36 39 28 27 35 30 34 46 46 39 51 46 75 66 20",
    "45 28 35 41 43 56 37 38 50 52 33 44 37 72 47 20",
    "80 52 38 44 39 49 50 56 62 42 54 59 35 35 32 31 37 43 48 47 38 71 56 53",
    "51 25 36 54 47 71 53 59 41 42 57 50 38 31 27 33 26 40 42 31 25",
    "26 47 26 37 42 15 60 40 43 48 30 25 52 28 41 40 34 28 41 38 40 30 35 27 27 32 44 31",
    "32 29 31 25 21 23 25 39 33 21 36 21 14 23 33 27",
    "31 16 23 21 13 20 40 13 27 33 34 31 13 40 58 24",
    "24 17 18 18 21 18 16 24 15 18 33 21 14",
    "24 21 29 31 26 18",
    "23 22 21 32 33 24",
    "30 30 21 23",
    "29 23 25 18",
    "10 20 13 18 28",
    "12 17 18",
    "20 15 16 16 25 21",
    "18 26 17 22",
    "16 15 15",
    "25",
    "14 18 19 16 14 20 28 13 28 39 40 29 25",
    "27 26 18 17 20",
    "25 25 22 19 14",
    "21 22 18",
    "10 29 24 21 21",
    "13",
    "14",
    "25",
    "20 29 22 11 14 17 17 13 21 11 19 17 18 20 8 21 18 24 21 15 27 21",
    "22 14 17 21 22 17 18 21 6 12 19 22 18 15",
    "16 28 10 15 24 21 32 36 14 23 23 20 20 19 13 25",
    "22 23 15 17 14 14 10 17 32 10 12 6 18 19 16 24",
    "16 24 19 20 23 25 30 21 18 21 26 27 19 31 19 29 21 25 22",
    "30 18 31 31 15 37 36 19 18 31 34 18 26 27 20 30 32 33 30 31 28 27 27 34 26 29 30 26 28 25 31 "
    "24 33 31 26 31 31 34 35 30 22 25 33 23 26 20 25 25 16 29 30",
    "21 35 37 37 9",
    "0 0 0 0 0 73",
    "68",
    "64",
    "42",
    "64 70 60 61 68 63 50 32 73 89 74 53 53 49 41 24",
    "36 32 40 50 27 31 42 36 29 38 38 45 26 46 39",
    "58 30 24 63 73 34 15 96 55",
    "15",
    "7",
    "29 33 30 21 51 41 23",
    "40 48 36 52 56 59 141 63 47 59 46 51 58 48 63 78",
    "35 24 21 26 38 35 23 29 32 20 25 19 27 20 32 25 24 24",
};

// Splits a table row at blanks, keeping the order, so that entry c - 1 is the count of chapter c.
std::vector<int> Numbers(const char* text) {
  std::istringstream in(text);
  std::vector<int> out;
  for (int n; in >> n;) out.push_back(n);
  return out;
}

// Runs f and returns the message of the assertion it raises ("" when none).
template <typename F>
std::string AssertionOf(F f) {
  // Only EAssertionFailed is caught; any other exception escapes and fails the test that called.
  try {
    f();
  } catch (const EAssertionFailed& e) {
    // The unit and the layout of what() are checked here once for every assertion the tests
    // provoke. The line number is taken from the exception itself, so edits to the library do not
    // break the comparison.
    EXPECT_EQ(e.Unit(), "common/scripture/BibleUtils");
    EXPECT_EQ(std::string(e.what()), e.Message() + " (common/scripture/BibleUtils, line " +
                                         std::to_string(e.Line()) + ")");
    return e.Message();
  }
  // Callers expect a non-empty message, so a call that raises nothing fails their comparison.
  return "";
}

TEST(VerseCounts, BlockIsExactlyConsumedAndReproducesTheTable) {
  ASSERT_EQ(VerseCountsBlock().size(), 1388u);
  std::array<TChapterArray, kBookCount> counts;
  // The return value is the number of bytes consumed. Equality with the block's size shows that
  // reading neither stopped early nor left bytes over.
  EXPECT_EQ(ReadVerseCounts(VerseCountsBlock(), counts), 1388u);
  for (int book = 1; book <= kBookCount; ++book) {
    std::vector<int> expected = Numbers(kPublishedVerseCounts[book - 1]);
    // This must stop the test on a mismatch, because the loop below indexes the expected row up to
    // GetChapterCount.
    ASSERT_EQ(int(expected.size()), GetChapterCount(book)) << "book " << book;
    for (int c = 1; c <= GetChapterCount(book); ++c) {
      // Books and chapters count from 1 but the arrays from 0, hence the - 1 on both;
      // GetVerseCount takes the numbers as they are.
      EXPECT_EQ(counts[book - 1][c - 1], expected[c - 1]) << book << ":" << c;
      EXPECT_EQ(GetVerseCount(book, c), expected[c - 1]) << book << ":" << c;
    }
  }
}

// Book 73 has text only in chapter 6, so chapters 1 to 5 are valid and return 0 instead of
// raising. Greek Esther (69) matches Esther (17) through chapter 9, but its chapter 10 has 10
// verses where Esther's has 3.
TEST(VerseCounts, SpecialBooksAndShortBlock) {
  EXPECT_EQ(GetVerseCount(19, 119), 176);
  EXPECT_EQ(GetVerseCount(73, 6), 73);
  EXPECT_EQ(GetVerseCount(73, 1), 0);
  EXPECT_EQ(GetVerseCount(69, 10), 10);
  EXPECT_EQ(GetVerseCount(69, 1), 22);
  EXPECT_EQ(GetVerseCount(69, 9), GetVerseCount(17, 9));

  // A block that runs out leaves the remaining counts at 0 (Genesis 3 onwards here).
  std::array<TChapterArray, kBookCount> counts;
  // Two bytes are enough for Genesis 1 and 2, with 31 and 25 verses.
  EXPECT_EQ(ReadVerseCounts(VerseCountsBlock().first(2), counts), 2u);
  EXPECT_EQ(counts[0][1], 25);
  EXPECT_EQ(counts[0][2], 0);
  // Even books the block never reached get their full number of chapters, so the last one, 84, can
  // be indexed up to chapter 18.
  EXPECT_EQ(counts[83].size(), 18u);
  EXPECT_EQ(counts[83][17], 0);
}

// Two kinds of failure are kept apart: a book outside 1 to 84 or a chapter past the end of its
// book raises the library's assertion, while chapter 0 is expected as std::out_of_range.
TEST(VerseCounts, OutOfRangeArguments) {
  EXPECT_EQ(AssertionOf([] { GetVerseCount(0, 1); }), "Book out of range");
  EXPECT_EQ(AssertionOf([] { GetVerseCount(85, 1); }), "Book out of range");
  // Genesis has 50 chapters, so 51 is the first one refused.
  EXPECT_EQ(AssertionOf([] { GetVerseCount(1, 51); }), "Chapter out of range");
  EXPECT_EQ(AssertionOf([] { GetChapterCount(0); }), "Book out of range");
  EXPECT_EQ(AssertionOf([] { GetBibleName(85, bnsFull); }), "GetBibleName: out of range");
  EXPECT_EQ(AssertionOf([] { FormatVerseRef(Ref(0, 3, 16)); }), "Assertion failure");
  EXPECT_THROW(GetVerseCount(1, 0), std::out_of_range);
  // The largest chapter count and the last book show that the limits themselves are accepted.
  EXPECT_EQ(GetChapterCount(19), 150);
  EXPECT_EQ(GetChapterCount(84), 18);
}

TEST(VerseRef, PackingAndComparison) {
  EXPECT_EQ(MakeVerseRef(43, 3, 16), 0x2B0310u);
  // Each part has one byte, so 255 is its maximum; 256 would carry into the next part and is
  // refused, as is a negative number.
  EXPECT_EQ(MakeVerseRef(255, 255, 255), 0xFFFFFFu);
  EXPECT_THROW(MakeVerseRef(1, 256, 1), std::out_of_range);
  EXPECT_THROW(MakeVerseRef(-1, 1, 1), std::out_of_range);
  // The key keeps the low three bytes: 0xAB2B0310 gives 0x2B0310.
  EXPECT_EQ(VerseRefKey(0xAB2B0310), 0x2B0310);
  EXPECT_TRUE(IsNotBibleBook(0));
  // Book 85 can be named and packed but lies just outside the Bible, whose last book is 84.
  EXPECT_TRUE(IsNotBibleBook(Ref(85, 1, 1)));
  EXPECT_FALSE(IsNotBibleBook(Ref(84, 1, 1)));

  // Only the sign of a comparison has a meaning, so these checks never ask for an exact value.
  EXPECT_LT(CompareVerseRefs(Ref(43, 3, 16), Ref(43, 4, 1)), 0);
  EXPECT_EQ(CompareVerseRefs(0xFF2B0310, Ref(43, 3, 16)), 0);  // top byte ignored
  // Packed references must sort like plain ones: Acts 1:1 comes after John 21:25 because the book
  // outweighs chapter and verse.
  EXPECT_GT(CompareVerseRefs(PackVerseRef(Ref(44, 1, 1)), PackVerseRef(Ref(43, 21, 25))), 0);
  EXPECT_EQ(UnpackVerseRef(PackVerseRef(0x2B0310)), 0x2B0310u);
}

// The sign tells where the range lies as seen from the reference: a reference before the start
// gives a positive result, one past the end a negative one. Both ends are inclusive.
TEST(VerseRef, CompareRangeToRef) {
  struct Case {
    TBibleRange range;
    TVerseRef ref;
    int sign;  // +1 before, 0 at start or inside, -1 after
  } cases[] = {
      {{Ref(43, 3, 0), Ref(43, 3, 0)}, Ref(43, 3, 36), 0},  // end verse 0: the whole chapter
      {{Ref(43, 3, 0), Ref(43, 3, 0)}, Ref(43, 4, 1), -1},
      {{Ref(43, 3, 16), Ref(43, 3, 18)}, Ref(43, 3, 16), 0},
      {{Ref(43, 3, 16), Ref(43, 3, 18)}, Ref(43, 3, 15), +1},
      {{Ref(43, 3, 16), Ref(43, 3, 18)}, Ref(43, 3, 18), 0},
      {{Ref(43, 3, 16), Ref(43, 3, 18)}, Ref(43, 3, 19), -1},
  };
  for (const Case& c : cases) {
    int r = CompareRangeToRef(c.range, c.ref);
    // Reduces the result to -1, 0 or 1, since the size of the difference is not part of what these
    // rows fix.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << std::hex << c.ref;
  }
  // The overload for packed ends does have a checked size here: the start less the reference, 16 -
  // 10 = 6 within one chapter.
  EXPECT_EQ(
      CompareRangeToRef(PackVerseRef(Ref(43, 3, 16)), PackVerseRef(Ref(43, 3, 18)), Ref(43, 3, 10)),
      6);
}

TEST(VerseRef, RangesOverlap) {
  // Ranges that share just one verse, here 3:18, overlap; one that starts at the following verse,
  // 3:19, does not. Containment is tried both ways round, because looking only for an end of the
  // second range inside the first would miss the case where the second surrounds it.
  TBibleRange a{Ref(43, 3, 16), Ref(43, 3, 18)};
  EXPECT_TRUE(RangesOverlap(a, {Ref(43, 3, 18), Ref(43, 3, 20)}));
  EXPECT_TRUE(RangesOverlap(a, {Ref(43, 3, 1), Ref(43, 3, 30)}));  // contains a
  EXPECT_TRUE(RangesOverlap({Ref(43, 3, 1), Ref(43, 3, 30)}, a));
  EXPECT_FALSE(RangesOverlap(a, {Ref(43, 3, 19), Ref(43, 3, 20)}));
}

TEST(BookNames, Styles) {
  EXPECT_EQ(GetBibleName(43, bnsFull), "John");
  EXPECT_EQ(GetBibleName(22, bnsShort), "SS");
  EXPECT_EQ(GetBibleName(69, bnsAbbrev), "Est (Greek)");
  EXPECT_EQ(GetBibleName(73, bnsShort), "LetJer");
  // An unknown style yields an empty name, whereas a book out of range raises an assertion.
  EXPECT_EQ(GetBibleName(1, TBookNameStyle(3)), "");
  // Upper limits on the length of each style, for all books: 20, 12 and 6 characters.
  for (int book = 1; book <= kBookCount; ++book) {
    EXPECT_LE(GetBibleName(book, bnsFull).size(), 20u);
    EXPECT_LE(GetBibleName(book, bnsAbbrev).size(), 12u);
    EXPECT_LE(GetBibleName(book, bnsShort).size(), 6u);
  }
}

TEST(FormatVerseRef, Cases) {
  // Psalm 151 is a book with one chapter, but the full and abbreviated styles print it as a psalm,
  // "Psalm 151:3"; the short style keeps the chapter, "Ps151 1:3". Other one-chapter books show
  // theirs, as in "Obadiah 1:5". Leaving out the book keeps the blank before the chapter.
  struct Case {
    TVerseRef ref;
    TBookNameStyle style;
    bool omitBook;
    const char* expected;
  } cases[] = {
      {Ref(43, 3, 16), bnsFull, false, "John 3:16"},
      {Ref(43, 3, 16), bnsAbbrev, false, "John 3:16"},
      {Ref(43, 3, 16), bnsShort, false, "Jn 3:16"},
      {Ref(81, 1, 3), bnsFull, false, "Psalm 151:3"},
      {Ref(81, 1, 3), bnsAbbrev, false, "Ps 151:3"},
      {Ref(81, 1, 3), bnsShort, false, "Ps151 1:3"},
      {Ref(19, 23, 0), bnsFull, false, "Psalms 23"},
      {Ref(31, 1, 5), bnsFull, false, "Obadiah 1:5"},
      {Ref(1, 1, 1), bnsFull, true, " 1:1"},
      {Ref(1, 0, 5), bnsFull, false, "Genesis"},  // no chapter: no verse either
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatVerseRef(c.ref, c.style, c.omitBook), c.expected) << c.expected;
}

TEST(FormatVerseRange, Cases) {
  // The end repeats only what differs from the start: the verse alone within a chapter, chapter
  // and verse within a book, and the name as well across books. An end of 0 or equal to the start
  // prints as one place. An end with no chapter is just the book's name, "2 John".
  struct Case {
    TBibleRange range;
    TBookNameStyle style;
    const char* expected;
  } cases[] = {
      {{Ref(43, 3, 16), Ref(43, 3, 18)}, bnsFull, "John 3:16-18"},
      {{Ref(43, 3, 16), Ref(43, 4, 2)}, bnsFull, "John 3:16-4:2"},
      {{Ref(1, 1, 0), Ref(2, 2, 0)}, bnsFull, "Genesis 1-Exodus 2"},
      {{Ref(1, 1, 0), Ref(2, 2, 0)}, bnsShort, "Ge 1-Ex 2"},
      {{Ref(43, 3, 16), Ref(43, 3, 16)}, bnsFull, "John 3:16"},
      {{Ref(43, 3, 16), 0}, bnsFull, "John 3:16"},
      {{Ref(43, 3, 0), Ref(43, 5, 0)}, bnsFull, "John 3-5"},
      {{Ref(62, 1, 1), Ref(63, 0, 0)}, bnsFull, "1 John 1:1-2 John"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatVerseRange(c.range, c.style), c.expected);
}

TEST(LookupBookName, Cases) {
  // Case and a final dot do not matter. "Phi" could be Philippians or Philemon: it is refused as a
  // full name, but a partial lookup reports it as found with -50, the negative of Philippians.
  // "first" is found with book 0, so the return value alone does not promise a usable book number.
  struct Case {
    const char* name;
    bool partial;
    bool found;
    int book;
  } cases[] = {
      {"Gen.", false, true, 1},       {"ge", false, true, 1},
      {"g", false, false, 0},         {"1 Jn", false, true, 62},
      {"Jude", false, true, 65},      {"Phi", false, false, 0},
      {"Phi", true, true, -50},       {"Song of Songs", false, true, 22},
      {"Psalm 151", false, true, 81}, {"Psalm", false, true, 19},
      {"PSALMS", false, true, 19},    {"first", false, true, 0},
      {"Enoch", false, true, 85},     {"Est (Greek)", false, true, 69},
      {"Jo", false, true, 43},        {"Jon", false, true, 32},
      {"Jona", true, true, 32},       {"Le", true, true, 3},
      {"xyz", true, false, 0},        {" . ", false, false, 0},
  };
  for (const Case& c : cases) {
    // Reset for each row, so a failed lookup must leave or set 0 and cannot show the previous
    // row's book.
    int book = 0;
    EXPECT_EQ(LookupBookName(c.name, book, c.partial), c.found) << c.name;
    EXPECT_EQ(book, c.book) << c.name;
  }
}

TEST(LookupBookName, AbbreviationTableIsSortedAndEveryNameIsFound) {
  auto rows = BibleAbbrevs();
  // Besides fixing the size, this guards the loop below, which would pass without checking
  // anything on an empty table.
  ASSERT_EQ(rows.size(), 187u);
  // The comparison is strict and goes by byte value, so a duplicate name fails as well as one out
  // of order.
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_LT(std::string_view(rows[i - 1].Name), std::string_view(rows[i].Name));
  for (const TBibleAbbrev& row : rows) {
    std::string name(row.Name);
    // Such a row can never equal the stripped input, so looking it up by its own name proves
    // nothing.
    if (name.back() == '.') continue;  // a trailing "." is stripped from the input
    // No row is expected to hold -1, so a lookup that reports success without setting the book is
    // caught.
    int book = -1;
    EXPECT_TRUE(LookupBookName(name, book)) << name;
    EXPECT_EQ(book, row.Book) << name;
  }
}

// Blanks and a final dot are removed before the comparison, so "T HE" is tested as "THE" and
// "Act." as "Act". Case is kept: "job" is an ordinary word, "Job" may be the book.
TEST(CommonWords, ExactCaseAfterBlanksAndDot) {
  EXPECT_TRUE(IsCommonWord("job"));
  EXPECT_FALSE(IsCommonWord("Job"));
  EXPECT_TRUE(IsCommonWord("Act."));
  EXPECT_FALSE(IsCommonWord("Acts"));
  EXPECT_TRUE(IsCommonWord("T HE"));
  EXPECT_FALSE(IsCommonWord("John"));
  // The lower-case words form a list of their own: "re" is on it, "the" is not.
  EXPECT_TRUE(IsCommonLowerWord("re"));
  EXPECT_FALSE(IsCommonLowerWord("Re"));
  EXPECT_FALSE(IsCommonLowerWord("the"));
}

}  // namespace
}  // namespace vm
