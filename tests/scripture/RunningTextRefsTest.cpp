#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vm
