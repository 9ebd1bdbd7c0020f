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
// VM_STARTUP_TRACE=1 writes a time stamp to stderr when the first chapter page has loaded;
// VM_STARTUP_TRACE=quit also closes the window then (start-up measurements).
#include <wx/app.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/BookReading/SetReaders.h"
#include "app/shell/Config.h"
#include "app/shell/wx/MainFrame.h"
#include "app/shell/wx/WebViewBrowser.h"

namespace vm {
namespace {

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

class TReaderApp : public wxApp {
 public:
  bool OnInit() override {
    SetAppName("vellumark-reader");
    SetAppDisplayName(kAppTitle);
    wxInitAllImageHandlers();
    InstallSetReaders();
    auto* frame = new TMainFrame();
    const char* trace = std::getenv("VM_STARTUP_TRACE");
    if (trace != nullptr && *trace != '\0' && std::strcmp(trace, "0") != 0)
      frame->SetStartupTrace(true, std::strcmp(trace, "quit") == 0);
    std::vector<std::string> commandLine;
    for (int i = 1; i < argc; ++i) commandLine.push_back(argv[i].utf8_string());
    frame->Show();
    frame->Start(ProgramPath(argc > 0 ? argv[0].utf8_string().c_str() : ""),
                 std::move(commandLine));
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
  vm::PrepareWebKitEnvironment();
  vm::PrepareStartupEnvironment();
  wxApp::SetInstance(new vm::TReaderApp());
  return wxEntry(argc, argv);
}
