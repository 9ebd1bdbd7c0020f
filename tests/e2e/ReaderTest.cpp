// The reader's main window in the real WebKit engine under Xvfb, on the sample distribution that
// the build lays out in $VM_BUILD_DIR/dist: start-up, typed references, chapter steps, the
// history, error pages, the keys of the window and shut-down; and the program itself started as a
// process.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/statline.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/shell/wx/ImageButtons.h"
#include "app/shell/wx/MainFrame.h"
#include "app/shell/wx/WebViewBrowser.h"
#include "common/locations/controls/ScriptureCombos.h"
#include "common/locations/controls/SuggestionLists.h"
#include "e2e/ReaderFixture.h"
#include "e2e/ReaderProcess.h"

namespace vm::e2e {
namespace {

class ReaderWindowTest : public TReaderWindowFixture {
 protected:
  void Click(TToolbarButton button) { frame_->Button(button)->Click(); }
};

TEST_F(ReaderWindowTest, WelcomePageTypedReferenceChapterStepsHistoryAndShutDown) {
  Open();
  // The welcome page, with the chapter controls off until a chapter shows.
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  EXPECT_EQ(frame_->GetTitle(), "Reader by Quenwick");
  EXPECT_FALSE(frame_->Button(tbPrev)->IsEnabled());
  EXPECT_TRUE(frame_->Button(tbHome)->IsShown());
  EXPECT_TRUE(WaitUntil(
      [&] { return PageText().find("Welcome to the Vellumark Reader") != std::string::npos; }));
  const fs::path pageDir = Logic().PageDir;
  ASSERT_FALSE(pageDir.empty());

  // jn 3:16 + Enter: John 3 from its own page file, verse 16 in the middle of the view.
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  EXPECT_TRUE(fs::is_regular_file(pageDir / "Jn_3.16.html"));
  EXPECT_EQ(frame_->GetTitle(), "Reader by Quenwick - King James Version");
  EXPECT_EQ(wxTheApp->GetAppDisplayName(), "Reader by Quenwick - King James Version");
  EXPECT_EQ(NavigatorText(), "John 3:16");
  EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(), "King James Version (public domain)");
  EXPECT_TRUE(frame_->Button(tbPrev)->IsEnabled());
  EXPECT_TRUE(frame_->Button(tbBack)->IsEnabled());
  EXPECT_FALSE(frame_->Button(tbForward)->IsEnabled());
  EXPECT_NE(PageText().find("For God so loved the world"), std::string::npos);
  {
    const std::vector<int> g = VerseGeometry();
    ASSERT_GT(g[1], g[0]);
    EXPECT_NEAR(g[0], (g[2] - (g[1] - g[0])) / 2, 2) << "verse 16 centred in the view";
  }
  SaveScreenshot(frame_, "reader-john3");

  // Next, Prev: each chapter from a page file of its own.
  Click(tbNext);
  ASSERT_TRUE(WaitForPage("/Jn_4.1.html"));
  EXPECT_EQ(NavigatorText(), "John 4:1");
  Click(tbPrev);
  ASSERT_TRUE(WaitForPage("/Jn_3.1.html"));
  EXPECT_EQ(NavigatorText(), "John 3:1");
  EXPECT_TRUE(fs::is_regular_file(pageDir / "Jn_4.1.html"));

  // Back and Forward step the pane's history; navigator and buttons follow the page.
  Click(tbBack);
  ASSERT_TRUE(WaitForPage("/Jn_4.1.html"));
  EXPECT_EQ(NavigatorText(), "John 4:1");
  EXPECT_TRUE(WaitUntil([&] { return frame_->Button(tbForward)->IsEnabled(); }));
  Click(tbForward);
  ASSERT_TRUE(WaitForPage("/Jn_3.1.html"));
  EXPECT_EQ(NavigatorText(), "John 3:1");
  EXPECT_TRUE(WaitUntil([&] { return !frame_->Button(tbForward)->IsEnabled(); }));
  // Next steps from the chapter on show after the history moved.
  Click(tbNext);
  ASSERT_TRUE(WaitForPage("/Jn_4.1.html"));

  // Text that is no reference: the error page, the typed text escaped, chapter buttons on.
  TypeReference("<i>xyzzy</i>");
  ASSERT_TRUE(
      WaitUntil([&] { return PageText().find("wasn't able to understand") != std::string::npos; }));
  EXPECT_NE(PageText().find("<i>xyzzy</i>"), std::string::npos) << "shown as text, not markup";
  EXPECT_TRUE(frame_->Button(tbNext)->IsEnabled());
  EXPECT_TRUE(boxes_->Boxes.empty()) << boxes_->Boxes[0].Text;

  // Home shows the welcome page again.
  Click(tbHome);
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  EXPECT_EQ(frame_->GetTitle(), "Reader by Quenwick");

  // Closing the window deletes the page folder and all its files.
  ASSERT_TRUE(fs::exists(pageDir));
  CloseFrame();
  EXPECT_FALSE(fs::exists(pageDir));
}

TEST_F(ReaderWindowTest, WithoutIntroTheStartLocationShowsAtOnceAndHomeIsHidden) {
  Open({"Intro="});
  ASSERT_TRUE(WaitForPage("/Jn_1.1.html"));
  EXPECT_EQ(frame_->GetTitle(), "Vellumark Reader - King James Version");
  EXPECT_FALSE(frame_->Button(tbHome)->IsShown());
  EXPECT_FALSE(frame_->HomeDivider()->IsShown());
  EXPECT_TRUE(frame_->Button(tbNext)->IsEnabled());
  // Prev from the first chapter of John steps back into the last of Luke.
  Click(tbPrev);
  ASSERT_TRUE(WaitForPage("/Lk_24.1.html"));
  EXPECT_EQ(NavigatorText(), "Luke 24:1");
}

TEST_F(ReaderWindowTest, KeysOfTheWindowReachItFromThePage) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));

  // Real key presses with the focus in the page: Alt+Left goes back, Alt+Right forward.
  wxUIActionSimulator sim;
  const wxRect pane = View()->GetScreenRect();
  sim.MouseMove(pane.GetLeft() + pane.GetWidth() / 2, pane.GetTop() + pane.GetHeight() / 2);
  Pump(30);
  sim.MouseClick();
  Pump(100);
  sim.Char(WXK_LEFT, wxMOD_ALT);
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  ASSERT_TRUE(WaitUntil([&] { return frame_->Button(tbForward)->IsEnabled(); }));
  sim.Char(WXK_RIGHT, wxMOD_ALT);
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  EXPECT_EQ(NavigatorText(), "John 3:16");

  // Ctrl+L puts the focus into the navigator with all of its text selected.
  sim.Char('L', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] {
    long from = 0, to = 0;
    frame_->NavigatorBox()->GetTextCtrl()->GetSelection(&from, &to);
    return from == 0 && to == static_cast<long>(NavigatorText().size());
  }));

  // F1 shows the help contents.
  sim.Char(WXK_F1);
  ASSERT_TRUE(WaitForPage("/Help/index.html"));
}

// The navigator suggests as the user types, from the books the open Bible has and their verse
// counts; Down and Enter open the verse chosen.
TEST_F(ReaderWindowTest, NavigatorSuggestsAsOneTypesAndOpensTheChosenVerse) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TScriptureCombo* box = frame_->NavigatorBox();
  wxUIActionSimulator sim;
  const wxRect field = box->GetScreenRect();
  sim.MouseMove(field.x + 10, field.y + field.height / 2);
  Pump(30);
  sim.MouseClick();
  ASSERT_TRUE(WaitUntil([&] { return box->GetTextCtrl()->HasFocus(); }));
  Pump(100);
  auto shown = [&] {
    std::vector<std::string> texts;
    for (const TEntrySuggestion& item : box->Suggestions().Items()) texts.push_back(item.Text);
    return texts;
  };

  // "John 3:" lists the 36 verses of the chapter; narrowing to 3:16 and taking it opens it.
  sim.Text("John 3:");
  ASSERT_TRUE(WaitUntil([&] { return box->Suggestions().Items().size() == 36u; }));
  EXPECT_EQ(shown().back(), "John 3:36");
  SaveScreenshot(&box->Suggestions(), "navigator-suggestions");
  sim.Text("16");
  ASSERT_TRUE(WaitUntil([&] { return shown() == std::vector<std::string>{"John 3:16"}; }));
  sim.Char(WXK_DOWN);
  ASSERT_TRUE(WaitUntil([&] { return box->Suggestions().Highlight() == 0; }));
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  EXPECT_EQ(NavigatorText(), "John 3:16");
  EXPECT_FALSE(box->SuggestionsShown());
  EXPECT_NE(PageText().find("For God so loved the world"), std::string::npos);

  // With the Bible open its books are offered: the KJV has no Maccabees and no Prayer of
  // Manasseh.
  sim.MouseMove(field.x + 10, field.y + field.height / 2);
  Pump(30);
  sim.MouseClick();
  ASSERT_TRUE(WaitUntil([&] { return box->GetTextCtrl()->HasFocus(); }));
  Pump(100);  // the click's button release places the caret
  box->SelectAll();
  sim.Text("ma");
  ASSERT_TRUE(WaitUntil([&] { return box->SuggestionsShown() && box->GetText() == "ma"; }))
      << box->GetText() << " shown " << box->SuggestionsShown();
  EXPECT_EQ(shown(), (std::vector<std::string>{"Malachi", "Mark", "Matthew"}));
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !box->SuggestionsShown(); }));

  // An unknown book word is no reference: the error page, not a verse of John.
  TypeReference("xyz 9:9");
  ASSERT_TRUE(WaitUntil([&] { return PageText().find("xyz 9:9") != std::string::npos; }));
  EXPECT_EQ(Url().find("/Jn_9"), std::string::npos);
}

TEST_F(ReaderWindowTest, FailedStartUpShowsTheErrorPageAndTheMenusStillWork) {
  Open({"BookID="}, "BookID=nonsense\n");
  ASSERT_TRUE(WaitUntil(
      [&] { return PageText().find("Invalid Book ID in config file.") != std::string::npos; }));
  EXPECT_EQ(Logic().State, mwsFailed);
  EXPECT_FALSE(frame_->Button(tbPrev)->IsEnabled());

  // Typing a reference changes nothing; Help > Contents still shows the help page.
  TypeReference("jn 3:16");
  Pump(100);
  EXPECT_NE(PageText().find("Invalid Book ID in config file."), std::string::npos);
  ASSERT_NE(frame_->HelpContentsItem(), nullptr);
  wxCommandEvent contents(wxEVT_MENU, frame_->HelpContentsItem()->GetId());
  frame_->ProcessWindowEvent(contents);
  ASSERT_TRUE(WaitForPage("/Help/index.html"));

  // File > Exit closes the window and removes its page folder.
  const fs::path pageDir = Logic().PageDir;
  wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
  frame_->ProcessWindowEvent(exit);
  frame_ = nullptr;
  Pump(50);
  EXPECT_FALSE(fs::exists(pageDir));
}

TEST_F(ReaderWindowTest, ErrorsReachingTheWindowAreShownAndItStaysOpen) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  // The page folder vanishes behind the window's back: writing the chapter page fails.
  fs::remove_all(Logic().PageDir);
  TypeReference("jn 3:16");
  ASSERT_EQ(boxes_->Boxes.size(), 1u);
  EXPECT_EQ(boxes_->Boxes[0].Kind, TRecordingUIServices::bkError);
  EXPECT_TRUE(frame_->IsShown());
  EXPECT_TRUE(View()->IsShown()) << "the pane is shown again after the failure";
}

// A closed window waits for wx to delete it, which wx may do in any event loop, the wait of a
// script call among them: a timer of the search or the pop-ups firing meanwhile starts no work
// that such a wait could free the window under.
TEST_F(ReaderWindowTest, AClosedWindowStartsNoMoreWork) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TMainFrame* frame = frame_;
  bool destroyed = false;
  frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == frame) destroyed = true;
    event.Skip();
  });
  frame->Close(true);
  frame_ = nullptr;
  ASSERT_FALSE(destroyed) << "deleted only once the event loop is idle";
  bool ran = false;
  EXPECT_FALSE(frame->Guarded([&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(WaitUntil([&] { return destroyed; }));
}

// The program itself: started in a folder of its own, it finds its configuration beside the
// executable, shows the first chapter, and leaves no page folder behind when it closes.
TEST(ReaderProgram, StartsFromItsOwnFolderAndCleansUpOnExit) {
  TTempFolder program;
  const fs::path exe = DistDir() / "vellumark-reader";
  ASSERT_TRUE(fs::exists(exe));
  MakeProgramFolder(program.Path, {"Intro="});
  fs::copy_file(exe, program.Path / "vellumark-reader");
  TReaderProcess run;
  std::string output;
  EXPECT_EQ(
      run.RunToEnd(program.Path / "vellumark-reader", {}, {"VM_STARTUP_TRACE=quit"}, output, 30000),
      0)
      << output;
  EXPECT_NE(output.find("vellumark-reader: first chapter complete at "), std::string::npos)
      << output;
  EXPECT_TRUE(fs::is_empty(run.Temp())) << "the page folder is removed at exit";
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
