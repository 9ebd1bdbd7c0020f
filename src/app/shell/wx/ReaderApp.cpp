// The program: prepares WebKit's environment, creates the main window on the program's own
// folder (the folder of the executable, where its ".ini", Data/, Help/ and Library/ live) and runs
// the message loop until the window closes.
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

#include "app/shell/Config.h"
#include "app/shell/wx/MainFrame.h"
#include "app/shell/wx/WebViewBrowser.h"

namespace vm {
namespace {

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
  wxApp::SetInstance(new vm::TReaderApp());
  return wxEntry(argc, argv);
}
