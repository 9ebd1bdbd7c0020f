/*
 * Forwards each expiry of a repeating wx timer to a callback and reports pointer and pane in
 * screen coordinates.
 */
#include "app/shell/popups/wx/SmartLinkHost.h"

#include <wx/utils.h>

namespace vm {

TWxSmartLinkHost::TWxSmartLinkHost(wxWindow* pane, std::function<void()> tick)
    : pane_(pane), tick_(std::move(tick)) {}

TWxSmartLinkHost::~TWxSmartLinkHost() { Stop(); }

void TWxSmartLinkHost::SetTimer(bool enabled, int intervalMs) {
  if (!enabled) {
    Stop();
    return;
  }
  Start(intervalMs, wxTIMER_CONTINUOUS);
}

TScreenPoint TWxSmartLinkHost::CursorPos() {
  const wxPoint p = wxGetMousePosition();
  return {p.x, p.y};
}

TBrowserRect TWxSmartLinkHost::PopupArea() {
  const wxRect r = pane_->GetScreenRect();
  // wxRect's right and bottom are the last pixels inside: left 100 and width 50 give 149, hence
  // 150 as the outer edge.
  return {r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1};
}

void TWxSmartLinkHost::Notify() {
  if (tick_) tick_();
}

}  // namespace vm
