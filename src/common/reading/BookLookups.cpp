/*
 * Answers reference and position queries by searching the map's record lists where they lie. Small
 * template helpers do the binary searches, the floor and lower-bound methods wrap them, and the
 * public lookups take the index those return and step to its neighbours to settle ties, gaps and
 * overlaps. Page and location searches also remember their last answer in two atomic hints, the
 * only state that changes. The searches rely on records being in key order, and the floor and
 * lower-bound ones clamp to an existing record, so an empty list has to be ruled out first.
 */
#include "common/reading/BookLookups.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "common/util/Assertions.h"

namespace vm {

namespace {

// A reference packs book, chapter and verse into one byte each, so comparing two as plain integers
// orders them by book, then chapter, then verse. 0x2B0310 is book 43, chapter 3, verse 16.
constexpr int BookOf(TVerseRef r) { return static_cast<int>((r >> 16) & 0xFF); }
constexpr int ChapterOf(TVerseRef r) { return static_cast<int>((r >> 8) & 0xFF); }

// A range end whose verse byte is 0 reaches to the end of its chapter.
constexpr TVerseRef EndKey(TVerseRef end) { return (end & 0xFF) == 0 ? (end | 0xFF) : end; }

// Widened to 64 bits before subtracting, so the difference cannot wrap. It is a numeric gap, not a
// count of verses: 3:16 to 4:1 is 0x0401 - 0x0310 = 241, which makes anything in another chapter
// look far away.
std::int64_t Distance(TVerseRef a, TVerseRef b) {
  return std::llabs(std::int64_t(a) - std::int64_t(b));
}

// The first index in [0, count) for which `smaller(i)` is false; count when there is none.
template <typename Smaller>
std::int32_t FirstNotSmaller(std::int32_t count, Smaller smaller) {
  // Everything below lo is known to be smaller and everything from hi on is known not to be. This
  // holds only if the predicate never turns true again after its first false. A count of 0 returns
  // 0 without calling it.
  std::int32_t lo = 0, hi = count;
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    if (smaller(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// FirstNotSmaller tried at hint and the index after it first: for a predicate that is true up to
// some index and false from there on, an index c with smaller(c - 1) and !smaller(c) is the
// answer.
template <typename Smaller>
std::int32_t FirstNotSmallerNear(std::int32_t count, Smaller smaller, std::int32_t hint) {
  // The c == 0 and c == count tests come first so that the predicate is never asked about an index
  // outside the list. A hint of 5 tries 5 and 6; one beyond count tries nothing and falls through
  // to the full search.
  for (std::int32_t c = std::max(hint, 0); c <= hint + 1 && c <= count; ++c)
    if ((c == 0 || smaller(c - 1)) && (c == count || !smaller(c))) return c;
  return FirstNotSmaller(count, smaller);
}

// Last index whose key is not greater than x (0 when all are greater); count must be > 0.
template <typename Key>
std::int32_t Floor(std::int32_t count, std::int32_t x, Key key) {
  // `past` is the number of keys not greater than x. With keys 10, 20, 20, 30 and x = 20 it is 3,
  // so the result is index 2, the last of the equal keys; callers that want the first one walk
  // back.
  std::int32_t past = FirstNotSmaller(count, [&](std::int32_t i) { return key(i) <= x; });
  return past > 0 ? past - 1 : 0;
}

// Positions come from the file: step them with wrap-around rather than signed overflow.
std::int32_t Step(std::int32_t x, std::int32_t by) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(by));
}

int AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Bytes are compared unsigned, with only A-Z folded, and a prefix sorts before the longer text.
// LookupName's binary search depends on the names being stored in this same order.
int CompareNoCase(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int x = AsciiLower(static_cast<unsigned char>(a[i]));
    int y = AsciiLower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A range with no end stands for its start alone; filling the end in lets it be compared like any
// other range.
TBibleRange WithEnd(TBibleRange r) {
  if (r.EndRef == 0) r.EndRef = r.StartRef;
  return r;
}

}  // namespace

TStrongsRecord DecodeStrongsRecord(const std::uint8_t* record) {
  return {static_cast<std::int16_t>(LoadU16(record)), LoadI32(record + 2),
          static_cast<char>(record[6])};
}

TStrongsRecord ParseStrongsNumber(std::string_view text) {
  TStrongsRecord key;
  if (text.size() < 2) return key;
  char lead = text[0];
  bool hebrew = lead == 'H' || lead == 'h';
  if (!hebrew && lead != 'G' && lead != 'g') return key;
  std::string_view digits = text.substr(1);
  char last = text.back();
  // Only a lowercase letter is taken as a suffix. For "G3056a" the digits left are "3056"; without
  // a suffix the default space stays, which sorts before every letter.
  if (last >= 'a' && last <= 'z') {
    key.Suffix = last;
    digits.remove_suffix(1);
  }
  std::int64_t value = digits.empty() ? -1 : 0;
  for (char c : digits) {
    // Testing the value before it is multiplied keeps the 64-bit sum from overflowing on a long
    // run of digits. The last digit can still push it over the limit, so the test is repeated
    // after the loop.
    if (c < '0' || c > '9' || value > 0x7FFFFFFF) {
      value = -1;
      break;
    }
    value = value * 10 + (c - '0');
  }
  if (value > 0x7FFFFFFF) value = -1;
  auto number = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
  // H430 becomes -431, so Hebrew and Greek numbers share one signed key without colliding. Hebrew
  // sorts before Greek, with the higher Hebrew numbers first.
  key.Number = hebrew ? static_cast<std::int16_t>(~number) : number;
  return key;
}

// ---------------------------------------------------------------------------------------------
// Pages

template <typename Key>
bool TBookLookups::HintUsable(THint& hint, std::int32_t count, Key key) {
  // Relaxed order is enough: the order flag depends only on the map's keys, so threads that race
  // here work out the same value, and a stale Last is merely a guess that FirstNotSmallerNear
  // verifies.
  std::int8_t inOrder = hint.InOrder.load(std::memory_order_relaxed);
  if (inOrder >= 0) return inOrder == 1;
  // The caller stores its answer in Last after this, so the next search gets past this line and
  // pays once for the scan of all keys.
  if (hint.Last.load(std::memory_order_relaxed) < 0) return false;  // the first search
  inOrder = 1;
  for (std::int32_t i = 1; i < count && inOrder == 1; ++i)
    if (key(i) < key(i - 1)) inOrder = 0;
  hint.InOrder.store(inOrder, std::memory_order_relaxed);
  return inOrder == 1;
}

// With last positions 0, 100 and 250, x = 100 gives page 1, 101 gives page 2, and 251 gives 3, the
// block count, meaning off every page.
std::int32_t TBookLookups::PageOfPosition(std::int32_t x) const {
  const std::int32_t n = map_.BlockCount();
  auto smaller = [&](std::int32_t i) { return map_.LastPosition(i) < x; };
  auto key = [&](std::int32_t i) { return map_.LastPosition(i); };
  const std::int32_t page =
      HintUsable(pageHint_, n, key)
          ? FirstNotSmallerNear(n, smaller, pageHint_.Last.load(std::memory_order_relaxed))
          : FirstNotSmaller(n, smaller);
  pageHint_.Last.store(page, std::memory_order_relaxed);
  return page;
}

std::int32_t TBookLookups::FirstPositionOfPage(std::int32_t page) const {
  VM_ASSERT(page >= 1 && page < map_.BlockCount(), "Assertion failure");
  // A page starts right after the block before it ends. Block 0 has no predecessor, which is why
  // the assertion starts at 1.
  return Step(map_.LastPosition(page - 1), 1);
}

std::int32_t TBookLookups::LastPositionOfPage(std::int32_t page) const {
  VM_ASSERT(page >= 1 && page < map_.BlockCount(), "Assertion failure");
  return map_.LastPosition(page);
}

// ---------------------------------------------------------------------------------------------
// Searches

std::int32_t TBookLookups::FloorLocation(std::int32_t x) const {
  // Needs at least one location; with none it would return index 0, which does not exist. Among
  // entries at the same position it gives the last.
  const std::int32_t n = map_.LocationCount();
  auto key = [&](std::int32_t i) { return map_.LocationPosition(i); };
  if (!HintUsable(locationHint_, n, key)) {
    const std::int32_t floor = Floor(n, x, key);
    locationHint_.Last.store(floor, std::memory_order_relaxed);
    return floor;
  }
  // Floor's search, near the last answer: the first entry whose position is greater than x.
  const std::int32_t past = FirstNotSmallerNear(
      n, [&](std::int32_t i) { return key(i) <= x; },
      locationHint_.Last.load(std::memory_order_relaxed) + 1);
  // Last holds the floor, one below the index the search looks for, hence the + 1 when it is used
  // as a hint.
  const std::int32_t floor = past > 0 ? past - 1 : 0;
  locationHint_.Last.store(floor, std::memory_order_relaxed);
  return floor;
}

std::int32_t TBookLookups::LowerBoundVerse(TVerseRef ref, bool& found) const {
  std::int32_t n = map_.VerseCount();
  std::int32_t i = FirstNotSmaller(n, [&](std::int32_t k) { return map_.VerseRef(k) < ref; });
  // Past the last record the result is clamped, so the record returned may be smaller than ref. An
  // empty list would give -1.
  if (i == n) {
    found = false;
    return n - 1;
  }
  found = map_.VerseRef(i) == ref;
  return i;
}

// Searches by range end, with a chapter-wide end raised to verse 255. For 1:1-1:10 and 1:11-1:20,
// 1:15 finds the second: its end is the first not before 1:15, and its start confirms that it
// contains it.
std::int32_t TBookLookups::LowerBoundRange(TVerseRef ref, bool& found) const {
  std::int32_t n = map_.RangeCount();
  std::int32_t i =
      FirstNotSmaller(n, [&](std::int32_t k) { return EndKey(map_.RangeEnd(k)) < ref; });
  if (i == n) {
    found = false;
    return n - 1;
  }
  found = map_.RangeStart(i) <= ref;  // not smaller, so it contains ref unless it starts after
  return i;
}

// Turns the first record after ref into the one before it, but not at the cost of leaving ref's
// book or chapter. For 3:16 between records 3:14 and 3:18 it returns 3:14; for 3:2 between 2:20
// and 3:5 it keeps 3:5.
std::int32_t TBookLookups::StepBackVerse(std::int32_t v, TVerseRef ref) const {
  TVerseRef found = map_.VerseRef(v);
  if (found <= ref || v == 0) return v;
  bool sameBook = BookOf(found) == BookOf(ref);
  bool sameChapter = ChapterOf(found) == ChapterOf(ref);
  TVerseRef prev = map_.VerseRef(v - 1);
  if (BookOf(prev) == 0) return v;
  if (sameBook && BookOf(prev) < BookOf(ref)) return v;
  if (sameBook && sameChapter && ChapterOf(prev) < ChapterOf(ref)) return v;
  return v - 1;
}

// ---------------------------------------------------------------------------------------------
// References and positions

bool TBookLookups::FindPosition(TVerseRef ref, std::int32_t& position) const {
  std::int32_t result = -1;
  std::int32_t v = -1;
  if (map_.VerseCount() > 0) {
    bool found = false;
    v = StepBackVerse(LowerBoundVerse(ref, found), ref);
    // Without a range list only an exact verse counts. When there are ranges, this value is
    // replaced below by the better of the two candidates, exact or not.
    if (found) result = map_.VersePosition(v);
  }
  if (map_.RangeCount() > 0) {
    bool exact = false;
    std::int32_t g = LowerBoundRange(ref, exact);
    // The search went by range ends, so the range found may start after ref. The loop below then
    // moves on to the last consecutive range that starts at or before ref.
    if (map_.RangeStart(g) > ref && g > 0) --g;
    for (std::int32_t j = g; j < map_.RangeCount(); ++j) {
      TVerseRef start = map_.RangeStart(j);
      if (start > ref || BookOf(start) == 0) break;
      g = j;
    }
    TVerseRef gStart = map_.RangeStart(g), gEnd = map_.RangeEnd(g);
    bool takeRange;
    if (v < 0) {
      takeRange = true;
    } else if (ChapterOf(gStart) > ChapterOf(ref) || ChapterOf(gEnd) < ChapterOf(ref) ||
               BookOf(gStart) != BookOf(ref)) {
      takeRange = false;
    } else {
      TVerseRef vRef = map_.VerseRef(v);
      // The verse wins only if it is nearer than both ends of the range. For 3:16, verse 3:14 is 2
      // away and the range 3:10-3:20 is 6 and 4 away, so the verse is taken. If verse and range
      // start at the same reference, the one with the earlier position wins, the range on a tie.
      std::int64_t dV = Distance(vRef, ref);
      if (dV < Distance(gStart, ref) && Distance(gEnd, ref) > dV)
        takeRange = false;
      else if (vRef != gStart)
        takeRange = true;
      else
        takeRange = !(map_.RangePosition(g) > map_.VersePosition(v));
    }
    result = takeRange ? map_.RangePosition(g) : map_.VersePosition(v);
  }
  position = result;
  return result > 0;
}

void TBookLookups::GetLocation(std::int32_t& position, bool advance, TBibleRange& range) const {
  range = {};
  if (map_.LocationCount() == 0) return;
  std::int32_t i = FloorLocation(position);
  position = map_.LocationPosition(i);
  // The floor is the last of several entries at one position. Without advance the first of them is
  // reported; with advance the last is kept, so the entry after it lies further on and repeated
  // calls make progress. With positions 10, 20, 20, 35 and x = 25, advancing yields 35.
  if (!advance)
    while (i > 0 && map_.LocationPosition(i - 1) == position) --i;
  range = map_.LocationRange(i);
  if (advance) position = i + 1 < map_.LocationCount() ? map_.LocationPosition(i + 1) : -1;
}

bool TBookLookups::NormalizeReference(TVerseRef& ref) const {
  std::int32_t v = -1;
  if (map_.VerseCount() > 0) {
    bool found = false;
    v = LowerBoundVerse(ref, found);
    if (found) return false;
    v = StepBackVerse(v, ref);
  }
  if (map_.RangeCount() == 0) {
    if (v < 0) {
      ref = 0;
      return false;
    }
    ref = map_.VerseRef(v);
    return true;
  }
  bool exact = false;
  std::int32_t g = LowerBoundRange(ref, exact);
  if (BookOf(map_.RangeStart(g)) > BookOf(ref) && g > 0) --g;
  auto contains = [&](std::int32_t j) {
    return map_.RangeStart(j) <= ref && ref <= EndKey(map_.RangeEnd(j));
  };
  // Among the consecutive ranges that contain ref, the narrowest wins: for 3:16, 3:16-3:18 (width
  // 2) beats 3:1-3:18 (width 17).
  std::int32_t best = g;
  for (std::int32_t j = g; j < map_.RangeCount() && contains(j); ++j) {
    if (j == g) continue;
    auto width = [&](std::int32_t k) { return EndKey(map_.RangeEnd(k)) - map_.RangeStart(k); };
    if (width(j) < width(best) ||
        (width(j) == width(best) && map_.RangeStart(j) == ref && map_.RangeStart(best) != ref))
      best = j;
  }
  TVerseRef gStart = map_.RangeStart(best), gEnd = map_.RangeEnd(best);
  bool preferRange = exact || v < 0;
  if (!preferRange) {
    std::int64_t dV = Distance(map_.VerseRef(v), ref);
    preferRange = Distance(gStart, ref) < dV || Distance(gEnd, ref) < dV;
  }
  if (preferRange) {
    if (contains(best)) {
      ref = gStart;
      return false;
    }
    return true;
  }
  ref = map_.VerseRef(v);
  return true;
}

TScrollResult TBookLookups::Scroll(std::int32_t position, int kind) const {
  if (kind == 10 || kind == 11 || kind < 0 || kind > 11)
    VM_FAIL("unsupported ScrollAmt: " + std::to_string(kind));
  TScrollResult result{position, 0};
  std::int32_t count = map_.LocationCount();
  if (count == 0) return result;
  std::int32_t cur = FloorLocation(position);
  result.Reference = map_.LocationRef(cur);

  // Selects the byte of the reference that names the unit: 16 for books, 0 for verses, 8 for
  // chapters.
  int shift = (kind <= 1 || kind == 6 || kind == 7) ? 16 : (kind == 4 || kind == 5) ? 0 : 8;
  int step = (kind % 2 == 1) ? 1 : -1;
  auto byteAt = [shift](TVerseRef r) { return (r >> shift) & 0xFF; };
  TScrollResult previous = result;
  TVerseRef origin = 0;
  // One walk: moves while the result stays in the origin's unit; true when it ran off the map
  // without leaving that unit.
  auto walk = [&]() {
    origin = result.Reference;
    // The first pass loads the location at cur itself, so cur is one step ahead of result from
    // then on, and previous trails one behind it.
    while (cur >= 0 && cur < count && byteAt(result.Reference) == byteAt(origin)) {
      previous = result;
      result = {map_.LocationPosition(cur), map_.LocationRef(cur)};
      cur += step;
      // Only one byte is compared, so chapter 1 of the next book would pass for chapter 1 of this
      // one; a change of book therefore ends the walk too.
      if (BookOf(result.Reference) != BookOf(origin)) break;
    }
    return (cur < 0 || cur >= count) && byteAt(result.Reference) == byteAt(origin);
  };

  switch (kind) {
    case saPrevBook:
    case saPrevChapter:
      // Going backward, the first walk ends on the last location of the previous unit and the
      // second overshoots that unit's start by one, so `previous` is its first location. If the
      // second walk ran off the map, result is already that first location.
      walk();
      if (!walk()) result = previous;
      break;
    case saNextBook:
    case saNextChapter:
      // With no further unit the position is that of the last location, but the reference is put
      // back to where the walk began.
      if (walk()) result.Reference = origin;
      break;
    case saPrevVerse:
    case saNextVerse:
      walk();
      break;
    default:  // start or end of the current book or chapter
      walk();
      if (byteAt(result.Reference) != byteAt(origin)) result = previous;
      break;
  }
  return result;
}

std::int32_t TBookLookups::GetLocationEnd(std::int32_t position) const {
  std::int32_t page = PageOfPosition(position);
  if (page < 1 || page >= map_.BlockCount()) return -1;
  if (map_.LocationCount() > 0) {
    std::int32_t next = position;
    TBibleRange range;
    GetLocation(next, true, range);
    // The location ends just before the next one if that starts on the same page, otherwise with
    // the page. With locations at 10, 20 and 60 on a page ending at 50, x = 12 gives 19 and x = 25
    // gives 50.
    if (next != -1 && PageOfPosition(next) == page) return Step(next, -1);
  }
  return LastPositionOfPage(page);
}

TBibleRanges TBookLookups::GetPageRanges(std::int32_t page) const {
  std::int32_t first = FirstPositionOfPage(page), last = LastPositionOfPage(page);
  TBibleRanges out;
  std::int32_t count = map_.LocationCount();
  if (count == 0) return out;
  std::int32_t i = FloorLocation(first);
  while (i > 0 && map_.LocationPosition(i - 1) == map_.LocationPosition(i)) --i;
  std::map<TVerseRef, TBibleRange> sorted;
  for (; i < count && map_.LocationPosition(i) <= last; ++i) {
    // The floor of the page's first position may lie on an earlier page; such an entry is not
    // counted.
    if (map_.LocationPosition(i) < first) continue;
    TBibleRange r = map_.LocationRange(i);
    // Keyed by start so that overlapping ranges become neighbours for the merge. Of several ranges
    // with the same start only the first is kept.
    sorted.emplace(r.StartRef, r);
  }
  for (const auto& [start, r] : sorted) {
    if (!out.empty() && RangesOverlap(WithEnd(out.back()), WithEnd(r))) {
      TBibleRange& prev = out.back();
      TVerseRef end = std::max(WithEnd(prev).EndRef, WithEnd(r).EndRef);
      // 3:1-3:5 and 3:4-3:8 become 3:1-3:8. If the merged range is still a single reference, its
      // end keeps its stored form, which may be 0.
      prev.EndRef = end == prev.StartRef ? prev.EndRef : end;
      continue;
    }
    out.push_back(r);
  }
  if (out.size() == 1 && BookOf(out[0].StartRef) == 0) out.clear();
  return out;
}

bool TBookLookups::GetRangesPositions(const TBibleRanges& ranges,
                                      std::vector<std::int32_t>& positions,
                                      bool stopAtFirst) const {
  positions.clear();
  for (const TBibleRange& asked : ranges) {
    TVerseRef start = asked.StartRef;
    // An end without a book means that only the start reference is asked for.
    TVerseRef end = BookOf(asked.EndRef) == 0 ? start : asked.EndRef;
    if (map_.VerseCount() > 0) {
      bool found = false;
      for (std::int32_t j = LowerBoundVerse(start, found); j < map_.VerseCount(); ++j) {
        TVerseRef r = map_.VerseRef(j);
        // The lower bound is clamped to the last record, which may lie before start, so both
        // limits are tested.
        if (r >= start && r <= end) {
          positions.push_back(map_.VersePosition(j));
          if (stopAtFirst) return true;
        }
        if (BookOf(r) > BookOf(end)) break;
      }
    }
    if (map_.RangeCount() > 0) {
      bool found = false;
      std::int32_t g = LowerBoundRange(start, found);
      if (map_.RangeStart(g) > start && g > 0) --g;
      for (std::int32_t j = g; j < map_.RangeCount(); ++j) {
        if (map_.RangeEnd(j) >= start && map_.RangeStart(j) <= end) {
          positions.push_back(map_.RangePosition(j));
          if (stopAtFirst) return true;
        }
      }
    }
  }
  // A position can come from both lists or from several of the ranges asked for, so duplicates are
  // removed. The early returns need no sorting, as they hold a single position.
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return !positions.empty();
}

// ---------------------------------------------------------------------------------------------
// Strong's numbers, names, verse indexes

bool TBookLookups::FindStrongsPositions(std::string_view number,
                                        std::vector<std::int32_t>& positions) const {
  // Positions are added to what the vector already holds, and the result is true whenever it is
  // not empty, so pass an empty one to learn about this number alone.
  std::int32_t n = map_.StrongsCount();
  if (n > 0) {
    TStrongsRecord key = ParseStrongsNumber(number);
    auto smaller = [&](std::int32_t i) {
      TStrongsRecord r = DecodeStrongsRecord(map_.StrongsRecord(i));
      if (r.Number != key.Number) return r.Number < key.Number;
      return static_cast<unsigned char>(r.Suffix) < static_cast<unsigned char>(key.Suffix);
    };
    std::int32_t i = FirstNotSmaller(n, smaller);
    if (i < n) {
      TStrongsRecord r = DecodeStrongsRecord(map_.StrongsRecord(i));
      // The exact number and suffix must exist before anything is collected. After that the suffix
      // is ignored: "H430b" takes the b records and those sorted after them.
      if (r.Number == key.Number && r.Suffix == key.Suffix) {
        for (; i < n; ++i) {
          r = DecodeStrongsRecord(map_.StrongsRecord(i));
          if (r.Number != key.Number) break;
          positions.push_back(r.Position);
        }
      }
    }
  }
  return !positions.empty();
}

TStrongsSectionArray TBookLookups::GetStrongsAt(std::int32_t position) const {
  TStrongsSectionArray out;
  std::int32_t n = map_.StrongsCount();
  if (n == 0) return out;
  std::int32_t page = PageOfPosition(position);
  std::int32_t i = Floor(n, position, [&](std::int32_t k) { return map_.StrongsTablePosition(k); });
  // The floor may lie on an earlier page, or after the position if no record precedes it. If it is
  // off the page, the next record is used, provided that it is on the page.
  if (PageOfPosition(map_.StrongsTablePosition(i)) != page) {
    if (i + 1 >= n || PageOfPosition(map_.StrongsTablePosition(i + 1)) != page) return out;
    ++i;
  }
  std::int32_t at = map_.StrongsTablePosition(i);
  while (i > 0 && map_.StrongsTablePosition(i - 1) == at) --i;
  for (; i < n && map_.StrongsTablePosition(i) == at; ++i)
    out.push_back(map_.StrongsTableRecord(i));
  return out;
}

std::int32_t TBookLookups::LookupName(std::string_view name) const {
  std::int32_t n = map_.NameCount();
  std::int32_t i =
      FirstNotSmaller(n, [&](std::int32_t k) { return CompareNoCase(map_.Name(k), name) < 0; });
  // The search stops at the first name not before the one asked for, so an equal name, if there is
  // one, is here.
  if (i < n && CompareNoCase(map_.Name(i), name) == 0) return map_.NameValue(i);
  return -1;
}

std::int32_t TBookLookups::GetVerseIndex(std::int32_t position) const {
  if (map_.LocationCount() == 0) return -1;
  // The location's byte offset is turned into a record number: offset 21 gives index 3.
  return static_cast<std::int32_t>(map_.LocationRecordOffset(FloorLocation(position)) / 7);
}

TVerseRef TBookLookups::GetVerseReference(std::int32_t verseIndex) const {
  VM_ASSERT(verseIndex >= 0 && verseIndex < map_.VerseCount(), "Assertion failure");
  return map_.VerseRef(verseIndex);
}

}  // namespace vm
