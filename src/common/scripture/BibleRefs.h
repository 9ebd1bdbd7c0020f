// The scripture-reference parser: finds "John 3:16-18", "1 Cor. 13", "vv. 4 and 7" in text.
// Text is Windows-1252 bytes (150 en dash, 151 em dash); formatting back to text is
// FormatVerseRef / FormatVerseRange of BibleUtils.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/scripture/BibleUtils.h"

namespace vm {

// The parser's option bits.
using TRefParseOptions = std::uint16_t;
// A reference may lack a book (and chapter) and take it from context; lower-case book names
// count; incomplete name prefixes are taken as the book at once.
inline constexpr TRefParseOptions roRelative = 0x0001;
// "3.16" is not chapter and verse unless a book is already set.
inline constexpr TRefParseOptions roNoBareDecimals = 0x0002;
// Only the blank separates tokens; CR and LF are tokens of their own.
inline constexpr TRefParseOptions roSpaceOnly = 0x0004;
// Not read by the parser: tells the word scanner to push and pop ranges at "(" and ")".
inline constexpr TRefParseOptions roParentheses = 0x0008;
// A start without a chapter may take a range end.
inline constexpr TRefParseOptions roBookRanges = 0x0010;
// The reference must begin at the start: the parse stops after two tokens or at "(".
inline constexpr TRefParseOptions roAnchored = 0x0020;
// "ch", "chap", "chapter" and the like mark a chapter number.
inline constexpr TRefParseOptions roChapterWords = 0x0040;
// A whole lower-case book name counts as a book.
inline constexpr TRefParseOptions roLowerCaseBooks = 0x0080;
// A finished reference needs a book and a chapter or a book name that is not a common word;
// "Psalm 151" is not read as Psalms.
inline constexpr TRefParseOptions roStrict = 0x0100;
// A book name that is a common word is dropped even with a chapter.
inline constexpr TRefParseOptions roDropCommonWords = 0x0200;

// The options FindBibleRefInText passes (roRelative, roBookRanges, roChapterWords).
inline constexpr TRefParseOptions kFindRefOptions = 0x0051;

enum TRefPart { rpBook = 0, rpChapter = 1, rpVerse = 2 };

enum TRefToken {
  rtBlank = 0,
  rtWord = 1,
  rtComma = 2,
  rtRange = 3,
  rtNumber = 4,
  rtChapterWord = 6,
  rtVerseWord = 7
};

// The caller's parse record: value-initialise it before the first call, then pass the same
// record to successive calls so that ", 18" or "; 4" continue the previous reference.
struct TBibleRef {
  TBibleRanges Ranges;        // stack of saved ranges (PushRange / PopRange)
  TVerseRef StartRef = 0;     // start of the last reference found; before a call, the context
  TVerseRef EndRef = 0;       // end of the last reference found, 0 for a single place
  std::int32_t MatchLen = 0;  // length in bytes of the matched text
  const char* MatchStart = nullptr;  // start of the match (or resume point) in the caller's buffer
  TVerseRef ContextOverride = 0;     // when its book is set, the start after PushRange
  TVerseRef SavedStart = 0;          // written by PopRange when asked to keep the restored start
};

// Finds one reference (a place or a range) starting at or after buffer[start]. The parser reads
// only buffer (never before its first or past its last byte); a NUL byte also ends the text.
// On success fills ref.StartRef, EndRef, MatchStart, MatchLen and returns true. On failure
// returns false with MatchLen 0 and MatchStart (inside buffer) where a caller may resume.
// No reported range ends before its start or names a chapter beyond its book's last: such an
// end is dropped ("Jer 33-11" reads as Jer 33:11), such a start is not reported ("Mark 17").
bool ParseBibleRef(std::string_view buffer, std::size_t start, TBibleRef& ref,
                   TRefParseOptions options);
// The same from the first byte of text, with nothing before it.
bool ParseBibleRef(std::string_view text, TBibleRef& ref, TRefParseOptions options);

// One reference found by ScanBibleRefs: byte offset and length of the match in the text.
struct TRefMatch {
  std::size_t Offset = 0;
  std::size_t Length = 0;
  TVerseRef StartRef = 0;
  TVerseRef EndRef = 0;
  friend bool operator==(const TRefMatch&, const TRefMatch&) = default;
};

// Every reference in text, by repeated ParseBibleRef calls with one record whose StartRef is
// defaultRef: after a match the next call starts after it and the blanks (TAB, LF, CR, space)
// that follow; after a failure at the resume point the parser left (one byte on when that makes
// no progress). "John 3:16, 18; 4" gives John 3:16, John 3:18 and John 4.
std::vector<TRefMatch> ScanBibleRefs(std::string_view text, TRefParseOptions options,
                                     TVerseRef defaultRef = NullVerseRef);

// Parses a typed reference with roRelative, taking missing parts from defaultRef:
// StrToVerseRef("3:16", John 1:1) is John 3:16. Returns NullVerseRef when nothing is found.
TVerseRef StrToVerseRef(std::string_view text, TVerseRef defaultRef);
TVerseRef StrToVerseRef(std::string_view text);

// The first reference in text (with versesOnly, the first with a verse) into range; range is
// (0, 0) when there is none. Returns whether a reference was copied.
bool FindBibleRefInText(std::string_view text, TVerseRef defaultRef, bool versesOnly,
                        TBibleRange& range);

// Saves (StartRef, EndRef) on ref.Ranges; the new StartRef is ContextOverride, SavedStart,
// EndRef or StartRef (the first with a book, resp. chapter), and EndRef becomes 0.
void PushRange(TBibleRef& ref);
// Restores the last saved range (and with keepStart copies it to SavedStart); false when the
// stack is empty.
bool PopRange(TBibleRef& ref, bool keepStart);

// Classifies a token: blank, number, comma, range ("-", dashes, "through"), chapter or verse
// word ("ch.", "vv."; "and" in a continuation), else a word. continuation and contextRef are
// the parse's state.
TRefToken GetTokenType(std::string_view token, bool continuation, TVerseRef contextRef,
                       TRefParseOptions options);

// The number of a field: "16" -> 16, "16a" -> 16, "16ff" -> 16, "3." -> 3; 0 when it does not
// start with 1-9 or is not a number.
int NumberValue(std::string_view field);

// "IV" -> "4", "II" -> "2", "First".."Fourth" -> "1".."4" (exact case); otherwise "0".
std::string NumberWordValue(std::string_view word);

}  // namespace vm
