// The browser contract on wxWebView over WebKitGTK. Pane operations map onto wxWebView; document
// operations are single calls into the page script (page_script.js, injected into every page),
// and page events come back as script messages.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/Browser.h"

class wxWindow;
class wxWebView;
class wxWebViewEvent;
class wxWindowDestroyEvent;

namespace vm {

class TScriptBridge;

// Sets WEBKIT_DISABLE_COMPOSITING_MODE=1 unless the user set it: accelerated compositing shows
// blank pages on some GPUs. Call in main before the first web view is created.
void PrepareWebKitEnvironment();

// "/home/me/a b/x.html" -> "file:///home/me/a%20b/x.html": every byte outside the unreserved set
// and
// "/" is percent-encoded, so blanks and "#" survive.
std::string FileURLFromPath(const std::string& path);

// The pane. Owned by the program (std::shared_ptr as an IBrowser); the wxWebView it creates is a
// child of `parent` and dies with it, after which operations do nothing and Document() is null.
class TWebViewBrowser : public IBrowser {
 public:
  // Creates the web view in `parent` showing about:blank, with text zoom, file access for file
  // pages, the page script and the "vm" script message handler in place; it waits for nothing.
  explicit TWebViewBrowser(wxWindow* parent);
  ~TWebViewBrowser() override;
  TWebViewBrowser(const TWebViewBrowser&) = delete;
  TWebViewBrowser& operator=(const TWebViewBrowser&) = delete;

  TBrowserEvents& Events() override { return events_; }
  // `url` may be a file path: it is turned into a file URL.
  void Navigate(const std::string& url) override;
  void Navigate(const std::string& url, const std::string& targetName) override;
  void NavigateReplacing(const std::string& url) override;
  void GoBack() override;
  void GoForward() override;
  std::vector<THistoryEntry> HistoryList(int direction) override;
  void GoToHistory(int offset) override;
  std::shared_ptr<IHTMLDocument> Document() override;
  int ReadyState() override;
  int TextSize() override;
  void SetTextSize(int step) override;
  void LoadFromMemory(const std::string& html) override;
  void SetDefaultEncoding(const std::string& charset) override;
  void SetVisible(bool visible) override;
  // Gives the page the keyboard focus: now when the pane is shown, else when it is shown again.
  void FocusPage();
  void ProcessEvents() override;
  // From WebKit's navigation action: whether a user gesture started it, and the view's own
  // address of the main frame (webkit_web_view_get_uri).
  TNavigationFacts CurrentNavigation() override { return navigation_; }
  // WebKit's enable-javascript-markup: a view runs its pages' own scripts until this turns them
  // off.
  void SetPageScripts(bool enabled) override;
  // A page's DocumentComplete held back while a script call ran is dropped once the program asks
  // for another page or another load starts. Document(): null also between a load's start and its
  // commit, when the page that would answer is about to be replaced (its handles would throw "The
  // document is no longer loaded").

  // The wx control, for layout in the window (nullptr once destroyed).
  wxWebView* View() const { return view_; }
  // Runs `javascript` in the main frame, in the page script's own script world (it sees the DOM,
  // not the page's script variables), and returns its result as text; throws EBrowserError when
  // it raises. For the window's own needs and for tests.
  std::string EvaluateScript(const std::string& javascript);
  // Prints the page on show through the engine's print operation: with the print dialog when
  // `pdfPath` is empty, else straight into a PDF at `pdfPath` (GTK's print-to-file backend, no
  // printer system). `done` hears once whether it went well and the engine's message if not;
  // a cancelled dialog counts as done without error. Returns false when nothing could start.
  bool Print(wxWindow* parent, const std::string& pdfPath,
             std::function<void(bool ok, const std::string& error)> done);
  // Whether the context menu may show at all (the about box suppresses it always).
  void EnableContextMenu(bool enable) { contextMenu_ = enable; }
  // Where the pointer was in the view (CSS pixels of the viewport) when the last context menu
  // was asked for; -1, -1 when it came from the keyboard.
  int ContextMenuX() const { return menuX_; }
  int ContextMenuY() const { return menuY_; }

 private:
  friend class TScriptBridge;
  // BeforeNavigate with `facts` current; true when the navigation is cancelled.
  bool OnNavigating(const std::string& url, TNavigationFacts facts);
  void OnLoaded(wxWebViewEvent& event);
  void OnError(wxWebViewEvent& event);
  void OnScriptMessage(const std::string& message);
  void OnViewDestroyed(wxWindowDestroyEvent& event);
  // The view's first about:blank and start-up's own may start, fail or finish only after the
  // first page was asked for: such an event of theirs leaves that page expected, and its
  // navigation the program's (`url` is the event's address).
  bool IsStaleBlank(const std::string& url) const;
  void OnLoadStarted(const std::string& url);
  // A load the program started: ReadyState() is 1 until it begins and ends (empty url: any).
  void ExpectLoad(const std::string& url);
  void DeliverQueued();
  void ReportCommandStates();
  void DeliverMessage(const std::string& message);
  static int OnDecidePolicy(void* webView, void* decision, int type, void* self);
  static int OnContextMenu(void* webView, void* menu, void* event, void* hit, void* self);
  static void OnLoadChanged(void* webView, int loadEvent, void* self);
  static void OnScriptMessageReceived(void* contentManager, void* result, void* self);

  wxWebView* view_ = nullptr;
  std::shared_ptr<TScriptBridge> bridge_;
  TBrowserEvents events_;
  bool contextMenu_ = true;
  int menuX_ = -1;
  int menuY_ = -1;
  bool focusWhenShown_ = false;  // the pane had the focus when it was hidden
  bool expectLoad_ = false;      // the program started a load that has not started yet
  long long expectSince_ = 0;
  std::string expectUrl_;
  bool loading_ = true;
  bool replacing_ = false;       // a load started and its document has not replaced the shown one
  bool swallowBlank_ = false;    // SetPage raises a navigation to about:blank of its own
  TNavigationFacts navigation_;  // of the navigation being decided
  std::shared_ptr<IHTMLDocument> document_;
  std::string documentToken_;
  // document_ is the page on show: no load has begun, committed or ended since it was checked.
  // The features ask for the document many times per page; each check is a round trip.
  bool documentCurrent_ = false;
  std::vector<std::string> queued_;  // messages held while a script call runs
  bool loadedQueued_ = false;
  std::string loadedUrl_;
  std::map<std::string, std::shared_ptr<TWebViewBrowser>> targets_;
};

}  // namespace vm
