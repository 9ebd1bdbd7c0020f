// The embedded browser as the shell, the pop-up manager and the highlighter see it: a pane that
// navigates and reports events, and a document object model whose operations are coarse enough
// that an engine behind a script bridge answers each one with a single call.
//
// Implementations: TWebViewBrowser (app/shell/wx, WebKitGTK) and TFakeBrowser (an in-memory model
// for tests). Every operation runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/util/Rects.h"

namespace vm {

// A failure of a document operation: a stale handle, a refused access, a script error.
// IsSecurityError() is true when the engine refused to expose the object (the rules of a style
// sheet from another origin); the shell reports that case as a file access problem.
class EBrowserError : public std::runtime_error {
 public:
  explicit EBrowserError(const std::string& message, bool securityError = false)
      : std::runtime_error(message), securityError_(securityError) {}
  bool IsSecurityError() const { return securityError_; }

 private:
  bool securityError_;
};

// A rectangle in pixels; view coordinates unless an operation says otherwise.
using TBrowserRect = TRect;

class IHTMLDocument;
class IHTMLWindow;

// An element of a loaded document. A handle outlives nothing: once its document is replaced,
// every operation raises EBrowserError.
class IHTMLElement {
 public:
  virtual ~IHTMLElement() = default;
  // Upper-case tag name: "A", "BODY", "SPAN".
  virtual std::string TagName() = 0;
  // The attribute's value ("href", "name", "title", "class"); empty when absent. "href" is the
  // text as written in the markup.
  virtual std::string GetAttribute(const std::string& name) = 0;
  // The visible text of the element and its descendants.
  virtual std::string InnerText() = 0;
  virtual std::string InnerHTML() = 0;
  // Replaces the element's content with `html` (the pop-up manager fills the pop-up body).
  virtual void SetInnerHTML(const std::string& html) = 0;
  // Sets one inline style property in CSS syntax: SetStyle("border", "solid black 1px").
  virtual void SetStyle(const std::string& property, const std::string& value) = 0;
  // The border box in view coordinates.
  virtual TBrowserRect BoundingRect() = 0;
  // One rectangle per line box, in order; a link wrapped over two lines has two.
  virtual std::vector<TBrowserRect> ClientRects() = 0;
  // The height of the element's whole content, also the part scrolled out of view.
  virtual int ScrollHeight() = 0;
  // The parent element; nullptr above the document element.
  virtual std::shared_ptr<IHTMLElement> ParentElement() = 0;
};

// One rule of a style sheet.
class IHTMLStyleRule {
 public:
  virtual ~IHTMLStyleRule() = default;
  // The selector as the engine normalises it: "span.JesusWords", ".JesusWords".
  virtual std::string SelectorText() = 0;
  // The rule's "color" property; empty when it sets none.
  virtual std::string Color() = 0;
  // Sets the rule's "color" ("red", "windowtext", "#FF0000"); the page re-renders.
  virtual void SetColor(const std::string& color) = 0;
};

// A style sheet of a document, linked or embedded.
class IHTMLStyleSheet {
 public:
  virtual ~IHTMLStyleSheet() = default;
  // The sheet's address as written in its link ("Linked\verse.css"); empty for an embedded sheet.
  virtual std::string Href() = 0;
  // Rewrites the link's address; the engine loads the sheet from the new address.
  virtual void SetHref(const std::string& href) = 0;
  // The rules in order. Raises EBrowserError with IsSecurityError() when the engine refuses to
  // expose them.
  virtual std::vector<std::shared_ptr<IHTMLStyleRule>> Rules() = 0;
  // Removes the element (link or style) that owns the sheet from its document.
  virtual void RemoveOwnerNode() = 0;
};

// A borderless window owned by a page, placed at screen coordinates; the scripture pop-up.
class IHTMLPopup {
 public:
  virtual ~IHTMLPopup() = default;
  // The pop-up's own document (empty until filled).
  virtual std::shared_ptr<IHTMLDocument> Document() = 0;
  // Shows the pop-up with its top-left corner at screen (x, y), width by height pixels; showing
  // an open pop-up moves and resizes it.
  virtual void Show(int x, int y, int width, int height) = 0;
  virtual void Hide() = 0;
  virtual bool IsOpen() = 0;
};

// The window of a document: the main page's or a frame's.
class IHTMLWindow {
 public:
  virtual ~IHTMLWindow() = default;
  // Scrolls the view by dx, dy pixels (limited by the engine to the scrollable extent).
  virtual void ScrollBy(int dx, int dy) = 0;
  // The screen position of the window's view (its top-left content pixel).
  virtual int ScreenLeft() = 0;
  virtual int ScreenTop() = 0;
  // The window holding this one's frame; nullptr for a top-level window.
  virtual std::shared_ptr<IHTMLWindow> Parent() = 0;
  // The frame or iframe element that shows this window in its parent; nullptr at the top.
  virtual std::shared_ptr<IHTMLElement> FrameElement() = 0;
  virtual std::shared_ptr<IHTMLDocument> Document() = 0;
  // A new pop-up window owned by this window; it replaces nothing, the caller keeps it.
  virtual std::shared_ptr<IHTMLPopup> CreatePopup() = 0;
};

// An event of a page, delivered to a subscription of its document.
enum TDocumentEventKind { dekMouseOver, dekMouseOut, dekKeyDown, dekMouseDown, dekScroll };

struct TDocumentEvent {
  TDocumentEventKind Kind = dekMouseOver;
  // The element the event happened on (the innermost one under the mouse, or the focused one);
  // null for scrolling, which happens on the document.
  std::shared_ptr<IHTMLElement> Source;
  // The key code of a key-down (8 is Backspace); 0 for mouse events.
  int KeyCode = 0;
};

using TDocumentEventHandler = std::function<void(const TDocumentEvent&)>;

// Where the reader is in a chapter page: the position anchor (its id, "es" and the position) of
// the verse that holds the view's middle row, and how many pixels below that row the verse's
// first line starts (negative above).
struct TReadingPlace {
  std::string Anchor;
  int Offset = 0;
  friend bool operator==(const TReadingPlace&, const TReadingPlace&) = default;
};

// A place in the text of a page: the unit of a position anchor ("es" and the position) and a
// character offset (UTF-16 code units, as the page's scripts count) in that unit's text, which
// is the text of its text nodes from the anchor up to the next position anchor, Strong's numbers
// (.esstrongs) left out.
struct TPageTextPoint {
  std::int32_t Position = -1;
  std::int32_t Offset = 0;
  friend bool operator==(const TPageTextPoint&, const TPageTextPoint&) = default;
};

// A stretch of a page's text, from Start to End.
struct TPageTextSpan {
  TPageTextPoint Start, End;
  friend bool operator==(const TPageTextSpan&, const TPageTextSpan&) = default;
};

// What the reader points at for a mark: the selection, or the unit under the pointer.
struct TPageTextTarget {
  // Span is the selection's; otherwise Span.Start.Position is the unit under the pointer (-1 for
  // none) and Span.End the same point.
  bool Selected = false;
  TPageTextSpan Span;
  friend bool operator==(const TPageTextTarget&, const TPageTextTarget&) = default;
};

// A marker in a page's text (a note's): at a text point, a link to `Href` with no text of its
// own, so that no unit's text changes.
struct TPageMarker {
  TPageTextPoint At;
  std::string Href;  // one line
  friend bool operator==(const TPageMarker&, const TPageMarker&) = default;
};

// A loaded document. Handles given out by it become stale when the browser loads another one.
class IHTMLDocument {
 public:
  virtual ~IHTMLDocument() = default;
  // The document's address ("file:///.../Jn_3.16.html", "about:blank").
  virtual std::string URL() = 0;
  // The first element whose name or id equals `nameOrId` (exactly); nullptr when none.
  virtual std::shared_ptr<IHTMLElement> GetElement(const std::string& nameOrId) = 0;
  // The body element; nullptr for a document without one.
  virtual std::shared_ptr<IHTMLElement> Body() = 0;
  // The visible size of the body (the view without scroll bars).
  virtual int BodyClientHeight() = 0;
  virtual int BodyClientWidth() = 0;
  virtual std::shared_ptr<IHTMLWindow> Window() = 0;
  // The windows of the document's frames and iframes, in document order.
  virtual std::vector<std::shared_ptr<IHTMLWindow>> Frames() = 0;
  // The style sheets in document order (linked and embedded).
  virtual std::vector<std::shared_ptr<IHTMLStyleSheet>> StyleSheets() = 0;

  // Mouse-over, mouse-out and key-down of this document (not of its frames: subscribe to each
  // frame's document). Returns a subscription number > 0 for Unsubscribe.
  virtual int Subscribe(TDocumentEventHandler handler) = 0;
  // Ends a subscription; unknown numbers are ignored.
  virtual void Unsubscribe(int subscription) = 0;

  // Markup positions of the highlighter, folded into whole operations.
  // The first element after the end of `after`, in document order, whose class list contains
  // `className`; nullptr when the document ends first. ("versenum" after a verse anchor.)
  virtual std::shared_ptr<IHTMLElement> NextElementWithClass(
      const std::shared_ptr<IHTMLElement>& after, const std::string& className) = 0;
  // Paints background `color` ("#FFFF80") behind the text from just before `start` up to the end
  // of the last word (non-blank text) before the first element named or identified `endName`,
  // or to the end of the document when there is none. Returns a highlight number > 0.
  virtual int HighlightText(const std::shared_ptr<IHTMLElement>& start, const std::string& endName,
                            const std::string& color) = 0;
  // Removes one highlight's colour; unknown numbers are ignored.
  virtual void ClearHighlight(int highlight) = 0;

  // The reading place: the verse at the view's middle row. Empty Anchor on a page without
  // position anchors.
  virtual TReadingPlace ReadingPlace() = 0;
  // Scrolls so that the verse of `place.Anchor` starts `place.Offset` pixels from the middle row
  // again, as far as the page scrolls; nothing for an anchor the document lacks.
  virtual void KeepReadingPlace(const TReadingPlace& place) = 0;

  // The text of each position's unit (TPageTextPoint), UTF-8, in the order asked; "" for a
  // position whose anchor the document lacks.
  virtual std::vector<std::string> PositionTexts(const std::vector<std::int32_t>& positions) = 0;
  // The selection as text points (its ends outside any unit moved to the nearest one within
  // it); with nothing selected, the unit under the view point (x, y), or under the pointer's
  // last place in the page when x < 0. Position -1 when there is none.
  virtual TPageTextTarget TextTarget(int x, int y) = 0;
  // Paints background `color` behind each span, without changing the document's text, beneath
  // paints of a higher `level` (the highlighted range is 10). Spans whose anchors the document
  // lacks paint nothing. Returns a highlight number for ClearHighlight.
  virtual int PaintTextSpans(const std::vector<TPageTextSpan>& spans, const std::string& color,
                             int level) = 0;
  // Puts `markers` into the text, in place of the markers put there before; markers whose
  // anchors the document lacks are left out. Returns how many the document holds.
  virtual int PlaceMarkers(const std::vector<TPageMarker>& markers) = 0;
  // The program's own style rules for this document (the dark theme), in a style element of the
  // program's after the page's own sheets; a later call replaces them and "" removes them. The
  // pop-ups of the document, open or made later, take them too. The page's sheets stay as they
  // are.
  virtual void SetProgramSheet(const std::string& css) = 0;
};

// Commands of CommandStateChange.
constexpr int CSC_NAVIGATEFORWARD = 1;
constexpr int CSC_NAVIGATEBACK = 2;

// Whether a back step is possible with `entriesBehind` history entries behind the current one,
// the oldest of them at `oldestUrl`: the start-up "about:blank" alone is no step.
inline bool CanStepBack(int entriesBehind, const std::string& oldestUrl) {
  return entriesBehind > 1 || (entriesBehind == 1 && oldestUrl != "about:blank");
}

// Document ready states; ReadyState() == READYSTATE_COMPLETE once a document has loaded.
constexpr int READYSTATE_LOADING = 1;
constexpr int READYSTATE_COMPLETE = 4;

// The text size steps: 0 smallest, 2 medium, 4 largest.
constexpr int TEXTSIZE_SMALLEST = 0;
constexpr int TEXTSIZE_MEDIUM = 2;
constexpr int TEXTSIZE_LARGEST = 4;

// What the engine itself recorded of a navigation, beyond its address: facts that no script of a
// page can set or redefine.
struct TNavigationFacts {
  // The user's click or key press started it; a page's script or timer, or the program, did not.
  bool UserGesture = false;
  // The program started it (Navigate, GoBack, GoForward).
  bool FromProgram = false;
  // The engine's own record of the main frame's address when the navigation was asked for (not
  // the document's URL, which a page can redefine); empty when unknown.
  std::string MainFrameUrl;
  friend bool operator==(const TNavigationFacts&, const TNavigationFacts&) = default;
};

// The pane's events. Empty slots are not called. All arrive on the user-interface thread.
struct TBrowserEvents {
  // Before every navigation, also those the program starts (not LoadFromMemory); setting
  // `cancel` to true stops it.
  std::function<void(const std::string& url, bool& cancel)> BeforeNavigate;
  // A document finished loading.
  std::function<void(const std::shared_ptr<IHTMLDocument>& document, const std::string& url)>
      DocumentComplete;
  // Whether a history step is possible: CSC_NAVIGATEFORWARD or CSC_NAVIGATEBACK. Both are
  // reported after every DocumentComplete.
  std::function<void(int command, bool enabled)> CommandStateChange;
  // The user asked for a context menu; returning true (handled) suppresses it.
  std::function<bool()> ShowContextMenu;
  // Before every navigation of a window opened by Navigate(url, targetName), `document` the page
  // on show in that window (null before its first); setting `cancel` to true stops it.
  std::function<void(const std::string& url, bool& cancel,
                     const std::shared_ptr<IHTMLDocument>& document)>
      TargetBeforeNavigate;
};

// An entry of the pane's history: its address and the title its page had ("" when none).
struct THistoryEntry {
  std::string Url;
  std::string Title;
  friend bool operator==(const THistoryEntry&, const THistoryEntry&) = default;
};

// The browser pane.
class IBrowser {
 public:
  virtual ~IBrowser() = default;
  // The event slots; assign them before the first navigation.
  virtual TBrowserEvents& Events() = 0;
  // Loads a file or address (a file path is taken as a file URL); adds a history entry.
  // "about:blank" gives an empty document.
  virtual void Navigate(const std::string& url) = 0;
  // Loads a file or address in place of the current history entry (no entry is added; the
  // entries after it stay). BeforeNavigate is raised as for Navigate.
  virtual void NavigateReplacing(const std::string& url) = 0;
  // Opens the address in a new top-level browser window called `targetName` (reused when a
  // window of that name is open). Its navigations raise TargetBeforeNavigate.
  virtual void Navigate(const std::string& url, const std::string& targetName) = 0;
  // One history step; nothing happens at the end of the history. The history's first entry,
  // when it is "about:blank" (the empty document a pane is given before any page), is no step
  // back: it is never offered (CommandStateChange) nor stepped to.
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  // The entries a step back (direction < 0) or forward leads to, nearest first; the start-up
  // about:blank is left out, as it is no step back.
  virtual std::vector<THistoryEntry> HistoryList(int direction) = 0;
  // Steps `offset` entries at once (-1 is GoBack, 2 two entries forward); nothing when the history
  // has no such entry or it is the start-up about:blank.
  virtual void GoToHistory(int offset) = 0;
  // The current document; nullptr before the first one has loaded.
  virtual std::shared_ptr<IHTMLDocument> Document() = 0;
  // READYSTATE_COMPLETE (4) when the document has loaded (or failed to), less while loading.
  virtual int ReadyState() = 0;
  // The text size step 0..4.
  virtual int TextSize() = 0;
  // Sets the text size step; values outside 0..4 are clamped.
  virtual void SetTextSize(int step) = 0;
  // Replaces the document with `html` (UTF-8); raises no BeforeNavigate, adds no history entry.
  virtual void LoadFromMemory(const std::string& html) = 0;
  // The encoding assumed for pages that declare none: "windows-1252" for such books, "UTF-8".
  virtual void SetDefaultEncoding(const std::string& charset) = 0;
  // Shows or hides the pane without activating anything (hidden while a page is generated).
  virtual void SetVisible(bool visible) = 0;
  // The facts of the navigation whose BeforeNavigate is running. Outside BeforeNavigate all are
  // false and empty, so that nothing that needs the user's click is allowed.
  virtual TNavigationFacts CurrentNavigation() = 0;
  // Whether the pages loaded from now on run the scripts and event handlers of their own markup;
  // the program's page script runs either way. Pages from LoadFromMemory never run their own.
  virtual void SetPageScripts(bool enabled) = 0;
  // Handles pending user-interface events once, waiting briefly when there are none; loops that
  // wait for ReadyState() call it. Events handled here may call back into the browser.
  virtual void ProcessEvents() = 0;
};

}  // namespace vm
