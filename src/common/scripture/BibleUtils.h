// The 84-book table, the packed scripture reference and the verse counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// Book in bits 16-23, chapter in bits 8-15, verse in bits 0-7; 0 is no reference.
using TVerseRef = std::uint32_t;
inline constexpr TVerseRef NullVerseRef = 0;

// StartRef then EndRef; an EndRef of 0 means the single place StartRef.
struct TBibleRange {
  TVerseRef StartRef = 0;
  TVerseRef EndRef = 0;
  friend bool operator==(const TBibleRange&, const TBibleRange&) = default;
};
using TBibleRanges = std::vector<TBibleRange>;

// Books 1-39 Old Testament, 40-66 New Testament, 67-84 deuterocanonical books.
inline constexpr int kBookCount = 84;
// Not a book: the number LookupBookName gives for a recognised work outside the Bible.
inline constexpr int kNonBibleBook = 85;

// The three name columns of the book table.
enum TBookNameStyle { bnsFull = 0, bnsAbbrev = 1, bnsShort = 2 };

// Verse counts of one book: element c-1 holds the number of verses of chapter c.
using TChapterArray = std::vector<std::uint8_t>;

// A reference as stored in files: the low three bytes (verse, chapter, book) of a TVerseRef.
struct TPackedVerseRef {
  std::uint8_t Verse = 0;
  std::uint8_t Chapter = 0;
  std::uint8_t Book = 0;
};
static_assert(sizeof(TPackedVerseRef) == 3);

// Parts of a TVerseRef.
constexpr int RefBook(TVerseRef ref) { return static_cast<int>((ref >> 16) & 0xFF); }
constexpr int RefChapter(TVerseRef ref) { return static_cast<int>((ref >> 8) & 0xFF); }
constexpr int RefVerse(TVerseRef ref) { return static_cast<int>(ref & 0xFF); }

// Conversions between the 3-byte stored form and TVerseRef (top byte 0).
constexpr TVerseRef UnpackVerseRef(TPackedVerseRef p) {
  return (TVerseRef(p.Book) << 16) | (TVerseRef(p.Chapter) << 8) | p.Verse;
}
constexpr TPackedVerseRef PackVerseRef(TVerseRef ref) {
  return {std::uint8_t(ref & 0xFF), std::uint8_t((ref >> 8) & 0xFF),
          std::uint8_t((ref >> 16) & 0xFF)};
}

// Chapters of book 1-84; asserts "Book out of range" otherwise.
int GetChapterCount(int book);

// Verses of chapter 1..GetChapterCount(book) of book 1-84 (GetVerseCount(19, 119) == 176).
// Asserts "Book out of range" / "Chapter out of range"; chapter 0 throws std::out_of_range.
int GetVerseCount(int book, int chapter);

// Fills the verse-count tables from the embedded VERSECOUNTS block; GetVerseCount calls it on
// first use. Idempotent and safe to call from several threads.
void LoadVerseCounts();

// The embedded VERSECOUNTS block: 1388 bytes, one per chapter, books 1-84 in order, except that
// book 69 contributes chapters 10-16 only and book 73 chapter 6 only.
std::span<const std::uint8_t> VerseCountsBlock();

// Decodes a VERSECOUNTS block into 84 arrays (index book-1) by the rules above: book 69 takes
// chapters 1-9 from book 17, book 73 chapters 1-5 are 0. Counts past the end of a short block
// stay 0. Returns the number of bytes consumed.
std::size_t ReadVerseCounts(std::span<const std::uint8_t> block,
                            std::array<TChapterArray, kBookCount>& counts);

// Packs a reference; each part must be 0-255 (std::out_of_range otherwise).
// MakeVerseRef(43, 3, 16) == 0x2B0310.
TVerseRef MakeVerseRef(int book, int chapter, int verse);

// The reference with its top byte cleared: ref & 0xFFFFFF.
constexpr int VerseRefKey(TVerseRef ref) { return static_cast<int>(ref & 0xFFFFFF); }

// key(a) - key(b): negative, zero or positive.
int CompareVerseRefs(TVerseRef a, TVerseRef b);
int CompareVerseRefs(TPackedVerseRef a, TPackedVerseRef b);

// Where ref lies relative to the range start..end (an end verse of 0 counts as 255, the whole
// chapter): > 0 before the start, 0 at the start or inside, < 0 after the end.
int CompareRangeToRef(TPackedVerseRef start, TPackedVerseRef end, TVerseRef ref);
int CompareRangeToRef(const TBibleRange& range, TVerseRef ref);

// True when either end of one range lies within the other (by key, ends inclusive).
bool RangesOverlap(const TBibleRange& r1, const TBibleRange& r2);

// True when the book byte of ref is outside 1-84.
bool IsNotBibleBook(TVerseRef ref);

// The book's name in the given style ("John", "John", "Jn"); asserts
// "GetBibleName: out of range" for a book outside 1-84. An unknown style gives "".
std::string GetBibleName(int book, TBookNameStyle style);

// "John 3:16"; a zero chapter drops chapter and verse, a zero verse the verse. Book 81 (Psalm 151)
// has no chapter number except in bnsShort. With omitBook the text starts at the blank
// (" 3:16"). Asserts "Assertion failure" when the book byte is 0.
std::string FormatVerseRef(TVerseRef ref, TBookNameStyle style = bnsFull, bool omitBook = false);

// "John 3:16-18", "John 3:16-4:2", "Genesis 1-Exodus 2"; an EndRef of 0 or equal to the start
// gives the start alone.
std::string FormatVerseRange(const TBibleRange& range, TBookNameStyle style = bnsFull,
                             bool omitBook = false);

// Looks up a typed book name (blanks and one trailing "." ignored, case-insensitive):
// "Gen." -> 1, "1 Jn" -> 62. Number words ("first") give 0, works outside the Bible 85. In partial
// mode a prefix matches too, and a prefix too short to be sure gives the negated book
// ("Phi" -> -50). Returns false (book unchanged) when nothing matches.
bool LookupBookName(std::string_view name, int& book, bool partial = false);
// LookupBookName of the name first + second, without building it ("1" "John" -> 62).
bool LookupBookName(std::string_view first, std::string_view second, int& book,
                    bool partial = false);

// The characters of the accepted names as small codes, for quick tests before a lookup: names
// consist of ASCII letters, digits and "(", ")", "-", "."; these get 1-40 (a capital the code of
// its small letter, as the lookup lower-cases), every other byte 0, which no name has.
inline constexpr std::array<std::uint8_t, 256> kBookNameCharCodes = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = t[c - 'a' + 'A'] = std::uint8_t(c - 'a' + 1);
  for (int c = '0'; c <= '9'; ++c) t[c] = std::uint8_t(c - '0' + 27);
  t['('] = 37;
  t[')'] = 38;
  t['-'] = 39;
  t['.'] = 40;
  return t;
}();
constexpr int BookNameCharCode(char c) { return kBookNameCharCodes[static_cast<unsigned char>(c)]; }

// Whether name (blanks and one trailing "." ignored) is in the case-sensitive list of ordinary
// words that look like book names ("Job", "Acts", "the").
bool IsCommonWord(std::string_view name);
// The same for the short list of lower-case words ("is", "number", "re", "song", "to").
bool IsCommonLowerWord(std::string_view name);

// One row of the accepted-names table (sorted by byte value of Name).
struct TBibleAbbrev {
  std::string_view Name;  // lower case, no blanks
  int Book;               // 0 number word, 1-84 book, 85 work outside the Bible
  std::uint8_t MinLen;    // 0: whole name only; n: any prefix of n or more characters
};
// The 187 accepted names.
std::span<const TBibleAbbrev> BibleAbbrevs();

}  // namespace vm
