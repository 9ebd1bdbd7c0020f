// What start-up wires and what the web view adapter hands out around page loads, in the real
// WebKit engine under Xvfb: the picker's books come from the open book's location, and a page's
// completion held back while a script call ran is not delivered once another page has replaced it.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/webview.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/wx/MainFrame.h"
#include "app/shell/wx/WebViewBrowser.h"
#include "common/locations/PickerModel.h"
#include "common/locations/controls/DrillDownDlgs.h"
#include "common/locations/controls/ScriptureCombos.h"
#include "e2e/ReaderFixture.h"

namespace vm::e2e {
namespace {

using StartupTest = TReaderWindowFixture;

TEST_F(StartupTest, ThePickerListsTheBooksOfTheOpenBookOnceItIsOpen) {
  Open();  // the welcome page first: no book is open yet
  ASSERT_TRUE(WaitForPage("welcome.html"));
  TScriptureCombo* box = frame_->NavigatorBox();
  TDrillDownFrame& picker = box->Picker().Frame();
  box->SetDropped(true);
  EXPECT_EQ(picker.ListManager, nullptr);
  EXPECT_EQ(picker.Items.size(), 66u);
  box->SetDropped(false);

  TypeReference("Jn 3:16");
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  ASSERT_NE(Logic().Location, nullptr);
  box->SetDropped(true);
  EXPECT_EQ(picker.ListManager, Logic().Location);
  // The location's own list of the book's books, in abbreviations.
  Logic().Location->SetNameStyle(0);
  Logic().Location->FillList("*");
  std::vector<std::string> expected(Logic().Location->GetCount());
  for (int i = 0; i < Logic().Location->GetCount(); ++i)
    Logic().Location->GetItemText(i, expected[i]);
  EXPECT_EQ(picker.Items, expected);
  EXPECT_EQ(picker.Items.front(), "Gen");
  box->SetDropped(false);
}

// The adapter alone in a frame of its own, on three small pages.
class AdapterLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a", "b", "c"}) {
      std::ofstream(folder_.Path / (std::string(name) + ".html"))
          << "<html><body><p id='p'>" << name
          << "</p>"
          // Page c keeps its parser busy after its commit, so that its completion comes late.
          << (name == std::string("c")
                  ? "<script>var t=Date.now();while(Date.now()-t<300);</script>"
                  : "")
          << "</body></html>";
    }
    frame_ = new wxFrame(nullptr, wxID_ANY, "adapter", wxDefaultPosition, wxSize(400, 300));
    browser_ = std::make_shared<TWebViewBrowser>(frame_);
    frame_->Show();
    ASSERT_TRUE(WaitUntil([&] { return Complete(); }));  // the about:blank of creation
    Pump(50);
  }
  void TearDown() override {
    browser_.reset();
    frame_->Destroy();
    Pump(30);
  }
  std::string Page(const char* name) { return (folder_.Path / name).string(); }
  bool Complete() { return browser_->ReadyState() == READYSTATE_COMPLETE; }
  // Runs script calls back to back, so that the events of the pane arrive while one runs.
  void CallUntil(const std::function<bool()>& done) {
    const long long end = wxGetLocalTimeMillis().GetValue() + 10000;
    while (!done() && wxGetLocalTimeMillis().GetValue() < end) browser_->EvaluateScript("1");
  }

  TTempFolder folder_;
  wxFrame* frame_ = nullptr;
  std::shared_ptr<TWebViewBrowser> browser_;
};

TEST_F(AdapterLoadTest, ACompletionHeldBackIsDroppedOnceAnotherPageReplacedItsPage) {
  std::vector<std::string> delivered;
  bool subscribable = true;
  bool first = true;
  browser_->Events().DocumentComplete = [&](const std::shared_ptr<IHTMLDocument>& document,
                                            const std::string& url) {
    delivered.push_back(url.substr(url.find_last_of('/') + 1));
    if (document) {
      try {
        document->Unsubscribe(document->Subscribe([](const TDocumentEvent&) {}));
      } catch (const EBrowserError&) {
        subscribable = false;
      }
    }
    if (!first) return;
    first = false;
    // While this handler runs, page b loads to its end and then page c replaces it.
    browser_->Navigate(Page("b.html"));
    CallUntil([&] {
      return Complete() && browser_->EvaluateScript("location.href").ends_with("b.html");
    });
    browser_->Navigate(Page("c.html"));
    CallUntil([&] { return browser_->View()->GetCurrentURL().utf8_string().ends_with("c.html"); });
  };
  browser_->Navigate(Page("a.html"));
  ASSERT_TRUE(WaitUntil([&] { return delivered.size() >= 2 && Complete(); }));
  Pump(100);
  EXPECT_EQ(delivered, (std::vector<std::string>{"a.html", "c.html"}));
  EXPECT_TRUE(subscribable);
}

// The start page is a publisher's page the program loads itself: its script and its inline
// handler run, as they do when a click reaches the same page.
TEST_F(StartupTest, TheStartPageRunsItsScripts) {
  Open({"Caption=", "Intro="}, "Intro=scripted.html\n", [](const fs::path& folder) {
    fs::remove(folder / "Data");
    fs::create_directory(folder / "Data");
    for (const auto& entry : fs::directory_iterator(DistDir() / "Data"))
      fs::create_symlink(entry.path(), folder / "Data" / entry.path().filename());
    std::ofstream(folder / "Data" / "scripted.html")
        << "<html><body onload=\"document.getElementById('h').textContent='handler ran'\">"
           "<p id=\"s\">no script</p><p id=\"h\">no handler</p>"
           "<script>document.getElementById('s').textContent='script ran';</script>"
           "</body></html>";
  });
  ASSERT_TRUE(WaitForPage("/Data/scripted.html")) << Url();
  EXPECT_TRUE(WaitUntil([&] {
    return PageText().find("script ran") != std::string::npos &&
           PageText().find("handler ran") != std::string::npos;
  })) << PageText();
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
