/*
 * Builds a page that lists the marks of the open book, writes it to a file and sends the browser
 * there, then answers the links on it. Such a link carries an index into entries_, which Show
 * fills anew, so BeforeNavigate follows it only while the page written last is on display.
 */
#include "app/shell/marks/MyNotes.h"

#include "app/library/StandardPaths.h"
#include "app/links/UrlUtils.h"
#include "app/shell/FeatureHost.h"
#include "app/shell/LinkInterception.h"
#include "app/shell/marks/MarkAnchors.h"
#include "app/shell/marks/NoteSearch.h"
#include "common/util/HtmlText.h"

namespace vm {

TMyNotes::TMyNotes(IFeatureHost& host, TMarksSource marks)
    : host_(host), marks_(std::move(marks)) {}

void TMyNotes::Show() {
  host_.OpenBook();
  if (!host_.Reader) return;
  if (host_.PageDir.empty()) throw std::runtime_error("The folder for pages could not be created.");
  entries_.clear();
  TReaderMarkedText text(*host_.Reader);
  for (TMark& mark : MarksInBibleOrder(marks_ ? marks_() : std::vector<TMark>())) {
    // Where its words are no longer found the mark is listed all the same, and said to be lost.
    const bool lost = mark.Words.empty() || SpanWords(text, mark.Span) != mark.Words;
    // lost is worked out beforehand because the mark is moved from here.
    entries_.push_back({std::move(mark), lost});
  }
  std::string title;
  if (host_.Library)
    if (const TLibraryBook* book = host_.Library->Books.FindByID(host_.Config.BookID))
      title = book->GetDisplayTitle();
  // The raised number goes into the name, so ShowsPage can tell this page from an earlier one
  // whose links counted in an older list.
  pageFile_ = host_.PageDir + NotesPageFileName(++serial_);
  WriteTextFile(pageFile_, BuildNotesPage(title, entries_));
  host_.Browser().Navigate(pageFile_);
}

bool TMyNotes::ShowsPage() const {
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  if (!document || pageFile_.empty()) return false;
  try {
    return FileOfUrl(document->URL()) == pageFile_;
  } catch (const EBrowserError&) {
    return false;  // the document is being replaced
  }
}

void TMyNotes::BeforeNavigate(const std::string& url, bool& cancel) {
  const TUrlParts parts = CrackUrl(url);
  if (!IsPrivateLink(parts) || PrivateLinkCommand(parts) != kCommandNotes) return;
  // Cancelled before the checks below, so the browser does not load the private link even when no
  // entry is opened.
  cancel = true;
  if (!ShowsPage()) return;  // only the page itself opens its entries
  const std::int32_t entry = ParseNotesLink(PrivateLinkArgument(parts));
  if (entry < 0 || entry >= static_cast<std::int32_t>(entries_.size())) return;
  const TBibleRange range = MarkRange(entries_[static_cast<std::size_t>(entry)].Mark);
  if (range.StartRef == 0) return;
  // A range without an end clears both fields, so no earlier range stays behind.
  host_.RangeStart = range.EndRef != 0 ? range.StartRef : 0;
  host_.RangeEnd = range.EndRef;
  host_.RequestPlace(range.StartRef);
}

}  // namespace vm
