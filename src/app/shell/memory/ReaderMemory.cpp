/*
 * Remembers for one book where the reader stood and how its text was displayed, and gives both
 * back in the next run. ShowsFirstPage and BookOpened copy the stored values into the host.
 * NotePlace saves the place when it changes, while Stopping saves the options and, if the page was
 * scrolled since, the verse then in view. That verse is worked out from the layout of the page by
 * VerseOnShow and CentredVerse. The conversion between references and their text in the file also
 * serves the bookmarks.
 */
#include "app/shell/memory/ReaderMemory.h"

#include <cstdio>

#include "app/library/LibraryBooks.h"
#include "app/library/LibraryManagers.h"
#include "app/shell/FeatureHost.h"
#include "app/shell/PageFiles.h"
#include "common/scripture/BibleRefs.h"
#include "common/util/UIServices.h"

namespace vm {

namespace {

constexpr const char* kPlaceKey = "place";
constexpr const char* kParagraphKey = "paragraph";
constexpr const char* kRedWordsKey = "redwords";
constexpr const char* kStrongsKey = "strongs";
constexpr const char* kTextSizeKey = "textsize";

constexpr const char* kPlaceHeader =
    "# The reading place and display options of one book, kept by the reader between runs.\n"
    "# place<TAB>verse centred<TAB>start of the range highlighted<TAB>its end (empty: none)\n"
    "# paragraph, redwords, strongs<TAB>1 or 0; textsize<TAB>0 (smallest) to 4 (largest)\n";

bool IsFlag(const TUserFields& fields) {
  return fields.size() == 1 && (fields[0] == "0" || fields[0] == "1");
}

bool IsOptionalRef(const std::string& text) { return text.empty() || ParseUserRef(text) != 0; }

// Null both for a missing record and for a damaged one, so that ReadOptions needs a single test.
const TUserFields* FlagRecord(const TUserFile& file, const char* key) {
  const TUserFields* fields = file.Find(key);
  return fields && IsFlag(*fields) ? fields : nullptr;
}

}  // namespace

// 0 and the empty text stand for each other here and in ParseUserRef, so a place without a range
// comes back from the file unchanged.
std::string UserRefText(TVerseRef ref) {
  return ref == 0 ? std::string() : FormatVerseRef(ref, bnsShort);
}

// Gives 0 unless the text names a verse of a Bible book. Callers also use
// ParseUserRef(UserRefText(ref)) to find out whether a reference can be written and read back.
TVerseRef ParseUserRef(std::string_view text) {
  if (text.empty()) return 0;
  const TVerseRef ref = StrToVerseRef(text);
  if (IsNotBibleBook(ref) || RefChapter(ref) == 0 || RefVerse(ref) == 0) return 0;
  return ref;
}

bool IsPlaceRecord(const std::string& key, const TUserFields& fields) {
  if (key == kPlaceKey)
    return fields.size() == 3 && ParseUserRef(fields[0]) != 0 && IsOptionalRef(fields[1]) &&
           IsOptionalRef(fields[2]);
  if (key == kParagraphKey || key == kRedWordsKey || key == kStrongsKey) return IsFlag(fields);
  // One digit only: "4" passes, "5" and "04" do not. ReadOptions relies on this when it subtracts
  // '0' from the character.
  if (key == kTextSizeKey)
    return fields.size() == 1 && fields[0].size() == 1 && fields[0][0] >= '0' &&
           fields[0][0] <= '4';
  // A key not known here counts as valid, whatever its fields hold.
  return true;
}

std::optional<TRememberedPlace> ReadPlace(const TUserFile& file) {
  const TUserFields* fields = file.Find(kPlaceKey);
  if (!fields || !IsPlaceRecord(kPlaceKey, *fields)) return std::nullopt;
  return TRememberedPlace{ParseUserRef((*fields)[0]), ParseUserRef((*fields)[1]),
                          ParseUserRef((*fields)[2])};
}

// All or nothing: a single missing or damaged record gives no options, so stored values are never
// mixed with the host's own.
std::optional<TRememberedOptions> ReadOptions(const TUserFile& file) {
  const TUserFields* paragraph = FlagRecord(file, kParagraphKey);
  const TUserFields* red = FlagRecord(file, kRedWordsKey);
  const TUserFields* strongs = FlagRecord(file, kStrongsKey);
  const TUserFields* size = file.Find(kTextSizeKey);
  if (!paragraph || !red || !strongs || !size || !IsPlaceRecord(kTextSizeKey, *size))
    return std::nullopt;
  return TRememberedOptions{(*paragraph)[0] == "1", (*red)[0] == "1", (*strongs)[0] == "1",
                            (*size)[0][0] - '0'};
}

void WritePlace(TUserFile& file, const TRememberedPlace& place) {
  file.Set(kPlaceKey,
           {UserRefText(place.Verse), UserRefText(place.RangeStart), UserRefText(place.RangeEnd)});
}

void WriteOptions(TUserFile& file, const TRememberedOptions& options) {
  auto flag = [](bool on) { return TUserFields{on ? "1" : "0"}; };
  file.Set(kParagraphKey, flag(options.ParagraphFormat));
  file.Set(kRedWordsKey, flag(options.RedWords));
  file.Set(kStrongsKey, flag(options.ShowStrongs));
  file.Set(kTextSizeKey, {std::to_string(options.TextSize)});
}

std::string PlaceFilePath(const std::string& stateFolder, const TLibraryBook& book) {
  return stateFolder + UserBookFileStem(book.BookID, book.GetShortName()) + ".place";
}

TReaderMemory::TReaderMemory(IFeatureHost& host, std::shared_ptr<IUIServices> ui)
    : host_(host), ui_(std::move(ui)) {}

void TReaderMemory::Report(const std::string& text) {
  if (text.empty()) return;
  std::fprintf(stderr, "vellumark-reader: %s\n", text.c_str());
  if (ui_) ui_->ShowError(text);
}

bool TReaderMemory::OpenFile() {
  if (opened_) return file_ != nullptr;
  if (!host_.Config.RememberReader || !host_.Library) return false;
  const TLibraryBook* book = host_.Library->Books.FindByID(host_.Config.BookID);
  if (!book) return false;
  // Set only when the book has been found, so a call that came too early can succeed later. From
  // then on the file stays that of this book, even if the configured id changes.
  opened_ = true;
  file_ = std::make_unique<TUserFile>(PlaceFilePath(UserStateFolder(), *book),
                                      std::string(kPlaceFileKind), kPlaceFileVersion, kPlaceHeader,
                                      IsPlaceRecord);
  Report(file_->Load());
  return true;
}

// Documents whose file name gives no chapter leave the noted place alone.
void TReaderMemory::DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) {
  // A chapter page of this run reached through the history: the location follows its file.
  if (host_.Reader && RefChapter(RefFromPageFileName(document->URL())) > 0) NotePlace();
}

// True means a place was requested from the host; false means that the host was left untouched.
// The range is set before the request, so that it is already there when the host acts on it.
bool TReaderMemory::ShowsFirstPage() {
  if (!OpenFile()) return false;
  const std::optional<TRememberedPlace> place = ReadPlace(*file_);
  if (!place) return false;
  host_.RangeStart = place->RangeStart;
  host_.RangeEnd = place->RangeEnd;
  host_.RequestPlace(place->Verse);
  return true;
}

void TReaderMemory::NotePlace() {
  if (!OpenFile() || !host_.Location) return;
  const TRememberedPlace place{host_.Location->Location, host_.RangeStart, host_.RangeEnd};
  if (ParseUserRef(UserRefText(place.Verse)) == 0) return;  // no verse of a Bible book
  // The location counts as the place again, so Stopping measures the page only if it is scrolled
  // after this. Cleared even when the stored place turns out to be the same.
  scrolled_ = false;
  // Spares a write of the file when a page is shown again at the same place.
  if (ReadPlace(*file_) == place) return;
  WritePlace(*file_, place);
  Save();
}

void TReaderMemory::BookOpened() {
  bookOpened_ = true;
  if (!OpenFile()) return;
  // Without a full set of stored options the host keeps its own values, and Stopping then writes
  // those.
  if (const std::optional<TRememberedOptions> options = ReadOptions(*file_)) {
    host_.ParagraphFormat = options->ParagraphFormat;
    host_.RedWords = options->RedWords;
    host_.ShowStrongs = options->ShowStrongs;
    host_.TextSize = options->TextSize;
  }
}

void TReaderMemory::PageEvent(const TDocumentEvent& event) {
  // Only noted here; the verse is worked out once, in Stopping, and not at every scroll event.
  if (event.Kind == dekScroll) scrolled_ = true;
}

// Searches by halves for the last position of the page whose anchor is at or above the middle of
// the view. Gives 0 when no chapter page is on show, an anchor is missing or the first anchor is
// already below the middle.
TVerseRef TReaderMemory::CentredVerse() {
  IBookReader* reader = host_.Reader.get();
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  if (!reader || !document || host_.ShownPage <= 0 ||
      RefChapter(RefFromPageFileName(document->URL())) == 0)
    return 0;
  const int middle = document->BodyClientHeight() / 2;
  std::int32_t low = reader->FirstPositionOfPage(host_.ShownPage);
  std::int32_t high = reader->LastPositionOfPage(host_.ShownPage);
  std::int32_t found = -1;
  while (low <= high) {  // anchors run down the page
    const std::int32_t mid = low + (high - low) / 2;
    std::shared_ptr<IHTMLElement> anchor = document->GetElement(reader->GetPositionAnchorName(mid));
    if (!anchor) return 0;
    // With the middle at 300 and anchors of positions 10 to 13 at 40, 180, 290 and 410, the search
    // tries 11, 12 and 13 and ends with 12 found.
    if (anchor->BoundingRect().Top <= middle) {
      found = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  if (found < 0) return 0;
  TBibleRange range;
  reader->GetLocation(found, false, range);
  // The way through text and back turns a location that is no verse of a Bible book into 0.
  return ParseUserRef(UserRefText(range.StartRef));
}

TVerseRef TReaderMemory::VerseOnShow() {
  if (!host_.Location || !host_.Reader) return 0;
  const TVerseRef located = host_.Location->Location;
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  // With no page to measure, the location is the best answer there is.
  if (!document || host_.ShownPage <= 0) return located;
  // The verse positioned while its anchor is in the view (near a chapter's end it cannot be
  // centred), else the one in the middle.
  std::int32_t position = -1;
  if (host_.Reader->FindPosition(located, position) &&
      host_.Reader->PageOfPosition(position) == host_.ShownPage) {
    if (std::shared_ptr<IHTMLElement> anchor =
            document->GetElement(host_.Reader->GetPositionAnchorName(position))) {
      const int top = anchor->BoundingRect().Top;
      // In a view 600 high an anchor at 560 still counts as on show; one at -20 or at 600 does
      // not.
      if (top >= 0 && top < document->BodyClientHeight()) return located;
    }
  }
  const TVerseRef centred = CentredVerse();
  return centred != 0 ? centred : located;
}

void TReaderMemory::Stopping() {
  // Options of a run that never opened the book are the configuration's, not the user's.
  if (!bookOpened_ || !OpenFile()) return;
  if (scrolled_) {
    // The page as the user left it; a page gone meanwhile keeps the place last noted.
    TVerseRef centred = 0;
    try {
      centred = VerseOnShow();
    } catch (const std::exception&) {
    }
    std::optional<TRememberedPlace> place = ReadPlace(*file_);
    // Only the verse is replaced and the stored range stays. Without a stored place nothing is
    // written here.
    if (centred != 0 && place && place->Verse != centred) {
      place->Verse = centred;
      WritePlace(*file_, *place);
    }
  }
  const TRememberedOptions options{host_.ParagraphFormat, host_.RedWords, host_.ShowStrongs,
                                   host_.TextSize};
  // An incomplete set reads as no options, which differs from every value, so the first run writes
  // all four records.
  if (ReadOptions(*file_) != options) WriteOptions(*file_, options);
  Save();
}

void TReaderMemory::Save() {
  // Needs file_ to be open. Stopping calls this in any case, so changes still waiting get another
  // try at the end of the run.
  if (!file_->HasChanges()) return;
  Report(file_->Save());
}

}  // namespace vm
