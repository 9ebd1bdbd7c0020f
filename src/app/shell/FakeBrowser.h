// An in-memory browser for tests of the shell, the pop-up manager and the highlighter: it keeps a
// history, records what the program asked of it, lets a test fire events, and serves scripted
// documents (elements with rectangles, style sheets with rules, a scrollable window).
//
// Loads are asynchronous like a real engine's: Navigate, GoBack, GoForward and LoadFromMemory
// start a load (ReadyState 1); ProcessEvents or CompleteLoad finishes it, replaces the document
// and raises DocumentComplete and CommandStateChange.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/Browser.h"

namespace vm {

class TFakeDocument;
class TFakeWindow;

// An element of a fake document. Rectangles are given in document coordinates and reported in
// view coordinates (moved by the window's scroll position).
class TFakeElement : public IHTMLElement, public std::enable_shared_from_this<TFakeElement> {
 public:
  std::string TagName() override;
  std::string GetAttribute(const std::string& name) override;
  std::string InnerText() override;
  std::string InnerHTML() override;
  void SetInnerHTML(const std::string& html) override;
  void SetStyle(const std::string& property, const std::string& value) override;
  TBrowserRect BoundingRect() override;
  std::vector<TBrowserRect> ClientRects() override;
  int ScrollHeight() override;
  std::shared_ptr<IHTMLElement> ParentElement() override;

  // The model, free for tests to set.
  std::string Tag;
  std::map<std::string, std::string> Attributes;
  std::string Text;
  std::string Html;
  std::map<std::string, std::string> Style;
  TBrowserRect Rect;                    // document coordinates
  std::vector<TBrowserRect> LineRects;  // document coordinates; empty: one line, Rect
  int ContentHeight = -1;               // ScrollHeight; -1: Rect's height

 private:
  friend class TFakeDocument;
  void Check() const;
  std::weak_ptr<TFakeDocument> document_;
  std::weak_ptr<TFakeElement> parent_;
};

class TFakeStyleRule : public IHTMLStyleRule {
 public:
  TFakeStyleRule(std::string selector, std::string color)
      : Selector(std::move(selector)), ColorValue(std::move(color)) {}
  std::string SelectorText() override { return Selector; }
  std::string Color() override { return ColorValue; }
  void SetColor(const std::string& color) override { ColorValue = color; }
  std::string Selector;
  std::string ColorValue;
};

class TFakeStyleSheet : public IHTMLStyleSheet {
 public:
  std::string Href() override { return HrefValue; }
  void SetHref(const std::string& href) override;
  std::vector<std::shared_ptr<IHTMLStyleRule>> Rules() override;
  void RemoveOwnerNode() override;

  std::string HrefValue;
  std::vector<std::shared_ptr<TFakeStyleRule>> RuleList;
  bool RulesRefused = false;  // Rules() raises a security error, as for a sheet of another origin
  int HrefChanges = 0;        // how often SetHref reloaded the sheet

 private:
  friend class TFakeDocument;
  std::weak_ptr<TFakeDocument> document_;
};

// A pop-up: records where it was shown. Its document starts empty, with a body.
class TFakePopup : public IHTMLPopup {
 public:
  TFakePopup();
  std::shared_ptr<IHTMLDocument> Document() override;
  void Show(int x, int y, int width, int height) override;
  void Hide() override { Open = false; }
  bool IsOpen() override { return Open; }

  std::shared_ptr<TFakeDocument> Doc;
  bool Open = false;
  TBrowserRect Placement;           // screen coordinates of the last Show
  std::vector<TBrowserRect> Shows;  // every Show in order
};

class TFakeWindow : public IHTMLWindow {
 public:
  void ScrollBy(int dx, int dy) override;
  int ScreenLeft() override { return ScreenX; }
  int ScreenTop() override { return ScreenY; }
  std::shared_ptr<IHTMLWindow> Parent() override { return ParentWindow.lock(); }
  std::shared_ptr<IHTMLElement> FrameElement() override { return FrameElementOf.lock(); }
  std::shared_ptr<IHTMLDocument> Document() override;
  std::shared_ptr<IHTMLPopup> CreatePopup() override;

  int ScreenX = 0;
  int ScreenY = 0;
  int ScrollX = 0;  // current scroll position, limited to 0..the document's scroll range
  int ScrollY = 0;
  std::vector<std::pair<int, int>> ScrollRequests;  // every ScrollBy (dx, dy) as asked
  std::vector<std::shared_ptr<TFakePopup>> Popups;  // created by CreatePopup, in order
  std::weak_ptr<TFakeWindow> ParentWindow;
  std::weak_ptr<TFakeElement> FrameElementOf;

 private:
  friend class TFakeDocument;
  std::weak_ptr<TFakeDocument> document_;
};

// One highlight the highlighter asked for (Start and EndName), or one paint of text spans
// (Spans, Level).
struct TFakeHighlight {
  std::shared_ptr<IHTMLElement> Start;
  std::string EndName;
  std::string Color;
  bool Active = true;
  std::vector<TPageTextSpan> Spans;
  int Level = 10;
};

// A scripted document. Build it with the Add* operations; elements keep insertion order as
// document order, and a child added under a parent follows it. The body is the top element (its
// parent is nullptr).
class TFakeDocument : public IHTMLDocument, public std::enable_shared_from_this<TFakeDocument> {
 public:
  // A document at `url` with a body element. Construct through Create so that handles work.
  static std::shared_ptr<TFakeDocument> Create(const std::string& url);

  std::string URL() override;
  std::shared_ptr<IHTMLElement> GetElement(const std::string& nameOrId) override;
  std::shared_ptr<IHTMLElement> Body() override;
  int BodyClientHeight() override;
  int BodyClientWidth() override;
  std::shared_ptr<IHTMLWindow> Window() override;
  std::vector<std::shared_ptr<IHTMLWindow>> Frames() override;
  std::vector<std::shared_ptr<IHTMLStyleSheet>> StyleSheets() override;
  int Subscribe(TDocumentEventHandler handler) override;
  void Unsubscribe(int subscription) override;
  std::shared_ptr<IHTMLElement> NextElementWithClass(const std::shared_ptr<IHTMLElement>& after,
                                                     const std::string& className) override;
  int HighlightText(const std::shared_ptr<IHTMLElement>& start, const std::string& endName,
                    const std::string& color) override;
  void ClearHighlight(int highlight) override;
  // Of the anchors added by AddAnchor: the last whose top is at or above the middle row.
  TReadingPlace ReadingPlace() override;
  void KeepReadingPlace(const TReadingPlace& place) override;
  // The texts of Units.
  std::vector<std::string> PositionTexts(const std::vector<std::int32_t>& positions) override;
  // Target, whatever the point; the points asked go to TargetPoints.
  TPageTextTarget TextTarget(int x, int y) override;
  // Adds a highlight with Spans and Level to Highlights.
  int PaintTextSpans(const std::vector<TPageTextSpan>& spans, const std::string& color,
                     int level) override;
  // Replaces Markers.
  int PlaceMarkers(const std::vector<TPageMarker>& markers) override;
  void SetProgramSheet(const std::string& css) override;

  // Building the model. `parent` nullptr means the body.
  std::shared_ptr<TFakeElement> AddElement(const std::string& tag,
                                           std::map<std::string, std::string> attributes,
                                           TBrowserRect rect = {},
                                           const std::shared_ptr<TFakeElement>& parent = nullptr);
  // An anchor with name and id `name` whose top edge is at `top` (document coordinates).
  std::shared_ptr<TFakeElement> AddAnchor(const std::string& name, int top);
  std::shared_ptr<TFakeStyleSheet> AddStyleSheet(
      const std::string& href, std::vector<std::pair<std::string, std::string>> rules);
  // Makes `frameDocument` the document of a frame shown by `frameElement` of this document; a
  // null `frameDocument` is a frame whose window cannot be reached (Frames() lists nullptr).
  void AddFrame(const std::shared_ptr<TFakeDocument>& frameDocument,
                const std::shared_ptr<TFakeElement>& frameElement);

  // Delivers an event to every subscription; returns how many handlers got it.
  int FireEvent(const TDocumentEvent& event);
  int SubscriptionCount() const { return static_cast<int>(handlers_.size()); }
  // Marks the document replaced: every handle of it raises EBrowserError from now on.
  void Unload();
  bool IsLoaded() const { return loaded_; }

  std::shared_ptr<TFakeWindow> FakeWindow() { return window_; }
  std::shared_ptr<TFakeElement> FakeBody() { return body_; }
  std::vector<std::shared_ptr<TFakeStyleSheet>>& FakeStyleSheets() { return sheets_; }

  std::string Url;
  int ClientHeight = 400;
  int ClientWidth = 600;
  int ContentHeight = -1;  // height of the whole page; -1: unlimited scrolling down
  std::vector<TFakeHighlight> Highlights;
  // The markers last placed.
  std::vector<TPageMarker> Markers;
  // The text of each unit by position (PositionTexts), the selection or pointed unit TextTarget
  // gives, and the points it was asked for.
  std::map<std::int32_t, std::string> Units;
  TPageTextTarget Target;
  std::vector<std::pair<int, int>> TargetPoints;
  std::string ProgramSheet;  // the rules of SetProgramSheet
  // A document of another origin: reaching it through its frame's window raises a security
  // error.
  bool OtherOrigin = false;

 private:
  friend class TFakeElement;
  friend class TFakeStyleSheet;
  friend class TFakeWindow;
  void Check() const;
  bool loaded_ = true;
  std::shared_ptr<TFakeElement> body_;
  std::shared_ptr<TFakeWindow> window_;
  std::vector<std::shared_ptr<TFakeElement>> elements_;  // document order, body first
  std::vector<std::shared_ptr<TFakeStyleSheet>> sheets_;
  std::vector<std::shared_ptr<TFakeDocument>> frames_;
  std::map<int, TDocumentEventHandler> handlers_;
  int nextSubscription_ = 1;
};

class TFakeBrowser : public IBrowser {
 public:
  TBrowserEvents& Events() override { return events_; }
  void Navigate(const std::string& url) override;
  void Navigate(const std::string& url, const std::string& targetName) override;
  void NavigateReplacing(const std::string& url) override;
  void GoBack() override;
  void GoForward() override;
  std::vector<THistoryEntry> HistoryList(int direction) override;
  void GoToHistory(int offset) override;
  std::shared_ptr<IHTMLDocument> Document() override { return document_; }
  int ReadyState() override { return readyState_; }
  int TextSize() override { return textSize_; }
  void SetTextSize(int step) override;
  void LoadFromMemory(const std::string& html) override;
  void SetDefaultEncoding(const std::string& charset) override { DefaultEncoding = charset; }
  void SetVisible(bool visible) override;
  // Finishes a pending load unless HoldLoads is set; then runs OnProcessEvents.
  void ProcessEvents() override;
  TNavigationFacts CurrentNavigation() override { return navigation_; }
  void SetPageScripts(bool enabled) override;

  // A navigation the shown page starts: a link the user clicked (`userGesture`), or the page's
  // own script or timer. Like Navigate, with the facts of such a navigation: the main frame's
  // address is the one the fake loaded, whatever its document's URL() says.
  void PageNavigate(const std::string& url, bool userGesture);

  // Finishes the pending load now (also with HoldLoads); false when none is pending.
  bool CompleteLoad();
  // Raises ShowContextMenu; true when the program answered "handled".
  bool FireShowContextMenu();
  std::shared_ptr<TFakeDocument> FakeDocument() { return document_; }

  // Documents served for addresses: the builder for the exact address, else DefaultPage, else an
  // empty document. A builder is called for every load, so each load gets fresh handles.
  using TPageBuilder = std::function<std::shared_ptr<TFakeDocument>(const std::string& url)>;
  std::map<std::string, TPageBuilder> Pages;
  TPageBuilder DefaultPage;

  // What the program did.
  std::vector<std::string> Navigations;  // addresses loaded by Navigate (not cancelled)
  std::vector<std::string> Cancelled;    // addresses whose BeforeNavigate was cancelled
  // (url, target) of Navigate(url, target) not cancelled by TargetBeforeNavigate (raised with
  // no document: the fake's target windows show nothing).
  std::vector<std::pair<std::string, std::string>> TargetNavigations;
  std::vector<std::string> MemoryPages;  // LoadFromMemory texts
  std::vector<bool> VisibilityChanges;
  std::vector<std::string> History;  // the history entries; the address on show loaded again
                                     // replaces its entry
  int HistoryIndex = -1;             // the current entry
  // Whether GoBack steps (see CanStepBack).
  bool CanGoBack() const;
  std::string DefaultEncoding;
  bool Visible = true;
  int ProcessEventsCalls = 0;
  bool HoldLoads = false;
  std::function<void()> OnProcessEvents;
  // SetPageScripts as asked, and the value the next page is loaded with.
  std::vector<bool> PageScriptSettings;
  bool PageScripts = true;
  // The navigation facts of each BeforeNavigate, in order (cancelled ones included).
  std::vector<TNavigationFacts> NavigationFacts;

 private:
  bool Before(const std::string& url, const TNavigationFacts& facts);
  void Go(const std::string& url, const TNavigationFacts& facts);
  void StartLoad(const std::string& url, bool fromMemory);
  TBrowserEvents events_;
  std::shared_ptr<TFakeDocument> document_;
  int readyState_ = READYSTATE_COMPLETE;
  int textSize_ = TEXTSIZE_MEDIUM;
  bool pending_ = false;
  std::string pendingUrl_;
  std::string shownUrl_;  // the engine's record of the main frame's address
  TNavigationFacts navigation_;
};

}  // namespace vm
