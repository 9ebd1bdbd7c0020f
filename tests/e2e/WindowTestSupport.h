// What every real-window test program shares: waiting in the event loop and the main function
// that starts wx (and WebKit's environment) around the tests.
#pragma once

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/wx.h>

#include <functional>

#include "app/BookReading/SetReaders.h"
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
