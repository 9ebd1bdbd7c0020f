/*
 * Makes the volumes of a book set read as one book. A call with a page or position in the set's
 * numbering first asks the shared TSetVolumeMgr for the volume, a lookup that also turns the
 * number into the volume's own; that volume's TBookReader answers, and pages and positions in the
 * result are moved back by the volume's start. One TBookReaderState serves the volumes together,
 * so display settings are made once, while search hits are reloaded when another volume assembles
 * a page. currentVolume_ keeps the volume of the latest GetPage or PageOfPosition for answers such
 * as the book ID. TSetMainTopics merges the volumes' topic lists in the same way.
 */
#include "app/BookReading/SetReaders.h"

#include <algorithm>
#include <stdexcept>

#include "app/BookReading/LibraryReaders.h"
#include "app/BookReading/SetTOCReaders.h"
#include "app/library/LibraryManagers.h"
#include "common/util/Assertions.h"
#include "common/util/Unicode.h"

namespace vm {

namespace {

// Names equal without regard to letter case.
bool SameName(std::string_view a, std::string_view b) {
  // Compared by code point, not byte, so accented letters fold too. Simple lowering maps one
  // character to one, so names of different length can be refused before the loop.
  std::u32string x = Utf8ToUtf32(a), y = Utf8ToUtf32(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (ToLowerSimple(x[i]) != ToLowerSimple(y[i])) return false;
  return true;
}

// A scroll kind's direction: +1 for the next verse, chapter or book, -1 for the previous, 0 for
// the steps that stay in their book or chapter.
int ScrollDirection(int kind) {
  switch (kind) {
    case saNextBook:
    case saNextChapter:
    case saNextVerse:
      return 1;
    case saPrevBook:
    case saPrevChapter:
    case saPrevVerse:
      return -1;
    default:
      return 0;
  }
}

// The part of a reference a scroll kind steps by: the book, the book and chapter, or all of it.
TVerseRef ScrollUnit(TVerseRef ref, int kind) {
  // A reference holds the book, chapter and verse in one byte each, from high to low. For 0x2B0310
  // (book 43, chapter 3, verse 16) a book step compares 0x2B0000, a chapter step 0x2B0300 and a
  // verse step the whole value.
  if (kind == saPrevBook || kind == saNextBook) return ref & 0xFF0000u;
  if (kind == saPrevChapter || kind == saNextChapter) return ref & 0xFFFF00u;
  return ref & 0xFFFFFFu;
}

}  // namespace

// ---- TSetReader: creation -----------------------------------------------------------------

namespace {

// The set's members as the library knows them, for the message of a set without volumes.
std::string MemberList(const TLibrarySet& set) {
  std::string out;
  for (const TBookID& id : set.Books) out += (out.empty() ? "" : ", ") + BookIDToStr(id);
  return out;
}

}  // namespace

TSetReader::TSetReader(const TLibrarySet& set, const TLibraryBookList& books)
    : state_(std::make_shared<TBookReaderState>()) {
  // A member counts as installed when the library knows its ID and has a file name for it. At
  // least one is required because methods such as IsUtf8 ask for volume 0 without a check.
  const bool anyInstalled = std::any_of(set.Books.begin(), set.Books.end(), [&](TBookID id) {
    const TLibraryBook* book = books.FindByID(id);
    return book && !book->FileName.empty();
  });
  if (!anyInstalled)
    throw std::runtime_error("The book set \"" + set.FileName +
                             "\" has no installed volume (it lists " + MemberList(set) + ")");
  // The volume manager comes first, since the contents and tours readers share it. It is given
  // state_, so a setting made through this reader reaches the volumes without a loop over them.
  volumes_ = std::make_shared<TSetVolumeMgr>(set, books, state_);
  toc_ = std::make_shared<TSetTOCReader>(volumes_);
  tours_ = std::make_shared<TSetToursReader>(volumes_);
}

TSetReader::~TSetReader() = default;

// Only keeps the arguments: the volumes come from the set given to the constructor, and the book
// ID is ignored.
void TSetReader::Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener, TBookID) {
  fileName_ = fileName;
  opener_ = std::move(opener);
}

void TSetReader::Close() {
  volumes_->CloseVolumes();
  // -2 is no volume's index, so the next page assembled loads its hits again. The hits themselves
  // stay in hits_ for that.
  hitsVolume_ = -2;
}

// ---- TSetReader: the volume shown and whole-set answers -----------------------------------

bool TSetReader::IsUtf8() { return volumes_->GetVolumeReader(0).IsUtf8(); }

// The answer depends on which volume was shown last, as do the book type, book ID and base URL
// below; a caller should ask after GetPage, not before it.
std::uint32_t TSetReader::GetWordScanOptions(std::uint8_t first) {
  return volumes_->GetVolumeReader(currentVolume_).GetWordScanOptions(first);
}

std::uint8_t TSetReader::GetBookType() {
  return volumes_->GetVolumeReader(currentVolume_).GetBookType();
}

TBookID TSetReader::GetBookID() { return volumes_->GetVolumeReader(currentVolume_).GetBookID(); }

std::int32_t TSetReader::GetBlockCount() { return volumes_->TotalPages(); }

std::string TSetReader::GetBaseURL() {
  return volumes_->GetVolumeReader(currentVolume_).GetBaseURL();
}

bool TSetReader::GetAbsoluteStyleLinks() {
  return volumes_->GetVolumeReader(0).GetAbsoluteStyleLinks();
}

void TSetReader::SetAbsoluteStyleLinks(bool value) { volumes_->SetAbsoluteStyleLinks(value); }

std::int32_t TSetReader::GetDateCount() { return volumes_->TotalDates(); }

std::int32_t TSetReader::GetStrongsCount() { return volumes_->TotalStrongs(); }

// ---- TSetReader: pages --------------------------------------------------------------------

namespace {

// A page or position result of volume v made global; negative results (none) stay. A page equal
// to the volume's page count (beyond its last page) becomes the next volume's first.
std::int32_t ToGlobal(std::int32_t local, std::int32_t start) {
  // With a volume starting at 1000, local 5 gives 1005, while -1 stays -1 and does not turn into
  // the valid-looking 999.
  return local < 0 ? local : start + local;
}

}  // namespace

std::int32_t TSetReader::PageOfPosition(std::int32_t position) {
  // Beyond the set's last position, as beyond a book's: the block count.
  if (position >= volumes_->TotalPositions()) return volumes_->TotalPages();
  // A negative position counts as the set's first. PositionToVolume then rewrites local from a set
  // position to one within the volume, which is what the volume's reader expects.
  std::int32_t local = std::max(position, 0);
  std::int32_t v = volumes_->PositionToVolume(local);
  currentVolume_ = v;
  return ToGlobal(volumes_->GetVolumeReader(v).PageOfPosition(local),
                  volumes_->VolumeAt(v).FirstPage);
}

// The lookup must stay a statement of its own: it rewrites page to the volume's numbering, and the
// next line relies on that having happened. The same holds for the other page and position
// methods.
std::int32_t TSetReader::HeadOfPage(std::int32_t page) {
  std::int32_t v = volumes_->PageToVolume(page);
  return ToGlobal(volumes_->GetVolumeReader(v).HeadOfPage(page), volumes_->VolumeAt(v).FirstPage);
}

std::int32_t TSetReader::FirstPositionOfPage(std::int32_t page) {
  std::int32_t v = volumes_->PageToVolume(page);
  return ToGlobal(volumes_->GetVolumeReader(v).FirstPositionOfPage(page),
                  volumes_->VolumeAt(v).FirstPosition);
}

std::int32_t TSetReader::LastPositionOfPage(std::int32_t page) {
  std::int32_t v = volumes_->PageToVolume(page);
  return ToGlobal(volumes_->GetVolumeReader(v).LastPositionOfPage(page),
                  volumes_->VolumeAt(v).FirstPosition);
}

// Every method that assembles page text gets its reader here, so that the shared state holds that
// volume's hits first. Hits are converted only when the volume changes or SetHits or Close has
// reset hitsVolume_.
TBookReader& TSetReader::VolumeWithHits(std::int32_t v) {
  TBookReader& reader = volumes_->GetVolumeReader(v);
  if (hitsVolume_ == v) return reader;
  // The shared state holds the hits of the volume that assembles a page, in its positions.
  hitsVolume_ = v;
  if (!hits_) {
    state_->SetHits(nullptr);
    return reader;
  }
  const TSetVolumeData& data = volumes_->VolumeAt(v);
  TOccurrenceList local(data.BookID);
  local.ContextMismatch = hits_->ContextMismatch;
  for (std::int32_t i = 0; i < hits_->GetCount(); ++i) {
    // Works on a copy, as hits_ must keep set positions for the other volumes. For a volume at
    // 1000 with 500 positions, a hit at 1200 becomes 200 and one at 1500 is left to the next
    // volume.
    TOccurrence occ = *hits_->GetItem(i);
    if (occ.Position < data.FirstPosition ||
        occ.Position >= data.FirstPosition + data.PositionCount)
      continue;
    occ.Position -= data.FirstPosition;
    local.AddRecord(occ);
  }
  state_->SetHits(&local);
  return reader;
}

// Loads the hits as GetPage does, so that both work from the same highlighting, but leaves
// currentVolume_ alone. The two strings come in the opposite order to GetPage's, and swapping them
// would still compile.
std::int32_t TSetReader::GetPageSize(std::int32_t page, const std::string& extraHead,
                                     const std::string& bodyAttributes) {
  std::int32_t v = volumes_->PageToVolume(page);
  return VolumeWithHits(v).GetPageSize(page, extraHead, bodyAttributes);
}

std::int32_t TSetReader::GetPage(std::int32_t page, std::span<char> buffer,
                                 const std::string& bodyAttributes, const std::string& extraHead) {
  std::int32_t v = volumes_->PageToVolume(page);
  // Set before the page is assembled, so that later questions about the book ID or base URL are
  // answered by the volume now shown. A negative result, the size needed when the buffer is too
  // small, passes through unchanged.
  currentVolume_ = v;
  return VolumeWithHits(v).GetPage(page, buffer, bodyAttributes, extraHead);
}

std::string TSetReader::GetPage(std::int32_t page, const std::string& bodyAttributes,
                                const std::string& extraHead) {
  std::int32_t v = volumes_->PageToVolume(page);
  currentVolume_ = v;
  return VolumeWithHits(v).GetPage(page, bodyAttributes, extraHead);
}

std::string TSetReader::GetPositionAnchorName(std::int32_t position) {
  std::int32_t v = volumes_->PositionToVolume(position);
  return volumes_->GetVolumeReader(v).GetPositionAnchorName(position);
}

// Moves by count pages across volume borders; 0 succeeds at once and leaves page alone. Head
// blocks are not pages and are not counted. With 3 steps to go from block 7 of a volume whose last
// blocks, 8 and 9, are pages, two steps are used there and one is left for the next volume.
bool TSetReader::MovePages(std::int32_t& page, std::int32_t count) {
  const std::int32_t direction = count < 1 ? -1 : 1;
  while (count != 0) {
    std::int32_t local = page;
    const std::int32_t v = volumes_->PageToVolume(local);
    TBookReader& reader = volumes_->GetVolumeReader(v);
    const std::int32_t from = local;
    // Gets the whole remaining count, so the volume either finishes the move or stops at its end
    // with local at the place reached.
    const bool done = reader.MovePages(local, count);
    // Written back even when the move fails later, so after false page is the furthest place
    // reached and not the starting page.
    page = volumes_->GlobalPage(local, v);
    if (done) return true;
    // The steps the volume made before it stopped at its end are steps of the set's move too.
    for (std::int32_t p = from + direction; p != local + direction; p += direction)
      if (reader.HeadOfPage(p) != p) count -= direction;
    if (count == 0) return true;
    if (direction > 0) {
      if (v + 1 >= volumes_->VolumeCount()) return false;
      page += 1;  // the next volume's page 0: a head block, not counted
    } else {
      if (v == 0) return false;
      page -= 1;  // the previous volume's last page counts as one step
      // count is negative here, so adding 1 uses up a step. If that was the last one, the loop
      // ends and the move has succeeded.
      count += 1;
    }
  }
  return true;
}

// Goes through VolumeWithHits, like WritePageBody, so a page written in pieces is highlighted like
// one from GetPage.
std::int32_t TSetReader::WriteHeadMiddle(std::int32_t headBlock, TFastAppendString& dest) {
  std::int32_t v = volumes_->PageToVolume(headBlock);
  return VolumeWithHits(v).WriteHeadMiddle(headBlock, dest);
}

std::int32_t TSetReader::WritePageBody(std::int32_t page, TFastAppendString& dest) {
  std::int32_t v = volumes_->PageToVolume(page);
  return VolumeWithHits(v).WritePageBody(page, dest);
}

void TSetReader::GetPageRanges(std::int32_t page, TBibleRanges& ranges) {
  std::int32_t v = volumes_->PageToVolume(page);
  volumes_->GetVolumeReader(v).GetPageRanges(page, ranges);
}

TVerseRef TSetReader::GetVerseReference(std::int32_t page, std::int32_t verseIndex) {
  std::int32_t v = volumes_->PageToVolume(page);
  return volumes_->GetVolumeReader(v).GetVerseReference(page, verseIndex);
}

// ---- TSetReader: references and positions -------------------------------------------------

bool TSetReader::FindPosition(TVerseRef reference, std::int32_t& position) {
  // The reference alone selects the volume, and only that one is searched. position is made global
  // only on success.
  std::int32_t v = volumes_->VolumeOfReference(reference);
  const bool found = volumes_->GetVolumeReader(v).FindPosition(reference, position);
  if (found) position = volumes_->GlobalPosition(position, v);
  return found;
}

bool TSetReader::GetRangesPositions(const TBibleRanges& ranges,
                                    std::vector<std::int32_t>& positions, bool stopAtFirst) {
  // Ranges may reach over several volumes, so each one is asked and the positions are joined in
  // volume order. With stopAtFirst the result is the answer alone: positions stays empty even when
  // it is true.
  positions.clear();
  bool any = false;
  for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v) {
    std::vector<std::int32_t> local;
    if (!volumes_->GetVolumeReader(v).GetRangesPositions(ranges, local, stopAtFirst)) continue;
    if (stopAtFirst) return true;
    for (std::int32_t p : local) positions.push_back(volumes_->GlobalPosition(p, v));
    any = true;
  }
  return any;
}

bool TSetReader::HasTextForRanges(const TBibleRanges& ranges) {
  std::vector<std::int32_t> positions;
  return GetRangesPositions(ranges, positions, true);
}

std::int32_t TSetReader::GetVerseIndex(std::int32_t position) {
  std::int32_t v = volumes_->PositionToVolume(position);
  return volumes_->GetVolumeReader(v).GetVerseIndex(position);
}

void TSetReader::GetLocation(std::int32_t& position, bool advance, TBibleRange& range) {
  // position goes in as a set position, is made local by this lookup, may be moved by the volume
  // and is then made global again. A negative result means no location and is kept.
  std::int32_t v = volumes_->PositionToVolume(position);
  volumes_->GetVolumeReader(v).GetLocation(position, advance, range);
  if (position >= 0) position = ToGlobal(position, volumes_->VolumeAt(v).FirstPosition);
}

std::int32_t TSetReader::FindNearestPosition(TVerseRef reference) {
  std::int32_t v = volumes_->VolumeOfReference(reference);
  std::int32_t position = volumes_->GetVolumeReader(v).FindNearestPosition(reference);
  return position > 0 ? volumes_->GlobalPosition(position, v) : position;
}

bool TSetReader::NormalizeReference(TVerseRef& reference) {
  std::int32_t v = volumes_->VolumeOfReference(reference);
  return volumes_->GetVolumeReader(v).NormalizeReference(reference);
}

TScrollResult TSetReader::GlobalScroll(TScrollResult result, std::int32_t volume) const {
  result.Position = ToGlobal(result.Position, volumes_->VolumeAt(volume).FirstPosition);
  return result;
}

TScrollResult TSetReader::Scroll(std::int32_t position, int kind) {
  std::int32_t local = position;
  // The lookup changes local and leaves position alone. The volume tries the step first; another
  // volume is asked only if this one could not leave the current verse, chapter or book.
  const std::int32_t v = volumes_->PositionToVolume(local);
  TBookReader& reader = volumes_->GetVolumeReader(v);
  const TScrollResult result = reader.Scroll(local, kind);
  const int direction = ScrollDirection(kind);
  // Steps within the book or chapter never cross a volume border, and an empty reference gives
  // nothing to compare, so both answers are final.
  if (direction == 0 || result.Reference == 0) return GlobalScroll(result, v);
  // GetLocation writes to its position argument, hence the copy. It finds the reference the step
  // started from. A next-chapter step from 0x010203 to 0x010301 compares 0x010200 with 0x010300:
  // they differ, so the step was made. Equal units mean that the volume had no further chapter.
  std::int32_t here = local;
  TBibleRange origin;
  reader.GetLocation(here, false, origin);
  // The volume made its step: the answer is its own.
  if (ScrollUnit(result.Reference, kind) != ScrollUnit(origin.StartRef, kind))
    return GlobalScroll(result, v);
  // The volume ends here: the step goes on in the next (or previous) volume that has text.
  for (std::int32_t u = v + direction; u >= 0 && u < volumes_->VolumeCount(); u += direction) {
    const TSetVolumeData& data = volumes_->VolumeAt(u);
    // A volume without positions or without a first reference has nowhere to land, so the search
    // goes past it to the one beyond.
    if (data.PositionCount == 0 || data.FirstRef == 0) continue;
    TBookReader& next = volumes_->GetVolumeReader(u);
    if (direction > 0) {
      // The first verse, chapter or book of the next volume is its first location.
      std::int32_t first = -1;
      if (!next.FindPosition(static_cast<TVerseRef>(data.FirstRef), first)) continue;
      return GlobalScroll({first, static_cast<TVerseRef>(data.FirstRef)}, u);
    }
    // The previous verse is the last location of the previous volume; the previous chapter or
    // book is the start of the chapter or book that location lies in.
    const std::int32_t last = data.PositionCount - 1;
    // -1 marks the previous verse, which needs no further scroll; for a chapter or book, start is
    // the kind that leads from the last position back to its beginning.
    const int start = kind == saPrevVerse     ? -1
                      : kind == saPrevChapter ? static_cast<int>(saChapterStart)
                                              : static_cast<int>(saBookStart);
    // GetLocation may move at, and the moved position is returned together with the reference it
    // belongs to. An empty reference or negative position sends the search one volume further
    // back.
    if (start < 0) {
      std::int32_t at = last;
      TBibleRange range;
      next.GetLocation(at, false, range);
      if (range.StartRef == 0 || at < 0) continue;
      return GlobalScroll({at, range.StartRef}, u);
    }
    TScrollResult back = next.Scroll(last, start);
    if (back.Reference == 0) continue;
    return GlobalScroll(back, u);
  }
  // No volume could take the step on, so the first volume's answer stands and the reader stays at
  // that end of the set.
  return GlobalScroll(result, v);
}

std::int32_t TSetReader::GetLocationEnd(std::int32_t position) {
  std::int32_t v = volumes_->PositionToVolume(position);
  return ToGlobal(volumes_->GetVolumeReader(v).GetLocationEnd(position),
                  volumes_->VolumeAt(v).FirstPosition);
}

// ---- TSetReader: dates --------------------------------------------------------------------

bool TSetReader::GetDateItemAt(std::int32_t position, TDateItemComplete& item) {
  std::int32_t v = volumes_->PositionToVolume(position);
  const bool found = volumes_->GetVolumeReader(v).GetDateItemAt(position, item);
  // The reading's position is a set position like every other the set hands out.
  if (found) item.Item.Position = ToGlobal(item.Item.Position, volumes_->VolumeAt(v).FirstPosition);
  return found;
}

std::int32_t TSetReader::GetDatePosition(const std::uint8_t* dateRecord) {
  // No volume number travels with a date record: its volume is found from the pointer itself. Pass
  // pointers as FindDate or GetDateRecord returned them.
  std::int32_t v = volumes_->VolIndexFromPointer(dateRecord);
  return ToGlobal(volumes_->GetVolumeReader(v).GetDatePosition(dateRecord),
                  volumes_->VolumeAt(v).FirstPosition);
}

const std::uint8_t* TSetReader::FindDate(std::uint8_t month, std::uint8_t day, std::int32_t group) {
  std::int32_t v = volumes_->VolumeOfDate(month, day, group);
  return volumes_->GetVolumeReader(v).FindDate(month, day, group);
}

const std::uint8_t* TSetReader::GetDateRecord(std::int32_t index) {
  // index counts through the dates of all volumes, up to GetDateCount. As with pages, the lookup
  // leaves the volume's own index for the next line.
  std::int32_t v = volumes_->DateIndexToVolume(index);
  return volumes_->GetVolumeReader(v).GetDateRecord(index);
}

std::int32_t TSetReader::GetDateItems(const std::uint8_t* dateRecord, TDateItemArray& items) {
  std::int32_t v = volumes_->VolIndexFromPointer(dateRecord);
  std::int32_t count = volumes_->GetVolumeReader(v).GetDateItems(dateRecord, items);
  const std::int32_t first = volumes_->VolumeAt(v).FirstPosition;
  // Shifts every item in the array, so it relies on the array holding just this record's items;
  // any left from another call would be shifted a second time.
  for (TDateItem& item : items) item.Position = ToGlobal(item.Position, first);
  return count;
}

std::int32_t TSetReader::GetDateGroup(const std::uint8_t* dateRecord) {
  std::int32_t v = volumes_->VolIndexFromPointer(dateRecord);
  return volumes_->GetVolumeReader(v).GetDateGroup(dateRecord);
}

// ---- TSetReader: text ---------------------------------------------------------------------

void TSetReader::GetRangeText(const TBibleRange& range, std::string& html) {
  GetRangeTextEx(range, false, html, true);
}

void TSetReader::GetRangeTextWithIDs(const TBibleRange& range, std::string& html) {
  // Each volume is asked for its share of the range and the parts are joined in volume order,
  // whereas GetRangeTextEx asks only the volume of the range's start.
  html.clear();
  for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v) {
    std::string part;
    volumes_->GetVolumeReader(v).GetRangeTextWithIDs(range, part);
    html += part;
  }
}

void TSetReader::BuildText(TOccurrenceList& list, bool wholePages, std::string& html,
                           bool keepLinks) {
  html.clear();
  if (list.GetCount() == 0) return;
  // The first occurrence decides which volume the text comes from. A copy is used because the
  // lookup rewrites its argument.
  std::int32_t position = list.GetItem(0)->Position;
  const std::int32_t v = volumes_->PositionToVolume(position);
  // The volume's text in its own positions; occurrences in other volumes have no place in it.
  const TSetVolumeData& data = volumes_->VolumeAt(v);
  TOccurrenceList local(data.BookID);
  local.ContextMismatch = list.ContextMismatch;
  for (std::int32_t i = 0; i < list.GetCount(); ++i) {
    TOccurrence occ = *list.GetItem(i);
    // Subtracting first makes one range check do for both sides. For a volume at 1000 with 500
    // positions, 990 becomes -10 and 1500 becomes 500, both dropped, while 1499 is kept as 499.
    // The caller's list keeps its set positions.
    occ.Position -= data.FirstPosition;
    if (occ.Position < 0 || occ.Position >= data.PositionCount) continue;
    local.AddRecord(occ);
  }
  volumes_->GetVolumeReader(v).BuildText(local, wholePages, html, keepLinks);
  // The volume worked on the local list, so a mismatch flag it changed there has to be copied back
  // for the caller to see it.
  list.ContextMismatch = local.ContextMismatch;
}

void TSetReader::GetRangeTextEx(const TBibleRange& range, bool wholePages, std::string& html,
                                bool keepLinks) {
  std::int32_t v = volumes_->VolumeOfReference(range.StartRef);
  volumes_->GetVolumeReader(v).GetRangeTextEx(range, wholePages, html, keepLinks);
}

TSRLinkInfo TSetReader::GetLocationInfo(std::int32_t position, std::int32_t endPosition) {
  std::int32_t v = volumes_->PositionToVolume(position);
  const std::int32_t first = volumes_->VolumeAt(v).FirstPosition;
  // A negative end is passed on as it is. Otherwise it becomes local and is held at 0 or above, so
  // it cannot turn into a negative value by the subtraction: with first 1000, 1200 gives 200 and
  // 900 gives 0.
  std::int32_t end = endPosition < 0 ? endPosition : std::max(endPosition - first, 0);
  return volumes_->GetVolumeReader(v).GetLocationInfo(position, end);
}

// ---- TSetReader: hits and the shared state ------------------------------------------------

void TSetReader::SetHits(const TOccurrenceList* list) {
  // Keeps a list of its own in set positions; an empty list counts as none. Nothing is given to a
  // volume yet, as VolumeWithHits converts the hits when a page is assembled.
  hits_.reset();
  if (list && list->GetCount() > 0) {
    hits_ = std::make_unique<TOccurrenceList>(list->BookID);
    hits_->ContextMismatch = list->ContextMismatch;
    hits_->AddList(*list);
  }
  state_->SetHits(nullptr);
  // Needed along with clearing the state: if the mark still named the volume shown, VolumeWithHits
  // would return early and its pages would have no hits.
  hitsVolume_ = -2;
}

// This and the settings below go to the shared state, so one call serves all volumes, including
// those shown later.
void TSetReader::SetHighlightColors(std::span<const TColor> colors) {
  state_->SetHighlightColors(colors);
}
void TSetReader::SetSearchWords(const std::string& text) { state_->SetSearchWords(text); }
std::string TSetReader::GetSearchTermHiLiteOff() { return state_->GetSearchTermHiLiteOff(); }
std::string TSetReader::GetSearchTermHiLiteOn() { return state_->GetSearchTermHiLiteOn(); }
void TSetReader::SetSearchTermHiLiteOff(const std::string& s) { state_->SetSearchTermHiLiteOff(s); }
void TSetReader::SetSearchTermHiLiteOn(const std::string& s) { state_->SetSearchTermHiLiteOn(s); }
bool TSetReader::GetRedLetters() { return state_->GetRedLetters(); }
void TSetReader::SetRedLetters(bool value) { state_->SetRedLetters(value); }
bool TSetReader::GetParagraphMode() { return state_->GetParagraphMode(); }
void TSetReader::SetParagraphMode(bool value) { state_->SetParagraphMode(value); }
bool TSetReader::GetShowStrongs() { return state_->GetShowStrongs(); }
void TSetReader::SetShowStrongs(bool value) { state_->SetShowStrongs(value); }

// ---- TSetReader: Strong's numbers, names, topics ------------------------------------------

bool TSetReader::FindStrongsPositions(const std::string& number,
                                      std::vector<std::int32_t>& positions) {
  positions.clear();
  for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v) {
    // Marks the end of the earlier volumes' positions, which are global already; the loop below
    // starts here so as not to shift them twice.
    const std::size_t before = positions.size();
    volumes_->GetVolumeReader(v).FindStrongsPositions(number, positions);
    const std::int32_t first = volumes_->VolumeAt(v).FirstPosition;
    for (std::size_t i = before; i < positions.size(); ++i)
      if (positions[i] > 0) positions[i] += first;
  }
  return !positions.empty();
}

void TSetReader::GetStrongsAt(std::int32_t position, TStrongsSectionArray& records) {
  records.clear();
  std::int32_t v = volumes_->PositionToVolume(position);
  volumes_->GetVolumeReader(v).GetStrongsAt(position, records);
}

std::int32_t TSetReader::LookupName(const std::string& name) {
  // The first volume that knows the name wins and later ones are not asked. -1 means that none
  // knows it.
  for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v) {
    std::int32_t value = volumes_->GetVolumeReader(v).LookupName(name);
    if (value >= 0) return volumes_->GlobalPosition(value, v);
  }
  return -1;
}

std::shared_ptr<IMainTopics> TSetReader::GetMainTopics() {
  // Built on first use and then kept, because it goes through the topics of every volume. The book
  // ID it receives is that of the volume current at that moment.
  if (!topics_) topics_ = std::make_shared<TSetMainTopics>(volumes_, toc_, IsUtf8(), GetBookID());
  return topics_;
}

// ---- TSetReader: ISetReader ---------------------------------------------------------------

TBookID TSetReader::BookOfPosition(std::int32_t position) {
  std::int32_t v = volumes_->PositionToVolume(position);
  return volumes_->VolumeAt(v).BookID;
}

std::int32_t TSetReader::GlobalPositionOf(std::int32_t volume, std::int32_t local) {
  // Takes the volume first, where GlobalPosition takes it last; both are plain integers, so a
  // mix-up would compile.
  return volumes_->GlobalPosition(local, volume);
}

bool TSetReader::IsPositionInVolume(std::int32_t volume, std::int32_t local) {
  return volumes_->IsLocalPosition(local, volume);
}

std::int32_t TSetReader::LocalPosition(std::int32_t position) {
  // Called for its effect on position alone; the volume index it returns is not needed.
  volumes_->PositionToVolume(position);
  return position;
}

std::int32_t TSetReader::VolumeFirstRef(std::int32_t volume) {
  return volumes_->VolumeFirstRef(volume);
}

std::int32_t TSetReader::TOCItemToVolume(std::int32_t& index) {
  return volumes_->TOCItemToVolume(index);
}

void TSetReader::BuildVolumeText(std::int32_t volume, TOccurrenceList& list, std::string& html) {
  // The list must already be in the volume's own positions, unlike the one given to BuildText, and
  // is passed on without conversion or filtering.
  volumes_->GetVolumeReader(volume).BuildText(list, false, html, false);
}

// ---- TSetMainTopics -----------------------------------------------------------------------

TSetMainTopics::TSetMainTopics(std::shared_ptr<TSetVolumeMgr> volumes,
                               std::shared_ptr<ITOCReader> toc, bool isUtf8, TBookID bookID)
    : TMainTopics(nullptr, nullptr, isUtf8, bookID),
      volumes_(std::move(volumes)),
      toc_(std::move(toc)) {
  // -1 stands for all groups. The groups are merged before Load, which looks up a chosen group's
  // name in them.
  group_ = -1;
  BuildTopicGroups();
  Load();
}

// Topics hold only views of their names, so the text is stored here. This needs names_ to be a
// container whose elements stay in place as it grows, or earlier views would dangle.
std::string_view TSetMainTopics::Keep(std::string_view name) {
  names_.emplace_back(name);
  return names_.back();
}

void TSetMainTopics::BuildTopicGroups() {
  groups_.clear();
  for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v) {
    std::shared_ptr<IMainTopics> topics = volumes_->GetVolumeReader(v).GetMainTopics();
    for (std::int32_t g = 0; g < topics->GetGroupCount(); ++g) {
      std::string name = topics->GetGroupName(g);
      // Groups of the same name, whatever the case, become one, under the spelling and at the
      // place of its first appearance. A name found in volumes 0 and 2 gives one entry with first
      // volume 0 and last volume 2, though volume 1 may lack it.
      auto same = std::find_if(groups_.begin(), groups_.end(),
                               [&](const TSetSyncWordGroup& m) { return SameName(m.Name, name); });
      if (same != groups_.end()) {
        same->LastVolume = v;
      } else {
        groups_.push_back({std::move(name), v, v});
      }
    }
  }
}

void TSetMainTopics::Load() {
  // Cleared before names_, because the topics point into the names.
  topics_.clear();
  names_.clear();
  // The set's contents serve as its topics only if every volume uses its own that way; a single
  // volume that does not switches the whole set to the volumes' topic lists.
  usesTOC_ = true;
  for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v)
    if (!volumes_->GetVolumeReader(v).GetMainTopics()->UsesTableOfContents()) usesTOC_ = false;
  if (usesTOC_) {
    // The topic items of the set's contents, in document order.
    std::int32_t first = 0, last = toc_->GetCount() - 1;
    // Here group_ counts the groups of the contents, in the other branch those in groups_. An
    // index outside them selects all items.
    if (toc_->GetGroupCount() > 0 && group_ != -1 && group_ < toc_->GetGroupCount()) {
      TTOCGroup g = toc_->GetGroup(group_);
      first = g.FirstItem;
      last = g.LastItem;
    }
    for (std::int32_t item = std::max(first, 0); item <= last; ++item) {
      if (!(toc_->GetItem(item).Flags() & 1)) continue;
      // The contents already give set positions, so nothing is added here, unlike in the branch
      // below.
      topics_.push_back({toc_->GetItemPosition(item), Keep(toc_->GetItem(item).Title)});
    }
  } else {
    const std::string* wanted = group_ >= 0 && group_ < static_cast<std::int32_t>(groups_.size())
                                    ? &groups_[group_].Name
                                    : nullptr;
    for (std::int32_t v = 0; v < volumes_->VolumeCount(); ++v) {
      std::shared_ptr<IMainTopics> topics = volumes_->GetVolumeReader(v).GetMainTopics();
      // Makes the volume list all its topics first, so that the count and the group ranges below
      // refer to the full list. Each range includes its last topic; an empty list gives 0 to -1
      // and the loop does not run.
      topics->SetGroup(-1);
      TTopicRange range{0, topics->GetCount() - 1};
      if (wanted && topics->GetGroupCount() > 0) {
        // Groups are matched by name because their numbers may differ from volume to volume. A
        // volume that has groups but not this one adds nothing, while one without groups adds all
        // its topics.
        std::int32_t found = -1;
        for (std::int32_t g = 0; g < topics->GetGroupCount() && found < 0; ++g)
          if (SameName(topics->GetGroupName(g), *wanted)) found = g;
        if (found < 0) continue;
        range = topics->GetGroupRange(found);
      }
      for (std::int32_t i = std::max(range.First, 0); i <= range.Last && i < topics->GetCount();
           ++i) {
        std::int32_t position = topics->GetTopicPosition(i);
        std::string_view name = topics->GetTopicNamePtr(i);
        topics_.push_back(
            {position >= 0 ? volumes_->GlobalPosition(position, v) : position, Keep(name)});
      }
    }
  }
  FinishLoad();
}

std::int32_t TSetMainTopics::GetGroupCount() { return static_cast<std::int32_t>(groups_.size()); }

std::string TSetMainTopics::GetGroupName(std::int32_t group) {
  if (group < 0 || group >= GetGroupCount()) return {};
  return groups_[group].Name;
}

// Gives the same default range for every group: a merged group's topics are picked by name in
// Load, not by a range.
TTopicRange TSetMainTopics::GetGroupRange(std::int32_t) { return {}; }

std::int32_t TSetMainTopics::PageOfPosition(std::int32_t position) {
  // A negative position gives the page count here, the same as one past the end, while
  // TSetReader::PageOfPosition treats it as the first position. This method also leaves the
  // reader's current volume unchanged.
  if (position < 0 || position >= volumes_->TotalPositions()) return volumes_->TotalPages();
  std::int32_t v = volumes_->PositionToVolume(position);
  return ToGlobal(volumes_->GetVolumeReader(v).PageOfPosition(position),
                  volumes_->VolumeAt(v).FirstPage);
}

}  // namespace vm
