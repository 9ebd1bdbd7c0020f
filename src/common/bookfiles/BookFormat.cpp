/*
 * Checks a book's two index files and decodes their records in place, without copying.
 * Construction fixes the section starts and array sizes, after which most accessors are plain
 * loads from stored pointers; offsets held inside individual records are checked when that record
 * is read. The block count found by TDatFile is what TMapFile needs to check its position map, so
 * the ".dat" file comes first. StoredBlock then hands out the raw bytes that TBlockCache inflates.
 * Damage of either file ends in TBookBytes::Damaged, which adds the file name to the message.
 */
#include "common/bookfiles/BookFormat.h"

#include "common/util/Assertions.h"

namespace vm {

const char* const kNeedsUpdateMessage =
    "To open this book, you must first perform a KeepCurrent (see Help | Check for updates)";

std::string TCompilerVersion::ToString() const {
  // Each word packs two 16-bit parts: High 196608 (3 * 65536) gives "3.0" and Low 393217 (6 *
  // 65536 + 1) gives "6.1".
  return std::to_string(High >> 16) + "." + std::to_string(High & 0xFFFF) + "." +
         std::to_string(Low >> 16) + "." + std::to_string(Low & 0xFFFF);
}

bool IsUtf8Book(std::int8_t utf8Flag, TCompilerVersion version) {
  // The flag is signed, so a stored byte of 0xFF is -1 and selects Windows-1252 just as 0 does.
  if (utf8Flag < 1) return false;
  if (!TCompilerVersion::Make(3, 0, 0, 0).OlderThan(version)) return false;
  for (TCompilerVersion excluded :
       {TCompilerVersion::Make(3, 0, 7, 2), TCompilerVersion::Make(3, 0, 6, 1),
        TCompilerVersion::Make(3, 0, 4, 1)})
    if (version == excluded) return false;
  return true;
}

std::string_view TBookBytes::CString(std::uint64_t offset, const char* what) const {
  // Requiring one byte refuses an offset equal to the size, so memchr below has at least one byte
  // to search.
  Require(offset, 1, what);
  const void* nul = std::memchr(data_ + offset, 0, size_ - offset);
  if (!nul) Damaged(std::string(what) + " is not terminated");
  // The result points into the file's bytes, so it lives no longer than the view they come from.
  return std::string_view(reinterpret_cast<const char*>(data_ + offset),
                          static_cast<const std::uint8_t*>(nul) - (data_ + offset));
}

void TBookBytes::Damaged(const std::string& what) const {
  throw EBookReadError(kBookReadDamaged, "The book file " + fileName_ + " is damaged: " + what);
}

// ---------------------------------------------------------------------------------------------
// .dat

int TDatFile::ReadFormatVersion(const TBookBytes& bytes) {
  // Needs only the fixed header, so the version can be read without the layout checks of the
  // constructor.
  bytes.Require(0, kDatHeaderSize, "the header is truncated");
  return LoadU16(bytes.Data() + 17);
}

TDatFile::TDatFile(TBookBytes bytes) : bytes_(std::move(bytes)) {
  const std::uint8_t* d = bytes_.Data();
  // This call must precede the loads below: it requires all 34 header bytes, and the last field,
  // sec2, occupies bytes 30 to 33. Read through bytes_, as the parameter has been moved from.
  formatVersion_ = ReadFormatVersion(bytes_);
  version_ = {LoadU32(d + 9), LoadU32(d + 13)};
  utf8Flag_ = static_cast<std::int8_t>(d[21]);
  std::uint32_t sec0 = LoadU32(d + 22), sec1 = LoadU32(d + 26), sec2 = LoadU32(d + 30);

  // The 13 bytes are two 4-byte halves of the book ID, the 4-byte compression flag and the 1-byte
  // book type.
  bytes_.Require(sec0, 13, "the book information lies outside the file");
  bookID_ = {LoadI32(d + sec0), LoadI32(d + sec0 + 4)};
  compressed_ = LoadU32(d + sec0 + 8) != 0;
  bookType_ = d[sec0 + 12];

  // Tested before the unsigned subtraction below, which would otherwise wrap to a huge length.
  if (sec2 < sec1) bytes_.Damaged("the head block list ends before it starts");
  bytes_.Require(sec1, sec2 - sec1, "the head block list lies outside the file");
  headList_ = d + sec1;
  // The list has no count of its own; it runs up to section 2. A remainder under 4 bytes is
  // ignored: 10 bytes make 2 entries.
  headCount_ = static_cast<std::int32_t>((sec2 - sec1) / 4);

  section2_ = sec2;
  // Block offsets count from the start of the directory, and the first entry's offset doubles as
  // the directory's length. Entries are 8 bytes, offset then size, with one extra at the end that
  // closes the last block: a length of 24 means 2 blocks, and 8 means none.
  std::uint32_t directorySize = bytes_.U32(sec2, "the block directory lies outside the file");
  if (directorySize < 8 || directorySize % 8 != 0)
    bytes_.Damaged("the block directory has an invalid length");
  bytes_.Require(sec2, directorySize, "the block directory lies outside the file");
  blockCount_ = static_cast<std::int32_t>(directorySize / 8 - 1);
  // This leaves HeadOfPage's early return of 0 to books without blocks.
  if (blockCount_ > 0 && headCount_ == 0) bytes_.Damaged("the book has no head block");
}

std::int32_t TDatFile::HeadOfPage(std::int32_t page) const {
  if (headCount_ == 0) return 0;
  // Last entry not greater than page; the first entry when every entry is greater.
  std::int32_t lo = 0, hi = headCount_;
  // Finds the first entry greater than page, assuming ascending entries. With heads 0, 5, 9 and
  // page 7, mid 1 (5) moves lo to 2, mid 2 (9) moves hi to 2, and the entry before lo gives 5.
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    if (HeadBlock(mid) <= page)
      lo = mid + 1;
    else
      hi = mid;
  }
  std::int32_t head = HeadBlock(lo > 0 ? lo - 1 : 0);
  // Entries are not range-checked at construction, so the one chosen is checked here before a
  // caller uses it as a block number.
  if (head < 0 || head >= blockCount_) bytes_.Damaged("a head block number is out of range");
  return head;
}

TStoredBlock TDatFile::StoredBlock(std::int32_t i) const {
  VM_ASSERT(i >= 0 && i < blockCount_, "Assertion failure");
  // Reading the next entry's offset at entry + 8 stays inside the directory even for the last
  // block, thanks to the closing entry.
  const std::uint8_t* entry = bytes_.Data() + section2_ + 8 * std::size_t(i);
  std::uint32_t offset = LoadU32(entry), size = LoadU32(entry + 4), next = LoadU32(entry + 8);
  // Must come before next - offset, which is unsigned and would wrap.
  if (next < offset) bytes_.Damaged("block " + std::to_string(i) + " ends before it starts");
  std::uint64_t start = section2_ + offset;
  std::uint64_t stored = next - offset;
  bytes_.Require(start, stored, "a block lies outside the file");
  // Size is bounded in both cases before it is handed out. A compressed block of 100 stored bytes
  // may claim at most 103264, which also limits the buffer TBlockCache allocates from Size.
  if (!compressed_) {
    // An uncompressed block's Size is its length.
    bytes_.Require(start, size, "a block lies outside the file");
  } else if (size > stored * 1032 + 64) {
    // No zlib stream inflates by more than about 1032:1.
    bytes_.Damaged("block " + std::to_string(i) + " has an impossible size");
  }
  // The result points at this object's bytes_, so it must not outlive the TDatFile.
  return {bytes_.Data() + start, static_cast<std::uint32_t>(stored), size, &bytes_};
}

// ---------------------------------------------------------------------------------------------
// .map

std::int32_t TMapFile::CheckedArray(std::uint64_t offset, std::size_t recordSize,
                                    const char* what) const {
  std::uint32_t count = bytes_.U32(offset, what);
  // The count must fit a signed 32-bit integer, and the product is taken in 64 bits so that a
  // large count cannot wrap past the check.
  if (count > 0x7FFFFFFF || !bytes_.Contains(offset + 4, std::uint64_t(count) * recordSize))
    bytes_.Damaged(what);
  return static_cast<std::int32_t>(count);
}

TMapFile::TMapFile(TBookBytes bytes, std::int32_t blockCount)
    : bytes_(std::move(bytes)), blockCount_(blockCount) {
  const std::uint8_t* d = bytes_.Data();
  // The first word is the offset of section 0 and also the table's length. At least 32 bytes are
  // needed for sections 0 to 7; a table of 48 bytes reaches section 11.
  std::uint32_t tableSize = bytes_.U32(0, "the section table is truncated");
  if (tableSize % 4 != 0 || tableSize / 4 < kLastRequiredMapSection + 1)
    bytes_.Damaged("the section table has an invalid length");
  bytes_.Require(0, tableSize, "the section table is truncated");
  // Set before any SectionOffset call, whose assertion depends on it.
  lastSection_ = static_cast<int>(tableSize / 4 - 1);
  for (int i = 0; i <= lastSection_; ++i) {
    std::uint32_t offset = LoadU32(d + 4 * std::size_t(i));
    // An offset equal to the file size passes here; whoever reads a section checks its contents.
    if (offset < tableSize || offset > bytes_.Size())
      bytes_.Damaged("section " + std::to_string(i) + " lies outside the file");
  }

  std::uint32_t sec0 = SectionOffset(0);
  bytes_.Require(sec0, 4 + 4 * std::uint64_t(blockCount), "the position map is truncated");
  positionCount_ = LoadI32(d + sec0);
  positions_ = d + sec0 + 4;
  // Every walk over a page's positions is bounded by these values: they ascend and stay below
  // the position count.
  std::int32_t previous = -1;
  // Starting from -1 and allowing equal neighbours, a position count of 10 accepts -1, 3, 3, 9 but
  // refuses 3, 2 or a 10.
  for (std::int32_t i = 0; i < blockCount; ++i) {
    const std::int32_t last = LastPosition(i);
    if (last < previous || last >= positionCount_)
      bytes_.Damaged("the last position of block " + std::to_string(i) + " (" +
                     std::to_string(last) + ") does not lie between " + std::to_string(previous) +
                     " and the position count " + std::to_string(positionCount_));
    previous = last;
  }

  section2_ = SectionOffset(2);
  std::uint32_t sec3 = SectionOffset(3);
  if (sec3 < section2_) bytes_.Damaged("the range list lies before the verse list");
  // Location offsets count from section 2 and may reach into section 3; the 4 skips the range
  // count. With section 2 at 1000 and section 3 at 1704, the first range record is at 708. The
  // order check above keeps this from wrapping.
  firstRangeOffset_ = sec3 + 4 - section2_;
  verseCount_ = CheckedArray(section2_, kVerseRecordSize, "the verse list is truncated");
  verses_ = d + section2_ + 4;
  rangeCount_ = CheckedArray(sec3, kRangeRecordSize, "the range list is truncated");
  ranges_ = d + sec3 + 4;
  std::uint32_t sec4 = SectionOffset(4);
  locationCount_ = CheckedArray(sec4, kLocationEntrySize, "the location map is truncated");
  locations_ = d + sec4 + 4;

  if (HasSection(8)) {
    std::uint32_t sec8 = SectionOffset(8);
    bytes_.Require(sec8, 12, "the Strong's section is truncated");
    std::uint32_t count = LoadU32(d + sec8);
    // Both offsets in this header are relative to the section, and are added in 64 bits so that
    // they cannot wrap.
    std::uint64_t records = std::uint64_t(sec8) + LoadU32(d + sec8 + 4);
    std::uint64_t table = std::uint64_t(sec8) + LoadU32(d + sec8 + 8);
    if (count > 0x7FFFFFFF || !bytes_.Contains(records, std::uint64_t(count) * 7) ||
        !bytes_.Contains(table, std::uint64_t(count) * 8))
      bytes_.Damaged("the Strong's records lie outside the file");
    strongsCount_ = static_cast<std::int32_t>(count);
    strongsRecords_ = d + records;
    strongsTable_ = d + table;
  }
  if (HasSection(11)) {
    std::uint32_t sec11 = SectionOffset(11);
    bytes_.Require(sec11, 8, "the name index is truncated");
    std::uint32_t count = LoadU32(d + sec11);
    // Only the 8-byte records are checked here; the string each one points to is checked by Name.
    std::uint64_t records = std::uint64_t(sec11) + LoadU32(d + sec11 + 4);
    if (count > 0x7FFFFFFF || !bytes_.Contains(records, std::uint64_t(count) * 8))
      bytes_.Damaged("the name index lies outside the file");
    nameCount_ = static_cast<std::int32_t>(count);
    nameRecords_ = d + records;
  }
}

std::uint32_t TMapFile::SectionOffset(int i) const {
  VM_ASSERT(HasSection(i), "Assertion failure");
  return LoadU32(bytes_.Data() + 4 * std::size_t(i));
}

TBibleRange TMapFile::LocationRange(std::int32_t i) const {
  std::uint32_t offset = LocationRecordOffset(i);
  std::uint64_t at = std::uint64_t(section2_) + offset;
  // The offset alone tells the kinds apart: below firstRangeOffset_ it is a verse record with one
  // reference, and the end is returned as 0; from there on it is a range record, which begins with
  // two 3-byte references.
  if (offset >= firstRangeOffset_) {
    bytes_.Require(at, 6, "a location points outside the file");
    return {LoadRef(bytes_.Data() + at), LoadRef(bytes_.Data() + at + 3)};
  }
  bytes_.Require(at, 3, "a location points outside the file");
  return {LoadRef(bytes_.Data() + at), 0};
}

const std::uint8_t* TMapFile::StrongsTableRecord(std::int32_t i) const {
  std::uint32_t offset = LoadU32(strongsTable_ + 8 * std::size_t(i) + 4);
  // The table holds byte offsets, not record numbers. With 3 records (21 bytes), 14 selects the
  // third and 15 is refused.
  if (std::uint64_t(offset) + kStrongsRecordSize > std::uint64_t(strongsCount_) * 7)
    bytes_.Damaged("a Strong's position points outside the records");
  return strongsRecords_ + offset;
}

std::string_view TMapFile::Name(std::int32_t i) const {
  // The string's offset counts from the first name record, not from the start of the section.
  std::uint32_t offset = LoadU32(nameRecords_ + 8 * std::size_t(i));
  return bytes_.CString(std::uint64_t(nameRecords_ - bytes_.Data()) + offset,
                        "a name of the name index");
}

}  // namespace vm
