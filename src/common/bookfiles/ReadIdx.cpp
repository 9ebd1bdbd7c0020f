/*
 * Turns a searched word into streams of its occurrences by reading a book's word index in place.
 * Opening an index validates the header, which fixes where the word table starts and, through the
 * stored version, the regime in which words compare. FindWord then binary-searches the table,
 * which must be sorted in that regime's order, and wraps the occurrence bytes of each match in a
 * TOccurrenceBlock. A block decodes its bytes only as it is advanced and shares the reader's view,
 * so it can outlive CloseIndex when the index came from an opener. TOccurrenceList is separate
 * from the reader and keeps single occurrences in sorted order.
 */
#include "common/bookfiles/ReadIdx.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "common/bookfiles/BookFormat.h"
#include "common/bookfiles/BookReadError.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/util/Assertions.h"
#include "common/util/Unicode.h"

namespace vm {

// ---- Word forms ---------------------------------------------------------------------------

TIdxRegime IdxRegimeOfVersion(std::uint32_t versionHigh, std::uint32_t versionLow) {
  const TCompilerVersion v{versionHigh, versionLow};
  if (v.OlderThan(TCompilerVersion::Make(3, 5, 0, 0))) return irByte;
  if (v.OlderThan(TCompilerVersion::Make(8, 0, 0, 0))) return irWide;
  return irUtf8;
}

// Gives the key by which words are ordered and matched, so it has to agree with the order in which
// the index was sorted. "Don't" stays "Don't" in irByte, becomes "Dont" in irWide (apostrophe
// dropped, case kept) and "don't" in irUtf8 (case folded, apostrophe kept). The result can be
// empty, for example for "--" in irWide.
std::u32string IdxCompareForm(std::string_view word, TIdxRegime regime) {
  std::u32string out;
  if (regime != irByte &&
      std::all_of(word.begin(), word.end(), [](char c) { return (c & 0x80) == 0; })) {
    // ASCII: the same result as the Unicode path, without it.
    out.reserve(word.size());
    for (char c : word) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (regime == irWide) {
        if (letter || (c >= '0' && c <= '9')) out.push_back(static_cast<unsigned char>(c));
      } else {
        out.push_back(static_cast<unsigned char>((c >= 'A' && c <= 'Z') ? c + 32 : c));
      }
    }
    return out;
  }
  switch (regime) {
    case irByte:
      out.reserve(word.size());
      // The cast to unsigned char keeps a byte such as 0xE9 at 233; a signed char would otherwise
      // widen to a huge code point and sort after everything else.
      for (char c : word) out.push_back(static_cast<unsigned char>(c));
      return out;
    case irWide:
      for (char32_t c : Utf8ToUtf32(word)) {
        // Final sigma becomes ordinary sigma, so a Greek word compares equal whichever of the two
        // it is written with.
        if (c == 0x03C2) c = 0x03C3;
        if (IsUnicodeLetter(c) || IsUnicodeDigit(c)) out.push_back(c);
      }
      return out;
    case irUtf8:
      // Decomposition has to come first: it splits an accented letter into its base letter and a
      // combining mark, and only then can the mark be dropped.
      for (char32_t c : ToNFD(Utf8ToUtf32(word)))
        if (!IsCombiningMark(c)) out.push_back(ToLowerSimple(c));
      return out;
  }
  return out;
}

int CompareIdxWords(std::string_view a, std::string_view b, TIdxRegime regime) {
  // Both forms are rebuilt on each call, and the sign is taken because compare() promises only a
  // negative, zero or positive result.
  const int c = IdxCompareForm(a, regime).compare(IdxCompareForm(b, regime));
  return (c > 0) - (c < 0);
}

int BoundedEditDistance(std::u32string_view a, std::u32string_view b, int limit) {
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  // Each edit changes the length by at most one, so the length difference is a lower bound on the
  // distance and the table can be skipped.
  if (std::abs(n - m) > limit) return limit + 1;
  // Rows of the optimal-string-alignment distance: two back for the swap.
  std::vector<int> before(m + 1), previous(m + 1), row(m + 1);
  for (int j = 0; j <= m; ++j) previous[j] = j;
  for (int i = 1; i <= n; ++i) {
    row[0] = i;
    int least = row[0];
    for (int j = 1; j <= m; ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      // The three candidates are deleting a[i-1], inserting b[j-1], and keeping or substituting
      // the character. The swap case below adds a fourth: for "form" and "from" at i = 3, j = 3 it
      // takes before[1] = 0 plus 1, giving 1 edit instead of 2.
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        row[j] = std::min(row[j], before[j - 2] + 1);
      least = std::min(least, row[j]);
    }
    // Stopping here is sound even though a swap reaches back two rows: a cell v in the row above
    // puts at most v + 1 in this row, so if everything here exceeds the limit, v + 1 does too.
    if (least > limit) return limit + 1;
    // Rotates the three buffers: the last row becomes "before", the new one becomes "previous",
    // and the oldest is left in "row" to be overwritten. The final row is therefore in "previous",
    // also when a is empty and the loop never ran.
    std::swap(before, previous);
    std::swap(previous, row);
  }
  return std::min(previous[m], limit + 1);
}

// ---- TOccurrenceBlock ---------------------------------------------------------------------

TOccurrenceBlock::TOccurrenceBlock(const std::uint8_t* data, std::int32_t length, TBookID bookID,
                                   std::uint8_t kinds, std::int32_t volume,
                                   std::int32_t minPosition, std::int32_t maxPosition,
                                   std::shared_ptr<const void> keepAlive,
                                   std::shared_ptr<const std::string> fileName)
    : Data(data),
      Length(length),
      BookID(bookID),
      Kinds(kinds),
      MinPosition(minPosition),
      MaxPosition(maxPosition),
      KeepAlive(std::move(keepAlive)),
      FileName(std::move(fileName)) {
  // The volume is stored in the signed 8-bit Index field, hence the range. The check must precede
  // Reset, which computes End from Length and decodes at once, so that constructing a block over
  // damaged bytes can already raise.
  if (length < 0 || volume < -128 || volume > 127) throw std::out_of_range("Range check error");
  Current.Kind = 1;
  Current.Index = static_cast<std::int8_t>(volume);
  Reset();
}

// Rewinds and decodes up to the first accepted occurrence. Position has to return to 0 because
// positions are stored as differences from the one before. AtFirst records that this occurrence is
// decoded but not yet handed out by GetNext; it stays false for a list with nothing to accept.
void TOccurrenceBlock::Reset() {
  InGroup = false;
  Cur = Data;
  End = Data + Length;
  Ended = false;
  Marked = false;
  Current.Position = 0;
  Current.WordIndex = 0;
  Advance();
  AtFirst = !Ended;
}

void TOccurrenceBlock::Damaged(const char* what) const {
  const std::string name = FileName && !FileName->empty() ? *FileName + " " : std::string();
  throw EBookReadError(kBookReadDamaged, "The word index " + name + "is damaged: " + what);
}

std::uint8_t TOccurrenceBlock::NextByte() {
  if (Cur >= End) Damaged("an occurrence list ends inside an occurrence");
  return *Cur++;
}

// Decodes one occurrence, accepted or not, into Current and Marked. Outside a group it reads a
// position difference and then a word index; inside a group the position is shared and only word
// index differences follow. The bytes 10, 254, 3, 4, 254, 2, 7 give (10, 3), (10, 7) and (12, 7):
// the first 254 opens a group at position 10, the second closes it, and 2 is added to the
// position.
void TOccurrenceBlock::DecodeOne() {
  // In this place 254 closes the group. It must be consumed before the position is read, where the
  // same value announces a three-byte difference.
  if (InGroup && Cur < End && *Cur == 254) {
    InGroup = false;
    ++Cur;
  }
  if (!InGroup) {
    std::uint32_t delta = NextByte();
    // A difference is normally one byte. 253 announces two bytes and 254 three, low byte first, so
    // 253, 44, 1 means 300.
    if (delta == 253) {
      delta = NextByte();
      delta |= std::uint32_t(NextByte()) << 8;
    } else if (delta == 254) {
      delta = NextByte();
      delta |= std::uint32_t(NextByte()) << 8;
      delta |= std::uint32_t(NextByte()) << 16;
    }
    // Added in 64 bits so that an overflow can be detected instead of wrapping. As differences are
    // unsigned, positions never decrease along the list, which SeekTo depends on.
    const std::int64_t position = std::int64_t(Current.Position) + delta;
    if (position > std::numeric_limits<std::int32_t>::max())
      Damaged("an occurrence position is out of range");
    Current.Position = static_cast<std::int32_t>(position);
  }
  Marked = false;
  std::uint32_t high = 0;
  // Reads prefix bytes until the low part of the word index, a value of 0 to 252, comes up. 255
  // sets the mark, 254 opens a group, and 253 supplies a high part in units of 253: 253, 1, 5
  // gives 1 * 253 + 5 = 258.
  for (;;) {
    if (Cur >= End) NextByte();  // raises: the word byte is missing
    const std::uint8_t b = *Cur;
    if (b == 253) {
      ++Cur;
      high = std::uint32_t(NextByte()) * 253;
    } else if (b == 254) {
      ++Cur;
      if (InGroup) Damaged("a group of occurrences starts inside another");
      InGroup = true;
      // Starting from 0 makes the first word index of a group absolute, while the later ones add
      // to their predecessor.
      Current.WordIndex = 0;
    } else if (b == 255) {
      ++Cur;
      Marked = true;
    } else {
      break;
    }
  }
  std::uint32_t word = high + NextByte();
  if (InGroup) word += Current.WordIndex;
  Current.WordIndex = static_cast<std::uint16_t>(word);
}

// Tests the record in Current against the filters without moving. The mark selects one bit, and
// the record passes only if Kinds contains that bit and the position lies within both limits,
// which are inclusive.
bool TOccurrenceBlock::IsRejected() {
  const std::uint8_t state = Marked ? okMarked : okUnmarked;
  return (Kinds & state) == 0 || Current.Position < MinPosition || Current.Position > MaxPosition;
}

// Steps over rejected records until one is accepted or the bytes run out. At the end Current still
// holds the last record decoded, which may be a rejected one.
bool TOccurrenceBlock::Advance() {
  for (;;) {
    if (Cur >= End) {
      Ended = true;
      return false;
    }
    DecodeOne();
    if (!IsRejected()) return true;
  }
}

bool TOccurrenceBlock::GetCurrent(TOccurrence& occ) {
  while (IsRejected() && !Ended) Advance();
  occ = Current;
  return IsRejected();
}

bool TOccurrenceBlock::GetNext(TOccurrence& occ) {
  bool result;
  // Reset has already decoded the first accepted occurrence, so the first call must not advance or
  // that occurrence would be lost.
  if (AtFirst) {
    AtFirst = false;
    result = true;
  } else {
    result = Advance();
  }
  GetCurrent(occ);
  return result;
}

// Walks forward only; to reach an earlier place, call Reset first. With wordIndex -1 the walk
// stops at the first accepted occurrence of the position, since no unsigned word index is below
// -1.
bool TOccurrenceBlock::SeekTo(std::int32_t position, std::int32_t wordIndex) {
  TOccurrence occ;
  GetCurrent(occ);
  auto before = [&] {
    return Current.Position < position ||
           (Current.Position == position && std::int32_t(Current.WordIndex) < wordIndex);
  };
  while (before() && GetNext(occ)) {
  }
  return Current.Position == position && (wordIndex == -1 || Current.WordIndex == wordIndex);
}

// ---- TIDXReader ---------------------------------------------------------------------------

namespace {
constexpr std::uint64_t kHeaderSize = 26;  // through Section[0]
}

TIDXReader::TIDXReader(std::int32_t volumeBookNumber) : VolumeBookNumber(volumeBookNumber) {}

TIDXReader::~TIDXReader() {
  if (View && Opener) CloseIndex(true);
}

void TIDXReader::Damaged(const std::string& what) const {
  throw EBookReadError(kBookReadDamaged, "The word index " + FileName + " is damaged: " + what);
}

// The offset is 64 bits wide, so sums of 32-bit values read from the file cannot wrap round and
// slip past the bounds check.
std::uint32_t TIDXReader::U32(std::uint64_t offset) const {
  if (offset + 4 > Size) Damaged("a field lies outside the file");
  return LoadU32(Base + offset);
}

bool TIDXReader::OpenIndex(const std::string& fileName, std::shared_ptr<IFileOpener> opener) {
  // The old index has to be closed before Opener and FileName are replaced, because CloseIndex
  // uses both to release the old file.
  CloseIndex(true);
  Opener = std::move(opener);
  FileName = fileName;
  SharedName = std::make_shared<const std::string>(FileName);
  std::shared_ptr<TMemoryMappedObject> mapped = Opener->Open(fileName);
  View = mapped;
  Base = mapped->Memory();
  Size = mapped->Size();
  try {
    Attach();
  } catch (...) {
    // Gives the file back to the opener when the header or table is rejected, so that a failed
    // open leaves no index attached.
    CloseIndex(true);
    throw;
  }
  return Utf8;
}

bool TIDXReader::OpenIndexData(std::string_view bytes) {
  CloseIndex(true);
  Opener = nullptr;
  FileName = "(in memory)";
  SharedName = std::make_shared<const std::string>(FileName);
  // With no view there is nothing for blocks to keep alive, and CloseIndex has no file to release.
  View = nullptr;
  Base = reinterpret_cast<const std::uint8_t*>(bytes.data());
  Size = bytes.size();
  try {
    Attach();
  } catch (...) {
    Base = nullptr;
    throw;
  }
  return Utf8;
}

// Reads the fixed header fields and locates the word table. Section is the base for the offsets in
// the table, and its first field, l, says how far on the word count lies. The table follows the
// count with 8 bytes per word, a text offset and an occurrence offset, and ends with one 4-byte
// field closing the last text; for 2 words that is 20 bytes.
void TIDXReader::Attach() {
  if (Base == nullptr || Size < kHeaderSize) Damaged("the header is incomplete");
  HeaderID = {static_cast<std::int32_t>(U32(0)), static_cast<std::int32_t>(U32(4))};
  versionHigh_ = U32(9);
  versionLow_ = U32(13);
  const TIdxRegime regime = IdxRegimeOfVersion(versionHigh_, versionLow_);
  Wide = regime != irByte;
  Utf8 = regime == irUtf8;
  Section = U32(22);
  const std::uint64_t l = U32(Section);
  // The field l itself takes the first 4 bytes of the section, so a smaller value would place the
  // count on top of it.
  if (l < 4) Damaged("the word list's count offset is too small");
  Count = U32(Section + l);
  TableStart = Section + l + 4;
  if (TableStart + 8 * std::uint64_t(Count) + 4 > Size) Damaged("the word table is truncated");
}

void TIDXReader::RequireRegimeOf(std::uint32_t bookVersionHigh,
                                 std::uint32_t bookVersionLow) const {
  // Only the regimes have to agree, not the versions: 3.5 and 7.0 go together because both give
  // irWide. Call this after opening, since the regime comes from the header.
  if (IdxRegimeOfVersion(bookVersionHigh, bookVersionLow) == Regime()) return;
  const TCompilerVersion index{versionHigh_, versionLow_}, book{bookVersionHigh, bookVersionLow};
  Damaged("its version " + index.ToString() + " does not go with the book's version " +
          book.ToString());
}

void TIDXReader::CloseIndex(bool releaseFile) {
  const bool wasOpen = View != nullptr;
  // Runs while View is still set, as the reader's hold on the mapping is dropped just after. A
  // second call finds View empty and does not close the file again.
  if (wasOpen && releaseFile && Opener) Opener->Close(FileName);
  View.reset();
  Base = nullptr;
  Size = 0;
  Count = 0;
}

// Utf8 is tested first because Wide is also true for an irUtf8 index.
TIdxRegime TIDXReader::Regime() const { return Utf8 ? irUtf8 : Wide ? irWide : irByte; }

std::string_view TIDXReader::WordText(std::uint32_t i) const {
  const std::uint64_t entry = TableStart + 8 * std::uint64_t(i);
  const std::uint64_t start = U32(entry);
  // A word's text ends where the next one begins. For the last word this is the closing field
  // behind the table, so no length is stored. The view returned points into the index bytes and is
  // good only as long as they are.
  const std::uint64_t end = U32(i + 1 < Count ? entry + 8 : TableStart + 8 * std::uint64_t(Count));
  if (start > end || Section + end > Size) Damaged("a word's text lies outside the file");
  return {reinterpret_cast<const char*>(Base + Section + start), end - start};
}

std::string_view TIDXReader::OccurrenceBytes(std::uint32_t i) const {
  const std::uint64_t entry = TableStart + 8 * std::uint64_t(i);
  const std::uint64_t start = Section + U32(entry + 4);
  // Unlike the texts, the occurrence lists have no closing offset: the last one runs to the end of
  // the file. The INT32_MAX limit is there because a block takes its length as a signed 32-bit
  // number.
  const std::uint64_t end = i + 1 < Count ? Section + U32(entry + 12) : Size;
  if (start > end || end > Size || end - start > std::uint64_t(INT32_MAX))
    Damaged("a word's occurrence list lies outside the file");
  return {reinterpret_cast<const char*>(Base + start), end - start};
}

std::string_view TIDXReader::StoredWord(std::int32_t i) const {
  VM_ASSERT(Base != nullptr && i >= 0 && std::uint32_t(i) < Count, "Word number out of range");
  return WordText(static_cast<std::uint32_t>(i));
}

// Scans the whole table, so the cost grows with the number of words, and returns matches in table
// order, not by distance. Occurrences are counted only for words that pass the distance test,
// since counting decodes the entire list.
std::vector<TSimilarWord> TIDXReader::SimilarWords(std::string_view word, int maxEdits) const {
  std::vector<TSimilarWord> found;
  if (Base == nullptr) return found;
  const TIdxRegime regime = Regime();
  auto form = [regime](std::string_view s) {
    return regime == irByte ? std::u32string(s.begin(), s.end()) : IdxCompareForm(s, regime);
  };
  const std::u32string wanted = form(word);
  if (wanted.empty()) return found;
  for (std::uint32_t i = 0; i < Count; ++i) {
    const std::string_view stored = WordText(i);
    if (stored.empty() || stored.front() == '<') continue;
    const std::u32string storedForm = form(stored);
    const int distance = BoundedEditDistance(storedForm, wanted, maxEdits);
    if (distance == 0 || distance > maxEdits) continue;
    const std::string_view bytes = OccurrenceBytes(i);
    // Uses the full position range and both mark states, so the count ignores the reader's
    // MinPosition and MaxPosition.
    TOccurrenceBlock block(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           static_cast<std::int32_t>(bytes.size()), HeaderID, okAll, 0, 0,
                           2147483647, View, SharedName);
    std::int64_t count = 0;
    for (TOccurrence occ; block.GetNext(occ);) ++count;
    found.push_back(
        {regime == irByte ? std::string(stored) : Utf32ToUtf8(storedForm), count, distance});
  }
  return found;
}

// Tells whether stored word i sorts before (-1), at (0) or after (1) the sought text. With a
// wildcard, a stored word that begins with the prefix counts as equal: "lord" against "lor" gives
// 0, but 1 without the wildcard. A stored word shorter than the prefix sorts before it in either
// case.
int TIDXReader::CompareWithPrefix(std::uint32_t i, const std::u32string& prefixForm,
                                  std::string_view prefixRaw, bool wildcard) const {
  const std::string_view stored = WordText(i);
  const std::u32string form = Wide ? IdxCompareForm(stored, Regime()) : std::u32string();
  const std::size_t n = Wide ? form.size() : stored.size();
  const std::size_t p = Wide ? prefixForm.size() : prefixRaw.size();
  const std::size_t m = (wildcard && n >= p) ? p : n;
  const std::size_t k = std::min(m, p);
  for (std::size_t j = 0; j < k; ++j) {
    const char32_t a = Wide ? form[j] : static_cast<unsigned char>(stored[j]);
    const char32_t b = Wide ? prefixForm[j] : static_cast<unsigned char>(prefixRaw[j]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (!wildcard || n < p) return (n > p) - (n < p);
  return 0;
}

bool TIDXReader::WordListed(std::string_view word, std::int32_t volume) {
  TIStaticOccurrencesArray blocks;
  FindWord(word, okAll, blocks, volume);
  // A miss can come back as a single null element, so the size alone does not answer the question.
  return blocks.size() > 1 || (blocks.size() == 1 && blocks[0] != nullptr);
}

// The wildcard's end test for a stored word that begins with the prefix. An 8-bit index compares
// the raw bytes, case-sensitive, as it sorts; the others compare the forms they sort by, so that
// "*ord" finds "LORD" as "lord*" does.
bool TIDXReader::EndsWithSuffix(std::string_view stored, std::string_view prefix,
                                std::string_view suffix, const std::u32string& prefixForm,
                                const std::u32string& suffixForm) const {
  // The length test keeps prefix and suffix from sharing characters: "aba" does not match "ab*ba",
  // as 3 is less than 2 + 2. The prefix itself is not checked here; FindWord has done that through
  // CompareWithPrefix.
  if (!Wide)
    return stored.size() >= prefix.size() + suffix.size() &&
           stored.substr(stored.size() - suffix.size()) == suffix;
  const std::u32string form = IdxCompareForm(stored, Regime());
  return form.size() >= prefixForm.size() + suffixForm.size() &&
         form.compare(form.size() - suffixForm.size(), suffixForm.size(), suffixForm) == 0;
}

bool IdxWordMatches(std::string_view stored, std::string_view word, TIdxRegime regime) {
  auto form = [regime](std::string_view s) {
    return regime == irByte ? std::u32string(s.begin(), s.end()) : IdxCompareForm(s, regime);
  };
  // Only the first "*" splits the word, as in FindWord; the two must stay in step.
  const std::size_t star = word.find('*');
  if (star == std::string_view::npos) return form(stored) == form(word);
  const std::string_view prefix = word.substr(0, star), suffix = word.substr(star + 1);
  if (regime == irByte)
    return stored.size() >= prefix.size() + suffix.size() && stored.starts_with(prefix) &&
           stored.ends_with(suffix);
  const std::u32string s = form(stored), p = form(prefix), e = form(suffix);
  return s.size() >= p.size() + e.size() && s.compare(0, p.size(), p) == 0 &&
         s.compare(s.size() - e.size(), e.size(), e) == 0;
}

void TIDXReader::FindWord(std::string_view word, std::uint8_t kinds,
                          TIStaticOccurrencesArray& blocks, std::int32_t volume) {
  if (volume < -128 || volume > 127) throw std::out_of_range("Range check error");
  blocks.clear();
  const std::size_t star = word.find('*');
  const bool wildcard = star != std::string_view::npos;
  const std::string_view prefix = word.substr(0, star);
  const std::string_view suffix = wildcard ? word.substr(star + 1) : std::string_view();
  if (Base == nullptr || Count == 0) {
    blocks.push_back(nullptr);
    return;
  }
  const std::u32string prefixForm = Wide ? IdxCompareForm(prefix, Regime()) : std::u32string();

  // Signed 64-bit bounds let hi drop to -1 when the sought word sorts before the whole table, and
  // hold any 32-bit count.
  std::int64_t lo = 0, hi = std::int64_t(Count) - 1;
  bool found = false;
  while (lo <= hi) {
    const std::int64_t mid = (lo + hi) / 2;
    const int c = CompareWithPrefix(static_cast<std::uint32_t>(mid), prefixForm, prefix, wildcard);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // The search continues to the left even after a match, so lo ends at the first of several
      // matching neighbours. An exact 8-bit search needs just one entry and stops at once.
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (!wildcard && !Wide) {
          lo = mid;
          break;
        }
      }
    }
  }
  if (!found) {
    blocks.push_back(nullptr);
    return;
  }
  // The identifier and the position limits are copied into each block, so MinPosition and
  // MaxPosition must be set before the search; later changes do not reach existing blocks.
  const TBookID id = VolumeBookNumber >= 0 ? TBookID{-1, VolumeBookNumber} : HeaderID;
  const std::u32string suffixForm = Wide ? IdxCompareForm(suffix, Regime()) : std::u32string();
  std::uint32_t i = static_cast<std::uint32_t>(lo);
  for (;;) {
    const std::string_view stored = WordText(i);
    const bool skip = wildcard && !EndsWithSuffix(stored, prefix, suffix, prefixForm, suffixForm);
    if (!skip) {
      const std::string_view bytes = OccurrenceBytes(i);
      blocks.push_back(
          std::make_shared<TOccurrenceBlock>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             static_cast<std::int32_t>(bytes.size()), id, kinds,
                                             volume, MinPosition, MaxPosition, View, SharedName));
    }
    ++i;
    // Matches are adjacent in the sorted table, so the walk ends at the first entry that differs.
    // Exact searches outside irByte walk on too, because different spellings can share one form,
    // such as "Don't" and "Dont" in irWide.
    if (!(wildcard || Wide) || i >= Count ||
        CompareWithPrefix(i, prefixForm, prefix, wildcard) != 0)
      break;
  }
}

// ---- TOccurrenceList ----------------------------------------------------------------------

namespace {
// Index and Data take no part in the order, so records that differ only in volume compare as
// equal.
int CompareOccurrences(const TOccurrence& a, const TOccurrence& b) {
  if (a.Position != b.Position) return a.Position < b.Position ? -1 : 1;
  if (a.WordIndex != b.WordIndex) return a.WordIndex < b.WordIndex ? -1 : 1;
  if (a.Kind != b.Kind) return a.Kind < b.Kind ? -1 : 1;
  return 0;
}
}  // namespace

TOccurrenceList::TOccurrenceList(TBookID bookID)
    : BookID(bookID), Items(0, CompareOccurrences, dupAccept) {}

bool TOccurrenceList::AddRecord(const TOccurrence& occ) {
  // The array accepts duplicates, as kinds 0 and 2 need, so for the other kinds an equal record
  // has to be looked for before adding.
  if (occ.Kind != 0 && occ.Kind != 2) {
    std::int32_t index;
    if (Items.Find(occ, index)) return false;
  }
  return Items.Add(occ);
}

bool TOccurrenceList::AddOccurrence(std::int32_t position, std::uint16_t wordIndex,
                                    std::uint8_t kind) {
  TOccurrence occ;
  occ.Position = position;
  occ.WordIndex = wordIndex;
  occ.Kind = kind;
  return AddRecord(occ);
}

bool TOccurrenceList::AddList(const TOccurrenceList& other) {
  // A refused record does not stop the loop; the remaining ones are still added.
  bool all = true;
  for (std::int32_t i = 0; i < other.GetCount(); ++i)
    if (!AddRecord(*other.GetItem(i))) all = false;
  return all;
}

const TOccurrence* TOccurrenceList::GetItem(std::int32_t index) const {
  return static_cast<const TOccurrence*>(Items.GetItemPtr(index));
}

// Changing Position, WordIndex or Kind through this pointer can break the sorted order that Find
// and Add work with, as nothing here sorts again.
TOccurrence* TOccurrenceList::GetItem(std::int32_t index) {
  return static_cast<TOccurrence*>(Items.GetItemPtr(index));
}

}  // namespace vm
