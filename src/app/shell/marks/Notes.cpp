/*
 * Reads the configured book's marks file, finds where each mark lies in the open book, and puts a
 * link marker on the chapter page for the notes found there. A click on a marker comes back
 * through BeforeNavigate, which looks the note up by its span and hands it to the editor. The
 * editor in turn calls WriteNote or EraseNote, and both end in Change, which saves the file and
 * places the markers again. Looking up and placing share the marks that BookMarks keeps, while
 * Change loads the file afresh.
 */
#include "app/shell/marks/Notes.h"

#include <cstdio>

#include "app/library/UserFiles.h"
#include "app/links/UrlUtils.h"
#include "app/shell/FeatureHost.h"
#include "app/shell/LinkInterception.h"
#include "app/shell/PageFiles.h"
#include "app/shell/marks/MarkAnchors.h"
#include "app/shell/marks/MarkPainting.h"
#include "app/shell/marks/NoteSearch.h"
#include "common/search/TextSearch.h"
#include "common/util/UIServices.h"

namespace vm {

namespace {

constexpr std::string_view kNoteLinkKey = "at=";

// Null stands both for marks not being kept and for a book that is not in the library, so callers
// need only this one test.
const TLibraryBook* ConfiguredBook(IFeatureHost& host) {
  if (!host.Config.RememberReader || !host.Library) return nullptr;
  return host.Library->Books.FindByID(host.Config.BookID);
}

std::string MarksPath(const TLibraryBook& book) {
  return UserDataHome() + UserBookFileStem(book.BookID, book.GetShortName()) + ".marks";
}

}  // namespace

std::string NoteLinkUrl(const TWordSpan& span) {
  return "hvr://" + std::string(kCommandNote) + "/?" + std::string(kNoteLinkKey) +
         FormatWordSpan(span);
}

// Reads back what NoteLinkUrl writes. The argument still carries its key, so "at=4242.3-4242.6"
// must start with "at=" before the rest is parsed as a span.
bool ParseNoteLinkUrl(std::string_view url, TWordSpan& span) {
  const TUrlParts parts = CrackUrl(url);
  if (!IsPrivateLink(parts) || PrivateLinkCommand(parts) != kCommandNote) return false;
  const std::string argument = PrivateLinkArgument(parts);
  return argument.starts_with(kNoteLinkKey) &&
         ParseWordSpan(std::string_view(argument).substr(kNoteLinkKey.size()), span);
}

std::vector<TMark> ReadConfiguredBookMarks(IFeatureHost& host, std::string* report) {
  const TLibraryBook* book = ConfiguredBook(host);
  if (!book) return {};
  // Whether the opening worked is read from host.Reader afterwards.
  host.OpenBook();
  if (!host.Reader) return {};
  TMarksFile file(MarksPath(*book));
  const std::string said = file.Load();
  if (report) *report = said;
  TReaderMarkedText text(*host.Reader);
  std::vector<TMark> marks;
  for (const auto& [key, stored] : file.Marks()) {
    TMark mark = stored;
    // On a loss the stored mark is put back whole, whatever AnchorMark did to the copy.
    if (AnchorMark(text, mark) == arLost) mark = stored;
    marks.push_back(std::move(mark));
  }
  return marks;
}

TNotes::TNotes(IFeatureHost& host, INoteEditorWindow& window, std::shared_ptr<IUIServices> ui)
    : host_(host), ui_(std::move(ui)), editing_(*this, window) {}

bool TNotes::Available() { return ConfiguredBook(host_) != nullptr; }

void TNotes::Report(const std::string& text) {
  // A file read at every page says the same once.
  if (text.empty() || text == lastReport_) return;
  lastReport_ = text;
  std::fprintf(stderr, "vellumark-reader: %s\n", text.c_str());
  if (ui_) ui_->ShowError(text);
}

// The kept marks hold as long as the file's stamp and the reader are the same. Another reader
// forces a new read even if the file did not change, because the spans were worked out against the
// earlier one. The reference returned is to the member itself, so a later call may refill what it
// refers to.
const std::vector<TMark>& TNotes::BookMarks() {
  const TLibraryBook* book = ConfiguredBook(host_);
  if (!book) {
    marks_.clear();
    marksRead_ = false;
    return marks_;
  }
  // The stamp is taken before the file is read: a write that lands in between leaves the older
  // stamp here, and the next call reads again.
  const TFileStamp stamp = FileStampOf(MarksPath(*book));
  if (marksRead_ && stamp == stamp_ && markedReader_ == host_.Reader.get()) return marks_;
  std::string report;
  marks_ = ReadConfiguredBookMarks(host_, &report);
  Report(report);
  marksRead_ = true;
  stamp_ = stamp;
  // Asked of the host again, since ReadConfiguredBookMarks opens the book and the reader may not
  // be the one compared above.
  markedReader_ = host_.Reader.get();
  return marks_;
}

std::int32_t TNotes::ChapterPage(IHTMLDocument& document) {
  return ChapterPageOf(host_.Reader.get(), document.URL());
}

// The reader must be set, as it is dereferenced at once; both callers test it first.
TMark TNotes::Target(IHTMLDocument& document, int x, int y) {
  TReaderMarkedText text(*host_.Reader);
  return TargetMark(document, text, *host_.Reader, document.TextTarget(x, y), kMarkNote, 0);
}

bool TNotes::EditPointed() {
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  if (!document || !Available()) return false;
  try {
    if (ChapterPage(*document) == 0 || !host_.Reader) return false;
    const TMark target = Target(*document, -1, -1);
    if (target.Reference.empty()) return false;
    editing_.Edit(target);
    return true;
  } catch (const EBrowserError&) {
    return false;
  }
}

void TNotes::AddPageMenuItems(const TPageMenuContext& context, std::vector<TPageMenuItem>& items) {
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  if (!document || !Available()) return;
  TMark target;
  try {
    if (ChapterPage(*document) == 0 || !host_.Reader) return;
    target = Target(*document, context.X, context.Y);
  } catch (const EBrowserError&) {
    return;
  }
  if (target.Reference.empty()) return;
  const char* caption = FindNote(target.Span) ? "Edit note...\tCtrl+N" : "Note...\tCtrl+N";
  // The target is captured by value, so the item edits what lay under the pointer when the menu
  // was asked for, wherever the pointer is by the time it is chosen.
  items.push_back({caption, [this, target] { editing_.Edit(target); }});
}

// The header is written only once a note has been found; on an empty result it keeps what the
// caller had in it.
std::string TNotes::PopupBody(const std::string& address, std::string& header) {
  TWordSpan span;
  if (!ParseNoteLinkUrl(address, span) || !Available()) return {};
  const std::optional<TMark> note = FindNote(span);
  if (!note) return {};
  const TBibleRange range = MarkRange(*note);
  header = range.StartRef == 0 ? std::string()
           : range.EndRef == 0 ? FormatVerseRef(range.StartRef)
                               : FormatVerseRange(range);
  return "<span class=\"vmnote\">" + MarkTextWords(note->Text, {}, "", "") + "</span>";
}

// Works in two passes: the notes that touch the page are gathered first, so that their last
// positions can be prefetched together, and then each one is checked against the book's words and
// given a marker. The caller must have tested the reader and the page number.
void TNotes::Place(IHTMLDocument& document, std::int32_t page) {
  IBookReader& reader = *host_.Reader;
  const std::int32_t first = reader.FirstPositionOfPage(page);
  const std::int32_t last = reader.LastPositionOfPage(page);
  std::vector<TMark> notes;
  // A note is taken when its positions and the page's meet. On a page of positions 100 to 120, a
  // note from 118 to 125 is taken and one that starts at 121 is not.
  for (const TMark& mark : BookMarks())
    if (mark.Kind == kMarkNote && mark.Span.Last.Position >= first &&
        mark.Span.First.Position <= last)
      notes.push_back(mark);
  TReaderMarkedText text(reader);
  TPageWords words(document, text);
  std::vector<std::int32_t> edges;
  // Cut off at the page's end: the note from 118 to 125 asks for position 120 here, since its
  // marker on this page goes where its part of the page ends.
  for (const TMark& note : notes) edges.push_back(std::min(last, note.Span.Last.Position));
  words.Prefetch(edges);
  std::vector<TPageMarker> markers;
  for (const TMark& note : notes) {
    // A lost note's words are not where it says: it gets no marker.
    if (SpanWords(text, note.Span) != note.Words) continue;
    TPageTextSpan onPage;
    // The marker stands at the end of the part on this page, but its link carries the note's whole
    // span, because FindNote matches a span exactly.
    if (SpanOnPage(note.Span, first, last, words.Function(), onPage))
      markers.push_back({onPage.End, NoteLinkUrl(note.Span)});
  }
  // Called with an empty list too, since a change may have taken away the page's last note.
  document.PlaceMarkers(markers);
}

void TNotes::PlaceMarkers() {
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  if (!document || !Available() || !host_.Reader) return;
  try {
    if (const std::int32_t page = ChapterPage(*document)) Place(*document, page);
  } catch (const EBrowserError&) {
  }
}

void TNotes::DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) {
  if (!Available() || !host_.Reader) return;
  try {
    if (const std::int32_t page = ChapterPage(*document)) Place(*document, page);
  } catch (const EBrowserError&) {
    // The page is being replaced: the next one gets its markers when it is complete.
  }
}

void TNotes::BeforeNavigate(const std::string& url, bool& cancel) {
  const TUrlParts parts = CrackUrl(url);
  if (!IsPrivateLink(parts) || PrivateLinkCommand(parts) != kCommandNote) return;
  // Cancelled before the other tests, so a note link does not become a navigation even when its
  // span cannot be read.
  cancel = true;
  TWordSpan span;
  if (!Available() || !ParseNoteLinkUrl(url, span)) return;
  // Only a chapter page on show has markers.
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  try {
    if (!document || ChapterPage(*document) == 0) return;
  } catch (const EBrowserError&) {
    return;
  }
  if (const std::optional<TMark> note = FindNote(span)) editing_.Edit(*note);
}

std::optional<TMark> TNotes::FindNote(const TWordSpan& span) {
  for (const TMark& mark : BookMarks())
    if (mark.Kind == kMarkNote && mark.Span == span) return mark;
  return std::nullopt;
}

void TNotes::WriteNote(const TMark& note) { Change(note.Span, note); }

void TNotes::EraseNote(const TWordSpan& span) { Change(span, std::nullopt); }

// Writing and erasing share this path: whatever notes lie at the span are erased, and then the new
// one, if given, is set. The file is loaded anew because the marks BookMarks keeps have lost their
// keys, and erasing needs the keys.
void TNotes::Change(const TWordSpan& span, const std::optional<TMark>& note) {
  const TLibraryBook* book = ConfiguredBook(host_);
  if (!book || !host_.Reader) return;
  TMarksFile file(MarksPath(*book));
  Report(file.Load());
  // The notes that lie at `span` now, wherever the file wrote them.
  TReaderMarkedText text(*host_.Reader);
  // Collected first and erased afterwards, since erasing inside the loop would change the marks
  // being walked.
  std::vector<std::string> keys;
  for (const auto& [key, stored] : file.Marks()) {
    if (stored.Kind != kMarkNote) continue;
    TMark placed = stored;
    if (AnchorMark(text, placed) != arLost && placed.Span == span) keys.push_back(key);
  }
  for (const std::string& key : keys) file.Erase(key);
  if (note) file.Set(*note);
  file.SetBook({BookIDToStr(book->BookID), book->GetShortName(), PackageDate(book->FileName)});
  Report(file.Save());
  // This has to follow the save: Place gets its notes through BookMarks, which reads the file
  // again when its stamp has changed.
  PlaceMarkers();
  if (MarkersPlaced) MarkersPlaced();
}

}  // namespace vm
