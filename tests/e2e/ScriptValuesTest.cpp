// The script bridge's value reader and argument writer (no engine needed).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/shell/Browser.h"
#include "app/shell/wx/ScriptValues.h"

namespace vm {
namespace {

// The raw string hands the parser its backslash escapes undecoded, so one nested value exercises
// numbers, escapes, literals and an empty array together.
TEST(ScriptValues, ParsesWhatThePageScriptReturns) {
  const TScriptValue v =
      ParseScriptValue(R"([0, [8, -12.5, 1e3], "a\"b\\c\n\u00e9\ud83d\ude00", true, null, []])");
  // Both assertions stop the test here, before the checks below index into Items.
  ASSERT_EQ(v.Kind, TScriptValue::svArray);
  ASSERT_EQ(v.Items.size(), 6u);
  EXPECT_EQ(v.Items[0].Int(), 0);
  EXPECT_EQ(v.Items[1].Items[0].Int(), 8);
  EXPECT_EQ(v.Items[1].Items[1].Int(), -12);  // truncated towards zero
  EXPECT_EQ(v.Items[1].Items[2].Int(), 1000);
  EXPECT_EQ(v.Items[2].String, "a\"b\\c\n\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_TRUE(v.Items[3].Bool);
  EXPECT_EQ(v.Items[4].Kind, TScriptValue::svNull);
  EXPECT_TRUE(v.Items[5].Items.empty());
}

TEST(ScriptValues, RefusesMalformedResults) {
  // Objects are refused although they are valid JSON, and so is anything after a complete value,
  // as in "1 1" or "[1]//". A cut-off UTF-8 sequence and a high surrogate without its partner fail
  // too.
  for (const char* bad :
       {"", "[1,", "[1 2]", "\"open", "{\"a\":1}", "[{}]", "nul", "1 1", "\"\\q\"", "\"\\u12\"",
        "-", "[1]//", "\"\xC3\"", "\"\\ud800x\"", "NaN", "[01]"}) {
    EXPECT_THROW(ParseScriptValue(bad), EBrowserError) << bad;
  }
}

TEST(ScriptValues, DeepArraysAreRefusedAndHugeNumbersHeldToTheIntRange) {
  // One bracket past the limit, closed by as many, is well formed, so only its depth can cause the
  // refusal; exactly kMaxScriptValueDepth levels still parse.
  const std::string deep(kMaxScriptValueDepth + 1, '[');
  EXPECT_THROW(ParseScriptValue(deep + std::string(kMaxScriptValueDepth + 1, ']')), EBrowserError);
  EXPECT_EQ(ParseScriptValue(std::string(kMaxScriptValueDepth, '[') +
                             std::string(kMaxScriptValueDepth, ']'))
                .Kind,
            TScriptValue::svArray);
  EXPECT_THROW(ParseScriptValue(std::string(100000, '[')), EBrowserError);
  // 2147483648 is one past a 32-bit INT_MAX and is held there instead of wrapping; -7.9 loses its
  // fraction and gives -7.
  struct Case {
    const char* json;
    int want;
  } cases[] = {{"1e300", INT_MAX}, {"-1e300", INT_MIN}, {"2147483648", INT_MAX}, {"-7.9", -7}};
  for (const Case& c : cases) EXPECT_EQ(ParseScriptValue(c.json).Int(), c.want) << c.json;
}

TEST(ScriptValues, PageMessagesAreFiveItemArrays) {
  TPageMessage m;
  ASSERT_TRUE(ParsePageMessage(R"(["t0k", 3, 7, 12, 13])", m));
  EXPECT_EQ(m.Token, "t0k");
  EXPECT_EQ(m.Handler, 3);
  EXPECT_EQ(m.Kind, 4);  // held to the event kinds
  EXPECT_EQ(m.Element, 12);
  EXPECT_EQ(m.KeyCode, 13);
  // Four or six items are as wrong as no array, and malformed text gives false here, not an
  // exception.
  for (const char* other : {"", "[1,2,3,4]", "[\"t\",1,0,0,0,0]", "{}", "\"t\"", "[[[["})
    EXPECT_FALSE(ParsePageMessage(other, m)) << other;
  // A message is a few dozen bytes: a longer text is none, however well formed.
  const std::string padded = "[\"t0k\"," + std::string(kMaxPageMessageSize, ' ') + "3,7,12,13]";
  EXPECT_FALSE(ParsePageMessage(padded, m));
}

TEST(ScriptValues, QuotesArgumentsAsScriptLiterals) {
  struct TCase {
    std::string Text;
    std::string Quoted;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\r\nnext\t", "\"line\\r\\nnext\\t\""},
      {std::string("\x01", 1), "\"\\u0001\""},
      {"\xC3\xA9", "\"\xC3\xA9\""},                    // UTF-8 passes unchanged
      {"\x93quoted\x94", "\"\\ufffdquoted\\ufffd\""},  // Windows-1252 bytes are not UTF-8
      {"\xE2\x80\xA8", "\"\\u2028\""},
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // an encoded surrogate is invalid
  };
  // Each invalid byte gets its own replacement character, so the three bytes ED A0 80 yield three.
  for (const TCase& c : cases) EXPECT_EQ(QuoteScriptString(c.Text), c.Quoted) << c.Text;
  EXPECT_EQ(ScriptArgs(3, std::string("x"), -1), "[3,\"x\",-1]");
  EXPECT_EQ(ScriptArgs(), "[]");
  // What is quoted reads back as the same text.
  EXPECT_EQ(ParseScriptValue(QuoteScriptString("a\"\\\n\xC3\xA9")).String, "a\"\\\n\xC3\xA9");
}

}  // namespace
}  // namespace vm
