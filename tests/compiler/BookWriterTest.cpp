// The writer's layouts of the sections this reader hands to other readers (contents, dates,
// tours, topics), checked byte by byte against the format.
#include <gtest/gtest.h>

#include "common/bookfiles/BookFormat.h"
#include "common/reading/Readers.h"
#include "compiler/BookWriter.h"

namespace vm {
namespace {

struct TBytes {
  std::string s;
  const std::uint8_t* p(std::size_t at) const {
    return reinterpret_cast<const std::uint8_t*>(s.data()) + at;
  }
  std::uint32_t U32(std::size_t at) const { return LoadU32(p(at)); }
  std::string Str(std::size_t at) const { return std::string(s.c_str() + at); }
};

TEST(BookWriter, ContentsListLayout) {
  TWriterTocList list;
  list.Items = {{5, 65535, 0, 1, "beta", "b2"}, {9, 0, 1, 0, "Alpha", "a2"}};
  list.Groups = {{"All", 0, 1}};
  TBytes b{BuildTocList(list)};
  ASSERT_EQ(b.U32(0), 2u);
  EXPECT_EQ(b.U32(4), 5u);       // item 0 Position
  EXPECT_EQ(b.U32(8), 65535u);   // Parent
  EXPECT_EQ(*b.p(13), 1);        // Flags
  EXPECT_EQ(b.U32(18 + 4), 0u);  // item 1 Parent
  EXPECT_EQ(*b.p(18 + 8), 1);    // Level
  EXPECT_EQ(b.U32(32), 1u);      // title order: Alpha (item 1) before beta
  EXPECT_EQ(b.U32(36), 0u);
  std::uint32_t s1 = b.U32(18 + 10);
  EXPECT_EQ(b.Str(s1), "Alpha");
  EXPECT_EQ(b.Str(s1 + 6), "a2");
  std::size_t groups = s1 + 6 + 3;  // directly after the last item's second string
  ASSERT_EQ(b.U32(groups), 1u);
  EXPECT_EQ(b.Str(groups + 4 + b.U32(groups + 4)), "All");
  EXPECT_EQ(b.U32(groups + 12), 1u);
}

TEST(BookWriter, MapSectionsLayout) {
  TBookWriter w;
  w.AddHeadBlock("h", "", "<body");
  w.AddPage({{1, "x"}});
  w.Dates = {{1, 2, {{1, "One"}, {3, "Three"}}, 4}, {0, 5, {}, 6}};
  w.DateGroups = true;
  w.Tours = {{0x0200, "Tour", "About", {{{7, 65535, 0, 0, "Stop", ""}}, {}}}};
  w.Topics = {{"Grace", 11}, {"Law", 12}};
  w.TopicGroups = {{"Group", 0, 1}};
  TBytes b{w.BuildMap()};
  ASSERT_EQ(b.U32(0), 4u * 11);  // K = 10
  auto sec = [&](int i) { return b.U32(4 * i); };

  std::size_t dates = sec(6);
  ASSERT_EQ(b.U32(dates), 2u);
  std::size_t first = dates + 4;
  EXPECT_EQ(*b.p(first), 1);
  EXPECT_EQ(*b.p(first + 1), 2);
  EXPECT_EQ(*b.p(first + 2), 2);
  std::size_t items = first + b.U32(first + 3);
  EXPECT_EQ(b.U32(items), 1u);
  EXPECT_EQ(b.Str(items + 4), "One");
  EXPECT_EQ(b.U32(items + 8), 3u);
  EXPECT_EQ(b.Str(items + 12), "Three");
  std::size_t table = items + 18;  // after the items of the last record (which has none)
  EXPECT_EQ(first + b.U32(first + 7 + 3), table);
  EXPECT_EQ(LoadU16(b.p(table)), 4);
  EXPECT_EQ(LoadU16(b.p(table + 2)), 6);

  std::size_t tours = sec(7);
  ASSERT_EQ(b.U32(tours), 1u);
  EXPECT_EQ(b.U32(tours + 4), 0x0200u);
  EXPECT_EQ(b.Str(tours + b.U32(tours + 8)), "Tour");
  EXPECT_EQ(b.Str(tours + b.U32(tours + 12)), "About");
  std::size_t stops = tours + b.U32(tours + 16);
  EXPECT_EQ(b.U32(stops), 1u);
  EXPECT_EQ(b.U32(stops + 4), 7u);

  std::size_t topics = sec(9);
  ASSERT_EQ(b.U32(topics), 2u);
  std::size_t records = topics + b.U32(topics + 4);
  EXPECT_EQ(b.Str(records + b.U32(records + 8)), "Law");
  EXPECT_EQ(b.U32(records + 12), 12u);
  std::size_t groups = sec(10);
  ASSERT_EQ(b.U32(groups), 1u);
  EXPECT_EQ(b.Str(groups + b.U32(groups + 4)), "Group");
  EXPECT_EQ(b.U32(groups + 12), 1u);
}

TEST(BookWriter, IndexUnitsAreThePositionTextsAReaderFinds) {
  TBookWriter w;
  w.AddHeadBlock("<html><head>", "", "<body");
  w.AddPage({{2, "two"}, {1, "one <b>1</b>"}});
  // Ready HTML: text before the first anchor belongs to no position, a broken anchor ends a
  // text as any anchor does, and a position anchored again keeps its first text.
  w.AddPageBlock("<h2>Head</h2>" + TBookWriter::Anchor(5) + "five<a name=\"essm\" id=\"esX\"></a>" +
                     TBookWriter::Anchor(2) + "again",
                 5);
  w.IndexMarked = {5};
  std::vector<TIdxUnit> units = w.IndexUnits();
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].Position, 1);
  EXPECT_EQ(units[0].Text, "one <b>1</b>");
  EXPECT_EQ(units[1].Text, "two");
  EXPECT_EQ(units[2].Text, "five");
  EXPECT_TRUE(units[2].Marked);
  EXPECT_FALSE(units[1].Marked);
  // The reader cuts the same texts out of a block.
  EXPECT_EQ(PositionText(TBookWriter::Anchor(1) + "one" + TBookWriter::Anchor(2) + "two", 1),
            "one");
  EXPECT_EQ(PositionText("no anchors", 1), "");
}

}  // namespace
}  // namespace vm
