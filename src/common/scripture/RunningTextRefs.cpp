#include "common/scripture/RunningTextRefs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/scripture/TypedRefs.h"
#include "common/util/StrUtils.h"

namespace vm {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(char c) { return unsigned((c | 0x20) - 'a') < 26u; }
constexpr bool IsDash(char c) { return c == '-' || c == '\x96' || c == '\x97'; }

// The bytes the rewriting stops at: letters and digits (a word or number may begin a form), and
// what a list of roman chapters may hold besides them (blanks, dashes, ",", ";", ".").
constexpr std::uint8_t kWordByte = 1;
constexpr std::uint8_t kRomanListByte = 2;
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const char ch = char(c);
    if (IsLetter(ch) || IsDigit(ch)) t[c] = kWordByte;
    if (IsBlank(ch) || IsDash(ch) || ch == ',' || ch == ';' || ch == '.') t[c] = kRomanListByte;
  }
  return t;
}();

// The text with some of its spans replaced, and where each run of the result comes from. The
// text is copied only once something is replaced.
class TRewritten {
 public:
  explicit TRewritten(std::string_view source) : source_(source) {}

  // Replaces source[begin, end) (after every earlier replacement) with `with`.
  void Replace(std::size_t begin, std::size_t end, std::string_view with) {
    if (runs_.empty()) text_.reserve(source_.size() + source_.size() / 16 + 64);
    CopyUpTo(begin);
    runs_.push_back({text_.size(), begin, true});
    text_.append(with);
    copied_ = end;
  }
  // The rewritten text (the source itself when nothing was replaced).
  std::string_view Text() {
    if (runs_.empty()) return source_;
    CopyUpTo(source_.size());
    return text_;
  }
  // The source byte that byte `at` of Text() stands for (the source's end for its end). `run`
  // is where the search starts (0 the first time) and is left at the run found, so that
  // ascending bytes take one walk along the runs.
  std::size_t SourceOf(std::size_t at, std::size_t& run) const {
    if (runs_.empty()) return at;
    if (at >= text_.size()) return source_.size();
    if (run >= runs_.size() || runs_[run].Out > at) run = 0;
    while (run + 1 < runs_.size() && runs_[run + 1].Out <= at) ++run;
    const TRun& r = runs_[run];
    return r.Replaced ? r.Source : r.Source + (at - r.Out);
  }

 private:
  struct TRun {
    std::size_t Out;     // first byte in the result
    std::size_t Source;  // the source byte it comes from (a replacement: the replaced span)
    bool Replaced;
  };
  void CopyUpTo(std::size_t end) {
    if (end <= copied_) return;
    runs_.push_back({text_.size(), copied_, false});
    text_.append(source_.substr(copied_, end - copied_));
    copied_ = end;
  }

  std::string_view source_;
  std::string text_;
  std::size_t copied_ = 0;
  std::vector<TRun> runs_;
};

std::size_t SkipBlanks(std::string_view text, std::size_t p) {
  while (p < text.size() && IsBlank(text[p])) ++p;
  return p;
}

// The end of the run of ASCII letters at p. Sixteen bytes at a time where the text allows: a
// byte is a letter when, with bit 5 set, it lies in 'a'..'z'.
std::size_t LettersEnd(std::string_view text, std::size_t p) {
#if defined(__SSE2__)
  const __m128i caseBit = _mm_set1_epi8(0x20), a = _mm_set1_epi8('a'), span = _mm_set1_epi8(25);
  while (text.size() - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
    const __m128i t = _mm_sub_epi8(_mm_or_si128(x, caseBit), a);
    const unsigned letters = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, span), t)));
    if (letters != 0xFFFF) return p + std::size_t(std::countr_one(letters));
    p += 16;
  }
#endif
  while (p < text.size() && IsLetter(text[p])) ++p;
  return p;
}

// The value of a lower-case roman numeral of a chapter ("cxxx" 130), 0 when it is none.
int RomanValue(std::string_view s) {
  if (s.empty() || s.size() > 9) return 0;
  auto digit = [](char c) {
    switch (c) {
      case 'i':
        return 1;
      case 'v':
        return 5;
      case 'x':
        return 10;
      case 'l':
        return 50;
      case 'c':
        return 100;
      default:
        return 0;
    }
  };
  int value = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const int d = digit(s[i]);
    if (d == 0) return 0;
    const int next = i + 1 < s.size() ? digit(s[i + 1]) : 0;
    value += d < next ? -d : d;
  }
  // Only the canonical spelling counts ("iiii" and "vx" are no numerals).
  static constexpr std::pair<int, std::string_view> kParts[] = {{100, "c"}, {90, "xc"}, {50, "l"},
                                                                {40, "xl"}, {10, "x"},  {9, "ix"},
                                                                {5, "v"},   {4, "iv"},  {1, "i"}};
  std::string canonical;
  for (int rest = value; const auto& [n, text] : kParts)
    for (; rest >= n; rest -= n) canonical += text;
  return canonical == s && value <= 150 ? value : 0;
}

// Whether the word that ends before p (over blanks and one ".") names a book of the Bible of
// more than one chapter: "Matt. " before "v. 3", "Psalm " before "cxxx.4".
bool BookNameBefore(std::string_view text, std::size_t p) {
  while (p > 0 && IsBlank(text[p - 1])) --p;
  if (p > 0 && text[p - 1] == '.') --p;
  const std::size_t end = p;
  while (p > 0 && IsLetter(text[p - 1])) --p;
  if (p == end) return false;
  std::size_t begin = p;
  if (p >= 2 && IsBlank(text[p - 1]) && text[p - 2] >= '1' && text[p - 2] <= '4') begin = p - 2;
  int book = 0;
  if (!LookupBookName(text.substr(begin, end - begin), book, false)) return false;
  return book >= 1 && book <= kBookCount && GetChapterCount(book) > 1;
}

// Whether text[begin, end) (with a numeral 1-4 run into it before) is a book's name as the
// parser takes it whole or by a sure prefix: "Num", "Philipp", "1John".
bool BookNameAt(std::string_view text, std::size_t begin, std::size_t end) {
  if (begin > 0 && text[begin - 1] >= '1' && text[begin - 1] <= '4' &&
      (begin == 1 || !(IsLetter(text[begin - 2]) || IsDigit(text[begin - 2]))))
    --begin;
  int book = 0;
  if (!LookupBookName(text.substr(begin, end - begin), book, true)) return false;
  return book >= 1 && book <= kBookCount;
}

std::string_view OrdinalSuffixOf(int n) {
  static constexpr std::string_view kSuffixes[] = {"th", "st", "nd", "rd", "th"};
  return kSuffixes[n];
}

// The end of a number of digits at p, p itself when none begins there.
std::size_t DigitsEnd(std::string_view text, std::size_t p) {
  while (p < text.size() && IsDigit(text[p])) ++p;
  return p;
}

// Whether a title may begin with the word text[begin, end): "The", or a word followed by "of".
// A title begins with "The" or with a book's name and "of" ("Acts of the Apostles",
// "Lamentations of Jeremiah"); only words, blanks and a title's punctuation stand between it and
// its chapter, at most a title's length.
bool TitleMayStart(std::string_view text, std::size_t begin, std::size_t end) {
  auto is = [&text](std::size_t at, char lower) { return (text[at] | 0x20) == lower; };
  const bool the = end - begin == 3 && is(begin, 't') && is(begin + 1, 'h') && is(begin + 2, 'e');
  if (!the) {
    const std::size_t next = SkipBlanks(text, end);
    int book = 0;
    if (!(next > end && next + 3 <= text.size() && is(next, 'o') && is(next + 1, 'f') &&
          IsBlank(text[next + 2]) && LookupBookName(text.substr(begin, end - begin), book, false)))
      return false;
  }
  std::size_t p = end;
  while (p < text.size() && p - begin < 120 &&
         (IsLetter(text[p]) || IsBlank(text[p]) || text[p] == '.' || text[p] == ',' ||
          text[p] == ';' || text[p] == '\'' || text[p] == '\x92'))
    ++p;
  return p < text.size() && IsDigit(text[p]);
}

bool IsVerseWord(std::string key) {
  if (!key.empty() && key.back() == '.') key.pop_back();
  key = AsciiLower(key);
  return key == "v" || key == "vs" || key == "vss" || key == "vv" || key == "verse" ||
         key == "verses";
}

// Whether the byte at p is an "o" or "O" after a blank: the word before it may begin a title
// ("Acts of the Apostles").
bool IsOAfterBlank(std::string_view text, std::size_t p) {
  return (text[p] | 0x20) == 'o' && p > 0 && IsBlank(text[p - 1]);
}

// The first byte at or after p that is a digit, a ".", a "T" or an "o" or "O" after a blank, the
// text's end when none is. Sixteen bytes at a time where the text allows.
std::size_t NextStop(std::string_view text, std::size_t p) {
#if defined(__SSE2__)
  // x - lo, unsigned, is at most hi - lo exactly for the bytes in lo..hi.
  auto in = [](__m128i x, char lo, char hi) {
    const __m128i t = _mm_sub_epi8(x, _mm_set1_epi8(lo));
    return _mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(char(hi - lo))), t);
  };
  auto is = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  if (p == 0 && !text.empty()) {
    if (IsDigit(text[0]) || text[0] == '.' || text[0] == 'T') return 0;
    p = 1;
  }
  while (p < text.size() && text.size() - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p - 1));
    const __m128i o = _mm_and_si128(is(_mm_or_si128(x, _mm_set1_epi8(0x20)), 'o'),
                                    _mm_or_si128(is(before, ' '), is(before, '\t')));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(in(x, '0', '9'), is(x, '.')), _mm_or_si128(is(x, 'T'), o));
    if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0)
      return p + std::size_t(std::countr_zero(mask));
    p += 16;
  }
#endif
  while (p < text.size() &&
         !(IsDigit(text[p]) || text[p] == '.' || text[p] == 'T' || IsOAfterBlank(text, p)))
    ++p;
  return p;
}

void Rewrite(std::string_view text, TRewritten& out) {
  bool romanList = false;  // in a list of roman chapters: "xxix. 32 - xxx. 10, xxxi. 12"
  std::size_t i = 0;
  while (i < text.size()) {
    // Outside a list of roman chapters, every form begins at a digit, a "." or a "The", or at
    // the word just before one (before a digit also over blanks), or at a capitalised word
    // before blanks and an "o" ("Acts of the Apostles"): the text up to there is passed over as
    // the steps below would pass over it (a capitalised word that none of these follow is
    // prose).
    if (!romanList) {
      const std::size_t at = NextStop(text, i);
      if (at >= text.size()) break;
      // A "." begins a form only as a roman chapter's ("v. 3", "cxxx.4"), before a number; the
      // word in lower case before any other "." begins none.
      if (text[at] == '.') {
        const std::size_t after = SkipBlanks(text, at + 1);
        if (after >= text.size() || !IsDigit(text[after])) {
          i = at + 1;
          continue;
        }
      }
      if (at > i) {
        std::size_t k = at;
        if (IsDigit(text[at]) || IsOAfterBlank(text, at))
          while (k > i && IsBlank(text[k - 1])) --k;
        std::size_t w = k;
        while (w > i && IsLetter(text[w - 1])) --w;
        // The word from w when it begins there, else the byte at `at`.
        i = w < k && (w == 0 || !IsLetter(text[w - 1])) ? w : at;
      }
    }
    const char c = text[i];
    // Blanks and punctuation: only a list of roman chapters looks at them.
    if (const std::uint8_t type = kByteClass[static_cast<unsigned char>(c)]; type != kWordByte) {
      if (type == 0) romanList = false;
      ++i;
      continue;
    }
    const bool startsToken = i == 0 || !(IsLetter(text[i - 1]) || IsDigit(text[i - 1]));
    // "3v21" after a book's name run into it ("1John3v21") is 3:21.
    if (IsDigit(c) && i > 0 && IsLetter(text[i - 1])) {
      const std::size_t e = DigitsEnd(text, i);
      std::size_t l = i;
      while (l > 0 && IsLetter(text[l - 1])) --l;
      if (e + 1 < text.size() && text[e] == 'v' && IsDigit(text[e + 1]) && BookNameAt(text, l, i)) {
        out.Replace(e, e + 1, ":");
        i = e + 1;
        continue;
      }
    }
    if (IsDigit(c) && startsToken) {
      // "1stTim.4:1", "1st.John4:1": a numbered book's ordinal run into its name.
      const std::size_t digitsEnd = DigitsEnd(text, i);
      const bool lettersFollow = digitsEnd < text.size() && IsLetter(text[digitsEnd]);
      if (lettersFollow && c >= '1' && c <= '4' && i + 3 < text.size()) {
        const std::string suffix = AsciiLower(text.substr(i + 1, 2));
        std::size_t l = i + 3;
        if (l < text.size() && text[l] == '.') ++l;
        const std::size_t le = LettersEnd(text, l);
        int book = 0;
        if (suffix == OrdinalSuffixOf(c - '0') && le > l &&
            LookupBookName(std::string(1, c) + std::string(text.substr(l, le - l)), book, false) &&
            book >= 1 && book <= kBookCount) {
          out.Replace(i, l, std::string(1, c) + " ");
          i = l;
          continue;
        }
      }
      // "119th chapter of the book of Psalms" is Psalms 119.
      if (const std::size_t e = digitsEnd; lettersFollow && e - i <= 3) {
        const std::size_t suffixEnd = LettersEnd(text, e);
        const std::string suffix = AsciiLower(text.substr(e, suffixEnd - e));
        std::size_t p = SkipBlanks(text, suffixEnd);
        const std::size_t chapterEnd = LettersEnd(text, p);
        const std::string chapterWord = AsciiLower(text.substr(p, chapterEnd - p));
        p = chapterEnd < text.size() && text[chapterEnd] == '.' ? chapterEnd + 1 : chapterEnd;
        p = SkipBlanks(text, p);
        const std::size_t ofEnd = LettersEnd(text, p);
        if ((suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th") &&
            (chapterWord == "ch" || chapterWord == "chap" || chapterWord == "chapter") &&
            AsciiLower(text.substr(p, ofEnd - p)) == "of") {
          const std::size_t bookAt = SkipBlanks(text, ofEnd);
          const TTypedBook book =
              TypedBookName(text.substr(bookAt, std::min<std::size_t>(300, text.size() - bookAt)));
          if (book.Book != 0 && !TypedBookText(book.Book).empty()) {
            out.Replace(i, bookAt + book.End,
                        TypedBookText(book.Book) + " " + std::string(text.substr(i, e - i)));
            i = bookAt + book.End;
            // "... of Psalms verses 23-25": the verses of that chapter.
            const std::size_t wordAt = SkipBlanks(text, i);
            std::size_t wordEnd = LettersEnd(text, wordAt);
            if (wordEnd < text.size() && text[wordEnd] == '.') ++wordEnd;
            const std::size_t verseAt = SkipBlanks(text, wordEnd);
            if (wordAt > i && IsVerseWord(std::string(text.substr(wordAt, wordEnd - wordAt))) &&
                verseAt < text.size() && IsDigit(text[verseAt])) {
              out.Replace(i, verseAt, ":");
              i = verseAt;
            }
            continue;
          }
        }
      }
      // "Psalm 116: Verse 10", "Isaiah 54 Verse 15-17": the chapter, then its verse.
      const std::size_t e = digitsEnd;
      std::size_t p = e < text.size() && text[e] == ':' ? e + 1 : e;
      const std::size_t wordAt = SkipBlanks(text, p);
      std::size_t wordEnd =
          wordAt < text.size() && (text[wordAt] | 0x20) == 'v' ? LettersEnd(text, wordAt) : wordAt;
      if (wordEnd > wordAt && wordEnd < text.size() && text[wordEnd] == '.') ++wordEnd;
      const std::size_t verseAt = SkipBlanks(text, wordEnd);
      if (wordAt > e && wordEnd > wordAt &&
          IsVerseWord(std::string(text.substr(wordAt, wordEnd - wordAt))) &&
          verseAt < text.size() && IsDigit(text[verseAt]) && BookNameBefore(text, i)) {
        out.Replace(e, verseAt, ":");
        i = verseAt;
        continue;
      }
      // A verse run into the next word ("2.15hav", "26also"): the word apart.
      const std::size_t le = lettersFollow ? LettersEnd(text, e) : e;
      if (le - e >= 2 && i > 0 &&
          (text[i - 1] == '.' || text[i - 1] == ':' || IsDash(text[i - 1])) &&
          (le == text.size() || !IsDigit(text[le]))) {
        const std::string glued = AsciiLower(text.substr(e, le - e));
        if (glued != "ff" && glued != "st" && glued != "nd" && glued != "rd" && glued != "th")
          out.Replace(e, e, " ");
      }
      i = e;
      continue;
    }
    if (IsDigit(c)) {  // inside a token: "3" of "a3"
      ++i;
      continue;
    }
    // The rest of a word begun earlier: a letter ends a list of roman chapters.
    if (i > 0 && IsLetter(text[i - 1])) {
      romanList = false;
      i = LettersEnd(text, i);
      continue;
    }
    const std::size_t we = LettersEnd(text, i);
    const std::string_view word = text.substr(i, we - i);
    // Most words are prose: no digit, "." or blanks and a digit follow, and, when capitalised,
    // they are no "The" and no "of" follows. None of the forms below begins at them.
    if (const char after = we < text.size() ? text[we] : '\0'; !IsDigit(after) && after != '.') {
      const std::size_t next = IsBlank(after) ? SkipBlanks(text, we) : we;
      const char nextChar = next < text.size() ? text[next] : '\0';
      const bool the = word.size() == 3 && (word[0] | 0x20) == 't' && (word[1] | 0x20) == 'h' &&
                       (word[2] | 0x20) == 'e';
      if (!IsDigit(nextChar) &&
          (!IsUpper(c) || (!the && !(next > we && (nextChar | 0x20) == 'o')))) {
        romanList = false;
        i = we;
        continue;
      }
    }
    // A book's name run into its chapter: "Num6.25", "John4:1-6", "1John3v21".
    if (we < text.size() && IsDigit(text[we]) && BookNameAt(text, i, we)) {
      out.Replace(we, we, " ");
      i = we;
      continue;
    }
    const std::size_t after = SkipBlanks(text, we);
    const std::size_t chapterEnd = DigitsEnd(text, after);
    const bool chapterFollows = after > we && chapterEnd > after;
    const bool verseFollows = chapterFollows && chapterEnd + 1 < text.size() &&
                              (text[chapterEnd] == ':' || text[chapterEnd] == '.') &&
                              IsDigit(text[chapterEnd + 1]);

    // A full title before a chapter: three or more words the typed reading takes for a book,
    // beginning with "The" or a name and "of" ("Acts of the Apostles").
    if (IsUpper(c) && TitleMayStart(text, i, we)) {
      const TTypedBook title =
          TypedBookName(text.substr(i, std::min<std::size_t>(300, text.size() - i)));
      const std::string_view span = text.substr(i, title.End);
      const std::size_t next = SkipBlanks(text, i + title.End);
      if (title.Book != 0 && title.Begin == 0 && std::count(span.begin(), span.end(), ' ') >= 2 &&
          next > i + title.End && next < text.size() && IsDigit(text[next]) &&
          !TypedBookText(title.Book).empty()) {
        out.Replace(i, i + title.End, TypedBookText(title.Book));
        i += title.End;
        romanList = false;
        continue;
      }
    }
    // "Is 53:9" in a commentary is Isaiah.
    if (word == "Is" && verseFollows) {
      out.Replace(i, we, "Isa");
      i = we;
      continue;
    }
    // A whole book name in lower case before a chapter ("john 3:16"); a common word only before
    // chapter and verse ("job 38:4", not "my job 3 days").
    if (IsLower(c) && chapterFollows) {
      int book = 0;
      if (LookupBookName(word, book, false) && book >= 1 && book <= kBookCount &&
          (verseFollows || (!IsCommonWord(word) && !IsCommonLowerWord(word)))) {
        std::string name(word);
        name[0] = char(name[0] - 'a' + 'A');
        out.Replace(i, we, name);
        i = we;
        continue;
      }
    }
    // A roman chapter with its period after a book's name: "Matt. v. 3", "Psalm cxxx.4".
    if (we < text.size() && text[we] == '.') {
      const std::size_t verseAt = SkipBlanks(text, we + 1);
      const int chapter = verseAt < text.size() && IsDigit(text[verseAt]) ? RomanValue(word) : 0;
      if (chapter > 0 && (romanList || BookNameBefore(text, i))) {
        out.Replace(i, verseAt, std::to_string(chapter) + ":");
        i = verseAt;
        romanList = true;
        continue;
      }
    }
    romanList = false;
    i = we;
  }
}

// The text of a match's first word, when it is a word.
std::string_view FirstWord(std::string_view text, const TRefMatch& m) {
  const std::size_t end = LettersEnd(text, m.Offset);
  return text.substr(m.Offset, end - m.Offset);
}

}  // namespace

std::vector<TRefMatch> ScanRunningText(std::string_view text, TVerseRef defaultRef) {
  TRewritten rewritten(text);
  Rewrite(text, rewritten);
  const std::string_view out = rewritten.Text();
  std::vector<TRefMatch> found;
  for (const TRefMatch& m : ScanBibleRefs(out, 0, defaultRef)) {
    // A common word names no book unless a chapter follows it: "He", "Man".
    const std::string_view word = FirstWord(out, m);
    if (!word.empty()) {
      const std::size_t next = SkipBlanks(out, m.Offset + word.size());
      // (A name of several words, "Prayer of Azariah", is no common word.)
      if ((next >= out.size() || !(IsDigit(out[next]) || IsLetter(out[next]))) &&
          IsCommonWord(word))
        continue;
    }
    // "John 7:53-John 8:11": a range that repeats its book after the dash.
    if (!found.empty()) {
      TRefMatch& last = found.back();
      const std::size_t gapBegin = last.Offset + last.Length;
      std::size_t dashes = 0, p = gapBegin;
      for (; p < m.Offset; ++p) {
        if (IsDash(out[p]))
          ++dashes;
        else if (!IsBlank(out[p]))
          break;
      }
      if (p == m.Offset && dashes == 1 && last.EndRef == 0 && IsLetter(out[m.Offset]) &&
          RefBook(m.StartRef) == RefBook(last.StartRef) &&
          CompareVerseRefs(m.StartRef, last.StartRef) > 0) {
        last.EndRef = m.EndRef != 0 ? m.EndRef : m.StartRef;
        last.Length = m.Offset + m.Length - last.Offset;
        continue;
      }
    }
    found.push_back(m);
  }
  // Offsets in the text itself.
  std::size_t run = 0;
  for (TRefMatch& m : found) {
    const std::size_t end = m.Offset + m.Length;
    const std::size_t begin = rewritten.SourceOf(m.Offset, run);
    const std::size_t stop = rewritten.SourceOf(end, run);
    m.Offset = begin;
    m.Length = stop - begin;
  }
  return found;
}

}  // namespace vm
