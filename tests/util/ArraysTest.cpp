/*
 * Checks the growing array that stores items of a fixed size in one block, and its typed wrapper,
 * in both unsorted and sorted use. The base tests cover growth, index limits, shifting of items
 * and the hook called before items change. The sorted tests cover the duplicate policies and the
 * search that also yields the insertion point. Small helpers turn an array into key and tag pairs
 * and compare the exact text of an array error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "common/util/Arrays.h"

namespace vm {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A 17-byte record: the shape the occurrence lists keep (no padding, unaligned in the block).
#pragma pack(push, 1)
struct TRec {
  std::int32_t Key;
  std::int32_t Tag;
  std::uint8_t Pad[9];
};
#pragma pack(pop)
static_assert(sizeof(TRec) == 17);

// Orders by key alone, so records with equal keys and different tags count as duplicates.
// Comparing instead of subtracting cannot overflow for keys that lie far apart.
int CompareKeys(const TRec& a, const TRec& b) { return a.Key < b.Key ? -1 : a.Key > b.Key; }

TRec Rec(std::int32_t key, std::int32_t tag = 0) { return TRec{key, tag, {}}; }

std::vector<std::pair<int, int>> Contents(const TTypedArray<TRec>& a) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < a.Count(); ++i) out.emplace_back(a.Get(i).Key, a.Get(i).Tag);
  return out;
}

// A missing exception and a wrong text both fail without ending the test, so the checks after it
// still run. Another exception type passes through to gtest.
void ExpectArrayError(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no EArrayError, expected: " << message;
  } catch (const EArrayError& e) {
    EXPECT_EQ(e.what(), message);
  }
}

TEST(BaseArray, GrowthFromZeroFollowsTheDeltas) {
  TBaseArray a(0, 4);
  std::vector<int> steps;
  // The step depends on the capacity reached: 4 slots while it is at most 8, then 16 slots (12 to
  // 28, up to 60 to 76), and at 76 a quarter of it, 76 + 19 = 95.
  for (int i = 0; i < 8; ++i) {
    a.Grow();
    steps.push_back(a.Capacity());
  }
  EXPECT_THAT(steps, ElementsAre(4, 8, 12, 28, 44, 60, 76, 95));
}

TEST(BaseArray, AutoGrowKeepsContentsAcrossReallocation) {
  TTypedArray<std::int32_t> a;
  for (int i = 0; i < 1000; ++i) a.Insert(a.Count(), i);
  ASSERT_EQ(a.Count(), 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Get(i), i);
  EXPECT_GE(a.Capacity(), 1000);
}

TEST(BaseArray, CapacityLimitsRaiseWithTheRequestedValue) {
  TBaseArray a(0, 4);
  std::int32_t v = 1;
  a.InsertAt(0, &v);
  a.InsertAt(0, &v);
  // Capacity may not drop below the two items held, and 134217728 (2 to the power 27) is refused
  // for 4-byte items. The refused calls must leave the count as it was.
  ExpectArrayError([&] { a.SetCapacity(1); }, "Array index out of range : 1");
  ExpectArrayError([&] { a.SetCapacity(134217728); }, "Array index out of range : 134217728");
  EXPECT_EQ(a.Count(), 2);
  ExpectArrayError([] { TBaseArray(-1, 4); }, "Array index out of range : -1");
}

TEST(BaseArray, IndexErrorsNameTheIndex) {
  TTypedArray<std::int32_t> a;
  a.Insert(0, 7);
  ExpectArrayError([&] { a.GetItemPtr(1); }, "Array index out of range : 1");
  ExpectArrayError([&] { a.GetItemPtr(-1); }, "Array index out of range : -1");
  ExpectArrayError([&] { a.Delete(1); }, "Array index out of range : 1");
  // Inserting at Count is allowed and appends, so with one item the first index refused here is 2,
  // whereas Delete and GetItemPtr already refuse 1.
  ExpectArrayError([&] { a.Insert(2, 5); }, "Array index out of range : 2");
  EXPECT_EQ(a.Count(), 1);
}

TEST(BaseArray, InsertAndDeleteMoveTheFollowingItems) {
  TTypedArray<TRec> a;
  for (int k : {1, 2, 4}) a.Insert(a.Count(), Rec(k));
  a.Insert(2, Rec(3));
  a.Insert(0, Rec(0));
  EXPECT_THAT(Contents(a), ElementsAre(std::pair(0, 0), std::pair(1, 0), std::pair(2, 0),
                                       std::pair(3, 0), std::pair(4, 0)));
  a.Delete(0);
  // After the first removal the keys are 1, 2, 3, 4, so index 2 now means key 3. The last call
  // then removes key 4 from the end.
  a.Delete(2);
  a.Delete(a.Count() - 1);
  EXPECT_THAT(Contents(a), ElementsAre(std::pair(1, 0), std::pair(2, 0)));
}

TEST(BaseArray, FullArrayWithoutAutoGrowRefusesInsert) {
  TBaseArray a(2, 4);
  a.SetFlags(a.Flags() & ~TBaseArray::kFlagAutoGrow);
  std::int32_t v = 9;
  a.InsertAt(0, &v);
  a.InsertAt(1, &v);
  ExpectArrayError([&] { a.InsertAt(0, &v); }, "General array error.");
  EXPECT_EQ(a.Count(), 2);
  EXPECT_EQ(a.Capacity(), 2);
}

TEST(BaseArray, InsertingAnItemOfTheSameArrayCopiesItFirst) {
  TTypedArray<std::int32_t> a;
  for (int i = 0; i < 4; ++i) a.Insert(a.Count(), i * 10);  // full: the next insert reallocates
  ASSERT_EQ(a.Count(), a.Capacity());
  // The pointer refers to the array's own block, which this insert replaces because its 4 slots
  // are full. Reading the item after the block has gone, or after the items have shifted, would
  // store a wrong value.
  a.InsertAt(0, a.GetItemPtr(3));
  a.InsertAt(0, a.GetItemPtr(2));  // 30, 0, 10, ...: the item at 2 is 10 and moves up
  EXPECT_EQ(a.Get(0), 10);
  EXPECT_EQ(a.Get(1), 30);
}

TEST(BaseArray, PutItemsClampsToTheExistingSlots) {
  TTypedArray<std::int32_t> a(8);
  for (int i = 0; i < 3; ++i) a.Insert(a.Count(), i);
  std::int32_t source[] = {70, 71, 72, 73, 74};
  a.PutItems(1, 5, source);  // slots 1..3 (3 is the one at Count)
  EXPECT_EQ(a.Get(1), 70);
  EXPECT_EQ(a.Get(2), 71);
  // Slot 3 is past the last item, where GetItemPtr would raise, so it is reached from the pointer
  // to item 0. The capacity of 8 keeps this read inside the block.
  EXPECT_EQ(static_cast<const std::int32_t*>(a.GetItemPtr(0))[3], 72);
  a.PutItems(4, 1, source);   // past Count: nothing
  a.PutItems(-1, 1, source);  // before 0: nothing
  a.PutItems(0, 0, source);
  EXPECT_EQ(a.Get(0), 0);
  EXPECT_EQ(a.Count(), 3);
}

struct TRecording : TBaseArray {
  TRecording() : TBaseArray(0, 4) {}
  // Clears while the override and the calls vector still exist. Once the base destructor runs,
  // virtual calls no longer reach this type.
  ~TRecording() override { Clear(); }
  void ItemsChanging(std::int32_t index, std::int32_t count) override {
    calls.emplace_back(index, count);
  }
  std::vector<std::pair<int, int>> calls;
};

TEST(BaseArray, ItemsChangingPrecedesOverwritesRemovalsAndClear) {
  TRecording a;
  std::int32_t v = 1;
  a.InsertAt(0, &v);
  a.InsertAt(1, &v);
  a.InsertAt(2, &v);
  a.Delete(1);
  a.Clear();
  EXPECT_THAT(a.calls, ElementsAre(std::pair(0, 1), std::pair(1, 1), std::pair(2, 1),
                                   std::pair(1, 1), std::pair(0, 2)));
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Capacity(), 0);
}

TEST(SortedArray, DuplicatesPolicy) {
  {
    TTypedArray<TRec> a(0, CompareKeys, dupIgnore);
    EXPECT_TRUE(a.Add(Rec(5, 1)));
    EXPECT_FALSE(a.Add(Rec(5, 2)));  // equal to the last item
    EXPECT_TRUE(a.Add(Rec(9, 1)));
    EXPECT_FALSE(a.Add(Rec(5, 3)));  // equal to an inner item
    EXPECT_THAT(Contents(a), ElementsAre(std::pair(5, 1), std::pair(9, 1)));
  }
  {
    TTypedArray<TRec> a(0, CompareKeys, dupError);
    a.Add(Rec(5));
    a.Add(Rec(9));
    ExpectArrayError([&] { a.Add(Rec(9)); }, "Duplicate item in array");
    ExpectArrayError([&] { a.Add(Rec(5)); }, "Duplicate item in array");
    EXPECT_EQ(a.Count(), 2);
  }
  {
    TTypedArray<TRec> a(0, CompareKeys, dupAccept);
    for (auto [k, t] : {std::pair(5, 1), {3, 1}, {5, 2}, {7, 1}, {5, 3}, {3, 2}})
      EXPECT_TRUE(a.Add(Rec(k, t)));
    EXPECT_EQ(a.Count(), 6);
    std::int32_t index = -1;
    // The keys are now 3, 3, 5, 5, 5, 7, so Find must give 2 for key 5 and not just some index
    // among the equal items.
    EXPECT_TRUE(a.Find(Rec(5), index));
    EXPECT_EQ(a.Get(index).Key, 5);
    EXPECT_EQ(a.Get(index - 1).Key, 3);  // the first of the equal items
    EXPECT_TRUE(a.Find(Rec(3), index));
    EXPECT_EQ(index, 0);
  }
}

TEST(SortedArray, AddKeepsOrderForAnyArrivalOrder) {
  TTypedArray<TRec> a(0, CompareKeys);
  std::vector<int> expected;
  for (int i = 0; i < 300; ++i) {
    // 7919 and 1000 share no factor, so the 300 keys are all distinct: i = 0 gives -500 and i = 1
    // gives 419.
    int key = (i * 7919) % 1000 - 500;  // scattered, negative and positive
    a.Add(Rec(key));
    expected.push_back(key);
  }
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  std::vector<int> keys;
  for (int i = 0; i < a.Count(); ++i) keys.push_back(a.Get(i).Key);
  EXPECT_THAT(keys, ElementsAreArray(expected));
}

TEST(SortedArray, FindGivesTheInsertionPointAndIndexOfMinusOne) {
  TTypedArray<TRec> a(0, CompareKeys);
  for (int k : {10, 20, 30}) a.Add(Rec(k));
  struct Case {
    int key;
    bool found;
    int index;
  } cases[] = {{5, false, 0}, {10, true, 0}, {15, false, 1}, {30, true, 2}, {35, false, 3}};
  for (const Case& c : cases) {
    // No search can result in -9, so the start value proves that Find sets the index whether or
    // not the key is present.
    std::int32_t index = -9;
    EXPECT_EQ(a.Find(Rec(c.key), index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
    EXPECT_EQ(a.IndexOf(Rec(c.key)), c.found ? c.index : -1) << c.key;
  }
  TTypedArray<TRec> empty(0, CompareKeys);
  std::int32_t index = -9;
  EXPECT_FALSE(empty.Find(Rec(1), index));
  EXPECT_EQ(index, 0);
}

TEST(UnsortedArray, AddAppendsAndIndexOfScansFromTheStart) {
  TTypedArray<TRec> a;
  // A compare function set this way serves only the search: the array stays unsorted, so Add keeps
  // arrival order and accepts the second 3.
  a.SetCompare([](const void* item, const void* key) {
    return CompareKeys(*static_cast<const TRec*>(item), *static_cast<const TRec*>(key));
  });
  for (int k : {3, 1, 3, 2}) EXPECT_TRUE(a.Add(Rec(k)));
  EXPECT_EQ(a.Count(), 4);
  EXPECT_EQ(a.IndexOf(Rec(3)), 0);
  EXPECT_EQ(a.IndexOf(Rec(2)), 3);
  EXPECT_EQ(a.IndexOf(Rec(8)), -1);
}

TEST(UnsortedArray, IndexOfWithoutCompareIsAnArrayError) {
  TTypedArray<std::int32_t> a;
  a.Insert(0, 1);
  ExpectArrayError([&] { a.IndexOf(1); }, "General array error.");
}

}  // namespace
}  // namespace vm
