// Search in the reader window on the sample KJV, in the real WebKit engine: from Enter in the
// search box to the document-complete of the results page (the first screen), and to the end of
// the search with its final counts on the page (all of it). Queries alternate round by round, so
// every query sees the same machine; the program prints each query's medians.
// Usage (a display is needed): xvfb-run -a build/bench/bench_search_window [build-dir] [rounds]
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/wx/MainFrame.h"
#include "app/shell/search/wx/SearchBox.h"
#include "app/shell/wx/WebViewBrowser.h"
#include "common/locations/controls/ScriptureCombos.h"

namespace {

using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() > end) return false;
    wxTheApp->Yield(true);
  }
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path build = argc > 1 ? argv[1] : "build";
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  vm::PrepareWebKitEnvironment();
  wxApp::SetInstance(new wxApp());
  int wxArgc = 1;
  if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) return 2;

  auto* frame = new vm::TMainFrame(std::make_shared<vm::TRecordingUIServices>());
  frame->Show();
  frame->Start(std::filesystem::absolute(build / "dist" / "vellumark-reader").string());
  vm::TMainWindowLogic& logic = frame->Logic();
  if (!WaitUntil([&] {
        return frame->Browser().ReadyState() == vm::READYSTATE_COMPLETE &&
               logic.PendingMessages().empty() &&
               frame->Browser().View()->GetCurrentURL().EndsWith("welcome.html");
      })) {
    std::fprintf(stderr, "the reader showed no welcome page\n");
    return 1;
  }
  // The time of every document-complete and the page it completed, and of every navigation.
  struct TRecorder : vm::IShellFeature {
    Clock::time_point CompletedAt, NavigatingAt;
    std::string Completed;
    void DocumentComplete(const std::shared_ptr<vm::IHTMLDocument>& document) override {
      CompletedAt = Clock::now();
      Completed = document->URL();
    }
    void BeforeNavigate(const std::string&, bool&) override { NavigatingAt = Clock::now(); }
  };
  auto recorder = std::make_shared<TRecorder>();
  logic.AddFeature(recorder);
  Clock::time_point& completedAt = recorder->CompletedAt;
  Clock::time_point& navigatingAt = recorder->NavigatingAt;
  std::string& completed = recorder->Completed;
  vm::TSearchBox& box = *frame->SearchBox();
  const std::vector<std::string> queries = {"love", "the", "\"in the beginning\"", "H430"};
  std::map<std::string, std::vector<double>> first, all;
  for (int round = 0; round <= rounds; ++round) {  // round 0 warms the caches
    for (const std::string& query : queries) {
      box.QueryBox()->ChangeValue(wxString::FromUTF8(query));
      completed.clear();
      const std::string before = box.Feature().ResultsFile();
      const Clock::time_point enter = Clock::now();
      box.Search();
      const Clock::time_point returned = Clock::now();
      // The page is written by the first slice that has a page of verses (or the last slice).
      const bool ok = WaitUntil([&] {
        const std::string file = box.Feature().ResultsFile();
        return file != before && completed.ends_with(file.substr(file.rfind('/')));
      });
      if (!ok) {
        std::fprintf(stderr, "no results page for %s\n", query.c_str());
        return 1;
      }
      const Clock::time_point shown = completedAt;
      if (std::getenv("VM_BENCH_DETAIL"))
        std::fprintf(stderr, "%s: search returned %.1f, navigating %.1f, complete %.1f\n",
                     query.c_str(), Ms(returned - enter), Ms(navigatingAt - enter),
                     Ms(shown - enter));
      WaitUntil([&] { return box.Feature().Job()->Finished(); });
      // The final counts are on the page once the work timer has stopped.
      WaitUntil([&] { return !box.Feature().RunWork(); });
      const Clock::time_point done = std::max(shown, Clock::now());
      if (round == 0) continue;
      first[query].push_back(Ms(shown - enter));
      all[query].push_back(Ms(done - enter));
    }
  }
  if (std::getenv("VM_BENCH_DETAIL")) {
    for (const char* ref : {"Gen 1", "Ps 119", "Jn 3", "Gen 2"}) {
      frame->NavigatorBox()->SetText(ref);
      completed.clear();
      const Clock::time_point enter = Clock::now();
      logic.NavigatorNavigate();
      WaitUntil([&] { return !completed.empty(); });
      std::fprintf(stderr, "chapter %s: complete %.1f\n", ref, Ms(completedAt - enter));
    }
  }
  // The engine's own floor: loading a page of one paragraph, with every shell feature at its
  // document-complete as for any page. The aims above are judged against it.
  std::vector<double> floor;
  std::string folder = (std::filesystem::temp_directory_path() / "vm-bench-XXXXXX").string();
  if (mkdtemp(folder.data())) {
    for (int round = 0; round <= rounds; ++round) {
      const std::string file = folder + "/page" + std::to_string(round % 2) + ".html";
      if (FILE* f = std::fopen(file.c_str(), "w")) {
        std::fputs("<!DOCTYPE html><html><body><p>One paragraph.</p></body></html>\n", f);
        std::fclose(f);
      }
      completed.clear();
      const Clock::time_point enter = Clock::now();
      frame->Browser().Navigate(file);
      if (!WaitUntil([&] { return completed.ends_with(file.substr(file.rfind('/'))); })) break;
      if (round > 0) floor.push_back(Ms(completedAt - enter));
    }
    std::filesystem::remove_all(folder);
  }
  std::printf("Enter to the results page in the window, medians over %d rounds (ms):\n", rounds);
  for (const std::string& query : queries)
    std::printf("  %-22s first screen %7.1f   all %7.1f\n", query.c_str(), Median(first[query]),
                Median(all[query]));
  std::printf("  %-22s document-complete %7.1f\n", "(a page of one line)", Median(floor));
  frame->Close(true);
  WaitUntil([] { return false; }, 200);
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
