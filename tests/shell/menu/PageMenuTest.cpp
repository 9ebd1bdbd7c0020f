// The page's context menu: the entries the features contribute for what was under the pointer,
// in their order, and the chosen entry's action.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/menu/PageMenu.h"

namespace vm {
namespace {

struct TRecordingMenuWindow : IPageMenuWindow {
  TPageMenuContext ReadPageMenuContext() override {
    ++Reads;
    return Context;
  }
  void ShowPageMenu(const std::vector<std::string>& captions,
                    std::function<void(std::size_t)> chosen) override {
    Shown.push_back(captions);
    Chosen = std::move(chosen);
  }
  TPageMenuContext Context;
  int Reads = 0;
  std::vector<std::vector<std::string>> Shown;
  std::function<void(std::size_t)> Chosen;
};

TEST(PageMenu, ShowsTheFeaturesEntriesInOrderAndRunsTheChosenOne) {
  TRecordingMenuWindow window;
  TPageMenu menu(window);
  std::vector<std::string> ran;
  menu.AddEntries([&](const TPageMenuContext& c, std::vector<TPageMenuItem>& items) {
    if (!c.StrongsNumber.empty())
      items.push_back({"Find " + c.StrongsNumber, [&] { ran.push_back("find"); }});
  });
  menu.AddEntries([&](const TPageMenuContext& c, std::vector<TPageMenuItem>& items) {
    if (!c.Selection.empty()) items.push_back({"Note", [&] { ran.push_back("note"); }});
    items.push_back({"Highlight", [&] { ran.push_back("highlight"); }});
  });

  window.Context = {"grace", "H430"};
  menu.ContextMenu();
  ASSERT_EQ(window.Shown.size(), 1u);
  EXPECT_EQ(window.Shown[0], (std::vector<std::string>{"Find H430", "Note", "Highlight"}));
  window.Chosen(1);
  window.Chosen(7);  // no such entry: nothing
  EXPECT_EQ(ran, (std::vector<std::string>{"note"}));

  // The entries are those of the context at the time of asking.
  window.Context = {};
  menu.ContextMenu();
  EXPECT_EQ(window.Shown.back(), (std::vector<std::string>{"Highlight"}));
}

TEST(PageMenu, NoEntriesShowNoMenu) {
  TRecordingMenuWindow window;
  TPageMenu menu(window);
  menu.ContextMenu();
  EXPECT_EQ(window.Reads, 1);
  EXPECT_TRUE(window.Shown.empty());
}

}  // namespace
}  // namespace vm
