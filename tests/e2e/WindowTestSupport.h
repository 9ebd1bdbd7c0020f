// What every real-window test program shares: waiting in the event loop and the main function
// that starts wx (and WebKit's environment) around the tests.
#pragma once

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/init.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/wx.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/shell/wx/WebViewBrowser.h"

namespace vm::e2e {

// Runs the event loop until `done` or the timeout; false on the timeout.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  const long long end = wxGetLocalTimeMillis().GetValue() + timeoutMs;
  while (!done()) {
    if (wxGetLocalTimeMillis().GetValue() > end) return false;
    wxTheApp->Yield(true);
    wxMilliSleep(2);
  }
  return true;
}

// Runs the event loop for `ms` milliseconds.
inline void Pump(int ms) {
  WaitUntil([] { return false; }, ms);
}

// With VM_SCREENSHOT_DIR set, saves what the screen shows of `window` there as `name`.png (for
// looking at).
inline void SaveScreenshot(wxWindow* window, const std::string& name) {
  const char* dir = std::getenv("VM_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  Pump(300);
  const wxRect r = window->GetScreenRect();
  wxBitmap shot(r.width, r.height);
  wxMemoryDC mem(shot);
  wxScreenDC screen;
  mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
  mem.SelectObject(wxNullBitmap);
  shot.SaveFile(wxString(dir) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

// The test program's main: wx and WebKit's environment up, the tests, wx down.
inline int RunWindowTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  PrepareWebKitEnvironment();
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) return 2;
  wxInitAllImageHandlers();
  const int result = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}

}  // namespace vm::e2e
