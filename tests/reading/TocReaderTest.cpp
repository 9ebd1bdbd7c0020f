/*
 * Builds small contents lists in memory, gives their bytes to a TTOCReader and compares its
 * answers with item numbers worked out by hand. Most tests share the eight items of BibleContents,
 * so a change there shifts expected numbers in many places. A test that needs just a list goes
 * through TListReader; the tests on tours and pages write a whole book and bind both readers to
 * its map. Two kinds of failure are kept apart: a wrong argument from the caller must assert,
 * while damaged bytes must raise EBookReadError.
 */
#include <gtest/gtest.h>

#include "support/TocFixtures.h"
#include "common/bookfiles/BookReadError.h"
#include "common/reading/TocReaders.h"
#include "common/reading/Tours.h"
#include "common/util/Assertions.h"

namespace vm::test {
namespace {

// Top-level items sit at level 1 under the level-0 root.
//   0 Genesis (1)      1 Chapter 1 (1)   2 Chapter 2 (4)
//   3 Exodus (6)       4 Chapter 1 (6, topic)   5 Chapter 2 (7)
//   6 Revelation (8)   7 Chapter 22 (8)
// Groups: Law 0-5, Prophecy 6-7.
TWriterTocList BibleContents() {
  TWriterTocList list;
  // The fields of an item are position, parent, level, flags, title and second text. Parents are
  // item numbers, with 65535 for the root, so inserting an item means renumbering the parents and
  // the group bounds after it. {6, 3, 2, 1, "Chapter 1", "topic"} is thus at position 6, under
  // item 3 (Exodus), on level 2, with flag 1.
  list.Items = {{1, 65535, 1, 0, "Genesis", "gen"}, {1, 0, 2, 0, "Chapter 1", ""},
                {4, 0, 2, 0, "Chapter 2", ""},      {6, 65535, 1, 0, "Exodus", "ex"},
                {6, 3, 2, 1, "Chapter 1", "topic"}, {7, 3, 2, 0, "Chapter 2", ""},
                {8, 65535, 1, 0, "Revelation", ""}, {8, 6, 2, 0, "Chapter 22", "last"}};
  list.Groups = {{"Law", 0, 5}, {"Prophecy", 6, 7}};
  return list;
}

// Keeps the encoded list beside the reader, so the bytes given to SetData live as long as the
// reader does.
struct TListReader {
  std::string Bytes;
  TTOCReader Reader;
  explicit TListReader(const TWriterTocList& list, bool isUtf8 = true) : Bytes(BuildTocList(list)) {
    Reader.SetBook(isUtf8, nullptr, nullptr);
    Reader.SetData(BytesOf(Bytes), 0);
  }
  TTOCReader* operator->() { return &Reader; }
};

// Turns an expected assertion into its message, so a test can tell one assertion from another. Any
// other exception passes through and fails the test.
std::string AssertionText(const std::function<void()>& f) {
  try {
    f();
  } catch (const EAssertionFailed& e) {
    return e.Message();
  }
  return "no assertion";
}

TEST(TOCReader, ChildrenOfTheTreeAndTheTopLevel) {
  TListReader toc(BibleContents());
  EXPECT_EQ(toc->GetCount(), 8);
  EXPECT_EQ(toc->GetChildCount(-1), 3);
  EXPECT_EQ(toc->GetChildCount(65535), 3);
  // GetChild takes the child's number, counted from 0, by reference because it can change it;
  // hence a variable and not a literal in each call.
  std::int32_t n = 2;
  EXPECT_EQ(toc->GetChild(-1, n), 6);
  n = 1;
  EXPECT_EQ(toc->GetChild(3, n), 5);
  n = 5;  // Exodus has two children
  // Past the last child the result is -1 and n is overwritten with the number of children, so the
  // 5 comes back as 2.
  EXPECT_EQ(toc->GetChild(3, n), -1);
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(toc->HasChildren(0));
  EXPECT_FALSE(toc->HasChildren(1));
  EXPECT_EQ(toc->GetChildCount(7), 0);
  // Items run from 0 to 7: item 7 is a valid parent without children, 8 is already outside.
  EXPECT_EQ(AssertionText([&] { toc->GetChildCount(8); }), "Assertion failure");
}

TEST(TOCReader, TopLevelScanEndsAtALaterLevelZeroItem) {
  TWriterTocList list;
  // All three items have the root as parent, yet two are counted: the parent field alone does not
  // decide what is top-level, the levels count too.
  list.Items = {{1, 65535, 0, 0, "Preface", ""},
                {2, 65535, 1, 0, "Part", ""},
                {3, 65535, 0, 0, "Appendix", ""}};
  TListReader toc(list);
  EXPECT_EQ(toc->GetChildCount(-1), 2);
}

TEST(TOCReader, ItemsAndPaths) {
  TListReader toc(BibleContents());
  TTOCItem item = toc->GetItem(4);
  EXPECT_EQ(item.Position, 6);
  EXPECT_EQ(item.Parent, 3);
  EXPECT_EQ(item.Level(), 2);
  EXPECT_EQ(item.Flags(), 1);
  EXPECT_EQ(item.Title, "Chapter 1");
  EXPECT_EQ(item.SecondText, "topic");
  EXPECT_EQ(toc->GetItemPosition(5), 7);
  EXPECT_STREQ(toc->GetItemText(toc->GetItemRecord(3)), "Exodus");
  EXPECT_EQ(toc->GetPath(4, " - "), "Exodus - Chapter 1");
  // A top-level item's path is its bare title, with no separator before it.
  EXPECT_EQ(toc->GetPath(6, "\\"), "Revelation");
  EXPECT_EQ(AssertionText([&] { toc->GetTitle(8); }), "Assertion failure");
  // One more than a record's value is not a record, and GetItemText must refuse it instead of
  // returning whatever text it finds there.
  EXPECT_EQ(AssertionText([&] { toc->GetItemText(toc->GetItemRecord(3) + 1); }),
            "Assertion failure");

  ASSERT_EQ(toc->GetGroupCount(), 2);
  TTOCGroup g = toc->GetGroup(1);
  EXPECT_EQ(g.Name, "Prophecy");
  EXPECT_EQ(g.FirstItem, 6);
  EXPECT_EQ(g.LastItem, 7);
}

TEST(TOCReader, FindItemByPosition) {
  TListReader toc(BibleContents());
  // Floor takes the last item at or before the position, ceiling the first at or after it. Items 0
  // and 1 share position 1, so floor 1 gives 1; items 3 and 4 share position 6, so ceiling 6 gives
  // 3. Outside the list floor stops at item 0, while ceiling runs on to 8, the item count, which
  // is no valid item.
  struct {
    std::int32_t Position;
    bool Floor;
    std::int32_t Item;
  } cases[] = {{0, true, 0},  {1, true, 1},  {5, true, 2},    {100, true, 7},
               {5, false, 3}, {6, false, 3}, {100, false, 8}, {-3, false, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(toc->FindItemByPosition(c.Position, c.Floor), c.Item)
        << c.Position << (c.Floor ? " floor" : " ceiling");
  // Without items floor has nothing to stop at and gives -1, not 0.
  TListReader empty(TWriterTocList{});
  EXPECT_EQ(empty->FindItemByPosition(5, true), -1);
  EXPECT_EQ(empty->GetChildCount(-1), 0);
}

TEST(TOCReader, FindItemByTitleWithDuplicatesTopicsAndGroups) {
  TListReader toc(BibleContents());
  EXPECT_EQ(toc->FindItemByTitle("chapter 1", -1, false), 1);  // first in title order
  EXPECT_EQ(toc->FindItemByTitle("CHAPTER 1", -1, true), 4);   // the one with the topic flag
  // The second argument limits the search to one group, -1 meaning the whole list. Group 1 holds
  // items 6 and 7, so "Chapter 2" is not found there, and "Chapter 22" does not pass for it
  // because whole titles are compared.
  EXPECT_EQ(toc->FindItemByTitle("Chapter 2", 0, false), 2);
  EXPECT_EQ(toc->FindItemByTitle("Chapter 2", 1, false), -1);
  EXPECT_EQ(toc->FindItemByTitle("Chapter 22", 1, false), 7);
  EXPECT_EQ(toc->FindItemByTitle("Chapter", -1, false), -1);
  EXPECT_EQ(toc->FindItemByTitle("Leviticus", -1, false), -1);
  EXPECT_EQ(AssertionText([&] { toc->FindItemByTitle("Exodus", 2, false); }),
            "GroupIndex out of range");

  // A list without groups has its own message for a group number, even for 0; only the search with
  // -1 still works.
  TWriterTocList plain = BibleContents();
  plain.Groups.clear();
  TListReader noGroups(plain);
  EXPECT_EQ(AssertionText([&] { noGroups->FindItemByTitle("Exodus", 0, false); }),
            "Group passed when no groups in this work");
  EXPECT_EQ(noGroups->FindItemByTitle("Exodus", -1, false), 3);
}

TEST(TOCReader, FindItemByPathMatchesEveryAncestor) {
  // Equal last parts are told apart by their ancestors: "Chapter 2" is item 2 under Genesis and
  // item 5 under Exodus. A path may leave out the upper levels, as "Chapter 2" alone does, but may
  // not name more ancestors than the item has.
  TListReader toc(BibleContents());
  EXPECT_EQ(toc->FindItemByPath("Exodus\\Chapter 1", {}), 4);
  EXPECT_EQ(toc->FindItemByPath("exodus\\chapter 2", {}), 5);
  EXPECT_EQ(toc->FindItemByPath("Genesis\\Chapter 2", {}), 2);
  EXPECT_EQ(toc->FindItemByPath("Revelation\\Chapter 1", {}), -1);
  EXPECT_EQ(toc->FindItemByPath("Chapter 2", {}), 2);
  EXPECT_EQ(toc->FindItemByPath("Bible\\Exodus\\Chapter 1", {}), -1);  // Exodus is top-level
  EXPECT_EQ(toc->FindItemByPath("Exodus\\Chapter 1\\", {}), 4);        // ends at the empty part
  EXPECT_EQ(toc->FindItemByPath("", {}), -1);
}

TEST(TOCReader, TitlesAreDecodedAndKeyedByEncoding) {
  TWriterTocList list;
  // The first title is split after \x8C because the "a" of "avid" is a hex digit and would be read
  // as part of the escape.
  list.Items = {{1, 65535, 1, 0,
                 "\xE1\xB8\x8C"
                 "avid \xE1\xBB\xB9",
                 ""},  // U+1E0C, U+1EF9
                {2, 65535, 1, 0, "Caf\xC3\xA9", ""},
                {3, 1, 2, 0, "\xCE\x91\xCE\xAF", ""}};  // Greek stays as it is
  TListReader utf8(list);
  EXPECT_EQ(utf8->GetTitle(0), "David y");
  EXPECT_EQ(utf8->GetTitle(2), "\xCE\x91\xCE\xAF");
  EXPECT_EQ(utf8->FindItemByTitle("cafe\xCC\x81", -1, false), 1);  // NFC of e + U+0301
  EXPECT_EQ(utf8->FindItemByPath("Caf\xC3\xA9\\\xCE\x91\xCE\xAF", {}), 2);

  TWriterTocList ansiList;
  // The same letters as single bytes: E9 must come out as C3 A9 and EB as C3 AB. Titles and paths
  // are passed in as UTF-8 whatever the book's encoding.
  ansiList.Items = {{1, 65535, 1, 0, "Caf\xE9", ""}, {2, 0, 2, 0, "No\xEBl", ""}};
  TListReader ansi(ansiList, false);
  EXPECT_EQ(ansi->GetTitle(0), "Caf\xC3\xA9");
  EXPECT_EQ(ansi->GetPath(1, "/"), "Caf\xC3\xA9/No\xC3\xABl");
  EXPECT_EQ(ansi->FindItemByPath("Caf\xC3\xA9\\No\xC3\xABl", {}), 1);
}

TEST(TOCReader, FixupTableMapsLatinLettersWithDiacriticsToTheirBase) {
  auto table = TitleFixupTable();
  // The loop below starts at 1 and would pass an empty table unnoticed. Its strict comparison
  // rules out duplicate codes as well as disorder.
  ASSERT_FALSE(table.empty());
  for (std::size_t i = 1; i < table.size(); ++i) ASSERT_LT(table[i - 1].Code, table[i].Code);
  struct {
    char32_t From, To;
  } cases[] = {{0x01E0, U'A'},   {0x1E02, U'B'},   {0x1E0C, U'D'},
               {0x1EF9, U'y'},   {0x0419, 0x0419},  // Cyrillic short i keeps its breve
               {0x1E9E, 0x1E9E},                    // capital sharp s has no base letter
               {0x00E9, 0x00E9}};                   // below the table
  for (const auto& c : cases) {
    std::u32string text(1, c.From);
    ApplyTitleFixup(text);
    EXPECT_EQ(text, std::u32string(1, c.To)) << std::hex << std::uint32_t(c.From);
  }
}

TEST(TOCReader, DamagedListsRaiseInsteadOfReadingOutside) {
  const std::string good = BuildTocList(BibleContents());
  // The list starts with a four-byte item count, then come 14 bytes for each item, then the title
  // order. With eight items that order begins at 4 + 112 = 116.
  const std::size_t n = 8, itemsAt = 4, sortedAt = 4 + 14 * n;
  // Damage changes a fresh copy of the good list. Use is the call that must run into the damage;
  // where it is null, SetData itself has to raise. An item's title offset is at byte 10 of its
  // record: a bad one in the last item is caught by SetData, in the first item not before
  // GetTitle. "Chapter 1" is looked up because it sorts first and so leads to the patched entry.
  struct TCase {
    const char* Name;
    std::function<void(std::string&)> Damage;
    std::function<void(TTOCReader&)> Use;
  } cases[] = {
      {"count", [](std::string& b) { PatchU32(b, 0, 1000); }, nullptr},
      {"last strings", [&](std::string& b) { PatchU32(b, itemsAt + 14 * 7 + 10, 1 << 20); },
       nullptr},
      {"group count", [](std::string& b) { PatchU32(b, b.size() - 12 * 2 - 13 - 4, 99); }, nullptr},
      {"truncated", [](std::string& b) { b.resize(b.size() - 20); }, nullptr},
      {"title offset", [&](std::string& b) { PatchU32(b, itemsAt + 10, 1 << 20); },
       [](TTOCReader& r) { r.GetTitle(0); }},
      {"title index", [&](std::string& b) { PatchU32(b, sortedAt, 8); },
       [](TTOCReader& r) { r.FindItemByTitle("Chapter 1", -1, false); }},
      {"forward parent", [&](std::string& b) { PatchU32(b, itemsAt + 14 * 1 + 4, 5); },
       [](TTOCReader& r) { r.GetPath(1, "/"); }},
  };
  for (const TCase& c : cases) {
    std::string bytes = good;
    c.Damage(bytes);
    TTOCReader reader;
    try {
      reader.SetData(BytesOf(bytes), 0);
      ASSERT_TRUE(c.Use) << c.Name << ": SetData accepted the damage";
      c.Use(reader);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const EBookReadError& e) {
      EXPECT_EQ(e.Code, kBookReadDamaged) << c.Name;
    }
  }
}

// Tours whose stops name contents items, for the tour filter.
TEST(TOCReader, TourFilterReplacesTheTopLevel) {
  TBookWriter w = TenPositionBook();
  w.Toc = BibleContents();
  TWriterTour first{0, "First", "", {}}, second{0, "Second", "", {}};
  // The first field of these stops is an item number of the contents, not a position in the book:
  // 6 is Revelation, 0 Genesis.
  first.Stops.Items = {{6, 65535, 1, 0, "Rev", ""}, {0, 65535, 1, 0, "Gen", ""}};
  second.Stops.Items = {{3, 65535, 1, 0, "Ex", ""}, {6, 65535, 1, 0, "Rev again", ""}};
  w.Tours = {first, second};
  TMemoryMap map(w);
  TTOCReader toc;
  TToursReader tours;
  BindContentsAndTours(toc, tours, *map, true);
  EXPECT_FALSE(toc.IsFiltered());

  TTourSet set;
  set.set(0).set(1).set(7);  // tour 7 does not exist
  toc.SetTourFilter(set);
  EXPECT_TRUE(toc.IsFiltered());
  ASSERT_EQ(toc.GetChildCount(-1), 3);  // Revelation once
  std::int32_t n = 0;
  EXPECT_EQ(toc.GetChild(-1, n), 3);  // sorted by title: Exodus, Genesis, Revelation
  n = 2;
  EXPECT_EQ(toc.GetChild(-1, n), 6);
  // Under a filter the items form a flat list, so Genesis loses its two chapters until the filter
  // is cleared.
  EXPECT_EQ(toc.GetChildCount(0), 0);
  n = 3;
  EXPECT_EQ(toc.GetChild(-1, n), -1);

  set.reset();
  set.set(0);
  toc.SetTourFilter(set);
  EXPECT_EQ(toc.GetChildCount(-1), 2);

  // An empty set switches the filter off; it does not mean an empty contents list.
  toc.SetTourFilter({});
  EXPECT_FALSE(toc.IsFiltered());
  n = 0;
  EXPECT_EQ(toc.GetChild(-1, n), 0);
  EXPECT_EQ(toc.GetChildCount(0), 2);
}

TEST(TOCReader, ItemsOfAPage) {
  TBookWriter w = TenPositionBook();
  w.Toc = BibleContents();
  TMemoryMap map(w);
  TTOCReader toc;
  TToursReader tours;
  BindContentsAndTours(toc, tours, *map, true);
  // Items 0 and 1 are both at position 1, and the page's first item is the later of them. Pages
  // count from 1, so 0 asserts.
  EXPECT_EQ(toc.FirstItemOfPage(1), 1);
  EXPECT_EQ(toc.FirstItemOfPage(2), 2);
  EXPECT_EQ(toc.LastItemOfPage(2), 5);
  EXPECT_EQ(toc.LastItemOfPage(4), 7);
  EXPECT_EQ(AssertionText([&] { toc.FirstItemOfPage(0); }), "Assertion failure");
}

}  // namespace
}  // namespace vm::test
