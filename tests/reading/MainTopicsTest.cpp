/*
 * Checks how a book's topics are listed, sorted, filtered by prefix, grouped and found by
 * position. A TTopicBook builds the map in memory, binds the contents and puts a TMainTopics on
 * top of both; the topics come from the map's topic sections or from marked items of the contents.
 * SetGroup and SetFilter change the list that later index calls refer to, so an index holds only
 * until the next such call. The key order used for filtering can be kept in an ITopicOrderCache
 * shared between objects.
 */
#include <gtest/gtest.h>

#include "support/TocFixtures.h"
#include "common/reading/MainTopics.h"
#include "common/reading/Tours.h"
#include "common/util/Assertions.h"

namespace vm::test {
namespace {

// A book's map, contents and topics.
struct TTopicBook {
  std::unique_ptr<TMemoryMap> Map;
  TTOCReader Contents;
  TToursReader Tours;
  // Must stay last: it is given pointers to the map and to Contents, and as the last member it is
  // destroyed before them. Moving the struct would leave it with the address of the old Contents.
  std::unique_ptr<TMainTopics> Topics;
  explicit TTopicBook(const TBookWriter& w, bool isUtf8 = true) {
    Map = std::make_unique<TMemoryMap>(w);
    BindContentsAndTours(Contents, Tours, **Map, isUtf8);
    Topics = std::make_unique<TMainTopics>(Map->Map.get(), &Contents, isUtf8, TBookID{3, 9});
  }
  TMainTopics* operator->() const { return Topics.get(); }
  TMainTopics& operator*() const { return *Topics; }
};

TBookWriter SectionTopics(std::vector<TWriterTopic> topics, std::vector<TWriterGroup> groups = {}) {
  TBookWriter w = TenPositionBook(btWordIndexed);
  w.Topics = std::move(topics);
  w.TopicGroups = std::move(groups);
  return w;
}

std::vector<std::string> Names(IMainTopics& topics, bool raw = false) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < topics.GetCount(); ++i) out.push_back(topics.GetTopicName(i, raw));
  return out;
}

TEST(MainTopics, NumericNamesSortByTheirNumbers) {
  // Leading numbers sort first and by value, with the comma skipped: 2, 10, 1000. Names without a
  // number follow.
  TTopicBook book(SectionTopics(
      {{"10 Words", 1}, {"Abraham", 2}, {"2 Tablets", 3}, {"Zion", 4}, {"1,000 Years", 5}}));
  EXPECT_FALSE(book->UsesTableOfContents());
  EXPECT_EQ(book->GetCount(), 5);
  EXPECT_EQ(Names(*book),
            (std::vector<std::string>{"2 Tablets", "10 Words", "1,000 Years", "Abraham", "Zion"}));
  EXPECT_EQ(book->GetTopicName(0, true), "10 Words");  // file order
  EXPECT_EQ(book->GetTopicPosition(0), 3);
  EXPECT_EQ(book->GetTopicNamePtr(1), "10 Words");
  EXPECT_EQ(book->GetTopicName(5, false), "");
  EXPECT_EQ(book->GetTopicPosition(-1), -1);
  // The steps are not held inside the list: the last index 4 gives 5, and 0 gives -1, both out of
  // range.
  EXPECT_EQ(book->NextIndex(4), 5);
  EXPECT_EQ(book->PrevIndex(0), -1);
}

TEST(MainTopics, NamesWithoutDigitsKeepTheirOrder) {
  TTopicBook book(SectionTopics({{"Zion", 1},
                                 {"abel", 2},
                                 {"\xE1\xB8\x8C"
                                  "an",
                                  3}}));
  // With no number to sort by, the file order stays, Zion before abel. The accented capital comes
  // out as a plain D.
  EXPECT_EQ(Names(*book), (std::vector<std::string>{"Zion", "abel", "Dan"}));
}

TEST(MainTopics, SearchKeys) {
  struct {
    const char* Name;
    bool Utf8;
    std::u16string Key;
  } cases[] = {
      {"Ab-raham", true, u"abraham"},
      {"\xC3\x81"
       "bel 2",
       true, u"abel"},  // accent and digit dropped
      {"\xCE\x99\xCE\x97\xCE\xA3\xCE\x9F\xCE\xA5\xCE\xA3", true, u"ιησουσ"},
      {"\xE1\xBC\xB8\xCE\xB7\xCF\x83\xCE\xBF\xE1\xBF\xA6\xCF\x82", true, u"ιησουσ"},  // final sigma
      {"\xEF\xAC\x81re", true, u"fire"},  // NFKD splits the ligature
      {"\xC9lie", false, u"elie"},        // Windows-1252
  };
  // Keys are lower case and without accents, and hyphens, spaces and digits drop out. The final
  // form of sigma becomes the common one, so a Greek name matches in capitals and in small
  // letters.
  for (const auto& c : cases) EXPECT_EQ(TopicSearchKey(c.Name, c.Utf8), c.Key) << c.Name;
}

TEST(MainTopics, PrefixFilterIgnoresAccentsCaseAndHyphens) {
  TTopicBook book(SectionTopics({{"Ab-raham", 1},
                                 {"\xC3\x81"
                                  "bel",
                                  2},
                                 {"Aaron", 3},
                                 {"Zion", 4},
                                 {"ABRAHAM'S WELL", 5}}));
  book->SetFilter("abra", nullptr);
  EXPECT_EQ(Names(*book), (std::vector<std::string>{"Ab-raham", "ABRAHAM'S WELL"}));
  EXPECT_EQ(book->GetTopicPosition(1), 5);
  EXPECT_EQ(book->MapIndex(1), 4);
  // The filter is turned into a key as well, here ab, so it finds three names. Matches come in key
  // order, abel before abraham, although Ab-raham is first in the file.
  book->SetFilter(
      "\xC3\xA1"
      "B",
      nullptr);
  EXPECT_EQ(Names(*book), (std::vector<std::string>{"\xC3\x81"
                                                    "bel",
                                                    "Ab-raham", "ABRAHAM'S WELL"}));
  book->SetFilter("q", nullptr);
  EXPECT_EQ(book->GetCount(), 0);
  // An empty filter matches nothing; a star brings back the whole list.
  book->SetFilter("", nullptr);
  EXPECT_EQ(book->GetCount(), 0);
  book->SetFilter("*", nullptr);
  EXPECT_EQ(book->GetCount(), 5);
}

TEST(MainTopics, FilteredNumericListMapsBackToTheNumericOrder) {
  TTopicBook book(SectionTopics({{"10 Words", 1}, {"2 Tablets", 2}, {"Words", 3}}));
  book->SetFilter("words", nullptr);
  EXPECT_EQ(Names(*book), (std::vector<std::string>{"10 Words", "Words"}));
  EXPECT_EQ(book->MapIndex(0), 1);  // "10 Words" is second in numeric order
  EXPECT_EQ(book->MapIndex(1), 2);
}

class TRecordingCache : public ITopicOrderCache {
 public:
  bool LoadOrder(TBookID book, std::int32_t count, std::vector<std::int32_t>& order) override {
    ++Loads;
    // A stored order is handed out only for the same book and the same number of topics; otherwise
    // the list must compute and store its own.
    if (!Stored || !(book == StoredFor) || count != std::int32_t(Order.size())) return false;
    order = Order;
    return true;
  }
  void StoreOrder(TBookID book, const std::vector<std::int32_t>& order) override {
    ++Stores;
    Stored = true;
    StoredFor = book;
    Order = order;
  }
  int Loads = 0, Stores = 0;
  bool Stored = false;
  TBookID StoredFor;
  std::vector<std::int32_t> Order;
};

TEST(MainTopics, KeyOrderGoesThroughTheCache) {
  TBookWriter w = SectionTopics({{"Zion", 1}, {"Abel", 2}, {"Zadok", 3}});
  auto cache = std::make_shared<TRecordingCache>();
  {
    TTopicBook book(w);
    book->SetFilter("z", cache);
    // The second filter on the same object reuses the order it already has, hence one load and one
    // store.
    book->SetFilter("za", cache);
    EXPECT_EQ(Names(*book), std::vector<std::string>{"Zadok"});
  }
  EXPECT_EQ(cache->Loads, 1);
  EXPECT_EQ(cache->Stores, 1);
  EXPECT_EQ(cache->Order, (std::vector<std::int32_t>{1, 2, 0}));

  TTopicBook again(w);
  again->SetFilter("z", cache);
  EXPECT_EQ(Names(*again), (std::vector<std::string>{"Zadok", "Zion"}));
  EXPECT_EQ(cache->Stores, 1);  // the stored order was used

  // Three entries match the topic count, so the cache hands this order out, and TMainTopics itself
  // must notice that 0 occurs twice and 2 is absent.
  cache->Order = {0, 0, 1};  // not a permutation: computed again
  TTopicBook third(w);
  third->SetFilter("z", cache);
  EXPECT_EQ(Names(*third), (std::vector<std::string>{"Zadok", "Zion"}));
  EXPECT_EQ(cache->Stores, 2);
}

// Topics at 1 and 5 (group 0) and 1 and 9 (group 1) on pages 1, 2 and 4.
TBookWriter GroupedTopics() {
  // A group gives its name and its first and last topic by file index, both included: Law holds 0
  // and 1.
  return SectionTopics({{"Creation", 1}, {"Rest", 5}, {"Light", 1}, {"Grace", 9}}, {{"Law", 0, 1},
                                                                                    {"Gr\xFC\xDF"
                                                                                     "e",
                                                                                     2, 3}});
}

TEST(MainTopics, GroupsFromTheTopicSections) {
  TTopicBook book(GroupedTopics());
  ASSERT_EQ(book->GetGroupCount(), 2);
  EXPECT_EQ(book->GetGroupName(1),
            "Gr\xC3\xBC\xC3\x9F"
            "e");  // always Windows-1252
  EXPECT_EQ(book->GetGroupRange(1), (TTopicRange{2, 3}));
  EXPECT_EQ(book->GetGroupRange(2), (TTopicRange{-1, -1}));
  EXPECT_EQ(book->GetGroupName(-1), "");
  EXPECT_EQ(book->GetSyncWordGroupIndex(3), 1);
  try {
    book->GetSyncWordGroupIndex(7);
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "GetSyncWordGroupIndex(7) did not match any group");
  }

  EXPECT_EQ(book->GetCount(), 4);
  book->SetGroup(1);
  EXPECT_EQ(Names(*book), (std::vector<std::string>{"Light", "Grace"}));
  book->SetFilter("gr", nullptr);
  EXPECT_EQ(Names(*book), std::vector<std::string>{"Grace"});
  book->SetGroup(-1);
  // Leaving the group also drops the filter gr, or the count would be smaller.
  EXPECT_EQ(book->GetCount(), 4);
  EXPECT_THROW(book->SetGroup(2), EAssertionFailed);
}

TEST(MainTopics, TopicOfPosition) {
  TTopicBook book(SectionTopics({{"Creation", 1}, {"Rest", 5}, {"Revelation", 9}}));
  // Position 4 lies before Rest at 5, yet gets it as the first start on its page; 7 gets the last
  // start before it.
  struct {
    std::int32_t Position, Topic;
  } cases[] = {
      {1, 0}, {3, 0}, {4, 1},  // before the page's first topic start: that topic
      {7, 1}, {8, 2}, {10, 2},
  };
  for (const auto& c : cases) {
    std::int32_t group = -1;
    EXPECT_EQ(book->TopicOfPosition(c.Position, group), c.Topic) << c.Position;
  }

  TTopicBook sparse(SectionTopics({{"Creation", 1}, {"Revelation", 9}}));
  std::int32_t group = -1;
  EXPECT_EQ(sparse->TopicOfPosition(5, group), -1);  // page 2 has no topic start
  EXPECT_EQ(sparse->TopicOfPosition(10, group), 1);
}

TEST(MainTopics, TopicOfPositionPrefersTheCallersGroup) {
  TTopicBook book(GroupedTopics());
  book->SetGroup(1);
  std::int32_t group = 1;
  // Creation and Light both start at 1, so the group passed in decides. The result counts within
  // that group: Light is 0 there but 2 in the file.
  EXPECT_EQ(book->TopicOfPosition(2, group), 0);  // Light, first of group 1
  EXPECT_EQ(group, 1);
  group = 0;
  EXPECT_EQ(book->TopicOfPosition(2, group), 0);  // Creation, first of group 0
  EXPECT_EQ(group, 0);
  group = 1;
  // Group 1 has no start on this page, so the search moves to group 0 and writes that back; the 1
  // returned is Rest's index there. A caller must read group after the call to know which list the
  // index refers to.
  EXPECT_EQ(book->TopicOfPosition(6, group), 1);  // Rest is only in group 0
  EXPECT_EQ(group, 0);
  EXPECT_EQ(book->GetCount(), 2);  // the caller's group was restored
  EXPECT_EQ(book->GetTopicName(0, false), "Light");
}

TEST(MainTopics, TopicsFromTheContents) {
  TBookWriter w = TenPositionBook(btWordIndexed);
  // The fourth number marks an item as a topic; a 0 keeps the headings and Not a topic out of the
  // list. The second is the index of the parent item, 65535 at the top level.
  w.Toc.Items = {{1, 65535, 1, 0, "Letters", ""},
                 {2, 0, 2, 1, "Beta", ""},
                 {3, 0, 2, 1, "alpha", ""},
                 {4, 0, 2, 0, "Not a topic", ""},
                 {6, 65535, 1, 0, "Numbers", ""},
                 {6, 4, 2, 1,
                  "\xE1\xB8\x8C"
                  "elta",
                  ""},
                 {7, 4, 2, 1, "Aleph", ""}};
  w.Toc.Groups = {{"first", 0, 3}, {"second", 4, 6}};
  TTopicBook book(w);
  EXPECT_TRUE(book->UsesTableOfContents());
  EXPECT_EQ(Names(*book),
            (std::vector<std::string>{"Aleph", "alpha", "Beta", "Delta"}));  // ASCII case ignored
  EXPECT_EQ(book->GetGroupName(1), "Numbers");  // the title of the group's first item
  // Unlike those of the topic sections, these ranges count contents items, headings included: 0 to
  // 3 runs from Letters to Not a topic, and two of the four are topics.
  EXPECT_EQ(book->GetGroupRange(0), (TTopicRange{0, 3}));
  book->SetGroup(0);
  EXPECT_EQ(Names(*book), (std::vector<std::string>{"alpha", "Beta"}));
  EXPECT_EQ(book->GetTopicPosition(1), 2);
}

TEST(MainTopics, SetBookForgetsTheLastBook) {
  TTopicBook first(GroupedTopics());
  first->SetGroup(1);
  first->SetFilter("g", nullptr);
  std::int32_t group = 1;
  // Grace is 1 among the topics of group 1 although the filter g leaves out Light, so the filter
  // does not affect the result.
  EXPECT_EQ(first->TopicOfPosition(9, group), 1);

  TTopicBook second(SectionTopics({{"Gamma", 9}, {"Alpha", 1}}));
  first->SetBook(second.Map->Map.get(), &second.Contents, true, {3, 10});
  EXPECT_EQ(first->GetGroupCount(), 0);
  EXPECT_EQ(Names(*first), (std::vector<std::string>{"Gamma", "Alpha"}));
  EXPECT_EQ(first->TopicOfPosition(9, group), 0);
  first->SetFilter("al", nullptr);
  EXPECT_EQ(Names(*first), std::vector<std::string>{"Alpha"});
}

TEST(MainTopics, DamagedTopicListRaises) {
  TBookWriter w = SectionTopics({{"Creation", 1}});
  std::string bytes = w.BuildMap();
  TMapFile map(BytesOf(bytes), w.BlockCount());
  std::uint32_t sec9 = map.SectionOffset(9);
  std::string damaged = bytes;
  // The section starts with the number of topics; 1048576 records cannot fit in this map.
  PatchU32(damaged, sec9, 1 << 20);
  TMapFile bad(BytesOf(damaged), w.BlockCount());
  EXPECT_THROW(TMainTopics(&bad, nullptr, true, {}), EBookReadError);
  damaged = bytes;
  // Offset 8 skips the count and the first 4 bytes of the first record. Both patches raise in the
  // constructor already, so no later call meets such a list.
  PatchU32(damaged, sec9 + 8, 1 << 20);  // the name offset
  TMapFile badName(BytesOf(damaged), w.BlockCount());
  EXPECT_THROW(TMainTopics(&badName, nullptr, true, {}), EBookReadError);
}

}  // namespace
}  // namespace vm::test
