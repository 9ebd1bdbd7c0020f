/*
 * Checks two small containers: a sorted list of distinct numbers, and a string buffer that
 * reserves spare room to make repeated appends cheap. The buffer tests fix its exact capacities,
 * since the growth rule and the cut made by GetText are part of the behaviour they protect. They
 * also follow the contents through ranges, integers and a move.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/util/Arrays.h"
#include "common/util/GlobalTypes.h"

namespace vm {
namespace {

using ::testing::ElementsAre;

TEST(NumberList, SortedWithoutDuplicatesNegativesFirst) {
  TNumberList list;
  for (int v : {5, -3, 12, 5, 0, -300, 12, 7, -3}) list.AddNumber(v);
  EXPECT_THAT(list.Numbers(), ElementsAre(-300, -3, 0, 5, 7, 12));
  EXPECT_EQ(list.GetNumber(0), -300);
  EXPECT_EQ(list.GetNumber(5), 12);
}

TEST(NumberList, FindGivesPositionOrInsertionPoint) {
  TNumberList list;
  for (int v : {-10, 0, 10}) list.AddNumber(v);
  struct Case {
    int value;
    bool found;
    int index;
  } cases[] = {{-11, false, 0}, {-10, true, 0}, {-1, false, 1}, {10, true, 2}, {11, false, 3}};
  for (const Case& c : cases) {
    std::int32_t index = -9;
    EXPECT_EQ(list.FindNumber(c.value, index), c.found) << c.value;
    EXPECT_EQ(index, c.index) << c.value;
  }
}

TEST(NumberList, GetNumberOutsideTheListRaises) {
  TNumberList list;
  list.AddNumber(1);
  EXPECT_THROW(list.GetNumber(1), EArrayError);
  EXPECT_THROW(list.GetNumber(-1), EArrayError);
}

TEST(FastAppendString, GrowthRule) {
  // The spare room follows from the length needed: 512 bytes up to 4096, 1024 up to 16384, and
  // above that a quarter of the length. So 16385 gives 16385 + 4096 = 20481, and 20000 gives
  // 25000.
  struct Case {
    std::size_t append;
    std::size_t capacity;
  } cases[] = {{10, 522},      {4096, 4608},   {4097, 5121},  {5000, 6024},
               {16384, 17408}, {16385, 20481}, {20000, 25000}};
  for (const Case& c : cases) {
    TFastAppendString s(0);
    std::string text(c.append, 'x');
    s.Append(text);
    EXPECT_EQ(s.Capacity(), c.capacity) << c.append;
    EXPECT_EQ(s.Length(), c.append);
  }
}

TEST(FastAppendString, NoGrowthWhileTheBufferHasRoom) {
  TFastAppendString s(16);
  s.Append("0123456789");
  s.Append("abcdef");
  EXPECT_EQ(s.Capacity(), 16u);
  s.Append('!');  // needs 17
  EXPECT_EQ(s.Capacity(), 17u + 512u);
  EXPECT_EQ(s.View(), "0123456789abcdef!");
}

TEST(FastAppendString, ManyShortRangesMakeTheWholeText) {
  std::string source;
  for (int i = 0; i < 5000; ++i) source += "word" + std::to_string(i) + ' ';
  TFastAppendString s(0);
  // AppendRange returns the end of the range it was given, which is what moves the loop on. Ranges
  // are 7 bytes long except for a shorter last one.
  const char* p = source.data();
  const char* end = source.data() + source.size();
  while (p < end) p = s.AppendRange(p, std::min(p + 7, end));
  EXPECT_EQ(s.GetText(), source);
}

TEST(FastAppendString, ReversedRangeAppendsNothingAndTraces) {
  std::vector<std::string> log;
  SetDebugLogSink([&](std::string_view line) { log.emplace_back(line); });
  const char text[] = "abcdef";
  TFastAppendString s(0);
  s.Append("x");
  EXPECT_EQ(s.AppendRange(text + 4, text + 1), text + 1);
  // The sink refers to the local log, so it must be removed before log goes out of scope.
  SetDebugLogSink(nullptr);
  EXPECT_EQ(s.View(), "x");
  // The trace quotes the bytes between the swapped ends, text[1] to text[3].
  EXPECT_THAT(log, ElementsAre("Append(): Start > End: bcd"));
  EXPECT_EQ(s.AppendRange(text + 4, text + 1), text + 1);  // without a sink: still nothing
  EXPECT_EQ(s.View(), "x");
}

TEST(FastAppendString, GetTextCutsTheBufferAndAppendingGoesOn) {
  TFastAppendString s(1024);
  s.Append("abc");
  std::string text;
  s.GetText(text);
  EXPECT_EQ(text, "abc");
  // GetText has cut the buffer to the 3 bytes held, so the next append has to grow it again: 5
  // bytes needed plus 512.
  EXPECT_EQ(s.Capacity(), 3u);
  s.Append("de");
  EXPECT_EQ(s.Capacity(), 5u + 512u);
  EXPECT_EQ(s.GetText(), "abcde");
  TFastAppendString empty;
  EXPECT_EQ(empty.GetText(), "");
}

TEST(FastAppendString, AppendIntAndMove) {
  TFastAppendString s;
  s.AppendInt(-2147483648LL);
  s.Append(' ');
  s.AppendInt(0);
  TFastAppendString moved(std::move(s));
  EXPECT_EQ(moved.View(), "-2147483648 0");
  EXPECT_EQ(s.Length(), 0u);
}

}  // namespace
}  // namespace vm
