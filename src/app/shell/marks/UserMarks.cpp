/*
 * Keeps the marks of each book asked for, placed in its text, and paints the highlights on chapter
 * pages and in the pop-up. BookMarks is the way in to the file: it loads when the stamp has
 * changed and raises a generation number. Paint records the generation it drew, and PositionShown
 * compares the two to see whether the page has fallen behind. Menu items and MarkPointed both go
 * to Apply, which changes the file, saves it and repaints.
 */
#include "app/shell/marks/UserMarks.h"

#include <cstdio>
#include <utility>

#include "app/library/UserFiles.h"
#include "app/shell/FeatureHost.h"
#include "app/shell/PageFiles.h"
#include "app/shell/marks/MarkColours.h"
#include "app/shell/marks/MarkPainting.h"
#include "common/util/UIServices.h"

namespace vm {

namespace {

bool Overlap(const TWordSpan& a, const TWordSpan& b) {
  return !(a.Last < b.First || b.Last < a.First);
}

// A highlight's colour, in its dark variant on dark pages.
std::function<std::string(const TMark&)> HighlightColour(bool dark) {
  // Callers pass on the book's marks unfiltered, notes among them; a mark that is not a highlight
  // gets an empty colour here.
  return [dark](const TMark& mark) {
    return mark.Kind == kMarkHighlight ? MarkColourCss(mark.Colour, dark) : std::string();
  };
}

}  // namespace

std::string MarkColourCaption(int colour) {
  // Zero and every number outside the table share the caption for taking a highlight away, which
  // also keeps the index below within the table.
  if (colour < 1 || colour > kMarkColours) return "No highlight\tCtrl+Delete";
  std::string name(kMarkColourTable[static_cast<std::size_t>(colour - 1)].Name);
  // Works only for a name that starts with a small ASCII letter: 'b' is 98, and 98 - 97 + 65 is
  // 66, 'B'.
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name + " highlight\tCtrl+" + std::to_string(colour);
}

TUserMarks::TUserMarks(IFeatureHost& host, std::shared_ptr<IUIServices> ui)
    : host_(host), ui_(std::move(ui)) {}

bool TUserMarks::Available() {
  return host_.Config.RememberReader && host_.Library &&
         host_.Library->Books.FindByID(host_.Config.BookID) != nullptr;
}

void TUserMarks::Report(TBookMarks& marks, const std::string& text) {
  // A file read again and again says the same once.
  if (text.empty() || text == marks.LastReport) return;
  marks.LastReport = text;
  std::fprintf(stderr, "vellumark-reader: %s\n", text.c_str());
  if (ui_) ui_->ShowError(text);
}

// Gives the entry for a book, loaded and up to date, or null when marks are not kept or the book
// is not in the library. The entry belongs to books_; callers only borrow it. The file object is
// made once per book and then reused.
TUserMarks::TBookMarks* TUserMarks::BookMarks(const TBookID& id, IBookReader& reader) {
  if (!host_.Config.RememberReader || !host_.Library) return nullptr;
  const TLibraryBook* book = host_.Library->Books.FindByID(id);
  if (!book) return nullptr;
  TBookMarks& marks = books_[BookIDToStr(book->BookID)];
  if (!marks.File) {
    marks.File = std::make_unique<TMarksFile>(
        UserDataHome() + UserBookFileStem(book->BookID, book->GetShortName()) + ".marks");
    marks.Book = {BookIDToStr(book->BookID), book->GetShortName(), PackageDate(book->FileName)};
  }
  // Read again only when the file changed: a page shown costs one stat.
  const TFileStamp stamp = FileStampOf(marks.File->Path());
  // The stamp was taken before the load below, so a write that lands in between makes the next
  // call read again. Read is false before the first load and after Apply has saved, which forces a
  // load whatever the stamp says.
  if (marks.Read && stamp == marks.Stamp) return &marks;
  Report(marks, marks.File->Load());
  marks.Read = true;
  // Raised at each load, so a page painted from earlier marks can be told from an up-to-date one.
  ++marks.Generation;
  marks.Stamp = stamp;
  marks.Anchored.clear();
  TReaderMarkedText text(reader);
  for (const auto& [key, stored] : marks.File->Marks()) {
    TMark mark = stored;
    // A lost mark stays in the file as it is; it is not painted, since its words are not there.
    if (AnchorMark(text, mark) != arLost) marks.Anchored.emplace_back(key, std::move(mark));
  }
  return &marks;
}

std::int32_t TUserMarks::ChapterPage(IHTMLDocument& document) {
  return ChapterPageOf(host_.Reader.get(), document.URL());
}

// Gives copies, so the list stays whole if the book's entry is loaded again while it is in use.
// Lost marks are not in it.
std::vector<TMark> TUserMarks::Marks() {
  std::vector<TMark> marks;
  if (!host_.Reader) return marks;
  if (TBookMarks* book = BookMarks(host_.Config.BookID, *host_.Reader))
    for (const auto& [key, mark] : book->Anchored) marks.push_back(mark);
  return marks;
}

void TUserMarks::Paint(const std::shared_ptr<IHTMLDocument>& document, std::int32_t page) {
  IBookReader& reader = *host_.Reader;
  TReaderMarkedText text(reader);
  const std::vector<TMark> marks = Marks();
  paints_ =
      PaintMarks(*document, text, reader.FirstPositionOfPage(page), reader.LastPositionOfPage(page),
                 marks, HighlightColour(host_.DarkPages), kMarkPaintLevel);
  painted_ = document;
  // Looked up after Marks(), which may have loaded the file and raised the generation. With no
  // entry for the book, -1 is recorded.
  const auto book = books_.find(BookIDToStr(host_.Config.BookID));
  paintedGeneration_ = book == books_.end() ? -1 : book->second.Generation;
}

// Catches up with a file that changed while the page stayed on show: if the page was painted at
// generation 3 and BookMarks has just loaded generation 4, it is painted again. When they are
// equal nothing is redrawn.
void TUserMarks::PositionShown() {
  if (!Available() || !host_.Reader || !painted_.lock()) return;
  TBookMarks* book = BookMarks(host_.Config.BookID, *host_.Reader);
  if (book && book->Generation != paintedGeneration_) RepaintPage();
}

void TUserMarks::DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) {
  // The paints of the page before went with it, its pop-up's too.
  paints_.clear();
  popupPaints_.clear();
  // Without a painted document PositionShown does nothing, and this stays so when the new page is
  // not a chapter page.
  painted_.reset();
  if (!Available()) return;
  try {
    if (const std::int32_t page = ChapterPage(*document)) Paint(document, page);
  } catch (const EBrowserError&) {
    // The page is being replaced: the next one is painted when it is complete.
  }
}

void TUserMarks::RepaintPage() {
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  if (!document || !Available()) return;
  try {
    // Paint numbers belong to the document they were made in. They are cleared only if that one is
    // still on show; otherwise they are just forgotten.
    if (painted_.lock() == document)
      for (int paint : paints_) document->ClearHighlight(paint);
    paints_.clear();
    if (const std::int32_t page = ChapterPage(*document)) Paint(document, page);
  } catch (const EBrowserError&) {
  }
}

// A colour above zero sets one highlight on the mark's span; zero or less erases each highlight
// that overlaps it, even by a single word. The result is false when nothing changed, and then
// nothing is saved or repainted.
bool TUserMarks::Apply(const TMark& mark) {
  if (!host_.Reader || mark.Reference.empty()) return false;
  TBookMarks* book = BookMarks(host_.Config.BookID, *host_.Reader);
  if (!book) return false;
  TMarksFile& file = *book->File;
  if (file.ReadOnly()) {
    // A newer program's file, or one that cannot be read: left as it is.
    Report(*book, "The highlight was not kept: " + file.Path() +
                      " is not a file this program may write (a newer version, or unreadable).");
    return false;
  }
  bool changed = false;
  if (mark.Colour <= 0) {
    // Walks the placed marks, not the file's, for two reasons: their spans are where the words lie
    // now, and erasing from the file leaves this list untouched.
    for (const auto& [key, placed] : book->Anchored)
      if (placed.Kind == kMarkHighlight && Overlap(placed.Span, mark.Span)) {
        file.Erase(key);
        changed = true;
      }
  } else {
    TMark highlight = mark;
    highlight.Kind = std::string(kMarkHighlight);
    // The same highlight already in the file, equal in every compared field, counts as no change;
    // one under the same key that differs is replaced.
    const auto same = file.Marks().find(MarkKey(highlight));
    changed = same == file.Marks().end() || !(same->second == highlight);
    if (changed) file.Set(highlight);
  }
  if (!changed) return false;
  file.SetBook(book->Book);
  Report(*book, file.Save());
  book->Read = false;  // read again: the save merged what others wrote
  // Must come after Read is cleared: painting goes through Marks() to BookMarks, which then loads
  // the saved file.
  RepaintPage();
  return true;
}

bool TUserMarks::MarkPointed(int colour) {
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  if (!document || !host_.Reader || !Available()) return false;
  try {
    if (ChapterPage(*document) == 0) return false;
    TReaderMarkedText text(*host_.Reader);
    return Apply(TargetMark(*document, text, *host_.Reader, document->TextTarget(-1, -1),
                            kMarkHighlight, colour));
  } catch (const EBrowserError&) {
    return false;
  }
}

void TUserMarks::AddPageMenuItems(const TPageMenuContext& context,
                                  std::vector<TPageMenuItem>& items) {
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  if (!document || !host_.Reader || !Available()) return;
  TMark target;
  try {
    if (ChapterPage(*document) == 0) return;
    TReaderMarkedText text(*host_.Reader);
    target = TargetMark(*document, text, *host_.Reader, document->TextTarget(context.X, context.Y),
                        kMarkHighlight, 0);
  } catch (const EBrowserError&) {
    return;
  }
  if (target.Reference.empty()) return;
  for (int colour = 1; colour <= kMarkColours; ++colour)
    items.push_back({MarkColourCaption(colour), [this, target, colour] {
                       // The captured target is const inside the lambda, so the colour goes into a
                       // copy.
                       TMark mark = target;
                       mark.Colour = colour;
                       Apply(mark);
                     }});
  // The target was asked for with colour 0, and that sends Apply to its erasing branch.
  items.push_back({MarkColourCaption(0), [this, target] { Apply(target); }});
}

void TUserMarks::PaintPopup(IHTMLDocument& document, IBookReader& reader,
                            const TBibleRange& range) {
  // The list is emptied before the clearing starts, so an error halfway leaves no old paint
  // numbers behind.
  try {
    // The pop-up's earlier verses were replaced: their paints go.
    for (int paint : std::exchange(popupPaints_, {})) document.ClearHighlight(paint);
  } catch (const EBrowserError&) {
  }
  // The book is the reader's own and not the configured one, since the pop-up may be showing
  // another.
  TBookMarks* book = BookMarks(reader.GetBookID(), reader);
  if (!book || book->Anchored.empty()) return;
  std::int32_t first = -1, last = -1;
  if (!reader.FindPosition(range.StartRef, first)) return;
  // A single verse, or an end the reader cannot find, falls back to the first position;
  // GetLocationEnd then gives the last position to paint from it.
  if (range.EndRef == 0 || !reader.FindPosition(range.EndRef, last)) last = first;
  last = reader.GetLocationEnd(last);
  std::vector<TMark> marks;
  for (const auto& [key, mark] : book->Anchored) marks.push_back(mark);
  TReaderMarkedText text(reader);
  try {
    popupPaints_ = PaintMarks(document, text, first, last, marks, HighlightColour(host_.DarkPages),
                              kMarkPaintLevel);
  } catch (const EBrowserError&) {
  }
}

}  // namespace vm
