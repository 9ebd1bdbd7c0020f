/*
 * Pins how book ids, types and subtypes convert to text and back, mostly through small tables of
 * input and expected result. Ids are parsed from two numbers around a separator, then checked,
 * compared and printed, with {-1, -1} standing for text that does not parse. Type names round-trip
 * through their enum values, and unknown names must raise an error with an exact message.
 */
#include <gtest/gtest.h>

#include "common/util/BookTypes.h"

namespace vm {
namespace {

TEST(BookTypes, StrToBookIDTable) {
  // A failure sets both halves to -1 even when one was readable, as in "1-b". A minus sign may
  // follow a '-' separator ("1--2" gives {1, -2}) but not a ':' one, and leading blanks pass where
  // trailing ones fail.
  struct Case {
    const char* text;
    TBookID want;
  } cases[] = {
      {"12-345", {12, 345}}, {"12:345", {12, 345}}, {"0:0", {0, 0}},    {"  7-  3", {7, 3}},
      {"1--2", {1, -2}},     {"-1-2", {-1, -1}},    {"12", {-1, -1}},   {"a-1", {-1, -1}},
      {"1-b", {-1, -1}},     {"", {-1, -1}},        {"1-2 ", {-1, -1}}, {"1:-2", {-1, -1}},
      {"1-2:3", {-1, -1}},   {"1-", {-1, -1}},      {"-5", {-1, -1}},   {"1-99999999999", {-1, -1}},
      {"+3-+4", {3, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToBookID(c.text), c.want) << c.text;
}

TEST(BookTypes, StrToBookIDReadsAtMost255CharactersAfterTheSeparator) {
  // 254 blanks and the digit make exactly 255 characters, so the 5 is the last one read.
  EXPECT_EQ(StrToBookID("1-" + std::string(254, ' ') + "5"), (TBookID{1, 5}));
  // Characters beyond the 255th after the separator are not read.
  EXPECT_EQ(StrToBookID("1-" + std::string(254, '0') + "5x"), (TBookID{1, 5}));
  // One more blank moves the digit to place 256; only blanks are read, and the parse fails.
  EXPECT_EQ(StrToBookID("1-" + std::string(255, ' ') + "5"), (TBookID{-1, -1}));
}

TEST(BookTypes, Validity) {
  // Zero is allowed in the first half but not in the second.
  EXPECT_TRUE(IsValidBookID(MakeBookID(0, 1)));
  EXPECT_FALSE(IsValidBookID(MakeBookID(0, 0)));
  EXPECT_FALSE(IsValidBookID(MakeBookID(-1, 5)));
  EXPECT_FALSE(IsValidBookID(TBookID{}));
  EXPECT_TRUE(SameBookID(StrToBookID("12-3"), StrToBookID("12:3")));
  EXPECT_FALSE(SameBookID(MakeBookID(1, 2), MakeBookID(2, 1)));
  EXPECT_EQ(BookIDToStr(MakeBookID(0, 71)), "0-71");
}

TEST(BookTypes, TypeTextsRoundTrip) {
  // The loop relies on the enum values running from 0 to the count without gaps.
  for (int t = 0; t < kBookTypeCount; ++t)
    EXPECT_EQ(TextToBookType(BookTypeToText(static_cast<TBookType>(t))), t);
  for (int s = 0; s < kBookSubTypeCount; ++s)
    EXPECT_EQ(TextToBookSubType(BookSubTypeToText(static_cast<TBookSubType>(s))), s);
  EXPECT_EQ(BookTypeToText(btCrossReference), "btCrossReference");
  EXPECT_EQ(BookTypeDisplayName(btVerseList), "Verse Lists");
  EXPECT_EQ(BookSubTypeDisplayName(bstTopicIndexed), "TopicIndexed");
  EXPECT_EQ(BookSubTypeToText(bstStrongsCompatible), "bstStrongsCompatible");
  EXPECT_EQ(BookTypeToText(static_cast<TBookType>(11)), "");
}

TEST(BookTypes, TextToTypeIgnoresCaseAndRaisesExactMessages) {
  EXPECT_EQ(TextToBookType("btbible"), btBible);
  EXPECT_EQ(TextToBookType("BTBIBLE"), btBible);
  // Empty text is a valid subtype, while the same text as a type raises an error below.
  EXPECT_EQ(TextToBookSubType(""), bstNone);
  EXPECT_EQ(TextToBookSubType("BSTTOPICS"), bstTopics);
  struct Case {
    bool sub;
    const char* text;
    const char* message;
  } cases[] = {
      {false, "Bible", "\"Bible\" is not a valid book type"},
      {false, "", "\"\" is not a valid book type"},
      {false, " btBible", "\" btBible\" is not a valid book type"},
      {true, "None", "\"None\" is not a valid book subtype"},
  };
  for (const Case& c : cases) {
    try {
      if (c.sub)
        TextToBookSubType(c.text);
      else
        TextToBookType(c.text);
      // Reached only when the call returned without throwing.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const EBookTypeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace vm
