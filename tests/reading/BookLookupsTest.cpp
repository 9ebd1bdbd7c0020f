#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/reading/BookLookups.h"
#include "common/util/Assertions.h"
#include "support/Files.h"
#include "support/Fixtures.h"

namespace vm {
namespace {

using test::Ref;
using test::SmallBible;
using test::TempDir;
using test::TOpenBook;
using testing::ElementsAre;
using testing::IsEmpty;

// Positions 1 to 3 are Gen 1:1, 1:2 and 1:4; 4 and 5 are Gen 2:2 and 2:3; 6 and 7 are Exod 1:1 and
// 1:2; 8 and 9 are Rev 22:20 and 22:21. Position 10 has text but no verse of its own. The
// directory is declared before the book because the book is written into it, and members are
// destroyed in reverse order.
class SmallBibleTest : public testing::Test {
 protected:
  TempDir dir_;
  TOpenBook book_{SmallBible(), dir_};
};

TEST_F(SmallBibleTest, FindPositionAndNearestPosition) {
  struct Case {
    TVerseRef ref;
    std::int32_t position;  // FindPosition
    std::int32_t nearest;   // FindNearestPosition
  } cases[] = {
      {Ref(1, 1, 2), 2, 2},
      {Ref(1, 1, 3), -1, 2},    // missing verse: the previous verse of the chapter
      {Ref(1, 2, 1), -1, 4},    // before a chapter's first verse: the following record
      {Ref(66, 22, 21), 9, 9},  // last verse
      {Ref(1, 0, 0), -1, 1},    // before everything: the first record
      {Ref(3, 1, 1), -1, -1},   // nearest record lies in another book
  };
  for (const Case& c : cases) {
    // Starts at 0, so the expected -1 shows that a failed search does write to its output
    // argument.
    std::int32_t position = 0;
    EXPECT_EQ(book_->FindPosition(c.ref, position), c.position > 0) << std::hex << c.ref;
    EXPECT_EQ(position, c.position) << std::hex << c.ref;
    EXPECT_EQ(book_->FindNearestPosition(c.ref), c.nearest) << std::hex << c.ref;
  }
  TVerseRef ref = Ref(1, 1, 4);
  // The result says whether the reference had to change, so a verse that exists gives false.
  EXPECT_FALSE(book_->NormalizeReference(ref));
  EXPECT_EQ(ref, Ref(1, 1, 4));
}

TEST_F(SmallBibleTest, LocationOfAPosition) {
  std::int32_t x = 10;
  TBibleRange range;
  // Position 10 has no verse, so the lookup steps back to the location that covers it, Rev 22:21
  // at 9.
  book_->GetLocation(x, false, range);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(range, (TBibleRange{Ref(66, 22, 21), 0}));
  x = 5;
  // With true, the position moves on to the next location, 6, while the range still describes the
  // one asked about, Gen 2:3. After the last location the position becomes -1.
  book_->GetLocation(x, true, range);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(range.StartRef, Ref(1, 2, 3));
  x = 9;
  book_->GetLocation(x, true, range);
  EXPECT_EQ(x, -1);
  // A location ends just before the next one or at the end of its page, whichever comes first. So
  // 9 reaches to 10, the last position of page 4, and 11 lies beyond the text.
  EXPECT_EQ(book_->GetLocationEnd(4), 4);
  EXPECT_EQ(book_->GetLocationEnd(7), 7);  // next location is on another page
  EXPECT_EQ(book_->GetLocationEnd(9), 10);
  EXPECT_EQ(book_->GetLocationEnd(11), -1);
}

TEST_F(SmallBibleTest, ScrollEveryKind) {
  // The scroll starts from the location that covers the given position, so 10 acts as 9. Chapters
  // run on across books: the one before Exod 1 is Gen 2, which begins at its first verse present,
  // 2:2. In the last chapter, a move to the next one goes to the last verse's position, 9, but
  // keeps the starting reference, Rev 22:20.
  struct Case {
    std::int32_t from;
    int kind;
    TScrollResult result;
  } cases[] = {
      {1, saNextChapter, {4, Ref(1, 2, 2)}},
      {5, saPrevChapter, {1, Ref(1, 1, 1)}},
      {7, saPrevChapter, {4, Ref(1, 2, 2)}},
      {2, saPrevChapter, {1, Ref(1, 1, 1)}},     // first chapter of the first book
      {8, saNextChapter, {9, Ref(66, 22, 20)}},  // last chapter: reference unchanged
      {10, saNextChapter, {9, Ref(66, 22, 21)}},
      {1, saNextVerse, {2, Ref(1, 1, 2)}},
      {3, saPrevVerse, {2, Ref(1, 1, 2)}},
      {9, saNextVerse, {9, Ref(66, 22, 21)}},
      {1, saNextBook, {6, Ref(2, 1, 1)}},
      {7, saPrevBook, {1, Ref(1, 1, 1)}},
      {9, saPrevBook, {6, Ref(2, 1, 1)}},
      {1, saBookEnd, {5, Ref(1, 2, 3)}},
      {5, saBookStart, {1, Ref(1, 1, 1)}},
      {5, saChapterStart, {4, Ref(1, 2, 2)}},
      {1, saChapterEnd, {3, Ref(1, 1, 4)}},
      {8, saBookEnd, {9, Ref(66, 22, 21)}},
  };
  for (const Case& c : cases) {
    TScrollResult r = book_->Scroll(c.from, c.kind);
    EXPECT_EQ(r.Position, c.result.Position) << "from " << c.from << " kind " << c.kind;
    EXPECT_EQ(r.Reference, c.result.Reference) << "from " << c.from << " kind " << c.kind;
  }
  for (int kind : {10, 11})
    EXPECT_THAT([&] { book_->Scroll(1, kind); },
                testing::ThrowsMessage<EAssertionFailed>(
                    testing::StartsWith("unsupported ScrollAmt: " + std::to_string(kind) + " (")));
}

TEST_F(SmallBibleTest, PageRangesAndPositionsOfRanges) {
  TBibleRanges ranges;
  // Neighbouring verses stay separate ranges; ranges are merged where they overlap.
  book_->GetPageRanges(2, ranges);
  EXPECT_THAT(ranges, ElementsAre(TBibleRange{Ref(1, 2, 2), 0}, TBibleRange{Ref(1, 2, 3), 0},
                                  TBibleRange{Ref(2, 1, 1), 0}, TBibleRange{Ref(2, 1, 2), 0}));
  std::vector<std::int32_t> positions;
  EXPECT_TRUE(book_->GetRangesPositions({{Ref(1, 1, 1), Ref(1, 1, 4)}, {Ref(2, 1, 2), 0}},
                                        positions, false));
  EXPECT_THAT(positions, ElementsAre(1, 2, 3, 7));
  // The list is replaced, not added to, and a range may start at a missing verse and cross into
  // the next book.
  EXPECT_TRUE(book_->GetRangesPositions({{Ref(1, 2, 1), Ref(2, 1, 1)}}, positions, false));
  EXPECT_THAT(positions, ElementsAre(4, 5, 6));
  EXPECT_TRUE(book_->HasTextForRanges({{Ref(1, 2, 3), 0}}));
  EXPECT_FALSE(book_->HasTextForRanges({{Ref(1, 1, 3), 0}}));
  EXPECT_FALSE(book_->HasTextForRanges({{Ref(3, 1, 1), Ref(3, 9, 9)}}));
}

TEST_F(SmallBibleTest, StrongsNumbers) {
  EXPECT_EQ(book_->GetStrongsCount(), 6);
  // Hebrew numbers are stored as the bitwise complement and Greek ones as they are, so H430
  // becomes -431 and cannot be confused with G430.
  EXPECT_EQ(ParseStrongsNumber("H430").Number, static_cast<std::int16_t>(~430));
  EXPECT_EQ(ParseStrongsNumber("h430").Suffix, ' ');
  EXPECT_EQ(ParseStrongsNumber("G3056a").Number, 3056);
  EXPECT_EQ(ParseStrongsNumber("G3056a").Suffix, 'a');
  // Bad input has two results: -1 when no digits follow a known letter but other text does, and 0
  // for an unknown letter or a letter alone.
  EXPECT_EQ(ParseStrongsNumber("Gx1").Number, -1);
  EXPECT_EQ(ParseStrongsNumber("X12").Number, 0);
  EXPECT_EQ(ParseStrongsNumber("G").Number, 0);

  // The 99 is there to show that this lookup adds to the caller's list, so a caller who reuses a
  // list has to clear it first.
  std::vector<std::int32_t> positions{99};
  EXPECT_TRUE(book_->FindStrongsPositions("H430", positions));
  EXPECT_THAT(positions, ElementsAre(99, 1, 3));  // appended to
  positions.clear();
  EXPECT_TRUE(book_->FindStrongsPositions("G3056a", positions));
  EXPECT_THAT(positions, ElementsAre(8, 9));  // every suffix from a on
  positions.clear();
  EXPECT_FALSE(book_->FindStrongsPositions("G3056c", positions));
  EXPECT_FALSE(book_->FindStrongsPositions("G430", positions));

  // Turns the raw records found at a position into text such as "-431 @3": the number, the suffix
  // (a blank if there is none) and the position.
  auto numbersAt = [&](std::int32_t x) {
    TStrongsSectionArray records;
    book_->GetStrongsAt(x, records);
    std::vector<std::string> out;
    for (const std::uint8_t* r : records) {
      TStrongsRecord s = DecodeStrongsRecord(r);
      out.push_back(std::to_string(s.Number) + s.Suffix + "@" + std::to_string(s.Position));
    }
    return out;
  };
  EXPECT_THAT(numbersAt(3), ElementsAre("-431 @3"));
  EXPECT_THAT(numbersAt(4), ElementsAre("3056 @6"));  // next entry, same page
  // With no entry at 7 and none later on the page, the lookup goes back to the one at 6.
  EXPECT_THAT(numbersAt(7), ElementsAre("3056 @6"));
  EXPECT_THAT(numbersAt(10), ElementsAre("3056b@9"));
}

TEST_F(SmallBibleTest, NamesAndVerseIndexes) {
  // Names match whatever their case.
  EXPECT_EQ(book_->LookupName("MOSES"), 7);
  EXPECT_EQ(book_->LookupName("aaron"), 1);
  EXPECT_EQ(book_->LookupName("adam"), 2);  // lowest index of equal names
  EXPECT_EQ(book_->LookupName("Nobody"), -1);
  // Verse indexes count from 0, so the verse at position 5 has index 4. Position 10 falls back to
  // the last verse, index 8.
  EXPECT_EQ(book_->GetVerseIndex(5), 4);
  EXPECT_EQ(book_->GetVerseReference(0, 4), Ref(1, 2, 3));
  EXPECT_EQ(book_->GetVerseIndex(10), 8);
}

TEST(BookLookups, BibleOnlyOperationsAssertOnOtherBooks) {
  TempDir dir;
  TBookWriter w = SmallBible();
  w.BookType = btCommentary;
  // The map ends before the sections for Strong's numbers and names. Those lookups then report
  // nothing found, while the verse index functions assert because of the book type.
  w.LastSection = 7;  // without Strong's numbers and names
  TOpenBook book(w, dir);
  auto bibleOnly = testing::ThrowsMessage<EAssertionFailed>(
      testing::StartsWith("GetContext() functions only good for bibles"));
  EXPECT_THAT([&] { book->GetVerseIndex(1); }, bibleOnly);
  EXPECT_THAT([&] { book->GetVerseReference(0, 1); }, bibleOnly);
  EXPECT_EQ(book->GetStrongsCount(), 0);
  std::vector<std::int32_t> positions;
  EXPECT_FALSE(book->FindStrongsPositions("H430", positions));
  TStrongsSectionArray records;
  book->GetStrongsAt(1, records);
  EXPECT_THAT(records, IsEmpty());
  EXPECT_EQ(book->LookupName("moses"), -1);
}

TEST(BookLookups, EmptyListsReportAbsence) {
  TempDir dir;
  TBookWriter w;
  w.AddHeadBlock("h", "", "<body");
  w.AddPage({{1, "x"}});
  TOpenBook book(w, dir);
  std::int32_t position = 5;
  EXPECT_FALSE(book->FindPosition(Ref(1, 1, 1), position));
  EXPECT_EQ(position, -1);
  TVerseRef ref = Ref(1, 1, 1);
  EXPECT_FALSE(book->NormalizeReference(ref));
  // With no verse to move to, the reference is set to 0 although the result is false.
  EXPECT_EQ(ref, 0u);
  EXPECT_EQ(book->Scroll(1, saNextChapter), (TScrollResult{1, 0}));
  EXPECT_EQ(book->GetVerseIndex(1), -1);
  // Filled beforehand to show that the call clears the list even when the page has no locations.
  TBibleRanges ranges{{1, 1}};
  book->GetPageRanges(1, ranges);
  EXPECT_THAT(ranges, IsEmpty());
}

// Lookups after lookups (forward, backward, in no order, beyond either end) answer as a first
// lookup of a fresh TBookLookups does, whose search starts from nothing: the last answer that
// later lookups try first changes no answer, also where the locations are out of order.
TEST(BookLookups, LookupsInAnyOrderAnswerAsAFirstLookup) {
  TempDir dir;
  // 30 pages of 4 units, a verse of two units on every page, two locations at one position now
  // and then.
  TBookWriter w;
  w.AddHeadBlock("h", "", "<body");
  std::int32_t position = 1;
  for (int chapter = 1; chapter <= 30; ++chapter) {
    std::vector<std::pair<std::int32_t, std::string>> units;
    for (int verse = 1; verse <= 4; ++verse, ++position) {
      units.push_back({position, "v"});
      if (verse != 2) w.AddVerse(Ref(1, chapter, verse), position);
      if (verse == 3 && chapter % 7 == 0) w.AddVerse(Ref(1, chapter, 5), position);
    }
    w.AddPage(units);
  }
  std::vector<std::int32_t> order;
  for (std::int32_t x = -2; x <= 123; ++x) order.push_back(x);
  for (std::int32_t x = 123; x >= -2; --x) order.push_back(x);
  // Each position after one beside the damaged location (below), then in no order.
  for (std::int32_t x = 0; x <= 121; ++x) order.insert(order.end(), {59, x});
  std::uint32_t seed = 7;
  for (int k = 0; k < 300; ++k) order.push_back((seed = seed * 1103515245u + 12345u) >> 16 & 127);
  for (bool damaged : {false, true}) {
    TOpenBook book(w, dir, damaged ? "Damaged" : "Book");
    if (damaged) {
      // The location of position 60 moved to position 3, below the one before it: the map's
      // reader accepts that, as it accepts no page out of order.
      std::int32_t k = 0;
      while (book->MapFile().LocationPosition(k) != 60) ++k;
      std::string bytes = test::ReadFile(dir.Path("Damaged.map"));
      const std::size_t entry = book->MapFile().SectionOffset(4) + 4 + 8 * std::size_t(k);
      ASSERT_EQ(bytes[entry], 60);
      bytes[entry] = 3;
      dir.Write("Damaged.map", bytes);
      book->Open(book.FileName, std::make_shared<TFileOpener>(book.Manager), {0, 0});
      std::int32_t at = 60;
      TBibleRange range;
      book->GetLocation(at, false, range);
      ASSERT_NE(at, 60);
    }
    for (std::int32_t x : order) {
      const TBookLookups fresh(book->MapFile());
      ASSERT_EQ(book->PageOfPosition(x), fresh.PageOfPosition(x)) << x << " " << damaged;
      std::int32_t at = x, freshAt = x;
      TBibleRange range, freshRange;
      book->GetLocation(at, false, range);
      TBookLookups(book->MapFile()).GetLocation(freshAt, false, freshRange);
      ASSERT_EQ(at, freshAt) << x;
      ASSERT_EQ(range, freshRange) << x;
      // GetLocationEnd makes three lookups on one object: the fresh one's own hints at work.
      std::int32_t end = book->GetLocationEnd(x);
      std::int32_t want = -1;
      const std::int32_t page = TBookLookups(book->MapFile()).PageOfPosition(x);
      if (page >= 1 && page < book->GetBlockCount()) {
        std::int32_t next = x;
        TBookLookups(book->MapFile()).GetLocation(next, true, freshRange);
        want = next != -1 && TBookLookups(book->MapFile()).PageOfPosition(next) == page
                   ? next - 1
                   : book->LastPositionOfPage(page);
      }
      ASSERT_EQ(end, want) << x << " " << damaged;
    }
  }
}

// Verse records Gen 1:1 (10) and Gen 1:5 (11); ranges Gen 1:2-3 (20) and Gen 1:5-6 (P).
TBookWriter WithRanges(std::int32_t secondRangePosition) {
  TBookWriter w;
  w.BookType = btCommentary;
  w.AddHeadBlock("h", "", "<body");
  w.AddPage({{10, "a"}, {11, "b"}});
  w.AddPage({{secondRangePosition, "c"}, {20, "d"}});
  w.AddVerse(Ref(1, 1, 1), 10);
  w.AddVerse(Ref(1, 1, 5), 11);
  w.AddRange(Ref(1, 1, 2), Ref(1, 1, 3), 20);
  w.AddRange(Ref(1, 1, 5), Ref(1, 1, 6), secondRangePosition);
  return w;
}

TEST(BookLookups, RangesAgainstVerses) {
  TempDir dir;
  TOpenBook later(WithRanges(15), dir, "Later");
  std::int32_t position = 0;
  // The range starts exactly at Gen 1:2, while the nearest verse, 1:1, is one verse away.
  EXPECT_TRUE(later->FindPosition(Ref(1, 1, 2), position));
  EXPECT_EQ(position, 20);  // the range's start is nearer than the nearest verse
  EXPECT_TRUE(later->FindPosition(Ref(1, 1, 5), position));
  EXPECT_EQ(position, 11);  // equal distance: the smaller position
  TOpenBook earlier(WithRanges(5), dir, "Earlier");
  // The verse and the range both start at Gen 1:5, and now the range has the smaller position, 5
  // against 11.
  EXPECT_TRUE(earlier->FindPosition(Ref(1, 1, 5), position));
  EXPECT_EQ(position, 5);

  TVerseRef ref = Ref(1, 1, 3);
  // False does not mean that the reference was left alone: Gen 1:3 has been replaced by the start
  // of its range.
  EXPECT_FALSE(later->NormalizeReference(ref));  // inside a range: its start, unchanged
  EXPECT_EQ(ref, Ref(1, 1, 2));
  // Past the last range, whose end is nearer than the last verse: reported changed, R kept.
  ref = Ref(1, 1, 9);
  EXPECT_TRUE(later->NormalizeReference(ref));
  EXPECT_EQ(ref, Ref(1, 1, 9));
  EXPECT_EQ(later->FindNearestPosition(Ref(1, 1, 9)), 11);

  std::vector<std::int32_t> positions;
  // A record counts when it overlaps the request at all, so the range Gen 1:2-3 is included for
  // its verse 3. The positions come back in rising order, not in verse order.
  EXPECT_TRUE(later->GetRangesPositions({{Ref(1, 1, 3), Ref(1, 1, 5)}}, positions, false));
  EXPECT_THAT(positions, ElementsAre(11, 15, 20));
  TBibleRange range;
  position = 16;
  later->GetLocation(position, false, range);
  EXPECT_EQ(position, 15);
  EXPECT_EQ(range, (TBibleRange{Ref(1, 1, 5), Ref(1, 1, 6)}));

  TBibleRanges ranges;
  later->GetPageRanges(2, ranges);  // Gen 1:5-6 and Gen 1:2-3, sorted by start
  EXPECT_THAT(ranges, ElementsAre(TBibleRange{Ref(1, 1, 2), Ref(1, 1, 3)},
                                  TBibleRange{Ref(1, 1, 5), Ref(1, 1, 6)}));
  later->GetPageRanges(1, ranges);  // Gen 1:1 and Gen 1:5 do not overlap
  EXPECT_THAT(ranges, ElementsAre(TBibleRange{Ref(1, 1, 1), 0}, TBibleRange{Ref(1, 1, 5), 0}));
}

TEST(BookLookups, PageRangesMergeOverlapsAndDropALoneBookZeroLocation) {
  TempDir dir;
  TBookWriter w;
  w.AddHeadBlock("h", "", "<body");
  w.AddPage({{1, "intro"}});
  w.AddPage({{2, "a"}, {3, "b"}, {4, "c"}});
  w.AddVerse(0x000001, 1);  // book byte 0
  w.AddRange(Ref(1, 1, 1), Ref(1, 1, 4), 2);
  w.AddRange(Ref(1, 1, 3), Ref(1, 1, 8), 3);
  w.AddRange(Ref(1, 1, 3), Ref(1, 1, 9), 4);  // same start: dropped
  TOpenBook book(w, dir);
  TBibleRanges ranges;
  book->GetPageRanges(1, ranges);
  EXPECT_THAT(ranges, IsEmpty());
  book->GetPageRanges(2, ranges);
  // Gen 1:1-4 and 1:3-8 overlap and become 1:1-8. The dropped record reached verse 9, but it does
  // not extend the result.
  EXPECT_THAT(ranges, ElementsAre(TBibleRange{Ref(1, 1, 1), Ref(1, 1, 8)}));
}

}  // namespace
}  // namespace vm
