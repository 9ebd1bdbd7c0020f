/*
 * Walks the HTML text of a book byte by byte, splitting it into numbered words and noting sentence
 * starts, scripture references and Strong's numbers on the way. ScanWords drives this: it looks at
 * the byte under the cursor, reads a word with ReadWord or ReadEntityWord and hands it to
 * WordFound, which calls OnWord, advances WordNumber and may try a reference. The switches, the
 * text and the OnWord, BibleRef and StrongsRef members must be in place before a scan. WordNumber
 * and PrevWordStart outlive a call, so after an early stop the caller can scan on from the cursor,
 * as NumberWords does.
 */
#include "common/bookfiles/ParseUtils.h"

#include <algorithm>
#include <cstring>

#include "common/util/Unicode.h"

namespace vm {

namespace {

// LookupEntity searches this by halves, so a new entry must go in at its place in byte order:
// capitals before small letters ("Zeta" before "aacute") and a shorter name before its extensions
// ("sup" before "sup1"). A name longer than kMaxEntityName would never be found.
const TDIHtmlEntity kEntities[] = {
    {"AElig", 198},    {"Aacute", 193},  {"Acirc", 194},   {"Agrave", 192},  {"Alpha", 913},
    {"Aring", 197},    {"Atilde", 195},  {"Auml", 196},    {"Beta", 914},    {"Ccedil", 199},
    {"Chi", 935},      {"Dagger", 8225}, {"Delta", 916},   {"ETH", 208},     {"Eacute", 201},
    {"Ecirc", 202},    {"Egrave", 200},  {"Epsilon", 917}, {"Eta", 919},     {"Euml", 203},
    {"Gamma", 915},    {"Iacute", 205},  {"Icirc", 206},   {"Igrave", 204},  {"Iota", 921},
    {"Iuml", 207},     {"Kappa", 922},   {"Lambda", 923},  {"Mu", 924},      {"Ntilde", 209},
    {"Nu", 925},       {"OElig", 338},   {"Oacute", 211},  {"Ocirc", 212},   {"Ograve", 210},
    {"Omega", 937},    {"Omicron", 927}, {"Oslash", 216},  {"Otilde", 213},  {"Ouml", 214},
    {"Phi", 934},      {"Pi", 928},      {"Prime", 8243},  {"Psi", 936},     {"Rho", 929},
    {"Scaron", 352},   {"Sigma", 931},   {"THORN", 222},   {"Tau", 932},     {"Theta", 920},
    {"Uacute", 218},   {"Ucirc", 219},   {"Ugrave", 217},  {"Upsilon", 933}, {"Uuml", 220},
    {"Xi", 926},       {"Yacute", 221},  {"Yuml", 376},    {"Zeta", 918},    {"aacute", 225},
    {"acirc", 226},    {"acute", 180},   {"aelig", 230},   {"agrave", 224},  {"alefsym", 8501},
    {"alpha", 945},    {"amp", 38},      {"and", 8743},    {"ang", 8736},    {"apos", 39},
    {"aring", 229},    {"asymp", 8776},  {"atilde", 227},  {"auml", 228},    {"bdquo", 8222},
    {"beta", 946},     {"brvbar", 166},  {"bull", 8226},   {"cap", 8745},    {"ccedil", 231},
    {"cedil", 184},    {"cent", 162},    {"chi", 967},     {"circ", 710},    {"clubs", 9827},
    {"cong", 8773},    {"copy", 169},    {"crarr", 8629},  {"cup", 8746},    {"curren", 164},
    {"dArr", 8659},    {"dagger", 8224}, {"darr", 8595},   {"deg", 176},     {"delta", 948},
    {"diams", 9830},   {"divide", 247},  {"eacute", 233},  {"ecirc", 234},   {"egrave", 232},
    {"empty", 8709},   {"emsp", 8195},   {"ensp", 8194},   {"epsilon", 949}, {"equiv", 8801},
    {"eta", 951},      {"eth", 240},     {"euml", 235},    {"euro", 8364},   {"exist", 8707},
    {"fnof", 402},     {"forall", 8704}, {"frac12", 189},  {"frac14", 188},  {"frac34", 190},
    {"frasl", 8260},   {"gamma", 947},   {"ge", 8805},     {"gt", 62},       {"hArr", 8660},
    {"harr", 8596},    {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237},  {"icirc", 238},
    {"iexcl", 161},    {"igrave", 236},  {"image", 8465},  {"infin", 8734},  {"int", 8747},
    {"iota", 953},     {"iquest", 191},  {"isin", 8712},   {"iuml", 239},    {"kappa", 954},
    {"lArr", 8656},    {"lambda", 955},  {"lang", 9001},   {"laquo", 171},   {"larr", 8592},
    {"lceil", 8968},   {"ldquo", 8220},  {"le", 8804},     {"lfloor", 8970}, {"lowast", 8727},
    {"loz", 9674},     {"lrm", 8206},    {"lsaquo", 8249}, {"lsquo", 8216},  {"lt", 60},
    {"macr", 175},     {"mdash", 8212},  {"micro", 181},   {"middot", 183},  {"minus", 8722},
    {"mu", 956},       {"nabla", 8711},  {"nbsp", 160},    {"ndash", 8211},  {"ne", 8800},
    {"ni", 8715},      {"not", 172},     {"notin", 8713},  {"nsub", 8836},   {"ntilde", 241},
    {"nu", 957},       {"oacute", 243},  {"ocirc", 244},   {"oelig", 339},   {"ograve", 242},
    {"oline", 8254},   {"omega", 969},   {"omicron", 959}, {"oplus", 8853},  {"or", 8744},
    {"ordf", 170},     {"ordm", 186},    {"oslash", 248},  {"otilde", 245},  {"otimes", 8855},
    {"ouml", 246},     {"para", 182},    {"part", 8706},   {"permil", 8240}, {"perp", 8869},
    {"phi", 966},      {"pi", 960},      {"piv", 982},     {"plusmn", 177},  {"pound", 163},
    {"prime", 8242},   {"prod", 8719},   {"prop", 8733},   {"psi", 968},     {"quot", 34},
    {"rArr", 8658},    {"radic", 8730},  {"rang", 9002},   {"raquo", 187},   {"rarr", 8594},
    {"rceil", 8969},   {"rdquo", 8221},  {"real", 8476},   {"reg", 174},     {"rfloor", 8971},
    {"rho", 961},      {"rlm", 8207},    {"rsaquo", 8250}, {"rsquo", 8217},  {"sbquo", 8218},
    {"scaron", 353},   {"sdot", 8901},   {"sect", 167},    {"shy", 173},     {"sigma", 963},
    {"sigmaf", 962},   {"sim", 8764},    {"spades", 9824}, {"sub", 8834},    {"sube", 8838},
    {"sum", 8721},     {"sup", 8835},    {"sup1", 185},    {"sup2", 178},    {"sup3", 179},
    {"supe", 8839},    {"szlig", 223},   {"tau", 964},     {"there4", 8756}, {"theta", 952},
    {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254},   {"tilde", 732},   {"times", 215},
    {"trade", 8482},   {"uArr", 8657},   {"uacute", 250},  {"uarr", 8593},   {"ucirc", 251},
    {"ugrave", 249},   {"uml", 168},     {"upsih", 978},   {"upsilon", 965}, {"uuml", 252},
    {"weierp", 8472},  {"xi", 958},      {"yacute", 253},  {"yen", 165},     {"yuml", 255},
    {"zeta", 950},     {"zwj", 8205},    {"zwnj", 8204},
};

// Must stay sorted without regard to ASCII case, since FindPattern searches it by halves. "H?"
// stands for H and exactly one more character, so it takes "h1" and also "hr".
constexpr const char* kBlockTags[] = {"BR", "DIV", "H?", "IMG", "LI", "P", "PRE"};
constexpr const char* kAbbreviations[] = {"Cf", "lit", "St"};

// Counted in code points before NFKD, so the finished UTF-8 word can be longer than 255 bytes.
constexpr std::size_t kMaxWordChars = 255;
// Longer names than this cannot be in the lists above, so scans stop there.
constexpr std::size_t kMaxNameScan = 16;
constexpr std::size_t kMaxEntityName = 8;  // "thetasym"

// The byte at p, or 0 outside text.
inline char CharAt(std::string_view text, const char* p) {
  // Checks both ends because callers also look backwards, for example at p - 1 when p is the first
  // byte. A NUL inside the text cannot be told from the end.
  return (p >= text.data() && p < text.data() + text.size()) ? *p : '\0';
}

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool IsWordByte(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '\''; }
inline char UpperAscii(char c) { return IsAsciiLower(c) ? static_cast<char>(c - 32) : c; }
inline int HexValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of a "digit , digit digit digit" group at p (5), or 1 for a single character.
std::size_t ThousandsGroup(std::string_view text, const char* p) {
  // In "12,345" the first digit gives 1 and the "2" then opens a group of 5, so the whole number
  // is one word. In "1,000,000" the group ends before the second comma, which is no word byte, so
  // the words are "1,000" and "000".
  if (IsAsciiDigit(CharAt(text, p)) && CharAt(text, p + 1) == ',' &&
      IsAsciiDigit(CharAt(text, p + 2)) && IsAsciiDigit(CharAt(text, p + 3)) &&
      IsAsciiDigit(CharAt(text, p + 4)))
    return 5;
  return 1;
}

bool StartsWith(std::string_view text, const char* p, const char* s) {
  // No separate length check is needed: past the end CharAt gives 0, which differs from the
  // non-zero character still expected.
  for (; *s; ++s, ++p)
    if (CharAt(text, p) != *s) return false;
  return true;
}

// Moves p just past the next ">" (or to the end of the text).
void SkipTag(std::string_view text, const char*& p) {
  // The first ">" ends the tag, even one inside a quoted attribute value.
  while (char c = CharAt(text, p)) {
    ++p;
    if (c == '>') return;
  }
}

}  // namespace

// ---- Entities -----------------------------------------------------------------------------

std::span<const TDIHtmlEntity> HtmlEntities() { return kEntities; }

std::int32_t LookupEntity(std::string_view name) {
  const auto* end = std::end(kEntities);
  // lower_bound gives the first name not less than the one sought, which may be a different name
  // or the end, so both are ruled out before Code is read.
  const auto* it = std::lower_bound(
      std::begin(kEntities), end, name,
      [](const TDIHtmlEntity& e, std::string_view n) { return std::string_view(e.Name) < n; });
  return (it != end && name == it->Name) ? it->Code : 0;
}

std::int32_t DecodeEntity(std::string_view text, const char*& cursor) {
  const char* p = cursor + 1;
  // A numeric reference is consumed even when it yields 0: after "&#0;" the cursor is behind the
  // semicolon, whereas an unknown name leaves it just behind the "&". A caller that must not lose
  // the text has to remember where it started.
  if (CharAt(text, p) == '#') {
    ++p;
    std::int32_t value = 0;
    if (CharAt(text, p) == 'x' || CharAt(text, p) == 'X') {
      ++p;
      for (int n = 0; n < 6 && HexValue(CharAt(text, p)) >= 0; ++n) {
        value = value * 16 + HexValue(CharAt(text, p++));
        if (value > 65535) break;
      }
    } else {
      for (int n = 0; n < 4 && IsAsciiDigit(CharAt(text, p)); ++n) {
        value = value * 10 + (CharAt(text, p++) - '0');
        if (value > 65535) break;
      }
    }
    if (CharAt(text, p) == ';') ++p;
    cursor = p;
    return value > 0 ? value : 0;
  }
  // The loop may take one character more than the longest name. A length of 9 therefore means "too
  // long" and gives 0 without a lookup, and the scan stays short on a long run of letters. The
  // whole run has to be the name: "&ampx" is looked up as "ampx" and fails.
  const char* q = p;
  while (static_cast<std::size_t>(q - p) <= kMaxEntityName &&
         (IsAsciiLetter(CharAt(text, q)) || IsAsciiDigit(CharAt(text, q))))
    ++q;
  const std::size_t len = static_cast<std::size_t>(q - p);
  const std::int32_t code = len <= kMaxEntityName ? LookupEntity(std::string_view(p, len)) : 0;
  if (code == 0) {
    cursor = p;
    return 0;
  }
  if (CharAt(text, q) == ';') ++q;
  cursor = q;
  return code;
}

void AppendDecodedEntity(std::string_view text, const char*& cursor, std::string& out) {
  const char* start = cursor;
  const std::int32_t code = DecodeEntity(text, cursor);
  if (code > 0) {
    out += Utf32ToUtf8(std::u32string(1, static_cast<char32_t>(code)));
  } else {
    // Going back to start + 1 keeps what DecodeEntity may have consumed: for "&#0;" only "&" is
    // written here and "#0;" is left for the caller to read as text.
    out += '&';
    cursor = start + 1;
  }
}

bool IsWordCodePoint(std::int32_t code) {
  // DecodeEntity reports failure as 0, so an unreadable entity is turned away here and callers
  // need no test of their own.
  if (code <= 0) return false;
  const auto c = static_cast<char32_t>(code);
  return IsUnicodeLetter(c) || IsCombiningMark(c) || IsUnicodeDigit(c);
}

// ---- Words --------------------------------------------------------------------------------

void ReadWord(std::string_view text, const char*& cursor, bool apostropheRule) {
  const char* start = cursor;
  while (IsWordByte(CharAt(text, cursor))) cursor += ThousandsGroup(text, cursor);
  // Giving back stops at start, so a word made only of apostrophes would leave the cursor unmoved.
  // ScanWords avoids that by stepping over leading apostrophes itself when the rule is off.
  if (!apostropheRule)
    while (cursor > start && cursor[-1] == '\'') --cursor;
}

// Collects code points first and picks the output form at the end, because one character from 128
// up changes the treatment of the whole word: "Caf&eacute;" becomes lower case and decomposed,
// while "Cafe" keeps its capital. Trailing apostrophes stay in the word, unlike in ReadWord.
void ReadEntityWord(std::string_view text, const char*& cursor, std::string& word) {
  std::u32string buffer;
  bool wide = false;
  auto append = [&](char32_t c) {
    // Characters past the limit are dropped, but they still count towards wide and the cursor
    // still passes them, so the tail of a long word does not become a second word.
    if (buffer.size() < kMaxWordChars) buffer.push_back(c);
    wide = wide || c >= 128;
  };
  for (;;) {
    const char c = CharAt(text, cursor);
    if (IsWordByte(c)) {
      const std::size_t n = ThousandsGroup(text, cursor);
      for (std::size_t i = 0; i < n; ++i) append(static_cast<unsigned char>(cursor[i]));
      cursor += n;
    } else if (c == '&') {
      const std::int32_t code = DecodeEntity(text, cursor);
      // The cursor has already moved past the entity that ends the word. ScanWords relies on this:
      // when an entity starts no word it simply continues, and without the movement it would meet
      // the same "&" forever.
      if (!IsWordCodePoint(code)) break;
      append(static_cast<char32_t>(code));
    } else {
      break;
    }
  }
  if (!wide) {
    word.assign(buffer.begin(), buffer.end());  // all ASCII
    return;
  }
  for (char32_t& ch : buffer) ch = ToLowerSimple(ch);
  word = Utf32ToUtf8(ToNFKD(buffer));
}

void SkipNonWord(std::string_view text, const char*& cursor) {
  for (;;) {
    const char c = CharAt(text, cursor);
    if (c == '\0' || IsWordByte(c)) return;
    if (c == '<') {
      SkipTag(text, cursor);
    } else if (c == '&') {
      const char* start = cursor;
      const std::int32_t code = DecodeEntity(text, cursor);
      if (IsWordCodePoint(code) && code != 160 && code != 8206 && code != 8207) {
        // DecodeEntity moved the cursor, so it is put back on the "&" for the word reader to
        // decode the entity as the word's first character.
        cursor = start;
        return;
      }
    } else {
      ++cursor;
    }
  }
}

// ---- Recognisers --------------------------------------------------------------------------

int FindPattern(const char* text, std::size_t length, std::span<const char* const> names) {
  // Gives the sign of name compared with text, so a negative result sends the search to the upper
  // half. When the shared part is equal the length decides: for the text "pre" the name "P" counts
  // as less and "PRE" is still reached. An empty text is less than a non-empty name and matches
  // none.
  auto compare = [&](const char* name) {  // name against text
    const std::size_t nameLen = std::strlen(name);
    const std::size_t n = std::min(nameLen, length);
    for (std::size_t i = 0; i < n; ++i) {
      const char a = UpperAscii(name[i]);
      const char b = UpperAscii(text[i]);
      if (a == '?' || a == b) continue;
      return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
    }
    return (nameLen > length) - (nameLen < length);
  };
  // For "h2" in kBlockTags, the middle entry "IMG" (3) is greater, "DIV" (1) is less, and "H?" (2)
  // matches, so the result is 2.
  int lo = 0, hi = static_cast<int>(names.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = compare(names[mid]);
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

int MatchTagName(std::string_view text, const char* p, std::span<const char* const> names) {
  const char* q = p + 1;
  if (CharAt(text, q) == '/') ++q;
  const char* start = q;
  while (static_cast<std::size_t>(q - start) < kMaxNameScan) {
    const char c = CharAt(text, q);
    if (c == '\0' || c == '>' || IsWhite(c)) break;
    ++q;
  }
  // FindPattern reads its bytes directly, not through CharAt, so the range has to lie inside the
  // text before it is passed on.
  if (q < start || q > text.data() + text.size()) return -1;
  return FindPattern(start, static_cast<std::size_t>(q - start), names);
}

// Steps back from p until white space, "(" or the start of the text, where CharAt gives 0. With p
// at the full stop of "(cf." the word is "cf", which matches "Cf". If nothing stands before p the
// word is empty and the answer is false.
bool WordBeforeIn(std::string_view text, const char* p, std::span<const char* const> names) {
  const char* q = p;
  for (;;) {
    const char c = CharAt(text, q - 1);
    if (c == '\0' || IsWhite(c) || c == '(') break;
    if (static_cast<std::size_t>(p - q) >= kMaxNameScan) return false;
    --q;
  }
  return FindPattern(q, static_cast<std::size_t>(p - q), names) >= 0;
}

bool IsSentenceBreak(std::string_view text, const char* p) {
  const char c = CharAt(text, p);
  if (c == '.' || c == '!' || c == '?') {
    const char b1 = CharAt(text, p - 1);
    const char b2 = CharAt(text, p - 2);
    // A capital before the stop is taken for an initial, as in "J. Smith". A preceding "." rules
    // out the later dots of an ellipsis.
    if (IsWhite(b1) || b1 == '.' || IsAsciiUpper(b1)) return false;
    // Two bytes back a space or "(" means the word has one letter, as in "verse a. The".
    if (b2 == ' ' || b2 == '(') return false;
    if (WordBeforeIn(text, p, kAbbreviations)) return false;
    const char* q = p + 1;
    while (IsWhite(CharAt(text, q))) ++q;
    const char n = CharAt(text, q);
    // A digit counts only as a list number: in "done. 1. First" the first stop ends a sentence,
    // but in "3.16" the digit after the stop is followed by "6", so it does not. At the end of the
    // text n is 0 and the answer is false.
    return n == '"' || n == '&' || n == '\'' || n == '(' || n == '<' || IsAsciiUpper(n) ||
           (n >= '1' && n <= '9' && CharAt(text, q + 1) == '.');
  }
  return c == '<' && MatchTagName(text, p, kBlockTags) >= 0;
}

// Works on local pointers and writes to ref only once the closing delimiter has matched, so a
// failed attempt leaves the previous match in ref intact.
std::size_t MatchStrongsAt(std::string_view text, const char* p, TStrongsRef& ref) {
  int delimiter = -1;
  const char* q = p;
  for (int d = 0; d < 3; ++d) {
    if (StartsWith(text, p, kStrongsDelimiters[d].Open)) {
      delimiter = d;
      q = p + std::strlen(kStrongsDelimiters[d].Open);
      break;
    }
  }
  if (delimiter < 0) return 0;
  const char letter = UpperAscii(CharAt(text, q));
  if (letter != 'G' && letter != 'H') return 0;
  ++q;
  if (!IsAsciiDigit(CharAt(text, q))) return 0;
  while (CharAt(text, q) == '0' && IsAsciiDigit(CharAt(text, q + 1))) ++q;
  // Leading zeros have been passed by now, but the last digit is always kept: "g0025a" is stored
  // as "G25a" and "G0" stays "G0". The suffix keeps its case, while the leading letter is made a
  // capital.
  const char* digits = q;
  while (IsAsciiDigit(CharAt(text, q))) ++q;
  const char* digitsEnd = q;
  const char s = CharAt(text, q);
  if ((s >= 'a' && s <= 'f') || (s >= 'A' && s <= 'F')) ++q;
  const char* close = kStrongsDelimiters[delimiter].Close;
  if (!StartsWith(text, q, close)) return 0;
  const char* suffixEnd = q;
  q += std::strlen(close);
  // Must come before MatchStart and MatchLen are overwritten, since it is worked out from the
  // previous match. It is null when there was none.
  ref.PrevMatchEnd = ref.MatchStart ? ref.MatchStart + ref.MatchLen : nullptr;
  ref.MatchStart = p;
  ref.MatchLen = static_cast<std::int32_t>(q - p);
  ref.DelimiterIndex = delimiter;
  ref.Number.assign(1, letter);
  ref.Number.append(digits, digitsEnd);
  ref.Number.append(digitsEnd, suffixEnd);
  return static_cast<std::size_t>(q - p);
}

// ---- TWordScanner -------------------------------------------------------------------------

std::uint32_t MakeWordScanSwitches(bool isBible, bool apostropheRule, bool entityWords,
                                   bool newWordRule) {
  // Bible text with entity words, for example, gives 0x00010001.
  return std::uint32_t(isBible) | (std::uint32_t(apostropheRule) << 8) |
         (std::uint32_t(entityWords) << 16) | (std::uint32_t(newWordRule) << 24);
}

TWordScanner::TWordScanner(std::uint32_t switches) { SetSwitches(switches); }

void TWordScanner::SetSwitches(std::uint32_t switches) {
  // Any non-zero byte switches its option on, so GetSwitches may return a different value from the
  // one set: 0x0200 comes back as 0x0100.
  IsBible = (switches & 0xFF) != 0;
  ApostropheRule = ((switches >> 8) & 0xFF) != 0;
  EntityWords = ((switches >> 16) & 0xFF) != 0;
  NewWordRule = ((switches >> 24) & 0xFF) != 0;
}

std::uint32_t TWordScanner::GetSwitches() const {
  return MakeWordScanSwitches(IsBible, ApostropheRule, EntityWords, NewWordRule);
}

// Keeps only a view, so the caller's buffer must stay alive and unmoved while the scanner uses it.
void TWordScanner::SetText(std::string_view text) { Text = text; }

char TWordScanner::At(const char* p) const { return CharAt(Text, p); }

bool TWordScanner::MatchStrongs(const char*& cursor, TStrongsRef& ref) {
  // Set before the match is tried, so ContextRef changes even when no Strong's number is found.
  if (BibleRef) ref.ContextRef = BibleRef->SavedStart;
  const std::size_t n = MatchStrongsAt(Text, cursor, ref);
  cursor += n;
  return n > 0;
}

TWordScanner::TStrongsResult TWordScanner::TryStrongs(const char*& cursor, bool markerMode) {
  // Without a StrongsRef, a number in Bible text is matched into a scratch record and passed over
  // uncounted. In other text, or in marker mode, it is not recognised, and its letters and digits
  // are then read as an ordinary word.
  if (!StrongsRef && !(IsBible && !markerMode)) return srNone;
  if (!StrongsRef) {
    TStrongsRef scratch;
    return MatchStrongs(cursor, scratch) ? srSkipped : srNone;
  }
  if (!MatchStrongs(cursor, *StrongsRef)) return srNone;
  FoundStrongs = true;
  // In a Bible a Strong's number carries the number of the word before it and uses up no
  // word number of its own; elsewhere it counts as a word.
  if (IsBible) {
    // WordNumber is the number of the next word, so after words 0, 1 and 2 it is 3 and the
    // Strong's number is reported with 2. Before the first word there is nothing to step back to,
    // and 0 is reported. The member itself is changed, so a handler that reads WordNumber sees the
    // number it was passed.
    const bool after = WordNumber > 0;
    if (after) --WordNumber;
    if (OnWord) OnWord("<" + StrongsRef->Number + ">", WordNumber);
    if (after) ++WordNumber;
  } else {
    if (OnWord) OnWord("<" + StrongsRef->Number + ">", WordNumber);
    ++WordNumber;
  }
  return srStop;
}

// Reports and counts the word in Word, then tries a reference there. True tells ScanWords to stop.
// By then the word has been reported and WordNumber already belongs to the next one, so resuming
// does not count it twice.
bool TWordScanner::WordFound(const char* cursor) {
  if (OnWord && !(Word.empty() && IsWhite(At(cursor)))) {
    WordBytes = std::string_view(WordStart, static_cast<std::size_t>(cursor - WordStart));
    OnWord(Word, WordNumber);
    WordBytes = {};
  }
  ++WordNumber;
  ++WordsScanned;
  if (!BibleRef) return false;
  // A word inside the reference found last must not start another: once "John 3:16" has matched as
  // a whole, the scan resumes behind "John" and meets "3", which lies before the end of that
  // match.
  if (BibleRef->MatchStart && BibleRef->MatchStart + BibleRef->MatchLen > WordStart) return false;
  const char first = Word.empty() ? '\0' : Word[0];
  const char* start;
  TRefParseOptions options = RefOptions;
  // A short number is parsed from the word before it, which may hold the start of the reference,
  // but never from before the start of the last match. If that position is white space, the number
  // itself is the start.
  if (first >= '1' && first <= '9' && Word.size() <= 3) {
    start = PrevWordStart ? PrevWordStart : WordStart;
    if (BibleRef->MatchStart && start < BibleRef->MatchStart) start = BibleRef->MatchStart;
    if (IsWhite(At(start))) start = WordStart;
  } else {
    int book = 0;
    // The cheap test of a capital followed by a small letter comes first, so words such as "the"
    // never cost a book name lookup.
    if (!(Word.size() >= 2 && IsAsciiUpper(Word[0]) && IsAsciiLower(Word[1]) &&
          LookupBookName(Word, book, true)))
      return false;
    PrevWordStart = WordStart;
    start = WordStart;
    options |= roAnchored;
  }
  // ParseBibleRef takes an offset, and PrevWordStart may be left from an earlier scan, so a
  // pointer outside the current text is refused before the subtraction.
  if (start < Text.data() || start > Text.data() + Text.size()) return false;
  if (ParseBibleRef(Text, static_cast<std::size_t>(start - Text.data()), *BibleRef, options)) {
    FoundRef = true;
    return true;
  }
  return false;
}

bool TWordScanner::MarkedReference(const char*& cursor) {
  const char* p = cursor + 2;
  const char c = At(p);
  if (BibleRef && ((c >= '1' && c <= '4') || IsAsciiLetter(c)) &&
      ParseBibleRef(Text, static_cast<std::size_t>(p - Text.data()), *BibleRef,
                    RefOptions | roStrict) &&
      BibleRef->MatchStart) {
    const char* e = BibleRef->MatchStart + BibleRef->MatchLen;
    const bool plain = At(e) == '_' && At(e + 1) == '_';
    const bool dotted = At(e) == '.' && At(e + 1) == '_' && At(e + 2) == '_';
    // The match is widened to take in the markers: if the parser matches the 9 bytes of "John
    // 3:16" between "__" and "__", the start moves back 2 and the length becomes 13, or 14 with a
    // full stop before the closing marker. The cursor then lands behind the marker.
    if ((plain || dotted) && BibleRef->MatchStart - 2 >= Text.data()) {
      FoundMarkedRef = true;
      if (dotted) ++BibleRef->MatchLen;
      BibleRef->MatchStart -= 2;
      BibleRef->MatchLen += 4;
      cursor = BibleRef->MatchStart + BibleRef->MatchLen;
      return true;
    }
  }
  // Without a closed reference only the opening "__" is passed, and the scan goes on with the text
  // after it.
  cursor = p;
  return false;
}

const char* TWordScanner::ScanWords(const char*& cursor, std::int32_t targetWord,
                                    const char* limit) {
  // A cursor outside the current text has the same effect as an empty text: the scanner adopts
  // what the cursor points to, which must then end in a NUL, and keeps it for later calls.
  if (Text.empty() || cursor < Text.data() || cursor > Text.data() + Text.size())
    Text = std::string_view(cursor, std::strlen(cursor));
  const bool markerMode = targetWord == -1;
  WordsScanned = 0;
  FoundStrongs = FoundRef = FoundMarkedRef = false;
  // If the last word start lies beyond the last reference it is kept, so that a number at the
  // start of this scan can still be parsed together with the word before it. Otherwise both starts
  // begin again at the cursor.
  if (BibleRef && BibleRef->MatchStart && PrevWordStart &&
      BibleRef->MatchStart + BibleRef->MatchLen < PrevWordStart) {
    WordStart = PrevWordStart;
  } else {
    WordStart = PrevWordStart = cursor;
  }
  SentenceStart = nullptr;
  const char* linkStart = nullptr;

  while (!limit || cursor <= limit) {
    const char c = At(cursor);
    if (c == '\0' || (markerMode && c == '<')) break;

    if (c == '&') {
      // Tried before any entity handling, which would consume the "&" that a Strong's delimiter
      // may begin with.
      const TStrongsResult strongs = TryStrongs(cursor, markerMode);
      if (strongs == srStop) break;
      if (strongs == srSkipped) continue;
      if (!EntityWords) {
        // With entity decoding off an entity is passed over whole and splits the word around it:
        // "caf&eacute;s" gives "caf" and "s". The semicolon is sought up to 9 bytes on, just
        // enough for "&thetasym;". If there is none, only the "&" is skipped.
        const char* semicolon = nullptr;
        for (int i = 1; i <= 9 && At(cursor + i); ++i)
          if (At(cursor + i) == ';') {
            semicolon = cursor + i;
            break;
          }
        cursor = semicolon ? semicolon + 1 : cursor + 1;
        continue;
      }
    }
    if (c == '\'' && !ApostropheRule) {
      ++cursor;
      continue;
    }
    if (c == '&') {
      // Only an entity that decodes to a word character starts a word: "&nbsp;" is passed
      // over, so a scan for a word number never stops in front of one.
      const char* start = cursor;
      // Read into a local so that Word and WordStart still describe the last real word if the
      // entity starts none.
      std::string word;
      ReadEntityWord(Text, cursor, word);
      if (word.empty()) continue;
      if (WordNumber == targetWord) {
        cursor = start;
        break;
      }
      PrevWordStart = WordStart;
      WordStart = start;
      Word = std::move(word);
      if (WordFound(cursor)) break;
      continue;
    }
    if (IsWordByte(c)) {
      // Tested before anything is read, so the cursor stays on the first byte of the target word.
      if (WordNumber == targetWord) break;
      PrevWordStart = WordStart;
      WordStart = cursor;
      if (EntityWords) {
        ReadEntityWord(Text, cursor, Word);
        if (Word.empty()) continue;
      } else {
        ReadWord(Text, cursor, ApostropheRule);
        Word.assign(WordStart, cursor);
      }
      if (WordFound(cursor)) break;
      continue;
    }
    if (IsWhite(c)) {
      ++cursor;
      continue;
    }
    if (c == '<') {
      const char* tagStart = cursor;
      PrevWordStart = tagStart;
      ++cursor;
      const bool closing = At(cursor) == '/';
      if (closing) ++cursor;
      // The letter test keeps tags such as "abbr" from passing for a link. A closing tag clears
      // linkStart, so the result is non-null only if the scan ends inside a link.
      if (!markerMode && (At(cursor) == 'a' || At(cursor) == 'A') && !IsAsciiLetter(At(cursor + 1)))
        linkStart = closing ? nullptr : tagStart;
      SkipTag(Text, cursor);
      if (IsSentenceBreak(Text, tagStart)) SentenceStart = cursor;
      continue;
    }
    if (markerMode) {
      const char next = At(cursor + 1);
      if ((c == '@' || c == '~') && next == c) {
        ++cursor;
        break;
      }
      if (c == '_' && next == '_') {
        if (MarkedReference(cursor)) break;
        continue;
      }
    }
    if (IsSentenceBreak(Text, cursor)) {
      // A quote mark straight after the stop belongs to the sentence that ended, so the new one
      // starts behind it.
      SentenceStart = cursor + 1;
      if (At(SentenceStart) == '"' || At(SentenceStart) == '\'') ++SentenceStart;
    }
    if (c == '(') {
      // The next word copies WordStart into PrevWordStart, so a number after "(" is parsed from
      // inside the parenthesis and not from the word before it.
      WordStart = cursor + 1;
      if ((RefOptions & roParentheses) && BibleRef) PushRange(*BibleRef);
    } else if (c == ')') {
      if ((RefOptions & roParentheses) && BibleRef)
        PopRange(*BibleRef, (RefOptions & roStrict) != 0);
    }
    // A failed match leaves the cursor on c, and the loop below then passes the whole run of that
    // character, so the scan moves on by at least one byte.
    const TStrongsResult strongs = TryStrongs(cursor, markerMode);
    if (strongs == srStop) break;
    if (strongs == srSkipped) continue;
    while (At(cursor) == c) ++cursor;
  }
  return linkStart;
}

// ---- Numbering ----------------------------------------------------------------------------

std::vector<TNumberedWord> NumberWords(std::string_view text, std::uint32_t switches) {
  // With a Strong's number 25 after "In the" and "beginning" behind it, Bible text gives 0, 1, 1
  // for the number and 2 for "beginning". Other text gives 0, 1, 2 and 3.
  std::vector<TNumberedWord> words;
  TWordScanner scanner(switches);
  scanner.SetText(text);
  TStrongsRef strongs;
  scanner.StrongsRef = &strongs;
  scanner.OnWord = [&](const std::string& word, std::int32_t number) {
    TNumberedWord numbered{word, number};
    // WordBytes is set only while a real word is reported, so a Strong's number keeps Start and
    // End at 0.
    if (!scanner.WordBytes.empty()) {
      numbered.Start = static_cast<std::size_t>(scanner.WordBytes.data() - text.data());
      numbered.End = numbered.Start + scanner.WordBytes.size();
    }
    words.push_back(std::move(numbered));
  };
  const char* cursor = text.data();
  const char* end = text.data() + text.size();
  // Empty text must not reach ScanWords, which would then look for a NUL-terminated string at the
  // cursor.
  while (cursor < end && *cursor != '\0') {
    // The target is out of reach and BibleRef is null, so a scan ends only at a Strong's number or
    // at the end of the text. After a Strong's number the cursor is behind it and the scanner's
    // WordNumber carries on.
    scanner.ScanWords(cursor, INT32_MAX);
    if (!scanner.FoundStrongs) break;
  }
  return words;
}

}  // namespace vm
