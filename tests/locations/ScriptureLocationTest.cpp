// The scripture location: typed shorthand, the navigator text and the book-name list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ShellFixtures.h"
#include "common/locations/ScriptureLocations.h"

namespace vm {
namespace {

using test::Ref;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Each case starts from John 3:16, so the expected reference shows which parts the typed text
// leaves alone. A bare number replaces the chapter and keeps the verse ("5" gives 5:16), a leading
// colon or dot keeps the chapter (":5" gives 3:5), and a named book without a verse goes to verse
// 1.
TEST(ScriptureLocationTest, TypedTextAgainstTheCurrentLocation) {
  struct Case {
    const char* typed;
    bool accepted;
    TVerseRef location;
  } cases[] = {
      {"5", true, Ref(43, 5, 16)},
      {":5", true, Ref(43, 3, 5)},
      {".5", true, Ref(43, 3, 5)},
      {".x", true, Ref(43, 3, 1)},
      {":", true, Ref(43, 3, 1)},
      {"Gen", true, Ref(1, 1, 1)},
      {"Rom 8:", true, Ref(45, 8, 1)},
      {"Rom 8.", true, Ref(45, 8, 1)},
      {"jn 4", true, Ref(43, 4, 1)},
      {"3:18", true, Ref(43, 3, 18)},
      {"1 Cor 13:4", true, Ref(46, 13, 4)},
      {"xyz", false, Ref(43, 3, 16)},
      {"", false, Ref(43, 3, 16)},
      // The typed reading: book names in any case, full titles; no chapter a book lacks.
      {"song 5", true, Ref(22, 5, 1)},
      {"is 53", true, Ref(23, 53, 1)},
      {"The Revelation 1:1", true, Ref(66, 1, 1)},
      {"Acts of the Apostles 10:34", true, Ref(44, 10, 34)},
      {"John 22", false, Ref(43, 3, 16)},
      {"v 9", true, Ref(43, 3, 9)},
      {"verse 9", true, Ref(43, 3, 9)},
      // An unknown book word is no reference, not a verse of the open book.
      {"xyz 9:9", false, Ref(43, 3, 16)},
      {"The", false, Ref(43, 3, 16)},
      {"The Song of Solomon 1:1", true, Ref(22, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new box and location for each case keep the SelectAlls count to this one call.
    auto box = std::make_shared<test::TRecordingEntryBox>();
    TScriptureLocation location(nullptr, box);
    location.Location = Ref(43, 3, 16);
    // The box holds the raw text first, so the comparison below proves that even refused text such
    // as "xyz" was overwritten with the formatted location.
    box->Text = c.typed;
    EXPECT_EQ(location.SetLocationText(c.typed), c.accepted);
    // Refused cases list the starting reference, so this also checks that a refusal leaves the
    // location unchanged.
    EXPECT_EQ(location.Location, c.location);
    if (*c.typed) {  // accepted text and refused text both leave the box on the location
      EXPECT_EQ(box->Text, FormatVerseRef(c.location, bnsFull));
      EXPECT_EQ(box->SelectAlls, 1);
    } else {
      // Empty text is refused too, but without selecting anything in the box.
      EXPECT_EQ(box->SelectAlls, 0);
    }
  }
}

TEST(ScriptureLocationTest, LocationText) {
  TScriptureLocation location(nullptr);
  EXPECT_EQ(location.GetLocationText(), "");
  location.SetLocation(Ref(85, 1, 1));  // no Bible book
  EXPECT_EQ(location.GetLocationText(), "");
  location.SetLocation(Ref(19, 23, 1));
  EXPECT_EQ(location.GetLocationText(), "Psalms 23:1");
  // With verse 0 the text stops at the chapter and shows no ":0".
  location.SetLocation(Ref(43, 3, 0));
  EXPECT_EQ(location.GetLocationText(), "John 3");
}

// Refills the list and returns its texts in list order, so callers can check the order as well as
// the content.
std::vector<std::string> Names(TScriptureLocation& location, const std::string& prefix) {
  location.FillList(prefix);
  std::vector<std::string> names;
  for (int i = 0; i < location.GetCount(); ++i) {
    std::string text;
    location.GetItemText(i, text);
    names.push_back(text);
  }
  return names;
}

TEST(ScriptureLocationTest, BookListWithoutAReader) {
  TScriptureLocation location(nullptr);
  // The order is checked too: John leads, though the alphabet would put Job first and Bible order
  // Joshua.
  EXPECT_THAT(Names(location, "jo"), ElementsAre("John", "Job", "Joel", "Jonah", "Joshua"));
  // Case and spaces in the prefix make no difference.
  EXPECT_THAT(Names(location, "J o"), ElementsAre("John", "Job", "Joel", "Jonah", "Joshua"));
  EXPECT_THAT(Names(location, ""), IsEmpty());
  EXPECT_THAT(Names(location, "zzz"), IsEmpty());

  std::vector<std::string> all;
  for (int b = 1; b <= kBookCount; ++b) all.push_back(GetBibleName(b, bnsFull));
  EXPECT_THAT(Names(location, "*"), ElementsAreArray(all));  // one Song of Songs

  location.SetNameStyle(0);
  EXPECT_EQ(Names(location, "*").front(), GetBibleName(1, bnsAbbrev));
  location.SetNameStyle(7);  // ignored
  // The style is still the 0 set above, so 7 neither changed nor reset it.
  EXPECT_EQ(location.NameStyle, bnsAbbrev);
  location.SetNameStyle(1);
  EXPECT_EQ(Names(location, "ge").front(), "Genesis");
}

TEST(ScriptureLocationTest, BookListKeepsTheBooksTheBibleHas) {
  test::TShellDir dir;
  auto reader = test::OpenTestBible(dir);
  TScriptureLocation location(reader);
  // The same prefix gave five names without a reader; Joel, Jonah and Joshua drop out here.
  EXPECT_THAT(Names(location, "jo"), ElementsAre("John", "Job"));
  EXPECT_THAT(Names(location, "*"), ElementsAre("Job", "John", "Jude"));
}

}  // namespace
}  // namespace vm
