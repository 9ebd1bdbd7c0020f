#include "common/scripture/TypedRefs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/util/StrUtils.h"

namespace vm {

namespace {

// Words after which a title goes on to its name: "The Gospel According to St. Matthew", "The
// First Epistle General of Peter", "The Book of the Prophet Isaiah".
constexpr std::string_view kTitleLeads[] = {"according", "apostle", "book",   "epistle", "general",
                                            "gospel",    "holy",    "letter", "of",      "paul",
                                            "prophet",   "saint",   "st",     "the",     "to"};

// Words with which a title may go on after its name: "Acts of the Apostles", "The Revelation of
// St. John the Divine", "Lamentations of Jeremiah", "Ecclesiastes or the Preacher".
constexpr std::string_view kTitleEnds[] = {"apostles", "christ", "divine", "jeremiah", "jesus",
                                           "john",     "of",     "or",     "preacher", "saint",
                                           "solomon",  "st",     "the"};

bool IsOneOf(std::string_view key, std::span<const std::string_view> words) {
  return std::find(words.begin(), words.end(), key) != words.end();
}

// The numeral of a numbered book as typed: "1", "1st", "first", "i" are 1; 0 for anything else.
int NumeralValue(std::string_view key) {
  static constexpr std::array<std::array<std::string_view, 4>, 4> kNumerals = {{
      {"1", "1st", "first", "i"},
      {"2", "2nd", "second", "ii"},
      {"3", "3rd", "third", "iii"},
      {"4", "4th", "fourth", "iv"},
  }};
  for (std::size_t n = 0; n < kNumerals.size(); ++n)
    if (IsOneOf(key, kNumerals[n])) return int(n + 1);
  return 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Bytes of a book name's word: letters, the "." of an abbreviation, apostrophes ("Paul's"),
// and the parentheses of "Esther (Greek)".
bool IsNameByte(char c) {
  return IsLetter(c) || c == '.' || c == '\'' || c == '\x92' || c == '(' || c == ')';
}
// Quotation marks that may open the text: straight, curly, low and angle.
bool IsOpeningQuote(char c) {
  return c != '\0' &&
         std::string_view("\"'\x82\x84\x8B\x91\x93\xAB").find(c) != std::string_view::npos;
}

struct TWord {
  std::size_t End = 0;  // the byte after the word
  std::string Key;      // lower case, without "." and apostrophes
};

// The words before the first number (a numeral that begins the text is a word: "1", "1st"), at
// most a title's worth; punctuation ends them.
std::vector<TWord> LeadingWords(std::string_view text, std::size_t p) {
  constexpr std::size_t kMaxWords = 12;
  std::vector<TWord> words;
  while (words.size() < kMaxWords) {
    while (p < text.size() && IsBlank(text[p])) ++p;
    if (p >= text.size()) break;
    std::size_t q = p;
    if (IsDigit(text[p])) {
      if (!words.empty()) break;
      while (q < text.size() && IsDigit(text[q])) ++q;
      std::size_t r = q;
      while (r < text.size() && IsLetter(text[r])) ++r;
      const std::string suffix = AsciiLower(text.substr(q, r - q));
      if (suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th") q = r;
    } else {
      while (q < text.size() && IsNameByte(text[q])) ++q;
      if (q == p) break;
    }
    TWord word{q, AsciiLower(text.substr(p, q - p))};
    RemoveChars(word.Key, ".'\x92");
    words.push_back(std::move(word));
    p = q;
  }
  return words;
}

// The longest run of words from `from` (after the numeral, when there is one) that the name
// lookup takes for a book, as the parser takes a typed prefix; the words after it must be ones
// a title ends with. Sets book and the index after the last word used.
bool MatchName(const std::vector<TWord>& words, std::size_t from, int numeral, int& book) {
  for (std::size_t k = words.size() - std::min(from, words.size()); k >= 1; --k) {
    std::string name = numeral > 0 ? std::to_string(numeral) : "";
    for (std::size_t i = from; i < from + k; ++i) name += words[i].Key;
    if (name == "the") continue;  // an article, not the start of "The Song of the Three Children"
    int found = 0;
    if (!LookupBookName(name, found, true)) continue;
    found = std::abs(found);
    if (found < 1 || found > kBookCount) continue;
    if (!std::all_of(words.begin() + std::ptrdiff_t(from + k), words.end(),
                     [](const TWord& w) { return IsOneOf(w.Key, kTitleEnds); }))
      continue;
    book = found;
    return true;
  }
  return false;
}

// Per book, the first of its full name, abbreviation and short name that the typed-reference
// parser reads back as that book; "" when none is (then typed text is left as it is).
const std::array<std::string, kBookCount + 1>& WrittenNames() {
  static const std::array<std::string, kBookCount + 1> names = [] {
    std::array<std::string, kBookCount + 1> t;
    for (int book = 1; book <= kBookCount; ++book) {
      for (TBookNameStyle style : {bnsFull, bnsAbbrev, bnsShort}) {
        std::string name = GetBibleName(book, style);
        if (StrToVerseRef(name + " 1:2") == MakeVerseRef(book, 1, 2)) {
          t[book] = std::move(name);
          break;
        }
      }
    }
    return t;
  }();
  return names;
}

}  // namespace

TTypedBook TypedBookName(std::string_view text) {
  TTypedBook result;
  std::size_t begin = 0;
  while (begin < text.size() && (IsBlank(text[begin]) || IsOpeningQuote(text[begin]))) ++begin;
  const std::vector<TWord> words = LeadingWords(text, begin);
  if (words.empty()) return result;

  int book = 0;
  // The name as it stands: "song", "is", "1 john", "II Kings", "Acts of the Apostles".
  int numeral = NumeralValue(words[0].Key);
  bool found = MatchName(words, numeral > 0 ? 1 : 0, numeral, book);
  if (!found) {
    // A title: "The Revelation", "The First Epistle of Paul to the Corinthians".
    std::size_t at = words[0].Key == "the" ? 1 : 0;
    numeral = at < words.size() ? NumeralValue(words[at].Key) : 0;
    if (numeral > 0) ++at;
    while (at < words.size() && IsOneOf(words[at].Key, kTitleLeads)) ++at;
    found = at > 0 && MatchName(words, at, numeral, book);
  }
  if (!found) return result;
  result.Book = book;
  result.Begin = begin;
  result.End = words.back().End;
  return result;
}

std::string TypedRefText(std::string_view text) {
  const TTypedBook typed = TypedBookName(text);
  if (typed.Book == 0 || WrittenNames()[typed.Book].empty()) return std::string(text);
  std::string out(text.substr(0, typed.Begin));
  out += WrittenNames()[typed.Book];
  if (typed.End < text.size() && !IsBlank(text[typed.End])) out += ' ';
  out += text.substr(typed.End);
  return out;
}

TVerseRef TypedVerseRef(std::string_view text, TVerseRef defaultRef) {
  return StrToVerseRef(TypedRefText(text), defaultRef);
}

bool FindTypedRefInText(std::string_view text, TVerseRef defaultRef, bool versesOnly,
                        TBibleRange& range) {
  return FindBibleRefInText(TypedRefText(text), defaultRef, versesOnly, range);
}

}  // namespace vm
