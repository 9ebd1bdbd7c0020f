// What every real-window test program shares: waiting in the event loop and the main function
// that starts wx (and WebKit's environment) around the tests.
#pragma once

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/wx.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "support/Files.h"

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

// Every test gets a home of its own: HOME, XDG_STATE_HOME, XDG_DATA_HOME and XDG_CONFIG_HOME
// point into a fresh folder, removed after the test, so that what one window remembers (its
// place, options, bookmarks) never reaches another test, nor the user running them. Programs the
// tests start inherit it. The caches stay where they were (the fonts' cache is not rebuilt).
class TFreshHomes : public ::testing::EmptyTestEventListener {
 public:
  TFreshHomes() {
    if (!std::getenv("XDG_CACHE_HOME")) {
      const char* home = std::getenv("HOME");
      const std::string cache = std::string(home && *home ? home : "/root") + "/.cache";
      setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
  }
  void OnTestStart(const ::testing::TestInfo&) override {
    home_ = test::MakeTempFolder("vm-home-");
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_STATE_HOME", (home_ + "/.local/state").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ + "/.config").c_str(), 1);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { test::RemoveFolder(home_); }

 private:
  std::string home_;
};

// The test program's main: wx and WebKit's environment up, the tests, wx down.
inline int RunWindowTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshHomes);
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
