// Scripture pop-ups: when the pointer rests on a link for one tick of the hover timer, a small
// window beside the link shows the verses the link refers to, read from a second reader on the
// pop-up book. The window logic tells the manager about hovers, mouse-outs and page loads; the
// timer, the pointer and the screen come through ISmartLinkHost.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/library/LibraryBooks.h"
#include "app/shell/Browser.h"
#include "common/reading/ReaderIntf.h"
#include "common/scripture/BibleUtils.h"

namespace vm {

class TLibraryManager;

struct TScreenPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TScreenPoint&, const TScreenPoint&) = default;
};

// The hover timer, the pointer and the area a pop-up may cover, in screen coordinates. The
// window gives a wx timer and the real pointer; tests tick by hand.
class ISmartLinkHost {
 public:
  virtual ~ISmartLinkHost() = default;
  // Starts the timer with `intervalMs` (each expiry calls TSmartLinkManager::TimerTick) or stops
  // it.
  virtual void SetTimer(bool enabled, int intervalMs) = 0;
  virtual TScreenPoint CursorPos() = 0;
  // Where a pop-up may be placed: its right edge stays left of Right, its height within Height
  // (the screen and work area for a window of its own, the pane for a layer in the page).
  virtual TBrowserRect PopupArea() = 0;
};

// The pop-up's width and the hover delay; the verses shown and the cut note are PopupRangeFor's.
inline constexpr int kPopupWidth = 360;
inline constexpr int kHoverInterval = 100;

// Opens a reader on an installed book; raises on failure.
using TPopupReaderFactory = std::function<std::shared_ptr<IBookReader>(const TLibraryBook& book)>;

// A pop-up's document was filled with the verses of `range`, read by `reader`, and shown: what
// the page paints over its text (the user's marks) goes in now.
using TPopupFilled =
    std::function<void(IHTMLDocument& document, IBookReader& reader, const TBibleRange& range)>;

class TSmartLinkManager {
 public:
  // `browser`, `host` and `library` must outlive the manager; `bookSiteHost` builds the
  // addresses of links without one ("www.example.org").
  TSmartLinkManager(IBrowser& browser, ISmartLinkHost& host, TLibraryManager& library,
                    TPopupReaderFactory createReader, std::string bookSiteHost);

  // The pointer entered `link`: the delay starts again.
  void LinkHovered(const std::shared_ptr<IHTMLElement>& link);
  // One expiry of the hover timer: shows the pop-up once the pointer stood still for a tick,
  // then hides it once the pointer has left the link. True when it tried to show it.
  bool TimerTick();
  // Mouse-out and context menu: the timer stops, the pop-up hides, the pop-up reader is released
  // unless KeepReaderOpen.
  void HidePopup();
  // A page is about to be generated or loaded: no pending hover, the pop-up hidden; the reader
  // stays open.
  void CancelPopup();

  // ---- the steps, public for the tests ----
  void ShowForLink(const std::shared_ptr<IHTMLElement>& link);
  // The screen rectangle of the line box of `link` under the pointer; empty when none.
  TBrowserRect LinkRectUnderCursor(const std::shared_ptr<IHTMLElement>& link);
  void ShowPopup(const std::string& address, const TBrowserRect& rect);
  void PlacePopup(IHTMLPopup& popup, IHTMLDocument& doc, const std::string& text,
                  const TBrowserRect& rect);
  // The pop-up body for a link address, "?" for no pop-up.
  std::string PopupBodyFor(const std::string& address);
  // The range a link address names (start NullVerseRef when none); sets HeaderText.
  TBibleRange ParseLinkReference(const std::string& address);
  // The verses of range from the pop-up book; "?" when that book cannot be opened.
  std::string RangeHtml(const TBibleRange& range);
  bool EnsurePopupBook();
  bool OpenPopupBook(TBookID id);
  // The complete pop-up document for a body: header, verses, the page's style elements.
  std::string PopupDocument(const std::string& body);

  // ---- state ----
  std::shared_ptr<IBookReader> PopupReader;
  std::shared_ptr<IHTMLPopup> Popup;
  std::string HeaderText;
  TBibleRange Range;
  std::string BookName;
  std::shared_ptr<IHTMLElement> HoverLink;
  TScreenPoint LastCursor;
  TBookID PopupBookID;
  bool HeadParagraphFormat = false;
  bool VerseRequired = false;
  // Keeps the pop-up reader open across mouse-outs (reopening a book at every hover costs a
  // mapping of its files); the reader is still replaced when PopupBookID changes.
  bool KeepReaderOpen = true;
  // The typed-reference reading of a link's reference; FindBibleRefInText (verses only) when
  // empty.
  std::function<bool(const std::string& text, TBibleRange& range)> ReadReference;
  // Called once a pop-up showing verses is placed; may be empty.
  TPopupFilled PopupFilled;

 private:
  IBrowser& browser_;
  ISmartLinkHost& host_;
  TLibraryManager& library_;
  TPopupReaderFactory createReader_;
  std::string bookSiteHost_;
  // The document the pop-up was made in: a pop-up is reused while the same page is shown.
  std::weak_ptr<IHTMLDocument> popupOwner_;
  // The link's line box (screen) while its pop-up is shown; the timer then watches the pointer.
  TBrowserRect shownRect_;
};

// The style elements of a page head, in order: every "<link ...>", then every
// "<style ...</style>" (closing tag in any case).
std::string CollectStyleElements(const std::string& head);

// The not-found message for the book's short name.
std::string PopupNotFoundMessage(const std::string& bookName);

}  // namespace vm
