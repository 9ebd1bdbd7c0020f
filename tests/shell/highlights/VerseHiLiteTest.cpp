#include <gtest/gtest.h>

#include "app/shell/FakeBrowser.h"
#include "app/shell/highlights/VerseHiLite.h"

namespace vm {
namespace {

TEST(VerseHiLite, ColourTexts) {
  auto doc = TFakeDocument::Create("page.html");
  TVerseHiLite hilite(doc, 0xFF0000);
  EXPECT_EQ(hilite.Color(), "#FF0000");
  hilite.SetColor(0xFFFF80);
  EXPECT_EQ(hilite.Color(), "#FFFF80");
  hilite.SetColor(0x0000ab);
  EXPECT_EQ(hilite.Color(), "#0000AB");
}

TEST(VerseHiLite, ASecondHighlightReplacesTheFirstAndDestructionClears) {
  auto doc = TFakeDocument::Create("page.html");
  auto v16 = doc->AddAnchor("es19", 0);
  auto v17 = doc->AddAnchor("es20", 40);
  {
    TVerseHiLite hilite(doc, 0xFFFF80);
    hilite.Highlight(v16, "es20");
    hilite.Highlight(v17, "es21");
    ASSERT_EQ(doc->Highlights.size(), 2u);
    EXPECT_FALSE(doc->Highlights[0].Active);
    EXPECT_TRUE(doc->Highlights[1].Active);
    EXPECT_EQ(doc->Highlights[1].EndName, "es21");
    EXPECT_EQ(doc->Highlights[1].Color, "#FFFF80");
    EXPECT_EQ(hilite.EndAnchorName(), "es21");
  }
  EXPECT_FALSE(doc->Highlights[1].Active);
}

TEST(VerseHiLite, ADocumentGoneUnderItIsNoError) {
  auto doc = TFakeDocument::Create("page.html");
  auto v1 = doc->AddAnchor("es1", 0);
  auto hilite = std::make_unique<TVerseHiLite>(doc, 0xFFFF80);
  hilite->Highlight(v1, "es2");
  doc->Unload();
  EXPECT_NO_THROW(hilite.reset());
}

}  // namespace
}  // namespace vm
