// The pop-up manager against the fake browser and a writer-built Bible (John 3:1-18 and 4:1-5,
// Job 1, Jude), with the hover timer ticked by hand.
#include <gtest/gtest.h>

#include "app/library/LibraryManagers.h"
#include "app/shell/popups/SmartLinks.h"
#include "common/reading/Readers.h"
#include "support/ShellFixtures.h"

namespace vm::test {
namespace {

struct TManualHost : ISmartLinkHost {
  void SetTimer(bool enabled, int intervalMs) override {
    TimerOn = enabled;
    Interval = intervalMs;
  }
  TScreenPoint CursorPos() override { return Cursor; }
  TBrowserRect PopupArea() override { return Area; }
  bool TimerOn = false;
  int Interval = 0;
  TScreenPoint Cursor{110, 210};
  TBrowserRect Area{0, 0, 1920, 1040};
};

class SmartLinksTest : public ::testing::Test {
 protected:
  SmartLinksTest() {
    library_ = std::make_unique<TLibraryManager>(std::make_shared<TPathSupplier>(dist_.Dir.Path()),
                                                 nullptr, std::vector<std::string>{"-nodups"});
    library_->Load(std::make_shared<TLibraryBuilder>(nullptr), 0);
    manager_ = std::make_unique<TSmartLinkManager>(
        browser_, host_, *library_,
        [this](const TLibraryBook& book) {
          ++opened_;
          auto reader = std::make_shared<TBookReader>();
          reader->Open(book.FileName,
                       std::make_shared<TFileOpener>(std::make_shared<TFileManager>()),
                       book.BookID);
          return reader;
        },
        "www.books.example");
    manager_->PopupBookID = {5, 12};
    browser_.Pages["page.html"] = [this](const std::string& url) {
      auto doc = TFakeDocument::Create(url);
      doc->FakeWindow()->ScreenX = 100;
      doc->FakeWindow()->ScreenY = 200;
      link_ = doc->AddElement("A", {{"href", "verse.asp?ref=John+3:16"}}, {0, 0, 80, 20});
      return doc;
    };
    browser_.Navigate("page.html");
    browser_.CompleteLoad();
  }

  // Rests the pointer on the link for one tick; the pop-up shown, or nullptr.
  std::shared_ptr<TFakePopup> Rest(const std::string& href, const std::string& text = "") {
    link_->Attributes["href"] = href;
    link_->Text = text;
    manager_->LinkHovered(link_);
    manager_->TimerTick();
    auto& popups = browser_.FakeDocument()->FakeWindow()->Popups;
    if (popups.empty() || !popups.back()->Open) return nullptr;
    return popups.back();
  }
  static std::string Body(const std::shared_ptr<TFakePopup>& popup) {
    return popup->Doc->FakeBody()->Html;
  }

  TDistribution dist_{kStandardIni};
  TFakeBrowser browser_;
  TManualHost host_;
  std::unique_ptr<TLibraryManager> library_;
  std::unique_ptr<TSmartLinkManager> manager_;
  std::shared_ptr<TFakeElement> link_;
  int opened_ = 0;
};

// The verses a pop-up body holds, by their texts ("verse 16").
std::vector<int> VersesOf(const std::string& html) {
  std::vector<int> verses;
  static const std::regex text("verse ([0-9]+)");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), text); it != std::sregex_iterator();
       ++it)
    verses.push_back(std::stoi((*it)[1].str()));
  return verses;
}

TEST_F(SmartLinksTest, ShowsTheLinkedVersesWithHeaderAndCutNote) {
  struct Case {
    const char *href, *text;
    bool verseRequired;
    const char* header;  // nullptr: no pop-up
    std::vector<int> verses;
    bool cut;
  } cases[] = {
      // The link's text when its address has no ref=.
      {"#", "John 3:16", true, "John 3:16", {16}, false},
      {"verse.asp?ref=John+3:1-30", "", true, "John 3:1-30", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
      {"verse.asp?ref=John+3:1-10",
       "",
       true,
       "John 3:1-10",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       false},
      // Into the next chapter: the first ten verses, in the first chapter.
      {"verse.asp?ref=John+3:5-4:2",
       "",
       true,
       "John 3:5-4:2",
       {5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
       true},
      {"verse.asp?ref=John+3", "", true, nullptr, {}, false},
      // A chapter: its first nine verses, and the note (John 3 has 36 verses).
      {"verse.asp?ref=John+3", "", false, "John 3", {1, 2, 3, 4, 5, 6, 7, 8, 9}, true},
      {"hvr://verse/?John+3:17", "", true, "John 3:17", {17}, false},
      {"verse.asp?ref=not+a+reference", "", true, nullptr, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.href);
    manager_->VerseRequired = c.verseRequired;
    std::shared_ptr<TFakePopup> popup = Rest(c.href, c.text);
    if (!c.header) {
      EXPECT_TRUE(popup == nullptr);
      continue;
    }
    ASSERT_TRUE(popup != nullptr);
    const std::string body = Body(popup);
    EXPECT_NE(body.find(std::string(c.header) + " <font color=black>(Test Bible)</font>"),
              std::string::npos)
        << body;
    std::string verses = body.substr(body.find("<p class=\"normal\">"));
    EXPECT_EQ(VersesOf(verses), c.verses);
    EXPECT_EQ(body.find("(Click link to see entire reference)") != std::string::npos, c.cut);
    manager_->HidePopup();
    EXPECT_FALSE(popup->Open);
  }
  // One pop-up frame for the page, reused; the book opened once.
  EXPECT_EQ(browser_.FakeDocument()->FakeWindow()->Popups.size(), 1u);
  EXPECT_EQ(opened_, 1);
}

TEST_F(SmartLinksTest, AVerseTheBookLacksGivesTheNotFoundMessage) {
  std::shared_ptr<TFakePopup> popup = Rest("verse.asp?ref=Genesis+1:1");
  ASSERT_TRUE(popup != nullptr);
  EXPECT_NE(Body(popup).find(PopupNotFoundMessage("Test Bible")), std::string::npos);
  EXPECT_NE(Body(popup).find("Sorry, this scripture could not be found in your default Bible "
                             "translation (Test Bible)."),
            std::string::npos);
}

TEST_F(SmartLinksTest, OpensOnlyOnceThePointerRestedForATick) {
  link_->Attributes["href"] = "verse.asp?ref=John+3:16";
  manager_->LinkHovered(link_);
  EXPECT_TRUE(host_.TimerOn);
  EXPECT_EQ(host_.Interval, 100);
  host_.Cursor = {120, 212};  // still moving at the tick
  manager_->TimerTick();
  EXPECT_TRUE(browser_.FakeDocument()->FakeWindow()->Popups.empty());
  EXPECT_TRUE(host_.TimerOn);
  manager_->HidePopup();  // moved off the link
  EXPECT_FALSE(host_.TimerOn);
  manager_->TimerTick();
  EXPECT_TRUE(browser_.FakeDocument()->FakeWindow()->Popups.empty());

  // Off the link's line boxes at the tick: nothing either.
  manager_->LinkHovered(link_);
  host_.Cursor = {500, 500};
  manager_->LinkHovered(link_);
  manager_->TimerTick();
  EXPECT_TRUE(browser_.FakeDocument()->FakeWindow()->Popups.empty());
}

TEST_F(SmartLinksTest, AShownPopupClosesOnceThePointerLeavesTheLink) {
  ASSERT_TRUE(Rest("verse.asp?ref=John+3:16") != nullptr);
  EXPECT_TRUE(host_.TimerOn);  // watching the pointer
  manager_->TimerTick();       // still on the link
  EXPECT_TRUE(browser_.FakeDocument()->FakeWindow()->Popups.back()->Open);
  host_.Cursor = {900, 900};  // left without a mouse-out
  manager_->TimerTick();
  EXPECT_FALSE(browser_.FakeDocument()->FakeWindow()->Popups.back()->Open);
  EXPECT_FALSE(host_.TimerOn);
}

TEST_F(SmartLinksTest, APageLoadCancelsThePopupAndAStalePopupIsNotReused) {
  ASSERT_TRUE(Rest("verse.asp?ref=John+3:16") != nullptr);
  manager_->CancelPopup();
  EXPECT_FALSE(browser_.FakeDocument()->FakeWindow()->Popups.back()->Open);
  browser_.Navigate("page.html");
  browser_.CompleteLoad();
  ASSERT_TRUE(Rest("verse.asp?ref=John+3:17") != nullptr);
  EXPECT_EQ(browser_.FakeDocument()->FakeWindow()->Popups.size(), 1u);  // the new page's own
}

TEST_F(SmartLinksTest, PlacementBesideTheLinkWithinTheArea) {
  struct Case {
    TBrowserRect link;
    int contentHeight;
    TBrowserRect want;
  } cases[] = {
      // To the right of the link, below it.
      {{100, 100, 180, 120}, 200, {185, 121, 545, 324}},
      // Near the right edge: to the left.
      {{1700, 100, 1780, 120}, 200, {1335, 121, 1695, 324}},
      // Taller than the area: cut to its height - 2, at its top.
      {{100, 100, 180, 120}, 5000, {185, 0, 545, 1038}},
      // No room below: above the link.
      {{100, 900, 180, 920}, 200, {185, 696, 545, 899}},
  };
  for (const Case& c : cases) {
    TFakePopup popup;
    popup.Doc->AddElement("div", {{"id", "esPopup"}})->ContentHeight = c.contentHeight;
    manager_->PlacePopup(popup, *popup.Doc, "<b>text</b>", c.link);
    EXPECT_EQ(popup.Placement, c.want) << c.link.Left << "," << c.link.Top;
    ASSERT_EQ(popup.Shows.size(), 2u);
    EXPECT_EQ(popup.Shows.front().Height(), 1);  // first laid out one pixel high
    EXPECT_EQ(popup.Doc->FakeBody()->Html, "<b>text</b>");
    EXPECT_EQ(popup.Doc->FakeBody()->Style["border"], "solid black 1px");
  }
}

TEST(SmartLinkStyles, CollectsLinksThenStylesInAnyCase) {
  EXPECT_EQ(CollectStyleElements("<head><style>.a{}</style><link rel=\"x\" href=\"a.css\">"
                                 "<STYLE>.b{}</STYLE><title>t</title></head>"),
            "<link rel=\"x\" href=\"a.css\"><style>.a{}</style><STYLE>.b{}</STYLE>");
  EXPECT_EQ(CollectStyleElements("<style>.unclosed{}"), "");
}

}  // namespace
}  // namespace vm::test
