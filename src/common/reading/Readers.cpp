/*
 * Opens one compiled book from its mapped ".dat" and ".map" files and answers questions about it
 * through helper objects. Open parses both files, then builds the lookups, dates, word scanner and
 * page assembler on them; Close takes these down again and gives the files back to the opener.
 * Position and verse questions go to the lookups, HTML to the page assembler, and block bytes come
 * from the data file or through the block cache, which has this reader as its block source.
 * Display options live in a state object that several readers can share. Most calls need an open
 * book, but NormalizeReference reopens a closed one.
 */
#include "common/reading/Readers.h"

#include <filesystem>

#include "common/util/Assertions.h"
#include "common/util/HtmlText.h"

namespace vm {

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
  // The colon counts as a separator too, so a drive prefix is never taken for part of the name.
  std::size_t slash = fileName.find_last_of("/\\:");
  std::size_t dot = fileName.rfind('.');
  // A dot before the last separator belongs to a folder: "/my.books/Bible" with ".dat" gives
  // "/my.books/Bible.dat", not "/my.dat". Otherwise only the last dot counts, so "Bible.v2.hbp"
  // becomes "Bible.v2.dat".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return fileName + ext;
  return fileName.substr(0, dot) + ext;
}

std::string_view PositionText(std::string_view block, std::int32_t position) {
  static constexpr std::string_view kAnyAnchor = "<a name=\"essm\" id=\"es";
  const std::string anchor = PositionAnchor(position);
  std::size_t at = block.find(anchor);
  if (at == std::string_view::npos) return {};
  block.remove_prefix(at + anchor.size());
  // When no further anchor follows, find returns npos and substr then takes the whole rest of the
  // block, which is what the last position of a block needs. The result points into the caller's
  // block and lives no longer than it.
  return block.substr(0, block.find(kAnyAnchor));
}

// ---- THaldenReader ------------------------------------------------------------------------

void THaldenReader::SetHits(const TOccurrenceList* list) { Base.SetHits(list); }
// These four keep the highlight texts in the reader's own base storage. TBookReader overrides them
// to use its state object instead.
std::string THaldenReader::GetSearchTermHiLiteOff() { return Base.GetSearchTermHiLiteOff(); }
std::string THaldenReader::GetSearchTermHiLiteOn() { return Base.GetSearchTermHiLiteOn(); }
void THaldenReader::SetSearchTermHiLiteOff(const std::string& s) { Base.SetSearchTermHiLiteOff(s); }
void THaldenReader::SetSearchTermHiLiteOn(const std::string& s) { Base.SetSearchTermHiLiteOn(s); }
bool THaldenReader::IsUtf8() { return false; }
void THaldenReader::SetSearchWords(const std::string& text) { Base.SetSearchWords(text); }

// ---- TBookReader: creation, open, close ---------------------------------------------------

TBookReader::TBookReader(std::shared_ptr<IBookReaderState> state)
    : cache_(*this), state_(state ? std::move(state) : std::make_shared<TBookReaderState>()) {}

TBookReader::~TBookReader() { Close(); }

// Can be called again at any time, also with this reader's own FileName and opener_, as
// NormalizeReference does. If parsing either file throws, map_ is still empty, so IsOpen is false;
// the views already obtained stay held until the next Close, which the next Open or the destructor
// makes.
void TBookReader::Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
                       TBookID bookID) {
  // 1-2. A reader can be reopened on another book; keep what a reopen needs.
  Close();
  VM_ASSERT(opener != nullptr, "Assertion failure");
  // The old opener had to stay in place until here, because Close returns the previous files
  // through it under their old paths.
  opener_ = std::move(opener);
  FileName = fileName;
  openedWithID_ = bookID;
  everOpened_ = true;
  std::size_t slash = fileName.find_last_of("/\\");
  // The trailing separator is kept: "/books/Bible.hbp" gives "/books/". A bare file name gives an
  // empty base, and then neither a base tag nor a style link prefix is made.
  baseURL_ = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
  // The browser resolves the base and the style links as file:// addresses of absolute paths.
  std::string folderURL;
  if (!baseURL_.empty()) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(baseURL_, ec);
    // If the absolute path cannot be found, the folder is used as it was given. Normalizing works
    // on the text alone and removes "." and ".." parts.
    folderURL = FileURLOfPath(ec ? baseURL_ : folder.lexically_normal().string());
  }
  baseTag_ = baseURL_.empty() ? std::string() : "<base href=\"" + folderURL + "\">\r\n";

  // 3-4, 6. Both files; the ".map" size bounds IsMapPointer.
  datPath_ = ChangeFileExt(fileName, ".dat");
  datView_ = opener_->Open(datPath_);
  mapPath_ = ChangeFileExt(fileName, ".map");
  mapView_ = opener_->Open(mapPath_);
  mapFileSize_ = static_cast<std::uint32_t>(opener_->GetFileSize(mapPath_));

  // 8. The format version is checked before anything else of the book is read, so a book for
  // a newer program fails with code 2 however its sections are laid out.
  TBookBytes datBytes(datPath_, datView_->Memory(), datView_->Size());
  TBookBytes mapBytes(mapPath_, mapView_->Memory(), mapView_->Size());
  if (!datBytes.Data()) datBytes.Damaged("the file is empty or cannot be mapped");
  if (TDatFile::ReadFormatVersion(datBytes) > kMaxFormatVersion)
    throw EBookReadError(kBookReadNeedsUpdate, kNeedsUpdateMessage);
  if (!mapBytes.Data()) mapBytes.Damaged("the file is empty or cannot be mapped");

  // 5, 7. The identifier and the book information record.
  TDatFile dat(std::move(datBytes));
  // The map is parsed second because it needs the block count of the data file.
  TMapFile map(std::move(mapBytes), dat.BlockCount());
  // Only BookNumber decides: {0, 0} takes the book's own identifier, and so does a given
  // PublisherID with BookNumber 0.
  bookID_ = bookID.BookNumber != 0 ? bookID : dat.BookID();
  // Both files are parsed into locals first and moved into the members only now, so a damaged map
  // does not leave dat_ filled on its own. The lookups are built from the member map_, since the
  // local has been moved from.
  dat_.emplace(std::move(dat));
  map_.emplace(std::move(map));
  lookups_.emplace(*map_);

  // 9, 13. Contents and tours (tour filter off); the dates and the topics of this open.
  const bool utf8 = dat_->IsUtf8();
  // The contents and tours objects are bound anew rather than replaced, so pointers handed out by
  // GetTOCReader and GetToursReader refer to the new book after a reopen.
  BindContentsAndTours(*contents_, *tours_, *map_, utf8);
  dates_ = TDateList(*map_, dat_->Version());
  // Topics exist only once GetMainTopics has been called; an existing object is pointed at the new
  // map here.
  if (topics_) topics_->SetBook(&*map_, contents_.get(), utf8, bookID_);

  // 10-11. The word scanner's switches.
  scanner_.IsBible = dat_->BookType() == btBible;
  // Needs dat_, and does its work here because Close has cleared scannerConfigured_.
  ConfigureScanner();

  // 12, 14.
  cache_.Reset();
  styleLinkPrefix_ = folderURL;
  // The assembler gets a callback for configuring the scanner, which returns at once when that is
  // already done. The callback captures this, which holds because a reader cannot be copied.
  pages_.emplace(*dat_, *map_, cache_, scanner_, state_, bookID_, [this] { ConfigureScanner(); });
  // The note image address and the style link option outlast Close, so values set before this open
  // take effect here.
  pages_->Settings = PageSettings();
}

// Runs once per open. Later calls return at the flag, so callers can ask for it freely before they
// use the scanner.
void TBookReader::ConfigureScanner() {
  if (scannerConfigured_) return;
  const TDatFile& dat = DatFile();
  // The switches every book of this version and encoding gets; an old book keeps the apostrophe
  // rule only when its index lists the word "'".
  scanner_.SetSwitches(BookWordScanSwitches(dat));
  scanner_.IsBible = dat.BookType() == btBible;
  if (scanner_.ApostropheRule) {
    // A book without a word index can still be read: an index that is not there lists no word.
    // A damaged index raises EBookReadError like a damaged book.
    try {
      TIDXReader index(-1);
      index.OpenIndex(ChangeFileExt(FileName, ".idx"), opener_);
      // The rule stays on only if the index lists the apostrophe as a word of its own.
      scanner_.ApostropheRule = index.WordListed("'");
      index.CloseIndex(true);
    } catch (const EFileAccessError&) {
      scanner_.ApostropheRule = false;
    }
  }
  // Set last, so if a damaged index throws, the flag stays false and the next call tries again.
  scannerConfigured_ = true;
}

// Keeps FileName, opener_ and openedWithID_, from which NormalizeReference can reopen the book. A
// second call in a row finds no views and returns no file twice.
void TBookReader::Close() {
  scannerConfigured_ = false;
  // The order follows the dependencies: the assembler was built from both files and the lookups
  // from the map, so they go before map_ and dat_, and these go before the mapped views they were
  // parsed from.
  pages_.reset();
  dates_ = TDateList();
  lookups_.reset();
  map_.reset();
  dat_.reset();
  // Each file is closed in the manager only when this reader registered a use of it.
  if (datView_ && opener_) {
    opener_->Close(datPath_);
    // The map is opened after the data file, so it can be absent when opening it failed.
    if (mapView_) opener_->Close(mapPath_);
  }
  datView_.reset();
  mapView_.reset();
  cache_.Reset();
}

TPageSettings TBookReader::PageSettings() const {
  TPageSettings settings;
  settings.BaseTag = baseTag_;
  settings.StyleLinkPrefix = styleLinkPrefix_;
  settings.AbsoluteStyleLinks = absoluteStyleLinks_;
  settings.NoteImageURL = noteImageURL_;
  return settings;
}

void TBookReader::SetAbsoluteStyleLinks(bool value) {
  absoluteStyleLinks_ = value;
  // While the book is closed there is no assembler to update; the stored value reaches the next
  // one through PageSettings.
  if (pages_) pages_->Settings.AbsoluteStyleLinks = value;
}

void TBookReader::SetNoteImageURL(std::string url) {
  noteImageURL_ = std::move(url);
  if (pages_) pages_->Settings.NoteImageURL = noteImageURL_;
}

// ---- Access to the open book --------------------------------------------------------------

const TDatFile& TBookReader::DatFile() const {
  // Calls that go through DatFile, directly or by way of IsUtf8, GetBookType or GetBlockCount, get
  // their check for an open book here.
  VM_ASSERT(dat_.has_value(), "Assertion failure");
  return *dat_;
}

const TMapFile& TBookReader::MapFile() const {
  VM_ASSERT(map_.has_value(), "Assertion failure");
  return *map_;
}

const TBookLookups& TBookReader::Lookups() const {
  VM_ASSERT(lookups_.has_value(), "Assertion failure");
  return *lookups_;
}

TPageAssembler& TBookReader::Pages() {
  VM_ASSERT(pages_.has_value(), "Assertion failure");
  return *pages_;
}

TWordScanner& TBookReader::WordScanner() {
  ConfigureScanner();
  return scanner_;
}

// For the date and label functions: dates_ is an empty list while the book is closed, not an
// absent one, so without this check a closed book would look like a book without dates.
void TBookReader::RequireOpen() const { VM_ASSERT(IsOpen(), "Assertion failure"); }

void TBookReader::RequireBible() const {
  VM_ASSERT(DatFile().BookType() == btBible, "GetContext() functions only good for bibles");
}

std::string TBookReader::GetBookName() {
  std::size_t slash = FileName.find_last_of("/\\");
  std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
  // Cuts at the first dot, unlike ChangeFileExt: "Bible.v2.hbp" gives "Bible". Without a dot the
  // whole name is kept.
  return name.substr(0, name.find('.'));
}

TBookLocation TBookReader::MakeBookLocation(std::int32_t value) {
  // Uses the identifier stored in the book, so one passed to Open does not show up here.
  return {GetPublisherID(), GetBookNumber(), value};
}

bool TBookReader::IsUtf8() { return DatFile().IsUtf8(); }

std::uint32_t TBookReader::GetWordScanOptions(std::uint8_t first) {
  ConfigureScanner();
  // The caller's byte replaces the lowest eight bits and the upper 24 keep the scanner's switches:
  // switches 0x00000305 with first 0x41 give 0x00000341.
  return (scanner_.GetSwitches() & 0xFFFFFF00u) | first;
}

std::uint8_t TBookReader::GetBookType() { return DatFile().BookType(); }

std::int32_t TBookReader::GetBlockCount() { return DatFile().BlockCount(); }

TStoredBlock TBookReader::GetStoredBlock(std::int32_t i) { return DatFile().StoredBlock(i); }

std::string_view TBookReader::ReadBlock(std::int32_t i) {
  const TDatFile& dat = DatFile();
  // Compressed blocks are inflated by the cache, which owns the resulting bytes. Uncompressed
  // blocks are returned below without a copy, as a view of the stored bytes, so that result must
  // not be used after Close.
  if (dat.Compressed()) return cache_.GetBlock(i);
  TStoredBlock block = dat.StoredBlock(i);
  return std::string_view(reinterpret_cast<const char*>(block.Data), block.Size);
}

// ---- Lookups ------------------------------------------------------------------------------

std::int32_t TBookReader::PageOfPosition(std::int32_t position) {
  return Lookups().PageOfPosition(position);
}

std::int32_t TBookReader::HeadOfPage(std::int32_t page) { return DatFile().HeadOfPage(page); }

std::int32_t TBookReader::FirstPositionOfPage(std::int32_t page) {
  return Lookups().FirstPositionOfPage(page);
}

std::int32_t TBookReader::LastPositionOfPage(std::int32_t page) {
  return Lookups().LastPositionOfPage(page);
}

std::string TBookReader::GetPositionAnchorName(std::int32_t position) {
  return "es" + std::to_string(position);
}

// Steps block by block, but a block that is its own head does not use up the count. If blocks 0
// and 3 are heads, then from page 2 a count of 1 passes 3 and stops at 4 with true. From page 1 a
// count of -1 reaches block 0, runs out and returns false. The page is changed even then, so a
// caller that needs the old page must save it. A count of 0 returns true and moves nothing.
bool TBookReader::MovePages(std::int32_t& page, std::int32_t count) {
  std::int32_t direction = count < 1 ? -1 : 1;
  std::int32_t last = GetBlockCount() - 1;
  while (count != 0 && (direction < 0 ? page > 0 : page < last)) {
    page += direction;
    if (HeadOfPage(page) != page) count -= direction;
  }
  return count == 0;
}

bool TBookReader::FindPosition(TVerseRef reference, std::int32_t& position) {
  return Lookups().FindPosition(reference, position);
}

bool TBookReader::GetRangesPositions(const TBibleRanges& ranges,
                                     std::vector<std::int32_t>& positions, bool stopAtFirst) {
  return Lookups().GetRangesPositions(ranges, positions, stopAtFirst);
}

bool TBookReader::HasTextForRanges(const TBibleRanges& ranges) {
  std::vector<std::int32_t> positions;
  // One position is enough for the answer, so the search may stop at the first; the list itself is
  // dropped.
  return GetRangesPositions(ranges, positions, true);
}

TVerseRef TBookReader::GetVerseReference(std::int32_t, std::int32_t verseIndex) {
  RequireBible();
  return Lookups().GetVerseReference(verseIndex);
}

std::int32_t TBookReader::GetVerseIndex(std::int32_t position) {
  RequireBible();
  return Lookups().GetVerseIndex(position);
}

void TBookReader::GetLocation(std::int32_t& position, bool advance, TBibleRange& range) {
  Lookups().GetLocation(position, advance, range);
}

std::int32_t TBookReader::FindNearestPosition(TVerseRef reference) {
  // Works on a copy, because the original is needed for the comparison below. Calling
  // NormalizeReference before FindPosition also means that a closed book has been reopened by
  // then.
  TVerseRef nearest = reference;
  NormalizeReference(nearest);
  // Bits 16 to 23 must survive normalizing: 0x01020304 moved to 0x01020301 is accepted, while
  // 0x01030101 has 0x03 in place of 0x02 and gives -1.
  if (((nearest >> 16) & 0xFF) != ((reference >> 16) & 0xFF)) return -1;
  // Starts at -1, so a search that leaves the position untouched reports no position.
  std::int32_t position = -1;
  FindPosition(nearest, position);
  return position;
}

bool TBookReader::NormalizeReference(TVerseRef& reference) {
  // Brings a closed book back with the file, opener and identifier of its last open. A reader that
  // was never opened has nothing to reopen and meets the assertion in Lookups.
  if (!IsOpen() && everOpened_) Open(FileName, opener_, openedWithID_);
  return Lookups().NormalizeReference(reference);
}

TScrollResult TBookReader::Scroll(std::int32_t position, int kind) {
  return Lookups().Scroll(position, kind);
}

std::int32_t TBookReader::GetLocationEnd(std::int32_t position) {
  return Lookups().GetLocationEnd(position);
}

void TBookReader::GetPageRanges(std::int32_t page, TBibleRanges& ranges) {
  ranges = Lookups().GetPageRanges(page);
}

std::int32_t TBookReader::GetStrongsCount() { return MapFile().StrongsCount(); }

bool TBookReader::FindStrongsPositions(const std::string& number,
                                       std::vector<std::int32_t>& positions) {
  return Lookups().FindStrongsPositions(number, positions);
}

void TBookReader::GetStrongsAt(std::int32_t position, TStrongsSectionArray& records) {
  records = Lookups().GetStrongsAt(position);
}

bool TBookReader::IsMapPointer(const void* p) {
  // Without a mapped map file, as after Close, no pointer belongs to it. The size used below was
  // read in Open together with the view.
  if (!mapView_ || !mapView_->Memory()) return false;
  auto at = static_cast<const std::uint8_t*>(p);
  const std::uint8_t* start = mapView_->Memory();
  return at >= start && at <= start + mapFileSize_;
}

std::int32_t TBookReader::LookupName(const std::string& name) { return Lookups().LookupName(name); }

// ---- Pages and texts ----------------------------------------------------------------------

std::int32_t TBookReader::GetPageSize(std::int32_t page, const std::string& extraHead,
                                      const std::string& bodyAttributes) {
  // Mind the argument order: extraHead comes before bodyAttributes here and in BuildPageHead, but
  // after it in both forms of GetPage. Both are strings, so the compiler does not notice a swap.
  return Pages().GetPageSize(page, extraHead, bodyAttributes);
}

std::int32_t TBookReader::GetPage(std::int32_t page, std::span<char> buffer,
                                  const std::string& bodyAttributes, const std::string& extraHead) {
  return Pages().GetPage(page, buffer, bodyAttributes, extraHead);
}

std::string TBookReader::GetPage(std::int32_t page, const std::string& bodyAttributes,
                                 const std::string& extraHead) {
  return Pages().GetPage(page, bodyAttributes, extraHead);
}

std::int32_t TBookReader::WriteHeadMiddle(std::int32_t headBlock, TFastAppendString& dest) {
  return Pages().WriteHeadMiddle(headBlock, dest);
}

std::int32_t TBookReader::WritePageBody(std::int32_t page, TFastAppendString& dest) {
  return Pages().WritePageBody(page, dest);
}

void TBookReader::BuildPageHead(std::int32_t page, const std::string& extraHead, std::string& html,
                                const std::string& bodyAttributes) {
  Pages().BuildPageHead(page, extraHead, html, bodyAttributes);
}

void TBookReader::BuildText(TOccurrenceList& list, bool wholePages, std::string& html,
                            bool keepLinks) {
  Pages().BuildText(list, wholePages, html, keepLinks);
}

void TBookReader::GetRangeTextEx(const TBibleRange& range, bool wholePages, std::string& html,
                                 bool keepLinks) {
  Pages().GetRangeTextEx(range, wholePages, html, keepLinks);
}

void TBookReader::GetRangeText(const TBibleRange& range, std::string& html) {
  Pages().GetRangeText(range, html);
}

void TBookReader::GetRangeTextWithIDs(const TBibleRange& range, std::string& html) {
  Pages().GetRangeTextWithIDs(range, html);
}

// ---- Dates and labels ---------------------------------------------------------------------

bool TBookReader::GetDateItemAt(std::int32_t position, TDateItemComplete& item) {
  RequireOpen();
  return dates_.GetDateItemAt(position, item);
}

std::int32_t TBookReader::GetDateCount() {
  RequireOpen();
  return dates_.GetDateCount();
}

std::int32_t TBookReader::GetDatePosition(const std::uint8_t* dateRecord) {
  return dates_.GetDatePosition(dateRecord);
}

const std::uint8_t* TBookReader::FindDate(std::uint8_t month, std::uint8_t day,
                                          std::int32_t group) {
  RequireOpen();
  return dates_.FindDate(month, day, group);
}

const std::uint8_t* TBookReader::GetDateRecord(std::int32_t index) {
  return dates_.GetDateRecord(index);
}

std::int32_t TBookReader::GetDateItems(const std::uint8_t* dateRecord, TDateItemArray& items) {
  return dates_.GetDateItems(dateRecord, items);
}

std::int32_t TBookReader::GetDateGroup(const std::uint8_t* dateRecord) {
  return dates_.GetDateGroup(dateRecord);
}

TSRLinkInfo TBookReader::GetLocationInfo(std::int32_t position, std::int32_t endPosition) {
  RequireOpen();
  // The vm:: is needed: inside the class the plain name finds the member GetLocationLabel, which
  // itself calls this function.
  return vm::GetLocationLabel(*this, *contents_, dates_, position, endPosition);
}

std::string TBookReader::GetLocationLabel(std::int32_t position, std::int32_t endPosition) {
  return GetLocationInfo(position, endPosition).Label;
}

// Made on first request, which needs an open book. Later opens update the same object, so callers
// can keep the pointer across a reopen.
std::shared_ptr<IMainTopics> TBookReader::GetMainTopics() {
  if (!topics_)
    topics_ = std::make_shared<TMainTopics>(&MapFile(), contents_.get(), IsUtf8(), bookID_);
  return topics_;
}

// ---- Hits and state -----------------------------------------------------------------------

void TBookReader::SetHits(const TOccurrenceList* list) {
  // The hits go to two places: the base storage, which Hits and GetHits read, and the state, which
  // the page assembler was given. Dropping either call would let the two disagree.
  THaldenReader::SetHits(list);
  state_->SetHits(list);
}

void TBookReader::SetHighlightColors(std::span<const TColor> colors) {
  state_->SetHighlightColors(colors);
}

// From here on the options go to the state alone, so a change made through one reader is seen by
// the others that share its state.
void TBookReader::SetSearchWords(const std::string& text) { state_->SetSearchWords(text); }
std::string TBookReader::GetSearchTermHiLiteOff() { return state_->GetSearchTermHiLiteOff(); }
std::string TBookReader::GetSearchTermHiLiteOn() { return state_->GetSearchTermHiLiteOn(); }
void TBookReader::SetSearchTermHiLiteOff(const std::string& s) {
  state_->SetSearchTermHiLiteOff(s);
}
void TBookReader::SetSearchTermHiLiteOn(const std::string& s) { state_->SetSearchTermHiLiteOn(s); }
bool TBookReader::GetRedLetters() { return state_->GetRedLetters(); }
void TBookReader::SetRedLetters(bool value) { state_->SetRedLetters(value); }
bool TBookReader::GetParagraphMode() { return state_->GetParagraphMode(); }
void TBookReader::SetParagraphMode(bool value) { state_->SetParagraphMode(value); }
bool TBookReader::GetShowStrongs() { return state_->GetShowStrongs(); }
void TBookReader::SetShowStrongs(bool value) { state_->SetShowStrongs(value); }

}  // namespace vm
