// The reader program as a process of its own, each run in folders of its own (ReaderProcess.h),
// without a session bus and under one of its own: every way of closing ends it within a moment
// with no input after it, its page folder gone and nothing it started left running, and a fresh
// HOME holds nothing of WebKit's afterwards; its command line; a second launch handing its
// reference to the window already open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/uiaction.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/ReaderFixture.h"
#include "e2e/ReaderProcess.h"

// Xlib's macros (None, Bool, Status) come after every other header.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace vm::e2e {
namespace {

constexpr const char* kFirstChapter = "vellumark-reader: first chapter complete at ";
// How long a way of closing may take to end the program.
constexpr int kEndWithinMs = 5000;

// A program folder over the sample distribution with a copy of the program in it, so that the
// program finds its configuration beside it. Without `intro` the configuration names no welcome
// page: the first chapter shows at once. `prepare` changes the folder before the copy is made.
fs::path ProgramCopy(const fs::path& folder, bool intro = false,
                     const std::function<void(const fs::path&)>& prepare = {}) {
  if (prepare) prepare(folder);
  MakeProgramFolder(folder,
                    intro ? std::vector<std::string>{} : std::vector<std::string>{"Intro="});
  fs::copy_file(DistDir() / "vellumark-reader", folder / "vellumark-reader");
  return folder / "vellumark-reader";
}

// The one page folder the run made under its TMPDIR; empty when there is none.
fs::path PageFolder(TReaderProcess& run) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(run.Temp(), error))
    if (entry.is_directory()) return entry.path();
  return {};
}

// After the program ended with `code`: it ended well, its page folder is gone, nothing it
// started still runs, it started no session bus, and HOME holds nothing but the program's own
// documented files.
void ExpectNothingLeft(TReaderProcess& run, int code) {
  EXPECT_EQ(code, 0) << run.Output();
  EXPECT_TRUE(fs::is_empty(run.Temp())) << "the page folder is removed";
  EXPECT_TRUE(run.WaitForNoLeftovers()) << "still running:\n" << run.LeftoverNames();
  EXPECT_EQ(run.BusLaunches(), "") << "a session bus was started";
  for (const std::string& file : run.HomeFiles()) {
    const bool own = file.rfind(".local/state/vellumark/", 0) == 0 ||
                     file.rfind(".local/share/vellumark/", 0) == 0 ||
                     file.rfind(".config/vellumark/", 0) == 0;
    EXPECT_TRUE(own) << "written into HOME: " << file;
  }
}

// Signals the reader of `run` and expects it to end within the moment, with nothing left.
void ExpectSignalEndsIt(TReaderProcess& run, int signal) {
  const pid_t reader = run.ReaderPid();
  ASSERT_GT(reader, 0);
  ASSERT_EQ(kill(reader, signal), 0);
  int code = -1;
  ASSERT_TRUE(run.WaitForEnd(kEndWithinMs, code)) << "still running after the signal";
  ExpectNothingLeft(run, code);
}

const char* BusName(bool bus) { return bus ? "under dbus-run-session" : "without a session bus"; }

TEST(ReaderProgram, StopSignalsEndAnIdleWindowWithNothingLeft) {
  for (bool bus : {false, true}) {
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(BusName(bus)) + ", " + strsignal(signal));
      TTempFolder program;
      TReaderProcess run(bus);
      run.Start(ProgramCopy(program.Path));
      ASSERT_TRUE(run.WaitForOutput(kFirstChapter)) << run.Output();
      EXPECT_FALSE(fs::is_empty(run.Temp())) << "the page folder while the window is open";
      // Nothing else would wake the event loop: the signal alone has to.
      ASSERT_TRUE(run.WaitUntilIdle());
      ExpectSignalEndsIt(run, signal);
    }
  }
}

// The chapter page's book style sheet is a named pipe that nobody writes: the page load waits for
// it for as long as the test likes, and the test knows the load is under way when the program
// opens the pipe.
TEST(ReaderProgram, SigtermWhileAPageLoadsEndsIt) {
  for (bool bus : {false, true}) {
    SCOPED_TRACE(BusName(bus));
    TTempFolder program;
    const fs::path exe = ProgramCopy(program.Path, false, [](const fs::path& folder) {
      fs::create_directories(folder / "Library" / "Linked");
      for (const auto& entry : fs::directory_iterator(DistDir() / "Library"))
        if (entry.path().filename() != "Linked")
          fs::create_symlink(entry.path(), folder / "Library" / entry.path().filename());
      for (const auto& entry : fs::directory_iterator(DistDir() / "Library" / "Linked"))
        if (entry.path().filename() != "bible.css")
          fs::create_symlink(entry.path(), folder / "Library" / "Linked" / entry.path().filename());
      ASSERT_EQ(mkfifo((folder / "Library" / "Linked" / "bible.css").c_str(), 0600), 0);
    });
    TReaderProcess run(bus);
    run.Start(exe);
    const std::string pipe = (program.Path / "Library" / "Linked" / "bible.css").string();
    int writer = -1;
    ASSERT_TRUE(WaitUntil(
        [&] { return (writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
        30000))
        << "the chapter page never asked for its style sheet\n"
        << run.Output();
    EXPECT_EQ(run.Output().find(kFirstChapter), std::string::npos) << "the page is still loading";
    ExpectSignalEndsIt(run, SIGTERM);
    close(writer);
  }
}

// ---- under a window manager ----

// The X display the test runs on, as Xlib sees it.
Display* TestDisplay() { return gdk_x11_get_default_xdisplay(); }

bool WindowManagerRuns() {
  Display* display = TestDisplay();
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      count == 1;
  if (data) XFree(data);
  return found;
}

// The top-level window whose _NET_WM_PID is `pid`, searched from `window` down; None when there is
// none.
Window WindowOfProcess(Display* display, Window window, pid_t pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    const bool match = count == 1 && static_cast<pid_t>(*reinterpret_cast<long*>(data)) == pid;
    XFree(data);
    if (match) return window;
  }
  Window root = None, parent = None, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &n)) return None;
  Window found = None;
  for (unsigned int i = 0; i < n && found == None; ++i)
    found = WindowOfProcess(display, children[i], pid);
  if (children) XFree(children);
  return found;
}

// The rectangle, in root coordinates, of the window manager's frame around `client`.
wxRect FrameOf(Display* display, Window client) {
  Window window = client;
  for (;;) {
    Window root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &n)) break;
    if (children) XFree(children);
    if (parent == root || parent == None) break;
    window = parent;
  }
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  return wxRect(attributes.x, attributes.y, attributes.width, attributes.height);
}

// openbox (from Debian) on the test's display, in folders of its own, for as long as it lives.
struct TWindowManager {
  TReaderProcess Run;
  TWindowManager() {
    Run.Start("openbox", {"--sm-disable"});
    started = WaitUntil([] { return WindowManagerRuns(); });
  }
  bool started = false;
};

TEST(ReaderProgram, TheCloseButtonAndCtrlQEndItUnderAWindowManager) {
  TWindowManager manager;
  ASSERT_TRUE(manager.started) << manager.Run.Output();
  for (bool bus : {false, true}) {
    for (bool button : {true, false}) {
      SCOPED_TRACE(std::string(BusName(bus)) + (button ? ", the close button" : ", Ctrl+Q"));
      TTempFolder program;
      TReaderProcess run(bus);
      run.Start(ProgramCopy(program.Path));
      ASSERT_TRUE(run.WaitForOutput(kFirstChapter)) << run.Output();
      Display* display = TestDisplay();
      Window client = None;
      ASSERT_TRUE(WaitUntil([&] {
        return (client = WindowOfProcess(display, DefaultRootWindow(display), run.ReaderPid())) !=
               None;
      }));
      const wxRect frame = FrameOf(display, client);
      Window root = None;
      int clientX = 0, clientY = 0;
      unsigned int width = 0, height = 0, border = 0, depth = 0;
      XGetGeometry(display, client, &root, &clientX, &clientY, &width, &height, &border, &depth);
      Window child = None;
      XTranslateCoordinates(display, client, root, 0, 0, &clientX, &clientY, &child);
      const int titleHeight = clientY - frame.GetTop();
      ASSERT_GT(titleHeight, 8) << "a frame with a title bar";
      wxUIActionSimulator sim;
      if (button) {
        // The close button is the right-most one of the title bar.
        sim.MouseMove(frame.GetRight() - titleHeight / 2, frame.GetTop() + titleHeight / 2);
        Pump(50);
        sim.MouseClick();
      } else {
        // A click into the window gives it the keyboard's focus.
        sim.MouseMove(clientX + static_cast<int>(width) / 2,
                      clientY + static_cast<int>(height) / 2);
        Pump(50);
        sim.MouseClick();
        Pump(200);
        sim.Char('q', wxMOD_CONTROL);
      }
      int code = -1;
      ASSERT_TRUE(run.WaitForEnd(kEndWithinMs, code)) << "still running after the close";
      ExpectNothingLeft(run, code);
    }
  }
}

// ---- the command line ----

TEST(ReaderProgram, RefusesOptionsItDoesNotTakeAndListsThoseItTakes) {
  TTempFolder program;
  const fs::path exe = ProgramCopy(program.Path);
  TReaderProcess run;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--bogus"}, {"John 3:16", "-x"}}) {
    SCOPED_TRACE(args[0]);
    std::string output;
    EXPECT_EQ(run.RunToEnd(exe, args, {}, output), 2);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(output.rfind("vellumark-reader: unknown option '", 0), 0u) << output;
  }
  std::string help;
  EXPECT_EQ(run.RunToEnd(exe, {"--help"}, {}, help), 0);
  for (const char* word : {"[-nodups] [REFERENCE]", "-nodups", "--help", "--version"})
    EXPECT_NE(help.find(word), std::string::npos) << word << "\n" << help;
  EXPECT_TRUE(fs::is_empty(run.Temp())) << "no window was opened";
}

// A reference opens the window there instead of the welcome page; the library's switch beside
// it is no part of it.
TEST(ReaderProgram, AReferenceOnTheCommandLineOpensThere) {
  TTempFolder program;
  TReaderProcess run;
  run.Start(ProgramCopy(program.Path, true), {"-nodups", "Ps", "23:1"});
  // The welcome page would show no chapter: a chapter is the reference's.
  ASSERT_TRUE(run.WaitForOutput(kFirstChapter)) << run.Output();
  const fs::path pages = PageFolder(run);
  EXPECT_TRUE(fs::is_regular_file(pages / "Ps_23.1.html"));
  ExpectSignalEndsIt(run, SIGTERM);
}

// The desktop entry takes what a launcher hands it: a reference given to it opens there.
TEST(ReaderProgram, TheDesktopEntryPassesAReferenceThrough) {
  TTempFolder program;
  TReaderProcess run;
  const fs::path exe = ProgramCopy(program.Path);
  fs::create_symlink(exe, run.Bin() / "vellumark-reader");
  std::string output;
  ASSERT_EQ(run.RunToEnd("gio", {"launch", VM_DESKTOP_ENTRY, "Ps 23:1"}, {}, output), 0) << output;
  ASSERT_TRUE(WaitUntil([&] { return fs::is_regular_file(PageFolder(run) / "Ps_23.1.html"); }))
      << "the launched window shows the reference";
  const pid_t reader = run.ProcessOf(exe);
  ASSERT_GT(reader, 0);
  kill(reader, SIGTERM);
  EXPECT_TRUE(run.WaitForNoLeftovers()) << run.LeftoverNames();
  EXPECT_TRUE(fs::is_empty(run.Temp()));
}

// A second launch hands its reference to the window already open for the same program folder,
// which shows it; it opens no window and makes no page folder of its own.
TEST(ReaderProgram, ASecondLaunchShowsItsReferenceInTheFirstWindow) {
  for (bool bus : {false, true}) {
    SCOPED_TRACE(BusName(bus));
    TTempFolder program;
    const fs::path exe = ProgramCopy(program.Path);
    TReaderProcess run(bus);
    run.Start(exe);
    ASSERT_TRUE(run.WaitForOutput(kFirstChapter)) << run.Output();
    const fs::path pages = PageFolder(run);
    std::vector<std::string> extra;
    if (bus) extra.push_back(run.BusAddressEntry());
    std::string output;
    EXPECT_EQ(run.RunToEnd(exe, {"Ps 23:1"}, extra, output), 0) << output;
    EXPECT_TRUE(WaitUntil([&] { return fs::is_regular_file(pages / "Ps_23.1.html"); }))
        << "the first window shows the reference";
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(run.Temp())) folders += entry.is_directory();
    EXPECT_EQ(folders, 1) << "the second launch made no page folder";
    ExpectSignalEndsIt(run, SIGTERM);
  }
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
