// The page's context menu: what was under the pointer when the reader asked for it, and the
// entries the shell features contribute for that (search adds "Find H430" and "Search for
// 'word'"). The feature is one of the window logic's shell features; the window reads the
// context from the page and shows the menu, and an entry's action runs when it is chosen.
//
//   menu->AddEntries([](const TPageMenuContext& c, std::vector<TPageMenuItem>& items) {
//     if (!c.Selection.empty()) items.push_back({"Copy", [] { ... }});
//   });
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/ShellFeature.h"

namespace vm {

// What was under the pointer.
struct TPageMenuContext {
  std::string Selection;      // the page's selected text (UTF-8), "" without one
  std::string StrongsNumber;  // "H430": the number shown beside the word under the pointer
  int X = -1, Y = -1;         // the pointer's place in the view; -1 when asked from the keyboard
  friend bool operator==(const TPageMenuContext&, const TPageMenuContext&) = default;
};

struct TPageMenuItem {
  std::string Caption;  // UTF-8, as the menu shows it
  std::function<void()> Action;
};

// The window's part.
class IPageMenuWindow {
 public:
  virtual ~IPageMenuWindow() = default;
  // What was under the pointer when the menu was asked for, read from the page on show.
  virtual TPageMenuContext ReadPageMenuContext() = 0;
  // Shows the captions as a menu at the pointer, once the request has returned; calls
  // chosen(index) when one is chosen, nothing when the menu is dismissed.
  virtual void ShowPageMenu(const std::vector<std::string>& captions,
                            std::function<void(std::size_t)> chosen) = 0;
};

class TPageMenu : public IShellFeature {
 public:
  using TContributor =
      std::function<void(const TPageMenuContext& context, std::vector<TPageMenuItem>& items)>;

  // `window` must outlive the feature. Add it to the logic after the features that must act
  // first on a context menu (the scripture pop-up hides).
  explicit TPageMenu(IPageMenuWindow& window) : window_(window) {}

  // Contributors are asked in the order they were added; their entries follow one another.
  void AddEntries(TContributor contributor) { contributors_.push_back(std::move(contributor)); }
  // The entries for a context.
  std::vector<TPageMenuItem> Items(const TPageMenuContext& context) const;

  // ---- IShellFeature ----
  // Reads the context and shows its entries; no menu when there are none.
  void ContextMenu() override;

 private:
  IPageMenuWindow& window_;
  std::vector<TContributor> contributors_;
};

}  // namespace vm
