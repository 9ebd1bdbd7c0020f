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
// First Epistle General of Peter", "The Book of the Prophet Isaiah", "The First Book of Moses,
// Commonly Called Genesis".
constexpr std::string_view kTitleLeads[] = {
    "according", "apostle", "book",  "epistle", "fifth", "from", "general", "good",
    "gospel",    "history", "holy",  "letter",  "moses", "news", "of",      "paul",
    "pauls",     "prophet", "saint", "st",      "the",   "to"};

// Words with which a title may go on after its name: "Acts of the Apostles", "The Revelation of
// St. John the Divine", "Lamentations of Jeremiah", "Ecclesiastes or the Preacher", "Wisd of Sol".
constexpr std::string_view kTitleEnds[] = {
    "apostles", "christ", "divine", "ecclesiasticus", "epistle", "jeremiah", "jesus",   "john",
    "letter",   "of",     "or",     "preacher",       "saint",   "sol",      "solomon", "st",
    "the",      "to"};

// Chapter and verse words; the book's name ends before them ("Phlm v. 6", "Jude chapter 1").
constexpr std::string_view kChapterWords[] = {"ch", "chap", "chaps", "chapter", "chapters", "chs"};
constexpr std::string_view kVerseWords[] = {"v", "ver", "verse", "verses", "vs", "vss", "vv"};

// Names a person types that the book table lacks: the deuterocanon's usual titles and
// abbreviations, the Greek and Latin names of the books of Kingdoms and Chronicles, and a few
// abbreviations that name one book only. Keys as the words are joined (lower case, no blanks,
// no "." or apostrophes; a numeral as its digit).
struct TTypedName {
  std::string_view Name;
  int Book;
};
constexpr TTypedName kTypedNames[] = {
    {"1kingdoms", 9},
    {"2kingdoms", 10},
    {"3kingdoms", 11},
    {"4kingdoms", 12},
    {"paralipomenon", 13},
    {"1paralipomenon", 13},
    {"2paralipomenon", 14},
    {"1jh", 62},
    {"2jh", 63},
    {"3jh", 64},
    {"jh", 43},
    {"jde", 65},
    {"rt", 8},
    {"esra", 15},
    {"tobias", 67},
    {"jdt", 68},
    {"addesth", 69},
    {"addest", 69},
    {"esthgr", 69},
    {"estgr", 69},
    {"gkest", 69},
    {"gkesth", 69},
    {"gkesther", 69},
    {"greekesther", 69},
    {"esthergreek", 69},
    {"wisofsol", 70},
    {"wisdofsol", 70},
    {"wisdomofsol", 70},
    {"bensira", 71},
    {"bensirach", 71},
    {"wisdomofbensira", 71},
    {"wisdomofjesusthesonofsirach", 71},
    {"wisdomofjesussonofsirach", 71},
    {"restofthechaptersofthebookofesther", 69},
    {"additionstothebookofesther", 69},
    {"epjer", 73},
    {"epistleofjeremy", 73},
    {"letterofjeremy", 73},
    {"prazar", 74},
    {"sgthree", 74},
    {"songofthree", 74},
    {"songofthethree", 74},
    {"songofthreechildren", 74},
    {"songofthethreechildren", 74},
    {"songofthethreeholychildren", 74},
    {"songofthreeyouths", 74},
    {"songofthethreeyouths", 74},
    {"songofthethreejews", 74},
    {"songofthreejews", 74},
    {"susannah", 75},
    {"beldragon", 76},
    {"belanddragon", 76},
    {"belandtheserpent", 76},
    {"1mc", 77},
    {"2mc", 78},
    {"3mc", 82},
    {"4mc", 84},
    {"prman", 80},
    {"prmanasses", 80},
    {"prayerofmanasses", 80},
    {"manasses", 80},
};

bool IsOneOf(std::string_view key, std::span<const std::string_view> words) {
  return std::find(words.begin(), words.end(), key) != words.end();
}
bool IsMarkerWord(std::string_view key) {
  return IsOneOf(key, kChapterWords) || IsOneOf(key, kVerseWords);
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
         std::string_view("\"'\x82\x84\x8B\x91\x93\xAB([").find(c) != std::string_view::npos;
}

// The ordinal suffix English gives n: 1st, 2nd, 3rd, 4th, 11th, 21st.
std::string_view OrdinalSuffix(int n) {
  if (n % 100 >= 11 && n % 100 <= 13) return "th";
  switch (n % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

struct TWord {
  std::size_t Begin = 0;    // the word's first byte
  std::size_t End = 0;      // the byte after the word
  std::string Key;          // lower case, without "." and apostrophes
  bool Possessive = false;  // "Paul's", "Peter's"
};

// The words before the first number, punctuation, or chapter or verse word (a numeral or such
// a word that begins the text is a word: "1", "1st", "v"), at most a title's worth.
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
    TWord word{p, q, AsciiLower(text.substr(p, q - p))};
    const std::string_view raw = word.Key;  // before its apostrophes are removed
    word.Possessive = raw.size() > 2 && (raw.ends_with("'s") || raw.ends_with("\x92s"));
    RemoveChars(word.Key, ".'\x92");
    if (word.Key.empty()) {  // the "." of "1. jn"
      p = q;
      continue;
    }
    // "The First Book of Samuel Otherwise Called The First Book of the Kings".
    if (!words.empty() &&
        (word.Key == "otherwise" || word.Key == "commonly" || word.Key == "called"))
      break;
    if (!words.empty() && IsMarkerWord(word.Key)) {
      // "Phlm v. 6", but not "The Rest of the Chapters of the Book of Esther".
      std::size_t r = q;
      while (r < text.size() && IsBlank(text[r])) ++r;
      if (r == text.size() || IsDigit(text[r])) break;
    }
    words.push_back(std::move(word));
    p = q;
  }
  return words;
}

// After a book's name, the rest of a title that names it again or describes it: ", Otherwise
// Called The First Book of the Kings", "; or, The Preacher". Returns where it ends (at a number,
// punctuation or the end of the text), or `end` when other words follow.
std::size_t TitleTailEnd(std::string_view text, std::size_t end) {
  std::size_t p = end;
  bool called = false, any = false;
  while (true) {
    std::size_t q = p;
    while (q < text.size() && (IsBlank(text[q]) || text[q] == ',' || text[q] == ';')) ++q;
    std::size_t r = q;
    while (r < text.size() && IsNameByte(text[r])) ++r;
    if (r == q) break;
    std::string key = AsciiLower(text.substr(q, r - q));
    RemoveChars(key, ".'\x92");
    if (key == "otherwise" || key == "commonly" || key == "called") called = true;
    if (!called && !IsOneOf(key, kTitleEnds)) return end;
    any = true;
    p = r;
  }
  return any ? p : end;
}

// The book a joined name stands for: a typed name of the table above, or a name or prefix the
// lookup takes. A prefix too short to be sure counts for one word only ("is", "phi"), never for
// several ("the song of" is not the start of "The Song of the Three Children"). 0 for none.
int LookupTypedName(const std::string& name, bool oneWord) {
  for (const TTypedName& typed : kTypedNames)
    if (typed.Name == name) return typed.Book;
  int found = 0;
  if (!LookupBookName(name, found, true)) return 0;
  if (found < 0 && !oneWord) return 0;
  found = std::abs(found);
  return found >= 1 && found <= kBookCount ? found : 0;
}

// The longest run of words from `from` (after the numeral, when there is one) that names a book;
// the words after it must be ones a title ends with. Sets book.
bool MatchName(const std::vector<TWord>& words, std::size_t from, int numeral, int& book) {
  for (std::size_t k = words.size() - std::min(from, words.size()); k >= 1; --k) {
    std::string name = numeral > 0 ? std::to_string(numeral) : "";
    for (std::size_t i = from; i < from + k; ++i) name += words[i].Key;
    // An article, or a word a title leads in with ("to" is not a prefix of "Tobit" there).
    if (k == 1 && numeral == 0 && (name == "the" || IsOneOf(name, kTitleLeads))) continue;
    const int found = LookupTypedName(name, k == 1);
    if (found == 0) continue;
    if (!std::all_of(words.begin() + std::ptrdiff_t(from + k), words.end(),
                     [](const TWord& w) { return IsOneOf(w.Key, kTitleEnds); }))
      continue;
    book = found;
    return true;
  }
  return false;
}

// The book of the words: the name as it stands ("song", "1 john", "Acts of the Apostles"), or
// after a leading "the", a numeral and the words a title leads in with, taking the earliest
// start that names a book ("The Epistle of Jeremiah" before "Jeremiah"). 0 for none.
int BookOfWords(std::vector<TWord> words) {
  // "Peter's First Letter" is "First Peter letter".
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i].Possessive && NumeralValue(words[i + 1].Key) > 0) {
      words[i].Key.pop_back();
      std::swap(words[i], words[i + 1]);
      break;
    }
  }
  int numeral = 0;
  int book = 0;
  for (std::size_t s = 0; s < words.size(); ++s) {
    if (numeral == 0 && NumeralValue(words[s].Key) > 0 && s + 1 < words.size()) {
      numeral = NumeralValue(words[s].Key);
      continue;
    }
    if (MatchName(words, s, numeral, book)) return book;
    if (!IsOneOf(words[s].Key, kTitleLeads)) break;
  }
  return 0;
}

// A name with each run of one letter written once: "coriinthiians" is "corinthians".
std::string Collapsed(std::string_view name) {
  std::string out;
  for (char c : name)
    if (out.empty() || out.back() != c) out += c;
  return out;
}

// The edit distance of a and b counting a swap of two neighbours as one edit, or more than
// `limit` (then limit + 1).
int EditDistance(std::string_view a, std::string_view b, int limit) {
  const int n = int(a.size()), m = int(b.size());
  if (std::abs(n - m) > limit) return limit + 1;
  std::vector<std::vector<int>> d(std::size_t(n + 1), std::vector<int>(std::size_t(m + 1)));
  for (int i = 0; i <= n; ++i) d[i][0] = i;
  for (int j = 0; j <= m; ++j) d[0][j] = j;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return std::min(d[n][m], limit + 1);
}

// The one-word names a misspelling is measured against: every book's full name without its
// numeral ("corinthians"), and the longer names of the table and of the typed names.
const std::vector<std::string>& SpellingNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> t;
    auto add = [&t](std::string name) {
      RemoveChars(name, " ()");
      while (!name.empty() && IsDigit(name[0])) name.erase(0, 1);
      if (name.size() >= 4 && std::find(t.begin(), t.end(), name) == t.end()) t.push_back(name);
    };
    for (int book = 1; book <= kBookCount; ++book) add(AsciiLower(GetBibleName(book, bnsFull)));
    for (const TBibleAbbrev& row : BibleAbbrevs())
      if (row.Book >= 1 && row.Book <= kBookCount) add(std::string(row.Name));
    for (const TTypedName& typed : kTypedNames) add(std::string(typed.Name));
    return t;
  }();
  return names;
}

// The name a misspelt word of five or more letters stands for: the one name, with the same first
// letter, that is nearer to it than any other and within a third of its length (repeated letters
// counted once): "jophn" is "john", "revolations" "revelation"; "" when none is or two are.
std::string SpelledName(std::string_view key) {
  if (key.size() < 5 || !IsLetter(key[0])) return {};
  const std::string word = Collapsed(key);
  const int limit = int(word.size() - 1) / 3;
  int best = limit + 1, second = limit + 1;
  std::string found;
  for (const std::string& name : SpellingNames()) {
    if (name[0] != word[0]) continue;
    const int d = EditDistance(word, Collapsed(name), limit);
    if (d < best) {
      second = best;
      best = d;
      found = name;
    } else if (d == best && d <= limit &&
               LookupTypedName(name, false) != LookupTypedName(found, false)) {
      second = d;
    }
  }
  return best <= limit && best < second ? found : std::string();
}

// The book of the words, also when a roman numeral is run into the name ("IIcor", "I.jn") or a
// word is a plural of the name's ("The Prayers of Manasseh", "The Songs of Solomons").
int TypedBookOfWords(std::vector<TWord> words, bool spelling) {
  if (int book = BookOfWords(words)) return book;
  const std::size_t at = words[0].Key == "the" ? 1 : 0;
  if (at < words.size() && NumeralValue(words[at].Key) == 0) {
    const std::string& key = words[at].Key;
    for (std::string_view roman : {"iii", "iv", "ii", "i"}) {
      if (key.size() < roman.size() + 2 || !key.starts_with(roman)) continue;
      std::vector<TWord> split = words;
      split[at].Key = key.substr(roman.size());
      split.insert(split.begin() + std::ptrdiff_t(at), TWord{0, 0, std::string(roman)});
      if (int book = BookOfWords(split)) return book;
      break;
    }
  }
  const std::vector<TWord> original = words;
  bool plural = false;
  for (TWord& w : words) {
    if (w.Key.size() > 3 && w.Key.back() == 's' && !w.Key.ends_with("ss")) {
      w.Key.pop_back();
      plural = true;
    }
  }
  if (plural) {
    if (int book = BookOfWords(words)) return book;
  }
  // One misspelt word: "Revolations", "First Thimothy", "The Gospel according to Saint Jophn".
  if (spelling) {
    for (std::size_t i = 0; i < original.size(); ++i) {
      if (NumeralValue(original[i].Key) > 0 || IsOneOf(original[i].Key, kTitleLeads)) continue;
      const std::string name = SpelledName(original[i].Key);
      if (name.empty()) continue;
      std::vector<TWord> spelt = original;
      spelt[i].Key = name;
      if (int book = BookOfWords(spelt)) return book;
    }
  }
  return 0;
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

// A small reader of typed text: blanks, numbers and words at a position.
struct TCursor {
  std::string_view Text;
  std::size_t At = 0;

  void SkipBlanks() {
    while (At < Text.size() && IsBlank(Text[At])) ++At;
  }
  // A decimal number of up to three digits ("" when none stands here).
  std::string_view Number() {
    std::size_t end = At;
    while (end < Text.size() && IsDigit(Text[end]) && end - At < 4) ++end;
    if (end == At || end - At > 3) return {};
    std::string_view n = Text.substr(At, end - At);
    At = end;
    return n;
  }
  // A word of letters with an optional ".", lower case without the "." ("" when none).
  std::string Word() {
    std::size_t end = At;
    while (end < Text.size() && IsLetter(Text[end])) ++end;
    if (end == At) return {};
    std::string w = AsciiLower(Text.substr(At, end - At));
    if (end < Text.size() && Text[end] == '.') ++end;
    At = end;
    return w;
  }
  bool Take(char c) {
    if (At < Text.size() && Text[At] == c) {
      ++At;
      return true;
    }
    return false;
  }
};

// The chapter and verse after a book's name as the parser reads them: "chapter 1, verse 9" and
// "1 v. 9" become "1:9", a verse word without a chapter "1:6" ("Phlm v. 6", "Genesis verse 2"),
// "6 : 25" "6:25". Text it does not recognise is kept as it is.
std::string TypedChapterAndVerse(std::string_view rest) {
  TCursor c{rest};
  c.SkipBlanks();
  std::string chapter;
  const std::size_t start = c.At;
  std::string word = c.Word();
  if (IsOneOf(word, kChapterWords)) {
    c.SkipBlanks();
    chapter = std::string(c.Number());
    if (chapter.empty()) return std::string(rest);
  } else if (IsOneOf(word, kVerseWords)) {
    c.SkipBlanks();
    const std::string verse(c.Number());
    if (verse.empty() || c.Take(':')) return std::string(rest);
    return " 1:" + verse + std::string(rest.substr(c.At));
  } else {
    c.At = start;
    chapter = std::string(c.Number());
    if (chapter.empty()) return std::string(rest);
  }
  const std::size_t afterChapter = c.At;
  c.SkipBlanks();
  const bool comma = c.Take(',');
  c.SkipBlanks();
  std::string verse;
  if (!comma && c.Take(':')) {
    c.SkipBlanks();
    verse = std::string(c.Number());
  } else if (IsOneOf(c.Word(), kVerseWords)) {
    c.SkipBlanks();
    verse = std::string(c.Number());
  }
  if (verse.empty() || (c.At < rest.size() && rest[c.At] == ':'))
    return " " + chapter + std::string(rest.substr(afterChapter));
  return " " + chapter + ":" + verse + std::string(rest.substr(c.At));
}

// An ordinal or chapter word that puts the chapter before the book: "23rd Psalm" is Psalm 23,
// "4th chapter of Galatians" and "Chapter 1 of Genesis" are Galatians 4 and Genesis 1. Sets
// chapter and returns where the book's words begin; npos when the text does not begin so.
std::size_t ChapterBeforeBook(std::string_view text, std::size_t begin, std::string& chapter) {
  TCursor c{text, begin};
  std::string word = c.Word();
  if (IsOneOf(word, kChapterWords)) {
    c.SkipBlanks();
    chapter = std::string(c.Number());
    c.SkipBlanks();
    if (chapter.empty() || c.Word() != "of") return std::string_view::npos;
    c.SkipBlanks();
    return c.At;
  }
  c.At = begin;
  chapter = std::string(c.Number());
  if (chapter.empty()) return std::string_view::npos;
  c.SkipBlanks();
  const std::size_t suffixAt = c.At;
  std::size_t end = suffixAt;
  while (end < text.size() && IsLetter(text[end]) && end - suffixAt < 2) ++end;
  if (AsciiLower(text.substr(suffixAt, end - suffixAt)) != OrdinalSuffix(std::stoi(chapter)))
    return std::string_view::npos;
  c.At = end;
  c.SkipBlanks();
  const std::size_t bookAt = c.At;
  word = c.Word();
  if (word == "psalm" || word == "ps") return bookAt;
  if (!IsOneOf(word, kChapterWords)) return std::string_view::npos;
  c.SkipBlanks();
  if (c.Word() != "of") return std::string_view::npos;
  c.SkipBlanks();
  return c.At;
}

}  // namespace

namespace {

// TypedBookName, with or without reading misspelt names.
TTypedBook ReadBookName(std::string_view text, bool spelling) {
  TTypedBook result;
  std::size_t begin = 0;
  while (begin < text.size() && (IsBlank(text[begin]) || IsOpeningQuote(text[begin]))) ++begin;
  const std::vector<TWord> words = LeadingWords(text, begin);
  if (words.empty()) return result;
  int book = TypedBookOfWords(words, spelling);
  std::size_t end = words.back().End;
  if (book == 0) {
    // "The First Book of Moses, Commonly Called Genesis": the name after "called".
    std::size_t p = end;
    bool called = false;
    while (!called) {
      while (p < text.size() && (IsBlank(text[p]) || text[p] == ',')) ++p;
      std::size_t q = p;
      while (q < text.size() && IsLetter(text[q])) ++q;
      const std::string key = AsciiLower(text.substr(p, q - p));
      if (key != "commonly" && key != "otherwise" && key != "called") break;
      called = key == "called";
      p = q;
    }
    const std::vector<TWord> after = called ? LeadingWords(text, p) : std::vector<TWord>();
    if (!after.empty()) {
      book = TypedBookOfWords(after, spelling);
      end = after.back().End;
    }
  }
  if (book == 0) return result;
  result.Book = book;
  result.Begin = begin;
  result.End = TitleTailEnd(text, end);
  return result;
}

}  // namespace

TTypedBook TypedBookName(std::string_view text) { return ReadBookName(text, true); }

const std::string& TypedBookText(int book) {
  static const std::string none;
  return book >= 1 && book <= kBookCount ? WrittenNames()[book] : none;
}

std::string TypedRefText(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && (IsBlank(text[begin]) || IsOpeningQuote(text[begin]))) ++begin;
  std::string chapter;
  std::size_t bookAt = ChapterBeforeBook(text, begin, chapter);
  TTypedBook typed = TypedBookName(bookAt == std::string_view::npos ? text : text.substr(bookAt));
  if (typed.Book == 0) {
    chapter.clear();
    bookAt = 0;
    typed = TypedBookName(text);
  } else if (bookAt == std::string_view::npos) {
    chapter.clear();
    bookAt = 0;
  } else {
    typed.Begin = begin;
    typed.End += bookAt;
  }
  if (typed.Book == 0) {
    // Text that begins with a word that names no book is no reference: "xyz 9:9" is not a
    // verse of the open book, nor "The" the start of "The Song of the Three Children". A
    // numeral before an unknown name is not the unnumbered book ("3 Mc" is not Micah). Verse
    // and chapter words ("v 9") and numbers (":5", "3:16") are the parser's.
    const std::vector<TWord> words = LeadingWords(text, begin);
    // "1:Second John 5": a number run into a book's name is no chapter of it.
    std::size_t d = begin;
    while (d < text.size() && IsDigit(text[d])) ++d;
    if (d > begin && d + 1 < text.size() && (text[d] == ':' || text[d] == '.') &&
        IsLetter(text[d + 1]))
      return {};
    if (words.empty() || IsMarkerWord(words[0].Key)) return std::string(text);
    const bool numbered = NumeralValue(words[0].Key) > 0 && words.size() > 1;
    // "11st Psalm" is no ordinal: no reference.
    const std::string& first = words[0].Key;
    const std::size_t digits = first.find_first_not_of("0123456789");
    if (digits > 0 && digits != std::string::npos && !numbered) {
      const std::string_view number =
          std::string_view(first).substr(0, std::min<std::size_t>(digits, 4));
      if (first.substr(digits) != OrdinalSuffix(std::stoi(std::string(number)))) return {};
    }
    if (IsDigit(text[words[0].Begin]) && !numbered) return std::string(text);
    if (numbered) return {};
    // A book's name followed by words that no title goes on with: that book ("Exodus to
    // Genesis" is Exodus).
    int firstBook = 0;
    if (words[0].Key != "the" && !IsOneOf(words[0].Key, kTitleLeads))
      firstBook = LookupTypedName(words[0].Key, true);
    if (firstBook != 0) typed = {firstBook, begin, words[0].End};
  }
  if (typed.Book == 0) {
    const std::vector<TWord> words = LeadingWords(text, begin);
    // Words before a capitalised book name ("Compare Is 59:16", "Deal with it: Matthew 10:32")
    // are passed over; a number before any book ends the search.
    for (std::size_t p = words[0].End; p < text.size(); ++p) {
      if (IsDigit(text[p])) return {};
      if (!IsLetter(text[p]) || IsLetter(text[p - 1])) continue;
      std::size_t q = p;
      while (q < text.size() && IsNameByte(text[q])) ++q;
      // In lower case only a whole name counts: "read isaiah 1", not "origin of man in".
      int whole = 0;
      if (text[p] >= 'a' && text[p] <= 'z' &&
          !(LookupBookName(text.substr(p, q - p), whole, false) && whole >= 1 &&
            whole <= kBookCount))
        continue;
      const TTypedBook later = ReadBookName(text.substr(p), false);
      if (later.Book == 0) continue;
      while (q < text.size() && IsBlank(text[q])) ++q;
      const bool numberFollows = q < text.size() && IsDigit(text[q]);
      if (IsCommonWord(text.substr(p, q - p)) && !numberFollows) continue;
      return TypedRefText(text.substr(p));
    }
    return {};
  }
  if (WrittenNames()[typed.Book].empty()) return std::string(text);
  std::string out(text.substr(0, typed.Begin));
  out += WrittenNames()[typed.Book];
  std::string rest = chapter.empty() ? std::string(text.substr(typed.End))
                                     : " " + chapter + std::string(text.substr(typed.End));
  rest = TypedChapterAndVerse(rest);
  // Words after the name that continue no title are no part of the reference: "John the
  // Baptist" is John, and "the" there does not begin another book.
  const std::size_t next = rest.find_first_not_of(" \t");
  if (next != std::string::npos && IsLetter(rest[next])) {
    std::size_t q = next;
    while (q < rest.size() && IsNameByte(rest[q])) ++q;
    std::string key = AsciiLower(std::string_view(rest).substr(next, q - next));
    RemoveChars(key, ".");
    if (!IsMarkerWord(key)) rest.clear();
  }
  if (!rest.empty() && !IsBlank(rest[0])) out += ' ';
  out += rest;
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
