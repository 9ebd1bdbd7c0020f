// Reference lists read with the typed reading of each reference's book (ScanTypedRefs): the
// places found, their offsets in the text given, and reversed ranges.
#include <gtest/gtest.h>

#include <string>

#include "vellumark/ScriptureArgs.h"

namespace vm::cli {
namespace {

std::string Scan(const std::string& text, TRefParseOptions options, bool gluedOnly) {
  std::string out;
  for (const TTypedMatch& m : ScanTypedRefs(text, options, NullVerseRef, gluedOnly)) {
    char line[64];
    std::snprintf(line, sizeof line, "%zu+%zu %06X-%06X%s;", m.Offset, m.Length, m.StartRef,
                  m.EndRef, m.Reversed ? " reversed" : "");
    out += line;
  }
  return out;
}

TEST(TypedRefLists, ListsAsTyped) {
  constexpr TRefParseOptions kRead = roRelative | roBookRanges | roChapterWords;
  struct Case {
    const char* text;
    bool gluedOnly;
    const char* found;
  } cases[] = {
      {"John3:16", false, "0+8 2B0310-000000;"},
      {"1Cor13:4", false, "0+8 2E0D04-000000;"},
      {"1Cor13:4-7", false, "0+10 2E0D04-2E0D07;"},
      // Each reference's book is read as typed; offsets stay those of the text given.
      {"John3:16 Rom8:28; 9", false, "0+8 2B0310-000000;9+7 2D081C-000000;18+1 2D0900-000000;"},
      {"song 5 jn 3:16", false, "0+6 160500-000000;7+7 2B0310-000000;"},
      {"John 3:16, 18; 4", false, "0+9 2B0310-000000;11+2 2B0312-000000;15+1 2B0400-000000;"},
      {"Gen-Exod", false, "0+8 010000-020000;"},
      // Reversed ranges: the parser drops their end; the match still holds the range mark.
      {"John 3:18-16", false, "0+12 2B0312-000000 reversed;"},
      {"John 4:1-3:2", false, "0+12 2B0401-000000 reversed;"},
      {"Rev-Gen", false, "0+7 420000-000000 reversed;"},
      {"John 3:16 through 12", false, "0+20 2B0310-000000 reversed;"},
      {"Ps 119:105-12", false, "0+13 137769-137770;"},  // an abbreviated end is no reversal
      {"John 3:16-", false, "0+9 2B0310-000000;"},
      // Running text: only a name glued to its number is read as typed.
      {"See John3:16 and is 53", true, "4+8 2B0310-000000;"},
      {"This is John 3:16", true, "8+9 2B0310-000000;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Scan(c.text, c.gluedOnly ? 0 : kRead, c.gluedOnly), c.found) << c.text;
}

}  // namespace
}  // namespace vm::cli
