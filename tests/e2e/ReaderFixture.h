// What the end-to-end tests of the reader's main window share: waiting in the event loop, the
// sample distribution the build lays out in $VM_BUILD_DIR/dist, program folders over it, a
// fixture that shows the window on one, and the test program's main function.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/menu/wx/PageMenuHost.h"
#include "app/shell/wx/MainFrame.h"
#include "app/shell/wx/WebViewBrowser.h"
#include "common/locations/controls/ScriptureCombos.h"
#include "e2e/WindowTestSupport.h"
#include "support/Files.h"
#include "support/ToolRunner.h"

namespace vm::e2e {

namespace fs = std::filesystem;

// Checksums of every file of a program folder, its Data, Help and Library (links followed).
inline std::string Checksums(const fs::path& folder) {
  const test::TToolRun run = test::RunCommand("cd '" + folder.string() +
                                              "' && find -L . -type f | LC_ALL=C sort | "
                                              "xargs -d '\\n' sha256sum");
  EXPECT_EQ(run.status, 0) << run.out;
  return run.out;
}

inline fs::path DistDir() {
  const char* build = std::getenv("VM_BUILD_DIR");
  return fs::path(build ? build : "build") / "dist";
}

using test::ReadFile;

// A fresh folder under the system temporary folder, removed by the destructor.
struct TTempFolder {
  fs::path Path;
  TTempFolder() : Path(test::MakeTempFolder("vm-reader-test-")) {}
  ~TTempFolder() { test::RemoveFolder(Path); }
};

// With VM_SCREENSHOT_DIR set, saves what `window` shows there as `name`.png, read from its
// toplevel's own drawing (a copy of the screen shows whatever window was mapped there first
// under Xvfb, which has no window manager to restack them).
inline void SaveScreenshot(wxWindow* window, const std::string& name) {
  const char* dir = std::getenv("VM_SCREENSHOT_DIR");
  if (dir == nullptr) return;
  window->Refresh();
  window->Update();
  Pump(300);
  GdkWindow* gdk = gtk_widget_get_window(wxGetTopLevelParent(window)->GetHandle());
  if (gdk == nullptr) return;
  const wxPoint at = window->GetScreenPosition() - wxGetTopLevelParent(window)->GetScreenPosition();
  const wxSize size = window->GetSize();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, at.x, at.y, size.x, size.y);
  if (shot == nullptr) return;
  gdk_pixbuf_save(shot, (std::string(dir) + "/" + name + ".png").c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
}

// A program folder over the sample distribution: its Data, Help and Library (those the folder
// does not have yet), and its
// configuration with every line starting with one of `drop` removed, `extra` added to [General]
// and the lines of `sections` to theirs ("[CustomMenu]" -> "Item4=...\n"); sections the sample
// lacks are added at the end.
inline fs::path MakeProgramFolder(const fs::path& folder, const std::vector<std::string>& drop,
                                  const std::string& extra = "",
                                  std::map<std::string, std::string> sections = {}) {
  for (const char* name : {"Data", "Help", "Library"})
    if (!fs::exists(folder / name)) fs::create_directory_symlink(DistDir() / name, folder / name);
  std::istringstream in(ReadFile(DistDir() / "vellumark-reader.ini"));
  std::ofstream out(folder / "vellumark-reader.ini");
  for (std::string line; std::getline(in, line);) {
    bool dropped = false;
    for (const std::string& prefix : drop) dropped = dropped || line.rfind(prefix, 0) == 0;
    if (!dropped) out << line << "\n";
    if (line == "[General]") out << extra;
    if (const auto found = sections.find(line); found != sections.end()) {
      out << found->second;
      sections.erase(found);
    }
  }
  for (const auto& [section, lines] : sections) out << section << "\n" << lines;
  return folder / "vellumark-reader";
}

// The main window on a program folder of its own, and ways to drive and read it.
class TReaderWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::exists(DistDir() / "Library" / "kjv.hbp")) << DistDir(); }

  void TearDown() override {
    if (frame_) CloseFrame();
  }

  // Opens the window on a program folder whose configuration drops `drop` lines (the sample's
  // own Caption by default, so that the designed caption shows), with `extra` in [General] and
  // the lines of `sections` in theirs; `prepare`, when given, changes the folder before the
  // window starts on it.
  void Open(const std::vector<std::string>& drop, const std::string& extra,
            const std::function<void(const fs::path& folder)>& prepare) {
    Open(drop, extra, {}, prepare);
  }
  void Open(const std::vector<std::string>& drop = {"Caption="}, const std::string& extra = "",
            const std::map<std::string, std::string>& sections = {},
            const std::function<void(const fs::path& folder)>& prepare = {}) {
    const fs::path program = MakeProgramFolder(folder_.Path, drop, extra, sections);
    if (prepare) prepare(folder_.Path);
    boxes_ = std::make_shared<TRecordingUIServices>();
    frame_ = new TMainFrame(boxes_);
    frame_->Show();
    frame_->Start(program.string());
    ASSERT_TRUE(WaitUntil([&] { return frame_->IsShownOnScreen(); }));
  }

  void CloseFrame() {
    frame_->Close(true);
    frame_ = nullptr;
    Pump(30);
  }

  TMainWindowLogic& Logic() { return frame_->Logic(); }
  wxWebView* View() { return frame_->Browser().View(); }
  std::string Url() { return View()->GetCurrentURL().utf8_string(); }
  std::string Script(const std::string& js) { return frame_->Browser().EvaluateScript(js); }
  std::string PageText() { return Script("document.body ? document.body.innerText : ''"); }
  std::string NavigatorText() { return frame_->NavigatorBox()->GetText(); }

  // The page shown has finished loading and its address ends with `name`.
  bool WaitForPage(const std::string& name) {
    return WaitUntil([&] {
      const std::string url = Url();
      return url.ends_with(name) && frame_->Browser().ReadyState() == READYSTATE_COMPLETE &&
             Logic().PendingMessages().empty();
    });
  }

  // Types `text` into the navigator and presses Enter there.
  void TypeReference(const std::string& text) {
    frame_->NavigatorBox()->SetText(text);
    wxTextCtrl* field = frame_->NavigatorBox()->GetTextCtrl();
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(field);
    field->ProcessWindowEvent(enter);
  }

  // The top of the anchor of the verse shown and that of the next position, in view pixels, the
  // view's height, how far the page is scrolled and how far it could be: [a, b, h, y, max].
  std::vector<int> VerseGeometry() {
    const std::string a = Logic().Reader->GetPositionAnchorName(Logic().CurrentPosition);
    const std::string b = Logic().Reader->GetPositionAnchorName(Logic().CurrentPosition + 1);
    std::istringstream in(Script(
        "(function(){function top(n){var e=document.getElementsByName(n)[0]||"
        "document.getElementById(n);return e?Math.round(e.getBoundingClientRect().top):-99999;}"
        "return [top('" +
        a + "'),top('" + b +
        "'),window.innerHeight,Math.round(window.scrollY),"
        "document.scrollingElement.scrollHeight-window.innerHeight].join(' ');})()"));
    std::vector<int> values(5);
    for (int& value : values) in >> value;
    return values;
  }

  int Number(const std::string& js) { return std::atoi(Script(js).c_str()); }

  // The words a search marked on the page on show.
  int MarkedWords() { return Number("document.querySelectorAll('span.esst').length"); }
  // How far the middle of `element` (a script expression) is from the view's; 99999 when the
  // expression gives no element.
  int OffCentre(const std::string& element) {
    return Number(
        "(function(){var e=" + element +
        ";if(!e)return 99999;var "
        "r=e.getBoundingClientRect();return Math.round((r.top+r.bottom)/2-innerHeight/2);})()");
  }

  // The first marked word is centred in the view, or, near an end of its chapter, the page is
  // scrolled as far as it goes towards it.
  void ExpectHitPositioned() { ExpectCentred("document.querySelector('span.esst')"); }
  // The same for any element (a script expression).
  void ExpectCentred(const std::string& element) {
    int off = 0;
    const bool centred = WaitUntil([&] { return std::abs(off = OffCentre(element)) <= 20; }, 3000);
    if (centred) return;
    ASSERT_NE(off, 99999) << "no element " << element;
    const int y = Number("Math.round(scrollY)");
    const int end = Number("document.scrollingElement.scrollHeight-innerHeight");
    if (off < 0)
      EXPECT_EQ(y, 0) << "above the centre only with the page at its top: " << off;
    else
      EXPECT_NEAR(y, end, 1) << "below the centre only with the page at its end: " << off;
  }

  // Moves the real pointer onto the middle of the first line box of the first link `selector`
  // picks: the link is scrolled into view and named, and its line box comes from the document
  // interface. `settle`: milliseconds for the page's events of the scroll before the box is read.
  void PointAtLink(const std::string& selector, int settle = 0) {
    // A page restored from the history keeps the names given before: each time a new one.
    const std::string id = "vm-pointed-" + std::to_string(++pointed_);
    ASSERT_EQ(Script("(function(){var a=document.querySelector('" + selector +
                     "');if(!a)return 'none';a.id='" + id +
                     "';a.scrollIntoView({block:'center'});return 'ok';})()"),
              "ok")
        << selector;
    if (settle > 0) Pump(settle);
    std::shared_ptr<IHTMLElement> link = frame_->Browser().Document()->GetElement(id);
    ASSERT_NE(link, nullptr);
    const std::vector<TBrowserRect> lines = link->ClientRects();
    ASSERT_FALSE(lines.empty());
    const TBrowserRect& r = lines.front();
    const wxPoint origin = View()->GetScreenPosition();
    wxUIActionSimulator().MouseMove(origin.x + (r.Left + r.Right) / 2,
                                    origin.y + (r.Top + r.Bottom) / 2);
  }

  // Clicks the first link `selector` picks with the real pointer (PointAtLink).
  void ClickLink(const std::string& selector) {
    PointAtLink(selector);
    if (::testing::Test::HasFatalFailure()) return;
    Pump(30);
    wxUIActionSimulator().MouseClick();
  }

  // A right-click with the real pointer at the middle of the first line box of what `js` (a
  // script expression) names, an element or a range, and the page menu's entry `index` (0 the
  // first) chosen with the keyboard. The menu runs its own event loop: a timer inside it presses
  // the keys once it is open.
  void RightClickAndChoose(const std::string& js, int index = 0) {
    const std::string box = Script("(function(){var t=" + js +
                                   ";if(t.scrollIntoView)t.scrollIntoView({block:'center'});"
                                   "var r=t.getClientRects()[0];return r?Math.round((r.left+"
                                   "r.right)/2)+','+Math.round((r.top+r.bottom)/2):'none';})()");
    ASSERT_NE(box, "none") << js;
    const int x = std::atoi(box.c_str()), y = std::atoi(box.c_str() + box.find(',') + 1);
    const wxPoint origin = View()->GetScreenPosition();
    wxUIActionSimulator sim;
    sim.MouseMove(origin.x + x, origin.y + y);
    Pump(50);
    bool chosen = false;
    int ticks = 0;
    wxTimer keys;
    keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      if (!frame_->PageMenuHost().MenuOpen() || chosen || ++ticks < 4) return;
      chosen = true;
      wxUIActionSimulator inside;
      for (int i = 0; i <= index; ++i) {
        inside.Char(WXK_DOWN);
        wxMilliSleep(30);
      }
      inside.Char(WXK_RETURN);
    });
    keys.Start(50);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    const bool closed = WaitUntil([&] { return chosen && !frame_->PageMenuHost().MenuOpen(); });
    keys.Stop();
    ASSERT_TRUE(closed) << "no menu was chosen from";
  }

  // A click into the page's left margin, where no link is: the window and the page get the
  // keyboard focus (no window manager gives it under Xvfb).
  void ClickIntoPage() {
    wxUIActionSimulator sim;
    const wxRect pane = View()->GetScreenRect();
    sim.MouseMove(pane.GetLeft() + 3, pane.GetTop() + pane.GetHeight() / 2);
    Pump(30);
    sim.MouseClick();
    Pump(100);
  }

  TTempFolder folder_;
  int pointed_ = 0;
  // The general error handler's boxes, recorded instead of shown.
  std::shared_ptr<TRecordingUIServices> boxes_;
  TMainFrame* frame_ = nullptr;
};

// The test program's main: gtest, then wx with WebKit prepared, then the tests.
}  // namespace vm::e2e
