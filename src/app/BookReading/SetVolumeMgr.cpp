/*
 * Lays the books of a set end to end and translates between set-wide numbers and a volume's own.
 * The constructor collects the books, opens each one briefly to measure it, and stores running
 * sums as the volumes' starts. Lookups then work on those figures alone: FindVolume searches the
 * starts, and the ...ToVolume methods subtract the start that the Global... methods add. The
 * volumes' lasting readers are opened separately, on first use by GetVolumeReader, and share one
 * state object.
 */
#include <algorithm>
#include <stdexcept>

#include "app/BookReading/LibraryReaders.h"
#include "app/BookReading/SetReaders.h"
#include "app/library/LibraryManagers.h"
#include "common/util/Assertions.h"

namespace vm {

namespace {

// The book number sits in bits 16 to 23: 0x280305 gives 0x28, which is 40.
std::int32_t BookOfRef(TVerseRef ref) { return static_cast<std::int32_t>((ref >> 16) & 0xFF); }

TVerseRef FirstVerseOf(std::int32_t book) { return (TVerseRef(book) << 16) | 0x0101u; }

// Returning a pointer to the member lets FindVolume use one comparison for all the start fields.
std::int32_t TSetVolumeData::*StartField(TSetVolumeField field) {
  switch (field) {
    case svfFirstPage:
      return &TSetVolumeData::FirstPage;
    case svfFirstPosition:
      return &TSetVolumeData::FirstPosition;
    case svfFirstTOCItem:
      return &TSetVolumeData::FirstTOCItem;
    case svfFirstTopTOCItem:
      return &TSetVolumeData::FirstTopTOCItem;
    case svfFirstDateIndex:
      return &TSetVolumeData::FirstDateIndex;
    case svfStartDateKey:
      return &TSetVolumeData::StartDateKey;
  }
  VM_FAIL("Assertion failure");
}

}  // namespace

// Packs a date so that plain integer order compares group first, then month, then day. Group 1,
// month 3, day 15 gives 65536 + 768 + 15 = 66319. Month and day together reach at most 65535, so
// they cannot spill into the group.
std::int32_t SetDateKey(std::uint8_t month, std::uint8_t day, std::int32_t group) {
  return group * 65536 + month * 256 + day;
}

// ---- TSetVolumeMgr ------------------------------------------------------------------------

TSetVolumeMgr::TSetVolumeMgr(const TLibrarySet& set, const TLibraryBookList& books,
                             std::shared_ptr<IBookReaderState> state)
    : set_(set), state_(std::move(state)) {
  for (const TBookID& id : set_.Books) {
    const TLibraryBook* book = books.FindByID(id);
    // Books that the library does not list or that have no file name are left out, so a volume's
    // number can be lower than its place in set_.Books.
    if (book && !book->FileName.empty()) AddBook(id, books);
  }
  CreateCacheFile();
}

void TSetVolumeMgr::AddBook(TBookID id, const TLibraryBookList& books) {
  const TLibraryBook* book = books.FindByID(id);
  VM_ASSERT(book != nullptr && !book->FileName.empty(), "Bad BookID: TSetVolumeMgr.AddBook");
  TSetVolumeData volume;
  volume.BookID = id;
  volume.FileName = book->FileName;
  volumes_.push_back(std::move(volume));
}

// Measures in two passes, because a volume's starts depend on the counts of all volumes before it.
// The results are kept in volumes_ and bookVolumes_; no file is written.
void TSetVolumeMgr::CreateCacheFile() {
  VM_ASSERT(!volumes_.empty(), "Addbook must be called before CreateCacheFile");
  for (TSetVolumeData& v : volumes_) {
    TBookReader reader;  // its own state: measuring shows nothing
    reader.Open(v.FileName, GetFileOpener(), v.BookID);
    v.PageCount = reader.GetBlockCount();
    v.PositionCount = reader.MapFile().PositionCount();
    v.StrongsCount = reader.GetStrongsCount();
    v.TOCCount = reader.GetTOCReader()->GetCount();
    v.TopTOCCount = reader.GetTOCReader()->GetChildCount(-1);
    v.DateCount = reader.GetDateCount();
    v.TourCount = reader.GetToursReader()->GetTourCount();
    TVerseRef first = FirstVerseOf(1);
    // NormalizeReference changes its argument in place. The book left in it for the lowest and for
    // the highest book number gives the two ends of what the volume covers.
    reader.NormalizeReference(first);
    v.FirstRef = static_cast<std::int32_t>(first);
    const std::int32_t b1 = BookOfRef(first);
    TVerseRef last = FirstVerseOf(kBookCount);
    reader.NormalizeReference(last);
    const std::int32_t b2 = BookOfRef(last);
    v.BibleBooks.reset();
    // Both limits admit books up to 87.
    if (b1 < 88) v.BibleBooks.set(b1);
    if (b2 <= 87) v.BibleBooks.set(b2);
    for (std::int32_t k = b1 + 1; k < b2; ++k) {
      TVerseRef ref = FirstVerseOf(k);
      reader.NormalizeReference(ref);
      // A book between the two ends counts as present only if its reference still names it after
      // normalizing. With ends 40 and 43, books 41 and 42 are asked about.
      if (BookOfRef(ref) == k) v.BibleBooks.set(k);
    }
    v.StartDateKey = 0;
    if (v.DateCount > 0) {
      // Record 0 stands for the volume's start, and it may be read only when there are dates. A
      // volume without dates keeps key 0.
      const std::uint8_t* record = reader.GetDateRecord(0);
      v.StartDateKey = SetDateKey(reader.Dates().Month(record), reader.Dates().Day(record),
                                  reader.GetDateGroup(record));
    }
  }
  std::int32_t page = 0, position = 0, item = 0, top = 0, date = 0, strongs = 0;
  // Cleared first so that a second run would not enter the volumes twice.
  for (auto& list : bookVolumes_) list.clear();
  for (std::int32_t i = 0; i < VolumeCount(); ++i) {
    TSetVolumeData& v = volumes_[i];
    // Each start is the sum of the counts before it: volumes of 100, 80 and 50 pages start at 0,
    // 100 and 180.
    v.FirstPage = page;
    v.FirstPosition = position;
    v.FirstTOCItem = item;
    v.FirstTopTOCItem = top;
    v.FirstDateIndex = date;
    v.FirstStrongs = strongs;
    page += v.PageCount;
    position += v.PositionCount;
    item += v.TOCCount;
    top += v.TopTOCCount;
    date += v.DateCount;
    strongs += v.StrongsCount;
    // Book 0 (no reference) is in no list.
    for (std::int32_t k = 1; k <= kBookCount; ++k)
      if (v.BibleBooks.test(k)) bookVolumes_[k].push_back(i);
  }
}

TBookReader& TSetVolumeMgr::GetVolumeReader(std::int32_t i) {
  // Called only for its range check; the result is not needed.
  Volume(i);
  TSetVolumeData& v = volumes_[i];
  if (!v.Reader) {
    auto reader = std::make_shared<TBookReader>(state_);
    reader->Open(v.FileName, GetFileOpener(), v.BookID);
    reader->SetAbsoluteStyleLinks(absoluteStyleLinks_);
    // Stored only once the reader is open and set up, so if Open throws, the slot stays empty and
    // the next call tries again.
    v.Reader = std::move(reader);
  }
  return *v.Reader;
}

// The measured counts and starts remain, so totals and number translation still work afterwards,
// and GetVolumeReader reopens a volume when it is next needed.
void TSetVolumeMgr::CloseVolumes() {
  for (TSetVolumeData& v : volumes_) {
    if (!v.Reader) continue;
    v.Reader->Close();
    v.Reader.reset();
  }
}

void TSetVolumeMgr::SetAbsoluteStyleLinks(bool value) {
  // Kept as well as applied, so that a volume reopened after CloseVolumes() gets the same setting.
  // The loop below opens every volume that is not open yet.
  absoluteStyleLinks_ = value;
  for (std::int32_t i = 0; i < VolumeCount(); ++i) GetVolumeReader(i).SetAbsoluteStyleLinks(value);
}

std::int32_t TSetVolumeMgr::Total(std::int32_t TSetVolumeData::*first,
                                  std::int32_t TSetVolumeData::*count) const {
  if (volumes_.empty()) return 0;
  // The last volume's start already includes all counts before it: 180 + 50 = 230 pages.
  return volumes_.back().*first + volumes_.back().*count;
}

std::int32_t TSetVolumeMgr::TotalPages() const {
  return Total(&TSetVolumeData::FirstPage, &TSetVolumeData::PageCount);
}
std::int32_t TSetVolumeMgr::TotalPositions() const {
  return Total(&TSetVolumeData::FirstPosition, &TSetVolumeData::PositionCount);
}
std::int32_t TSetVolumeMgr::TotalTOCItems() const {
  return Total(&TSetVolumeData::FirstTOCItem, &TSetVolumeData::TOCCount);
}
std::int32_t TSetVolumeMgr::TotalTopTOCItems() const {
  std::int32_t sum = 0;
  for (const TSetVolumeData& v : volumes_) sum += v.TopTOCCount;
  return sum;
}
std::int32_t TSetVolumeMgr::TotalDates() const {
  return Total(&TSetVolumeData::FirstDateIndex, &TSetVolumeData::DateCount);
}
std::int32_t TSetVolumeMgr::TotalStrongs() const {
  return Total(&TSetVolumeData::FirstStrongs, &TSetVolumeData::StrongsCount);
}

bool TSetVolumeMgr::HasTours() const {
  return std::any_of(volumes_.begin(), volumes_.end(),
                     [](const TSetVolumeData& v) { return v.TourCount > 0; });
}

std::int32_t TSetVolumeMgr::PageToVolume(std::int32_t& page) const {
  // Checked first because FindVolume would place a page that is too large in the last volume.
  VM_ASSERT(page >= 0 && page < TotalPages(), "Assertion failure");
  std::int32_t v = FindVolume(page, svfFirstPage);
  // The caller's variable becomes the volume's own page. With starts 0, 100 and 180, page 120
  // gives volume 1 and becomes 20.
  page -= volumes_[v].FirstPage;
  return v;
}

std::int32_t TSetVolumeMgr::PositionToVolume(std::int32_t& position) const {
  VM_ASSERT(position >= 0 && position < TotalPositions(), "Assertion failure");
  std::int32_t v = FindVolume(position, svfFirstPosition);
  position -= volumes_[v].FirstPosition;
  return v;
}

std::int32_t TSetVolumeMgr::TOCItemToVolume(std::int32_t& item) const {
  VM_ASSERT(item >= 0 && item < TotalTOCItems(), "Assertion failure");
  std::int32_t v = FindVolume(item, svfFirstTOCItem);
  item -= volumes_[v].FirstTOCItem;
  return v;
}

std::int32_t TSetVolumeMgr::DateIndexToVolume(std::int32_t& index) const {
  VM_ASSERT(index >= 0 && index < TotalDates(), "Assertion failure");
  std::int32_t v = FindVolume(index, svfFirstDateIndex);
  index -= volumes_[v].FirstDateIndex;
  return v;
}

// Unlike its siblings this makes no range check, so the caller has to ensure that the item exists.
std::int32_t TSetVolumeMgr::TopTOCItemToVolume(std::int32_t& item) const {
  std::int32_t v = FindVolume(item, svfFirstTopTOCItem);
  item -= volumes_[v].FirstTopTOCItem;
  return v;
}

std::int32_t TSetVolumeMgr::GlobalPage(std::int32_t local, std::int32_t volume) const {
  const TSetVolumeData& v = Volume(volume);
  // Checked against this volume's own count, as a larger number would silently land in the next
  // volume.
  VM_ASSERT(local >= 0 && local < v.PageCount, "Assertion failure");
  return v.FirstPage + local;
}

std::int32_t TSetVolumeMgr::GlobalPosition(std::int32_t local, std::int32_t volume) const {
  const TSetVolumeData& v = Volume(volume);
  VM_ASSERT(local >= 0 && local < v.PositionCount, "Assertion failure");
  return v.FirstPosition + local;
}

std::int32_t TSetVolumeMgr::GlobalTOCItem(std::int32_t local, std::int32_t volume) const {
  const TSetVolumeData& v = Volume(volume);
  VM_ASSERT(local >= 0 && local < v.TOCCount, "Assertion failure");
  return v.FirstTOCItem + local;
}

// Tests a position without asserting, unlike GlobalPosition; only a bad volume number fails.
bool TSetVolumeMgr::IsLocalPosition(std::int32_t local, std::int32_t volume) const {
  return local >= 0 && local < Volume(volume).PositionCount;
}

// The binary search needs starts that do not descend. Running sums meet this by construction; date
// keys do so only when the volumes stand in date order. An empty volume shares its start with the
// next one and is passed over: with starts 0, 100, 100 and 150, value 100 gives volume 2.
std::int32_t TSetVolumeMgr::FindVolume(std::int32_t value, TSetVolumeField field) const {
  std::int32_t TSetVolumeData::*start = StartField(field);
  // The first volume whose start is greater than value; the one before it holds value.
  auto after =
      std::upper_bound(volumes_.begin(), volumes_.end(), value,
                       [start](std::int32_t x, const TSetVolumeData& v) { return x < v.*start; });
  // A value below the first start, such as a date before the first volume's, goes to volume 0.
  if (after == volumes_.begin()) return 0;
  return static_cast<std::int32_t>(after - volumes_.begin()) - 1;
}

std::int32_t TSetVolumeMgr::VolumeOfDate(std::uint8_t month, std::uint8_t day,
                                         std::int32_t group) const {
  return FindVolume(SetDateKey(month, day, group), svfStartDateKey);
}

std::int32_t TSetVolumeMgr::VolumeOfReference(TVerseRef ref) {
  const std::int32_t book = BookOfRef(ref);
  if (book == 0) return 0;
  if (book > kBookCount) throw std::out_of_range("Book out of range");
  const std::vector<std::int32_t>& list = bookVolumes_[book];
  // Volume 0 is also the answer when no volume has the book, so the result alone does not prove
  // that the reference exists.
  if (list.empty()) return 0;
  // A single candidate is returned without opening it.
  if (list.size() == 1) return list.front();
  std::int32_t near = -1;
  for (std::int32_t v : list) {
    // Each volume normalizes a fresh copy, since the original is needed for the comparison and for
    // the next volume.
    TVerseRef r = ref;
    GetVolumeReader(v).NormalizeReference(r);
    if (BookOfRef(r) != book) continue;
    near = v;
    // Unchanged low 16 bits mean that the volume has this very reference. Otherwise near remembers
    // the last volume that at least stayed within the book.
    if ((r & 0xFFFF) == (ref & 0xFFFF)) return v;
  }
  // When near is 0, list.front() is 0 as well, because the lists are filled in ascending order.
  return near > 0 ? near : list.front();
}

std::int32_t TSetVolumeMgr::VolIndexFromPointer(const void* p) const {
  for (std::int32_t i = 0; i < VolumeCount(); ++i)
    if (volumes_[i].Reader && volumes_[i].Reader->IsMapPointer(p)) return i;
  VM_FAIL("VolIndexFromPointer matched no volume!");
}

std::int32_t TSetVolumeMgr::VolumeOfBook(TBookID id) const {
  for (std::int32_t i = 0; i < VolumeCount(); ++i)
    if (volumes_[i].BookID == id) return i;
  return -1;
}

const TSetVolumeData& TSetVolumeMgr::VolumeAt(std::int32_t i) const { return Volume(i); }

const TSetVolumeData& TSetVolumeMgr::Volume(std::int32_t i) const {
  VM_ASSERT(i >= 0 && i < VolumeCount(), "Volumes Index out of range" + std::to_string(i));
  return volumes_[i];
}

}  // namespace vm
