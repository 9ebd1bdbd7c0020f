// The browser contract against the real engine: one frame with a TWebViewBrowser, pages written
// into a temporary folder whose name holds a blank.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/time.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/Browser.h"
#include "app/shell/wx/WebViewBrowser.h"
#include "e2e/WindowTestSupport.h"
#include "support/Files.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Missing parent folders are made first, because an output stream does not create them; for a
// folder that exists this does nothing. Binary mode keeps the bytes as given, and the temporary
// stream closes at the end of its statement, so the file is complete when the function returns.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A chapter-like page: verse anchors, verse numbers, a link, red words and enough text to scroll.
std::string ChapterPage(const std::string& base) {
  // The stylesheet address is written with a backslash on purpose: the engine resolves it against
  // the base like a slash, while the sheet's Href() has to return it as written.
  std::string html = "<html><head><base href=\"" + base +
                     "\"><link rel=\"stylesheet\" type=\"text/css\" href=\"Linked\\verse.css\">"
                     "<style>p { margin: 0 0 8px 0; }</style></head><body>";
  html += "<p><a id=\"lnk\" href=\"hvr://verse/?jn3:16\">John <b>3:16</b></a></p>";
  for (int v = 1; v <= 40; ++v) {
    const std::string n = std::to_string(v);
    // The empty anchor stands before the number, so a search that starts at "es7" meets the number
    // 7 first. The tests find verse numbers this way.
    html += "<p><a name=\"es" + n + "\" id=\"es" + n + "\"></a><span class=\"versenum\">" + n +
            "</span> Verse " + n + " text of the chapter";
    // Only verse 3 has red words. The blanks and the empty element after them are the last things
    // before anchor "es4", which lets the highlight test check that a trailing gap is left out.
    if (v == 3) html += " <span class=\"JesusWords\">ending word</span> <i></i> ";
    html += "</p>\n";
  }
  return html + "</body></html>";
}

// Frame, browser, folder and log are static and shared by the tests of the suite, so history and
// settings carry over from one test to the next. A test therefore loads the page it needs, and one
// that changes the text size, encoding or page scripts sets a known value again at its end.
class BrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = test::MakeTempFolder("vm browser e2e-");
    // The trailing slash matters: without it the last folder name would count as a file name, and
    // "Linked" would be looked for beside the folder instead of in it.
    const std::string base = FileURLFromPath(dir_.string() + "/");
    WriteFile(dir_ / "Linked" / "verse.css",
              "span.JesusWords { color: red; }\n.JesusWords { color: red; }\n"
              ".versenum { font-weight: bold; }\n");
    WriteFile(dir_ / "Linked" / "paragraph.css", ".versenum { font-style: italic; }\n");
    WriteFile(dir_ / "Jn_3.1.html", ChapterPage(base));
    WriteFile(dir_ / "two.html", "<html><body><p id=\"two\">Second page</p></body></html>");
    WriteFile(dir_ / "frames.html",
              "<html><body><iframe id=\"inner\" src=\"two.html\"></iframe></body></html>");
    // The two escapes are single bytes, curly quotes in windows-1252 and invalid on their own in
    // UTF-8. The page names no charset, so what they become depends on the browser's default
    // encoding.
    WriteFile(dir_ / "cp1252.html", "<html><body><p id=\"q\">\x93quoted\x94</p></body></html>");
    // A page whose script reports what it can reach of the page script, redefines its own
    // address and goes to a private link.
    WriteFile(dir_ / "scripted.html",
              "<html><body><p id=\"p\">Scripted</p><script>"
              "document.body.setAttribute('data-seen', typeof window.__vm + ' ' +"
              "typeof (window.webkit && window.webkit.messageHandlers &&"
              " window.webkit.messageHandlers.vm));"
              "Object.defineProperty(document, 'URL', {get: function () { return 'file:///x'; }});"
              "setTimeout(function () { location.href = 'hvr://run/?x'; }, 10);"
              "</script></body></html>");

    frame_ = new wxFrame(nullptr, wxID_ANY, "e2e", wxPoint(0, 0), wxSize(640, 480));
    browser_ = std::make_shared<TWebViewBrowser>(frame_);
    frame_->Show();
    // The new browser has to reach the complete state before the first test navigates, so that its
    // start-up is not mistaken for the end of a test's own load.
    ASSERT_TRUE(WaitUntil([] { return browser_->ReadyState() == READYSTATE_COMPLETE; }));
  }

  static void TearDownTestSuite() {
    // The browser was built on the frame, so this reference is given up before the frame is
    // destroyed. The folder goes last, since the pages shown come from it.
    browser_.reset();
    frame_->Destroy();
    test::RemoveFolder(dir_);
  }

  void SetUp() override {
    // Handlers set by an earlier test may hold references to its local variables, which are gone
    // by now. Emptying the whole set before events are processed again drops them, including kinds
    // that are not assigned below.
    log_.clear();
    browser_->Events() = {};
    browser_->Events().BeforeNavigate = [](const std::string& url, bool& cancel) {
      log_.push_back("before " + url);
      cancel = url.rfind("hvr:", 0) == 0;
    };
    browser_->Events().DocumentComplete = [](const std::shared_ptr<IHTMLDocument>& doc,
                                             const std::string& url) {
      // A missing document changes the entry, so a wait for the exact text "complete " plus the
      // URL also proves that a document was handed over.
      log_.push_back("complete " + url + (doc ? "" : " (no document)"));
    };
    browser_->Events().CommandStateChange = [](int command, bool enabled) {
      log_.push_back("command " + std::to_string(command) + " " + (enabled ? "on" : "off"));
    };
  }

  // Polls the condition and processes browser events between the checks. A condition that already
  // holds returns true without processing any event. The deadline is looked at only between two
  // ProcessEvents calls, so the wait can run somewhat over timeoutMs.
  static bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const long long end = wxGetLocalTimeMillis().GetValue() + timeoutMs;
    while (!done()) {
      if (wxGetLocalTimeMillis().GetValue() > end) return false;
      browser_->ProcessEvents();
    }
    return true;
  }

  // Loads `name` from the folder and waits for its document-complete.
  static std::shared_ptr<IHTMLDocument> Load(const std::string& name) {
    // Only entries added after this point count, so the completion of an earlier page cannot end
    // the wait. It is an index and not an iterator because the log grows, and may move, while
    // events are processed. The log must not be cleared during the wait.
    const size_t before = log_.size();
    browser_->Navigate((dir_ / name).string());
    // Both signs are needed: the ready state alone may still belong to the previous page, and the
    // log entry shows that this load was reported. The entry comes from the handler set in SetUp,
    // so a test that replaces DocumentComplete has to wait by its own means.
    const bool done = WaitUntil([&] {
      return browser_->ReadyState() == READYSTATE_COMPLETE &&
             std::find_if(log_.begin() + before, log_.end(), [](const std::string& s) {
               return s.rfind("complete ", 0) == 0;
             }) != log_.end();
    });
    // An EXPECT, because the fatal ASSERT forms work only in functions returning void. After a
    // timeout the caller still gets the browser's current document, whichever that is.
    EXPECT_TRUE(done) << "no document-complete for " << name;
    return browser_->Document();
  }

  static std::string Url(const std::string& name) {
    return FileURLFromPath((dir_ / name).string());
  }

  static bool Logged(const std::string& entry) {
    return std::find(log_.begin(), log_.end(), entry) != log_.end();
  }

  static std::string Script(const std::string& js) { return browser_->EvaluateScript(js); }

  static inline fs::path dir_;
  static inline wxFrame* frame_ = nullptr;
  static inline std::shared_ptr<TWebViewBrowser> browser_;
  static inline std::vector<std::string> log_;
};

TEST_F(BrowserTest, NavigationRaisesBeforeNavigateAndDocumentComplete) {
  // The folder name holds a blank, so an address without one shows that it was encoded. The
  // comparisons below then check that the events and the document report this same encoded form.
  EXPECT_EQ(Url("Jn_3.1.html").find(' '), std::string::npos);
  auto doc = Load("Jn_3.1.html");
  ASSERT_TRUE(doc);
  EXPECT_TRUE(Logged("before " + Url("Jn_3.1.html")));
  EXPECT_TRUE(Logged("complete " + Url("Jn_3.1.html")));
  EXPECT_EQ(doc->URL(), Url("Jn_3.1.html"));
  EXPECT_EQ(browser_->ReadyState(), READYSTATE_COMPLETE);
}

TEST_F(BrowserTest, HandlersMayUseTheDocumentAndWaitForTheBrowser) {
  // The shell's document-complete handler reads the page and waits for the browser, and its page
  // event handlers read the event's element: both run inside other waits and must not hang.
  int top = -1;
  // The start values tell failures apart: -1 means the handler never ran, and a top of -2 means it
  // ran but found no verse 3. Both fail the check for a positive top.
  int readyInHandler = -1;
  std::string sourceTag;
  browser_->Events().DocumentComplete = [&](const std::shared_ptr<IHTMLDocument>& doc,
                                            const std::string&) {
    // Read before the inner wait, so the later check proves that the state was already complete
    // when the event was raised, and not merely after waiting.
    readyInHandler = browser_->ReadyState();
    while (browser_->ReadyState() != READYSTATE_COMPLETE) browser_->ProcessEvents();
    auto verse = doc->GetElement("es3");
    top = verse ? verse->BoundingRect().Top : -2;
    // The document is captured by value because the parameter is a reference that need not outlive
    // this call, while page events arrive later. The other captures are locals of the test, which
    // stay alive through its waits.
    doc->Subscribe([&, doc](const TDocumentEvent& e) {
      if (e.Kind != dekMouseOver) return;  // scrolling and clicks come too
      sourceTag = e.Source->TagName() + "/" + e.Source->ParentElement()->TagName();
      doc->Window()->ScrollBy(0, 1);
    });
    // Logged last, so that the test goes on only when the subscription is in place; the mouse
    // event sent below would otherwise have no listener.
    log_.push_back("handled");
  };
  browser_->Navigate((dir_ / "Jn_3.1.html").string());
  ASSERT_TRUE(WaitUntil([] { return Logged("handled"); }));
  EXPECT_EQ(readyInHandler, READYSTATE_COMPLETE);
  EXPECT_GT(top, 0);
  // The event goes to the bold text inside the link and does not bubble, yet it has to reach the
  // subscription with that element as its source, hence "B/A" for the tag and its parent.
  Script("document.querySelector('#lnk b').dispatchEvent(new MouseEvent('mouseover')); 1");
  ASSERT_TRUE(WaitUntil([&] { return !sourceTag.empty(); }));
  EXPECT_EQ(sourceTag, "B/A");
}

TEST_F(BrowserTest, NavigateWithATargetOpensANamedWindow) {
  Load("two.html");
  const size_t windows = wxTopLevelWindows.size();
  browser_->Navigate((dir_ / "Jn_3.1.html").string(), "custom");
  // The count is checked straight after the call, with no events processed between, so the named
  // window has to exist by the time Navigate returns. The second call with the same name must
  // leave the count alone.
  EXPECT_EQ(wxTopLevelWindows.size(), windows + 1);
  browser_->Navigate((dir_ / "two.html").string(), "custom");  // the same window again
  EXPECT_EQ(wxTopLevelWindows.size(), windows + 1);
  EXPECT_EQ(browser_->Document()->URL(), Url("two.html"));  // the pane itself stays
}

TEST_F(BrowserTest, LoadsWhileHiddenAndStepsToAnchorsWithoutWaiting) {
  // The shell hides the pane while it hands a generated page over, and shows it again at once.
  browser_->SetVisible(false);
  browser_->Navigate((dir_ / "Jn_3.1.html").string());
  browser_->SetVisible(true);
  ASSERT_TRUE(WaitUntil([] { return Logged("complete " + Url("Jn_3.1.html")); }));
  EXPECT_TRUE(browser_->View()->IsShown());
  EXPECT_GT(browser_->Document()->GetElement("es2")->BoundingRect().Top, 0);
  // An anchor of the shown page (a URL: in a path "#" is part of the name): no load to wait for.
  auto verse = browser_->Document()->GetElement("es20");
  // The position is taken before the jump. The jump keeps the document, so the same handle stays
  // valid and its top must become smaller as the page scrolls up.
  const int top = verse->BoundingRect().Top;
  browser_->Navigate(Url("Jn_3.1.html") + "#es20");
  EXPECT_TRUE(WaitUntil([] { return browser_->ReadyState() == READYSTATE_COMPLETE; }, 2000));
  EXPECT_TRUE(WaitUntil([&] { return verse->BoundingRect().Top < top; }, 2000))
      << top << " " << verse->BoundingRect().Top;
}

TEST_F(BrowserTest, CancelledNavigationsLeaveTheDocument) {
  auto doc = Load("Jn_3.1.html");
  // Started by the program: the wait ends at once, nothing loads.
  browser_->Navigate("hvr://start/");
  EXPECT_TRUE(WaitUntil([] { return browser_->ReadyState() == READYSTATE_COMPLETE; }, 2000));
  // Started by a click in the page.
  Script("document.getElementById('lnk').click()");
  ASSERT_TRUE(WaitUntil([] { return Logged("before hvr://verse/?jn3:16"); }));
  // That nothing loads cannot be waited for, so a fixed number of event rounds gives an unwanted
  // load the chance to show before the document is checked.
  for (int i = 0; i < 50; ++i) browser_->ProcessEvents();
  EXPECT_TRUE(Logged("before hvr://start/"));
  EXPECT_EQ(browser_->Document()->URL(), Url("Jn_3.1.html"));
  EXPECT_TRUE(browser_->Document()->GetElement("es3"));
}

TEST_F(BrowserTest, LoadFromMemoryRaisesNoBeforeNavigateAndAddsNoHistory) {
  Load("two.html");
  Load("Jn_3.1.html");
  // Both loads above logged their own "before" entries; without clearing, the loop below would
  // find those and fail.
  log_.clear();
  browser_->LoadFromMemory("<html><body><p id=\"err\">Error page \xC3\xA9</p></body></html>");
  ASSERT_TRUE(WaitUntil([] { return Logged("complete about:blank"); }));
  for (const std::string& entry : log_) EXPECT_NE(entry.rfind("before ", 0), 0u) << entry;
  auto doc = browser_->Document();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->GetElement("err")->InnerText(), "Error page \xC3\xA9");
  // Back leads to the page before the chapter: the memory page took no history entry.
  browser_->GoBack();
  ASSERT_TRUE(WaitUntil([] { return Logged("complete " + Url("two.html")); }));
}

TEST_F(BrowserTest, HistoryStepsReportCommandStates) {
  Load("two.html");
  Load("Jn_3.1.html");
  EXPECT_TRUE(Logged("command 2 on"));
  // Cleared before each step so that the entries checked afterwards come from that step. Command 2
  // went on once a page lay behind; command 1 goes on after stepping back and off again at the
  // newest page.
  log_.clear();
  browser_->GoBack();
  ASSERT_TRUE(WaitUntil([] { return Logged("complete " + Url("two.html")); }));
  EXPECT_TRUE(Logged("before " + Url("two.html")));  // history steps pass before-navigate too
  EXPECT_TRUE(Logged("command 1 on"));
  log_.clear();
  browser_->GoForward();
  ASSERT_TRUE(WaitUntil([] { return Logged("complete " + Url("Jn_3.1.html")); }));
  EXPECT_TRUE(Logged("command 1 off"));
}

TEST_F(BrowserTest, StyleSheetRulesAreReadableAndColourable) {
  auto doc = Load("Jn_3.1.html");
  auto sheets = doc->StyleSheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0]->Href(), "Linked\\verse.css");
  EXPECT_EQ(sheets[1]->Href(), "");  // the embedded one
  auto rules = sheets[0]->Rules();
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0]->SelectorText(), "span.JesusWords");
  EXPECT_EQ(rules[1]->SelectorText(), ".JesusWords");
  EXPECT_EQ(rules[0]->Color(), "red");
  const std::string colourOf = "getComputedStyle(document.querySelector('span.JesusWords')).color";
  EXPECT_EQ(Script(colourOf), "rgb(255, 0, 0)");
  // Both rules match the red words, but "span.JesusWords" is the more specific and wins. That is
  // why changing rules[0] alone is enough to turn the words blue further down.
  rules[0]->SetColor("windowtext");
  rules[1]->SetColor("windowtext");
  EXPECT_NE(Script(colourOf), "rgb(255, 0, 0)");
  rules[0]->SetColor("#0000FF");
  EXPECT_EQ(Script(colourOf), "rgb(0, 0, 255)");

  // Rewriting the address swaps the sheet in place.
  sheets[0]->SetHref("Linked\\paragraph.css");
  const std::string styleOf = "getComputedStyle(document.querySelector('.versenum')).fontStyle";
  // The replacement sheet loads on its own time, so the computed style is polled. The sheets are
  // then fetched anew from the document instead of relying on the handles taken earlier.
  ASSERT_TRUE(WaitUntil([&] { return Script(styleOf) == "italic"; }));
  EXPECT_EQ(doc->StyleSheets()[0]->Href(), "Linked\\paragraph.css");
  EXPECT_EQ(doc->StyleSheets()[0]->Rules()[0]->SelectorText(), ".versenum");
}

TEST_F(BrowserTest, SheetsOfFilePagesNeedFileAccessForTheirRules) {
  // A second pane with WebKit's default: file pages may not read the rules of their sheets.
  TWebViewBrowser sealed(frame_);
  // Set on this pane only and before it navigates, so the page loads under the stricter setting
  // while the shared browser keeps its own.
  webkit_settings_set_allow_file_access_from_file_urls(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(sealed.View()->GetNativeBackend())), FALSE);
  ASSERT_TRUE(WaitUntil([&] { return sealed.ReadyState() == READYSTATE_COMPLETE; }));
  bool complete = false;
  sealed.Events().DocumentComplete = [&](const auto&, const std::string&) { complete = true; };
  sealed.Navigate((dir_ / "Jn_3.1.html").string());
  ASSERT_TRUE(WaitUntil([&] { return complete && sealed.ReadyState() == READYSTATE_COMPLETE; }));
  auto sheets = sealed.Document()->StyleSheets();
  ASSERT_EQ(sheets.size(), 2u);
  try {
    sheets[0]->Rules();
    // FAIL records the failure and returns from the test; it throws nothing here that the handler
    // below could take for the expected error.
    FAIL() << "the rules were readable";
  } catch (const EBrowserError& e) {
    EXPECT_TRUE(e.IsSecurityError()) << e.what();
  }
  EXPECT_EQ(sheets[1]->Rules().size(), 1u);  // the embedded sheet stays readable
}

TEST_F(BrowserTest, ElementRectanglesFollowScrollBy) {
  auto doc = Load("Jn_3.1.html");
  const int height = doc->BodyClientHeight();
  EXPECT_GT(height, 300);
  EXPECT_LE(height, 480);
  EXPECT_GT(doc->BodyClientWidth(), 500);
  auto verse = doc->GetElement("es30");
  ASSERT_TRUE(verse);
  EXPECT_EQ(verse->TagName(), "A");
  EXPECT_EQ(verse->GetAttribute("name"), "es30");
  EXPECT_EQ(verse->GetAttribute("title"), "");
  const TBrowserRect before = verse->BoundingRect();
  ASSERT_GT(before.Top, height);  // below the view
  // Centre it as the shell does: scroll by its top less half the view.
  doc->Window()->ScrollBy(0, before.Top - height / 2);
  EXPECT_EQ(verse->BoundingRect().Top, height / 2);
  EXPECT_GT(doc->Body()->ScrollHeight(), height);
  // Far more than the page can scroll: the engine stops at the start of the page, so the verse
  // returns to exactly its first position.
  doc->Window()->ScrollBy(0, -100000);
  EXPECT_EQ(verse->BoundingRect().Top, before.Top);

  auto link = doc->GetElement("lnk");
  EXPECT_EQ(link->GetAttribute("href"), "hvr://verse/?jn3:16");
  EXPECT_EQ(link->InnerText(), "John 3:16");
  EXPECT_EQ(link->InnerHTML(), "John <b>3:16</b>");
  EXPECT_EQ(link->ClientRects().size(), 1u);
  EXPECT_EQ(link->ParentElement()->TagName(), "P");
  EXPECT_EQ(doc->Body()->ParentElement()->TagName(), "HTML");
  EXPECT_EQ(doc->Body()->ParentElement()->ParentElement(), nullptr);
  EXPECT_EQ(doc->GetElement("nothing"), nullptr);
  // The window sits on the screen where the view is.
  const wxPoint view = browser_->View()->GetScreenPosition();
  EXPECT_EQ(doc->Window()->ScreenLeft(), view.x);
  EXPECT_EQ(doc->Window()->ScreenTop(), view.y);
  EXPECT_EQ(doc->Window()->Parent(), nullptr);
}

TEST_F(BrowserTest, TextSizeStepsGrowTheTextAndClamp) {
  auto doc = Load("Jn_3.1.html");
  std::vector<int> heights;
  for (int step = TEXTSIZE_SMALLEST; step <= TEXTSIZE_LARGEST; ++step) {
    browser_->SetTextSize(step);
    EXPECT_EQ(browser_->TextSize(), step);
    heights.push_back(doc->GetElement("lnk")->BoundingRect().Height());
  }
  for (size_t i = 1; i < heights.size(); ++i) EXPECT_GT(heights[i], heights[i - 1]) << i;
  // Values outside the range are pulled to the nearest end, not refused: 9 gives the largest size
  // and -3 the smallest. Medium is set at the end because later tests measure positions in the
  // same browser.
  browser_->SetTextSize(9);
  EXPECT_EQ(browser_->TextSize(), TEXTSIZE_LARGEST);
  browser_->SetTextSize(-3);
  EXPECT_EQ(browser_->TextSize(), TEXTSIZE_SMALLEST);
  browser_->SetTextSize(TEXTSIZE_MEDIUM);
}

TEST_F(BrowserTest, PageEventsReachSubscriptions) {
  auto doc = Load("Jn_3.1.html");
  std::vector<std::string> seen;
  const int sub = doc->Subscribe([&](const TDocumentEvent& e) {
    seen.push_back(std::to_string(e.Kind) + " " + (e.Source ? e.Source->TagName() : "-") + " " +
                   std::to_string(e.KeyCode));
  });
  EXPECT_GT(sub, 0);
  // The keyCode is defined as a property because the standard event constructor gives no
  // dependable way to set it. Each expected entry reads kind, source tag, key code, so the key
  // press on the body with code 8 becomes "2 BODY 8", and mouse events carry 0.
  Script(
      "const b = document.querySelector('#lnk b');"
      "b.dispatchEvent(new MouseEvent('mouseover', {bubbles: true}));"
      "b.dispatchEvent(new MouseEvent('mouseout', {bubbles: true}));"
      "const k = new KeyboardEvent('keydown', {bubbles: true});"
      "Object.defineProperty(k, 'keyCode', {get: () => 8});"
      "document.body.dispatchEvent(k); 1");
  ASSERT_TRUE(WaitUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"0 B 0", "1 B 0", "2 BODY 8"}));
  doc->Unsubscribe(sub);
  Script("document.body.dispatchEvent(new MouseEvent('mouseover', {bubbles: true})); 1");
  for (int i = 0; i < 30; ++i) browser_->ProcessEvents();
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(BrowserTest, HighlightRunsToTheLastWordBeforeTheEndAnchor) {
  auto doc = Load("Jn_3.1.html");
  auto start = doc->NextElementWithClass(doc->GetElement("es2"), "versenum");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->InnerText(), "2");
  const std::string markup = Script("document.body.innerHTML");
  const int id = doc->HighlightText(start, "es4", "#FFFF80");
  ASSERT_GT(id, 0);
  // Painted in boxes of a layer beside the body: the page's markup stays as it was.
  EXPECT_EQ(Script("document.body.innerHTML"), markup);
  constexpr const char* kBoxes = "document.querySelectorAll('[data-vm-paint] > div > div').length";
  EXPECT_GT(std::atoi(Script(kBoxes).c_str()), 1);
  const std::string text = "__vm.run(__vm.token, 'highlightedText', [" + std::to_string(id) + "])";
  const std::string highlighted = Script(text);
  // Verse 2 and 3 whole; the blanks and the empty element before verse 4 are left out.
  EXPECT_EQ(highlighted.substr(0, 12), "[0,\"2 Verse ") << highlighted;
  EXPECT_NE(highlighted.find("ending word\"]"), std::string::npos) << highlighted;
  doc->ClearHighlight(id);
  EXPECT_EQ(Script(kBoxes), "0");
  // Without the end anchor the highlight runs to the end of the document.
  const int rest = doc->HighlightText(start, "es999", "#FFFF80");
  const std::string all =
      Script("__vm.run(__vm.token, 'highlightedText', [" + std::to_string(rest) + "])");
  EXPECT_NE(all.find("Verse 40 text of the chapter"), std::string::npos);
  doc->ClearHighlight(rest);
  EXPECT_EQ(doc->NextElementWithClass(doc->GetElement("es40"), "versenum")->InnerText(), "40");
  EXPECT_EQ(doc->NextElementWithClass(start, "versenum")->InnerText(), "3");
  EXPECT_EQ(doc->NextElementWithClass(doc->Body(), "versenum"), nullptr);
}

TEST_F(BrowserTest, PopupShowsItsOwnDocumentAtScreenPosition) {
  auto doc = Load("Jn_3.1.html");
  auto window = doc->Window();
  auto popup = window->CreatePopup();
  EXPECT_FALSE(popup->IsOpen());
  EXPECT_TRUE(doc->Frames().empty());  // the pop-up is no frame of the page
  auto popupDoc = popup->Document();
  ASSERT_TRUE(popupDoc);
  popupDoc->Body()->SetInnerHTML(
      "<style>p{margin:0}</style><div id=\"esPopup\"><p>one</p><p>two</p><p>three</p></div>");
  popupDoc->Body()->SetStyle("border", "solid black 1px");
  const int x = window->ScreenLeft() + 40;
  const int y = window->ScreenTop() + 30;
  // The first showing, 1 high, only gives the content its width of 360 so that its height can be
  // measured; the second uses that height plus 3. Show takes screen positions, so the offsets of
  // 40 and 30 from the window come back as x and y within the page, and the right edge is 40 + 360
  // = 400.
  popup->Show(x, y, 360, 1);
  EXPECT_TRUE(popup->IsOpen());
  const int content = popupDoc->GetElement("esPopup")->ScrollHeight();
  EXPECT_GT(content, 30);
  popup->Show(x, y, 360, content + 3);
  EXPECT_EQ(Script("JSON.stringify(document.querySelector('[data-vm-popup]')"
                   ".getBoundingClientRect())"),
            "{\"x\":40,\"y\":30,\"width\":360,\"height\":" + std::to_string(content + 3) +
                ",\"top\":30,\"right\":400,\"bottom\":" + std::to_string(30 + content + 3) +
                ",\"left\":40}");
  ASSERT_EQ(popupDoc->StyleSheets().size(), 1u);
  popupDoc->StyleSheets()[0]->RemoveOwnerNode();
  EXPECT_TRUE(popupDoc->StyleSheets().empty());
  popup->Hide();
  EXPECT_FALSE(popup->IsOpen());
}

TEST_F(BrowserTest, FramesHaveTheirOwnDocuments) {
  auto doc = Load("frames.html");
  // The inner page loads separately, and its frame can be present before its content is. Waiting
  // for the element "two" makes sure that the frame's document is the intended one.
  ASSERT_TRUE(WaitUntil([&] {
    auto frames = doc->Frames();
    return frames.size() == 1 && frames[0]->Document()->GetElement("two");
  }));
  auto frame = doc->Frames()[0];
  EXPECT_EQ(frame->Document()->URL(), Url("two.html"));
  EXPECT_EQ(frame->FrameElement()->TagName(), "IFRAME");
  ASSERT_TRUE(frame->Parent());
  EXPECT_EQ(frame->Parent()->Document()->URL(), Url("frames.html"));
  const TBrowserRect r = frame->FrameElement()->BoundingRect();
  // At least, not equal: the frame's border may lie between the element's edge and the origin of
  // the inner window.
  EXPECT_GE(frame->ScreenLeft(), doc->Window()->ScreenLeft() + r.Left);
  EXPECT_GE(frame->ScreenTop(), doc->Window()->ScreenTop() + r.Top);
}

TEST_F(BrowserTest, HandlesOfAReplacedDocumentAreRefused) {
  auto doc = Load("Jn_3.1.html");
  auto verse = doc->GetElement("es3");
  auto doc2 = Load("two.html");
  // Handles belong to the document they came from. After another page has loaded they must throw
  // instead of quietly answering from the new page, so code that keeps a handle across a
  // navigation has to expect EBrowserError.
  EXPECT_THROW(verse->TagName(), EBrowserError);
  EXPECT_THROW(doc->URL(), EBrowserError);
  EXPECT_EQ(doc2->URL(), Url("two.html"));
}

TEST_F(BrowserTest, DefaultEncodingAppliesToPagesWithoutCharset) {
  browser_->SetDefaultEncoding("windows-1252");
  auto doc = Load("cp1252.html");
  EXPECT_EQ(doc->GetElement("q")->InnerText(), "\xE2\x80\x9Cquoted\xE2\x80\x9D");
  browser_->SetDefaultEncoding("UTF-8");
  // Another page goes between, so the second load of the same file is a fresh navigation under the
  // new default. Read as UTF-8, each lone quote byte is invalid and becomes the replacement
  // character, EF BF BD.
  Load("two.html");
  doc = Load("cp1252.html");
  EXPECT_EQ(doc->GetElement("q")->InnerText(), "\xEF\xBF\xBDquoted\xEF\xBF\xBD");
  browser_->SetDefaultEncoding("windows-1252");
}

TEST_F(BrowserTest, ContextMenuIsSuppressedWhenHandled) {
  Load("two.html");
  // Raises the engine's signal directly, with no event or hit test, and returns what the signal's
  // handlers answered: true means handled, so the engine shows no menu. The result has to match
  // what ShowContextMenu returns.
  auto emit = [] {
    WebKitContextMenu* menu = webkit_context_menu_new();
    gboolean handled = FALSE;
    g_signal_emit_by_name(browser_->View()->GetNativeBackend(), "context-menu", menu, nullptr,
                          nullptr, &handled);
    g_object_unref(menu);
    return handled == TRUE;
  };
  bool asked = false;
  browser_->Events().ShowContextMenu = [&] {
    asked = true;
    return true;
  };
  EXPECT_TRUE(emit());
  EXPECT_TRUE(asked);
  browser_->Events().ShowContextMenu = [] { return false; };
  EXPECT_FALSE(emit());
}

TEST_F(BrowserTest, PageScriptsCannotReachThePageScriptAndRunOnlyWhenAllowed) {
  bool ran = false;
  TNavigationFacts facts;
  browser_->Events().BeforeNavigate = [&](const std::string& url, bool& cancel) {
    if (url.rfind("hvr:", 0) != 0) return;
    cancel = true;
    ran = true;
    // Copied inside the handler because the facts exist only while it runs; the check further down
    // finds the default value again once it has returned.
    facts = browser_->CurrentNavigation();
  };
  // Allowed, the page's script runs: it sees nothing of the page script, and what the page
  // script reads is the document's real address. Its navigation is no user's.
  browser_->SetPageScripts(true);
  auto doc = Load("scripted.html");
  ASSERT_TRUE(doc);
  EXPECT_EQ(Script("document.body.getAttribute('data-seen')"), "undefined undefined");
  EXPECT_EQ(doc->URL(), Url("scripted.html"));
  ASSERT_TRUE(WaitUntil([&] { return ran; }));
  EXPECT_EQ(facts, (TNavigationFacts{false, false, Url("scripted.html")}));
  EXPECT_EQ(browser_->CurrentNavigation(), TNavigationFacts{}) << "only during BeforeNavigate";

  // Turned off: the page's script does not run, the page script does.
  ran = false;
  browser_->SetPageScripts(false);
  doc = Load("scripted.html");
  ASSERT_TRUE(doc);
  EXPECT_EQ(Script("String(document.body.hasAttribute('data-seen'))"), "false");
  EXPECT_NE(doc->GetElement("p"), nullptr);
  // Running into the timeout is the expected outcome. The page's timer is set for 10 ms, so 300 ms
  // leaves ample room for its navigation to show up if the script had run.
  EXPECT_FALSE(WaitUntil([&] { return ran; }, 300));
  browser_->SetPageScripts(true);
}

TEST(FileURLFromPath, EncodesBlanksAndHashes) {
  // A "#" left as it is would start the fragment and cut the path short, so it becomes %23, while
  // slashes stay. Characters outside ASCII are encoded byte by byte from UTF-8, so the two bytes
  // of the accented letter give %C3%A9.
  EXPECT_EQ(FileURLFromPath("/home/me/a b/#1/Jn_3.16.html"),
            "file:///home/me/a%20b/%231/Jn_3.16.html");
  EXPECT_EQ(FileURLFromPath("/x/\xC3\xA9.html"), "file:///x/%C3%A9.html");
}

}  // namespace
}  // namespace vm

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
