// Highlighted verse ranges on the test Bible (John 3:1-18 on page 2 at positions 4-21, John 4:1-5
// on page 3 at 22-26), with pages whose anchors are each followed by a verse number, and the
// pop-up feature's page events.
#include <gtest/gtest.h>

#include "app/shell/PageFiles.h"
#include "app/shell/highlights/RangeHighlights.h"
#include "app/shell/popups/ScripturePopups.h"
#include "support/ShellFixtures.h"

namespace vm::test {
namespace {

class RangeHighlightsTest : public TShellFixture {
 protected:
  void StartWith(const std::string& ini) {
    Start(ini);
    browser_->DefaultPage = [](const std::string& url) {
      auto doc = TFakeDocument::Create(url);
      const std::string text = ReadFile(url);
      static const std::regex anchor("id=\"(es[0-9]+)\"");
      int top = 0;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), anchor);
           it != std::sregex_iterator(); ++it, top += 40) {
        doc->AddAnchor((*it)[1].str(), top);
        doc->AddElement("span", {{"class", "versenum"}, {"id", "n" + (*it)[1].str()}});
      }
      return doc;
    };
  }
  void Follow(const std::string& url) {
    bool cancel = false;
    logic_->BrowserBeforeNavigate2(url, cancel);
    Drain();
  }
  // The highlights of the document on show that are still painted: (start id, end name).
  std::vector<std::pair<std::string, std::string>> Painted() {
    std::vector<std::pair<std::string, std::string>> painted;
    for (const TFakeHighlight& h : browser_->FakeDocument()->Highlights)
      if (h.Active) painted.push_back({h.Start->GetAttribute("id"), h.EndName});
    return painted;
  }
  using TPainted = std::vector<std::pair<std::string, std::string>>;
};

TEST_F(RangeHighlightsTest, AVerseLinkHighlightsItsRangeWithinTheShownChapter) {
  StartWith(kStandardIni);
  struct Case {
    const char* link;
    TPainted want;
  } cases[] = {
      // From the verse number of 3:5 to the last word before 3:8's anchor.
      {"hvr://verse/?John+3:5-7", {{"nes8", "es11"}}},
      // Into the next chapter: cut at the end of John 3 (John 4:1's anchor is on another page).
      {"hvr://verse/?John+3:17-4:2", {{"nes20", "es22"}}},
      // One verse.
      {"hvr://verse/?John+3:16", {{"nes19", "es20"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    Follow(c.link);
    EXPECT_EQ(CurrentFile(), PageFileName(Ref(43, 3, RefVerse(logic_->RangeStart))));
    EXPECT_EQ(Painted(), c.want);
    EXPECT_EQ(browser_->FakeDocument()->Highlights.back().Color, "#FFFF80");
  }
}

TEST_F(RangeHighlightsTest, ARangeOutsideThePageClearsAndATypedRangeIsHighlightedInPlace) {
  StartWith(kStandardIni);
  Follow("hvr://verse/?John+3:5-7");
  ASSERT_EQ(Painted().size(), 1u);
  const std::size_t loads = browser_->Navigations.size();

  // Typed on the chapter on show: no new page, the typed range painted instead.
  Type("John 3:10-12");
  EXPECT_EQ(browser_->Navigations.size(), loads);
  EXPECT_EQ(Painted(), (TPainted{{"nes13", "es16"}}));
  // One verse typed: no range.
  Type("John 3:2");
  EXPECT_TRUE(Painted().empty());

  logic_->RangeStart = Ref(43, 4, 1);
  logic_->RangeEnd = Ref(43, 4, 2);
  features_.RangeHighlights->HighlightRange();
  EXPECT_TRUE(Painted().empty());
}

TEST_F(RangeHighlightsTest, ABadHighlightColourIsReportedOnceAndThePaleYellowUsed) {
  std::string ini = kStandardIni;
  ini += "HighlightColor=yellowish\n";
  StartWith(ini);
  const std::size_t boxes = ui_->Boxes.size();
  ASSERT_GE(boxes, 1u);
  EXPECT_NE(ui_->Boxes.back().Text.find("HighlightColor=yellowish"), std::string::npos);
  Follow("hvr://verse/?John+3:5-7");
  Follow("hvr://verse/?John+3:9");
  EXPECT_EQ(ui_->Boxes.size(), boxes);
  EXPECT_EQ(Painted(), (TPainted{{"nes12", "es13"}}));
  EXPECT_EQ(browser_->FakeDocument()->Highlights.back().Color, "#FFFF80");
}

struct TTickHost : ISmartLinkHost {
  void SetTimer(bool enabled, int) override { TimerOn = enabled; }
  TScreenPoint CursorPos() override { return {5, 5}; }
  TBrowserRect PopupArea() override { return {0, 0, 1000, 800}; }
  bool TimerOn = false;
};

TEST_F(RangeHighlightsTest, PopupsFollowThePagesEvents) {
  StartWith(kStandardIni);
  TTickHost host;
  auto popups = std::make_shared<TScripturePopups>(*logic_, host);
  logic_->AddFeature(popups);
  popups->Started();
  ASSERT_TRUE(popups->Manager() != nullptr);
  EXPECT_TRUE(popups->Manager()->VerseRequired);
  Follow("hvr://verse/?John+3:5-7");
  auto doc = browser_->FakeDocument();
  auto link = doc->AddElement("A", {{"href", "verse.asp?ref=John+3:16"}}, {0, 0, 50, 20});
  auto inner = doc->AddElement("b", {}, {0, 0, 50, 20}, link);
  auto titled = doc->AddElement("A", {{"href", "x"}, {"title", "a tooltip"}}, {0, 30, 50, 50});

  doc->FireEvent({dekMouseOver, titled});
  EXPECT_FALSE(host.TimerOn);  // the browser's own tooltip
  doc->FireEvent({dekMouseOver, inner});
  EXPECT_TRUE(host.TimerOn);
  EXPECT_EQ(popups->Manager()->HoverLink, link);
  EXPECT_EQ(popups->Manager()->PopupBookID, (TBookID{5, 12}));
  popups->TimerTick();
  ASSERT_EQ(doc->FakeWindow()->Popups.size(), 1u);
  EXPECT_TRUE(doc->FakeWindow()->Popups[0]->Open);

  // A key (as a click or scrolling) closes it; so does the context menu.
  doc->FireEvent({dekKeyDown, inner, 65});
  EXPECT_FALSE(doc->FakeWindow()->Popups[0]->Open);
  doc->FireEvent({dekMouseOver, link});
  popups->TimerTick();
  EXPECT_TRUE(doc->FakeWindow()->Popups[0]->Open);
  browser_->FireShowContextMenu();
  EXPECT_FALSE(doc->FakeWindow()->Popups[0]->Open);
  doc->FireEvent({dekMouseOver, link});
  doc->FireEvent({dekMouseOut, link});
  EXPECT_FALSE(host.TimerOn);
}

}  // namespace
}  // namespace vm::test
