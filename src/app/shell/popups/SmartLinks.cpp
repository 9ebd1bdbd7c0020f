/*
 * Turns a pointer resting on a scripture link into a small window showing the verses. A hover
 * starts the timer; once two looks at the pointer agree, the link's address or text is read as a
 * reference, the reference becomes a verse range, and a separate reader supplies the HTML that is
 * placed beside the link. Building the body sets Range and HeaderText, and BookName when a reader
 * is opened; building the document reads all three, so the body has to come first. A non-empty
 * shownRect_ switches the timer from waiting for rest to watching for the pointer to leave.
 */
#include "app/shell/popups/SmartLinks.h"

#include <algorithm>

#include "app/library/LibraryManagers.h"
#include "app/links/UrlUtils.h"
#include "app/shell/popups/PopupRanges.h"
#include "common/scripture/BibleRefs.h"
#include "common/util/Encodings.h"
#include "common/util/GlobalTypes.h"
#include "common/util/StrUtils.h"

namespace vm {

namespace {

// The first occurrence of `what` in `text` from `from` (0-based), ASCII letters compared without
// case.
std::size_t FindNoCase(const std::string& text, std::string_view what, std::size_t from) {
  // The scan counts from 1 and gives 0 for no match, so start and result both shift by one: `from`
  // 0 goes in as -1, and a match at 1 comes back as 0. The minus sign asks for the caseless
  // comparison.
  const int at = ScanForward(text, what, -static_cast<int>(from + 1));
  return at == 0 ? std::string::npos : static_cast<std::size_t>(at - 1);
}

}  // namespace

std::string CollectStyleElements(const std::string& head) {
  std::string out;
  // Only lower-case "<link" is found here. The search goes on behind the closing '>', and an
  // element that is never closed ends the loop without being copied.
  for (std::size_t at = head.find("<link"); at != std::string::npos; at = head.find("<link", at)) {
    const std::size_t close = head.find('>', at);
    if (close == std::string::npos) break;
    out.append(head, at, close + 1 - at);
    at = close + 1;
  }
  // Pages write "</style>"; any case is accepted.
  for (std::size_t at = FindNoCase(head, "<style", 0); at != std::string::npos;
       at = FindNoCase(head, "<style", at)) {
    const std::size_t close = FindNoCase(head, "</style>", at);
    if (close == std::string::npos) break;
    // 8 is the length of "</style>", so the closing tag is copied too.
    out.append(head, at, close + 8 - at);
    at = close + 8;
  }
  return out;
}

std::string PopupNotFoundMessage(const std::string& bookName) {
  return "<div style=\"font-family:tahoma;font-size:8pt;\"><font color=\"red\">Sorry, this "
         "scripture could not be found in your default Bible translation (" +
         bookName +
         ").</font><hr noshade size=\"1\">This can occur when trying to view an Old Testament "
         "verse when you own only the New Testament portion of a Bible.</div>";
}

TSmartLinkManager::TSmartLinkManager(IBrowser& browser, ISmartLinkHost& host,
                                     TLibraryManager& library, TPopupReaderFactory createReader,
                                     std::string bookSiteHost)
    : browser_(browser),
      host_(host),
      library_(library),
      createReader_(std::move(createReader)),
      bookSiteHost_(std::move(bookSiteHost)) {
  host_.SetTimer(false, kHoverInterval);
}

void TSmartLinkManager::LinkHovered(const std::shared_ptr<IHTMLElement>& link) {
  // Without this, the next tick would still test the pointer against the previous link's box
  // instead of waiting for it to rest on the new one.
  shownRect_ = {};
  host_.SetTimer(true, kHoverInterval);
  HoverLink = link;
  LastCursor = host_.CursorPos();
}

bool TSmartLinkManager::TimerTick() {
  const TScreenPoint cursor = host_.CursorPos();
  if (!shownRect_.IsEmpty()) {
    // A pop-up is shown: it closes once the pointer has left the link, also when the page
    // reported no mouse-out (the pointer left the window at once).
    if (!shownRect_.Contains(cursor.X, cursor.Y)) HidePopup();
    return false;
  }
  // Entering at (10, 5) and ticking at (12, 5) only records the new place; a second tick at (12,
  // 5) shows the pop-up.
  if (cursor == LastCursor && HoverLink) {
    // Stopped before the attempt, so that a link giving no pop-up is not tried again at every
    // tick.
    host_.SetTimer(false, kHoverInterval);
    // The copy keeps the element alive, and the argument valid, should HoverLink be reset during
    // the call.
    std::shared_ptr<IHTMLElement> link = HoverLink;
    try {
      ShowForLink(link);
    } catch (const EBrowserError&) {
      // The page went away under the pointer: no pop-up.
    }
    if (!shownRect_.IsEmpty()) host_.SetTimer(true, kHoverInterval);
    return true;
  }
  LastCursor = cursor;
  return false;
}

// Popup normally survives this call, so that the next hover on the same page can reuse it;
// CancelPopup drops it.
void TSmartLinkManager::HidePopup() {
  host_.SetTimer(false, kHoverInterval);
  HoverLink.reset();
  shownRect_ = {};
  if (Popup) {
    try {
      if (Popup->IsOpen()) Popup->Hide();
    } catch (const EBrowserError&) {
      Popup.reset();  // its page is gone, and the pop-up with it
    }
  }
  if (!KeepReaderOpen && PopupReader) {
    PopupReader->Close();
    PopupReader.reset();
  }
}

void TSmartLinkManager::CancelPopup() {
  HoverLink.reset();
  shownRect_ = {};
  host_.SetTimer(false, kHoverInterval);
  if (Popup) {
    try {
      Popup->Hide();
    } catch (const EBrowserError&) {
    }
    // Dropped even when Hide raised, so the next ShowPopup makes a new one.
    Popup.reset();
  }
}

void TSmartLinkManager::ShowForLink(const std::shared_ptr<IHTMLElement>& link) {
  const TBrowserRect rect = LinkRectUnderCursor(link);
  if (rect.IsEmpty()) return;
  std::string address;
  if (EqualsNoCase(link->TagName(), "A")) address = link->GetAttribute("href");
  const std::string siteVerse = "http://" + bookSiteHost_ + "/verse.asp?Ref=";
  std::string lower = AsciiLower(address);
  // Found in the lower-case copy but cut from the original, whose positions are the same:
  // "verse/?" is 7 characters, so "verse/?John 3:16" leaves "John 3:16" to follow "Ref=".
  if (std::size_t at = lower.find("verse/?"); at != std::string::npos) {
    address = siteVerse + address.substr(at + 7);
    lower = AsciiLower(address);
  }
  // With no reference in the address, the element's own text is taken as one. Elements other than
  // A come this way too, since their address is empty; one with a name gets no pop-up.
  if (lower.find("ref=") == std::string::npos) {
    if (!link->GetAttribute("name").empty()) return;
    address = siteVerse + link->InnerText();
  }
  ShowPopup(address, rect);
}

TBrowserRect TSmartLinkManager::LinkRectUnderCursor(const std::shared_ptr<IHTMLElement>& link) {
  try {
    std::shared_ptr<IHTMLDocument> document = browser_.Document();
    if (!document) return {};
    std::shared_ptr<IHTMLWindow> window = document->Window();
    if (!window) return {};
    const TScreenPoint cursor = host_.CursorPos();
    const int left = window->ScreenLeft();
    const int top = window->ScreenTop();
    // Line boxes are relative to the window, the pointer to the screen: with the window at 200, a
    // pointer at 250 is tested as 50, and a box starting at 40 is returned as 240.
    const int x = cursor.X - left;
    const int y = cursor.Y - top;
    // A pointer over none of the link's line boxes (it left between two ticks) gives no pop-up.
    for (const TBrowserRect& line : link->ClientRects()) {
      if (line.Contains(x, y))
        return {line.Left + left, line.Top + top, line.Right + left, line.Bottom + top};
    }
  } catch (const EBrowserError&) {
  }
  return {};
}

void TSmartLinkManager::ShowPopup(const std::string& address, const TBrowserRect& rect) {
  const std::string body = PopupBodyFor(address);
  if (body == "?") return;
  std::shared_ptr<IHTMLDocument> page = browser_.Document();
  if (!page) return;
  // One pop-up per page, reused: hidden frames never pile up.
  if (!Popup || popupOwner_.lock() != page) {
    std::shared_ptr<IHTMLWindow> window = page->Window();
    if (!window) return;
    Popup = window->CreatePopup();
    popupOwner_ = page;
  }
  std::shared_ptr<IHTMLDocument> doc = Popup->Document();
  if (!doc) return;
  PlacePopup(*Popup, *doc, PopupDocument(body), rect);
  shownRect_ = rect;
  if (PopupFilled && PopupReader && RefBook(Range.StartRef) != 0)
    PopupFilled(*doc, *PopupReader, Range);
}

std::string TSmartLinkManager::PopupDocument(const std::string& body) {
  std::string styles;
  if (PopupReader) {
    // The mode is switched only while the head is written and is put back afterwards, because
    // RangeHtml reads verses from the same reader.
    const bool paragraph = PopupReader->GetParagraphMode();
    PopupReader->SetParagraphMode(HeadParagraphFormat);
    std::int32_t position = -1;
    if (PopupReader->FindPosition(Range.StartRef, position)) {
      TFastAppendString head;
      PopupReader->WriteHeadMiddle(PopupReader->HeadOfPage(PopupReader->PageOfPosition(position)),
                                   head);
      styles = CollectStyleElements(head.GetText());
    }
    PopupReader->SetParagraphMode(paragraph);
  }
  return "<body>" + styles +
         "<div id=\"esPopup\" style=\"position:absolute; top:0; left:0;width:100%;height:100%\">"
         "<div style=\"background-color:buttonface;padding:4px;border-bottom: 1px solid black;"
         "color:blue;font-weight:bold;font-family:Verdana;font-size:10pt\">" +
         HeaderText + " <font color=black>(" + BookName +
         ")</font></div><div style=\"padding:5px\"><p class=\"normal\">" + body + "</div></div>";
}

void TSmartLinkManager::PlacePopup(IHTMLPopup& popup, IHTMLDocument& doc, const std::string& text,
                                   const TBrowserRect& rect) {
  std::shared_ptr<IHTMLElement> body = doc.Body();
  if (!body) return;
  body->SetInnerHTML(text);
  body->SetStyle("border", "solid black 1px");
  // The background is the body's (the canvas's), so that it lies beneath the marks painted
  // behind the text; the body fills the pop-up, its border the pop-up's frame.
  body->SetStyle("background-color", "infobackground");
  body->SetStyle("margin", "0");
  body->SetStyle("position", "absolute");
  body->SetStyle("inset", "0");
  const TBrowserRect area = host_.PopupArea();
  const int left = rect.Left - 5;
  const int right = rect.Right + 5;
  int y = rect.Bottom + 1;
  // Beside the link, to the right if there is room: a link ending at 500 gives x = 505, which
  // needs an area reaching beyond 865. Otherwise the pop-up ends 5 pixels left of the link.
  const int x = area.Right > right + kPopupWidth ? right : left - kPopupWidth;
  // Shown one pixel high first, so that the text is laid out at its final width before its height
  // is measured.
  popup.Show(x, y, kPopupWidth, 1);
  int h = 3;
  if (std::shared_ptr<IHTMLElement> content = doc.GetElement("esPopup"))
    h = content->ScrollHeight() + 3;
  // Text taller than the area gets the area's height less 2 and starts at its top.
  if (h > area.Height() - 2) {
    h = area.Height() - 2;
    y = area.Top;
  } else if (y + h > area.Bottom && rect.Top - 1 - h >= area.Top) {
    // No room below the link: above it, rather than cut off at the bottom.
    y = rect.Top - 1 - h;
  }
  popup.Show(x, y, kPopupWidth, h);
}

std::string TSmartLinkManager::PopupBodyFor(const std::string& address) {
  const TPopupRange shown = PopupRangeFor(ParseLinkReference(address));
  Range = shown.Range;
  // A reference without a chapter gives no pop-up, whereas a proper one whose verses the book
  // lacks gives the not-found message below.
  if (RefChapter(Range.StartRef) == 0) return "?";
  const bool cut = shown.Cut;
  std::string body = RangeHtml(Range);
  if (body.empty()) return PopupNotFoundMessage(BookName);
  if (body != "?" && cut) body.append(kPopupCutNote);
  return body;
}

TBibleRange TSmartLinkManager::ParseLinkReference(const std::string& address) {
  TBibleRange result{NullVerseRef, 0};
  HeaderText.clear();
  if (IsBookLink(address)) {
    std::vector<std::string> query;
    try {
      ParseQuery(CrackUrl(address).Extra, query);
    } catch (const EUrlDecodeError&) {
      return result;
    }
    HeaderText = QueryValue(query, "ref");
  }
  if (!HeaderText.empty()) {
    const std::string text = Utf8ToWindows1252(HeaderText);
    const bool found =
        ReadReference ? ReadReference(text, result) : FindBibleRefInText(text, 0, true, result);
    // Whatever a failed reading left in the result is discarded.
    if (!found) result = {NullVerseRef, 0};
    if (RefBook(result.StartRef) != 0 && RefChapter(result.StartRef) != 0) {
      HeaderText = FormatVerseRange(result, bnsFull, false);
      // Takes the "s" out of a header such as "Psalms 23", giving "Psalm 23"; the length test
      // keeps the erase inside the string.
      if (RefBook(result.StartRef) == 19 && HeaderText.size() > 5) HeaderText.erase(5, 1);
    }
  }
  // A chapter alone then counts as no reference.
  if (VerseRequired && RefVerse(result.StartRef) == 0) result.StartRef = NullVerseRef;
  return result;
}

std::string TSmartLinkManager::RangeHtml(const TBibleRange& range) {
  if (!EnsurePopupBook()) return "?";
  return PopupRangeHtml(*PopupReader, range);
}

bool TSmartLinkManager::EnsurePopupBook() {
  if (PopupReader && SameBookID(PopupReader->GetBookID(), PopupBookID)) return true;
  return OpenPopupBook(PopupBookID);
}

bool TSmartLinkManager::OpenPopupBook(TBookID id) {
  const TLibraryBook* book = library_.Books.FindByNumbers(id.PublisherID, id.BookNumber);
  // Leaves an open reader untouched when the wanted book is unknown or has no file.
  if (!book || book->FileName.empty()) return false;
  if (PopupReader && !SameBookID(PopupReader->GetBookID(), id)) {
    PopupReader->Close();
    PopupReader.reset();
  }
  if (!PopupReader) {
    PopupReader = createReader_(*book);
    // Set only together with a new reader, so the name stays that of the book being read.
    BookName = library_.BookDisplayName(*book, false);
    PopupReader->SetAbsoluteStyleLinks(true);
  }
  return true;
}

}  // namespace vm
