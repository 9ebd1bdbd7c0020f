#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/scripture/BibleRefs.h"

namespace vm {
namespace {

constexpr TVerseRef Ref(int book, int chapter, int verse) {
  return (TVerseRef(book) << 16) | (TVerseRef(chapter) << 8) | TVerseRef(verse);
}

// "match|start|end" per reference, for compact expectations.
std::vector<std::string> Scan(std::string_view text, TRefParseOptions options = 0,
                              TVerseRef defaultRef = 0) {
  std::vector<std::string> out;
  for (const TRefMatch& m : ScanBibleRefs(text, options, defaultRef)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "|%06X|%06X", m.StartRef, m.EndRef);
    out.push_back(std::string(text.substr(m.Offset, m.Length)) + buf);
  }
  return out;
}

using Matches = std::vector<std::string>;

struct ScanCase {
  const char* text;
  TRefParseOptions options;
  Matches expected;
};

TEST(ParseBibleRef, WorkedExamples) {
  const ScanCase cases[] = {
      {"John 3:16", 0, {"John 3:16|2B0310|000000"}},
      {"1 Cor. 13", 0, {"1 Cor. 13|2E0D00|000000"}},
      {"II Kings 2:11", 0, {"II Kings 2:11|0C020B|000000"}},
      {"Song of Songs 2:1", 0, {"Song of Songs 2:1|160201|000000"}},
      {"John 3:16-18", 0, {"John 3:16-18|2B0310|2B0312"}},
      {"Ps 119:105-12", 0, {"Ps 119:105-12|137769|137770"}},
      {"John 3:16-8", 0, {"John 3:16-8|2B0310|2B0312"}},
      {"Jude 5", 0, {"Jude 5|410105|000000"}},
      {"Ps 151:3", 0, {"Ps 151:3|510103|000000"}},
      {"Ps 151", 0, {"Ps 151|510100|000000"}},
      {"Ps 151", roStrict, {}},
      {"John 3:16, 18; 4", 0, {"John 3:16|2B0310|000000", "18|2B0312|000000", "4|2B0400|000000"}},
      {"John 3:16; vv. 4 and 7",
       0,
       {"John 3:16|2B0310|000000", "vv. 4|2B0304|000000", "7|2B0307|000000"}},
      {"John 3:16, 17", 0, {"John 3:16, 17|2B0310|2B0311"}},
      {"Job", 0, {}},
      {"Job", roRelative, {"Job|120000|000000"}},
      {"Acts of kindness", 0, {}},
      {"Acts of kindness", roRelative, {"Acts|2C0000|000000"}},
      {"the Exodus", 0, {}},
      {"John the Baptist said", 0, {}},
      {"John the Baptist said", roRelative, {"the|4A0000|000000"}},
      {"at 3:30 p.m. today", 0, {}},
      {"Enoch 1:9", 0, {}},
      {"Gen 300", 0, {}},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(Scan(c.text, c.options), c.expected) << c.text;
}

}  // namespace
}  // namespace vm
