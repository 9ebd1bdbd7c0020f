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

std::string ScanRunning(const std::string& text) {
  std::string out;
  for (const TTypedMatch& m : ScanGluedRunningText(text, NullVerseRef)) {
    char line[64];
    std::snprintf(line, sizeof line, "%zu+%zu %06X-%06X%s;", m.Offset, m.Length, m.StartRef,
                  m.EndRef, m.Reversed ? " reversed" : "");
    out += line;
  }
  return out;
}

// Running text as refs reads it: the text as given first, then the names run into their numbers
// that it missed, all in the order of the text.
TEST(TypedRefLists, RunningTextAddsTheGluedNamesInTheirPlaces) {
  struct Case {
    const char* text;
    const char* found;
  } cases[] = {
      {"John3:16", "0+8 2B0310-000000;"},
      {"See John 3:16 and Rom8:28", "4+9 2B0310-000000;18+7 2D081C-000000;"},
      {"Rom8:28 and John 3:16", "0+7 2D081C-000000;12+9 2B0310-000000;"},
      {"Jude5, John 3:16; Rom8:28", "0+5 410105-000000;7+9 2B0310-000000;18+7 2D081C-000000;"},
      // The first reading keeps what only it finds ("Psalm cxxx.4").
      {"1Cor13:4, Psalm cxxx.4 and 2Tim3:16",
       "0+8 2E0D04-000000;10+12 138204-000000;27+8 370310-000000;"},
      {"1stTim.4:1-2", "0+12 360401-360402;"},
      {"John3:18-16", "0+11 2B0312-000000 reversed;"},
      // A word that only ends in letters run into a number is none ("cd3" after "ab.").
      {"ab.cd3 x.John3:16", "9+8 2B0310-000000;"},
      {"Matt5John3", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanRunning(c.text), c.found) << c.text;

  // A long line of both kinds: every reference once, at its place.
  std::string line, expected;
  for (int i = 0; i < 3000; ++i) {
    char found[64];
    std::snprintf(found, sizeof found, "%zu+7 2D081C-000000;%zu+9 2B0310-000000;", line.size(),
                  line.size() + 12);
    expected += found;
    line += "Rom8:28 and John 3:16; ";
  }
  EXPECT_EQ(ScanRunning(line), expected);
}

// The references' hexadecimal form that ref and refs print, as "%06X" writes it.
TEST(TypedRefLists, HexRefIsSixDigitsOrMore) {
  for (TVerseRef ref : {0x0u, 0x7u, 0x2B0310u, 0xFFFFFFu, 0x1000000u, 0x12345678u, 0xFFFFFFFFu}) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%06X", ref);
    EXPECT_EQ(HexRef(ref), expected);
  }
}

}  // namespace
}  // namespace vm::cli
