/*
 * Checks how the dates of a book are read, searched and put into words, and which label a position
 * gets in books of different types. The date tests build a map in memory and read it through
 * TDateList, which hands out records as pointers that its other methods take back. The label test
 * opens a book for each case and passes the reader, contents and dates to GetLocationLabel. The
 * damage test patches a built map to see whether the constructor or a later call raises.
 */
#include <gtest/gtest.h>

#include "support/TocFixtures.h"
#include "common/reading/DateBooks.h"
#include "common/reading/Tours.h"
#include "common/util/Assertions.h"
#include "support/Fixtures.h"

namespace vm::test {
namespace {

// A year plan (group 0) and a plan counted in days (group 1).
TBookWriter DatePlans(bool groups = true) {
  TBookWriter w = TenPositionBook(btDateIndexed);
  w.DateGroups = groups;
  // TDateList is given the compiler version beside the map, so the written layout and the version
  // are changed together.
  if (!groups) w.CompilerVersion = TCompilerVersion::Make(3, 6, 9, 9);
  // A row holds month, day, the readings as position and text, and the group; records of the plan
  // counted in days have month 0.
  w.Dates = {{1, 1, {{1, "Gen 1"}, {2, "Matt 1"}}, 0},
             {1, 2, {{3, "Gen 2"}}, 0},
             {2, 28, {{4, "Gen 3"}}, 0},
             {3, 1, {{5, "Gen 4"}}, 0},
             {12, 3, {{6, ""}}, 0},
             {0, 1, {{7, "Day one"}}, 1},
             {0, 40, {{8, "Day forty"}}, 1},
             {0, 41, {{9, "Day 41"}}, 1}};
  return w;
}

struct TDates {
  // Must stay above List: members are initialized in order of declaration, and List is built from
  // this map.
  std::unique_ptr<TMemoryMap> Map;
  TDateList List;
  explicit TDates(const TBookWriter& w)
      : Map(std::make_unique<TMemoryMap>(w)), List(**Map, w.CompilerVersion) {}
  // "M/D" of a record, or "none".
  std::string Day(const std::uint8_t* record) const {
    if (!record) return "none";
    return std::to_string(List.Month(record)) + "/" + std::to_string(List.Day(record));
  }
};

TEST(DateList, RecordsItemsAndGroups) {
  TDates dates(DatePlans());
  ASSERT_EQ(dates.List.GetDateCount(), 8);
  EXPECT_TRUE(dates.List.HasGroups());
  const std::uint8_t* first = dates.List.GetDateRecord(0);
  EXPECT_EQ(dates.List.GetDatePosition(first), 1);
  TDateItemArray items;
  EXPECT_EQ(dates.List.GetDateItems(first, items), 2);
  EXPECT_EQ(items, (TDateItemArray{{1, "Gen 1"}, {2, "Matt 1"}}));
  EXPECT_EQ(dates.List.GetDateGroup(first), 0);
  EXPECT_EQ(dates.List.GetDateGroup(dates.List.GetDateRecord(6)), 1);
  EXPECT_THROW(dates.List.GetDateRecord(8), EAssertionFailed);
  EXPECT_THROW(dates.List.GetDatePosition(first + 1), EAssertionFailed);

  TDates old(DatePlans(false));
  EXPECT_FALSE(old.List.HasGroups());
  // Record 6 is written with group 1, but a list without groups answers 0.
  EXPECT_EQ(old.List.GetDateGroup(old.List.GetDateRecord(6)), 0);
}

TEST(DateList, FindDate) {
  TDates dates(DatePlans());
  // Feb 29 falls between the records 2/28 and 3/1 and gets the later one. Dec 31 has no later
  // record in group 0, so the search stays at 12/3 and does not run on into group 1.
  struct {
    int Month, Day, Group;
    const char* Found;
  } cases[] = {
      {1, 2, 0, "1/2"},    {2, 29, 0, "3/1"},   // the next day present
      {12, 31, 0, "12/3"},                      // the group's last record
      {7, 40, 1, "0/40"},  {1, 40, 1, "0/40"},  // a plan counted in days ignores the month
      {0, 99, 1, "0/41"},  {1, 1, 5, "1/1"},    // a group without records: the whole list
  };
  for (const auto& c : cases)
    EXPECT_EQ(dates.Day(dates.List.FindDate(c.Month, c.Day, c.Group)), c.Found)
        << c.Month << "/" << c.Day << " group " << c.Group;

  TDates old(DatePlans(false));
  EXPECT_EQ(old.Day(old.List.FindDate(2, 29, 1)), "3/1");
  EXPECT_EQ(TDateList().FindDate(1, 1, 0), nullptr);
}

TEST(DateList, DayAndReadingOfAPosition) {
  TDates dates(DatePlans());
  // A position belongs to the last reading that starts at or before it, so 100 gets Day 41, which
  // starts at 9; position 0 has none before it and gets the first.
  struct {
    std::int32_t Position;
    const char* Day;
    TDateItem Item;
  } cases[] = {
      {2, "1/1", {2, "Matt 1"}},                            // the second reading of a day
      {1, "1/1", {1, "Gen 1"}},  {0, "1/1", {1, "Gen 1"}},  // before every reading
      {3, "1/2", {3, "Gen 2"}},  {8, "0/40", {8, "Day forty"}}, {100, "0/41", {9, "Day 41"}},
  };
  for (const auto& c : cases) {
    TDateItemComplete item;
    ASSERT_TRUE(dates.List.GetDateItemAt(c.Position, item));
    EXPECT_EQ(dates.Day(item.Record), c.Day) << c.Position;
    EXPECT_EQ(item.Item, c.Item) << c.Position;
  }
  TDateItemComplete none;
  EXPECT_FALSE(TDateList().GetDateItemAt(1, none));
}

TEST(DateList, DateText) {
  EXPECT_EQ(FormatDateText(12, 3), "Dec 3");
  EXPECT_EQ(FormatDateText(1, 15, "Psalm 23"), "Jan 15 Psalm 23");
  // The month decides before the day: Jan 31 precedes Feb 1 although 31 is greater than 1. Only
  // the sign of the result is checked.
  EXPECT_LT(CompareDates(1, 31, 2, 1), 0);
  EXPECT_GT(CompareDates(2, 2, 2, 1), 0);
  EXPECT_EQ(CompareDates(0, 40, 0, 40), 0);
}

TEST(DateList, DamagedDatesRaise) {
  TBookWriter w = DatePlans();
  std::string bytes = w.BuildMap();
  TMapFile map(BytesOf(bytes), w.BlockCount());
  std::uint32_t sec6 = map.SectionOffset(6);
  std::string damaged = bytes;
  // Skips 4 bytes of count, seven records of 7 bytes and the 3 bytes before the eighth record's
  // offset, 56 in all. The constructor already raises on this one.
  PatchU32(damaged, sec6 + 4 + 7 * 7 + 3, 1 << 20);  // the last record's readings
  TMapFile bad(BytesOf(damaged), w.BlockCount());
  EXPECT_THROW(TDateList(bad, w.CompilerVersion), EBookReadError);
  damaged = bytes;
  // The same field in the first record passes the constructor and raises only when its readings
  // are asked for.
  PatchU32(damaged, sec6 + 4 + 3, 1 << 20);  // the first record's readings
  TMapFile badFirst(BytesOf(damaged), w.BlockCount());
  TDateList list(badFirst, w.CompilerVersion);
  TDateItemArray items;
  EXPECT_THROW(list.GetDateItems(list.GetDateRecord(0), items), EBookReadError);
  damaged = bytes;
  PatchU32(damaged, sec6, 1 << 20);
  TMapFile badCount(BytesOf(damaged), w.BlockCount());
  EXPECT_THROW(TDateList(badCount, w.CompilerVersion), EBookReadError);
}

// One book of each type over the same text: verses or ranges, contents and dates.
TBookWriter LabelBook(std::uint8_t type) {
  TBookWriter w = TenPositionBook(type);
  if (type == btCommentary) {
    w.AddRange(Ref(1, 1, 1), Ref(1, 1, 3), 1);
    w.AddRange(Ref(1, 1, 4), Ref(1, 1, 9), 4);
    w.AddVerse(Ref(2, 1, 1), 6);
  } else if (type == btBible) {
    for (int v = 1; v <= 5; ++v) w.AddVerse(Ref(1, 1, v), v);
    w.AddVerse(Ref(2, 1, 1), 6);
  }
  // The second number is the index of the parent item, with 65535 for items at the top. The
  // accented title is split into two literals because a hex escape takes in every hex digit after
  // it and would swallow the a.
  w.Toc.Items = {{1, 65535, 1, 0, "Genesis", ""},
                 {1, 0, 2, 0,
                  "Cr\xC3\xA9"
                  "ation",
                  ""},
                 {6, 65535, 1, 0, "Exodus", ""}};
  w.DateGroups = true;
  w.Dates = {{1, 1, {{1, "Gen 1"}, {2, "Matt 1"}}, 0}, {1, 2, {{4, "Gen 2"}}, 0}};
  return w;
}

TEST(LocationLabel, EveryBookType) {
  // For the commentary, positions 1 to 4 span both ranges, 1:1-3 and 1:4-9, and give 1:1-9;
  // position 2 alone gives 1:1-3. Position 5 in the dated book falls after the reading at 4 and
  // gets that one, Gen 2.
  struct {
    std::uint8_t Type;
    std::int32_t Position, End;
    const char* Label;
    const char* Short;
  } cases[] = {
      {btBible, 2, 3,
       "<b>Ge 1:2</b><br>Cr\xC3\xA9"
       "ation",
       "Ge 1:2"},  // a verse end: start only
      {btBible, 6, -1, "<b>Ex 1:1</b><br>Exodus", "Ex 1:1"},
      {btCommentary, 1, 4,
       "<b>Ge 1:1-9</b><br>Cr\xC3\xA9"
       "ation",
       "Ge 1:1"},
      {btCommentary, 2, 2,
       "<b>Ge 1:1-3</b><br>Cr\xC3\xA9"
       "ation",
       "Ge 1:1"},
      {btDateIndexed, 2, 2, "Jan 1 Matt 1", "1/1"},
      {btDateIndexed, 5, 5, "Jan 2 Gen 2", "1/2"},
      {btLiterature, 2, 2,
       "Genesis - Cr\xC3\xA9"
       "ation",
       "Cr\xC3\xA9"
       "ation"},
      {btWordIndexed, 7, 7, "Exodus", "Exodus"},
      {btAtlas, 2, 2, "", ""},
      {btNotes, 2, 2, "", ""},
  };
  TempDir dir;
  for (const auto& c : cases) {
    TOpenBook book(LabelBook(c.Type), dir, "Type" + std::to_string(c.Type));
    TTOCReader contents;
    TToursReader tours;
    BindContentsAndTours(contents, tours, book->MapFile(), book->IsUtf8());
    TDateList dates(book->MapFile(), book->DatFile().Version());
    TSRLinkInfo info = GetLocationLabel(*book.Reader, contents, dates, c.Position, c.End);
    EXPECT_EQ(info.Label, c.Label) << int(c.Type) << " at " << c.Position;
    EXPECT_EQ(info.ShortLabel, c.Short) << int(c.Type) << " at " << c.Position;
  }
}

}  // namespace
}  // namespace vm::test
