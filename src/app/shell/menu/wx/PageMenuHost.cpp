/*
 * Fills the menu context by running the page script, then shows the captions in a wxMenu and
 * reports the chosen index. ReadPageMenuContext runs at once, while ShowPageMenu only queues the
 * menu and returns. The queued step owns its captions and callback, so the caller's may be gone by
 * then.
 */
#include "app/shell/menu/wx/PageMenuHost.h"

#include <wx/menu.h>
#include <wx/webview.h>

#include <memory>

#include "app/shell/wx/ScriptValues.h"
#include "app/shell/wx/WebViewBrowser.h"

namespace vm {

extern const char* const kPageMenuScript;  // page_menu.js, embedded at build time

TWxPageMenuHost::TWxPageMenuHost(TWebViewBrowser& browser, TGuard guard)
    : browser_(browser), guard_(std::move(guard)) {}

TPageMenuContext TWxPageMenuHost::ReadPageMenuContext() {
  // For a pointer at 120, 80 the script text is followed by (120, 80), which calls it as a
  // function.
  const std::string call = std::string(kPageMenuScript) + "(" +
                           std::to_string(browser_.ContextMenuX()) + ", " +
                           std::to_string(browser_.ContextMenuY()) + ")";
  TPageMenuContext context;
  // Set before the script runs, so the place is kept even if the script fails.
  context.X = browser_.ContextMenuX();
  context.Y = browser_.ContextMenuY();
  try {
    const TScriptValue parts = ParseScriptValue(browser_.EvaluateScript(call));
    if (parts.Items.size() == 2) {
      context.Selection = parts.Items[0].String;
      context.StrongsNumber = parts.Items[1].String;
    }
  } catch (const EBrowserError&) {
    // A page being replaced has nothing under the pointer.
  }
  return context;
}

void TWxPageMenuHost::ShowPageMenu(const std::vector<std::string>& captions,
                                   std::function<void(std::size_t)> chosen) {
  lastCaptions_ = captions;
  wxWebView* view = browser_.View();
  if (!view) return;
  // After the engine's signal has returned: a menu's own event loop must not run inside it.
  view->CallAfter([this, view, captions, chosen = std::move(chosen)] {
    wxMenu menu;
    for (std::size_t i = 0; i < captions.size(); ++i)
      menu.Append(static_cast<int>(wxID_HIGHEST + 1 + i), wxString::FromUTF8(captions[i]));
    // Stays -1 when the menu is dismissed. The third entry has id wxID_HIGHEST + 3 and gives 2.
    int picked = -1;
    menu.Bind(wxEVT_MENU,
              [&](wxCommandEvent& event) { picked = event.GetId() - wxID_HIGHEST - 1; });
    open_ = true;
    view->PopupMenu(&menu);
    open_ = false;
    if (picked >= 0 && static_cast<std::size_t>(picked) < captions.size())
      guard_([&] { chosen(static_cast<std::size_t>(picked)); });
  });
}

}  // namespace vm
