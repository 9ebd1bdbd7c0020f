// The word scanner: walks the HTML text of a book page and numbers its words exactly as the
// book's word index does, so that an occurrence (position, word number) can be found in the
// HTML. It also notices sentence starts, scripture references (through the reference parser)
// and Strong's numbers. Beside it: the HTML entity table and the small text recognisers.
//
// Text is bytes in the book's encoding. Only ASCII letters and digits, the apostrophe and
// entities make words; bytes above 127 are not word characters. Every function here reads only
// inside the text it is given (a std::string_view holding the cursor) and treats its end, like a
// NUL byte, as the end of the text; none of them ever fails on malformed HTML.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookfiles/StrongsTypes.h"
#include "common/scripture/BibleRefs.h"

namespace vm {

// ---- Entities -----------------------------------------------------------------------------

struct TDIHtmlEntity {
  const char* Name;
  std::int32_t Code;
};

// The 252 named entities of HTML 4.01 plus "apos", sorted by name in byte order.
std::span<const TDIHtmlEntity> HtmlEntities();
// The code of a named entity (exact case: "eacute" -> 233), or 0.
std::int32_t LookupEntity(std::string_view name);
// Decodes the entity at cursor (which is at "&") and moves past it ("&#233;", "&#xE9;",
// "&eacute;"; a following ";" is taken). Unknown names give 0 and leave cursor after "&".
std::int32_t DecodeEntity(std::string_view text, const char*& cursor);
// Appends the UTF-8 of the entity at cursor (which is at "&") and moves past it; an entity that
// cannot be read is kept as its "&", cursor after that.
void AppendDecodedEntity(std::string_view text, const char*& cursor, std::string& out);
// A letter, combining mark or decimal digit (Lu Ll Lt Lm Lo Mn Mc Me Nd).
bool IsWordCodePoint(std::int32_t code);

// ---- Words --------------------------------------------------------------------------------

// Moves cursor over one word of 8-bit text: letters, digits, apostrophes ("1,000" is one word);
// trailing apostrophes are given back unless apostropheRule.
void ReadWord(std::string_view text, const char*& cursor, bool apostropheRule);
// Moves cursor over one word with entity decoding and returns its text: ASCII as written, or,
// with any character from 128 up, lower-cased, NFKD and UTF-8 ("caf&eacute;" -> "cafe\u0301").
// Words keep their first 255 characters; the rest is passed over as part of the word.
void ReadEntityWord(std::string_view text, const char*& cursor, std::string& word);
// Moves cursor to the start of the next word, over tags and over entities that are not word
// characters (and no-break space and the direction marks).
void SkipNonWord(std::string_view text, const char*& cursor);

// ---- Recognisers --------------------------------------------------------------------------

// Whether a sentence ends at p (".", "!" or "?" not after an initial, a one-letter word or
// "Cf", "lit", "St", followed by a capital, a quote, "&", "(", "<" or "1." and the like), or
// p is at a block-level tag (BR, DIV, H?, IMG, LI, P, PRE).
bool IsSentenceBreak(std::string_view text, const char* p);
// The index in names of the tag name at p ("<" or "</" there), or -1.
int MatchTagName(std::string_view text, const char* p, std::span<const char* const> names);
// Whether the word before p (back to white space or "(") is one of names.
bool WordBeforeIn(std::string_view text, const char* p, std::span<const char* const> names);
// Binary search of a sorted list, ignoring ASCII case; "?" in a name matches any character
// and text matches only a name of its own length. The index, or -1.
int FindPattern(const char* text, std::size_t length, std::span<const char* const> names);
// Matches a Strong's number at p (one of kStrongsDelimiters around G/g/H/h, digits and an
// optional a-f suffix); on success fills ref and returns its length, else returns 0.
std::size_t MatchStrongsAt(std::string_view text, const char* p, TStrongsRef& ref);

// ---- The scanner --------------------------------------------------------------------------

// The four switches packed one per byte, low byte first.
std::uint32_t MakeWordScanSwitches(bool isBible, bool apostropheRule, bool entityWords,
                                   bool newWordRule);

class TWordScanner {
 public:
  using TWordEvent = std::function<void(const std::string& word, std::int32_t wordNumber)>;

  explicit TWordScanner(std::uint32_t switches = 0);

  // Sets or reads the four switches (see MakeWordScanSwitches).
  void SetSwitches(std::uint32_t switches);
  std::uint32_t GetSwitches() const;

  // The text the cursors point into; ScanWords reads nothing outside it. When empty, the first
  // ScanWords takes the NUL-terminated text at its cursor.
  void SetText(std::string_view text);

  // Scans from cursor, counting words from WordNumber. targetWord >= 0: stops with cursor at
  // the word numbered targetWord (or at the end); -1 is marker mode (plain text: stops at "<",
  // "@@", "~~" and a reference between "__"). Also stops at a found reference (FoundRef,
  // FoundMarkedRef, with BibleRef set) and at a Strong's number (FoundStrongs, with StrongsRef
  // set). limit (inclusive), when given, ends the scan. Returns the innermost open "<a" seen.
  const char* ScanWords(const char*& cursor, std::int32_t targetWord, const char* limit = nullptr);
  // The Strong's number at cursor into ref, moving cursor past it.
  bool MatchStrongs(const char*& cursor, TStrongsRef& ref);

  TWordEvent OnWord;
  // While OnWord runs for a word (not a Strong's number): the word's bytes in the text.
  std::string_view WordBytes;
  std::int32_t WordNumber = 0;
  bool FoundRef = false;
  bool FoundMarkedRef = false;
  TBibleRef* BibleRef = nullptr;
  TRefParseOptions RefOptions = 0;
  bool FoundStrongs = false;
  TStrongsRef* StrongsRef = nullptr;
  std::int32_t WordsScanned = 0;
  std::string Word;
  const char* PrevWordStart = nullptr;
  const char* SentenceStart = nullptr;
  bool IsBible = false;
  bool ApostropheRule = false;
  bool EntityWords = false;
  bool NewWordRule = false;

 private:
  enum TStrongsResult { srNone, srSkipped, srStop };
  TStrongsResult TryStrongs(const char*& cursor, bool markerMode);
  bool WordFound(const char* cursor);
  bool MarkedReference(const char*& cursor);
  char At(const char* p) const;

  std::string_view Text;
  const char* WordStart = nullptr;
};

// One word as the index numbers it: the scanner's text of it ("<G25>" for a Strong's number),
// its number inside the position, and where its bytes lie in the text scanned (Start == End
// for a Strong's number).
struct TNumberedWord {
  std::string Word;
  std::int32_t Number = 0;
  std::size_t Start = 0, End = 0;
};

// Numbers every word of one position's text with a scanner of the given switches, reporting
// Strong's numbers as "<G25>" with the number they carry. This is the numbering the index
// writer stores and the page assembly finds again.
std::vector<TNumberedWord> NumberWords(std::string_view text, std::uint32_t switches);

}  // namespace vm
