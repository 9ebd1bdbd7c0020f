// The book writer: builds the ".dat" and ".map" files of a compiled book with full control over
// every header field and section. Used by the compiler, the tests and the benchmarks.
//
//   TBookWriter w;
//   w.AddHeadBlock("<html><head>", "<link rel=\"stylesheet\" href=\"b.css\">", "<body");
//   w.AddPage({{1, "In the beginning"}, {2, "And the earth"}});   // anchors added
//   w.AddVerse(MakeVerseRef(1, 1, 1), 1);                          // verse record + location
//   w.Write(dir + "/Book.hbp");                                    // Book.dat and Book.map
//   w.WriteIndex = true;                                           // and Book.idx
//
// Records are written in the order they were added; callers add verse records in ascending
// reference order and range records in ascending start order, as the reader expects. The
// location map is sorted by position (stable), the name index by name (ASCII case ignored), the
// Strong's records by number and suffix, and the sorted title index of every contents list is
// computed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bookfiles/BookFormat.h"
#include "common/scripture/BibleUtils.h"
#include "common/util/BookTypes.h"
#include "compiler/IdxWriter.h"

namespace vm {

// One item of a contents list (section 1, or a tour's stops).
struct TWriterTocItem {
  std::uint32_t Position = 0;
  std::uint32_t Parent = 65535;  // 65535: a top-level item
  std::uint8_t Level = 0;
  std::uint8_t Flags = 0;  // bit 0: a topic
  std::string Title;
  std::string Second;
};

// A named run of items (contents groups) or of topics (section 10).
struct TWriterGroup {
  std::string Name;
  std::uint32_t First = 0;
  std::uint32_t Last = 0;
};

struct TWriterTocList {
  std::vector<TWriterTocItem> Items;
  std::vector<TWriterGroup> Groups;
};

struct TWriterVerse {
  TVerseRef Ref = 0;
  std::int32_t Position = 0;
};

struct TWriterRange {
  TVerseRef Start = 0;
  TVerseRef End = 0;  // a verse byte of 0 reaches to the end of the chapter
  std::int32_t Position = 0;
};

// A location entry: from Position on the text belongs to verse record Index (or range record
// Index when IsRange).
struct TWriterLocation {
  std::int32_t Position = 0;
  bool IsRange = false;
  std::uint32_t Index = 0;
};

struct TWriterDateItem {
  std::int32_t Position = 0;
  std::string Title;
};

struct TWriterDate {
  std::uint8_t Month = 0;  // 0 for plans counted in days only
  std::uint8_t Day = 0;
  std::vector<TWriterDateItem> Items;
  std::int16_t Group = 0;  // written only when TBookWriter::DateGroups is set
};

struct TWriterTour {
  std::uint32_t Header = 0;  // byte 1: a contents level
  std::string Name;
  std::string Text;
  TWriterTocList Stops;
};

// Number as stored: the bitwise complement for a Hebrew number.
struct TWriterStrongs {
  std::int16_t Number = 0;
  std::int32_t Position = 0;
  char Suffix = ' ';
};

struct TWriterTopic {
  std::string Name;
  std::int32_t Position = 0;
};

struct TWriterName {
  std::string Name;
  std::int32_t Value = 0;
};

class TBookWriter {
 public:
  // ".dat" header and book information.
  TCompilerVersion CompilerVersion = TCompilerVersion::Make(3, 8, 5, 0);
  std::uint16_t FormatVersion = 5;
  std::uint8_t Utf8Flag = 1;
  bool Compressed = true;
  TBookID BookID{1, 1};
  std::uint8_t BookType = btBible;

  // ".map" sections, in section order. PositionCount -1 means the last page's last position + 1;
  // LastSection -1 means the highest section that has content (at least 7).
  std::int32_t PositionCount = -1;
  int LastSection = -1;
  TWriterTocList Toc;                      // 1
  std::vector<TWriterVerse> Verses;        // 2
  std::vector<TWriterRange> Ranges;        // 3
  std::vector<TWriterLocation> Locations;  // 4
  std::string Section5;                    // 5: written as given
  std::vector<TWriterDate> Dates;          // 6
  bool DateGroups = false;                 // 6: the group table after the items
  std::vector<TWriterTour> Tours;          // 7
  std::vector<TWriterStrongs> Strongs;     // 8
  std::vector<TWriterTopic> Topics;        // 9
  std::vector<TWriterGroup> TopicGroups;   // 10
  std::vector<TWriterName> Names;          // 11

  // ".idx": Write writes the word index too when WriteIndex is set. IndexApostropheRule numbers
  // the words of a book older than 3.0.5.0 with the old apostrophe rule (and lists the word "'",
  // which turns the rule on in the reader); occurrences at IndexMarked positions are marked.
  bool WriteIndex = false;
  bool IndexApostropheRule = false;
  std::vector<std::int32_t> IndexMarked;

  // Adds a head block {A; B; part1 part2 part3}; its LastPosition repeats the previous block's
  // (0 for block 0). Returns the block number.
  std::int32_t AddHeadBlock(std::string_view part1, std::string_view part2, std::string_view part3);
  // Adds a page block of ready HTML whose highest position is lastPosition.
  std::int32_t AddPageBlock(std::string html, std::int32_t lastPosition);
  // Adds a page block of units {position, text}, each preceded by its anchor.
  std::int32_t AddPage(const std::vector<std::pair<std::int32_t, std::string>>& units);
  // Overrides what block i stores: its bytes as written (not compressed again) and its Size.
  void SetStoredBlock(std::int32_t block, std::string stored, std::uint32_t size);
  void SetLastPosition(std::int32_t block, std::int32_t lastPosition);
  // Adds a block whose stored bytes (storedLength of them, Size bytes once inflated) the caller
  // writes after BuildDatHead; a head block's LastPosition repeats the previous block's.
  std::int32_t AddExternalBlock(bool head, std::uint32_t size, std::uint32_t storedLength,
                                std::int32_t lastPosition);
  std::int32_t BlockCount() const { return static_cast<std::int32_t>(blocks_.size()); }

  // A verse record with its location entry at position.
  void AddVerse(TVerseRef ref, std::int32_t position);
  // A range record with its location entry at position.
  void AddRange(TVerseRef start, TVerseRef end, std::int32_t position);
  // A Strong's record from its text form ("H430", "G3056a").
  void AddStrongs(std::string_view number, std::int32_t position);

  // The two files' bytes.
  std::string BuildDat() const;
  // The ".dat" up to the block data, which follows in block order; for external blocks only.
  std::string BuildDatHead() const;
  std::string BuildMap() const;
  // The word-scanner switches a reader derives for this book (BookWordScanSwitches of the
  // version, encoding and type, with IndexApostropheRule).
  std::uint32_t WordScanSwitches() const;
  // The text of every position as a reader finds it: in each page block, from the end of the
  // position's anchor to the next anchor or the block's end. Ascending; the first text of a
  // position anchored twice is kept.
  std::vector<TIdxUnit> IndexUnits() const;
  // The ".idx" bytes of IndexUnits, numbered with WordScanSwitches.
  std::string BuildIndex() const;
  // Writes FileName's ".dat" and ".map" (its extension replaced), and ".idx" when WriteIndex;
  // throws std::runtime_error.
  void Write(const std::string& fileName) const;

  // <a name="essm" id="es1234"></a>
  static std::string Anchor(std::int32_t position);

 private:
  struct TBlock {
    bool Head = false;
    std::string Data;
    std::int32_t LastPosition = 0;
    std::optional<std::string> Stored;
    std::uint32_t StoredSize = 0;
    std::optional<std::uint32_t> ExternalLength;
  };
  std::string DatHead(const std::vector<std::uint32_t>& storedLengths) const;
  std::vector<TBlock> blocks_;
};

// A block as a compressed book stores it: one zlib stream at the best compression. Throws
// std::runtime_error.
std::string DeflateBlock(const std::string& data);

// Serialises one contents list (item table, sorted title index, string pool, groups).
std::string BuildTocList(const TWriterTocList& list);

}  // namespace vm
