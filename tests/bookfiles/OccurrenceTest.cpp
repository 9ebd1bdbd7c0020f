// The occurrence byte stream of the word index and the sorted occurrence list.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/bookfiles/BookReadError.h"
#include "common/bookfiles/ReadIdx.h"
#include "common/util/Arrays.h"
#include "compiler/IdxWriter.h"

namespace vm {
namespace {

using Occ = std::tuple<int, int, bool>;  // position, word number, marked

std::vector<Occ> Decode(const std::vector<std::uint8_t>& bytes, std::uint8_t kinds = okAll,
                        int minPos = 0, int maxPos = 2147483647) {
  TOccurrenceBlock block(bytes.data(), static_cast<int>(bytes.size()), {3, 4}, kinds, 0, minPos,
                         maxPos);
  std::vector<Occ> out;
  TOccurrence occ;
  while (block.GetNext(occ)) {
    EXPECT_FALSE(block.IsRejected());
    EXPECT_EQ(occ.Kind, 1);
    out.emplace_back(occ.Position, occ.WordIndex, block.IsMarked());
  }
  EXPECT_TRUE(block.IsEnd());
  return out;
}

TEST(OccurrenceBlock, DecodesTheDocumentedStreams) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::vector<Occ> expected;
  } cases[] = {
      // A group at position 11 holding words 3 and 7, closed before position 12.
      {{0x05, 0x02, 0x06, 0xFE, 0x03, 0x04, 0xFE, 0x01, 0x07},
       {{5, 2, false}, {11, 3, false}, {11, 7, false}, {12, 7, false}}},
      {{0xFD, 0x01, 0x00, 0x05}, {{1, 5, false}}},                      // 16-bit position delta
      {{0x04, 0xFD, 0x02, 0x05}, {{4, 2 * 253 + 5, false}}},            // 253 high-byte prefix
      {{0xFE, 0x10, 0x27, 0x01, 0x03}, {{75536, 3, false}}},            // 24-bit position delta
      {{0xFF, 0x02}, {{255, 2, false}}},                                // 255 as a plain delta
      {{0x03, 0xFF, 0x01, 0x02, 0x04}, {{3, 1, true}, {5, 4, false}}},  // the mark
      // A group that is the last thing in the stream needs no closing byte.
      {{0x02, 0xFE, 0xFF, 0x00, 0xFD, 0x01, 0x01}, {{2, 0, true}, {2, 254, false}}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected);
}

TEST(OccurrenceBlock, FiltersByMarkAndPositionRange) {
  const std::vector<std::uint8_t> bytes = {0x01, 0xFF, 0x00, 0x01, 0x01, 0x01, 0xFF, 0x02};
  EXPECT_EQ(Decode(bytes, okMarked), (std::vector<Occ>{{1, 0, true}, {3, 2, true}}));
  EXPECT_EQ(Decode(bytes, okUnmarked), (std::vector<Occ>{{2, 1, false}}));
  EXPECT_EQ(Decode(bytes, okAll, 2, 2), (std::vector<Occ>{{2, 1, false}}));
}

TEST(OccurrenceBlock, SeekToResetAndGetCurrent) {
  const std::vector<std::uint8_t> bytes = {0x05, 0x02, 0x06, 0xFE, 0x03, 0x04, 0xFE, 0x01, 0x07};
  TOccurrenceBlock block(bytes.data(), static_cast<int>(bytes.size()), {1, 2}, okAll, -5);
  EXPECT_TRUE(block.SeekTo(11, 7));
  TOccurrence occ;
  EXPECT_FALSE(block.GetCurrent(occ));
  EXPECT_EQ(occ.Position, 11);
  EXPECT_EQ(occ.WordIndex, 7);
  EXPECT_EQ(occ.Index, -5);
  EXPECT_FALSE(block.SeekTo(11, 8));  // stops at the next occurrence, (12, 7)
  EXPECT_TRUE(block.SeekTo(12, -1));
  EXPECT_FALSE(block.SeekTo(13, -1));
  EXPECT_TRUE(block.IsEnd());
  block.Reset();
  ASSERT_TRUE(block.GetNext(occ));
  EXPECT_EQ(occ.Position, 5);
  TBookID id;
  block.GetBookID(id);
  EXPECT_EQ(id, (TBookID{1, 2}));
  EXPECT_EQ(block.GetLength(), 9);
}

TEST(OccurrenceBlock, DamagedStreamsRaiseClearErrors) {
  const std::vector<std::vector<std::uint8_t>> truncated = {
      {0x05},                    // word byte missing
      {0xFD, 0x01},              // 16-bit delta cut short
      {0xFE, 0x10, 0x27},        // 24-bit delta cut short
      {0x01, 0xFD},              // high part missing
      {0x01, 0xFF},              // mark without word
      {0x01, 0xFE, 0x02, 0xFE},  // group closed, then no position
  };
  for (const auto& bytes : truncated) {
    try {
      Decode(bytes);
      ADD_FAILURE() << "no error for a stream of " << bytes.size() << " bytes";
    } catch (const EBookReadError& e) {
      EXPECT_EQ(e.Code, kBookReadDamaged);
    }
  }
  // A second group start inside a group (after a mark; a bare 254 there closes the group), or
  // right after the first: damage too, not a failed assertion.
  for (const std::vector<std::uint8_t>& bytes :
       {std::vector<std::uint8_t>{0x01, 0xFE, 0x02, 0xFF, 0xFE, 0x01}, {0x01, 0xFE, 0xFE, 0x01}}) {
    try {
      Decode(bytes);
      ADD_FAILURE() << "no error for a group inside a group";
    } catch (const EBookReadError& e) {
      EXPECT_STREQ(e.what(),
                   "The word index is damaged: a group of occurrences starts inside another");
    }
  }
  // Position deltas that add up beyond the 32-bit range.
  std::vector<std::uint8_t> overflow;
  for (int i = 0; i < 130; ++i) overflow.insert(overflow.end(), {0xFE, 0xFF, 0xFF, 0xFF, 0x00});
  EXPECT_THROW(Decode(overflow), EBookReadError);
  const std::uint8_t byte = 0;
  EXPECT_THROW(TOccurrenceBlock(&byte, -1, {}, okAll, 0), std::out_of_range);
  EXPECT_THROW(TOccurrenceBlock(&byte, 1, {}, okAll, 128), std::out_of_range);
}

TEST(OccurrenceEncoder, RoundTripsThroughTheDecoder) {
  const std::vector<TIdxOccurrence> occurrences = {
      {0, 0, false},     {0, 252, true},    {0, 253, false},     {0, 64767, false},
      {252, 1, false},   {253, 1, true},    {254, 2, false},     {509, 3, false},
      {65789, 0, false}, {65789, 1, false}, {16843003, 9, true}, {16843004, 9, false}};
  const std::string bytes = EncodeOccurrences(occurrences);
  std::vector<Occ> expected;
  for (const auto& o : occurrences) expected.emplace_back(o.Position, o.WordIndex, o.Marked);
  EXPECT_EQ(Decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), expected);
  EXPECT_THROW(EncodeOccurrences(std::vector<TIdxOccurrence>{{0, 64768, false}}),
               std::length_error);
  EXPECT_THROW(EncodeOccurrences(std::vector<TIdxOccurrence>{{0x1000000, 0, false}}),
               std::length_error);
}

TEST(OccurrenceList, KeepsOrderAndTheDuplicateRule) {
  TOccurrenceList list({1, 2});
  EXPECT_TRUE(list.AddOccurrence(7, 3, 1));
  EXPECT_FALSE(list.AddOccurrence(7, 3, 1));  // kind 1: a repeat is ignored
  EXPECT_TRUE(list.AddOccurrence(7, 3, 0));
  EXPECT_TRUE(list.AddOccurrence(7, 3, 0));  // kind 0: both kept
  EXPECT_TRUE(list.AddOccurrence(7, 3, 2));
  EXPECT_TRUE(list.AddOccurrence(7, 3, 2));
  EXPECT_TRUE(list.AddOccurrence(2, 65535, 5));
  EXPECT_TRUE(list.AddOccurrence(7, 0, 4));
  std::vector<std::tuple<int, int, int>> got;
  for (int i = 0; i < list.GetCount(); ++i)
    got.emplace_back(list.GetItem(i)->Position, list.GetItem(i)->WordIndex, list.GetItem(i)->Kind);
  EXPECT_EQ(got,
            (std::vector<std::tuple<int, int, int>>{
                {2, 65535, 5}, {7, 0, 4}, {7, 3, 0}, {7, 3, 0}, {7, 3, 1}, {7, 3, 2}, {7, 3, 2}}));
  EXPECT_THROW(list.GetItem(7), EArrayError);

  TOccurrenceList other({1, 2});
  EXPECT_TRUE(list.AddList(TOccurrenceList({0, 0})));
  other.AddOccurrence(7, 3, 1);
  other.AddOccurrence(9, 0, 1);
  EXPECT_FALSE(list.AddList(other));  // (7, 3, 1) was already there
  EXPECT_EQ(list.GetCount(), 8);
  EXPECT_FALSE(list.ContextMismatch);
}

}  // namespace
}  // namespace vm
