// The fast paths of the reference scanner (the name lookup's prefix walk, the parser's quick
// name test, the token-type table, the word-list initials) against plain transcriptions of the
// rules they replace, and the results of whole scans against recorded checksums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/scripture/BibleRefs.h"
#include "common/scripture/BibleUtils.h"

namespace vm {
namespace {

// Windows-1252 lower case of one byte.
char AnsiLowerRef(char c) {
  // char may be signed, and then 0xC0 and above would be negative and miss the range tests below.
  int u = static_cast<unsigned char>(c);
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case. For
  // example, 0xC9 becomes 0xE9.
  if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return char(u + 32);
  // These three capitals lie 16, not 32, below their small letters: 0x8A becomes 0x9A.
  if (u == 0x8A || u == 0x8C || u == 0x8E) return char(u + 16);
  // The small letter of 0x9F fits neither distance, as it is the last byte of the set.
  if (u == 0x9F) return char(0xFF);
  return c;
}

// Blanks removed, then one trailing ".".
std::string NormaliseRef(std::string_view name) {
  // Blanks must go first, so that a dot with blanks after it still ends the string: " jn . "
  // becomes "jn". One dot goes at most, so "jn.." becomes "jn.".
  std::string s;
  for (char c : name)
    if (c != ' ') s += c;
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Orders by unsigned byte value, whatever the sign of char, and puts a string before its own
// longer forms: "ch" comes before "ch.". Both searches below need their tables in this order.
int CompareBytesRef(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i])
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The name lookup step by step: normalise, lower-case, one binary search over the table with
// the mixed whole / prefix comparison, the candidate row lo, the negated book for short prefixes.
bool LookupBookNameRef(std::string_view name, int& book, bool partial) {
  std::string s = NormaliseRef(name);
  // The length is measured after normalising, so "a." counts as one character and is refused. Like
  // the other failure below, this leaves book untouched.
  if (s.size() < 2) return false;
  for (char& c : s) c = AnsiLowerRef(c);
  const auto rows = BibleAbbrevs();
  int lo = 0, hi = int(rows.size()) - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    std::string_view row = rows[mid].Name;
    // Cutting the row to the length of the input turns the comparison into a prefix test. With
    // MinLen 3, "gene" meets the row "genesis" as "gene" and matches, while "ge" meets the whole
    // name and does not, unless partial is set. MinLen 0 asks for the whole name.
    if ((rows[mid].MinLen != 0 && rows[mid].MinLen <= s.size()) || partial)
      row = row.substr(0, s.size());
    int c = CompareBytesRef(row, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // A match also lowers hi, so the search goes on towards earlier rows, and found remembers
      // that there was one.
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  // After a match hi lies below the matching row, so lo ends on that row or an earlier one and
  // rows[lo] is inside the table. Without a match lo may be one past the end, so the test must
  // come first.
  if (!found) return false;
  book = rows[lo].Book;
  // The minus sign tells the caller that the text is too short to name the book by itself. With
  // MinLen 3, "ge" gives the negated book and "gen" the plain one; with MinLen 0, anything short
  // of the whole name is negated.
  if (partial &&
      (s.size() < rows[lo].MinLen || (rows[lo].MinLen == 0 && s.size() < rows[lo].Name.size())))
    book = -book;
  return true;
}

// Unlike the book lookup, this compares whole strings and keeps the case, so "The" and "the" need
// entries of their own. It has no least length: an empty name simply finds nothing in these lists.
bool InSortedListRef(const std::vector<std::string>& list, std::string_view name) {
  std::string s = NormaliseRef(name);
  int lo = 0, hi = int(list.size()) - 1;
  bool found = false;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareBytesRef(list[mid], s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      // Going on after a match does no harm here, because the answer is just whether one was seen.
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  return found;
}

// The tests run in order and the first that fits decides, mostly by the first character alone. The
// context and the options matter just for "and" and for the chapter words.
TRefToken GetTokenTypeRef(std::string_view token, bool continuation, TVerseRef context,
                          TRefParseOptions options) {
  // std::binary_search needs this list in byte order, where "." comes before the letters: "ch",
  // "ch.", "chap".
  static const std::vector<std::string> kWords = {
      "and",     "ch",       "ch.", "chap", "chap.", "chaps", "chaps.",
      "chapter", "chapters", "chs", "chs.", "v",     "v.",    "verse",
      "verses",  "vs",       "vs.", "vss",  "vss.",  "vv",    "vv."};
  if (token.empty()) return rtWord;
  // Just A to Z are lowered, which is enough because the words compared below are plain ASCII.
  std::string t(token);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  if (t[0] == ' ') return rtBlank;
  if (t[0] >= '0' && t[0] <= '9') return rtNumber;
  if (t[0] == ',') return rtComma;
  // A leading dash is enough whatever follows it, but the two words must match whole: "through."
  // is not in the word list either and ends up as rtWord.
  if (t[0] == '-' || t[0] == '\x96' || t[0] == '\x97' || t == "through" || t == "thru")
    return rtRange;
  // The comparison covers the full length, so "and" followed by a NUL is four characters long and
  // counts as a plain word.
  if (!std::binary_search(kWords.begin(), kWords.end(), t)) return rtWord;
  // "and" is the one listed word that begins with "a". When it continues a reference, it takes the
  // level of the context, whose low byte is the verse: after 0x2B0310 it is a verse word, after
  // 0x2B0300 a chapter word.
  if (t[0] == 'a')
    return !continuation ? rtWord : (context & 0xFF) != 0 ? rtVerseWord : rtChapterWord;
  // Chapter words count just when the caller asks for them; verse words, which are what remains
  // below, need no option.
  if (t[0] == 'c') return (options & roChapterWords) ? rtChapterWord : rtWord;
  return rtVerseWord;
}

// Deterministic pseudo-random numbers.
struct TRandom {
  // The state must never be zero: shifts and exclusive ors of zero give zero, and the sequence
  // would stand still.
  std::uint64_t State = 0x9E3779B97F4A7C15ull;
  // Uses nothing but 64-bit unsigned arithmetic, so a given state leads to the same numbers on
  // every platform. The recorded checksums below depend on that.
  std::uint64_t Next() {
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
  }
};

// Table names and their prefixes in several spellings, and random strings over the characters
// names are made of (and a few that they are not).
std::vector<std::string> LookupInputs() {
  std::vector<std::string> inputs;
  for (const TBibleAbbrev& row : BibleAbbrevs()) {
    std::string n(row.Name);
    // k runs from 0 to the full length inclusive, so both the empty prefix and the whole name are
    // among the inputs.
    for (std::size_t k = 0; k <= n.size(); ++k) {
      std::string p = n.substr(0, k), upper = p;
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      // The spellings try the edges of the normalising: one dot, two dots, blanks outside and in
      // the middle. They also add a letter that spoils the name and a byte above 0x7F at either
      // end, where signed and unsigned comparison part ways.
      for (const std::string& v :
           {p, upper, p + ".", p + "..", " " + p + " . ", p + "x", p + "\xC9", "\xC9" + p,
            p.substr(0, k / 2) + " " + p.substr(k / 2)})
        inputs.push_back(v);
    }
  }
  const std::string alphabet = "abcdeghijlmnoprstuvxyz123 .()-ABJPS\xC9&";
  TRandom rnd;
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    // The remainder of 9 gives lengths from 0 to 8, so empty and one-character strings, which the
    // lookup must refuse, occur too.
    for (int n = int(rnd.Next() % 9); n > 0; --n) s += alphabet[rnd.Next() % alphabet.size()];
    inputs.push_back(s);
  }
  return inputs;
}

TEST(RefScanEquivalence, LookupBookNameFollowsTheBinarySearch) {
  for (const std::string& input : LookupInputs()) {
    for (bool partial : {false, true}) {
      // Both start from the same odd value and are compared even when nothing is found, which
      // checks that a failed lookup leaves book alone.
      int expected = 999, actual = 999;
      bool expectedFound = LookupBookNameRef(input, expected, partial);
      ASSERT_EQ(LookupBookName(input, actual, partial), expectedFound) << input << " " << partial;
      ASSERT_EQ(actual, expected) << input << " " << partial;
      // The two-part form looks up the concatenation, wherever it is split.
      for (std::size_t split = 0; split <= input.size(); split += 2) {
        // Set afresh for each split, so that a result left from the split before cannot hide a
        // missing one.
        int twoPart = 999;
        ASSERT_EQ(LookupBookName(std::string_view(input).substr(0, split),
                                 std::string_view(input).substr(split), twoPart, partial),
                  expectedFound)
            << input << " split " << split;
        ASSERT_EQ(twoPart, expected) << input << " split " << split;
      }
    }
  }
}

TEST(RefScanEquivalence, CommonWordListsFollowTheBinarySearch) {
  // This copy must stay in byte order for the search in InSortedListRef, which puts capitals
  // before small letters: "ACT", "Act", "act".
  const std::vector<std::string> common = {
      "ACT",        "Act",     "BE",     "Be",    "Ephesian", "HE",     "He",           "Hebrew",
      "Is",         "Judge",   "Levi",   "MAN",   "Man",      "Number", "Philip",       "Philippi",
      "Philippian", "Prayer",  "REST",   "RV",    "Rest",     "Roman",  "SON",          "Son",
      "Song",       "THE",     "TO",     "The",   "act",      "acts",   "be",           "exodus",
      "genesis",    "he",      "is",     "job",   "judge",    "judges", "lamentations", "man",
      "number",     "numbers", "prayer", "prove", "proverbs", "psalm",  "psalms",       "rest",
      "revelation", "son",     "song",   "the",   "to"};
  const std::vector<std::string> lower = {"is", "number", "re", "song", "to"};
  std::vector<std::string> inputs = LookupInputs();
  // A blank or a final dot must not change the answer, while a leading dot must, since normalising
  // removes a dot at the end alone. An added "s" may make another listed word: "act" becomes
  // "acts".
  for (const std::string& w : common)
    for (const std::string& v : {w, " " + w, w + ".", w + " .", w.substr(1), w + "s", "." + w})
      inputs.push_back(v);
  for (const std::string& input : inputs) {
    ASSERT_EQ(IsCommonWord(input), InSortedListRef(common, input)) << input;
    ASSERT_EQ(IsCommonLowerWord(input), InSortedListRef(lower, input)) << input;
  }
}

TEST(RefScanEquivalence, GetTokenTypeFollowsTheWordList) {
  std::vector<std::string> tokens = {"and",
                                     "AND",
                                     "And",
                                     "an",
                                     "andy",
                                     "through",
                                     "THRU",
                                     "thr",
                                     "through.",
                                     "v",
                                     "V.",
                                     "vv.",
                                     "vss",
                                     "vsss",
                                     "verse",
                                     "Verses",
                                     "ch",
                                     "CHAP.",
                                     "chapters",
                                     "chapter.",
                                     "chs..",
                                     "ca",
                                     "t",
                                     std::string("and\0", 4),
                                     std::string("v\0", 2),
                                     "",
                                     " ",
                                     "1",
                                     ",",
                                     "-",
                                     "\x96",
                                     "\x97",
                                     "x",
                                     "Acts"};
  // Puts every non-zero byte in first place, which checks the whole range of the first-character
  // test. "vs" and "Vs" are verse words, "cs" is not a listed word.
  for (int c = 1; c < 256; ++c) tokens.push_back(std::string(1, char(c)) + "s");
  // The three contexts are no reference, a chapter without a verse and a full verse, which are the
  // cases that "and" tells apart.
  for (const std::string& token : tokens)
    for (bool continuation : {false, true})
      for (TVerseRef context : {TVerseRef(0), TVerseRef(0x2B0300), TVerseRef(0x2B0310)})
        for (TRefParseOptions options : {TRefParseOptions(0), roChapterWords})
          ASSERT_EQ(GetTokenType(token, continuation, context, options),
                    GetTokenTypeRef(token, continuation, context, options))
              << token << " " << continuation << " " << context << " " << options;
}

// Text that exercises the parser: book names in all their spellings, numbers, verse and chapter
// words, punctuation, dashes, entities, inline and block tags, line breaks.
std::string ScanCorpus(std::uint64_t seed, std::size_t words) {
  // The text follows from the seed, the word count and the order of this vocabulary. Adding,
  // removing or moving an entry, or a change in the book names, gives another text and so other
  // checksums.
  std::vector<std::string> vocabulary;
  for (const TBibleAbbrev& row : BibleAbbrevs()) vocabulary.emplace_back(row.Name);
  for (int book = 1; book <= kBookCount; ++book)
    for (TBookNameStyle style : {bnsFull, bnsAbbrev, bnsShort})
      vocabulary.push_back(GetBibleName(book, style));
  for (const char* w : {"1",       "2",       "3",       "4",       "5",
                        "12",      "16",      "151",     "176",     "300",
                        "3:16",    "1:1",     "119:105", "3.16",    "16a",
                        "16ff",    "3:30",    "p.m.",    "v.",      "vv.",
                        "verse",   "ch",      "chap.",   "and",     "And",
                        "through", "-",       "\x96",    "\x97",    ",",
                        ";",       ":",       ".",       "(",       ")",
                        "I",       "II",      "IV",      "First",   "the",
                        "The",     "Baptist", "of",      "Exodus",  "Hebrews",
                        "Enoch",   "Song",    "is",      "re",      "1,000",
                        "&mdash;", "&amp;",   "<b>",     "</b>",    "<a href=\"x%3A16\">",
                        "</a>",    "<br>",    "<p>",     "\n",      "\r\n",
                        "Jn",      "Phi",     "xyz",     "caf\xE9", "1000000000000",
                        "2.3.4",   "1:2:3",   "3."})
    vocabulary.emplace_back(w);
  TRandom rnd{seed};
  std::string text;
  for (std::size_t i = 0; i < words; ++i) {
    // Two numbers are drawn per word, the word first and then the one for case and separator.
    // Changing this order changes the text.
    std::string w = vocabulary[rnd.Next() % vocabulary.size()];
    std::uint64_t r = rnd.Next();
    // About one word in five that starts with a small letter gets a capital, which gives forms
    // such as "Verse" and "Through".
    if (r % 5 == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 32);
    text += w;
    // A single blank fills four of the nine places and so is the most frequent. The empty
    // separator runs two words together, as in "John3:16".
    const char* const separators[] = {" ", " ", " ", " ", "", ". ", ", ", "  ", "\t"};
    text += separators[(r >> 8) % std::size(separators)];
  }
  return text;
}

// Mixes the matches in the order they are found, so a match that is missing, added, moved or read
// differently should change the result.
std::uint64_t ScanChecksum(const std::string& text, TRefParseOptions options) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) {
    // Takes each value as eight bytes, lowest first, so the result depends neither on the byte
    // order of the machine nor on the width of the field.
    for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211ull;
  };
  // John 3:16 is the starting context, so numbers before the first book name have a reference they
  // can continue.
  for (const TRefMatch& m : ScanBibleRefs(text, options, MakeVerseRef(43, 3, 16))) {
    mix(m.Offset);
    mix(m.Length);
    mix(m.StartRef);
    mix(m.EndRef);
  }
  return h;
}

// Checksums of every match (offset, length, start, end), recorded from the straightforward
// implementation before the fast paths, and recorded again, deliberately, when every reading
// was mended to report no impossible range (no end before its start, no chapter beyond the
// book's last; "Jer 33-11" is Jer 33:11) and to read a chapter after Psalm 151 as a psalm: the
// matches that changed were exactly those ranges, the chapters after Psalm 151 and the
// references that followed them.
TEST(RefScanEquivalence, ScanResultsAreUnchanged) {
  // The seed and the word count belong to the recorded values: another number here makes the
  // checksums below useless.
  const std::string text = ScanCorpus(20240611, 40000);
  struct TCase {
    TRefParseOptions Options;
    std::uint64_t Checksum;
  };
  // The options are raw bits, some alone and some combined: 0x051 is 0x040, 0x010 and 0x001
  // together, and 0x3FF sets the ten lowest bits at once.
  const TCase cases[] = {
      {0x000, 0xBCEA90E625CA5E40ull}, {0x051, 0x2DAA3F4D96058056ull},
      {0x251, 0xF47B55CDA4BBE55Bull}, {0x001, 0x3B234B98B4D7C30Cull},
      {0x004, 0x423E8612F6777FCAull}, {0x020, 0x201079269F4C134Bull},
      {0x080, 0xB3BBB32FFCEC6F04ull}, {0x100, 0xE794686D2AAF6EF9ull},
      {0x3FF, 0x1835933FB3E136DBull},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ScanChecksum(text, c.Options), c.Checksum) << "options " << std::hex << c.Options;
}

}  // namespace
}  // namespace vm
