// The fake browser's own logic: history, loads, clamping, scrolling and its document model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/FakeBrowser.h"

namespace vm {
namespace {

// Records the browser's three events as strings in one log, in the order they arrive, so a test
// can compare kind, order and addresses in a single comparison. The handlers write to `log`
// through `this`.
class FakeBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    browser.Events().BeforeNavigate = [this](const std::string& url, bool& cancel) {
      log.push_back("before " + url);
      cancel = url.rfind("hvr:", 0) == 0;
    };
    browser.Events().DocumentComplete = [this](const std::shared_ptr<IHTMLDocument>& doc,
                                               const std::string& url) {
      // Holds both the event's address and the document's own, so a load that served the wrong
      // document would show as two different names.
      log.push_back("complete " + url + " " + doc->URL());
    };
    browser.Events().CommandStateChange = [this](int command, bool enabled) {
      // Command 1 is the forward button and command 2 the back button, as the history tests below
      // show.
      log.push_back("command " + std::to_string(command) + (enabled ? " on" : " off"));
    };
  }

  // Navigate only begins a load; ProcessEvents finishes it and raises the completion events. Tests
  // that look at the state in between call the two separately.
  void Go(const std::string& url) {
    browser.Navigate(url);
    browser.ProcessEvents();
  }

  TFakeBrowser browser;
  std::vector<std::string> log;
};

TEST_F(FakeBrowserTest, HistoryStepsBackAndForwardAndForgetsTheForwardPart) {
  Go("a");
  Go("b");
  Go("c");
  log.clear();
  browser.GoBack();
  EXPECT_EQ(browser.ReadyState(), READYSTATE_LOADING);
  browser.ProcessEvents();
  EXPECT_EQ(log,
            (std::vector<std::string>{"before b", "complete b b", "command 2 on", "command 1 on"}));
  // A second step, from b to a. The current entry is now the oldest of three, with b and c ahead
  // of it.
  browser.GoBack();
  browser.ProcessEvents();
  log.clear();
  browser.GoBack();  // at the start: nothing happens
  // CompleteLoad returns false when no load is waiting, which proves that the call before it
  // started none.
  EXPECT_FALSE(browser.CompleteLoad());
  EXPECT_TRUE(log.empty());
  Go("d");  // drops b and c
  EXPECT_EQ(browser.History, (std::vector<std::string>{"a", "d"}));
  browser.GoForward();  // at the end
  EXPECT_FALSE(browser.CompleteLoad());
  EXPECT_EQ(log.back(), "command 1 off");
}

TEST_F(FakeBrowserTest, TheStartupBlankIsNoStepBack) {
  Go("about:blank");
  Go("welcome");
  // The log ends with the back state and then the forward state of the last load. Back is off
  // although the startup blank lies behind "welcome".
  EXPECT_EQ(log.back(), "command 1 off");
  EXPECT_EQ(log[log.size() - 2], "command 2 off");
  browser.GoBack();
  EXPECT_FALSE(browser.CompleteLoad());
  Go("about:blank");  // a blank page later in the history is one
  Go("page");
  browser.GoBack();
  browser.ProcessEvents();
  EXPECT_EQ(browser.FakeDocument()->Url, "about:blank");
  EXPECT_TRUE(browser.CanGoBack());

  // `behind` counts the entries before the current one and `oldest` is the first of them. Only a
  // single entry that is exactly "about:blank" denies the step: with two behind, the other one can
  // be reached.
  struct Case {
    int behind;
    const char* oldest;
    bool back;
  } cases[] = {{0, "", false},
               {1, "about:blank", false},
               {1, "welcome", true},
               {2, "about:blank", true},
               {1, "about:blank#x", true}};
  for (const Case& c : cases) EXPECT_EQ(CanStepBack(c.behind, c.oldest), c.back) << c.oldest;
}

TEST_F(FakeBrowserTest, CancelledNavigationsChangeNothing) {
  Go("a");
  log.clear();
  // The fixture's handler cancels this address, so it is listed in Cancelled and not in
  // Navigations, and the page on show stays complete.
  browser.Navigate("hvr://start/");
  EXPECT_EQ(browser.ReadyState(), READYSTATE_COMPLETE);
  EXPECT_FALSE(browser.CompleteLoad());
  EXPECT_EQ(browser.Cancelled, (std::vector<std::string>{"hvr://start/"}));
  EXPECT_EQ(browser.Navigations, (std::vector<std::string>{"a"}));
  EXPECT_EQ(browser.History.size(), 1u);
}

TEST_F(FakeBrowserTest, LoadFromMemoryRaisesNoBeforeNavigateAndKeepsHistory) {
  Go("a");
  log.clear();
  browser.LoadFromMemory("<p>error</p>");
  browser.ProcessEvents();
  // The first entry is already the completion, so no "before" line came. A page from memory
  // reports "about:blank" as its address.
  EXPECT_EQ(log[0], "complete about:blank about:blank");
  EXPECT_EQ(browser.History, (std::vector<std::string>{"a"}));
  EXPECT_EQ(browser.MemoryPages, (std::vector<std::string>{"<p>error</p>"}));
}

TEST_F(FakeBrowserTest, HeldLoadsWaitForCompleteLoad) {
  // With HoldLoads set, ProcessEvents leaves the load waiting, so a test can look at the loading
  // state for as long as it needs. CompleteLoad then ends it and returns true.
  browser.HoldLoads = true;
  browser.Navigate("a");
  browser.ProcessEvents();
  EXPECT_EQ(browser.ReadyState(), READYSTATE_LOADING);
  EXPECT_TRUE(browser.CompleteLoad());
  EXPECT_EQ(browser.ReadyState(), READYSTATE_COMPLETE);
}

TEST_F(FakeBrowserTest, TextSizeIsClamped) {
  // The range is 0 to 4: -1 becomes 0 and 7 becomes 4, while values inside it pass unchanged.
  for (auto [asked, got] :
       std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {3, 3}, {4, 4}, {7, 4}}) {
    browser.SetTextSize(asked);
    EXPECT_EQ(browser.TextSize(), got) << asked;
  }
}

TEST_F(FakeBrowserTest, EachLoadServesAFreshDocumentAndRetiresTheOld) {
  browser.Pages["a"] = [](const std::string& url) {
    auto doc = TFakeDocument::Create(url);
    doc->AddAnchor("es1", 100);
    return doc;
  };
  Go("a");
  // These pointers keep the old objects alive past the next load, so the throws below come from
  // their retired state and not from freed memory.
  auto first = browser.Document();
  auto anchor = first->GetElement("es1");
  ASSERT_TRUE(anchor);
  const int sub = first->Subscribe([](const TDocumentEvent&) {});
  EXPECT_GT(sub, 0);
  Go("a");
  EXPECT_NE(browser.Document(), first);
  EXPECT_THROW(anchor->BoundingRect(), EBrowserError);
  EXPECT_THROW(first->URL(), EBrowserError);
  // The subscription belonged to the first document. It does not carry over, so code that listens
  // to a page must subscribe again after each load.
  EXPECT_EQ(browser.FakeDocument()->SubscriptionCount(), 0);
  EXPECT_TRUE(browser.Document()->GetElement("es1"));
  Go("other");  // no builder: an empty document at that address
  EXPECT_EQ(browser.Document()->URL(), "other");
  EXPECT_EQ(browser.Document()->GetElement("es1"), nullptr);
}

TEST(FakeDocument, RectanglesMoveWithTheScrollPositionWhichStaysInRange) {
  auto doc = TFakeDocument::Create("x");
  // The scroll position can run from 0 to 1000 - 400 = 600. A rectangle's top is the anchor's
  // offset less that position, so 700 gives 200 after the first scroll.
  doc->ContentHeight = 1000;
  doc->ClientHeight = 400;
  auto a = doc->AddAnchor("es5", 700);
  auto w = doc->Window();
  w->ScrollBy(0, 500);
  EXPECT_EQ(a->BoundingRect().Top, 200);
  w->ScrollBy(0, 500);  // limited to 1000 - 400
  EXPECT_EQ(a->BoundingRect().Top, 100);
  w->ScrollBy(0, -5000);
  EXPECT_EQ(a->BoundingRect().Top, 700);
  // Requests are kept as asked, before limiting, so a test can check what the caller wanted apart
  // from where the page ended up.
  EXPECT_EQ(doc->FakeWindow()->ScrollRequests,
            (std::vector<std::pair<int, int>>{{0, 500}, {0, 500}, {0, -5000}}));
}

TEST(FakeDocument, NextElementWithClassStartsAfterTheElementsEnd) {
  auto doc = TFakeDocument::Create("x");
  auto p = doc->AddElement("p", {{"class", "versenum"}});
  auto inner = doc->AddElement("span", {{"class", "versenum"}}, {}, p);
  auto anchor = doc->AddAnchor("es2", 0);
  auto num = doc->AddElement("span", {{"class", "small versenum"}});
  auto late = doc->AddElement("span", {{"class", "x"}}, {}, p);  // inside p: before `anchor`
  // `inner` has the class too but lies inside p, so the search passes over it. `num` matches
  // because "versenum" is one word of its class list.
  EXPECT_EQ(doc->NextElementWithClass(p, "versenum"), num);
  // Starting from `inner`, the search resumes right after it, still inside p, and so finds `late`,
  // although that element was added last.
  EXPECT_EQ(doc->NextElementWithClass(inner, "x"), late);
  EXPECT_EQ(doc->NextElementWithClass(anchor, "versenum"), num);
  EXPECT_EQ(doc->NextElementWithClass(num, "versenum"), nullptr);
  EXPECT_EQ(late->ParentElement(), p);
}

TEST(FakeDocument, StyleSheetsRefuseRulesAndRemoveTheirOwners) {
  auto doc = TFakeDocument::Create("x");
  auto sealed = doc->AddStyleSheet("Linked\\verse.css", {{"span.JesusWords", "red"}});
  doc->AddStyleSheet("", {{".JesusWords", "red"}});
  sealed->RulesRefused = true;
  try {
    doc->StyleSheets()[0]->Rules();
    FAIL();
  } catch (const EBrowserError& e) {
    EXPECT_TRUE(e.IsSecurityError());
  }
  // Removing the owner takes the sheet out of the list and the rest move up, so index 0 below is
  // the second sheet, whose rules can be read.
  doc->StyleSheets()[0]->RemoveOwnerNode();
  ASSERT_EQ(doc->StyleSheets().size(), 1u);
  EXPECT_EQ(doc->StyleSheets()[0]->Rules()[0]->SelectorText(), ".JesusWords");
}

}  // namespace
}  // namespace vm
