/*
 * Pins down how Bible references are recognised in running text, from single tokens up to whole
 * scans. The table tests go through Scan, which turns each match into a short string, so that one
 * comparison covers the matched text, its start and its end. Tests that call ParseBibleRef
 * directly look at what Scan hides: the TBibleRef passed in supplies context through its StartRef
 * and comes back with the place to resume. The remaining tests cover typed references, the search
 * for a first reference, the stack of saved ranges and the token helpers.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/scripture/BibleRefs.h"

namespace vm {
namespace {

// Packs one byte each for book, chapter and verse: John 3:16 is 43, 3, 16 and becomes 0x2B0310.
// Nothing is range-checked, so a part above 255 would run into its neighbour.
constexpr TVerseRef Ref(int book, int chapter, int verse) {
  return (TVerseRef(book) << 16) | (TVerseRef(chapter) << 8) | TVerseRef(verse);
}

// "match|start|end" per reference, for compact expectations.
std::vector<std::string> Scan(std::string_view text, TRefParseOptions options = 0,
                              TVerseRef defaultRef = 0) {
  std::vector<std::string> out;
  // Matches stay in text order. An EndRef of 0 means a single place and prints as 000000, which is
  // why most expectations below end that way.
  for (const TRefMatch& m : ScanBibleRefs(text, options, defaultRef)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "|%06X|%06X", m.StartRef, m.EndRef);
    // Offset and Length are cut from the original text, so tags, entities and dashes inside a
    // match appear in the expectation exactly as written.
    out.push_back(std::string(text.substr(m.Offset, m.Length)) + buf);
  }
  return out;
}

using Matches = std::vector<std::string>;

// The default reference comes last and has an initialiser, so rows that need no context can leave
// it out.
struct ScanCase {
  const char* text;
  TRefParseOptions options;
  Matches expected;
  TVerseRef defaultRef = 0;
};

// Later numbers lean on earlier ones. In "Ps 119:105-12" the end borrows the leading digit of 105
// and becomes 112 (0x70); "16-8" likewise ends at 18. After "John 3:16", ", 18" is a verse of
// chapter 3 while "; 4" is chapter 4. Verses 16 and 17 are neighbours and join into one range, 16
// and 18 do not. Jude has one chapter, so "Jude 5" is verse 5, and Psalm 151 is book 81 (0x51),
// chapter 1.
TEST(ParseBibleRef, WorkedExamples) {
  const ScanCase cases[] = {
      {"John 3:16", 0, {"John 3:16|2B0310|000000"}},
      {"1 Cor. 13", 0, {"1 Cor. 13|2E0D00|000000"}},
      {"II Kings 2:11", 0, {"II Kings 2:11|0C020B|000000"}},
      {"Song of Songs 2:1", 0, {"Song of Songs 2:1|160201|000000"}},
      {"John 3:16-18", 0, {"John 3:16-18|2B0310|2B0312"}},
      {"Ps 119:105-12", 0, {"Ps 119:105-12|137769|137770"}},
      {"John 3:16-8", 0, {"John 3:16-8|2B0310|2B0312"}},
      {"Jude 5", 0, {"Jude 5|410105|000000"}},
      {"Ps 151:3", 0, {"Ps 151:3|510103|000000"}},
      {"Ps 151", 0, {"Ps 151|510100|000000"}},
      {"Ps 151", roStrict, {}},
      {"John 3:16, 18; 4", 0, {"John 3:16|2B0310|000000", "18|2B0312|000000", "4|2B0400|000000"}},
      {"John 3:16; vv. 4 and 7",
       0,
       {"John 3:16|2B0310|000000", "vv. 4|2B0304|000000", "7|2B0307|000000"}},
      {"John 3:16, 17", 0, {"John 3:16, 17|2B0310|2B0311"}},
      {"Job", 0, {}},
      {"Job", roRelative, {"Job|120000|000000"}},
      {"Acts of kindness", 0, {}},
      {"Acts of kindness", roRelative, {"Acts|2C0000|000000"}},
      {"the Exodus", 0, {}},
      {"John the Baptist said", 0, {}},
      {"John the Baptist said", roRelative, {"the|4A0000|000000"}},
      {"at 3:30 p.m. today", 0, {}},
      {"Enoch 1:9", 0, {}},
      {"Gen 300", 0, {}},
  };
  // Comparing the whole list makes a surplus match fail as well as a missing one.
  for (const ScanCase& c : cases) EXPECT_EQ(Scan(c.text, c.options), c.expected) << c.text;
}

// The same text is often listed twice, with and without an option, to show that the option alone
// changes the outcome.
TEST(ParseBibleRef, MarkupDashesAndOptions) {
  // The literals are split after \x96 because a hex escape takes in every hex digit that follows;
  // written in one piece, the 1 and 8 of "18" would become part of the character.
  const ScanCase cases[] = {
      {"<b>John</b> 3:16", 0, {"John</b> 3:16|2B0310|000000"}},  // inline tags are skipped
      {"John<p>3:16", 0, {}},                                    // a block tag ends the scan
      {"John 3:16&ndash;18", 0, {"John 3:16&ndash;18|2B0310|2B0312"}},
      {"John 3:16&mdash;18", 0, {"John 3:16&mdash;18|2B0310|2B0312"}},
      {"see John 3:16\x96"
       "18 today",
       0,
       {"John 3:16\x96"
        "18|2B0310|2B0312"}},
      {"John 3.16", 0, {"John 3.16|2B0310|000000"}},
      {"3.16", roRelative, {"3.16|2B0310|000000"}, Ref(43, 1, 1)},  // the default gives John
      {"3.16", roRelative | roNoBareDecimals, {}, Ref(43, 1, 1)},
      {"John\n3:16", 0, {"John\n3:16|2B0310|000000"}},
      {"John\n3:16", roSpaceOnly, {}},
      {"John 3; ch. 5", roChapterWords, {"John 3|2B0300|000000", "ch. 5|2B0500|000000"}},
      {"Genesis-Exodus", 0, {}},
      {"Genesis-Exodus", roRelative | roBookRanges, {"Genesis-Exodus|010000|020000"}},
      {"john 3:16", 0, {}},
      {"john 3:16", roLowerCaseBooks, {"john 3:16|2B0310|000000"}},
      {"First John 2:1", 0, {"First John 2:1|3E0201|000000"}},
      {"Gen 1:1, 2:3", 0, {"Gen 1:1|010101|000000", "2:3|010203|000000"}},
      {"John 3:16ff", 0, {"John 3:16ff|2B0310|000000"}},
      {"Rom. 8:28.", 0, {"Rom. 8:28|2D081C|000000"}},  // the final "." is not matched
      {"1,000 men", 0, {}},
      {"John 3:16 (cf. Rom 5:8)", 0, {"John 3:16|2B0310|000000", "Rom 5:8|2D0508|000000"}},
      {"John 3:16-Enoch 1:9", kFindRefOptions, {}},  // a range ending outside the Bible
  };
  // Here the default reference matters: "3.16" names no book and takes John from the default of
  // John 1:1.
  for (const ScanCase& c : cases)
    EXPECT_EQ(Scan(c.text, c.options, c.defaultRef), c.expected) << c.text;
}

// No caller is given a range that ends before it starts or a chapter its book lacks.
TEST(ParseBibleRef, NoImpossibleRanges) {
  // In "Jer 33-11" chapter 11 cannot follow chapter 33, so 11 is taken as a verse: 0x18210B. Where
  // that fails too, as with verse 30 of Genesis 50, the end is dropped but the matched text still
  // covers it. "Mark 16:2-17:3" keeps only its start, since Mark has 16 chapters. In "Ps 149, 151,
  // 2" the 151 moves to book 81 and the 2 returns to Psalms.
  const ScanCase cases[] = {
      {"Jer 33-11", 0, {"Jer 33-11|18210B|000000"}},  // chapter 33, verse 11
      {"Ezekiel 25-16", kFindRefOptions, {"Ezekiel 25-16|1A1910|000000"}},
      {"Jer 33 - 11", 0, {"Jer 33 - 11|18210B|000000"}},
      {"Gen 50-30", 0, {"Gen 50-30|013200|000000"}},  // Genesis 50 has 26 verses
      {"Jer 33 through 11", 0, {"Jer 33 through 11|182100|000000"}},
      {"Jer 33-34", 0, {"Jer 33-34|182100|182200"}},
      {"John 3:18-16", 0, {"John 3:18-16|2B0312|000000"}},
      {"Exodus 2-Genesis 1", kFindRefOptions, {"Exodus 2-Genesis 1|020200|000000"}},
      {"Mark 16:2-17:3", 0, {"Mark 16:2-17:3|291002|000000"}},
      {"Mark 15-17", kFindRefOptions, {"Mark 15-17|290F00|000000"}},
      {"Mark 17 and John 3", 0, {"John 3|2B0300|000000"}},
      {"Ps 149, 151, 2", 0, {"Ps 149|139500|000000", "151|510100|000000", "2|130200|000000"}},
      {"Ps 151:1; 2:3", 0, {"Ps 151:1|510101|000000", "2:3|130203|000000"}},
      {"Jer 33-11, 14", 0, {"Jer 33-11|18210B|000000", "14|18210E|000000"}},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(Scan(c.text, c.options), c.expected) << c.text;
  // The typed-reference entry point must read the dash the same way as the scan.
  EXPECT_EQ(StrToVerseRef("Jer 33-11"), Ref(24, 33, 11));
  EXPECT_EQ(StrToVerseRef("3", Ref(81, 1, 0)), Ref(81, 1, 3));  // a verse stays in Psalm 151
}

// A quotation mark is a token of its own, so a numbered book keeps its numeral after it.
TEST(ParseBibleRef, QuotationMarksBeforeANumeral) {
  // Each opening quotation mark is a single byte directly before the numeral. If the two were read
  // as one token, "1 John 1:9" would lose its numeral and come out as John (43) instead of 1 John
  // (62).
  const ScanCase cases[] = {
      {"\x93"
       "1 John 1:9\x94",
       0,
       {"1 John 1:9|3E0109|000000"}},
      {"\"2 Cor 5:17\"", kFindRefOptions, {"2 Cor 5:17|2F0511|000000"}},
      {"\x91"
       "1 Pet 1:3\x92",
       0,
       {"1 Pet 1:3|3C0103|000000"}},
      {"\xAB"
       "3 John 4\xBB",
       0,
       {"3 John 4|400104|000000"}},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(Scan(c.text, c.options), c.expected) << c.text;
}

TEST(ParseBibleRef, OneCallFindsOnePlaceOrRange) {
  // The text is a named string because MatchStart points into the caller's buffer and is compared
  // with its address.
  std::string text = "John 3:16, 18";
  TBibleRef ref;
  ASSERT_TRUE(ParseBibleRef(text, ref, 0));
  EXPECT_EQ(ref.StartRef, Ref(43, 3, 16));
  EXPECT_EQ(ref.EndRef, 0u);
  EXPECT_EQ(ref.MatchStart, text.data());
  EXPECT_EQ(ref.MatchLen, 9);  // ", 18" is left for the next call

  // Unlike ", 18" above, ", 17" continues verse 16, so a single call consumes it as the end of a
  // range.
  TBibleRef range;
  ASSERT_TRUE(ParseBibleRef("John 3:16, 17", range, 0));
  EXPECT_EQ(range.StartRef, Ref(43, 3, 16));
  EXPECT_EQ(range.EndRef, Ref(43, 3, 17));
}

// A false result does not mean the output is untouched: StartRef may already hold a rejected
// reference, so callers must go by the return value and use MatchStart only to continue.
TEST(ParseBibleRef, NotFoundLeavesAResumePoint) {
  std::string text = "Enoch 1:9";
  TBibleRef ref;
  EXPECT_FALSE(ParseBibleRef(text, ref, 0));
  // Enoch is book 85, one past the last book counted as part of the Bible.
  EXPECT_EQ(ref.StartRef, Ref(85, 1, 9));  // matched, not reported
  EXPECT_EQ(ref.MatchLen, 0);
  EXPECT_EQ(ref.MatchStart, text.data() + text.size());

  std::string plain = "nothing here";
  TBibleRef none;
  // A recognisable value is set beforehand to show that StartRef keeps it when no reference is
  // matched at all.
  none.StartRef = Ref(1, 1, 1);
  EXPECT_FALSE(ParseBibleRef(plain, none, 0));
  EXPECT_EQ(none.StartRef, Ref(1, 1, 1));
  // Only the bounds are fixed here; the exact resume point in plain text is left open.
  EXPECT_GE(none.MatchStart, plain.data());
  EXPECT_LE(none.MatchStart, plain.data() + plain.size());

  // Anchored: resume at the start of the last token.
  std::string anchored = "see the great John";
  TBibleRef a;
  EXPECT_FALSE(ParseBibleRef(anchored, a, roAnchored));
  // Building a string from the bare pointer relies on the terminating zero of the named string,
  // and yields everything from the resume point to the end.
  EXPECT_EQ(std::string(a.MatchStart), "great John");
}

// The parser must not look before the start of the buffer it is given: the backward numeral
// scan, the "the Exodus" test and the link test all stop there.
TEST(ParseBibleRef, NothingBeforeTheBufferIsRead) {
  // Each row is parsed twice, from an offset inside the whole text and as a view that begins
  // there. With "II " in reach, "John 3" is 2 John, verse 3; alone it is John chapter 3. The "16"
  // inside a link takes John 3:16 from the link, but alone it is no reference.
  struct Case {
    const char* whole;
    std::size_t start;
    TVerseRef withContext;  // parsing from `start` inside the whole text
    TVerseRef alone;        // the same text as a buffer of its own
  } cases[] = {
      {"II John 3", 3, Ref(63, 1, 3), Ref(43, 3, 0)},
      {"the Exodus 3:1", 4, Ref(43, 3, 1), Ref(2, 3, 1)},  // "Exodus" is no book here
      {"<a href=\"verse.asp?ref=John%203%3A16\">16</a>", 38, Ref(43, 3, 16), 0},
  };
  for (const Case& c : cases) {
    std::string whole = c.whole;
    TBibleRef ref;
    // John 3:1 serves as context: once "Exodus" is refused as a book, the bare "3:1" after it
    // still resolves to John 3:1.
    ref.StartRef = Ref(43, 3, 1);
    // Not found is mapped to 0, because StartRef could otherwise still show the context set above.
    TVerseRef got = ParseBibleRef(whole, c.start, ref, 0) ? ref.StartRef : 0;
    EXPECT_EQ(got, c.withContext) << c.whole;

    std::string_view tail = std::string_view(whole).substr(c.start);
    TBibleRef alone;
    alone.StartRef = Ref(43, 3, 1);
    got = ParseBibleRef(tail, alone, 0) ? alone.StartRef : 0;
    EXPECT_EQ(got, c.alone) << c.whole;
  }
}

// Texts placed against inaccessible pages on both sides, without a terminating zero: any read
// before the first or after the last byte faults.
TEST(ParseBibleRef, GuardPagesAroundTheBuffer) {
  // Three pages are mapped and the outer two made inaccessible, which leaves one usable page with
  // a trap on either side.
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  char* base = static_cast<char*>(
      mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(base, MAP_FAILED);
  ASSERT_EQ(mprotect(base, page, PROT_NONE), 0);
  ASSERT_EQ(mprotect(base + 2 * page, page, PROT_NONE), 0);
  char* const first = base + page;

  const char* const texts[] = {"John",  "II John",      "Exodus 3:1",  "16</a>",   "&mdash;4",
                               "3:16",  "John 3:16-18", "1,000",       "<b",       "&amp",
                               "Ps 1:", "vv. 4 and 7",  "John 3:30 p", "the Bapt", "V"};
  for (const char* t : texts) {
    std::size_t n = std::strlen(t);
    for (bool atEnd : {false, true}) {
      // Placed at the start of the page, a text exposes reads before it; placed so that its last
      // byte ends the page, it exposes reads after it. For "John" that second place is four bytes
      // before the guard page.
      char* at = atEnd ? first + page - n : first;
      std::memcpy(at, t, n);
      // The references found do not matter here, so results are ignored; varied option sets only
      // drive the parser down different paths.
      for (TRefParseOptions options : {0x0000, 0x0001, 0x0051, 0x0020, 0x03FF}) {
        TBibleRef ref;
        ref.StartRef = Ref(43, 3, 16);
        // MatchStart begins inside the buffer, so the bounds checks below also hold for a call
        // that leaves it alone.
        ref.MatchStart = at;
        ref.MatchLen = 0;
        ParseBibleRef(std::string_view(at, n), ref, TRefParseOptions(options));
        EXPECT_GE(ref.MatchStart, at) << t;
        // The end may equal at + n, since a resume point one past the last byte is valid.
        EXPECT_LE(ref.MatchStart + ref.MatchLen, at + n) << t;
        ScanBibleRefs(std::string_view(at, n), TRefParseOptions(options));
      }
    }
  }
  munmap(base, 3 * page);
}

TEST(StrToVerseRef, TypedReferences) {
  // John 1:1 fills in what the typed text leaves out: "5" keeps book and chapter and becomes John
  // 1:5, "3:16" keeps only the book. It is no fallback, as "xyz" and an empty text still give 0.
  // Lower-case "jn" is accepted here without an option.
  const TVerseRef john1 = Ref(43, 1, 1);
  struct Case {
    const char* text;
    TVerseRef defaultRef, expected;
  } cases[] = {
      {"3:16", john1, Ref(43, 3, 16)},
      {"xyz", john1, 0},
      {"jn 3:16", 0, Ref(43, 3, 16)},
      {"5", john1, Ref(43, 1, 5)},
      {"Ps 23", 0, Ref(19, 23, 0)},
      {"Gen", 0, Ref(1, 0, 0)},
      {"", john1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToVerseRef(c.text, c.defaultRef), c.expected) << c.text;
  EXPECT_EQ(StrToVerseRef("1 Cor 13"), Ref(46, 13, 0));
}

TEST(FindBibleRefInText, FirstReferenceAndVersesOnly) {
  // The range starts with values that are no real result, so a call that fails to write it is
  // noticed.
  TBibleRange range{1, 1};
  EXPECT_TRUE(FindBibleRefInText("read John 3 and Acts 2:4", 0, false, range));
  EXPECT_EQ(range, (TBibleRange{Ref(43, 3, 0), 0}));
  // With verses only, "John 3" is passed over for lacking a verse and the search goes on to Acts
  // 2:4.
  EXPECT_TRUE(FindBibleRefInText("read John 3 and Acts 2:4", 0, true, range));
  EXPECT_EQ(range, (TBibleRange{Ref(44, 2, 4), 0}));
  EXPECT_TRUE(FindBibleRefInText("John 3:16-18", 0, true, range));
  EXPECT_EQ(range, (TBibleRange{Ref(43, 3, 16), Ref(43, 3, 18)}));
  EXPECT_FALSE(FindBibleRefInText("no reference", 0, false, range));
  // A failed search clears the range rather than leaving the previous hit in it.
  EXPECT_EQ(range, TBibleRange{});
}

// PushRange saves the current start and end, then picks a new start for what follows; PopRange
// gives the saved pairs back, last one first.
TEST(PushPopRange, SavedRangesAndNewStart) {
  TBibleRef ref;
  ref.StartRef = Ref(43, 3, 16);
  ref.EndRef = Ref(43, 3, 18);
  PushRange(ref);
  EXPECT_EQ(ref.StartRef, Ref(43, 3, 18));  // EndRef has a chapter
  EXPECT_EQ(ref.EndRef, 0u);
  // EndRef is now 0, so the new start comes from the override instead.
  ref.ContextOverride = Ref(1, 1, 0);
  PushRange(ref);
  EXPECT_EQ(ref.StartRef, Ref(1, 1, 0));
  ASSERT_EQ(ref.Ranges.size(), 2u);

  // Passing true also leaves the restored start in SavedStart.
  EXPECT_TRUE(PopRange(ref, true));
  EXPECT_EQ(ref.StartRef, Ref(43, 3, 18));
  EXPECT_EQ(ref.SavedStart, Ref(43, 3, 18));
  EXPECT_TRUE(PopRange(ref, false));
  EXPECT_EQ(ref.StartRef, Ref(43, 3, 16));
  EXPECT_EQ(ref.EndRef, Ref(43, 3, 18));
  // Both saved ranges are gone, so an empty stack reports false.
  EXPECT_FALSE(PopRange(ref, false));

  TBibleRef saved;
  // A start without a chapter and with no end gives way to SavedStart when it is pushed.
  saved.StartRef = Ref(43, 0, 0);
  saved.SavedStart = Ref(2, 1, 0);
  PushRange(saved);
  EXPECT_EQ(saved.StartRef, Ref(2, 1, 0));
}

TEST(RefTokens, GetTokenType) {
  const TVerseRef withVerse = Ref(43, 3, 16), noVerse = Ref(43, 3, 0);
  // "and" depends on its surroundings: outside a continuation it is a plain word, inside one it
  // announces a verse if the context has a verse and a chapter if not. Chapter words count as such
  // only with their option.
  struct Case {
    const char* token;
    bool continuation;
    TVerseRef context;
    TRefParseOptions options;
    TRefToken expected;
  } cases[] = {
      {" ", false, 0, 0, rtBlank},
      {"16", false, 0, 0, rtNumber},
      {",", false, 0, 0, rtComma},
      {"-", false, 0, 0, rtRange},
      {"\x96", false, 0, 0, rtRange},
      {"\x97", false, 0, 0, rtRange},
      {"THROUGH", false, 0, 0, rtRange},
      {"thru", false, 0, 0, rtRange},
      {"vv.", false, 0, 0, rtVerseWord},
      {"Verses", false, 0, 0, rtVerseWord},
      {"chap.", false, 0, 0, rtWord},
      {"chap.", false, 0, roChapterWords, rtChapterWord},
      {"and", false, withVerse, 0, rtWord},
      {"and", true, withVerse, 0, rtVerseWord},
      {"and", true, noVerse, 0, rtChapterWord},
      {"chapterss", false, 0, roChapterWords, rtWord},
      {"John", false, 0, 0, rtWord},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetTokenType(c.token, c.continuation, c.context, c.options), c.expected) << c.token;
}

TEST(RefTokens, NumberValueAndNumberWords) {
  // A single letter, "ff" or a final dot may follow the digits. A leading zero, other letters, a
  // comma or a value too large for an int gives 0, which therefore means "not a number".
  const std::pair<const char*, int> numbers[] = {
      {"16", 16}, {"16a", 16}, {"16ff", 16}, {"3.", 3},    {"016", 0},
      {"abc", 0}, {"", 0},     {"16ab", 0},  {"1,000", 0}, {"99999999999", 0}};
  for (auto [field, value] : numbers) EXPECT_EQ(NumberValue(field), value) << field;
  // The result is text, with "0" for no numeral. Case matters: "First" is 1, "first" is not.
  const std::pair<const char*, const char*> words[] = {
      {"IV", "4"},     {"VI", "6"},    {"II", "2"},   {"I", "1"}, {"First", "1"},
      {"Fourth", "4"}, {"first", "0"}, {"John", "0"}, {"", "0"}};
  for (auto [word, value] : words) EXPECT_EQ(NumberWordValue(word), value) << word;
}

}  // namespace
}  // namespace vm
