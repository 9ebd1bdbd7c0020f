/*
 * Serialises a book collected in memory into the byte images of its .dat, .map and .idx files,
 * with every number stored low byte first. The Add methods append text blocks to blocks_ and
 * verse, range and Strong's records to their own vectors; the Build methods are const and turn
 * that state into strings, and Write puts those on disk. A block either carries its text or is
 * external, with just its sizes known: BuildDat refuses the second kind and BuildDatHead the
 * first, so a book must not mix them. Positions tie everything together, since blocks, records and
 * the anchors in the HTML all refer to them.
 */
#include "compiler/BookWriter.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <stdexcept>

#include "common/reading/BookLookups.h"
#include "common/reading/Readers.h"

namespace vm {

namespace {

// These helpers shift bytes out one at a time, so the output doesn't depend on the byte order of
// the machine.
void PutU8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }
void PutU16(std::string& out, std::uint16_t v) {
  PutU8(out, v & 0xFF);
  PutU8(out, v >> 8);
}
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) PutU8(out, (v >> (8 * i)) & 0xFF);
}
// Keeps the low 24 bits only, so 0x010203 goes out as 03 02 01.
void PutRef(std::string& out, TVerseRef r) {
  PutU8(out, r & 0xFF);
  PutU8(out, (r >> 8) & 0xFF);
  PutU8(out, (r >> 16) & 0xFF);
}
void PutCString(std::string& out, std::string_view s) {
  out.append(s);
  out.push_back('\0');
}
// Overwrites the uint32 at offset.
void PatchU32(std::string& out, std::size_t offset, std::uint32_t v) {
  // The four bytes must already exist, so callers reserve the space first and patch it once the
  // value is known.
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::uint32_t Size32(const std::string& s) { return static_cast<std::uint32_t>(s.size()); }

// Folds only ASCII A-Z and compares the other bytes as unsigned values, so the order doesn't
// change with the locale.
bool LessNoCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
  });
}

// Groups: 12-byte records {NameOffset; First; Last} followed by their NUL-terminated names.
// Name offsets count from `base` (an offset into `out`).
void PutGroups(std::string& out, const std::vector<TWriterGroup>& groups, std::size_t base) {
  // The names start right after the last record, so their place is known before any is written.
  // With base at the first record and two groups, the first named "Law", the offsets are 24 and
  // 28.
  std::size_t records = out.size();
  std::size_t names = records + 12 * groups.size();
  std::string pool;
  for (const TWriterGroup& g : groups) {
    PutU32(out, static_cast<std::uint32_t>(names + pool.size() - base));
    PutU32(out, g.First);
    PutU32(out, g.Last);
    PutCString(pool, g.Name);
  }
  out += pool;
}

// Sections 9 and 11: {Count; RecordsOffset = 8; Count x {NameOffset; value}; names}, name
// offsets counting from the first record.
void PutNamedRecords(std::string& out,
                     const std::vector<std::pair<std::string_view, std::uint32_t>>& records) {
  PutU32(out, static_cast<std::uint32_t>(records.size()));
  PutU32(out, 8);
  std::string names;
  for (const auto& [name, value] : records) {
    // The records take 8 bytes each and the names follow them: with two records, the first named
    // "Ark", the offsets are 16 and 20.
    PutU32(out, static_cast<std::uint32_t>(8 * records.size() + names.size()));
    PutU32(out, value);
    PutCString(names, name);
  }
  out += names;
}

}  // namespace

std::string DeflateBlock(const std::string& data) {
  // compressBound gives the worst-case size, so the buffer can't be too small. compress2 then
  // replaces length with the size really used, and the resize cuts off the rest.
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::string out(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("cannot compress a block");
  out.resize(length);
  return out;
}

// Layout: the item count, 14-byte item records, an index of the items by title, the strings, then
// the group count and the groups. Item offsets count from the start of the list, so it can be
// embedded anywhere.
std::string BuildTocList(const TWriterTocList& list) {
  std::string out;
  std::uint32_t n = static_cast<std::uint32_t>(list.Items.size());
  PutU32(out, n);
  // The strings begin after the count, the 14-byte records and one 4-byte index entry per item:
  // for two items at 4 + 28 + 8 = 40.
  std::size_t pool = 4 + 14 * std::size_t(n) + 4 * std::size_t(n);
  std::string strings;
  for (const TWriterTocItem& item : list.Items) {
    PutU32(out, item.Position);
    PutU32(out, item.Parent);
    PutU8(out, item.Level);
    PutU8(out, item.Flags);
    PutU32(out, static_cast<std::uint32_t>(pool + strings.size()));
    PutCString(strings, item.Title);
    // No offset is stored for the second string; it is found just past the NUL of the title.
    PutCString(strings, item.Second);
  }
  // Item numbers in title order, ignoring ASCII case; the stable sort leaves equal titles in list
  // order.
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return LessNoCase(list.Items[a].Title, list.Items[b].Title);
  });
  for (std::uint32_t i : order) PutU32(out, i);
  out += strings;
  PutU32(out, static_cast<std::uint32_t>(list.Groups.size()));
  // The size is taken after the count is written, so these name offsets count from the first group
  // record.
  PutGroups(out, list.Groups, out.size());
  return out;
}

// IndexUnits searches the pages for exactly this text, so the two must change together.
std::string TBookWriter::Anchor(std::int32_t position) {
  return "<a name=\"essm\" id=\"es" + std::to_string(position) + "\"></a>";
}

std::int32_t TBookWriter::AddHeadBlock(std::string_view part1, std::string_view part2,
                                       std::string_view part3) {
  TBlock b;
  b.Head = true;
  // The block opens with two offsets, to part2 and to part3; part1 needs none because it begins at
  // 8. Parts of 10 and 20 bytes ahead of part3 give 18 and 38.
  std::uint32_t a = 8 + static_cast<std::uint32_t>(part1.size());
  PutU32(b.Data, a);
  PutU32(b.Data, a + static_cast<std::uint32_t>(part2.size()));
  b.Data.append(part1).append(part2).append(part3);
  // A head block holds no positions of its own, so it repeats the last one before it and the table
  // in map section 0 doesn't step back.
  b.LastPosition = blocks_.empty() ? 0 : blocks_.back().LastPosition;
  blocks_.push_back(std::move(b));
  return BlockCount() - 1;
}

std::int32_t TBookWriter::AddPageBlock(std::string html, std::int32_t lastPosition) {
  TBlock b;
  b.Data = std::move(html);
  b.LastPosition = lastPosition;
  blocks_.push_back(std::move(b));
  return BlockCount() - 1;
}

std::int32_t TBookWriter::AddPage(const std::vector<std::pair<std::int32_t, std::string>>& units) {
  std::string html;
  // Starting from the previous block's value keeps an empty page, or one with lower positions,
  // from lowering the last position.
  std::int32_t last = blocks_.empty() ? 0 : blocks_.back().LastPosition;
  for (const auto& [position, text] : units) {
    html += Anchor(position);
    html += text;
    last = std::max(last, position);
  }
  return AddPageBlock(std::move(html), last);
}

// Supplies the bytes BuildDat will write as they are, in the form that Compressed declares, while
// size goes into the block table. The block's Data stays, so IndexUnits can still read its text.
// An unknown block number throws std::out_of_range.
void TBookWriter::SetStoredBlock(std::int32_t block, std::string stored, std::uint32_t size) {
  blocks_.at(block).Stored = std::move(stored);
  blocks_.at(block).StoredSize = size;
}

void TBookWriter::SetLastPosition(std::int32_t block, std::int32_t lastPosition) {
  blocks_.at(block).LastPosition = lastPosition;
}

void TBookWriter::AddVerse(TVerseRef ref, std::int32_t position) {
  Verses.push_back({ref, position});
  // The location refers to the verse by its index, so Verses must not be reordered or shortened
  // afterwards; the same holds for Ranges.
  Locations.push_back({position, false, static_cast<std::uint32_t>(Verses.size() - 1)});
}

void TBookWriter::AddRange(TVerseRef start, TVerseRef end, std::int32_t position) {
  Ranges.push_back({start, end, position});
  Locations.push_back({position, true, static_cast<std::uint32_t>(Ranges.size() - 1)});
}

void TBookWriter::AddStrongs(std::string_view number, std::int32_t position) {
  TStrongsRecord r = ParseStrongsNumber(number);
  Strongs.push_back({r.Number, position, r.Suffix});
}

std::int32_t TBookWriter::AddExternalBlock(bool head, std::uint32_t size,
                                           std::uint32_t storedLength, std::int32_t lastPosition) {
  TBlock b;
  b.Head = head;
  // For a head block the lastPosition argument is ignored and the previous value carried on, as in
  // AddHeadBlock.
  b.LastPosition = head ? (blocks_.empty() ? 0 : blocks_.back().LastPosition) : lastPosition;
  b.StoredSize = size;
  b.ExternalLength = storedLength;
  blocks_.push_back(std::move(b));
  return BlockCount() - 1;
}

// Builds everything that precedes the block data: the fixed header, the book's identity, the list
// of head blocks and the block table. storedLengths needs one entry per block, in block order.
std::string TBookWriter::DatHead(const std::vector<std::uint32_t>& storedLengths) const {
  std::string out(kDatHeaderSize, '\0');
  PatchU32(out, 9, CompilerVersion.High);
  PatchU32(out, 13, CompilerVersion.Low);
  out[17] = static_cast<char>(FormatVersion & 0xFF);
  out[18] = static_cast<char>(FormatVersion >> 8);
  out[21] = static_cast<char>(Utf8Flag);

  // Each section's offset is patched into the header just before its bytes are appended, so these
  // steps must stay in this order.
  PatchU32(out, 22, Size32(out));
  PutU32(out, static_cast<std::uint32_t>(BookID.PublisherID));
  PutU32(out, static_cast<std::uint32_t>(BookID.BookNumber));
  PutU32(out, Compressed ? 1 : 0);
  PutU8(out, BookType);

  PatchU32(out, 26, Size32(out));
  for (std::size_t i = 0; i < blocks_.size(); ++i)
    if (blocks_[i].Head) PutU32(out, static_cast<std::uint32_t>(i));

  std::size_t section2 = out.size();
  PatchU32(out, 30, static_cast<std::uint32_t>(section2));
  // Block offsets count from the start of this table, whose 8-byte entries number one more than
  // the blocks. With three blocks the first lies at 32, and if it takes 100 stored bytes the
  // second lies at 132. The sum is 64-bit so that passing the 32-bit limit is noticed before the
  // cast.
  std::uint64_t offset = 8 * (std::uint64_t(blocks_.size()) + 1);
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    const TBlock& b = blocks_[i];
    if (offset > 0xFFFFFFFFu) throw std::length_error("The text is larger than a .dat file holds");
    PutU32(out, static_cast<std::uint32_t>(offset));
    PutU32(out, b.Stored || b.ExternalLength ? b.StoredSize : Size32(b.Data));
    offset += storedLengths[i];
  }
  if (offset > 0xFFFFFFFFu) throw std::length_error("The text is larger than a .dat file holds");
  // The closing entry marks the end of the data, so the last block's stored length is a difference
  // of two offsets like the others.
  PutU32(out, static_cast<std::uint32_t>(offset));
  PutU32(out, 0);
  return out;
}

std::string TBookWriter::BuildDat() const {
  std::vector<std::string> stored;
  std::vector<std::uint32_t> lengths;
  for (const TBlock& b : blocks_) {
    if (b.ExternalLength) throw std::logic_error("BuildDat of a book with external blocks");
    // Blocks given through SetStoredBlock skip the compression here.
    stored.push_back(b.Stored ? *b.Stored : (Compressed ? DeflateBlock(b.Data) : b.Data));
    lengths.push_back(Size32(stored.back()));
  }
  std::string out = DatHead(lengths);
  for (const std::string& s : stored) out += s;
  return out;
}

// The caller must follow these bytes with the stored blocks, in the order they were added and with
// the lengths given to AddExternalBlock.
std::string TBookWriter::BuildDatHead() const {
  std::vector<std::uint32_t> lengths;
  for (const TBlock& b : blocks_) {
    if (!b.ExternalLength) throw std::logic_error("BuildDatHead of a book with blocks of its own");
    lengths.push_back(*b.ExternalLength);
  }
  return DatHead(lengths);
}

std::string TBookWriter::BuildMap() const {
  // A negative LastSection picks the shortest map that holds all the records. Sections below the
  // last are written even when empty: a book with Names alone gets 11, and sections 8 to 10 with
  // zero counts.
  int last = LastSection;
  if (last < 0) {
    last = 7;
    if (!Strongs.empty()) last = 8;
    if (!Topics.empty() || !TopicGroups.empty()) last = 10;
    if (!Names.empty()) last = 11;
  }
  // The map opens with one uint32 offset per section, 32 bytes when the last is 7.
  std::string out(4 * std::size_t(last + 1), '\0');
  // Records the current end of the output as the section's start, so it must be called right
  // before the section's bytes are appended. It returns false for sections past the last, which
  // are then left out whatever records exist.
  auto begin = [&](int section) {
    if (section <= last) PatchU32(out, 4 * std::size_t(section), Size32(out));
    return section <= last;
  };

  if (begin(0)) {
    std::int32_t count = PositionCount;
    // Positions count from 0, so the default count is the last block's last position plus one.
    if (count < 0) count = blocks_.empty() ? 0 : blocks_.back().LastPosition + 1;
    PutU32(out, static_cast<std::uint32_t>(count));
    for (const TBlock& b : blocks_) PutU32(out, static_cast<std::uint32_t>(b.LastPosition));
  }
  if (begin(1)) out += BuildTocList(Toc);
  std::size_t section2 = out.size();
  if (begin(2)) {
    PutU32(out, static_cast<std::uint32_t>(Verses.size()));
    for (const TWriterVerse& v : Verses) {
      PutRef(out, v.Ref);
      PutU32(out, static_cast<std::uint32_t>(v.Position));
    }
  }
  // Distance from the start of section 2 to the first range record, past the count of section 3;
  // it must be taken before section 3 is written. Two verses make section 2 18 bytes long, so this
  // is 22.
  std::size_t firstRange = out.size() + 4 - section2;
  if (begin(3)) {
    PutU32(out, static_cast<std::uint32_t>(Ranges.size()));
    for (const TWriterRange& r : Ranges) {
      PutRef(out, r.Start);
      PutRef(out, r.End);
      PutU32(out, static_cast<std::uint32_t>(r.Position));
    }
  }
  if (begin(4)) {
    // Verses and ranges merge into one list by position; those at the same position stay in the
    // order they were added.
    std::vector<TWriterLocation> sorted = Locations;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.Position < b.Position; });
    PutU32(out, static_cast<std::uint32_t>(sorted.size()));
    for (const TWriterLocation& l : sorted) {
      PutU32(out, static_cast<std::uint32_t>(l.Position));
      // Both kinds of offset count from the start of section 2, with 7-byte verses and 10-byte
      // ranges. With two verses, verse 1 is at 4 + 7 = 11 and range 1 at 22 + 10 = 32.
      PutU32(out, static_cast<std::uint32_t>(l.IsRange ? firstRange + 10 * std::size_t(l.Index)
                                                       : 4 + 7 * std::size_t(l.Index)));
    }
  }
  if (begin(5)) out += Section5;
  if (begin(6)) {
    PutU32(out, static_cast<std::uint32_t>(Dates.size()));
    std::string items;
    // Item offsets count from the first date record, and the items start after all the 7-byte
    // records.
    std::size_t itemsBase = 7 * Dates.size();
    for (const TWriterDate& d : Dates) {
      PutU8(out, d.Month);
      PutU8(out, d.Day);
      PutU8(out, static_cast<std::uint8_t>(d.Items.size()));
      PutU32(out, static_cast<std::uint32_t>(itemsBase + items.size()));
      for (const TWriterDateItem& item : d.Items) {
        PutU32(items, static_cast<std::uint32_t>(item.Position));
        PutCString(items, item.Title);
      }
    }
    out += items;
    // The group numbers follow the items, one uint16 per date in the order of the date records.
    if (DateGroups)
      for (const TWriterDate& d : Dates) PutU16(out, static_cast<std::uint16_t>(d.Group));
  }
  if (begin(7)) {
    std::size_t start = out.size();
    PutU32(out, static_cast<std::uint32_t>(Tours.size()));
    std::size_t records = out.size();
    // The records are reserved as zeros and patched, because the name, text and stops of each tour
    // go straight into the output. Offsets count from the section's start: a single tour named
    // "Sea" has its name at 20 and its text at 24.
    out.append(16 * Tours.size(), '\0');
    for (std::size_t i = 0; i < Tours.size(); ++i) {
      const TWriterTour& t = Tours[i];
      std::size_t r = records + 16 * i;
      PatchU32(out, r, t.Header);
      PatchU32(out, r + 4, static_cast<std::uint32_t>(out.size() - start));
      PutCString(out, t.Name);
      PatchU32(out, r + 8, static_cast<std::uint32_t>(out.size() - start));
      PutCString(out, t.Text);
      PatchU32(out, r + 12, static_cast<std::uint32_t>(out.size() - start));
      out += BuildTocList(t.Stops);
    }
  }
  if (begin(8)) {
    std::vector<TWriterStrongs> records = Strongs;
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
      if (a.Number != b.Number) return a.Number < b.Number;
      return static_cast<unsigned char>(a.Suffix) < static_cast<unsigned char>(b.Suffix);
    });
    PutU32(out, static_cast<std::uint32_t>(records.size()));
    // The records begin after this 12-byte header, and the table by position after the 7-byte
    // records.
    PutU32(out, 12);
    PutU32(out, static_cast<std::uint32_t>(12 + 7 * records.size()));
    for (const TWriterStrongs& s : records) {
      PutU16(out, static_cast<std::uint16_t>(s.Number));
      PutU32(out, static_cast<std::uint32_t>(s.Position));
      PutU8(out, static_cast<std::uint8_t>(s.Suffix));
    }
    // A second way into the same records, ordered by position; each entry gives the record's byte
    // offset from the first record, so record 3 is 21.
    std::vector<std::uint32_t> table(records.size());
    std::iota(table.begin(), table.end(), 0u);
    std::stable_sort(table.begin(), table.end(), [&](std::uint32_t a, std::uint32_t b) {
      return records[a].Position < records[b].Position;
    });
    for (std::uint32_t i : table) {
      PutU32(out, static_cast<std::uint32_t>(records[i].Position));
      PutU32(out, 7 * i);
    }
  }
  if (begin(9)) {
    std::vector<std::pair<std::string_view, std::uint32_t>> records;
    // Topics keep the order they were added in, unlike the names of section 11, which are sorted
    // here.
    for (const TWriterTopic& t : Topics)
      records.push_back({t.Name, static_cast<std::uint32_t>(t.Position)});
    PutNamedRecords(out, records);
  }
  if (begin(10)) {
    // Taken before the count, so these name offsets count from the section's start, not from the
    // first record as in a contents list.
    std::size_t start = out.size();
    PutU32(out, static_cast<std::uint32_t>(TopicGroups.size()));
    PutGroups(out, TopicGroups, start);
  }
  if (begin(11)) {
    // The records below hold views of the names in this copy, so it must outlive the call that
    // writes them.
    std::vector<TWriterName> sorted = Names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return LessNoCase(a.Name, b.Name); });
    std::vector<std::pair<std::string_view, std::uint32_t>> records;
    for (const TWriterName& n : sorted)
      records.push_back({n.Name, static_cast<std::uint32_t>(n.Value)});
    PutNamedRecords(out, records);
  }
  return out;
}

// Derived from the same version, UTF-8 flag and book type that DatHead stamps, so these must be
// set before the index is built and not changed between the files.
std::uint32_t TBookWriter::WordScanSwitches() const {
  const bool utf8 = IsUtf8Book(static_cast<std::int8_t>(Utf8Flag), CompilerVersion);
  return BookWordScanSwitches(CompilerVersion, utf8, BookType == btBible, IndexApostropheRule);
}

// Recovers the units by finding the anchors in the page HTML. A unit's text runs to the next
// anchor start or the end of its block, and text before a block's first anchor belongs to no unit.
// External blocks have no Data and so yield nothing.
std::vector<TIdxUnit> TBookWriter::IndexUnits() const {
  static constexpr std::string_view kAnchorStart = "<a name=\"essm\" id=\"es";
  static constexpr std::string_view kAnchorEnd = "\"></a>";
  std::vector<TIdxUnit> units;
  for (const TBlock& block : blocks_) {
    if (block.Head) continue;
    std::string_view html = block.Data;
    std::size_t at = html.find(kAnchorStart);
    while (at != std::string_view::npos) {
      std::size_t digits = at + kAnchorStart.size();
      std::size_t end = digits;
      while (end < html.size() && html[end] >= '0' && html[end] <= '9') ++end;
      // At most nine digits are accepted, so std::stoi below can't overflow: 999999999 fits in an
      // int. A start that fails the test makes no unit, and the search goes on just past it.
      const bool anchor =
          end > digits && end - digits <= 9 && html.substr(end, kAnchorEnd.size()) == kAnchorEnd;
      std::size_t textStart = anchor ? end + kAnchorEnd.size() : digits;
      std::size_t next = html.find(kAnchorStart, textStart);
      if (anchor) {
        std::string_view text = html.substr(
            textStart, next == std::string_view::npos ? std::string_view::npos : next - textStart);
        units.push_back(
            {std::stoi(std::string(html.substr(digits, end - digits))), std::string(text), false});
      }
      at = next;
    }
  }
  // The stable sort puts equal positions side by side in block order, so std::unique keeps the
  // first unit of each position.
  std::stable_sort(units.begin(), units.end(),
                   [](const TIdxUnit& a, const TIdxUnit& b) { return a.Position < b.Position; });
  units.erase(
      std::unique(units.begin(), units.end(),
                  [](const TIdxUnit& a, const TIdxUnit& b) { return a.Position == b.Position; }),
      units.end());
  for (TIdxUnit& unit : units)
    unit.Marked =
        std::find(IndexMarked.begin(), IndexMarked.end(), unit.Position) != IndexMarked.end();
  return units;
}

std::string TBookWriter::BuildIndex() const {
  TIdxWriterOptions options;
  options.BookID = BookID;
  options.Version = CompilerVersion;
  options.Switches = WordScanSwitches();
  return BuildIdx(options, IndexUnits());
}

void TBookWriter::Write(const std::string& fileName) const {
  // The .dat and .map images, and the index when wanted, are complete before a file is opened, so
  // an exception while building leaves the files on disk untouched.
  std::vector<std::pair<std::string, std::string>> files = {{".dat", BuildDat()},
                                                            {".map", BuildMap()}};
  if (WriteIndex) files.emplace_back(".idx", BuildIndex());
  for (const auto& [ext, bytes] : files) {
    std::string path = ChangeFileExt(fileName, ext);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace vm
