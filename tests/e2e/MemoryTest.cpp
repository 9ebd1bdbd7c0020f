// What the reader remembers between runs on the sample distribution ([General] RememberReader=1):
// the place after Ctrl+Q and after SIGTERM, the display options, a bookmark made with Ctrl+D,
// the history lists of Back and Forward, and the switch at 0. Every test runs with a home of its
// own (RunWindowTests); the distribution's files are never written.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/display.h>

#include <cstring>

#include "app/shell/PageFiles.h"
#include "app/shell/memory/Bookmarks.h"
#include "app/shell/memory/ReaderMemory.h"
#include "app/shell/memory/wx/BookmarksUi.h"
#include "app/shell/wx/ImageButtons.h"
#include "e2e/ReaderFixture.h"
#include "support/ToolRunner.h"

extern char** environ;

namespace vm::e2e {
namespace {

std::string StateFolder() { return std::string(std::getenv("XDG_STATE_HOME")) + "/vellumark/"; }

// The sample's place file in this test's home.
fs::path PlaceFile() { return fs::path(StateFolder()) / "1-1-KJV.place"; }

class MemoryTest : public TReaderWindowFixture {
 protected:
  // Closes the window as Ctrl+Q pressed in the page does, and waits until it is gone.
  void QuitWithCtrlQ() {
    bool gone = false;
    frame_->Bind(wxEVT_DESTROY, [&gone, this](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == frame_) gone = true;
      event.Skip();
    });
    ClickIntoPage();
    wxUIActionSimulator().Char('q', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return gone; })) << "Ctrl+Q closes the window";
    frame_ = nullptr;
    Pump(30);
  }
  // A new window on the same program folder.
  void Reopen() {
    frame_ = new TMainFrame(boxes_);
    frame_->Show();
    frame_->Start((folder_.Path / "vellumark-reader").string());
    ASSERT_TRUE(WaitUntil([&] { return frame_->IsShownOnScreen(); }));
  }
  static std::string PageOf(TVerseRef ref) { return PageFileName(ref); }
  std::string StatusText() { return frame_->GetStatusBar()->GetStatusText().utf8_string(); }
  bool JesusWordsRed() {
    return Script("getComputedStyle(document.querySelector('.JesusWords')).color") ==
           "rgb(255, 0, 0)";
  }
};

TEST_F(MemoryTest, PlaceAndOptionsComeBackAfterCtrlQAndTheDistributionIsUnchanged) {
  Open();
  const std::string before = Checksums(folder_.Path);
  ASSERT_TRUE(WaitForPage("/Data/welcome.html")) << "nothing remembered in a new home";
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage(PageOf(MakeVerseRef(43, 3, 16))));
  ASSERT_TRUE(JesusWordsRed());
  frame_->Button(tbRedWords)->Click();
  frame_->Button(tbParagraph)->Click();
  frame_->ChooseTextSize(4);
  ASSERT_FALSE(JesusWordsRed());
  // The new layout moved the verses: the place is the one in the middle of the view now.
  Pump(200);
  const TVerseRef centred = frame_->Features().ReaderMemory->VerseOnShow();
  ASSERT_EQ(RefChapter(centred), 3);
  QuitWithCtrlQ();
  const std::string place = ReadFile(PlaceFile());
  EXPECT_NE(place.find("place\t" + UserRefText(centred) + "\t\t\n"), std::string::npos) << place;

  Reopen();
  ASSERT_TRUE(WaitForPage(PageOf(centred))) << Url();
  EXPECT_EQ(NavigatorText(), FormatVerseRef(centred, bnsFull));
  const std::vector<int> g = VerseGeometry();
  EXPECT_NEAR(g[0] + (g[1] - g[0]) / 2, g[2] / 2, 30) << "the verse centred again";
  EXPECT_FALSE(JesusWordsRed()) << "the words of Jesus are no longer red";
  EXPECT_FALSE(frame_->Button(tbRedWords)->IsDown());
  EXPECT_FALSE(frame_->Button(tbParagraph)->IsDown());
  EXPECT_EQ(Number("document.querySelectorAll('link[href*=\"verse.css\"]').length"), 1);
  EXPECT_EQ(frame_->Browser().TextSize(), 4);
  Pump(500);
  SaveScreenshot(frame_, "memory-restored-john3");
  // Home still shows the welcome page.
  frame_->RunCommand(fcHome);
  EXPECT_TRUE(WaitForPage("/Data/welcome.html"));
  EXPECT_TRUE(boxes_->Boxes.empty());
  CloseFrame();
  EXPECT_EQ(Checksums(folder_.Path), before) << "the distribution's files are never written";
}

// Scrolled by hand, the chapter opens again at the verse that was in the middle of the view.
TEST_F(MemoryTest, APageScrolledByHandOpensAtTheVerseInTheMiddle) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:1");
  ASSERT_TRUE(WaitForPage(PageOf(MakeVerseRef(43, 3, 1))));
  Script("window.scrollBy(0, 700)");
  TVerseRef centred = 0;
  ASSERT_TRUE(WaitUntil([&] {
    centred = frame_->Features().ReaderMemory->VerseOnShow();
    return RefVerse(centred) > 3;
  }));
  Pump(200);  // the page's scroll event reaches the window
  CloseFrame();
  Reopen();
  ASSERT_TRUE(WaitForPage(PageOf(centred))) << Url();
  EXPECT_EQ(NavigatorText(), FormatVerseRef(centred, bnsFull));
}

TEST_F(MemoryTest, ABookmarkMadeWithCtrlDIsInTheMenuAfterARestart) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  ASSERT_NE(frame_->BookmarksMenu(), nullptr);
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuLabelText(2), "Bookmarks");
  TypeReference("rom 8:28");
  ASSERT_TRUE(WaitForPage(PageOf(MakeVerseRef(45, 8, 28))));
  ClickIntoPage();
  wxUIActionSimulator().Char('d', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] { return StatusText() == "Bookmark added: Romans 8:28"; }))
      << StatusText();
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage(PageOf(MakeVerseRef(43, 3, 16))));
  CloseFrame();

  Reopen();
  ASSERT_TRUE(WaitForPage(PageOf(MakeVerseRef(43, 3, 16))));
  TBookmarksMenu* menu = frame_->BookmarksMenu();
  ASSERT_NE(menu, nullptr);
  menu->Fill();
  ASSERT_EQ(menu->Ids().size(), 1u);
  const wxMenuItem* entry = menu->FindItemByPosition(menu->GetMenuItemCount() - 1);
  EXPECT_EQ(entry->GetItemLabelText().utf8_string(),
            "Romans 8:28 - And we know that all things work together...");
  menu->Choose(0);
  ASSERT_TRUE(WaitForPage(PageOf(MakeVerseRef(45, 8, 28))));
  EXPECT_EQ(NavigatorText(), "Romans 8:28");

  // The manager renames and deletes; the menu follows.
  TBookmarksDialog manager(frame_, *frame_->Features().Bookmarks,
                           [](const std::function<void()>& a) { a(); });
  ASSERT_EQ(manager.List()->GetCount(), 1u);
  manager.Show();
  SaveScreenshot(&manager, "memory-bookmarks-manager");
  manager.RenameSelected("All things");
  EXPECT_EQ(manager.List()->GetString(0).utf8_string(),
            "All things - And we know that all things work together...");
  menu->Fill();
  EXPECT_EQ(menu->FindItemByPosition(menu->GetMenuItemCount() - 1)->GetItemLabelText(),
            manager.List()->GetString(0));
  manager.DeleteSelected();
  EXPECT_EQ(manager.List()->GetCount(), 0u);
  menu->Fill();
  EXPECT_TRUE(menu->Ids().empty());
}

TEST_F(MemoryTest, BackAndForwardListThePlacesAndStepThere) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  const std::pair<const char*, TVerseRef> places[] = {{"jn 3:16", MakeVerseRef(43, 3, 16)},
                                                      {"rom 8:28", MakeVerseRef(45, 8, 28)},
                                                      {"ps 23:1", MakeVerseRef(19, 23, 1)}};
  for (const auto& [typed, ref] : places) {
    TypeReference(typed);
    ASSERT_TRUE(WaitForPage(PageOf(ref))) << typed;
  }
  std::unique_ptr<wxMenu> back(frame_->CreateHistoryMenu(-1));
  ASSERT_EQ(back->GetMenuItemCount(), 3u);
  EXPECT_EQ(back->FindItemByPosition(0)->GetItemLabelText(), "Romans 8:28");
  EXPECT_EQ(back->FindItemByPosition(1)->GetItemLabelText(), "John 3:16");
  wxCommandEvent choose(wxEVT_MENU, back->FindItemByPosition(1)->GetId());
  back->ProcessEvent(choose);
  ASSERT_TRUE(WaitForPage(PageOf(MakeVerseRef(43, 3, 16))));
  EXPECT_EQ(NavigatorText(), "John 3:16");
  std::unique_ptr<wxMenu> forward(frame_->CreateHistoryMenu(+1));
  ASSERT_EQ(forward->GetMenuItemCount(), 2u);
  EXPECT_EQ(forward->FindItemByPosition(1)->GetItemLabelText(),
            FormatVerseRef(MakeVerseRef(19, 23, 1), bnsFull));
}

TEST_F(MemoryTest, TheSwitchAtZeroRemembersNothing) {
  Open({"Caption=", "RememberReader="}, "RememberReader=0\n");
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  EXPECT_EQ(frame_->BookmarksMenu(), nullptr);
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuCount(), 5u) << "File, Edit, View, Links, Help";
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage(PageOf(MakeVerseRef(43, 3, 16))));
  frame_->ChooseTextSize(0);
  frame_->RunCommand(fcAddBookmark);
  CloseFrame();
  Reopen();
  EXPECT_TRUE(WaitForPage("/Data/welcome.html"));
  EXPECT_EQ(frame_->Browser().TextSize(), TEXTSIZE_MEDIUM);
  std::error_code error;
  EXPECT_TRUE(fs::is_empty(std::getenv("HOME"), error)) << "nothing written to the user's folders";
}

// The program as a process: it opens where it was left (the sample has a welcome page, so a first
// chapter at start is the remembered place), and a SIGTERM still writes what it keeps at exit.
TEST_F(MemoryTest, TheProgramKeepsItsPlaceAndOptionsThroughSigterm) {
  MakeProgramFolder(folder_.Path, {});
  fs::copy_file(DistDir() / "vellumark-reader", folder_.Path / "vellumark-reader");
  const std::string before = Checksums(folder_.Path);
  fs::create_directories(StateFolder());
  std::ofstream(PlaceFile()) << "vellumark-reader place 1\nplace\tJn 3:16\t\t\n";

  const std::string exe = (folder_.Path / "vellumark-reader").string();
  TTempFolder temp;
  std::vector<std::string> env{"TMPDIR=" + temp.Path.string(), "VM_STARTUP_TRACE=1"};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "VM_STARTUP_TRACE=", 17) != 0)
      env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  struct TReap {
    pid_t Pid;
    int Fd;
    ~TReap() {
      if (Pid > 0 && waitpid(Pid, nullptr, WNOHANG) == 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
      }
      close(Fd);
    }
  } reap{pid, out[0]};
  std::string output;
  char buffer[512];
  for (ssize_t n; output.find("first chapter complete") == std::string::npos &&
                  (n = read(out[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(n));
  ASSERT_NE(output.find("first chapter complete"), std::string::npos)
      << "the remembered chapter, not the welcome page: " << output;

  // The program's window is centred on the screen (no window manager): a click into its page
  // gives it the keys. Larger text, then the next chapter.
  wxUIActionSimulator sim;
  const wxRect area = wxDisplay(0u).GetClientArea();
  sim.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
  Pump(50);
  sim.MouseClick();
  Pump(200);
  sim.Char('=', wxMOD_CONTROL);
  Pump(200);
  sim.Char(WXK_PAGEDOWN, wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil(
      [&] { return ReadFile(PlaceFile()).find("place\tJn 4:1\t") != std::string::npos; }, 20000))
      << "the place is written as it changes: " << ReadFile(PlaceFile());

  kill(pid, SIGTERM);
  // Shut-down runs on the signal and writes the options, which only shut-down writes.
  EXPECT_TRUE(WaitUntil(
      [&] { return ReadFile(PlaceFile()).find("textsize\t3\n") != std::string::npos; }, 20000))
      << "written at the SIGTERM: " << ReadFile(PlaceFile());
  // The closed window's process ends once its event loop runs again; on this display a pointer
  // move gives it an event when it waits for one.
  int status = -1;
  int nudge = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (++nudge % 100 == 0) sim.MouseMove(area.GetLeft() + nudge % 7, area.GetTop() + 1);
        return waitpid(pid, &status, WNOHANG) == pid;
      },
      20000))
      << "the program ends on SIGTERM";
  reap.Pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string place = ReadFile(PlaceFile());
  EXPECT_NE(place.find("place\tJn 4:1\t\t\n"), std::string::npos) << place;

  // A window on the same folder opens there, with the larger text.
  Reopen();
  ASSERT_TRUE(WaitForPage(PageOf(MakeVerseRef(43, 4, 1))));
  EXPECT_EQ(frame_->Browser().TextSize(), 3);
  CloseFrame();
  EXPECT_EQ(Checksums(folder_.Path), before);
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
