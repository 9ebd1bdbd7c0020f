// The ".dat" and ".map" layouts of a compiled book, read in place from mapped views.
// Everything is little-endian and unaligned; see docs/book-format.md for the field tables.
// Construction checks every offset, count and length that later reads rely on, so a damaged file
// raises EBookReadError (kBookReadDamaged) naming the file instead of reading outside its view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/bookfiles/BookReadError.h"
#include "common/scripture/BibleUtils.h"
#include "common/util/BookTypes.h"

namespace vm {

// Unaligned little-endian loads; the caller has checked the bytes are inside the view.
inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}
inline std::int32_t LoadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32(p)); }
// A stored 3-byte reference (verse, chapter, book) as a 24-bit TVerseRef.
inline TVerseRef LoadRef(const std::uint8_t* p) {
  return TVerseRef(p[0]) | (TVerseRef(p[1]) << 8) | (TVerseRef(p[2]) << 16);
}

// major.minor.release.build stored as High = major*65536 + minor, Low = release*65536 + build.
struct TCompilerVersion {
  std::uint32_t High = 0;
  std::uint32_t Low = 0;
  static constexpr TCompilerVersion Make(unsigned major, unsigned minor, unsigned release,
                                         unsigned build) {
    return {(major << 16) | (minor & 0xFFFF), (release << 16) | (build & 0xFFFF)};
  }
  // True when this version is older than `other` (High first, then Low, both unsigned).
  constexpr bool OlderThan(TCompilerVersion other) const {
    return High < other.High || (High == other.High && Low < other.Low);
  }
  friend constexpr bool operator==(TCompilerVersion, TCompilerVersion) = default;
  // "3.0.6.1"
  std::string ToString() const;
};

// The text-encoding rule: UTF-8 when the flag (a signed byte) is at least 1, the version is
// newer than 3.0.0.0 and it is none of 3.0.7.2, 3.0.6.1 and 3.0.4.1; else Windows-1252.
bool IsUtf8Book(std::int8_t utf8Flag, TCompilerVersion version);

// The highest FormatVersion this reader opens.
inline constexpr int kMaxFormatVersion = 5;
// "To open this book, you must first perform a KeepCurrent (see Help | Check for updates)"
extern const char* const kNeedsUpdateMessage;

// Byte sizes of the fixed parts of both files.
inline constexpr std::size_t kDatHeaderSize = 34;
inline constexpr std::size_t kVerseRecordSize = 7;
inline constexpr std::size_t kRangeRecordSize = 10;
inline constexpr std::size_t kLocationEntrySize = 8;
inline constexpr std::size_t kStrongsRecordSize = 7;
inline constexpr int kLastRequiredMapSection = 7;

// A bounds-checked byte range of one file, for reads at offsets taken from the file itself.
class TBookBytes {
 public:
  TBookBytes() = default;
  TBookBytes(std::string fileName, const std::uint8_t* data, std::size_t size)
      : fileName_(std::move(fileName)), data_(data), size_(size) {}

  const std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  const std::string& FileName() const { return fileName_; }
  // True when [offset, offset + length) lies inside the file.
  bool Contains(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  // Throws kBookReadDamaged unless [offset, offset + length) lies inside the file.
  void Require(std::uint64_t offset, std::uint64_t length, const char* what) const {
    if (!Contains(offset, length)) Damaged(what);
  }
  std::uint32_t U32(std::uint64_t offset, const char* what) const {
    Require(offset, 4, what);
    return LoadU32(data_ + offset);
  }
  // The NUL-terminated string at offset, without its NUL; damaged when no NUL ends it.
  std::string_view CString(std::uint64_t offset, const char* what) const;
  // Throws EBookReadError(kBookReadDamaged, "The book file PATH is damaged: WHAT").
  [[noreturn]] void Damaged(const std::string& what) const;

 private:
  std::string fileName_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// One block as stored: its bytes in the ".dat" view, their length and the block's Size, and the
// file it lies in (for messages; may be null).
struct TStoredBlock {
  const std::uint8_t* Data = nullptr;
  std::uint32_t StoredSize = 0;
  std::uint32_t Size = 0;
  const TBookBytes* File = nullptr;
};

// The ".dat" file: header, book information, head block list and block directory.
class TDatFile {
 public:
  // Reads the FormatVersion of a mapped ".dat" file; damaged when the header is truncated.
  static int ReadFormatVersion(const TBookBytes& bytes);
  // Checks the whole layout (sections, head block list, directory); throws kBookReadDamaged.
  explicit TDatFile(TBookBytes bytes);

  const TBookBytes& Bytes() const { return bytes_; }
  TCompilerVersion Version() const { return version_; }
  int FormatVersion() const { return formatVersion_; }
  bool IsUtf8() const { return IsUtf8Book(utf8Flag_, version_); }
  bool Compressed() const { return compressed_; }
  std::uint8_t BookType() const { return bookType_; }
  TBookID BookID() const { return bookID_; }

  // Offset[0] / 8 - 1 of the block directory.
  std::int32_t BlockCount() const { return blockCount_; }
  std::int32_t HeadBlockCount() const { return headCount_; }
  std::int32_t HeadBlock(std::int32_t i) const { return LoadI32(headList_ + 4 * std::size_t(i)); }
  // The greatest head block number not greater than page (the first entry when all are);
  // damaged when that number is not a block.
  std::int32_t HeadOfPage(std::int32_t page) const;
  // Block i (0 <= i < BlockCount, asserted) as stored; damaged when it lies outside the file.
  TStoredBlock StoredBlock(std::int32_t i) const;

 private:
  TBookBytes bytes_;
  TCompilerVersion version_;
  int formatVersion_ = 0;
  std::int8_t utf8Flag_ = 0;
  bool compressed_ = false;
  std::uint8_t bookType_ = 0;
  TBookID bookID_;
  const std::uint8_t* headList_ = nullptr;
  std::int32_t headCount_ = 0;
  std::uint64_t section2_ = 0;
  std::int32_t blockCount_ = 0;
};

// The ".map" file: the section table and the fixed-size record arrays of sections 0, 2, 3, 4, 8
// and 11 (the other sections are handed out as byte ranges for their own readers).
class TMapFile {
 public:
  // Checks the section table, every record array and the position map (last positions
  // ascending and below the position count) against the file; blockCount is the ".dat" file's.
  // Throws kBookReadDamaged.
  TMapFile(TBookBytes bytes, std::int32_t blockCount);

  const TBookBytes& Bytes() const { return bytes_; }
  // K: the number of the last section present (at least 7).
  int LastSection() const { return lastSection_; }
  bool HasSection(int i) const { return i >= 0 && i <= lastSection_; }
  // File offset of section i (present sections only, asserted).
  std::uint32_t SectionOffset(int i) const;

  // Section 0.
  std::int32_t PositionCount() const { return positionCount_; }
  std::int32_t LastPosition(std::int32_t block) const {
    return LoadI32(positions_ + 4 * std::size_t(block));
  }
  std::int32_t BlockCount() const { return blockCount_; }

  // Section 2, the verse list.
  std::int32_t VerseCount() const { return verseCount_; }
  TVerseRef VerseRef(std::int32_t i) const { return LoadRef(Verse(i)); }
  std::int32_t VersePosition(std::int32_t i) const { return LoadI32(Verse(i) + 3); }
  // Section 3, the range list.
  std::int32_t RangeCount() const { return rangeCount_; }
  TVerseRef RangeStart(std::int32_t i) const { return LoadRef(Range(i)); }
  TVerseRef RangeEnd(std::int32_t i) const { return LoadRef(Range(i) + 3); }
  std::int32_t RangePosition(std::int32_t i) const { return LoadI32(Range(i) + 6); }
  // Section 4, the location map.
  std::int32_t LocationCount() const { return locationCount_; }
  std::int32_t LocationPosition(std::int32_t i) const { return LoadI32(Location(i)); }
  std::uint32_t LocationRecordOffset(std::int32_t i) const { return LoadU32(Location(i) + 4); }
  // The reference (or range) entry i points at; damaged when its record lies outside the file.
  TBibleRange LocationRange(std::int32_t i) const;
  TVerseRef LocationRef(std::int32_t i) const { return LocationRange(i).StartRef; }

  // Section 8 (0 records when absent).
  std::int32_t StrongsCount() const { return strongsCount_; }
  const std::uint8_t* StrongsRecord(std::int32_t i) const {
    return strongsRecords_ + kStrongsRecordSize * std::size_t(i);
  }
  std::int32_t StrongsTablePosition(std::int32_t i) const {
    return LoadI32(strongsTable_ + 8 * std::size_t(i));
  }
  // The record entry i of the position table points at; damaged when outside the records.
  const std::uint8_t* StrongsTableRecord(std::int32_t i) const;

  // Section 11 (0 records when absent).
  std::int32_t NameCount() const { return nameCount_; }
  std::string_view Name(std::int32_t i) const;
  std::int32_t NameValue(std::int32_t i) const {
    return LoadI32(nameRecords_ + 8 * std::size_t(i) + 4);
  }

 private:
  const std::uint8_t* Verse(std::int32_t i) const {
    return verses_ + kVerseRecordSize * std::size_t(i);
  }
  const std::uint8_t* Range(std::int32_t i) const {
    return ranges_ + kRangeRecordSize * std::size_t(i);
  }
  const std::uint8_t* Location(std::int32_t i) const {
    return locations_ + kLocationEntrySize * std::size_t(i);
  }
  // Reads the count at a section start and checks count records of recordSize after it.
  std::int32_t CheckedArray(std::uint64_t offset, std::size_t recordSize, const char* what) const;

  TBookBytes bytes_;
  int lastSection_ = 0;
  std::int32_t blockCount_ = 0;
  std::int32_t positionCount_ = 0;
  const std::uint8_t* positions_ = nullptr;
  std::uint32_t section2_ = 0;
  std::uint32_t firstRangeOffset_ = 0;  // first range record, relative to section 2
  const std::uint8_t* verses_ = nullptr;
  std::int32_t verseCount_ = 0;
  const std::uint8_t* ranges_ = nullptr;
  std::int32_t rangeCount_ = 0;
  const std::uint8_t* locations_ = nullptr;
  std::int32_t locationCount_ = 0;
  const std::uint8_t* strongsRecords_ = nullptr;
  const std::uint8_t* strongsTable_ = nullptr;
  std::int32_t strongsCount_ = 0;
  const std::uint8_t* nameRecords_ = nullptr;
  std::int32_t nameCount_ = 0;
};

}  // namespace vm
