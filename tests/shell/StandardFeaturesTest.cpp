#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/shell/StandardFeatures.h"
#include "app/shell/display/DisplayOptions.h"
#include "app/shell/highlights/RangeHighlights.h"
#include "app/shell/marks/MyNotes.h"
#include "app/shell/marks/UserMarks.h"
#include "app/shell/memory/Bookmarks.h"
#include "app/shell/memory/ReaderMemory.h"
#include "app/shell/menu/PageMenu.h"
#include "app/shell/popups/ScripturePopups.h"
#include "app/shell/print/PagePrint.h"
#include "app/shell/search/SearchFeature.h"
#include "app/shell/theme/PageTheme.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

struct TIdleHost : ISmartLinkHost {
  void SetTimer(bool, int) override {}
  TScreenPoint CursorPos() override { return {0, 0}; }
  TBrowserRect PopupArea() override { return {0, 0, 1920, 1040}; }
};

struct TIdleSearchWindow : ISearchWindow {
  void ScheduleSearchWork() override {}
};

struct TFixedMenuWindow : IPageMenuWindow {
  TPageMenuContext ReadPageMenuContext() override { return {"grace", "H430"}; }
  void ShowPageMenu(const std::vector<std::string>& captions,
                    std::function<void(std::size_t)>) override {
    Shown = captions;
  }
  std::vector<std::string> Shown;
};

class StandardFeaturesTest : public test::TShellFixture {};

// The real list, in the order the features hear the window's events: the remembered options are
// in place before the display options push them, the page theme decides dark or light before
// the pages are styled, the display options restyle a page before the
// range is highlighted on it, printing, the navigator lists the book's books, then the pop-ups,
// the search and the bookmarks, the user's marks, the "My notes" page, and the page menu last
// (the pop-up has hidden when it asks).
TEST_F(StandardFeaturesTest, EveryFeatureInItsOrder) {
  TIdleHost popups;
  TIdleSearchWindow search;
  TFixedMenuWindow menu;
  TMainWindowLogic logic(window_, browser_, ui_, pages_.Access());
  const TStandardFeatures features = AddStandardFeatures(logic, {ui_, &popups, &search, &menu});
  const auto& list = logic.Features();
  ASSERT_EQ(list.size(), 12u);
  EXPECT_EQ(list[0], features.ReaderMemory);
  EXPECT_EQ(list[1], features.PageTheme);
  EXPECT_EQ(list[2], features.DisplayOptions);
  EXPECT_EQ(list[3], features.RangeHighlights);
  EXPECT_EQ(list[4], features.PagePrint);
  EXPECT_EQ(list[6], features.Popups);
  EXPECT_EQ(list[7], features.Search);
  EXPECT_EQ(list[8], features.Bookmarks);
  EXPECT_EQ(list[9], features.Marks);
  EXPECT_EQ(list[10], features.MyNotes);
  EXPECT_EQ(list[11], features.PageMenu);
  EXPECT_NE(features.PageTheme, nullptr);
  EXPECT_NE(features.PagePrint, nullptr);
  EXPECT_NE(features.ReaderMemory, nullptr);
  EXPECT_NE(features.Bookmarks, nullptr);
  EXPECT_NE(features.Marks, nullptr);
  EXPECT_TRUE(features.Popups->PopupFilled) << "pop-ups show the marks";
  // The menu shows search's entries (marks add theirs on a chapter page only).
  list[11]->ContextMenu();
  EXPECT_EQ(menu.Shown, (std::vector<std::string>{"Find H430", "Search for 'grace'"}));
  EXPECT_NE(features.DisplayOptions, nullptr);
  EXPECT_NE(features.RangeHighlights, nullptr);
  EXPECT_NE(features.Popups, nullptr);
  EXPECT_NE(features.Search, nullptr);
  EXPECT_TRUE(features.Search->Marks);  // search looks in the notes too
  // The sixth lists the open book's books in the navigator's picker.
  window_.NavigatorBooks = nullptr;
  list[5]->BookOpened();
  EXPECT_EQ(window_.NavigatorBooks, logic.Location);
}

TEST_F(StandardFeaturesTest, AFeatureWithoutItsHostIsLeftOut) {
  TMainWindowLogic logic(window_, browser_, ui_, pages_.Access());
  const TStandardFeatures features = AddStandardFeatures(logic, {ui_});
  EXPECT_EQ(logic.Features().size(), 9u);
  EXPECT_EQ(features.Popups, nullptr);
  EXPECT_EQ(features.Search, nullptr);
  EXPECT_EQ(features.PageMenu, nullptr);
}

// The book's location reaches the navigator once the book is open.
TEST_F(StandardFeaturesTest, TheNavigatorListsTheOpenBooksBooks) {
  Start(test::kStandardIni);
  Type("Jn 3:16");
  ASSERT_NE(logic_->Location, nullptr);
  EXPECT_EQ(window_.NavigatorBooks, logic_->Location);
}

}  // namespace
}  // namespace vm
