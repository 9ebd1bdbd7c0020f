/*
 * Pins the reading rules of ini files, mostly on one sample text that packs the awkward cases
 * together. The text is parsed into a TIniFile, whose typed reads return the caller's default when
 * a key is absent or its value does not convert. The integer conversion is also tested directly,
 * and the last tests cover the length limit and loading from disk, where an absent file and a
 * folder are treated differently.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/util/IniFiles.h"
#include "library/LibraryTestSupport.h"

namespace vm {
namespace {

// Mixes a byte order mark, both line endings, a repeated key and a section that returns in other
// letter case, so each read has to cope with all of them at once.
const char* kSample =
    "\xEF\xBB\xBF; a comment\r\n"
    "[General]\r\n"
    "Caption = \"  My Reader  \"\r\n"
    "  Indented = kept apart\r\n"
    "Empty=\r\n"
    "Url=http://example.org/a;b ; not a comment\r\n"
    "Key:With:Colons=yes\r\n"
    "no equals sign here\r\n"
    "caption=second occurrence loses\r\n"
    "Single='x'\r\n"
    "Mismatched=\"x'\r\n"
    "Hex1=0x1F\r\n"
    "Hex2=$ff\r\n"
    "HexNeg=$FFFFFFFF\r\n"
    "Neg=-12\r\n"
    "Bad=12abc\r\n"
    "Huge=99999999999\r\n"
    "True=true\r\n"
    "Zero=0\r\n"
    "[ Other Section ]\n"
    "A=1\n"
    "[GENERAL]\n"
    "Late=merged\n";

// The first of two equal keys wins. Quotes are removed only as a matching pair, and blanks inside
// them stay; a semicolon within a value is part of it.
TEST(IniFiles, ProfileStringRules) {
  TIniFile ini = TIniFile::FromText(kSample);
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"general", "CAPTION", "  My Reader  "},
      {"General", "Indented", "kept apart"},
      {"General", "Empty", ""},
      {"General", "Url", "http://example.org/a;b ; not a comment"},
      {"General", "Key:With:Colons", "yes"},
      {"General", "Single", "x"},
      {"General", "Mismatched", "\"x'"},
      {"other section", "a", "1"},
      {"General", "Late", "merged"},
      {"General", "Absent", "<default>"},
      {"Nowhere", "Caption", "<default>"},
      {"General", "no equals sign here", "<default>"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.want) << c.key;
  // [GENERAL] adds no third section: its keys join the first one, which keeps its own spelling.
  // Blanks inside the brackets are dropped.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"General", "Other Section"}));
  EXPECT_EQ(ini.ReadSection("other SECTION"), (std::vector<std::string>{"A"}));
  // A key with nothing after the equals sign still exists, so its empty value is returned instead
  // of the default.
  EXPECT_TRUE(ini.ValueExists("general", "empty"));
}

TEST(IniFiles, IntegersAndBooleans) {
  TIniFile ini = TIniFile::FromText(kSample);
  // 7 is the default passed below and no sample value, so a 7 means the text was missing or not an
  // integer. $FFFFFFFF fills all 32 bits and reads as -1.
  struct Case {
    const char* key;
    std::int32_t want;
  } cases[] = {
      {"Hex1", 31}, {"Hex2", 255}, {"HexNeg", -1}, {"Neg", -12}, {"Bad", 7},
      {"Huge", 7},  {"Empty", 7},  {"Absent", 7},  {"True", 7},  {"Zero", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger("General", c.key, 7), c.want) << c.key;
  EXPECT_TRUE(ini.ReadBool("General", "Hex1", false));
  // The default is the opposite of the expected answer, which proves that the stored 0 was used.
  EXPECT_FALSE(ini.ReadBool("General", "Zero", true));
  EXPECT_TRUE(ini.ReadBool("General", "True", true));  // not an integer: the default
  EXPECT_FALSE(ini.ReadBool("General", "True", false));
}

TEST(IniFiles, IniStrToIntTable) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t want;
  } cases[] = {
      {"0", true, 0},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"0X7fffffff", true, INT32_MAX},
      {"-$10", true, -16},
      {"$", false, 0},
      {"0x", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"+5", true, 5},
      {"--5", false, 0},
      {"$1G", false, 0},
      {"", false, 0},
      {"$100000000", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t v = 0;
    EXPECT_EQ(IniStrToInt(c.text, v), c.ok) << c.text;
    // The output value is checked only on success; the zeros in the failing rows are fillers.
    if (c.ok) {
      EXPECT_EQ(v, c.want) << c.text;
    }
  }
}

TEST(IniFiles, LongValuesAreCutAt2047Characters) {
  std::string value(3000, 'v');
  // Index 2046 is the 2047th character, so finding 'E' at the end shows that the cut falls exactly
  // there.
  value[2046] = 'E';
  TIniFile ini = TIniFile::FromText("[S]\nLong=" + value + "\nAfter=1\n[" + std::string(180, 's') +
                                    "]\nK=2\n");
  std::string got = ini.ReadString("S", "Long", "");
  EXPECT_EQ(got.size(), kIniMaxValueLength);
  EXPECT_EQ(got.back(), 'E');
  EXPECT_EQ(ini.ReadInteger("S", "After", 0), 1);  // nothing of the long line leaks into keys
  // Only Long and After belong to S; K sits under the section with the 180-character name.
  EXPECT_EQ(ini.ReadSection("S").size(), 2u);
}

TEST(IniFiles, MissingFileReadsAsEmpty) {
  TTempDir tmp;
  std::filesystem::path dir = tmp.Path();
  TIniFile missing = TIniFile::Load((dir / "absent.ini").string());
  EXPECT_EQ(missing.ReadString("General", "Caption", "def"), "def");
  { std::ofstream(dir / "a.ini") << "[Contents]\nCount=2\n"; }
  // The stream above is a temporary, closed at the end of its statement, so the file is complete
  // before it is loaded.
  EXPECT_EQ(TIniFile::Load((dir / "a.ini").string()).ReadInteger("contents", "count", 0), 2);
}

TEST(IniFiles, AFolderAtTheFileNameIsReportedByName) {
  TTempDir tmp;
  const std::string path = (tmp.Path() / "reader.ini").string();
  // Unlike an absent file, which reads as empty, a folder under that name must raise an error.
  std::filesystem::create_directory(path);
  try {
    TIniFile::Load(path);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "The file \"" + path + "\" cannot be read: it is a folder");
  }
}

}  // namespace
}  // namespace vm
