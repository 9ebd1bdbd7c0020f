#include "vellumark/ScriptureArgs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/scripture/BibleRefs.h"
#include "common/scripture/RunningTextRefs.h"
#include "common/scripture/TypedRefs.h"
#include "common/util/Encodings.h"

namespace vm::cli {

std::string JoinAsWindows1252(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& w : words) {
    if (!joined.empty()) joined.push_back(' ');
    joined += w;
  }
  return Utf8ToWindows1252(joined);
}

std::optional<TVerseRef> ParseRefArgument(const std::string& arg) {
  if (arg.size() > 2 && arg[0] == '0' && (arg[1] == 'x' || arg[1] == 'X')) {
    // Ten characters are the prefix and eight digits, which is 32 bits.
    if (arg.size() > 10) return std::nullopt;
    TVerseRef value = 0;
    for (std::size_t i = 2; i < arg.size(); ++i) {
      char c = arg[i];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return std::nullopt;
      // For "0x2B0310" value grows from 0x2 to 0x2B to 0x2B0 and so on. The book number is not
      // checked here; RunFormat does that itself.
      value = value * 16 + TVerseRef(digit);
    }
    return value;
  }
  TVerseRef ref = StrToVerseRef(Utf8ToWindows1252(arg));
  if (ref == NullVerseRef) return std::nullopt;
  return ref;
}

std::string HexRef(TVerseRef ref) {
  // "%06X" without the formatter: refs prints two for every reference.
  char buf[8];
  std::size_t n = 0;
  for (TVerseRef rest = ref; rest != 0 || n < 6; rest >>= 4)
    buf[n++] = "0123456789ABCDEF"[rest & 15];
  return std::string(std::make_reverse_iterator(buf + n), std::make_reverse_iterator(buf));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The first digit at or after p that follows a letter or ".", the text's end when there is
// none; sixteen bytes at a time where the text allows.
std::size_t NextDigitAfterWord(std::string_view text, std::size_t p) {
  auto after = [&text](std::size_t d) {
    return IsDigit(text[d]) && d > 0 && (IsLetter(text[d - 1]) || text[d - 1] == '.');
  };
  if (p == 0) p = 1;  // the first byte follows nothing
#if defined(__SSE2__)
  // x - lo, unsigned, is at most hi - lo exactly for the bytes in lo..hi.
  auto in = [](__m128i x, char lo, char hi) {
    const __m128i t = _mm_sub_epi8(x, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(char(hi - lo))), t);
  };
  while (p < text.size() && text.size() - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p - 1));
    const __m128i word = _mm_or_si128(in(_mm_or_si128(b, _mm_set1_epi8(0x20)), 'a', 'z'),
                                      _mm_cmpeq_epi8(b, _mm_set1_epi8('.')));
    const __m128i hits = _mm_and_si128(in(x, '0', '9'), word);
    if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0)
      return p + std::size_t(std::countr_zero(mask));
    p += 16;
  }
#endif
  while (p < text.size() && !after(p)) ++p;
  return p;
}

// The first place at or after `from` where a word starts (no letter or digit before it) that runs
// into a digit: letters or "." (after a numeral 1-4) and then a digit, as in "John3:16",
// "1Cor13:4". Only the digits after a letter or "." are looked at, and the words that lead to
// them. npos when there is none.
std::size_t NextGluedStart(std::string_view text, std::size_t from) {
  auto wordByte = [](char c) { return IsLetter(c) || c == '.'; };
  auto startsWord = [&text](std::size_t at) {
    return at == 0 || !(IsLetter(text[at - 1]) || IsDigit(text[at - 1]));
  };
  for (std::size_t d = NextDigitAfterWord(text, from); d < text.size();
       d = NextDigitAfterWord(text, d + 1)) {
    // The run of letters and "." before the digit; a word may start at its first byte, after a
    // "." inside it, or at a numeral 1-4 just before it.
    std::size_t run = d - 1;
    while (run > 0 && wordByte(text[run - 1])) --run;
    if (run > 0 && run - 1 >= from && text[run - 1] >= '1' && text[run - 1] <= '4' &&
        startsWord(run - 1))
      return run - 1;
    for (std::size_t at = std::max(run, from); at < d; ++at)
      if (startsWord(at)) return at;
  }
  return std::string_view::npos;
}

// Whether a match's text holds a range mark: "-", an en or em dash, "through" or "thru" (in any
// letter case).
bool HasRangeMark(std::string_view match) {
  auto wordAt = [match](std::size_t at, std::string_view word) {
    if (match.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if ((match[at + i] | 0x20) != word[i]) return false;
    return true;
  };
  // 1: a dash; 2: a "t" that may begin "thru" or "through".
  static constexpr std::array<std::uint8_t, 256> kMarks = [] {
    std::array<std::uint8_t, 256> t{};
    t['-'] = t[0x96] = t[0x97] = 1;
    t['t'] = t['T'] = 2;
    return t;
  }();
  bool word = false;
  for (std::size_t at = 0; at < match.size(); ++at) {
    const std::uint8_t mark = kMarks[static_cast<unsigned char>(match[at])];
    if (mark == 0) continue;
    if (mark == 1) return true;
    word = word || wordAt(at, "thru") || wordAt(at, "through");
  }
  return word;
}

}  // namespace

namespace {

// The text being scanned, rewritten as the typed reading reads its books, and where each of its
// bytes came from in the text given.
struct TTypedBuffer {
  std::string Text;

  explicit TTypedBuffer(std::string_view text) : Text(text) { Pieces.push_back({0, 0, false}); }

  // The byte of the text given that byte i of Text stands for (a rewritten name: its first).
  std::size_t Origin(std::size_t i) const {
    auto next = std::upper_bound(Pieces.begin(), Pieces.end(), i,
                                 [](std::size_t at, const TPiece& p) { return at < p.Buffer; });
    const TPiece& p = *std::prev(next);
    return p.Rewritten ? p.Given : p.Given + (i - p.Buffer);
  }

  // Reads the book at `at` as typed; only the bytes between the common head and tail of the
  // old and the new text change. False when nothing changed.
  bool TypeAt(std::size_t at) {
    // The name lies in the first words: the typed reading sees a window, so that a long line
    // is not copied at every word.
    std::string_view rest = std::string_view(Text).substr(at, kWindow);
    // A name the parser already reads as that book needs no rewriting (and the typed reading's
    // table of written names, a parse of every book, is not built for "John 3").
    const TTypedBook book = TypedBookName(rest);
    if (book.Book == 0) return false;
    const bool glued = book.End < rest.size() && IsDigit(rest[book.End]);
    if (!glued &&
        RefBook(StrToVerseRef(std::string(rest.substr(book.Begin, book.End - book.Begin)) +
                              " 1")) == book.Book)
      return false;
    TChange change;
    if (!Typed(rest, change)) return false;
    const std::size_t from = at + change.Head, oldEnd = at + change.OldEnd;
    const std::size_t newEnd = from + change.Bytes.size();
    const std::size_t givenFrom = Origin(from), givenEnd = Origin(oldEnd);
    // The pieces after the change move with it; those inside it are replaced.
    std::vector<TPiece> pieces;
    for (const TPiece& p : Pieces) {
      if (p.Buffer < from) {
        pieces.push_back(p);
      } else if (p.Buffer >= oldEnd) {
        pieces.push_back({p.Buffer - oldEnd + newEnd, p.Given, p.Rewritten});
      }
    }
    auto after = std::find_if(pieces.begin(), pieces.end(),
                              [&](const TPiece& p) { return p.Buffer > from; });
    after = pieces.insert(after, {from, givenFrom, true});
    if (std::next(after) == pieces.end() || std::next(after)->Buffer != newEnd)
      pieces.insert(std::next(after), {newEnd, givenEnd, false});
    Pieces = std::move(pieces);
    Text.replace(from, oldEnd - from, change.Bytes);
    return true;
  }

  // The text with every name that runs into its number read as typed, wherever a word starts
  // ("John3:16" -> "John 3:16"): the parser reads such a name as one word. One pass.
  static TTypedBuffer Glued(std::string_view text) {
    std::optional<TTypedBuffer> glued = GluedOnly(text);
    return glued ? std::move(*glued) : TTypedBuffer(text);
  }
  // Glued, or nothing when no name runs into its number (the text is not copied then).
  static std::optional<TTypedBuffer> GluedOnly(std::string_view text) {
    std::optional<TTypedBuffer> buffer;
    std::size_t copied = 0;  // bytes of text already in the buffer
    for (std::size_t at = NextGluedStart(text, 0); at != std::string_view::npos;
         at = NextGluedStart(text, std::max(copied, at + 1))) {
      const std::string_view rest = text.substr(at);
      TChange change;
      if (!Typed(rest.substr(0, kWindow), change)) continue;
      if (!buffer) {
        buffer.emplace(std::string_view{});
        buffer->Pieces.clear();
      }
      const std::size_t from = at + change.Head;
      if (from > copied) {
        buffer->Pieces.push_back({buffer->Text.size(), copied, false});
        buffer->Text.append(text.substr(copied, from - copied));
      }
      buffer->Pieces.push_back({buffer->Text.size(), from, true});
      buffer->Text += change.Bytes;
      copied = at + change.OldEnd;
    }
    if (buffer) {
      buffer->Pieces.push_back({buffer->Text.size(), copied, false});
      buffer->Text.append(text.substr(copied));
    }
    return buffer;
  }

 private:
  static constexpr std::size_t kWindow = 256;

  // A change of the window: its bytes [Head, OldEnd) become Bytes.
  struct TChange {
    std::size_t Head = 0, OldEnd = 0;
    std::string Bytes;
  };
  // What the typed reading changes in window (the bytes between the common head and tail of the
  // old and the new text); false when nothing.
  static bool Typed(std::string_view window, TChange& change) {
    std::string typed = TypedRefText(window);
    if (typed == window) return false;
    std::size_t head = 0, tail = 0;
    while (head < typed.size() && head < window.size() && typed[head] == window[head]) ++head;
    // The common tail, eight bytes at a time while they agree, then byte by byte.
    const std::size_t room = std::min(typed.size(), window.size()) - head;
    while (room - tail >= 8 && std::memcmp(typed.data() + typed.size() - tail - 8,
                                           window.data() + window.size() - tail - 8, 8) == 0)
      tail += 8;
    while (tail < room && typed[typed.size() - 1 - tail] == window[window.size() - 1 - tail])
      ++tail;
    change.Head = head;
    change.OldEnd = window.size() - tail;
    change.Bytes = typed.substr(head, typed.size() - head - tail);
    return true;
  }

  // From byte Buffer of Text on, the bytes stand for the text given from byte Given (all for
  // Given itself when Rewritten), up to the next piece.
  struct TPiece {
    std::size_t Buffer;
    std::size_t Given;
    bool Rewritten;
  };
  std::vector<TPiece> Pieces;
};

}  // namespace

std::vector<TTypedMatch> ScanTypedRefs(std::string_view text, TRefParseOptions options,
                                       TVerseRef defaultRef, bool gluedOnly) {
  std::vector<TTypedMatch> found;
  TTypedBuffer buffer = TTypedBuffer::Glued(text);
  TBibleRef ref;
  ref.StartRef = defaultRef;
  std::size_t start = 0;
  while (start < buffer.Text.size()) {
    if (!gluedOnly) {
      // Every reference's book as typed ("song 5", "The Revelation 1").
      const std::size_t matchOffset =
          ref.MatchStart ? std::size_t(ref.MatchStart - buffer.Text.data()) : 0;
      if (buffer.TypeAt(start) && ref.MatchStart) ref.MatchStart = buffer.Text.data() + matchOffset;
    }
    const std::string& t = buffer.Text;
    std::size_t next;
    if (ParseBibleRef(t, start, ref, options)) {
      const std::size_t offset = std::size_t(ref.MatchStart - t.data());
      const std::size_t end = offset + std::size_t(ref.MatchLen);
      TTypedMatch match{buffer.Origin(offset), buffer.Origin(end) - buffer.Origin(offset),
                        ref.StartRef, ref.EndRef};
      match.Reversed = ref.EndRef != 0
                           ? ref.EndRef < ref.StartRef
                           : HasRangeMark(std::string_view(t).substr(offset, end - offset));
      found.push_back(match);
      next = end;
      while (next < t.size() &&
             (t[next] == ' ' || t[next] == '\t' || t[next] == '\n' || t[next] == '\r'))
        ++next;
    } else {
      next = std::size_t(ref.MatchStart - t.data());
    }
    start = next > start ? next : start + 1;
  }
  return found;
}

std::vector<TTypedMatch> ScanGluedRunningText(std::string_view text, TVerseRef defaultRef) {
  auto matchOf = [](const TRefMatch& m, std::string_view t, std::size_t offset,
                    std::size_t length) {
    TTypedMatch match{offset, length, m.StartRef, m.EndRef};
    match.Reversed =
        m.EndRef != 0 ? m.EndRef < m.StartRef : HasRangeMark(t.substr(m.Offset, m.Length));
    return match;
  };
  // The running-text reading of the text as given ("Psalm cxxx.4", "Matt. v. 3" stay as they
  // are), then the glued names it missed ("1stTim.4:1-2"), where it found nothing.
  const std::vector<TRefMatch> first = ScanRunningText(text, defaultRef);
  std::vector<TTypedMatch> found;
  found.reserve(first.size());
  for (const TRefMatch& m : first) found.push_back(matchOf(m, text, m.Offset, m.Length));
  const std::optional<TTypedBuffer> buffer = TTypedBuffer::GluedOnly(text);
  if (!buffer) return found;
  const std::string& t = buffer->Text;
  // The first reading's matches by offset, with the furthest end among each one and those before
  // it: a match of the second reading overlaps one of them exactly when the furthest end of
  // those that begin before its end lies past its start.
  std::vector<std::pair<std::size_t, std::size_t>> plain;  // offset, furthest end so far
  for (const TTypedMatch& f : found) plain.emplace_back(f.Offset, f.Offset + f.Length);
  std::sort(plain.begin(), plain.end());
  for (std::size_t i = 1; i < plain.size(); ++i)
    plain[i].second = std::max(plain[i].second, plain[i - 1].second);
  for (const TRefMatch& m : ScanRunningText(t, defaultRef)) {
    const std::size_t offset = buffer->Origin(m.Offset);
    const std::size_t length = buffer->Origin(m.Offset + m.Length) - offset;
    auto before = std::lower_bound(plain.begin(), plain.end(), offset + length,
                                   [](const std::pair<std::size_t, std::size_t>& f,
                                      std::size_t end) { return f.first < end; });
    const bool overlaps = before != plain.begin() && std::prev(before)->second > offset;
    if (!overlaps) found.push_back(matchOf(m, t, offset, length));
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const TTypedMatch& a, const TTypedMatch& b) { return a.Offset < b.Offset; });
  return found;
}

}  // namespace vm::cli
