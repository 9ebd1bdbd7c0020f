/*
 * Answers questions about a contents list straight from the bytes of a book file: by index,
 * position, title, path, tour and page. SetData checks the tables and stores only their offsets
 * and counts, from which later calls compute record addresses. Title searches use the list's own
 * sorted index, so CompareTitles must agree with its order. SetBook and SetData come first,
 * because decoding, page lookups and the tour filter depend on what they set.
 */
#include "common/reading/TocReaders.h"

#include <algorithm>

#include "common/reading/BookLookups.h"
#include "common/util/Assertions.h"
#include "common/util/Encodings.h"
#include "common/util/Unicode.h"

namespace vm {

namespace {

constexpr std::size_t kItemSize = 14;
constexpr std::size_t kGroupSize = 12;

std::vector<TTitleFixup> BuildTitleFixups() {
  // A Latin letter followed by combining marks in its canonical decomposition becomes that
  // letter; everything else of the range is left alone.
  std::vector<TTitleFixup> table;
  // Codes are visited in ascending order, which leaves the table sorted as the binary search in
  // ApplyTitleFixup requires.
  for (char32_t c = 0x01E0; c <= 0x1EF9; ++c) {
    if (!IsUnicodeLetter(c)) continue;
    std::u32string nfd = ToNFD(std::u32string(1, c));
    if (nfd.size() < 2) continue;
    char32_t base = nfd[0];
    // Greek and Cyrillic letters decompose too, but their bases lie above U+024F: U+0419 gives
    // U+0418 and is skipped.
    if (base >= 0x0250 || !IsUnicodeLetter(base)) continue;
    if (!std::all_of(nfd.begin() + 1, nfd.end(), IsCombiningMark)) continue;
    table.push_back({static_cast<std::uint16_t>(c), 0, static_cast<std::uint16_t>(base)});
  }
  return table;
}

unsigned char LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

std::span<const TTitleFixup> TitleFixupTable() {
  static const std::vector<TTitleFixup> table = BuildTitleFixups();
  return table;
}

void ApplyTitleFixup(std::u32string& text) {
  std::span<const TTitleFixup> table = TitleFixupTable();
  // Going backwards means an erase moves only characters that were already handled, so none is
  // skipped.
  for (std::size_t i = text.size(); i-- > 0;) {
    char32_t c = text[i];
    if (c > 0xFFFF || table.empty() || c < table.front().Code) continue;
    // The record with the greatest Code not above c.
    auto it = std::upper_bound(table.begin(), table.end(), c,
                               [](char32_t v, const TTitleFixup& r) { return v < r.Code; });
    // c is at least the first Code here, so upper_bound cannot return begin() and it - 1 exists.
    const TTitleFixup& r = *(it - 1);
    if (c > char32_t(r.Code) + r.Extra) continue;
    if (r.Replacement == 0)
      text.erase(i, 1);
    else
      text[i] = r.Replacement;
  }
}

std::string DecodeTitle(std::string_view raw, bool isUtf8) {
  if (!isUtf8) return Windows1252ToUtf8(raw);
  bool ascii = std::all_of(raw.begin(), raw.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(raw);
  std::u32string text = Utf8ToUtf32(raw);
  ApplyTitleFixup(text);
  return Utf32ToUtf8(text);
}

// Comparison is by bytes, so a key given as 'e' plus U+0301 must first become U+00E9 to equal a
// title stored in that form.
std::string TitleKey(std::string_view title, bool isUtf8) {
  return isUtf8 ? Utf8ToNFC(title) : std::string(title);
}

// Bytes compare unsigned, so those from 0x80 up sort after ASCII. Letters fold to lower case,
// which puts '_' (0x5F) before both 'a' and 'A' (0x61). A title that is a prefix of the other
// comes first.
int CompareTitles(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = LowerAscii(static_cast<unsigned char>(a[i]));
    unsigned char y = LowerAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------

void TTOCReader::SetBook(bool isUtf8, const TMapFile* map, IToursReader* tours) {
  isUtf8_ = isUtf8;
  map_ = map;
  tours_ = tours;
}

void TTOCReader::SetData(const TBookBytes& file, std::uint64_t listOffset) {
  // Both counts stay 0 until the tables have been checked, so a list that raises midway has no
  // items or groups to address.
  count_ = 0;
  groupCount_ = 0;
  file_ = file;
  std::uint32_t n = file_.U32(listOffset, "the contents list is truncated");
  if (n > 0x7FFFFFF || !file_.Contains(listOffset + 4, std::uint64_t(n) * (kItemSize + 4)))
    file_.Damaged("the contents list is truncated");
  items_ = listOffset + 4;
  // With listOffset 1000 and n = 3, items start at 1004 and the sorted index at 1004 + 42 = 1046,
  // ending at 1058.
  sorted_ = items_ + kItemSize * n;
  // The group count follows the last item's second string (or the empty index).
  std::uint64_t end = sorted_ + 4 * std::uint64_t(n);
  if (n > 0) {
    // String offsets count from the start of the list, where its item count is stored, not from
    // the first item.
    std::uint64_t strings = listOffset + LoadU32(file_.Data() + items_ + kItemSize * (n - 1) + 10);
    std::string_view title = file_.CString(strings, "a contents title");
    std::string_view second = file_.CString(strings + title.size() + 1, "a contents title");
    end = strings + title.size() + 1 + second.size() + 1;
  }
  std::uint32_t g = file_.U32(end, "the contents groups are truncated");
  if (g > 0x7FFFFFF || !file_.Contains(end + 4, std::uint64_t(g) * kGroupSize))
    file_.Damaged("the contents groups are truncated");
  groups_ = end + 4;
  count_ = static_cast<std::int32_t>(n);
  groupCount_ = static_cast<std::int32_t>(g);
}

void TTOCReader::RequireItem(std::int32_t index) const {
  VM_ASSERT(index >= 0 && index < count_, "Assertion failure");
}

const std::uint8_t* TTOCReader::Item(std::int32_t index) const {
  return file_.Data() + items_ + kItemSize * std::size_t(index);
}

std::string_view TTOCReader::RawTitle(std::int32_t index) const {
  RequireItem(index);
  std::uint64_t list = items_ - 4;
  return file_.CString(list + LoadU32(Item(index) + 10), "a contents title");
}

std::uint8_t TTOCReader::ItemLevel(std::int32_t index) const {
  RequireItem(index);
  return Item(index)[8];
}

std::uint8_t TTOCReader::ItemFlags(std::int32_t index) const {
  RequireItem(index);
  return Item(index)[9];
}

std::int32_t TTOCReader::ItemParent(std::int32_t index) const {
  RequireItem(index);
  std::uint32_t parent = LoadU32(Item(index) + 4);
  if (parent == std::uint32_t(kTopLevel)) return kTopLevel;
  // Items are in document order, so a parent always comes first; this also ends every walk up.
  if (parent >= std::uint32_t(index)) file_.Damaged("a contents item has an invalid parent");
  return static_cast<std::int32_t>(parent);
}

std::int32_t TTOCReader::SortedItem(std::int32_t k) const {
  VM_ASSERT(k >= 0 && k < count_, "Assertion failure");
  std::uint32_t item = LoadU32(file_.Data() + sorted_ + 4 * std::size_t(k));
  if (item >= std::uint32_t(count_)) file_.Damaged("the contents title index is out of range");
  return static_cast<std::int32_t>(item);
}

std::string TTOCReader::GetTitle(std::int32_t index) {
  return DecodeTitle(RawTitle(index), isUtf8_);
}

// n carries the wanted place in and a number out. With levels 1, 2, 3, 2, 1, child 1 of item 0 is
// item 3, since item 2 belongs to item 1. Child 5 does not exist: the scan stops at item 4, the
// first one not deeper than the parent, and returns -1 with n = 2. An unfiltered hit sets n to the
// place plus one, not to the full count.
std::int32_t TTOCReader::GetChild(std::int32_t parent, std::int32_t& n) {
  if (parent == -1) parent = kTopLevel;
  std::int32_t wanted = n;
  if (filtered_) {
    // The filtered top level is the tour stops; nothing below it has children.
    if (parent != kTopLevel) {
      n = 0;
      return -1;
    }
    n = static_cast<std::int32_t>(tourFilter_.size());
    return wanted >= 0 && wanted < n ? tourFilter_[wanted] : -1;
  }
  std::int32_t start = 0;
  std::uint8_t level = 0;
  if (parent != kTopLevel) {
    RequireItem(parent);
    start = parent;
    level = ItemLevel(parent);
  }
  std::int32_t found = 0;
  for (std::int32_t i = start; i < count_; ++i) {
    if (i > start && ItemLevel(i) <= level) break;
    if (LoadU32(Item(i) + 4) != std::uint32_t(parent)) continue;
    if (found++ == wanted) {
      n = found;
      return i;
    }
  }
  n = found;
  return -1;
}

std::int32_t TTOCReader::GetChildCount(std::int32_t index) {
  // No list holds this many items, so GetChild cannot find the wanted one, passes over all
  // children and leaves their number in n.
  std::int32_t n = INT32_MAX;
  GetChild(index, n);
  return n;
}

bool TTOCReader::HasChildren(std::int32_t index) {
  std::int32_t n = 0;
  return GetChild(index, n) >= 0;
}

// Needs positions in ascending order. With 10, 20, 20, 30, position 20 gives item 2 as floor and
// item 1 as ceiling; position 40 as ceiling gives 4, which is no valid index.
std::int32_t TTOCReader::FindItemByPosition(std::int32_t position, bool floor) {
  if (count_ == 0) return -1;
  // The first item whose position is greater (floor) or not smaller (ceiling).
  std::int32_t lo = 0, hi = count_;
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    std::int32_t p = LoadI32(Item(mid));
    if (floor ? p <= position : p < position)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (!floor) return lo;
  return lo > 0 ? lo - 1 : 0;
}

// Returns a place in the sorted index, not an item number. Equal titles are neighbours there, so
// callers walk up from this place until the title changes.
std::int32_t TTOCReader::LowestWithTitle(std::string_view key) const {
  std::int32_t lo = 0, hi = count_;
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    if (CompareTitles(RawTitle(SortedItem(mid)), key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < count_ && CompareTitles(RawTitle(SortedItem(lo)), key) == 0) return lo;
  return -1;
}

std::int32_t TTOCReader::FindItemByTitle(const std::string& title, std::int32_t group,
                                         bool topicsOnly) {
  if (group >= 0) {
    if (groupCount_ > 0)
      VM_ASSERT(group < groupCount_, "GroupIndex out of range");
    else
      VM_FAIL("Group passed when no groups in this work");
  }
  std::string key = TitleKey(title, isUtf8_);
  std::int32_t k = LowestWithTitle(key);
  if (k < 0) return -1;
  if (!topicsOnly && group < 0) return SortedItem(k);
  TTOCGroup range;
  if (group >= 0) range = GetGroup(group);
  for (; k < count_; ++k) {
    std::int32_t item = SortedItem(k);
    if (CompareTitles(RawTitle(item), key) != 0) break;
    if (topicsOnly && !(ItemFlags(item) & 1)) continue;
    if (group >= 0 && (item < range.FirstItem || item > range.LastItem)) continue;
    return item;
  }
  return -1;
}

// Climbs from the parent while k runs from the last but one component down to 0. A single
// component passes at once. The climb need not reach the top level, so "Chapter 1" alone matches
// an item under Genesis.
bool TTOCReader::AncestorsMatch(std::int32_t item,
                                const std::vector<std::string>& components) const {
  std::int32_t p = ItemParent(item);
  for (std::size_t k = components.size() - 1; k-- > 0;) {
    if (p == kTopLevel || CompareTitles(RawTitle(p), components[k]) != 0) return false;
    p = ItemParent(p);
  }
  return true;
}

std::int32_t TTOCReader::FindItemByPath(const std::string& path, TBookID /*book*/) {
  std::string text = isUtf8_ ? path : Utf8ToWindows1252(path);
  std::vector<std::string> components;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\\', start);
    std::string_view part = std::string_view(text).substr(
        start, end == std::string::npos ? std::string::npos : end - start);
    // An empty part ends the path: a trailing backslash is ignored, and a leading one leaves no
    // components and gives -1.
    if (part.empty()) break;
    components.push_back(TitleKey(part, isUtf8_));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (components.empty()) return -1;
  std::int32_t k = LowestWithTitle(components.back());
  if (k < 0) return -1;
  for (; k < count_; ++k) {
    std::int32_t item = SortedItem(k);
    if (CompareTitles(RawTitle(item), components.back()) != 0) break;
    if (AncestorsMatch(item, components)) return item;
  }
  return -1;
}

void TTOCReader::SetTourFilter(const TTourSet& tours) {
  if (tours.none()) {
    filtered_ = false;
    return;
  }
  filtered_ = true;
  tourFilter_.clear();
  // Without tours the filter is still on, with an empty top level.
  if (!tours_) return;
  // TTourSet has 256 bits, and its operator[] is undefined past them.
  std::int32_t tourCount = std::min<std::int32_t>(tours_->GetTourCount(), 256);
  for (std::int32_t t = 0; t < tourCount; ++t) {
    if (!tours[t]) continue;
    std::int32_t stops = tours_->GetStopCount(t);
    for (std::int32_t s = 0; s < stops; ++s) {
      std::int32_t item = tours_->GetStop(t, s).Position;
      // Here the stop names an item of this list; one that does not cannot be shown.
      if (item < 0 || item >= count_) continue;
      std::string_view title = RawTitle(item);
      // Keeps the list sorted by title and free of repeats: stops "Beta", "alpha" and "ALPHA"
      // leave alpha, Beta, as the first stop with a title wins.
      auto at = std::lower_bound(
          tourFilter_.begin(), tourFilter_.end(), title,
          [&](std::int32_t v, std::string_view t) { return CompareTitles(RawTitle(v), t) < 0; });
      if (at != tourFilter_.end() && CompareTitles(RawTitle(*at), title) == 0) continue;
      tourFilter_.insert(at, item);
    }
  }
}

const std::uint8_t* TTOCReader::GetItemRecord(std::int32_t index) {
  RequireItem(index);
  return Item(index);
}

TTOCItem TTOCReader::GetItem(std::int32_t index) {
  std::string_view title = RawTitle(index);
  const std::uint8_t* p = Item(index);
  TTOCItem item;
  item.Position = LoadI32(p);
  item.Parent = static_cast<std::int32_t>(LoadU32(p + 4));
  item.LevelFlags = LoadU16(p + 8);
  item.Title = std::string(title);
  // Turns the title's address back into a file offset: a 7-byte title at 500 puts the second
  // string at 508.
  std::uint64_t second =
      std::uint64_t(title.data() - reinterpret_cast<const char*>(file_.Data())) + title.size() + 1;
  item.SecondText = std::string(file_.CString(second, "a contents title"));
  return item;
}

std::string TTOCReader::GetPath(std::int32_t index, const std::string& separator) {
  RequireItem(index);
  std::vector<std::int32_t> chain;
  for (std::int32_t i = index; i != kTopLevel; i = ItemParent(i)) chain.push_back(i);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += GetTitle(*it);
    path += separator;
  }
  // For Chapter 1 under Genesis and " - ", the loop builds "Genesis - Chapter 1 - ", and this cuts
  // the last 3 bytes.
  path.resize(path.size() - separator.size());
  return path;
}

TTOCGroup TTOCReader::GetGroup(std::int32_t group) {
  VM_ASSERT(group >= 0 && group < groupCount_, "Assertion failure");
  const std::uint8_t* r = file_.Data() + groups_ + kGroupSize * std::size_t(group);
  TTOCGroup g;
  // Name offsets count from the first group record, unlike title offsets, which count from the
  // start of the list.
  g.Name = file_.CString(groups_ + LoadU32(r), "a contents group name");
  g.FirstItem = LoadI32(r + 4);
  g.LastItem = LoadI32(r + 8);
  return g;
}

// Turns the address back into an index: 28 bytes past the first record is item 2. The remainder
// check rejects pointers into the middle of a record.
const char* TTOCReader::GetItemText(const std::uint8_t* item) {
  const std::uint8_t* first = file_.Data() + items_;
  VM_ASSERT(count_ > 0 && item >= first && item < first + kItemSize * std::size_t(count_) &&
                (item - first) % kItemSize == 0,
            "Assertion failure");
  return RawTitle(static_cast<std::int32_t>((item - first) / kItemSize)).data();
}

// A page may begin inside an item, hence the floor search: with items at 100 and 500, a page
// starting at 300 gives item 0.
std::int32_t TTOCReader::FirstItemOfPage(std::int32_t page) {
  VM_ASSERT(map_ != nullptr, "Assertion failure");
  return FindItemByPosition(TBookLookups(*map_).FirstPositionOfPage(page), true);
}

std::int32_t TTOCReader::LastItemOfPage(std::int32_t page) {
  VM_ASSERT(map_ != nullptr, "Assertion failure");
  return FindItemByPosition(TBookLookups(*map_).LastPositionOfPage(page), true);
}

std::int32_t TTOCReader::GetItemPosition(std::int32_t index) {
  RequireItem(index);
  return LoadI32(Item(index));
}

}  // namespace vm
