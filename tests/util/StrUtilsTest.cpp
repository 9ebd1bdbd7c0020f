/*
 * Checks the string helpers for removing characters, splitting fields, searching and cutting text
 * out between markers. Positions are counted from 1, and 0 stands for "not found" or "no more".
 * The field and marker functions take the position by reference and move it on, so a caller
 * repeats the call until it turns 0.
 */
#include <gtest/gtest.h>

#include "common/util/StrUtils.h"

namespace vm {
namespace {

TEST(RemoveChars, DeletesEveryListedByte) {
  struct Case {
    const char* in;
    const char* chars;
    const char* out;
  } cases[] = {{" a b  c ", " ", "abc"},
               {"a-b_c", "-_", "abc"},
               {"   ", " ", ""},
               {"abc", "", "abc"},
               {"", " ", ""}};
  for (const Case& c : cases) {
    std::string s = c.in;
    // The return value is the length left after the removal.
    EXPECT_EQ(RemoveChars(s, c.chars), static_cast<int>(std::string(c.out).size())) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(ParseField, WalksTheFields) {
  std::string s = "a,,bc;d";
  std::vector<std::pair<std::string, int>> steps;
  // The index moves to just after the delimiter found: "a" ends at 2 and gives 3, the empty field
  // gives 4, and "bc" gives 7. The last field has no delimiter and gives 0.
  int index = 1;
  do {
    std::string field = ParseField(s, ",;", index);
    steps.emplace_back(field, index);
  } while (index != 0);
  EXPECT_EQ(steps,
            (std::vector<std::pair<std::string, int>>{{"a", 3}, {"", 4}, {"bc", 7}, {"d", 0}}));
}

TEST(ParseField, BadIndexGivesEmptyAndZero) {
  for (int start : {0, -1, 4, 100}) {
    int index = start;
    EXPECT_EQ(ParseField("a,b", ",", index), "") << start;
    EXPECT_EQ(index, 0) << start;
  }
  int index = 3;  // "a," : the field after the last delimiter is past the end
  EXPECT_EQ(ParseField("a,", ",", index), "");
  EXPECT_EQ(index, 0);
}

TEST(ParseNonEmptyField, SkipsEmptyFields) {
  std::string s = ",,a,,b,,";
  std::vector<std::string> fields;
  // After "b" the index is 8, not 0, because a delimiter followed it. One more call finds only a
  // comma and returns the empty string with 0, hence the third entry.
  int index = 1;
  while (index != 0) fields.push_back(ParseNonEmptyField(s, ",", index));
  EXPECT_EQ(fields, (std::vector<std::string>{"a", "b", ""}));
}

TEST(IsAllOf, Cases) {
  EXPECT_TRUE(IsAllOf("123", "0123456789"));
  EXPECT_FALSE(IsAllOf("12a", "0123456789"));
  // An empty text gives false, although no character of it breaks the rule.
  EXPECT_FALSE(IsAllOf("", "0123456789"));
  EXPECT_FALSE(IsAllOf("a", ""));
}

struct ScanCase {
  const char* text;
  const char* pattern;
  int start;
  int expected;
};

void ExpectScans(int (*scan)(std::string_view, std::string_view, int),
                 std::initializer_list<ScanCase> cases) {
  for (const ScanCase& c : cases)
    EXPECT_EQ(scan(c.text, c.pattern, c.start), c.expected)
        << c.text << " / " << c.pattern << " / " << c.start;
}

TEST(ScanForward, Cases) {
  // A negative start ignores letter case and begins at its absolute value, so -2 begins at 2; a
  // start of 0 acts like 1. In this direction "?" is an ordinary character, found in "a?c" but not
  // in "abc".
  ExpectScans(ScanForward, {
                               {"abcabc", "c", 1, 3},
                               {"abcabc", "c", 4, 6},
                               {"abcabc", "c", 7, 0},
                               {"abcabc", "bc", 3, 5},
                               {"abcabc", "abc", 5, 0},
                               {"abcabc", "x", 1, 0},
                               {"abcABC", "ABC", 1, 4},
                               {"abcABC", "ABC", -1, 1},
                               {"xxAbC", "aBc", -2, 3},
                               {"abc", "", 1, 0},
                               {"abc", "abcd", 1, 0},
                               {"abc", "a", 0, 1},
                               {"<BODY>", "<body", -1, 1},
                               {"a?c", "?", 1, 2},
                               {"abc", "?", 1, 0},
                           });
  EXPECT_EQ(ScanForward("abc", std::string(257, 'a'), 1), 0);
  std::string longText(300, 'z');
  longText += std::string(256, 'q');
  // The 300 filler bytes put the first byte of the 256-byte pattern at 301.
  EXPECT_EQ(ScanForward(longText, std::string(256, 'q'), 1), 301);
}

TEST(ScanBackward, Cases) {
  // The start is the last position a match may cover: from 5 the "bc" at 5 and 6 is out of reach,
  // so the one at 2 is found. A start past the text is cut to its end, a negative one ignores
  // case, and here "?" matches any character.
  ExpectScans(ScanBackward, {
                                {"abcabc", "bc", 6, 5},
                                {"abcabc", "bc", 5, 2},
                                {"abcabc", "bc", 2, 0},
                                {"abcabc", "a?c", 6, 4},
                                {"abcABC", "abc", 6, 1},
                                {"abcABC", "abc", -6, 4},
                                {"abcabc", "bc", 100, 5},
                                {"abcabc", "x", 6, 0},
                                {"ab", "abc", 2, 0},
                                {"abc", "", 3, 0},
                                {"a b", "???", 3, 1},
                                {"ABC", "b", -3, 2},
                            });
}

TEST(FetchBetween, WalksMarkedValues) {
  std::string text = "<b>one</b> and <b>two</b><b>three";
  std::string result;
  int from = 1;
  FetchBetween(text, "<b>", "</b>", result, from);
  EXPECT_EQ(result, "one");
  // The first value takes 4 to 6 and its end marker 7 to 10, so the search goes on at 11.
  EXPECT_EQ(from, 11);
  FetchBetween(text, "<b>", "</b>", result, from);
  EXPECT_EQ(result, "two");
  EXPECT_EQ(from, 26);
  FetchBetween(text, "<b>", "</b>", result, from);  // no end marker after "three"
  EXPECT_EQ(result, "");
  EXPECT_EQ(from, 0);
  // Shows that the old result is cleared even when there is nothing to search.
  result = "stale";
  FetchBetween(text, "<b>", "</b>", result, from);  // from 0: nothing
  EXPECT_EQ(result, "");
  EXPECT_EQ(from, 0);
  from = 1;
  FetchBetween(text, "<B>", "</b>", result, from);  // case-sensitive
  EXPECT_EQ(from, 0);
}

}  // namespace
}  // namespace vm
