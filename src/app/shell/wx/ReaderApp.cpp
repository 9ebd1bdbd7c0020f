// The program: answers its command line (`vellumark-reader [-nodups] [REFERENCE]`), hands the
// reference to the window already open for this program folder when there is one, prepares
// WebKit's environment, creates the main window on the program's own folder (the folder of the
// executable, where its ".ini", Data/, Help/ and Library/ live) and runs the message loop until the
// window closes.
//
// Start-up avoids costs that buy nothing on the machines where they arise (each only when the
// user did not set the variable): GTK's GL probe of the display, which loads the GL driver, when
// WebKit's compositing is off (nothing in this process then draws with GL); and, when no session
// bus runs, the accessibility bridge and every attempt to start a bus (dbus-launch), whose bus
// and accessibility daemons would outlive the reader.
//
// SIGTERM, SIGINT and SIGHUP (a logout) close the window the normal way, so that shut-down runs
// and the page folder goes; they are taken in the event loop, not in a signal handler.
//
// VM_STARTUP_TRACE=1 writes a time stamp to stderr when the first chapter page has loaded;
// VM_STARTUP_TRACE=quit also closes the window then (start-up measurements).
#include <gdk/gdk.h>
#include <glib-unix.h>
#include <signal.h>
#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <algorithm>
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
#include "app/shell/ReaderCommandLine.h"
#include "app/shell/wx/MainFrame.h"
#include "app/shell/wx/SingleInstance.h"
#include "app/shell/wx/WebViewBrowser.h"

namespace vm {
namespace {

bool IsSet(const char* name) { return std::getenv(name) != nullptr; }

void PrepareStartupEnvironment() {
  const char* compositingOff = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  if (!IsSet("GDK_GL") && compositingOff != nullptr && std::strcmp(compositingOff, "0") != 0)
    setenv("GDK_GL", "disable", 0);
  if (!SessionBusAvailable()) {
    setenv("NO_AT_BRIDGE", "1", 0);
    // GLib would start a bus of its own (dbus-launch --autolaunch) for the first library that
    // asks for one (GTK's portals, WebKit's accessibility), and the bus with the accessibility
    // daemons it starts would outlive the reader. An address that names no bus makes every
    // such request fail at once, in this process and in WebKit's.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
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
// The claim on the program folder's one window; later launches' references reach the window.
TSingleInstance* gInstance = nullptr;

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
    const std::string programPath = ProgramPath(argc > 0 ? argv[0].utf8_string().c_str() : "");
    auto* frame = new TMainFrame(nullptr, [](TMainFrame& chrome) {
      chrome.Show();
      // The map request goes to the display now, not when the event loop first runs.
      gdk_display_flush(gdk_display_get_default());
    });
    const char* trace = std::getenv("VM_STARTUP_TRACE");
    if (trace != nullptr && *trace != '\0' && std::strcmp(trace, "0") != 0)
      frame->SetStartupTrace(true, std::strcmp(trace, "quit") == 0);
    std::vector<std::string> commandLine;
    for (int i = 1; i < argc; ++i) commandLine.push_back(argv[i].utf8_string());
    frame->SetIcons(ProgramIcons(programPath));
    gSignalledFrame = frame;
    if (gInstance != nullptr)
      gInstance->SetReceiver([](const std::string& reference) {
        if (gSignalledFrame) gSignalledFrame->ShowFromAnotherLaunch(reference);
      });
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, OnStopSignal, nullptr);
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
  // The command line is answered before any window, display or bus is touched.
  const vm::TReaderCommandLine line =
      vm::ParseReaderCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (!line.Error.empty()) {
    std::fprintf(stderr, "vellumark-reader: %s\n", line.Error.c_str());
    return 2;
  }
  if (line.Help || line.Version) {
    if (line.Help)
      std::fputs(vm::kReaderUsage, stdout);
    else
      std::printf("vellumark-reader %s\n", VM_VERSION);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // A window of this program folder runs already: it shows the reference, and this launch ends.
  vm::TSingleInstance instance;
  const std::string folder =
      std::filesystem::path(vm::ProgramPath(argc > 0 ? argv[0] : "")).parent_path().string();
  if (!instance.Claim(folder, line.Reference)) return 0;
  vm::gInstance = &instance;
  vm::PrepareWebKitEnvironment();
  vm::PrepareStartupEnvironment();
  wxApp::SetInstance(new vm::TReaderApp());
  const int status = wxEntry(argc, argv);
  vm::gInstance = nullptr;
  return status;
}
