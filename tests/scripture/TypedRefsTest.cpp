#include <gtest/gtest.h>

#include "common/scripture/TypedRefs.h"

namespace vm {
namespace {

TVerseRef (*const Ref)(int, int, int) = MakeVerseRef;

// What a person types at John 3: the plain parser's reading (StrToVerseRef) guards prose and
// goes wrong here; the typed reading lands on the book meant.
TEST(TypedVerseRef, TypedTextLandsOnTheBookMeant) {
  const TVerseRef john3 = Ref(43, 3, 1);
  struct Case {
    const char* text;
    TVerseRef plain, typed;
  } cases[] = {
      {"song 5", Ref(43, 5, 0), Ref(22, 5, 0)},  // "song" is a common lower-case word
      {"is 53", 0, Ref(23, 53, 0)},              // John has no chapter 53
      {"re 5", Ref(43, 5, 0), Ref(66, 5, 0)},
      {"The Revelation 1:1", Ref(74, 0, 0), Ref(66, 1, 1)},  // "the" began book 74
      {"Acts of the Apostles 10:34", Ref(44, 0, 0), Ref(44, 10, 34)},
      {"the gospel according to st. matthew 5:3", Ref(74, 0, 0), Ref(40, 5, 3)},
      {"The First Epistle of Paul to the Corinthians 13", Ref(74, 0, 0), Ref(46, 13, 0)},
      {"the second epistle general of peter 1:5", Ref(74, 0, 0), Ref(61, 1, 5)},
      {"The Revelation of St. John the Divine 22:21", Ref(74, 0, 0), Ref(66, 22, 21)},
      {"Lamentations of Jeremiah 3:22", Ref(25, 0, 0), Ref(25, 3, 22)},
      {"the book of psalms 23", Ref(74, 0, 0), Ref(19, 23, 0)},
      {"The Song of the Three Children 1:5", Ref(74, 1, 5), Ref(74, 1, 5)},
      {"\x93"
       "1 John 1:9\x94",
       Ref(62, 1, 9), Ref(62, 1, 9)},
      {"1st john 4:8", Ref(43, 4, 8), Ref(62, 4, 8)},
      {"iii john 4", Ref(43, 4, 0), Ref(64, 1, 4)},
      {"jn3:16", 0, Ref(43, 3, 16)},
      {"Jer 33-11", Ref(24, 33, 11), Ref(24, 33, 11)},
      // Text the plain reading already gets right stays as it was.
      {"jn 3:16", Ref(43, 3, 16), Ref(43, 3, 16)},
      {"phi 2:5", Ref(50, 2, 5), Ref(50, 2, 5)},
      {"Est (Greek) 16:2", Ref(69, 16, 2), Ref(69, 16, 2)},
      {"ps 151:3", Ref(81, 1, 3), Ref(81, 1, 3)},
      {"3:16", Ref(43, 3, 16), Ref(43, 3, 16)},
      {"5", Ref(43, 3, 5), Ref(43, 3, 5)},
      {"the", Ref(74, 0, 0), 0},  // an article alone names no book
      {"John 22", 0, 0},
      {"xyz", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToVerseRef(c.text, john3), c.plain) << c.text;
    EXPECT_EQ(TypedVerseRef(c.text, john3), c.typed) << c.text;
  }
}

TEST(TypedBookName, WhereTheNameEnds) {
  struct Case {
    const char* text;
    TTypedBook expected;
  } cases[] = {
      {"the revelation of st. john 1:1", {66, 0, 26}},
      {"  \"Song of Songs 2:1", {22, 3, 16}},
      {"1 Cor. 13", {46, 0, 6}},
      {"II Kings", {12, 0, 8}},
      {"3:16", {}},
      {"John the Baptist", {}},  // words after the name that no title ends with
      {"the", {}},
      {"of the", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedBookName(c.text), c.expected) << c.text;
  EXPECT_EQ(TypedRefText("song 5"), "Song of Songs 5");
  EXPECT_EQ(TypedRefText("jn3:16"), "John 3:16");
  EXPECT_EQ(TypedRefText(":5"), ":5");
}

// Every book, by each of its names in lower case, comes back as itself through both readings.
TEST(TypedVerseRef, EveryBookByEachOfItsNames) {
  for (int book = 1; book <= kBookCount; ++book) {
    for (TBookNameStyle style : {bnsFull, bnsAbbrev, bnsShort}) {
      std::string name = GetBibleName(book, style);
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
      if (book == 81) continue;  // "psalm 151 1:2" is Psalm 151 and then a chapter 1
      EXPECT_EQ(TypedVerseRef(name + " 1:2"), Ref(book, 1, 2)) << name;
      TBibleRange range;
      EXPECT_TRUE(FindTypedRefInText(name + " 1:2-3", 0, true, range)) << name;
      EXPECT_EQ(range, (TBibleRange{Ref(book, 1, 2), Ref(book, 1, 3)})) << name;
    }
  }
}

TEST(FindTypedRefInText, LinkReferences) {
  TBibleRange range;
  EXPECT_TRUE(FindTypedRefInText("song 2:1-3", 0, true, range));
  EXPECT_EQ(range, (TBibleRange{Ref(22, 2, 1), Ref(22, 2, 3)}));
  EXPECT_TRUE(FindTypedRefInText("the revelation 21:1-4", 0, true, range));
  EXPECT_EQ(range, (TBibleRange{Ref(66, 21, 1), Ref(66, 21, 4)}));
  EXPECT_FALSE(FindTypedRefInText("nothing", 0, true, range));
  EXPECT_EQ(range, TBibleRange{});
}

}  // namespace
}  // namespace vm
