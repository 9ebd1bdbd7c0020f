#include "common/reading/Readers.h"

#include "common/util/Assertions.h"

namespace vm {

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
  std::size_t slash = fileName.find_last_of("/\\:");
  std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return fileName + ext;
  return fileName.substr(0, dot) + ext;
}

TBookReader::TBookReader() : cache_(*this) {}

TBookReader::~TBookReader() { Close(); }

void TBookReader::Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
                       TBookID bookID) {
  Close();
  VM_ASSERT(opener != nullptr, "Assertion failure");
  opener_ = std::move(opener);
  fileName_ = fileName;
  openedWithID_ = bookID;
  everOpened_ = true;
  std::size_t slash = fileName.find_last_of("/\\");
  baseURL_ = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
  baseTag_ = baseURL_.empty() ? std::string() : "<base href=\"" + baseURL_ + "\">\r\n";

  datPath_ = ChangeFileExt(fileName, ".dat");
  datView_ = opener_->Open(datPath_);
  mapPath_ = ChangeFileExt(fileName, ".map");
  mapView_ = opener_->Open(mapPath_);
  mapFileSize_ = static_cast<std::uint32_t>(opener_->GetFileSize(mapPath_));

  TBookBytes datBytes(datPath_, datView_->Memory(), datView_->Size());
  TBookBytes mapBytes(mapPath_, mapView_->Memory(), mapView_->Size());
  if (!datBytes.Data()) datBytes.Damaged("the file is empty or cannot be mapped");
  if (TDatFile::ReadFormatVersion(datBytes) > kMaxFormatVersion)
    throw EBookReadError(kBookReadNeedsUpdate, kNeedsUpdateMessage);
  if (!mapBytes.Data()) mapBytes.Damaged("the file is empty or cannot be mapped");

  TDatFile dat(std::move(datBytes));
  TMapFile map(std::move(mapBytes), dat.BlockCount());
  bookID_ = bookID.BookNumber != 0 ? bookID : dat.BookID();
  dat_.emplace(std::move(dat));
  map_.emplace(std::move(map));
  lookups_.emplace(*map_);
  BindContentsAndTours(*contents_, *tours_, *map_, dat_->IsUtf8());
  cache_.Reset();
  styleLinkPrefix_ = baseURL_;
}

void TBookReader::Close() {
  lookups_.reset();
  map_.reset();
  dat_.reset();
  // Each file is closed in the manager only when this reader registered a use of it.
  if (datView_ && opener_) {
    opener_->Close(datPath_);
    if (mapView_) opener_->Close(mapPath_);
  }
  datView_.reset();
  mapView_.reset();
  cache_.Reset();
}

const TDatFile& TBookReader::DatFile() const {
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

void TBookReader::RequireBible() const {
  VM_ASSERT(DatFile().BookType() == btBible, "GetContext() functions only good for bibles");
}

std::string TBookReader::GetBookName() const {
  std::size_t slash = fileName_.find_last_of("/\\");
  std::string name = slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1);
  return name.substr(0, name.find('.'));
}

bool TBookReader::IsUtf8() { return DatFile().IsUtf8(); }

std::uint8_t TBookReader::GetBookType() { return DatFile().BookType(); }

std::int32_t TBookReader::GetBlockCount() { return DatFile().BlockCount(); }

TStoredBlock TBookReader::GetStoredBlock(std::int32_t i) { return DatFile().StoredBlock(i); }

std::string_view TBookReader::ReadBlock(std::int32_t i) {
  const TDatFile& dat = DatFile();
  if (dat.Compressed()) return cache_.GetBlock(i);
  TStoredBlock block = dat.StoredBlock(i);
  return std::string_view(reinterpret_cast<const char*>(block.Data), block.Size);
}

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
  TVerseRef nearest = reference;
  NormalizeReference(nearest);
  if (((nearest >> 16) & 0xFF) != ((reference >> 16) & 0xFF)) return -1;
  std::int32_t position = -1;
  FindPosition(nearest, position);
  return position;
}

bool TBookReader::NormalizeReference(TVerseRef& reference) {
  if (!IsOpen() && everOpened_) Open(fileName_, opener_, openedWithID_);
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
  if (!mapView_ || !mapView_->Memory()) return false;
  auto at = static_cast<const std::uint8_t*>(p);
  const std::uint8_t* start = mapView_->Memory();
  return at >= start && at <= start + mapFileSize_;
}

std::int32_t TBookReader::LookupName(const std::string& name) { return Lookups().LookupName(name); }

}  // namespace vm
