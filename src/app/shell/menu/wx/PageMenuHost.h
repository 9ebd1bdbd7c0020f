// The window's part of the page's context menu (TPageMenu): the context read from the page by a
// script call at the pointer's place, and the entries shown as a wx pop-up menu at the pointer
// once the engine's request has returned.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/shell/menu/PageMenu.h"

class wxWindow;

namespace vm {

class TWebViewBrowser;

class TWxPageMenuHost : public IPageMenuWindow {
 public:
  using TGuard = std::function<void(const std::function<void()>&)>;
  // `browser` is the pane the menu is for; `guard` runs a chosen entry with the window's error
  // handling. Both must outlive the host.
  TWxPageMenuHost(TWebViewBrowser& browser, TGuard guard);

  TPageMenuContext ReadPageMenuContext() override;
  void ShowPageMenu(const std::vector<std::string>& captions,
                    std::function<void(std::size_t)> chosen) override;

  // The captions of the menu last shown (for tests), and whether one is open now.
  const std::vector<std::string>& LastCaptions() const { return lastCaptions_; }
  bool MenuOpen() const { return open_; }

 private:
  TWebViewBrowser& browser_;
  TGuard guard_;
  std::vector<std::string> lastCaptions_;
  bool open_ = false;
};

}  // namespace vm
