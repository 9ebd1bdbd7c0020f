#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/scripture/RunningTextRefs.h"

namespace vm {
namespace {

// The references of running text as "offset+length range" lines, offsets in the text given.
std::vector<std::string> Found(std::string_view text) {
  std::vector<std::string> lines;
  for (const TRefMatch& m : ScanRunningText(text))
    lines.push_back(std::to_string(m.Offset) + "+" + std::to_string(m.Length) + " " +
                    FormatVerseRange({m.StartRef, m.EndRef}, bnsFull));
  return lines;
}

TEST(ScanRunningText, FormsTheParserAloneMisses) {
  struct Case {
    const char* text;
    std::vector<std::string> found;
  } cases[] = {
      // A range that repeats its book after the dash (en dash and hyphen).
      {"John 7:53\x96John 8:11 is missing", {"0+19 John 7:53-8:11"}},
      {"see Rom 1:1 - Rom 1:7.", {"4+17 Romans 1:1-7"}},
      // A commentary's "Is" before chapter and verse; "Is" in prose stays prose.
      {"compare Is 53:9 with", {"8+7 Isaiah 53:9"}},
      {"Is 5 enough?", {}},
      // Roman chapters with their period after a book's name, and in a list that follows.
      {"Matt. v. 3", {"0+10 Matthew 5:3"}},
      {"Psalm cxxx.4, Jeremiah xxix. 32 - xxx. 10, xxxi. 12",
       {"0+12 Psalms 130:4", "14+27 Jeremiah 29:32-30:10", "43+8 Jeremiah 31:12"}},
      {"John 3, v. 16", {"0+6 John 3", "8+5 John 3:16"}},  // "v." after a chapter: a verse
      {"Jude v. 5 and the iv. 3", {}},
      // Whole names in lower case before a chapter; common words only before chapter and verse.
      {"john 3:16 and job 38:4", {"0+9 John 3:16", "14+8 Job 38:4"}},
      {"my job 3 days", {}},
      // Full titles before a chapter.
      {"The Acts of the Apostles 10:34", {"0+30 Acts 10:34"}},
      {"THE REVELATION OF ST. JOHN THE DIVINE 1:1-2", {"0+43 Revelation 1:1-2"}},
      {"The Man 3 times", {}},
      // Chapter before the book, verse words after the chapter, names run into numbers.
      {"119th chapter of the book of Psalms verses 23-25", {"0+48 Psalms 119:23-25"}},
      {"Psalm 116: Verse 10.", {"0+19 Psalms 116:10"}},
      {"1John3v21,22", {"0+12 1 John 3:21-22"}},
      {"Num6.25-26also", {"0+10 Numbers 6:25-26"}},
      {"From the Bible,1stTim.4:1-2", {"15+12 1 Timothy 4:1-2"}},
      // Common words are no books.
      {"origin of man in Genesis 1:27 vs 2:7.", {"17+12 Genesis 1:27", "33+3 Genesis 2:7"}},
      {"He said 3 things", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.text), c.found) << c.text;
}

// Text without those forms reads as the parser reads it with options 0.
TEST(ScanRunningText, OtherTextAsTheParserReadsIt) {
  for (const char* text :
       {"John 3:16, 18; 4", "1 Cor. 13 and vv. 4 and 7", "Ps 119:105-12 at 3:30 p.m.",
        "II Kings 2:11; Song of Songs 2:1", "Job was patient; the Exodus; Acts of kindness",
        "Enoch 1:9 and John 3:16-Enoch 1:9",
        "\x93"
        "1 John 1:9\x94 and Jude 5"}) {
    EXPECT_EQ(ScanRunningText(text), ScanBibleRefs(text, 0)) << text;
  }
}

// Text thick with the forms the layer rewrites and with what stops them: book names in all their
// spellings, titles, roman chapters, ordinals, verse and chapter words, names run into numbers,
// capitals, periods, dashes, tags and line breaks, by a fixed seed.
std::string FormsCorpus(std::uint64_t seed, std::size_t words) {
  std::vector<std::string> vocabulary;
  for (const TBibleAbbrev& row : BibleAbbrevs()) vocabulary.emplace_back(row.Name);
  for (int book = 1; book <= kBookCount; ++book)
    for (TBookNameStyle style : {bnsFull, bnsAbbrev, bnsShort})
      vocabulary.push_back(GetBibleName(book, style));
  for (const char* w : {"1",
                        "2",
                        "3",
                        "4",
                        "5",
                        "12",
                        "16",
                        "151",
                        "3:16",
                        "1:1",
                        "119:105",
                        "3.16",
                        "16a",
                        "26also",
                        "2.15hav",
                        "v.",
                        "vv.",
                        "v",
                        "verse",
                        "Verse",
                        "verses",
                        "ch",
                        "chap.",
                        "chapter",
                        "of",
                        "the",
                        "The",
                        "THE",
                        "book",
                        "Is",
                        "is",
                        "and",
                        "i.",
                        "v.",
                        "x.",
                        "xxix.",
                        "cxxx.4",
                        "iv",
                        "xl.",
                        "iiii.",
                        "1st",
                        "2nd",
                        "3rd",
                        "4th",
                        "119th",
                        "1stTim.4:1",
                        "1st.John4:1",
                        "Num6.25",
                        "1John3v21",
                        "John4:1-6",
                        "-",
                        "\x96",
                        "\x97",
                        ",",
                        ";",
                        ":",
                        ".",
                        "(",
                        ")",
                        "Acts of the Apostles",
                        "The First Epistle of Paul the Apostle to the Corinthians",
                        "Song of Solomon",
                        "Lamentations of Jeremiah",
                        "Epistle",
                        "First",
                        "Second",
                        "I",
                        "II",
                        "He",
                        "Man",
                        "man",
                        "he",
                        "job",
                        "Job",
                        "john",
                        "numbers",
                        "acts",
                        "psalm",
                        "Psalm",
                        "'",
                        "\x92",
                        "St.",
                        "of the",
                        "ff",
                        "st",
                        "th",
                        "p.m.",
                        "<b>",
                        "</b>",
                        "&amp;",
                        "\n",
                        "Apostle",
                        "Paul",
                        "to",
                        "Called",
                        "Commonly"})
    vocabulary.emplace_back(w);
  std::uint64_t state = seed;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  const char* const separators[] = {" ", " ", " ", "", ". ", ", ", "  ", "\t", ":", "-", " - "};
  std::string text;
  for (std::size_t i = 0; i < words; ++i) {
    std::string w = vocabulary[next() % vocabulary.size()];
    const std::uint64_t r = next();
    if (r % 5 == 0 && !w.empty() && w[0] >= 'a' && w[0] <= 'z') w[0] = char(w[0] - 32);
    if (r % 7 == 0 && !w.empty() && w[0] >= 'A' && w[0] <= 'Z') w[0] = char(w[0] + 32);
    text += w;
    text += separators[(r >> 8) % std::size(separators)];
  }
  return text;
}

// Every match (offset, length, start, end) over eight such texts, half with a verse as context,
// against a checksum recorded from the layer before it learnt to pass over prose at once: the
// quick paths find exactly what the step-by-step reading found (6760 references, about twice
// what the parser alone finds there).
TEST(ScanRunningText, ResultsOverDenseTextAreUnchanged) {
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::uint64_t v) {
    for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xFF)) * 1099511628211ull;
  };
  std::size_t count = 0;
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    const std::string text = FormsCorpus(seed * 7919, 20000);
    for (const TRefMatch& m : ScanRunningText(text, seed % 2 ? MakeVerseRef(43, 3, 16) : 0)) {
      mix(m.Offset);
      mix(m.Length);
      mix(m.StartRef);
      mix(m.EndRef);
      ++count;
    }
  }
  EXPECT_EQ(count, 6760u);
  EXPECT_EQ(h, 0x331F658956493CA3ull);
}

}  // namespace
}  // namespace vm
