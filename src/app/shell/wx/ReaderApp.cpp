// The program: prepares WebKit's environment, creates the main window on the program's own
// folder (the folder of the executable, where its ".ini", Data/, Help/ and Library/ live) and runs
// the message loop until the window closes.
//
// Start-up avoids two costs that buy nothing on the machines where they arise (each only when the
// user did not set the variable): GTK's GL probe of the display, which loads the GL driver, when
// WebKit's compositing is off (nothing in this process then draws with GL); and the
// accessibility bridge when there is no session bus to find the accessibility bus on, where it
// would try to start one (dbus-launch) and fail.
//
// SIGTERM, SIGINT and SIGHUP (a logout) close the window the normal way, so that shut-down runs
// and the page folder goes; they are taken in the event loop, not in a signal handler.
//
// VM_STARTUP_TRACE=1 writes a time stamp to stderr when the first chapter page has loaded;
// VM_STARTUP_TRACE=quit also closes the window then (start-up measurements).
#include <glib-unix.h>
#include <signal.h>
#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Version.h"
#include "app/BookReading/SetReaders.h"
#include "app/shell/Config.h"
#include "app/shell/wx/MainFrame.h"
#include "app/shell/wx/WebViewBrowser.h"

namespace vm {
namespace {

constexpr const char* kReaderUsage =
    "usage: vellumark-reader [-nodups]\n"
    "\n"
    "Opens the reader window on the Bible that vellumark-reader.ini beside the program names,\n"
    "with the publisher's pages of Data/ and Help/ and the books of Library/ in the same folder.\n"
    "\n"
    "options:\n"
    "  -nodups      drop duplicate book packages without showing a message\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "The command-line companion, vellumark, reads the same books without a window.\n";

// --help and --version are answered before any window or display is touched; 0 when neither is
// given (the window starts).
int AnswerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kReaderUsage, stdout);
      return 1;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("vellumark-reader %s\n", VM_VERSION);
      return 1;
    }
  }
  return 0;
}

bool IsSet(const char* name) { return std::getenv(name) != nullptr; }

void PrepareStartupEnvironment() {
  const char* compositingOff = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  if (!IsSet("GDK_GL") && compositingOff != nullptr && std::strcmp(compositingOff, "0") != 0)
    setenv("GDK_GL", "disable", 0);
  if (!IsSet("NO_AT_BRIDGE") && !IsSet("DBUS_SESSION_BUS_ADDRESS")) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    const bool userBus = runtime != nullptr && *runtime != '\0' &&
                         std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
    if (!userBus) setenv("NO_AT_BRIDGE", "1", 0);
  }
}

// The running executable's path: the program folder is where the binary really is, whatever
// path or link started it.
std::string ProgramPath(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0, error);
  return self.string();
}

// The application icon shipped beside the program (images/), at the sizes window lists ask for;
// an empty bundle when the file is missing.
wxIconBundle ProgramIcons(const std::string& programPath) {
  wxIconBundle icons;
  const std::string svg =
      std::filesystem::path(programPath).parent_path().string() + "/images/vellumark-reader.svg";
  std::error_code error;
  if (!std::filesystem::is_regular_file(svg, error)) return icons;
  wxBitmapBundle bundle = wxBitmapBundle::FromSVGFile(svg, wxSize(128, 128));
  if (!bundle.IsOk()) return icons;
  for (int size : {16, 24, 32, 48, 64, 128}) icons.AddIcon(bundle.GetIcon(wxSize(size, size)));
  return icons;
}

// The window a stop signal closes; once it is gone the signal ends the event loop.
wxWeakRef<TMainFrame> gSignalledFrame;

gboolean OnStopSignal(gpointer) {
  if (gSignalledFrame)
    gSignalledFrame->Close();  // vetoed while a page loads, then carried out after it
  else if (wxTheApp)
    wxTheApp->ExitMainLoop();
  return G_SOURCE_CONTINUE;
}

class TReaderApp : public wxApp {
 public:
  bool OnInit() override {
    SetAppName("vellumark-reader");
    SetAppDisplayName(kAppTitle);
    wxInitAllImageHandlers();
    auto* frame = new TMainFrame();
    const char* trace = std::getenv("VM_STARTUP_TRACE");
    if (trace != nullptr && *trace != '\0' && std::strcmp(trace, "0") != 0)
      frame->SetStartupTrace(true, std::strcmp(trace, "quit") == 0);
    std::vector<std::string> commandLine;
    for (int i = 1; i < argc; ++i) commandLine.push_back(argv[i].utf8_string());
    const std::string programPath = ProgramPath(argc > 0 ? argv[0].utf8_string().c_str() : "");
    frame->SetIcons(ProgramIcons(programPath));
    gSignalledFrame = frame;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, OnStopSignal, nullptr);
    frame->Show();
    frame->Start(programPath, std::move(commandLine));
    return true;
  }

  // The general error handler: any error that reaches the message loop is shown, and the
  // program goes on.
  bool OnExceptionInMainLoop() override {
    try {
      throw;
    } catch (const std::exception& error) {
      wxMessageBox(wxString::FromUTF8(error.what()), GetAppDisplayName(), wxOK | wxICON_ERROR);
    } catch (...) {
      wxMessageBox("An unknown error occurred.", GetAppDisplayName(), wxOK | wxICON_ERROR);
    }
    return true;
  }

  void OnUnhandledException() override {}
};

}  // namespace
}  // namespace vm

int main(int argc, char** argv) {
  if (vm::AnswerWithoutWindow(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
  vm::PrepareWebKitEnvironment();
  vm::PrepareStartupEnvironment();
  wxApp::SetInstance(new vm::TReaderApp());
  return wxEntry(argc, argv);
}
