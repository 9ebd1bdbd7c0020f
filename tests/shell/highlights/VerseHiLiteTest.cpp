/*
 * Checks TVerseHiLite against a fake document that records each highlight with its end name,
 * colour and an Active flag. One object paints one range at a time: a second Highlight call turns
 * the first record inactive, and the destructor turns off the last one.
 */
#include <gtest/gtest.h>

#include "app/shell/FakeBrowser.h"
#include "app/shell/highlights/VerseHiLite.h"

namespace vm {
namespace {

TEST(VerseHiLite, ThePaintedColourIsItsUpperCaseHexText) {
  auto doc = TFakeDocument::Create("page.html");
  auto v1 = doc->AddAnchor("es1", 0);
  TVerseHiLite hilite(doc, 0xFF0000);
  // The last case needs padding as well as upper case: 0x0000ab must keep its leading zeros.
  for (const auto& [color, text] : {std::pair<std::uint32_t, const char*>{0xFF0000, "#FF0000"},
                                    {0xFFFF80, "#FFFF80"},
                                    {0x0000ab, "#0000AB"}}) {
    hilite.SetColor(color);
    hilite.Highlight(v1, "es2");
    EXPECT_EQ(doc->Highlights.back().Color, text);
  }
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
  }
  EXPECT_FALSE(doc->Highlights[1].Active);
}

TEST(VerseHiLite, ADocumentGoneUnderItIsNoError) {
  auto doc = TFakeDocument::Create("page.html");
  auto v1 = doc->AddAnchor("es1", 0);
  auto hilite = std::make_unique<TVerseHiLite>(doc, 0xFFFF80);
  hilite->Highlight(v1, "es2");
  // Unloading comes before the reset, so the destructor has to cope with a painted document that
  // has gone.
  doc->Unload();
  EXPECT_NO_THROW(hilite.reset());
}

}  // namespace
}  // namespace vm
