/*
 * Holds the book tables and turns book names into numbers, numbers into names, and packed
 * references into text or comparison keys. A book number is its table row plus one, so the names,
 * the chapter counts and the abbreviation rows must agree on it. Name lookup strips blanks and
 * case, narrows the sorted abbreviation table character by character, and uses a binary search
 * when whole-name and prefix matches are mixed. Verse counts are unpacked from a byte block on
 * first use and then shared by later calls.
 */
#include "common/scripture/BibleUtils.h"

#include <algorithm>
#include <stdexcept>

#include "common/util/Assertions.h"

namespace vm {

namespace {

struct TBookNames {
  const char* Full;    // at most 20 characters
  const char* Abbrev;  // at most 12
  const char* Short;   // at most 6
};

// Indexed by book number minus one, in the same order as kChapterCounts: John is book 43, so its
// names are in row 42. Inserting a row in the middle would shift every later book and break the
// numbers in kAbbrevs and the special cases for books 17, 69, 73 and 81 below.
constexpr TBookNames kBookNames[kBookCount] = {
    {"Genesis", "Gen", "Ge"},
    {"Exodus", "Ex", "Ex"},
    {"Leviticus", "Lev", "Lev"},
    {"Numbers", "Num", "Nu"},
    {"Deuteronomy", "Deut", "Dt"},
    {"Joshua", "Josh", "Jos"},
    {"Judges", "Judges", "Jdg"},
    {"Ruth", "Ruth", "Ru"},
    {"1 Samuel", "1 Sam", "1Sa"},
    {"2 Samuel", "2 Sam", "2Sa"},
    {"1 Kings", "1 Kings", "1Ki"},
    {"2 Kings", "2 Kings", "2Ki"},
    {"1 Chronicles", "1 Chron", "1Ch"},
    {"2 Chronicles", "2 Chron", "2Ch"},
    {"Ezra", "Ezra", "Ezr"},
    {"Nehemiah", "Neh", "Ne"},
    {"Esther", "Esth", "Est"},
    {"Job", "Job", "Job"},
    {"Psalms", "Psalms", "Ps"},
    {"Proverbs", "Prov", "Pr"},
    {"Ecclesiastes", "Eccl", "Ecc"},
    {"Song of Songs", "Song", "SS"},
    {"Isaiah", "Isaiah", "Isa"},
    {"Jeremiah", "Jer", "Jer"},
    {"Lamentations", "Lam", "La"},
    {"Ezekiel", "Ezek", "Eze"},
    {"Daniel", "Dan", "Da"},
    {"Hosea", "Hosea", "Hos"},
    {"Joel", "Joel", "Joel"},
    {"Amos", "Amos", "Am"},
    {"Obadiah", "Ob", "Ob"},
    {"Jonah", "Jonah", "Jnh"},
    {"Micah", "Micah", "Mic"},
    {"Nahum", "Nahum", "Na"},
    {"Habakkuk", "Hab", "Hab"},
    {"Zephaniah", "Zeph", "Zep"},
    {"Haggai", "Hag", "Hag"},
    {"Zechariah", "Zech", "Zec"},
    {"Malachi", "Mal", "Mal"},
    {"Matthew", "Matt", "Mt"},
    {"Mark", "Mark", "Mk"},
    {"Luke", "Luke", "Lk"},
    {"John", "John", "Jn"},
    {"Acts", "Acts", "Ac"},
    {"Romans", "Romans", "Ro"},
    {"1 Corinthians", "1 Cor", "1Co"},
    {"2 Corinthians", "2 Cor", "2Co"},
    {"Galatians", "Gal", "Gal"},
    {"Ephesians", "Eph", "Eph"},
    {"Philippians", "Phil", "Php"},
    {"Colossians", "Col", "Col"},
    {"1 Thessalonians", "1 Thess", "1Th"},
    {"2 Thessalonians", "2 Thess", "2Th"},
    {"1 Timothy", "1 Tim", "1Ti"},
    {"2 Timothy", "2 Tim", "2Ti"},
    {"Titus", "Titus", "Tit"},
    {"Philemon", "Philem", "Phm"},
    {"Hebrews", "Heb", "Heb"},
    {"James", "James", "Jas"},
    {"1 Peter", "1 Peter", "1Pe"},
    {"2 Peter", "2 Peter", "2Pe"},
    {"1 John", "1 John", "1Jn"},
    {"2 John", "2 John", "2Jn"},
    {"3 John", "3 John", "3Jn"},
    {"Jude", "Jude", "Jude"},
    {"Revelation", "Rev", "Rev"},
    {"Tobit", "Tobit", "Tob"},
    {"Judith", "Jdth", "Jdth"},
    {"Esther (Greek)", "Est (Greek)", "REsth"},
    {"Wisdom of Solomon", "Wis", "Wis"},
    {"Sirach", "Sirach", "Sir"},
    {"Baruch", "Baruch", "Bar"},
    {"Letter of Jeremiah", "Let Jer", "LetJer"},
    {"Prayer of Azariah", "Azar", "PrAz"},
    {"Susanna", "Sus", "Sus"},
    {"Bel and the Dragon", "Bel", "Bel"},
    {"1 Maccabees", "1 Macc", "1Ma"},
    {"2 Maccabees", "2 Macc", "2Ma"},
    {"1 Esdras", "1 Esd", "1Es"},
    {"Prayer of Manasseh", "Man", "PrMa"},
    {"Psalm 151", "Ps 151", "Ps151"},
    {"3 Maccabees", "3 Macc", "3Ma"},
    {"2 Esdras", "2 Esd", "2Es"},
    {"4 Maccabees", "4 Macc", "4Ma"},
};

// Chapters per book, at book number minus one: entry 18 gives 150 for Psalms (book 19).
// ReadVerseCounts sizes its arrays from these numbers, so a change here also changes how many
// bytes each book takes from the block.
constexpr std::uint8_t kChapterCounts[kBookCount] = {
    50, 40, 27, 36, 34, 24, 21, 4,  31, 24, 22, 25, 29, 36, 10, 13, 10, 42, 150, 31, 12,
    8,  66, 52, 5,  48, 12, 14, 3,  9,  1,  4,  7,  3,  3,  3,  2,  14, 4,  28,  16, 24,
    21, 28, 16, 16, 13, 6,  6,  4,  4,  5,  3,  6,  4,  3,  1,  13, 5,  5,  3,   5,  1,
    1,  1,  22, 14, 16, 16, 19, 51, 5,  6,  1,  1,  1,  16, 15, 9,  1,  1,  7,   16, 18};

// Rows hold a normalised name, a book number and the shortest accepted prefix; 0 there means that
// the name must be complete. {"daniel", 27, 2} accepts "da", while "dn" stands only for itself.
// Names are lower case without blanks and must stay in byte order, because the pair index and both
// searches rely on it. Ordinals such as "first" carry book 0, and rows such as "enoch" carry 85,
// which has no row in kBookNames.
constexpr TBibleAbbrev kAbbrevs[] = {
    {"1chronicles", 13, 3},
    {"1corinthians", 46, 3},
    {"1esdras", 79, 4},
    {"1jn", 62, 2},
    {"1john", 62, 2},
    {"1kgs", 11, 3},
    {"1kings", 11, 3},
    {"1maccabees", 77, 5},
    {"1peter", 60, 3},
    {"1pt", 60, 0},
    {"1qs", 85, 0},
    {"1samuel", 9, 3},
    {"1sm", 9, 0},
    {"1thessalonians", 52, 3},
    {"1timothy", 54, 3},
    {"1tm", 54, 0},
    {"2baruch", 85, 0},
    {"2chronicles", 14, 3},
    {"2corinthians", 47, 3},
    {"2esdras", 83, 4},
    {"2jn", 63, 2},
    {"2john", 63, 2},
    {"2kgs", 12, 3},
    {"2kings", 12, 3},
    {"2maccabees", 78, 5},
    {"2peter", 61, 3},
    {"2pt", 61, 0},
    {"2samuel", 10, 3},
    {"2sm", 10, 0},
    {"2thessalonians", 53, 3},
    {"2timothy", 55, 3},
    {"2tm", 55, 0},
    {"3ezra", 85, 0},
    {"3jn", 64, 2},
    {"3john", 64, 2},
    {"3maccabees", 82, 5},
    {"4ezra", 85, 0},
    {"4maccabees", 84, 5},
    {"aboth", 85, 0},
    {"acts", 44, 2},
    {"addesther", 69, 3},
    {"additionstoesther", 69, 0},
    {"amos", 30, 2},
    {"at", 85, 0},
    {"azariah", 74, 4},
    {"baruch", 72, 0},
    {"bdrag", 76, 0},
    {"bel", 76, 0},
    {"belandthedragon", 76, 0},
    {"canticles", 22, 0},
    {"colossians", 51, 3},
    {"daniel", 27, 2},
    {"deuteronomy", 5, 2},
    {"dn", 27, 0},
    {"dt", 5, 0},
    {"ecclesiastes", 21, 2},
    {"ecclesiasticus", 71, 6},
    {"ecclus", 71, 0},
    {"enoch", 85, 0},
    {"ephesians", 49, 2},
    {"epistleofjeremiah", 73, 0},
    {"epjeremiah", 73, 0},
    {"est", 17, 2},
    {"est(greek)", 69, 0},
    {"esther", 17, 2},
    {"esther(greek)", 69, 0},
    {"esther(lxx)", 69, 0},
    {"estherx", 69, 0},
    {"esthx", 69, 0},
    {"exodus", 2, 2},
    {"ezekiel", 26, 3},
    {"ezk", 26, 0},
    {"ezra", 15, 3},
    {"first", 0, 0},
    {"fourth", 0, 0},
    {"galatians", 48, 2},
    {"genesis", 1, 2},
    {"gl", 48, 0},
    {"gn", 1, 0},
    {"habakkuk", 35, 3},
    {"haggai", 37, 3},
    {"hebrews", 58, 3},
    {"hg", 37, 0},
    {"hosea", 28, 2},
    {"hs", 28, 0},
    {"isaiah", 23, 3},
    {"james", 59, 2},
    {"jas", 59, 0},
    {"jb", 18, 0},
    {"jd", 65, 0},
    {"jdg", 7, 0},
    {"jdth", 68, 0},
    {"jeremiah", 24, 2},
    {"jgd", 7, 0},
    {"jgs", 7, 0},
    {"jl", 29, 0},
    {"jms", 59, 0},
    {"jn", 43, 0},
    {"jnh", 32, 0},
    {"jo", 43, 2},
    {"job", 18, 0},
    {"joel", 29, 3},
    {"john", 43, 3},
    {"jonah", 32, 3},
    {"joshua", 6, 3},
    {"jr", 24, 0},
    {"jude", 65, 0},
    {"judges", 7, 2},
    {"judith", 68, 0},
    {"kah", 85, 0},
    {"lamentations", 25, 2},
    {"le", 3, 0},
    {"letjeremiah", 73, 6},
    {"letterofjeremiah", 73, 0},
    {"leviticus", 3, 3},
    {"lk", 42, 0},
    {"lm", 25, 0},
    {"luke", 42, 2},
    {"lv", 3, 0},
    {"malachi", 39, 3},
    {"manasseh", 80, 0},
    {"mark", 41, 3},
    {"matthew", 40, 3},
    {"mc", 33, 0},
    {"micah", 33, 2},
    {"mk", 41, 0},
    {"mos", 85, 0},
    {"mr", 41, 0},
    {"mt", 40, 0},
    {"nahum", 34, 2},
    {"nehemiah", 16, 2},
    {"nm", 4, 0},
    {"numbers", 4, 2},
    {"obadiah", 31, 2},
    {"phil", 50, 4},
    {"philemon", 57, 5},
    {"philippians", 50, 4},
    {"phlm", 57, 3},
    {"phm", 57, 0},
    {"php", 50, 0},
    {"portionsofesther", 69, 0},
    {"pr", 20, 0},
    {"prayerofazariah", 74, 0},
    {"prayerofmanasseh", 80, 0},
    {"prazariah", 74, 0},
    {"prmanasseh", 80, 0},
    {"proverbs", 20, 2},
    {"ps", 19, 0},
    {"ps151", 81, 0},
    {"psalm", 19, 2},
    {"psalm151", 81, 0},
    {"psalms", 19, 0},
    {"psalms151", 81, 0},
    {"pss", 19, 0},
    {"re", 66, 0},
    {"resther", 69, 0},
    {"restofesther", 69, 0},
    {"revelation", 66, 2},
    {"rm", 45, 0},
    {"romans", 45, 2},
    {"ruth", 8, 2},
    {"rv", 66, 0},
    {"s.ofsol.", 22, 0},
    {"second", 0, 0},
    {"sg", 22, 0},
    {"sirach", 71, 0},
    {"sol", 22, 0},
    {"songofsolomon", 22, 4},
    {"songofsongs", 22, 0},
    {"songsolomon", 22, 0},
    {"sop", 85, 0},
    {"ss", 22, 0},
    {"str-b", 85, 0},
    {"sus", 75, 2},
    {"susanna", 75, 0},
    {"tb", 67, 0},
    {"thesongofthethreechildren", 74, 0},
    {"third", 0, 0},
    {"titus", 56, 3},
    {"tobit", 67, 3},
    {"wisdom", 70, 3},
    {"wisdomofsirach", 71, 0},
    {"wisdomofsolomon", 70, 0},
    {"zch", 38, 0},
    {"zechariah", 38, 3},
    {"zephaniah", 36, 3},
    {"zph", 36, 0},
};
// Checks the number of rows only, not their order. TRowRange stores row numbers in one byte, so
// the table must also stay below 256 rows.
static_assert(std::size(kAbbrevs) == 187);

// Kept in byte order for the binary search, which puts upper case before lower case ("ACT", "Act",
// ..., "act"). Matching is case-sensitive, so each spelling that counts needs its own entry:
// "THE", "The" and "the" are three.
constexpr std::string_view kCommonWords[] = {
    "ACT",        "Act",     "BE",     "Be",    "Ephesian", "HE",     "He",           "Hebrew",
    "Is",         "Judge",   "Levi",   "MAN",   "Man",      "Number", "Philip",       "Philippi",
    "Philippian", "Prayer",  "REST",   "RV",    "Rest",     "Roman",  "SON",          "Son",
    "Song",       "THE",     "TO",     "The",   "act",      "acts",   "be",           "exodus",
    "genesis",    "he",      "is",     "job",   "judge",    "judges", "lamentations", "man",
    "number",     "numbers", "prayer", "prove", "proverbs", "psalm",  "psalms",       "rest",
    "revelation", "son",     "song",   "the",   "to"};
static_assert(std::size(kCommonWords) == 53);

constexpr std::string_view kCommonLowerWords[] = {"is", "number", "re", "song", "to"};

// Windows-1252 lower case of one byte.
constexpr std::array<char, 256> kAnsiLower = [] {
  // Besides A-Z, the accented capitals 0xC0 to 0xDE lie 32 below their small letters; 0xD7 is the
  // multiplication sign in their midst and stays as it is. The capitals at 0x8A, 0x8C and 0x8E lie
  // 16 below theirs, and 0x9F pairs with 0xFF, outside both patterns.
  std::array<char, 256> t{};
  for (int u = 0; u < 256; ++u) {
    int l = u;
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) l = u + 32;
    if (u == 0x8A || u == 0x8C || u == 0x8E) l = u + 16;
    if (u == 0x9F) l = 0xFF;
    t[u] = char(l);
  }
  return t;
}();
// The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
inline char AnsiLower(char c) { return kAnsiLower[static_cast<unsigned char>(c)]; }

// A name with every blank removed and then one trailing "." (lower-cased when asked), held in a
// small buffer. No table entry is longer than kMaxName, so a longer name is marked too long:
// it can equal no entry, whole or as a prefix.
class TNormalName {
 public:
  static constexpr std::size_t kMaxName = 32;
  // The parts are joined with nothing between them, and the dot is removed only after both are in,
  // so a dot that ends the first part stays if the second adds text. Only one dot goes: "Man.."
  // becomes "Man.".
  TNormalName(std::string_view first, std::string_view second, bool lower) {
    Add(first, lower);
    Add(second, lower);
    if (len_ > 0 && buf_[len_ - 1] == '.') --len_;
    if (len_ > kMaxName) tooLong_ = true;
  }
  bool TooLong() const { return tooLong_; }
  // Points into this object's own buffer, so the view must not outlive the object. Check TooLong
  // first: for an overlong name the view holds a cut-off text.
  std::string_view View() const { return {buf_, len_}; }

 private:
  void Add(std::string_view part, bool lower) {
    for (char c : part) {
      if (c == ' ') continue;
      // The buffer has one place more than kMaxName, so a name of 32 characters plus a final "."
      // still fits until the constructor drops the dot.
      if (len_ == kMaxName + 1) {
        tooLong_ = true;
        return;
      }
      buf_[len_++] = lower ? AnsiLower(c) : c;
    }
  }
  char buf_[kMaxName + 1];
  std::size_t len_ = 0;
  bool tooLong_ = false;
};

// Byte-order comparison of two short strings (the table names are at most 25 bytes).
int CompareBytes(std::string_view a, std::string_view b) {
  // Bytes are compared as unsigned, which is the order the tables are sorted in; when one string
  // begins the other, the shorter comes first ("est" before "esther").
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The binary search shared by the name lookups: returns whether an equal row was met, and in
// `at` the candidate row lo. `compare(i)` compares row i with the input (<0, 0, >0).
template <typename Compare>
bool BinarySearch(int count, Compare compare, int& at) {
  // An equal row doesn't stop the search: it goes on to the left, so among consecutive equal rows
  // `at` ends on the first. If the comparisons aren't ordered along the table, `at` can end on a
  // row that itself compared unequal even though the result is true. With no match `at` is only
  // the insertion point and may equal count.
  int lo = 0, hi = count - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = compare(mid);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  at = lo;
  return found;
}

// The first characters of a word list's entries.
using TInitials = std::array<bool, 256>;
// Reads the first character of each entry, so a list must not contain an empty string.
template <std::size_t N>
constexpr TInitials Initials(const std::string_view (&list)[N]) {
  TInitials t{};
  for (std::string_view w : list) t[static_cast<unsigned char>(w[0])] = true;
  return t;
}
constexpr TInitials kCommonWordInitials = Initials(kCommonWords);
constexpr TInitials kCommonLowerWordInitials = Initials(kCommonLowerWords);

template <std::size_t N>
bool InWordList(const std::string_view (&list)[N], const TInitials& initials,
                std::string_view name) {
  // The normalised name begins with the first non-blank character: when no entry begins with
  // that character (or there is none), no entry can be equal.
  std::size_t first = 0;
  while (first < name.size() && name[first] == ' ') ++first;
  // Most text words are rejected here, before a normalised copy is made.
  if (first == name.size() || !initials[static_cast<unsigned char>(name[first])]) return false;
  // Case is kept, so "Man." is found as "Man" but "mAN" isn't.
  TNormalName normal(name, {}, false);
  if (normal.TooLong()) return false;
  std::string_view s = normal.View();
  int at;
  return BinarySearch(
      int(N), [&](int i) { return CompareBytes(list[i], s); }, at);
}

// Every byte whose Windows-1252 lower case is a name character is ASCII, so the codes of a
// lower-cased input are those of the input.
constexpr int PairIndex(char a, char b) { return BookNameCharCode(a) * 64 + BookNameCharCode(b); }

// The rows beginning with each pair of characters: rows are sorted, so they are consecutive
// (every name has at least two characters).
struct TRowRange {
  // Count 0 means that no row begins with the pair; First then has no meaning.
  std::uint8_t First = 0;
  std::uint8_t Count = 0;
};
// Built at compile time. First is set on the first row met for a pair and Count then grows, which
// describes a block only because sorted rows with the same two characters are adjacent.
constexpr std::array<TRowRange, 64 * 64> kPairRows = [] {
  std::array<TRowRange, 64 * 64> t{};
  for (std::size_t i = 0; i < std::size(kAbbrevs); ++i) {
    std::string_view name = kAbbrevs[i].Name;
    TRowRange& r = t[PairIndex(name[0], name[1])];
    if (r.Count == 0) r.First = std::uint8_t(i);
    ++r.Count;
  }
  return t;
}();

// Narrows the rows [lo, hi), which share their first k characters, to those with c next: they
// are consecutive, after any row that ends there. False when none is left.
bool NarrowRows(std::size_t k, char c, int& lo, int& hi) {
  while (lo < hi && (kAbbrevs[lo].Name.size() <= k || kAbbrevs[lo].Name[k] != c)) ++lo;
  // lo is now the first row with c at position k, or hi when there is none. With "jo" read and "n"
  // next, the rows "jo", "job", "joel" and "john" are skipped and the range shrinks to "jonah".
  int h = lo;
  while (h < hi && kAbbrevs[h].Name.size() > k && kAbbrevs[h].Name[k] == c) ++h;
  hi = h;
  return lo < hi;
}

// Whether only blanks follow position i of parts[part] in the two parts.
bool OnlyBlanksAfter(const std::string_view (&parts)[2], int part, std::size_t i) {
  // The first round looks at what follows position i; setting i to npos makes the next round take
  // the second part from its beginning. So the dot in "Ps." followed by "151" isn't a trailing
  // one.
  for (; part < 2; ++part, i = std::string_view::npos) {
    std::string_view rest = parts[part].substr(i == std::string_view::npos ? 0 : i + 1);
    if (rest.find_first_not_of(' ') != std::string_view::npos) return false;
  }
  return true;
}

// The function-local static is filled on the first call, once even if several threads arrive
// together, and the reference stays valid until the program's static objects are destroyed.
const std::array<TChapterArray, kBookCount>& VerseCounts() {
  static const std::array<TChapterArray, kBookCount> counts = [] {
    std::array<TChapterArray, kBookCount> c;
    ReadVerseCounts(VerseCountsBlock(), c);
    return c;
  }();
  return counts;
}

// Declared ahead because LookupBookName calls it before its definition, which stands in the
// reopened unnamed namespace further down.
bool FindBookRow(std::string_view input, bool partial, int& book);

}  // namespace

std::span<const TBibleAbbrev> BibleAbbrevs() { return kAbbrevs; }

int GetChapterCount(int book) {
  VM_ASSERT(book >= 1 && book <= kBookCount, "Book out of range");
  return kChapterCounts[book - 1];
}

// Consumes one byte per chapter, book after book in number order, and returns how many bytes were
// used, so a caller can compare that with the block size. When the block ends early, the remaining
// chapters keep the count 0.
std::size_t ReadVerseCounts(std::span<const std::uint8_t> block,
                            std::array<TChapterArray, kBookCount>& counts) {
  std::size_t pos = 0;
  auto read = [&](TChapterArray& into, std::size_t first) {
    for (std::size_t i = first; i < into.size() && pos < block.size(); ++i) into[i] = block[pos++];
  };
  for (int book = 1; book <= kBookCount; ++book) {
    TChapterArray& a = counts[book - 1];
    a.assign(GetChapterCount(book), 0);
    // Greek Esther (69) takes its chapters 1 to 9 from Esther (17), so only chapters 10 to 16,
    // seven bytes, are in the block. This needs book 17 to be filled already, which the ascending
    // loop ensures.
    if (book == 69) {
      std::copy_n(counts[17 - 1].begin(), 9, a.begin());
      // Starting at any other index would shift the bytes of all the books that follow.
      read(a, 9);
    } else if (book == 73) {
      // Book 73 has six chapters, but the block holds a byte for the sixth only; chapters 1 to 5
      // keep the count 0.
      read(a, 5);
    } else {
      read(a, 0);
    }
  }
  return pos;
}

// Does the unpacking early, so that the first GetVerseCount doesn't have to. Calling it is
// optional, and repeated calls do nothing more.
void LoadVerseCounts() { VerseCounts(); }

int GetVerseCount(int book, int chapter) {
  const auto& counts = VerseCounts();
  VM_ASSERT(book >= 1 && book <= kBookCount, "Book out of range");
  const TChapterArray& a = counts[book - 1];
  VM_ASSERT(chapter >= 0 && chapter <= int(a.size()), "Chapter out of range");
  // Chapter 0, a reference to a whole book, passes the range check above but would index before
  // the array, so it gets its own exception.
  if (chapter == 0) throw std::out_of_range("GetVerseCount: chapter 0 has no verse count");
  return a[chapter - 1];
}

// One byte per part, book highest: John 3:16 is 43, 3, 16 and gives 0x2B0310. The range check
// matters because a larger part would spill into its neighbour: verse 256 would alter the chapter.
TVerseRef MakeVerseRef(int book, int chapter, int verse) {
  for (int part : {book, chapter, verse})
    if (part < 0 || part > 255) throw std::out_of_range("MakeVerseRef: part out of range 0-255");
  return (TVerseRef(book) << 16) | (TVerseRef(chapter) << 8) | TVerseRef(verse);
}

// Negative, zero or positive as a comes before, equals or follows b; the size of the difference is
// no count of verses.
int CompareVerseRefs(TVerseRef a, TVerseRef b) { return VerseRefKey(a) - VerseRefKey(b); }

int CompareVerseRefs(TPackedVerseRef a, TPackedVerseRef b) {
  return CompareVerseRefs(UnpackVerseRef(a), UnpackVerseRef(b));
}

// Tells where the range lies relative to ref: positive when it starts after ref, 0 when it
// contains ref, negative when it ends before ref. A ref equal to the start gives 0 before the end
// is looked at.
int CompareRangeToRef(TPackedVerseRef start, TPackedVerseRef end, TVerseRef ref) {
  int c = VerseRefKey(UnpackVerseRef(start)) - VerseRefKey(ref);
  if (c >= 0) return c;
  // An end without a verse means the whole chapter: a range ending at John 4 becomes John 4:255
  // and so contains John 4:10. end is a by-value copy, so the caller's range doesn't change.
  if (end.Verse == 0) end.Verse = 255;
  int e = VerseRefKey(UnpackVerseRef(end)) - VerseRefKey(ref);
  return e >= 0 ? 0 : e;
}

int CompareRangeToRef(const TBibleRange& range, TVerseRef ref) {
  return CompareRangeToRef(PackVerseRef(range.StartRef), PackVerseRef(range.EndRef), ref);
}

// Both ends belong to a range, so sharing a single verse is an overlap. The first two tests see r1
// starting or ending inside r2; an r1 that encloses r2 is seen only by the last two. End keys are
// used as given, without the widening of verse 0 that CompareRangeToRef does.
bool RangesOverlap(const TBibleRange& r1, const TBibleRange& r2) {
  int s1 = VerseRefKey(r1.StartRef), e1 = VerseRefKey(r1.EndRef);
  int s2 = VerseRefKey(r2.StartRef), e2 = VerseRefKey(r2.EndRef);
  auto within = [](int lo, int x, int hi) { return lo <= x && x <= hi; };
  return within(s2, s1, e2) || within(s2, e1, e2) || within(s1, s2, e1) || within(s1, e2, e1);
}

// True for a reference without a book as well as for numbers past the table, so it can be asked
// before GetBibleName, which accepts only 1 to kBookCount.
bool IsNotBibleBook(TVerseRef ref) {
  int book = RefBook(ref);
  return book < 1 || book > kBookCount;
}

std::string GetBibleName(int book, TBookNameStyle style) {
  VM_ASSERT(book >= 1 && book <= kBookCount, "GetBibleName: out of range");
  const TBookNames& n = kBookNames[book - 1];
  switch (style) {
    case bnsFull:
      return n.Full;
    case bnsAbbrev:
      return n.Abbrev;
    case bnsShort:
      return n.Short;
  }
  // Reached only with a style value outside the three enumerators.
  return {};
}

// Chapter 0 gives the book name alone, and a verse is then ignored. With omitBook the text keeps
// the blank before the chapter: John 3:16 gives " 3:16".
std::string FormatVerseRef(TVerseRef ref, TBookNameStyle style, bool omitBook) {
  int book = RefBook(ref), chapter = RefChapter(ref), verse = RefVerse(ref);
  VM_ASSERT(book != 0, "Assertion failure");
  std::string result;
  if (!omitBook) result = GetBibleName(book, style);
  if (chapter != 0) {
    // The full and abbreviated names of book 81 already end in "151", so the chapter is left out
    // and verse 3 reads "Psalm 151:3"; the short style writes it, as in "Ps151 1:3".
    if (book != 81 || style == bnsShort) result += " " + std::to_string(chapter);
    if (verse != 0) result += ":" + std::to_string(verse);
  }
  return result;
}

// Writes of the end only what differs from the start: John 3:16 to 3:18 gives "John 3:16-18", and
// 3:16 to 4:2 gives "John 3:16-4:2". An end without a book, or equal to the start, adds nothing. A
// change of book names the new one even with omitBook.
std::string FormatVerseRange(const TBibleRange& range, TBookNameStyle style, bool omitBook) {
  std::string result = FormatVerseRef(range.StartRef, style, omitBook);
  TVerseRef s = range.StartRef, e = range.EndRef;
  if (RefBook(e) == 0) return result;
  std::string tail;
  if (RefBook(e) != RefBook(s)) tail = " " + GetBibleName(RefBook(e), style) + " ";
  // Once a larger part is written, the smaller ones must follow even if their numbers are the
  // same: without the tail test John 3:16 to 4:16 would lose its last verse number and end in
  // "4:".
  if (RefChapter(e) != 0 && (!tail.empty() || RefChapter(e) != RefChapter(s))) {
    tail += std::to_string(RefChapter(e));
    if (RefVerse(e) != 0) tail += ":";
  }
  if (RefVerse(e) != 0 && (!tail.empty() || RefVerse(e) != RefVerse(s)))
    tail += std::to_string(RefVerse(e));
  // The blanks around a new book name separate it from its chapter; those left at the ends are
  // cut, so an end that is only a book gives "-Acts" rather than "- Acts ".
  auto first = tail.find_first_not_of(' ');
  if (first == std::string::npos) return result;
  auto last = tail.find_last_not_of(' ');
  return result + "-" + tail.substr(first, last - first + 1);
}

bool LookupBookName(std::string_view name, int& book, bool partial) {
  return LookupBookName(name, {}, book, partial);
}

// Longer than every accepted name (the longest has 25 characters).
constexpr std::size_t kMaxNameLen = 32;

// The parts count as one name: "1" and "Cor." are read as "1cor" and give book 46. book is written
// only when the result is true, and it may then be 0 for an ordinal such as "first".
bool LookupBookName(std::string_view first, std::string_view second, int& book, bool partial) {
  // Normalise (drop blanks and one trailing ".", lower-case) character by character, keeping
  // [lo, hi) the rows that begin with the input so far: a match, whole or by prefix, needs a
  // row that begins with the whole input, so the lookup fails as soon as none is left.
  const std::string_view parts[2] = {first, second};
  char buf[kMaxNameLen];
  std::size_t len = 0;
  int lo = 0, hi = 0;
  for (int part = 0; part < 2; ++part) {
    const std::string_view s = parts[part];
    for (std::size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (c == ' ') continue;
      // Other dots are kept as characters of the name. After the break a second part can hold
      // nothing but blanks, so the outer loop adds no more.
      if (c == '.' && OnlyBlanksAfter(parts, part, i)) break;  // the trailing "." is dropped
      if (len == kMaxNameLen) return false;                    // longer than every row
      c = AnsiLower(c);
      buf[len] = c;
      // The second character selects its block from kPairRows at once; NarrowRows handles the
      // later ones. Before that lo and hi have no meaning, so a one-character name is refused
      // after the loop.
      if (len == 1) {
        const TRowRange r = kPairRows[PairIndex(buf[0], c)];
        lo = r.First;
        hi = r.First + r.Count;
        if (lo == hi) return false;
      } else if (len >= 2 && !NarrowRows(len, c, lo, hi)) {
        return false;
      }
      ++len;
    }
  }
  if (len < 2) return false;
  const std::string_view input(buf, len);
  if (partial) {
    // Every comparison is by prefix, so the comparisons along the table are ordered and the
    // binary search ends at the first row that begins with the input.
    const TBibleAbbrev& row = kAbbrevs[lo];
    book = row.Book;
    // A negative book marks an input too short to settle the name. "ph" stops at the row "phil",
    // which needs 4 characters, and gives -50; "phil" gives 50. For a row with minimum 0, anything
    // short of the whole name is negative: "jud" gives -65 from "jude".
    if (int(len) < row.MinLen || (row.MinLen == 0 && len < row.Name.size())) book = -book;
    return true;
  }
  // Whole and prefix comparisons mixed: only the prescribed search gives the row.
  return FindBookRow(input, false, book);
}

namespace {

// The binary search of LookupBookName (steps 4-6) over a normalised input.
bool FindBookRow(std::string_view input, bool partial, int& book) {
  // Expects input already normalised, as LookupBookName leaves it in its buffer.
  const std::size_t len = input.size();
  int at;
  bool found = BinarySearch(
      int(std::size(kAbbrevs)),
      [&](int i) {
        std::string_view row = kAbbrevs[i].Name;
        int minLen = kAbbrevs[i].MinLen;
        // A row is cut to the input's length only when the input reaches its minimum, so
        // neighbouring rows may compare out of order. "jud" meets "judges" (minimum 2) as equal,
        // then finds the uncut "jude" before it greater and ends on that row, giving book 65. A
        // different search path or row order can therefore change results.
        if ((minLen != 0 && minLen <= int(len)) || partial) row = row.substr(0, len);
        return CompareBytes(row, input);
      },
      at);
  if (!found) return false;
  const TBibleAbbrev& row = kAbbrevs[at];
  book = row.Book;
  if (partial && (int(len) < row.MinLen || (row.MinLen == 0 && len < row.Name.size())))
    book = -book;
  return true;
}

}  // namespace

// Case matters here, unlike in LookupBookName: "Acts" isn't in the list but "acts" is. Blanks and
// one final dot are ignored.
bool IsCommonWord(std::string_view name) {
  return InWordList(kCommonWords, kCommonWordInitials, name);
}

// Tests against the much shorter lower-case list, so "job" is common for IsCommonWord but not
// here, while "re" is common only here.
bool IsCommonLowerWord(std::string_view name) {
  return InWordList(kCommonLowerWords, kCommonLowerWordInitials, name);
}

}  // namespace vm
