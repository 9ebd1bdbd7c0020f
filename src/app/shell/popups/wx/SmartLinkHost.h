// The pop-up manager's timer, pointer and area in the window: a wx timer whose expiries tick the
// manager, the real pointer, and the web view's rectangle on the screen (the pop-up is a layer
// of the page, so it stays within the pane).
#pragma once

#include <wx/timer.h>
#include <wx/window.h>

#include <functional>

#include "app/shell/popups/SmartLinks.h"

namespace vm {

class TWxSmartLinkHost : public ISmartLinkHost, private wxTimer {
 public:
  // `pane` is the web view; `tick` runs at every expiry (TSmartLinkManager::TimerTick).
  TWxSmartLinkHost(wxWindow* pane, std::function<void()> tick);
  ~TWxSmartLinkHost() override;

  void SetTimer(bool enabled, int intervalMs) override;
  TScreenPoint CursorPos() override;
  TBrowserRect PopupArea() override;

 private:
  void Notify() override;
  wxWindow* pane_;
  std::function<void()> tick_;
};

}  // namespace vm
