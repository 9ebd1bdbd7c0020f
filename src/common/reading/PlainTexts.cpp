#include "common/reading/PlainTexts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/bookfiles/ParseUtils.h"
#include "common/reading/PageAssembly.h"
#include "common/util/Encodings.h"
#include "common/util/StrUtils.h"

namespace vm {

namespace {

constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kPlain = "\x1b[0m";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of attribute name in a tag's text ("<span class=\"x\" ...>"), or "".
std::string_view Attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = 0; (at = tag.find(name, at)) != std::string_view::npos; at += name.size()) {
    // A match counts only after a blank and before "=", so "class" is not found inside
    // "data-class". The test for at == 0 also keeps tag[at - 1] in range.
    if (at == 0 || !IsBlank(tag[at - 1])) continue;
    std::size_t p = at + name.size();
    if (p >= tag.size() || tag[p] != '=') continue;
    ++p;
    if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
      std::size_t end = tag.find(tag[p], p + 1);
      // A value whose closing quote is absent runs to the end of the tag.
      return end == std::string_view::npos ? tag.substr(p + 1) : tag.substr(p + 1, end - p - 1);
    }
    std::size_t end = p;
    while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>') ++end;
    return tag.substr(p, end - p);
  }
  return {};
}

// Whether the bytes at p are literal (its length known at compile time: compared 8 bytes at a
// time, without a call).
template <std::size_t N>
[[gnu::always_inline]] inline bool At(const char* p, const char (&literal)[N]) {
  constexpr std::size_t n = N - 1;
  std::size_t k = 0;
  for (; k + 8 <= n; k += 8) {
    std::uint64_t a, b;
    std::memcpy(&a, p + k, 8);
    std::memcpy(&b, literal + k, 8);
    if (a != b) return false;
  }
  if (k + 4 <= n) {
    std::uint32_t a, b;
    std::memcpy(&a, p + k, 4);
    std::memcpy(&b, literal + k, 4);
    if (a != b) return false;
    k += 4;
  }
  for (; k < n; ++k)
    if (p[k] != literal[k]) return false;
  return true;
}

// Per byte, how decoding treats it: bit 1, a run of copied bytes ends before it ("&", "<" and
// with collapse TAB, LF and CR); bit 2, a blank; bit 4, not an ordinary byte (a blank, "&" or
// "<").
using TByteKinds = std::array<std::uint8_t, 256>;
constexpr TByteKinds ByteKinds(bool collapse) {
  TByteKinds table{};
  table['&'] = table['<'] = 1 | 4;
  if (collapse) {
    table['\t'] = table['\n'] = table['\r'] = 1 | 4;
    table[' '] = 2 | 4;
  }
  return table;
}
constexpr TByteKinds kCollapsing = ByteKinds(true);
constexpr TByteKinds kKeeping = ByteKinds(false);

// Text written through a pointer into a byte string used as a buffer: its first Length bytes are
// the text, and there are always 16 bytes to spare after them (for stores of whole vectors).
struct TTextSink {
  std::string& Buffer;
  std::size_t& Length;

  char* End() { return Buffer.data() + Length; }
  void Reserve(std::size_t n) {
    if (Buffer.size() - Length < n + 16)
      Buffer.resize(std::max(2 * Buffer.size(), Length + n + 272));
  }
  void Append(const char* p, std::size_t n) {
    Reserve(n);
    std::memcpy(End(), p, n);
    Length += n;
  }
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  bool EndsInBlank() const { return Length > 0 && Buffer[Length - 1] == ' '; }
};

// The first c at or after p, else end; the first bytes are looked at before memchr is called.
inline const char* FindByte(const char* p, const char* end, char c) {
#if defined(__SSE2__)
  for (int k = 0; k < 3 && end - p >= 16; ++k, p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned found = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    if (found != 0) return p + __builtin_ctz(found);
  }
#endif
  for (const char* near = std::min(end, p + 16); p < near; ++p)
    if (*p == c) return p;
  if (p >= end) return end;
  const void* found = std::memchr(p, c, end - p);
  return found ? static_cast<const char*>(found) : end;
}

// The compiler writes each Strong's number as this element with text only, passed over whole
// without the element stack: the end of the one at p, else nullptr.
inline const char* PastStrongs(const char* p, const char* end) {
  if (end - p < 24 || p[13] != 'e' || !At(p, "<span class=\"esstrongs\">")) return nullptr;
  const char* close = FindByte(p + 24, end, '<');
  if (end - close < 7 || !At(close, "</span>")) return nullptr;
  return close + 7;
}

// Whether decoded text may show a Strong's number written as text: "<", "(" or "[" before G, g,
// H or h and a digit (looked for 16 bytes at a time where the machine can).
bool MayShowStrongsText(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  auto startsNumber = [end](const char* q) {
    if (end - q < 3) return false;
    const char c = q[1];
    return (c == 'G' || c == 'g' || c == 'H' || c == 'h') && q[2] >= '0' && q[2] <= '9';
  };
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned opens =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('(')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('[')))));
    for (; opens != 0; opens &= opens - 1)
      if (startsNumber(p + __builtin_ctz(opens))) return true;
  }
#endif
  for (; p < end; ++p)
    if ((*p == '<' || *p == '(' || *p == '[') && startsNumber(p)) return true;
  return false;
}

// Copies from p the run of bytes that collapsing decoding copies as they are, 16 bytes at a time,
// and returns where the run ends (at "&", "<", TAB, LF, CR, or a blank after a blank in out),
// with found set; without it, the caller goes on from there (the last bytes before end, fewer
// than 16, and all of them where there are no vector instructions). With passStrongs, Strong's
// numbers in the run are passed over.
inline const char* CopyPlainRun(const char* p, const char* end, TTextSink& out, bool& found,
                                bool passStrongs) {
  found = false;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  unsigned afterOther = out.EndsInBlank();
  const char* q = p;
  for (; end - q >= 16; q += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    out.Reserve(16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.End()), v);
    const unsigned blanks = _mm_movemask_epi8(_mm_cmpeq_epi8(v, blank));
    const __m128i ends =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, tab),
                                  _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
    const unsigned marks = _mm_movemask_epi8(ends);
    const unsigned other = blanks | marks;  // the bytes that are not ordinary
    const unsigned stop = marks | (blanks & ((other << 1) | afterOther));
    if (stop != 0) {
      const unsigned n = __builtin_ctz(stop);
      out.Length += n;
      // A Strong's number is passed over here; a blank after it goes on from the end of out.
      const char* past = passStrongs && q[n] == '<' ? PastStrongs(q + n, end) : nullptr;
      if (past) {
        q = past - 16;
        afterOther = out.EndsInBlank();
        continue;
      }
      found = true;
      return q + n;
    }
    out.Length += 16;
    afterOther = (other >> 15) & 1;
  }
  return q;
#else
  (void)end;
  (void)out;
  return p;
#endif
}

// Appends the text from p on to out with entities decoded, up to end or, with untilTag, the
// first "<" (with passStrongs, the first that does not start a Strong's number); with collapse,
// blank runs (also one that goes on from the end of out) become one blank. Returns where it
// stopped.
template <bool untilTag>
const char* DecodeRun(const char* p, const char* end, bool collapse, TTextSink out,
                      bool passStrongs = false) {
  const TByteKinds& kind = collapse ? kCollapsing : kKeeping;
  while (p < end) {
    // Ordinary bytes are copied in runs, and so is a blank that does not follow a blank in out;
    // the loop has one branch.
    const char* q = p;
    bool found = false;
    if (collapse) {
      q = CopyPlainRun(p, end, out, found, untilTag && passStrongs);
      p = q;
    }
    // Whether a blank at q would follow a blank: copied bytes end out as they ended the input.
    unsigned afterOther = out.EndsInBlank();
    // The bytes CopyPlainRun leaves, one at a time.
    for (; !found && q < end; ++q) {
      const unsigned k = kind[static_cast<unsigned char>(*q)];
      if (((k & 1) | ((k >> 1) & afterOther)) != 0) break;
      afterOther = k >> 2;
    }
    if (q > p) out.Append(p, q - p);
    p = q;
    if (p >= end) break;
    if (*p == '&') {
      // An entity ends before a "<" by itself, so it is read within the whole rest.
      std::string decoded;
      AppendDecodedEntity(std::string_view(p, end - p), p, decoded);
      out.Append(decoded);
    } else if (*p == '<') {
      if (!untilTag) {
        out.Append(p++, 1);
      } else if (const char* past = passStrongs ? PastStrongs(p, end) : nullptr) {
        p = past;
      } else {
        return p;
      }
    } else {  // a blank when blanks collapse
      if (!out.EndsInBlank()) out.Append(" ", 1);
      ++p;
    }
  }
  return p;
}

// text with entities decoded; with collapse, blank runs become one blank.
std::string DecodeText(std::string_view text, bool collapse) {
  std::string buffer;
  std::size_t length = 0;
  DecodeRun<false>(text.data(), text.data() + text.size(), collapse, {buffer, length});
  buffer.resize(length);
  return buffer;
}

// The reference a cross-reference link names: its ref= value, "+" and %XX decoded.
std::string LinkReference(std::string_view href) {
  std::size_t at = 0;
  // When no "ref=" is found the loop stops with at + 4 beyond the size, which the next test uses
  // to fall back to the whole href.
  for (; at + 4 <= href.size(); ++at)
    if (EqualsNoCase(href.substr(at, 4), "ref=")) break;
  if (at + 4 > href.size()) return DecodeText(href, false);
  std::string_view value = href.substr(at + 4);
  // The cut at "&" comes before the %XX decoding, so an ampersand written as %26 stays in the
  // reference. For "x?ref=John+3%3A16&v=1" the value is "John+3%3A16" and the result "John 3:16".
  value = value.substr(0, value.find('&'));
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < value.size() &&
               std::isxdigit(static_cast<unsigned char>(value[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(value[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return DecodeText(out, false);
}

// What an open element has switched on, and so what Close must undo when it pops the element.
enum TElementRole : std::uint8_t { erNone, erSkip, erRed, erHeading, erCrossRefs };

// The element names the pieces depend on; enOther is any other name.
enum TElementName : std::uint8_t {
  enOther,
  enSpan,
  enA,
  enDiv,
  enP,
  enH1,  // enH1 + 0..5: h1-h6
  enH6 = enH1 + 5,
  enBr,
  enEmpty,  // img, hr, meta, link, input, wbr: elements without content
  enScript,
  enStyle,
  enTitle,
};

// The kind of a lower-cased element name.
TElementName NameOf(std::string_view name) {
  const char* n = name.data();
  switch (name.size()) {
    case 1:
      return n[0] == 'a' ? enA : n[0] == 'p' ? enP : enOther;
    case 2:
      if (n[0] == 'h' && n[1] >= '1' && n[1] <= '6') return TElementName(enH1 + (n[1] - '1'));
      if (At(n, "br")) return enBr;
      if (At(n, "hr")) return enEmpty;
      return enOther;
    case 3:
      if (At(n, "div")) return enDiv;
      if (At(n, "img") || At(n, "wbr")) return enEmpty;
      return enOther;
    case 4:
      if (At(n, "span")) return enSpan;
      if (At(n, "meta") || At(n, "link")) return enEmpty;
      return enOther;
    case 5:
      if (At(n, "input")) return enEmpty;
      if (At(n, "style")) return enStyle;
      if (At(n, "title")) return enTitle;
      return enOther;
    case 6:
      return At(n, "script") ? enScript : enOther;
    default:
      return enOther;
  }
}

// The classes the pieces depend on, as bits.
enum : std::uint16_t {
  ecStrongs = 1 << 0,    // esstrongs
  ecCrossRefs = 1 << 1,  // xref
  ecNote = 1 << 2,       // fn
  ecVerseNum = 1 << 3,   // versenum
  ecBreak = 1 << 4,      // pb
  ecLine = 1 << 5,       // line
  ecJesus = 1 << 6,      // JesusWords
  ecHeading = 1 << 7,    // heading
  ecSpeaker = 1 << 8,    // speaker
};

// The known classes of a class list, in one pass over it.
std::uint16_t ClassesOf(std::string_view classes) {
  std::uint16_t bits = 0;
  for (std::size_t at = 0; at < classes.size();) {
    while (at < classes.size() && IsBlank(classes[at])) ++at;
    std::size_t end = at;
    while (end < classes.size() && !IsBlank(classes[end])) ++end;
    const char* w = classes.data() + at;
    switch (end - at) {
      case 2:
        if (At(w, "fn")) bits |= ecNote;
        if (At(w, "pb")) bits |= ecBreak;
        break;
      case 4:
        if (At(w, "xref")) bits |= ecCrossRefs;
        if (At(w, "line")) bits |= ecLine;
        break;
      case 7:
        if (At(w, "heading")) bits |= ecHeading;
        if (At(w, "speaker")) bits |= ecSpeaker;
        break;
      case 8:
        if (At(w, "versenum")) bits |= ecVerseNum;
        break;
      case 9:
        if (At(w, "esstrongs")) bits |= ecStrongs;
        break;
      case 10:
        if (At(w, "JesusWords")) bits |= ecJesus;
        break;
    }
    at = end;
  }
  return bits;
}

// Characters of text as a terminal shows them: UTF-8 lead bytes, colour escapes not counted.
std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      while (i < text.size() && text[i] != 'm') ++i;
      continue;
    }
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace

void TPlainPieceReader::Start() {
  count_ = 0;
  textLength_ = 0;
  textRed_ = false;
  depth_ = 0;
  skip_ = red_ = crossRefs_ = 0;
  heading_ = false;
  headingLength_ = 0;
}

std::span<const TPlainPiece> TPlainPieceReader::Read(std::string_view html, bool utf8) {
  Start();
  if (utf8) {
    ReadUtf8(html, {});
    DropStrongsText(html);
  } else {
    converted_ = Windows1252ToUtf8(html);
    ReadUtf8(converted_, {});
    DropStrongsText(converted_);
  }
  return {pieces_.data(), count_};
}

std::span<const TPlainPiece> TPlainPieceReader::ReadUntil(std::string_view html,
                                                          std::string_view end,
                                                          std::size_t& length) {
  Start();
  length = ReadUtf8(html, end);
  DropStrongsText(html.substr(0, length));
  return {pieces_.data(), count_};
}

void TPlainPieceReader::DropStrongsText(std::string_view html) {
  if (!options_.DropStrongsText) return;
  bool shown = false;
  for (std::size_t k = 0; k < count_ && !shown; ++k)
    shown = (pieces_[k].Kind == ppText || pieces_[k].Kind == ppHeading) &&
            MayShowStrongsText(pieces_[k].Text);
  if (!shown) return;
  TFastAppendString without(html.size());
  AppendWithoutStrongs(html, without);
  stripped_.assign(without.View());
  Start();
  ReadUtf8(stripped_, {});
}

void AppendPlainPieces(std::string_view html, bool utf8, std::vector<TPlainPiece>& pieces) {
  TPlainPieceReader reader;
  std::span<const TPlainPiece> read = reader.Read(html, utf8);
  pieces.insert(pieces.end(), read.begin(), read.end());
}

std::size_t TPlainPieceReader::ReadUtf8(std::string_view html, std::string_view stop) {
  const char* data = html.data();
  std::size_t size = html.size();
  // Whether stop begins at the "<" at i.
  auto stopsAt = [&](std::size_t i) {
    return !stop.empty() && i + stop.size() <= size && data[i + 1] == stop[1] &&
           std::memcmp(data + i, stop.data(), stop.size()) == 0;
  };
  // Text passes over Strong's numbers itself unless stop could start inside one.
  passStrongs_ = stop.size() < 2 || (stop[1] != 's' && stop[1] != '/');
  for (std::size_t i = 0; i < size;) {
    if (data[i] != '<') {
      i = Text(data + i, data + size) - data;
      if (i >= size) break;
    }
    if (stopsAt(i)) {
      size = i;
      break;
    }
    // A closing span, the most common tag after the Strong's numbers, without the tag parser;
    // and the empty verse-break span the compiler writes before every verse, which changes
    // nothing (opened and closed at once, of no class the pieces depend on).
    if (size - i >= 7 && At(data + i, "</span>")) {
      Close(enSpan, {});
      i += 7;
      continue;
    }
    if (size - i >= 24 && At(data + i, "<span class=\"vb\"></span>") && !stopsAt(i + 17)) {
      i += 24;
      continue;
    }
    if (const char* past = PastStrongs(data + i, data + size)) {
      if (!stopsAt(past - 7 - data)) {
        i = past - data;
        continue;
      }
    }
    std::size_t next = FindByte(data + i, data + size, '>') - data;
    next = next < size ? next + 1 : size;
    // stop is looked for everywhere, also inside a tag (where a "<" is out of place).
    if (!stop.empty() && next - i > 2 &&
        FindByte(data + i + 1, data + next - 1, '<') < data + next - 1) {
      const std::size_t within = std::min(size, next - 1 + stop.size()) - (i + 1);
      if (const void* found = ::memmem(data + i + 1, within, stop.data(), stop.size())) {
        size = static_cast<const char*>(found) - data;
        next = size;
      }
    }
    Tag(html.substr(i, next - i));
    i = next;
  }
  FlushText();
  if (heading_) EndHeading();
  return size;
}

const char* TPlainPieceReader::Text(const char* p, const char* end) {
  // The text of a cross-reference's span and its links (the markers) when markers are kept.
  if (skip_ > 0 && !(options_.CrossRefMarkers && skip_ == crossRefs_)) return FindByte(p, end, '<');
  if (heading_) return DecodeRun<true>(p, end, true, {headingText_, headingLength_}, passStrongs_);
  const bool red = red_ > 0;
  if (textLength_ != 0 && red != textRed_) FlushText();
  textRed_ = red;
  return DecodeRun<true>(p, end, true, {text_, textLength_}, passStrongs_);
}

void TPlainPieceReader::FlushText() {
  if (textLength_ == 0) return;
  if (count_ == pieces_.size()) pieces_.emplace_back();
  TPlainPiece& piece = pieces_[count_++];
  piece.Kind = ppText;
  piece.Text.assign(text_.data(), textLength_);
  piece.Red = textRed_;
  textLength_ = 0;
}

TPlainPiece& TPlainPieceReader::Add(TPlainPieceKind kind) {
  FlushText();
  if (count_ == pieces_.size()) pieces_.emplace_back();
  TPlainPiece& piece = pieces_[count_++];
  piece.Kind = kind;
  piece.Text.clear();
  piece.Red = false;
  return piece;
}

void TPlainPieceReader::EndHeading() {
  heading_ = false;
  const std::string_view text(headingText_.data(), headingLength_);  // blanks collapsed
  std::size_t b = text.find_first_not_of(' ');
  if (b != std::string_view::npos)
    Add(ppHeading).Text.assign(text.substr(b, text.find_last_not_of(' ') - b + 1));
  headingLength_ = 0;
}

void TPlainPieceReader::Tag(std::string_view tag) {
  if (tag.size() < 3 || tag[1] == '!' || tag[1] == '?') return;
  const bool closing = tag[1] == '/';
  std::size_t at = closing ? 2 : 1;
  std::size_t end = at;
  while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>' && tag[end] != '/') ++end;
  // The name, lower-cased; names the pieces depend on are short.
  std::string_view raw = tag.substr(at, end - at);
  char lower[8];
  TElementName name = enOther;
  if (raw.size() < sizeof lower) {
    for (std::size_t k = 0; k < raw.size(); ++k)
      lower[k] = raw[k] >= 'A' && raw[k] <= 'Z' ? static_cast<char>(raw[k] + 32) : raw[k];
    name = NameOf({lower, raw.size()});
  }
  std::string_view other;
  std::string lowered;
  if (name == enOther) {
    lowered.assign(raw);
    for (char& c : lowered)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    other = lowered;
  }
  if (closing) {
    Close(name, other);
    return;
  }
  if (name == enBr) {
    if (skip_ == 0 && !heading_) Add(ppLine);
    return;
  }
  if (name == enEmpty || tag[tag.size() - 2] == '/') return;
  // The known classes, for the elements whose role they decide; the compiler writes the class
  // list first, where it is taken without a search.
  std::uint16_t classes = 0;
  if (name == enSpan || name == enA || name == enDiv) {
    std::string_view list;
    if (tag.size() >= end + 8 && At(tag.data() + end, " class=\"")) {
      std::size_t close = tag.find('"', end + 8);
      list = tag.substr(end + 8, close == std::string_view::npos ? tag.npos : close - end - 8);
    } else {
      list = Attribute(tag, "class");
    }
    classes = ClassesOf(list);
  }
  TElementRole role = erNone;
  const bool inside = skip_ > 0 || heading_;
  if (name == enSpan) {
    if (classes & ecStrongs) {
      role = erSkip;
    } else if (classes & ecCrossRefs) {
      role = erCrossRefs;
    } else if (classes & ecVerseNum) {
      if (!inside) Add(ppVerse).Text.assign(Attribute(tag, "data-n"));
      role = erSkip;
    } else if (classes & ecBreak) {
      if (!inside) Add(ppParagraph);
    } else if (classes & ecLine) {
      if (!inside) Add(ppLine);
    } else if (classes & ecJesus) {
      role = erRed;
    }
  } else if (name == enA) {
    if (crossRefs_ > 0) {
      if (skip_ == crossRefs_ && !heading_)
        Add(ppCrossRef).Text = LinkReference(Attribute(tag, "href"));
      // A kept marker is the link's text; any other is left out.
      if (!options_.CrossRefMarkers || skip_ != crossRefs_) role = erSkip;
    } else if (classes & ecNote) {
      if (!inside) Add(ppNote).Text = DecodeText(Attribute(tag, "title"), true);
      role = erSkip;
    }
  } else if ((name >= enH1 && name <= enH6) ||
             (name == enDiv && (classes & (ecHeading | ecSpeaker)))) {
    if (!inside) {
      FlushText();
      heading_ = true;
      role = erHeading;
    }
  } else if (name == enP || name == enDiv) {
    if (!inside) Add(ppParagraph);
  } else if (name == enScript || name == enStyle || name == enTitle) {
    role = erSkip;
  }
  if (role == erSkip || role == erCrossRefs) ++skip_;
  if (role == erCrossRefs) crossRefs_ = skip_;
  if (role == erRed) ++red_;
  if (depth_ == stack_.size()) stack_.emplace_back();
  TElement& element = stack_[depth_++];
  element.Name = name;
  element.Role = role;
  if (name == enOther) element.Other.assign(other);
}

void TPlainPieceReader::Close(std::uint8_t name, std::string_view other) {
  for (std::size_t k = depth_; k-- > 0;) {
    if (stack_[k].Name != name || (name == enOther && stack_[k].Other != other)) continue;
    while (depth_ > k) {
      const std::uint8_t role = stack_[depth_ - 1].Role;
      if (role == erSkip || role == erCrossRefs) --skip_;
      if (role == erCrossRefs) crossRefs_ = 0;
      if (role == erRed) --red_;
      --depth_;
      if (role == erHeading) EndHeading();
    }
    return;
  }
}

void TPlainWriter::Heading(std::string_view text) {
  EndLine();
  if (wrote_) out_ += '\n';
  WriteLine(text, 0);
  // The heading already stands apart, so a blank line still owed from the last paragraph is
  // dropped.
  paragraphBreak_ = false;
  paragraphOpen_ = false;
}

void TPlainWriter::Verses(std::string_view html, bool utf8) {
  std::vector<TPlainPiece> pieces;
  AppendPlainPieces(html, utf8, pieces);
  std::size_t first = 0;
  int number = 0;
  for (std::size_t i = 0; i <= pieces.size(); ++i) {
    if (i < pieces.size() && pieces[i].Kind != ppVerse) continue;
    if (i > first) Verse(number, std::span<const TPlainPiece>(pieces).subspan(first, i - first));
    if (i < pieces.size()) number = std::atoi(pieces[i].Text.c_str());
    first = i;
  }
}

void TPlainWriter::Verse(int number, std::span<const TPlainPiece> pieces) {
  bool started = false;
  auto start = [&] {
    if (started) return;
    started = true;
    if (!layout_.Paragraphs) EndLine();
    if (number <= 0) return;
    std::string n = std::to_string(number);
    if (!layout_.Paragraphs) indent_ = n.size() + 1;
    Append(" " + n + " ", false);
  };
  for (const TPlainPiece& piece : pieces) {
    switch (piece.Kind) {
      case ppText:
        // Blanks between marks do not start the verse.
        if (piece.Text.find_first_not_of(' ') != std::string::npos) start();
        Append(piece.Text, piece.Red);
        break;
      case ppVerse:
        start();
        break;
      case ppHeading:
        if (layout_.Paragraphs) EndParagraph();
        EndLine();
        WriteLine(piece.Text, 0);
        break;
      case ppParagraph:
        if (layout_.Paragraphs)
          EndParagraph();
        else if (started)
          Append(" ", false);
        break;
      case ppLine:
        if (layout_.Paragraphs)
          EndLine();
        else if (started)
          Append(" ", false);
        break;
      case ppNote:
      case ppCrossRef:
        if (layout_.Notes) notes_.push_back((piece.Kind == ppNote ? "  * " : "  + ") + piece.Text);
        break;
    }
  }
  start();
  if (!layout_.Paragraphs) EndLine();
}

// In paragraph layout Verse leaves its last line open, so without this call that line and its
// notes would not reach out_.
void TPlainWriter::Finish() { EndLine(); }

void TPlainWriter::Append(std::string_view text, bool red) {
  if (text.empty()) return;
  bool blankFirst = text.front() == ' ';
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) {
    // Blanks are only remembered, never written at once, so a line neither starts nor ends with
    // one.
    pendingBlank_ = !line_.empty();
    return;
  }
  std::size_t e = text.find_last_not_of(' ');
  const bool blank = (blankFirst || pendingBlank_) && !line_.empty();
  pendingBlank_ = e + 1 < text.size();
  // The blank line is written only when words follow, so a closing paragraph mark leaves none at
  // the end of the output.
  if (line_.empty() && paragraphBreak_) {
    out_ += '\n';
    paragraphBreak_ = false;
  }
  // The blank between two words goes outside the red words.
  red = red && layout_.Color;
  if (red != lineRed_ && !red) line_ += kPlain;
  if (blank) line_ += ' ';
  if (red != lineRed_ && red) line_ += kRed;
  lineRed_ = red;
  line_.append(text.substr(b, e - b + 1));
  paragraphOpen_ = true;
}

void TPlainWriter::EndLine() {
  pendingBlank_ = false;
  if (!line_.empty()) {
    // Colour is closed with the line; if the next words are red too, Append opens it again because
    // lineRed_ is false.
    if (lineRed_) line_ += kPlain;
    lineRed_ = false;
    WriteLine(line_, indent_);
    line_.clear();
  }
  indent_ = 0;
  // The indent of 4 is the width of the "  * " marker.
  for (const std::string& note : notes_) WriteLine(note, 4);
  notes_.clear();
}

void TPlainWriter::EndParagraph() {
  EndLine();
  // Several marks in a row owe just one blank line, since paragraphOpen_ stays false until new
  // words come.
  if (paragraphOpen_) paragraphBreak_ = true;
  paragraphOpen_ = false;
}

void TPlainWriter::WriteLine(std::string_view line, std::size_t indent) {
  wrote_ = true;
  if (layout_.Width <= 0 || DisplayWidth(line) <= static_cast<std::size_t>(layout_.Width)) {
    out_.append(line);
    out_ += '\n';
    return;
  }
  const std::size_t width = static_cast<std::size_t>(layout_.Width);
  // An indent of more than half the width would leave too little room for words, so it is dropped.
  if (indent * 2 > width) indent = 0;
  std::size_t column = 0;
  for (std::size_t at = 0; at < line.size();) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    std::string_view word = line.substr(at, end - at);
    std::size_t w = DisplayWidth(word);
    // Testing column against indent prevents a break before the first word of a continuation line,
    // so an overlong word is written whole. With width 10 and indent 3, "16 For God so" reaches
    // column 10 after "God"; "so" would need 13, so it starts a new line after three blanks.
    if (column > indent && column + 1 + w > width) {
      out_ += '\n';
      out_.append(indent, ' ');
      column = indent;
    } else if (column > 0) {
      out_ += ' ';
      ++column;
    }
    out_.append(word);
    column += w;
    at = end + 1;
  }
  out_ += '\n';
}

}  // namespace vm
