#include "common/scripture/BibleRefs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "common/scripture/RefChars.h"
#include "common/util/Assertions.h"
#include "common/util/HtmlText.h"

namespace vm {

namespace {

using namespace refchars;

constexpr std::string_view kEnDashToken("\x96", 1);
constexpr std::string_view kEmDashToken("\x97", 1);

// Character classes of the token scanner.
// A token of its own: LF CR ' ( ) , - / : ; [ ] dashes, and the Windows-1252 quotation marks
// (straight, curly, low and angle), so that a mark before "1 John" does not swallow the numeral.
constexpr std::uint8_t kSingleChar = 1;
constexpr std::uint8_t kTokenChar = 2;   // continues a token: "." digit ":" ASCII letter
constexpr std::uint8_t kLetterChar = 4;  // an ASCII letter
constexpr std::string_view kSingleChars(
    "\n\r'(),-/:;[]\x96\x97\"\x82\x84\x8B\x91\x92\x93\x94\x9B\xAB\xBB", 25);
constexpr std::array<std::uint8_t, 256> kCharClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned char c : kSingleChars) t[c] |= kSingleChar;
  for (int c = 0; c < 256; ++c) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c == '.' || c == ':' || (c >= '0' && c <= '9') || letter) t[c] |= kTokenChar;
    if (letter) t[c] |= kLetterChar;
  }
  return t;
}();
std::uint8_t CharClass(char c) { return kCharClass[static_cast<unsigned char>(c)]; }

// GetTokenType by the first character alone: every token GetTokenType gives a type other than
// rtWord for begins with a blank, a digit, ",", a dash or one of a, c, t, v (either case); the
// last four still need the word list (kByWordList).
constexpr std::uint8_t kByWordList = 0xFF;
constexpr std::array<std::uint8_t, 256> kFirstCharType = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(rtWord);
  t[' '] = rtBlank;
  for (int c = '0'; c <= '9'; ++c) t[c] = rtNumber;
  t[','] = rtComma;
  t['-'] = t[0x96] = t[0x97] = rtRange;
  for (char c : std::string_view("actvACTV")) t[static_cast<unsigned char>(c)] = kByWordList;
  return t;
}();

// A quick test before the parser's partial name lookups (MayBeBookName below). The table records
// which first two or three characters no accepted name begins with; it is filled from
// BibleAbbrevs() during start-up, and before that, all zero, it rules nothing out, so it is
// never wrong.
struct TNameHeads {
  // Every byte whose Windows-1252 lower case is a name character is ASCII, so the codes of a
  // name are those of its lower case.
  static int Code(char c) { return BookNameCharCode(c); }
  // Bit c of NoThird[pair]: no name begins with the pair and then code c; bit 63: no name begins
  // with the pair at all.
  std::array<std::uint64_t, 64 * 64> NoThird;
  // NoWork[c]: no name of a work outside the Bible begins with the byte c.
  std::array<bool, 256> NoWork;
};
TNameHeads gNameHeads;  // zero-initialised

const bool gNameHeadsFilled = [] {
  std::array<std::uint64_t, 64 * 64> thirds{};
  std::array<bool, 64 * 64> pairs{};
  for (const TBibleAbbrev& row : BibleAbbrevs()) {
    int pair = TNameHeads::Code(row.Name[0]) * 64 + TNameHeads::Code(row.Name[1]);
    pairs[pair] = true;
    if (row.Name.size() >= 3) thirds[pair] |= std::uint64_t(1) << TNameHeads::Code(row.Name[2]);
  }
  constexpr std::uint64_t kNoPair = std::uint64_t(1) << 63;
  for (std::size_t i = 0; i < thirds.size(); ++i)
    gNameHeads.NoThird[i] = (~thirds[i] & ~kNoPair) | (pairs[i] ? 0 : kNoPair);
  std::array<bool, 256> works{};
  for (const TBibleAbbrev& row : BibleAbbrevs())
    if (row.Book == kNonBibleBook) works[static_cast<unsigned char>(row.Name[0])] = true;
  for (std::size_t c = 0; c < works.size(); ++c) gNameHeads.NoWork[c] = !works[c];
  return true;
}();

// False when no accepted name begins with the first three characters of name (two when the
// third is ".", or when name has two): LookupBookName of name, or of name followed by more,
// then fails. Shorter names, and names with a blank among those characters or a "." that may be
// the trailing one the lookup drops, are not judged.
[[gnu::always_inline]] inline bool MayBeBookName(std::string_view name) {
  if (name.size() < 2 || name[0] == ' ' || name[1] == ' ') return true;
  std::uint64_t no = gNameHeads.NoThird[TNameHeads::Code(name[0]) * 64 + TNameHeads::Code(name[1])];
  if (name.size() == 2) return name[1] == '.' || (no >> 63 & 1) == 0;
  if (name[2] == ' ') return true;
  int bit = name[2] == '.' ? 63 : TNameHeads::Code(name[2]);
  return (no >> bit & 1) == 0;
}

// The end of the run of ASCII letters that starts at p. Eight bytes at a time where the buffer
// allows: a byte is a letter when, with bit 5 set, it lies in 'a'..'z'.
const char* SkipLetters(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    while (end - p >= 8) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      const std::uint64_t y = x | (0x20 * kOnes);
      const std::uint64_t low = y & (0x7F * kOnes);
      // High bit of each byte: at least 'a', above 'z' (no carries: low bytes are below 0x80).
      const std::uint64_t atLeastA = low + (0x80 - 'a') * kOnes;
      const std::uint64_t aboveZ = low + (0x80 - 'z' - 1) * kOnes;
      const std::uint64_t letters = atLeastA & ~aboveZ & ~y & (0x80 * kOnes);
      const std::uint64_t others = ~letters & (0x80 * kOnes);
      if (others != 0) return p + (std::countr_zero(others) >> 3);
      p += 8;
    }
  }
  while (p < end && (CharClass(*p) & kLetterChar)) ++p;
  return p;
}

bool HasBook(TVerseRef r) { return RefBook(r) != 0; }
bool HasChapter(TVerseRef r) { return RefChapter(r) != 0; }
bool HasVerse(TVerseRef r) { return RefVerse(r) != 0; }
TVerseRef WithBook(TVerseRef r, int b) { return (r & 0xFF00FFFF) | (TVerseRef(b & 0xFF) << 16); }
TVerseRef WithChapter(TVerseRef r, int c) { return (r & 0xFFFF00FF) | (TVerseRef(c & 0xFF) << 8); }
TVerseRef WithVerse(TVerseRef r, int v) { return (r & 0xFFFFFF00) | TVerseRef(v & 0xFF); }

std::string Concat(std::string_view a, std::string_view b) {
  std::string s;
  s.reserve(a.size() + b.size());
  s.append(a).append(b);
  return s;
}

// Number of decimal digits of a positive value.
int DigitCount(int v) {
  int n = 1;
  while (v >= 10) v /= 10, ++n;
  return n;
}

// Whether word begins like a number word (a Roman numeral, "First" .. "Fourth").
bool MayBeNumberWord(std::string_view word) {
  if (word.empty()) return false;
  char c = word[0];
  return c == 'I' || c == 'V' || c == 'F' || c == 'S' || c == 'T';
}

// The value NumberWordValue gives as text.
int NumberWordNumber(std::string_view word) {
  if (!MayBeNumberWord(word)) return 0;
  if (std::all_of(word.begin(), word.end(), [](char x) { return x == 'I' || x == 'V'; })) {
    int n = 0;
    for (char c : word) n = c == 'I' ? n + 1 : 5 - n;
    return n;
  }
  static constexpr std::array<std::string_view, 4> kWords = {"First", "Second", "Third", "Fourth"};
  for (std::size_t i = 0; i < kWords.size(); ++i)
    if (word == kWords[i]) return int(i + 1);
  return 0;
}

// One call of ParseBibleRef: the parser state and its steps. Every read goes through At(), which
// gives 0 outside [begin_, end_), so nothing before the caller's buffer or past it is touched.
class TRefParser {
 public:
  TRefParser(std::string_view buffer, std::size_t start, TBibleRef& ref, TRefParseOptions options)
      : begin_(buffer.data()),
        end_(buffer.data() + buffer.size()),
        text_(buffer.data() + std::min(start, buffer.size())),
        ref_(ref),
        options_(options) {}

  bool Run();

 private:
  char At(const char* p) const { return p >= begin_ && p < end_ ? *p : '\0'; }
  bool Opt(TRefParseOptions o) const { return (options_ & o) != 0; }
  // Whether the text at p begins with word (ASCII case-insensitive); false outside the buffer.
  bool StartsWithNoCase(const char* p, std::string_view word) const;

  bool NextToken();
  void ScanToken();
  void AddPart(TRefPart part, int value, std::string_view text = {});
  void ClearPendingPrefix();
  bool FinishPart();
  void EmitRef() {
    ClearPendingPrefix();
    if (inRef_) {
      EmitBuiltRef();
    } else {
      // Nothing under construction: FinishPart would only clear CurRef and LastPartOk.
      curRef_ = 0;
      lastPartOk_ = false;
    }
    bookText_.clear();
  }
  void EmitBuiltRef();
  bool ComputeInLink() const;
  // The context's book for a chapter number: Psalm 151 is numbered among the Psalms, so a
  // chapter after it is a psalm ("Ps 149, 151, 2" ends with Psalms 2).
  int ContextBookOfChapter() const {
    const int book = RefBook(contextRef_);
    return book == 81 ? 19 : book;
  }
  bool TextBeginsWith(char c) const { return At(text_) == c; }
  TRefToken TokenType(std::string_view token) const {
    if (!token.empty()) {
      std::uint8_t type = kFirstCharType[static_cast<unsigned char>(token[0])];
      if (type != kByWordList) return TRefToken(type);
      // GetTokenType's own first test, here to save the call for most words: of the words it
      // knows, those beginning with a have 3 characters, with t 4 or 7, and none more than 8.
      const char c = char(token[0] | 0x20);
      if (token.size() > 8 || (c == 'a' && token.size() != 3) ||
          (c == 't' && token.size() != 4 && token.size() != 7))
        return rtWord;
    }
    return GetTokenType(token, continuation_, contextRef_, options_);
  }
  // The word path of the main loop; returns false to leave the loop, true to take the next
  // token, and sets fallback when the token falls through to the fallback steps.
  bool WordPath(int n1, bool& fallback);
  bool NumberPath(int n1, int n2, int n3, bool& leave);
  bool Fallback(int n1, bool& leave);

  const char* const begin_;
  const char* const end_;
  const char* const text_;
  TBibleRef& ref_;
  const TRefParseOptions options_;

  // Tokens.
  std::string_view prev_;  // a token of the buffer, or prevStore_ while words are joined
  std::string prevStore_;
  std::string_view cur_, next_;
  TRefToken curType_ = rtBlank, prevType_ = rtBlank;
  int tokenCount_ = 0;
  const char* curTokenStart_ = nullptr;
  const char* curTokenEnd_ = nullptr;
  const char* prevTokenStart_ = nullptr;
  const char* nextTokenStart_ = nullptr;
  const char* scanPos_ = nullptr;
  bool curDecimal_ = false, nextDecimal_ = false;
  // Reference under construction.
  TVerseRef curRef_ = 0;
  bool inRef_ = false;
  std::string bookText_;
  bool pendingPrefix_ = false;
  // Range.
  TVerseRef startRef_ = 0, endRef_ = 0;
  const char* refStart_ = nullptr;
  const char* refEnd_ = nullptr;
  bool lastPartOk_ = false;
  bool bareChapterEnd_ = false;  // the last chapter came from a bare number after a dash
  // Context.
  TVerseRef contextRef_ = 0;
  bool continuation_ = false;
  bool inLink_ = false;
  bool found_ = false;
};

bool TRefParser::StartsWithNoCase(const char* p, std::string_view word) const {
  if (p < begin_ || p > end_ || std::size_t(end_ - p) < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (LowerAscii(p[i]) != LowerAscii(word[i])) return false;
  return true;
}

bool TRefParser::NextToken() {
  prevTokenStart_ = curTokenStart_;
  curTokenStart_ = nextTokenStart_;
  curTokenEnd_ = scanPos_;
  curDecimal_ = nextDecimal_;
  if ((HasBook(curRef_) || pendingPrefix_) && prev_.compare(" ") > 0) {
    if (prev_.data() != prevStore_.data()) prevStore_.assign(prev_);
    prevStore_.append(cur_);
    prev_ = prevStore_;
  } else {
    prev_ = cur_;
  }
  cur_ = next_;
  if (cur_.empty() || found_) return false;

  // Skip separators, inline tags (b, i and closing anchors) and entities.
  const char* p = scanPos_;
  const char* const end = end_;
  auto at = [end](const char* q) { return q < end ? *q : '\0'; };
  const bool lineBreaksSeparate = !Opt(roSpaceOnly);
  for (; p < end; ++p) {
    const char c = *p;
    if (c == ' ' || ((c == '\r' || c == '\n') && lineBreaksSeparate)) continue;
    if (c == '<') {
      ++p;
      bool closing = at(p) == '/';
      if (closing) ++p;
      char t = LowerAscii(at(p));
      bool inlineTag = (t == 'b' || t == 'i') && !StartsWithNoCase(p, "br");
      bool closingAnchor = closing && t == 'a';
      if (!inlineTag && !closingAnchor) {
        scanPos_ = p;
        next_ = {};
        return true;
      }
      while (at(p) != '\0' && at(p) != '>') ++p;
      if (at(p) != '>') --p;  // the loop steps over the ">" (or stays at the end)
    } else if (c == '&') {
      for (char e = at(p); e != '\0' && e != ' ' && e != ';' && e != '<'; e = at(p)) ++p;
      if (at(p) == '\0') --p;  // the loop steps over the entity's last character
    } else {
      break;
    }
  }
  scanPos_ = p;
  nextTokenStart_ = p;
  nextDecimal_ = false;

  if (p > begin_ && p[-1] == ';') {
    if (cur_ != kEmDashToken && StartsWithNoCase(p - 7, "&mdash;")) {
      next_ = kEmDashToken;
      return true;
    }
    if (cur_ != kEnDashToken && StartsWithNoCase(p - 7, "&ndash;")) {
      next_ = kEnDashToken;
      return true;
    }
  }
  ScanToken();
  next_ = std::string_view(nextTokenStart_, std::size_t(scanPos_ - nextTokenStart_));
  return true;
}

// Scans the token at scanPos_ (a single punctuation character, or a run of letters, digits,
// dots and colons) and leaves scanPos_ after it.
void TRefParser::ScanToken() {
  // Local copies: a char read may alias the members, which would keep them in memory.
  const char* p = scanPos_;
  const char* const end = end_;
  auto at = [end](const char* q) { return q < end ? *q : '\0'; };
  char c = at(p);
  if (CharClass(c) & kSingleChar) {
    ++p;
  } else if (c != '\0' && c != '<') {
    char lastNonDot = '\0';
    const char* lastNonDotAt = nullptr;
    bool decimal = false;
    for (;;) {
      // p < end: the first character is not the 0 of the end, later ones are token characters.
      char ch = *p++;
      // A run of letters continues the token and changes nothing else.
      if (CharClass(ch) & kLetterChar) {
        p = SkipLetters(p, end);
        ch = p[-1];
      }
      if (ch == '.') {
        if (!IsDigit(lastNonDot)) break;
        if (IsDigit1to9(at(p))) decimal = true;
      } else {
        lastNonDot = ch;
        lastNonDotAt = p - 1;
      }
      if (!(CharClass(at(p)) & kTokenChar)) break;
    }
    if (lastNonDot == ':') p = lastNonDotAt;
    if (decimal) nextDecimal_ = true;
  }
  while (at(p) == ',' && IsDigit(at(p + 1)) && IsDigit(at(p + 2)) && IsDigit(at(p + 3))) p += 4;
  scanPos_ = p;
}

void TRefParser::ClearPendingPrefix() {
  if (pendingPrefix_ && !Opt(roRelative)) {
    pendingPrefix_ = false;
    inRef_ = false;
  }
}

void TRefParser::AddPart(TRefPart part, int value, std::string_view text) {
  if (value > 255) {
    if (HasVerse(curRef_))
      EmitRef();
    else
      inRef_ = false;
    return;
  }
  switch (part) {
    case rpBook:
      if (At(curTokenEnd_) == ' ' && At(curTokenEnd_ + 1) == ' ' && At(curTokenEnd_ + 2) == ' ')
        return;
      if (value > 0) ClearPendingPrefix();
      if (curRef_ != 0) EmitRef();
      if (value < 0 && !Opt(roRelative)) {
        pendingPrefix_ = true;
      } else {
        curRef_ = WithBook(curRef_, std::abs(value));
        bookText_.assign(text);
      }
      continuation_ = false;
      break;
    case rpChapter:
      ClearPendingPrefix();
      if (HasChapter(curRef_) || HasVerse(curRef_)) EmitRef();
      if (HasBook(curRef_) || Opt(roRelative)) {
        curRef_ = WithChapter(curRef_, value);
      } else {
        inRef_ = false;
        return;
      }
      break;
    case rpVerse:
      ClearPendingPrefix();
      if (HasVerse(curRef_))
        EmitRef();
      else
        curRef_ = WithVerse(curRef_, value);
      break;
    default:
      VM_FAIL("Need to add case for new TRefPart #" + std::to_string(int(part)));
  }
  if (!inRef_) {
    refStart_ = curTokenStart_;
    startRef_ = endRef_ = 0;
  }
  refEnd_ = curTokenEnd_;
  inRef_ = true;
}

bool TRefParser::FinishPart() {
  if (!inRef_) {
    curRef_ = 0;
    lastPartOk_ = false;
    return false;
  }
  if (IsCommonLowerWord(bookText_)) curRef_ = WithBook(curRef_, 0);
  bool ok;
  if (Opt(roStrict)) {
    ok = HasBook(curRef_) && (HasChapter(curRef_) || !IsCommonWord(bookText_));
  } else if (!Opt(roRelative) && ((!HasChapter(curRef_) && !HasVerse(curRef_)) ||
                                  (!HasBook(curRef_) && !HasVerse(curRef_)))) {
    ok = false;
  } else {
    if (!HasBook(curRef_))
      curRef_ = WithBook(curRef_, RefBook(contextRef_));
    else
      contextRef_ &= 0xFFFF0000;
    if (!(HasChapter(curRef_) && (bookText_.empty() || !IsLower(bookText_[0])))) {
      if (Opt(roDropCommonWords) && !bookText_.empty() && IsCommonWord(bookText_))
        curRef_ = WithBook(curRef_, 0);
      if (!HasChapter(curRef_)) curRef_ = WithChapter(curRef_, RefChapter(contextRef_));
    }
    ok = HasBook(curRef_);
  }
  if (ok) contextRef_ = curRef_;
  if (RefBook(curRef_) == 19 && RefChapter(curRef_) == 151)
    curRef_ = WithChapter(WithBook(curRef_, 81), 1);
  if (!HasBook(startRef_) || (!HasChapter(startRef_) && !Opt(roBookRanges))) {
    startRef_ = curRef_;
  } else {
    int startVerse = RefVerse(startRef_), verse = RefVerse(curRef_);
    if (RefBook(curRef_) == RefBook(startRef_) && RefChapter(curRef_) == RefChapter(startRef_) &&
        startVerse <= 176 && verse > 0 && startVerse > 0 &&
        DigitCount(verse) < DigitCount(startVerse) && startVerse % 10 < verse) {
      int m = DigitCount(verse) == 1 ? 10 : 100;
      curRef_ = WithVerse(curRef_, m * (startVerse / m) + verse);
    }
    endRef_ = curRef_;
  }
  lastPartOk_ = ok;
  curRef_ = 0;
  return ok;
}

// Makes a finished range one a book can have, or returns false when its start names a chapter
// beyond its book's last ("Mark 17"). An end beyond its book's last chapter ("Mark 16:2-17:3")
// or before the start ("Jer 33-11", "John 3:18-16") is dropped; a chapter followed by a dash and
// a lower bare number that is a verse of it reads as that verse ("Jer 33-11" is Jer 33:11).
bool MendRange(TVerseRef& start, TVerseRef& end, bool bareChapterEnd) {
  const int book = RefBook(start);
  if (RefChapter(start) > GetChapterCount(book)) return false;
  if (end == 0) return true;
  if (RefBook(end) < 1 || RefBook(end) > kBookCount ||
      RefChapter(end) > GetChapterCount(RefBook(end))) {
    end = 0;
  } else if (CompareVerseRefs(end, start) < 0) {
    const int chapter = RefChapter(start), verse = RefChapter(end);
    if (bareChapterEnd && RefBook(end) == book && chapter > 0 && !HasVerse(start) &&
        !HasVerse(end) && verse <= GetVerseCount(book, chapter))
      start = WithVerse(start, verse);
    end = 0;
  }
  return true;
}

// EmitRef with a reference under construction.
void TRefParser::EmitBuiltRef() {
  if (FinishPart() && !found_) {
    // A work outside the Bible is matched but not reported; that holds for a range ending in
    // one too ("John 3:16-Enoch 1:9"), which no book could show.
    found_ = !IsNotBibleBook(startRef_) && RefBook(endRef_) < kNonBibleBook &&
             MendRange(startRef_, endRef_, bareChapterEnd_);
    if (refEnd_ > refStart_ && (At(refEnd_ - 1) == '.' || At(refEnd_ - 1) == ':')) --refEnd_;
    ref_.MatchStart = refStart_;
    ref_.MatchLen = refEnd_ > refStart_ ? std::int32_t(refEnd_ - refStart_) : 0;
    ref_.StartRef = startRef_;
    ref_.EndRef = endRef_;
  }
  inRef_ = false;
  curRef_ = 0;
  bareChapterEnd_ = false;
}

bool TRefParser::ComputeInLink() const {
  if (At(text_ - 1) != '>' || next_.empty()) return false;
  for (char c : next_)
    if (!IsDigit(c) && c != ' ') return false;
  for (const char* p = text_ - 1; p >= begin_ && *p != '<'; --p) {
    if (StartsWithNoCase(p, "%3A") && StartsWithNoCase(p + 3, next_)) return true;
  }
  return false;
}

bool TRefParser::Run() {
  contextRef_ = HasChapter(ref_.EndRef) ? ref_.EndRef : ref_.StartRef;

  bool listStart = TextBeginsWith(',') || TextBeginsWith(';') || StartsWithNoCase(text_, "and ");
  if (listStart && ref_.MatchStart != nullptr && ref_.MatchStart >= begin_ &&
      ref_.MatchStart <= end_ && ref_.MatchLen >= 0 && ref_.MatchLen <= end_ - ref_.MatchStart) {
    const char* p = ref_.MatchStart + ref_.MatchLen;
    SkipToVisibleText(p, end_);
    continuation_ = (text_ - p <= 3) && ref_.MatchLen > 0 && HasChapter(ref_.StartRef);
  }

  scanPos_ = text_;
  next_ = " ";
  NextToken();
  inLink_ = ComputeInLink();
  curType_ = TokenType(cur_);

  while (NextToken()) {
    ++tokenCount_;
    VM_ASSERT(!cur_.empty(), "Assertion failure");
    // Split the token into fields at "." and ":".
    int n[3] = {0, 0, 0};
    // A token that starts with neither 1-9 nor a field delimiter has N1 = 0, so no fields.
    if (char c0 = cur_[0]; IsDigit1to9(c0) || c0 == '.' || c0 == ':') {
      // N2 and N3 matter only when N1 is a number.
      std::size_t i = 0, f = 0;
      while (f < 3 && (f == 0 || n[0] > 0)) {
        while (i < cur_.size() && (cur_[i] == '.' || cur_[i] == ':')) ++i;
        if (i >= cur_.size() || (f == 0 && !IsDigit1to9(cur_[i]))) break;  // N1 would be 0
        std::size_t j = i;
        while (j < cur_.size() && cur_[j] != '.' && cur_[j] != ':') ++j;
        n[f++] = NumberValue(cur_.substr(i, j - i));
        i = j;
      }
    }
    prevType_ = curType_;
    curType_ = TokenType(cur_);

    bool wordPath;
    if (n[0] < 1) {
      wordPath = true;
    } else if (n[0] > 4) {
      wordPath = false;
    } else if (HasBook(curRef_) && (prev_.empty() || prev_.back() != '.')) {
      wordPath = false;
    } else {
      int book;
      wordPath = LookupBookName(cur_, next_, book, false);
    }

    bool fallback = false;
    if (wordPath) {
      if (!WordPath(n[0], fallback)) break;
      if (!fallback) continue;
    } else {
      bool leave = false;
      if (NumberPath(n[0], n[1], n[2], leave)) continue;
      if (leave) break;
    }
    bool leave = false;
    Fallback(n[0], leave);
    if (leave) break;
  }

  EmitRef();
  if (!found_) {
    ref_.MatchLen = 0;
    const char* resume =
        (!cur_.empty() && IsUpper(cur_[0])) || Opt(roAnchored) ? curTokenStart_ : curTokenEnd_;
    if (resume == nullptr) resume = curTokenEnd_ != nullptr ? curTokenEnd_ : text_;
    ref_.MatchStart = resume;
  }
  return found_;
}

// Returns true when the token was consumed; false with leave set to leave the loop.
bool TRefParser::NumberPath(int n1, int n2, int n3, bool& leave) {
  if (n3 > 0) return true;
  if (n2 > 0) {
    bool time = !curDecimal_ && At(curTokenEnd_) == ' ' &&
                std::string_view("APap").find(At(curTokenEnd_ + 1)) != std::string_view::npos &&
                At(curTokenEnd_ + 1) != '\0' &&
                std::string_view(".Mm").find(At(curTokenEnd_ + 2)) != std::string_view::npos &&
                At(curTokenEnd_ + 2) != '\0';
    if (time) return true;
    if (Opt(roNoBareDecimals) && !HasBook(curRef_) && curDecimal_) return true;
    if (!HasBook(curRef_)) curRef_ = WithBook(curRef_, ContextBookOfChapter());
    AddPart(rpChapter, n1);
    if (inRef_) AddPart(rpVerse, n2);
    return true;
  }
  bool isVerse =
      (Opt(roRelative) && prevType_ == rtBlank) || prevType_ == rtVerseWord ||
      (HasVerse(contextRef_) && ((lastPartOk_ && (prevType_ == rtComma || prevType_ == rtRange)) ||
                                 (continuation_ && TextBeginsWith(',')) || inLink_));
  if (isVerse) {
    if (!HasBook(curRef_)) curRef_ = WithBook(curRef_, RefBook(contextRef_));
    if (!HasChapter(curRef_)) curRef_ = WithChapter(curRef_, RefChapter(contextRef_));
    AddPart(rpVerse, n1);
    if (prevType_ == rtVerseWord && prev_ != "and" && prevTokenStart_ != nullptr)
      refStart_ = prevTokenStart_;
    return true;
  }
  if (prevType_ == rtChapterWord || (lastPartOk_ && prevType_ == rtRange) ||
      (!HasBook(curRef_) && continuation_ && (TextBeginsWith(',') || TextBeginsWith(';')))) {
    AddPart(rpBook, ContextBookOfChapter());
    AddPart(rpChapter, n1);
    bareChapterEnd_ = prevType_ == rtRange && prev_.size() == 1;
    if (prevType_ == rtChapterWord && prev_ != "and" && prevTokenStart_ != nullptr)
      refStart_ = prevTokenStart_;
    return true;
  }
  int book = RefBook(curRef_);
  if (book >= 1 && book <= kBookCount && GetChapterCount(book) == 1) {
    AddPart(rpChapter, 1);
    AddPart(rpVerse, n1);
    return true;
  }
  if (!HasBook(curRef_)) {
    leave = true;
    return false;
  }
  AddPart(rpChapter, n1);
  return true;
}

// Returns false to leave the loop; sets fallback when the token goes on to the fallback steps.
bool TRefParser::WordPath(int n1, bool& fallback) {
  if (n1 > 0 && HasChapter(startRef_) && prevType_ == rtRange) {
    curRef_ = startRef_;
    return false;
  }
  char c0 = cur_[0];
  if (!(c0 == '(' || c0 == ')' || IsDigit1to4(c0) || IsLetter(c0))) {
    fallback = true;
    return true;
  }
  int book = 0;
  // NumberWordValue gives "0" for anything but a number word, and no name begins with "0".
  int numberWord = MayBeNumberWord(prev_) ? NumberWordNumber(prev_) : 0;
  if ((numberWord > 0 && LookupBookName(std::to_string(numberWord), cur_, book, false)) ||
      (prev_.size() == 1 && (IsDigit1to4(prev_[0]) || prev_[0] == 'I') &&
       LookupBookName(prev_, cur_, book, false))) {
    curRef_ = WithChapter(curRef_, 0);
    const std::string text = bookText_;  // AddPart may clear bookText_ before it stores text
    AddPart(rpBook, book, text);
    if (prevTokenStart_ != nullptr) refStart_ = prevTokenStart_;
    return true;
  }
  if (!prev_.empty() && (IsUpper(prev_[0]) || (IsLower(prev_[0]) && Opt(roRelative))) &&
      MayBeBookName(prev_) && LookupBookName(prev_, cur_, book, true)) {
    if (book > 0) {
      pendingPrefix_ = false;
      curRef_ = WithBook(curRef_, book);
      bookText_ = Concat(prev_, cur_);
    }
    refEnd_ = curTokenEnd_;
    return true;
  }
  if (prevTokenStart_ == nullptr) {
    // A Roman numeral just before the start: "II John" with the text at "John".
    const char* p = text_ - 1;
    while (p >= begin_ && (*p == '\t' || *p == '\n' || *p == '\r' || *p == ' ')) --p;
    const char* numeralEnd = p + 1;
    while (p >= begin_ && (*p == 'I' || *p == 'V')) --p;
    const char* numeralStart = p + 1;
    if (numeralStart < numeralEnd) {
      std::string_view numeral(numeralStart, std::size_t(numeralEnd - numeralStart));
      if (LookupBookName(NumberWordValue(numeral), cur_, book, false)) {
        AddPart(rpBook, book, Concat(numeral, cur_));
        refStart_ = numeralStart;
        return true;
      }
    }
  }
  // Without lower-case books, a word that begins in lower case is a book only when it names a
  // work outside the Bible: no lookup when no such name begins with its first character (a
  // lower-case letter or a parenthesis, its own lower case).
  const bool lowerNotBook = !Opt(roRelative | roLowerCaseBooks) && !IsDigit1to4(c0) &&
                            !IsUpper(c0) && gNameHeads.NoWork[static_cast<unsigned char>(c0)];
  if (!lowerNotBook && MayBeBookName(cur_) && LookupBookName(cur_, book, true)) {
    bool notBook = (!IsDigit1to4(c0) && !IsUpper(c0) && !Opt(roRelative) &&
                    !Opt(roLowerCaseBooks) && book != kNonBibleBook) ||
                   (book == 43 && (StartsWithNoCase(nextTokenStart_, "the Baptist") ||
                                   StartsWithNoCase(nextTokenStart_, "the Baptiser"))) ||
                   StartsWithNoCase(curTokenStart_ - 4, "the Exodus") ||
                   StartsWithNoCase(curTokenStart_ - 4, "the Hebrews") ||
                   (Opt(roStrict) && book == 19 && StartsWithNoCase(nextTokenStart_, "151"));
    if (!notBook) {
      AddPart(rpBook, book, cur_);
      prev_ = {};
      return true;
    }
  }
  fallback = true;
  return true;
}

// The steps for tokens that are neither a number nor a book name.
bool TRefParser::Fallback(int n1, bool& leave) {
  if (!HasBook(startRef_)) {
    if (curType_ == rtRange && !next_.empty() && (IsDigit1to9(next_[0]) || Opt(roBookRanges))) {
      FinishPart();
      return true;
    }
    if (cur_ == "," && NumberValue(next_) - 1 == RefVerse(curRef_) && At(scanPos_) != '-') {
      FinishPart();
      return true;
    }
  }
  if (n1 == 0 && prevType_ == rtNumber && !Opt(roRelative) && cur_ != ",") {
    leave = true;
    return false;
  }
  if (Opt(roAnchored) && (tokenCount_ > 2 || cur_ == "(")) {
    leave = true;
    return false;
  }
  if (pendingPrefix_) {
    leave = true;
    return false;
  }
  EmitRef();
  return true;
}

}  // namespace

bool ParseBibleRef(std::string_view buffer, std::size_t start, TBibleRef& ref,
                   TRefParseOptions options) {
  TRefParser parser(buffer, start, ref, options);
  return parser.Run();
}

bool ParseBibleRef(std::string_view text, TBibleRef& ref, TRefParseOptions options) {
  return ParseBibleRef(text, 0, ref, options);
}

std::vector<TRefMatch> ScanBibleRefs(std::string_view text, TRefParseOptions options,
                                     TVerseRef defaultRef) {
  std::vector<TRefMatch> found;
  TBibleRef ref;
  ref.StartRef = defaultRef;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next;
    if (ParseBibleRef(text, start, ref, options)) {
      std::size_t offset = std::size_t(ref.MatchStart - text.data());
      found.push_back({offset, std::size_t(ref.MatchLen), ref.StartRef, ref.EndRef});
      next = offset + std::size_t(ref.MatchLen);
      while (next < text.size() &&
             (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r'))
        ++next;
    } else {
      next = std::size_t(ref.MatchStart - text.data());
    }
    start = next > start ? next : start + 1;
  }
  return found;
}

TVerseRef StrToVerseRef(std::string_view text, TVerseRef defaultRef) {
  TBibleRef ref;
  ref.StartRef = defaultRef;
  return ParseBibleRef(text, ref, roRelative) ? ref.StartRef : NullVerseRef;
}

TVerseRef StrToVerseRef(std::string_view text) { return StrToVerseRef(text, NullVerseRef); }

bool FindBibleRefInText(std::string_view text, TVerseRef defaultRef, bool versesOnly,
                        TBibleRange& range) {
  range = {};
  TBibleRef ref;
  ref.StartRef = defaultRef;
  TRefParseOptions options = versesOnly ? (kFindRefOptions | roDropCommonWords) : kFindRefOptions;
  std::size_t offset = 0;
  bool copied = false;
  while (offset <= text.size() && ParseBibleRef(text, offset, ref, options)) {
    range = {ref.StartRef, ref.EndRef};
    copied = true;
    if (!versesOnly || HasVerse(ref.StartRef) || HasVerse(ref.EndRef)) break;
    std::size_t next = std::size_t(ref.MatchStart - text.data()) + std::size_t(ref.MatchLen);
    if (next <= offset) break;  // no progress: stop rather than loop
    offset = next;
  }
  return copied;
}

void PushRange(TBibleRef& ref) {
  ref.Ranges.push_back({ref.StartRef, ref.EndRef});
  if (HasBook(ref.ContextOverride))
    ref.StartRef = ref.ContextOverride;
  else if (HasBook(ref.SavedStart))
    ref.StartRef = ref.SavedStart;
  else if (HasChapter(ref.EndRef))
    ref.StartRef = ref.EndRef;
  ref.EndRef = 0;
}

bool PopRange(TBibleRef& ref, bool keepStart) {
  if (ref.Ranges.empty()) return false;
  ref.StartRef = ref.Ranges.back().StartRef;
  ref.EndRef = ref.Ranges.back().EndRef;
  ref.Ranges.pop_back();
  if (keepStart) ref.SavedStart = ref.StartRef;
  return true;
}

std::string NumberWordValue(std::string_view word) {
  return std::to_string(NumberWordNumber(word));
}

}  // namespace vm
