/*
 * Checks how text typed by a person is read as a Bible reference, given the verse that is open.
 * TypedVerseRef is set against the plain parser first, then tried on printed titles, on patterns
 * of typing and on each name the book tables give. TypedBookName and TypedRefText are checked for
 * where a name ends and how it is rewritten, FindTypedRefInText for whole ranges. Throughout, a
 * wrong book counts as worse than none: text whose book stays unclear is expected to give 0.
 */
#include <gtest/gtest.h>

#include "common/scripture/TypedRefs.h"

namespace vm {
namespace {

// A short name for the tables. The arguments are book, chapter and verse; a chapter or verse of 0
// means that none was given, and a reference of 0 as a whole means nothing was found.
TVerseRef (*const Ref)(int, int, int) = MakeVerseRef;

// What a person types at John 3: the plain parser's reading (StrToVerseRef) guards prose and
// goes wrong here; the typed reading lands on the book meant.
TEST(TypedVerseRef, TypedTextLandsOnTheBookMeant) {
  const TVerseRef john3 = Ref(43, 3, 1);
  // Both columns are read with John 3:1 open, which supplies what the text leaves out: "3:16"
  // takes the book from it, and "5" takes book and chapter and becomes verse 5. After a word the
  // plain parser passes over, the same number is a chapter instead, so its "song 5" is John 5. In
  // a book of one chapter a lone number is the verse, so "iii john 4" is 3 John 1:4. "John 22"
  // gives 0 because John ends at chapter 21.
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
    // The plain column pins down what StrToVerseRef does today, including the readings that miss
    // the book meant. A change to that parser shows up here even if the typed reading stays the
    // same.
    EXPECT_EQ(StrToVerseRef(c.text, john3), c.plain) << c.text;
    EXPECT_EQ(TypedVerseRef(c.text, john3), c.typed) << c.text;
  }
}

// The title of every book as the King James Version and the World English Bible print it.
TEST(TypedVerseRef, EveryBookByItsPrintedTitles) {
  // Many titles hold the name or number of another book, and the expected number shows which part
  // must win. "The First Book of Samuel, Otherwise Called The First Book of the Kings" is 9, not
  // 11; in "The Second Book of Moses, Called Exodus" the ordinal is not a book number; "The
  // Lamentations of Jeremiah" is 25, not 24; "The Rest of the Chapters of the Book of Esther" is
  // 69, not 17. Book 81 has no row.
  struct Case {
    int book;
    const char* kjv;
    const char* web;
  } cases[] = {
      {1, "The First Book of Moses, Called Genesis",
       "The First Book of Moses, Commonly Called Genesis"},
      {2, "The Second Book of Moses, Called Exodus",
       "The Second Book of Moses, Commonly Called Exodus"},
      {3, "The Third Book of Moses, Called Leviticus",
       "The Third Book of Moses, Commonly Called Leviticus"},
      {4, "The Fourth Book of Moses, Called Numbers",
       "The Fourth Book of Moses, Commonly Called Numbers"},
      {5, "The Fifth Book of Moses, Called Deuteronomy",
       "The Fifth Book of Moses, Commonly Called Deuteronomy"},
      {6, "The Book of Joshua", "The Book of Joshua"},
      {7, "The Book of Judges", "The Book of Judges"},
      {8, "The Book of Ruth", "The Book of Ruth"},
      {9, "The First Book of Samuel, Otherwise Called The First Book of the Kings",
       "The First Book of Samuel"},
      {10, "The Second Book of Samuel, Otherwise Called The Second Book of the Kings",
       "The Second Book of Samuel"},
      {11, "The First Book of the Kings, Commonly Called The Third Book of the Kings",
       "The First Book of Kings"},
      {12, "The Second Book of the Kings, Commonly Called The Fourth Book of the Kings",
       "The Second Book of Kings"},
      {13, "The First Book of the Chronicles", "The First Book of Chronicles"},
      {14, "The Second Book of the Chronicles", "The Second Book of Chronicles"},
      {15, "Ezra", "Ezra"},
      {16, "The Book of Nehemiah", "The Book of Nehemiah"},
      {17, "The Book of Esther", "The Book of Esther"},
      {18, "The Book of Job", "The Book of Job"},
      {19, "The Book of Psalms", "The Psalms"},
      {20, "The Proverbs", "The Proverbs"},
      {21, "Ecclesiastes; or, The Preacher", "Ecclesiastes or, The Preacher"},
      {22, "The Song of Solomon", "The Song of Solomon"},
      {23, "The Book of the Prophet Isaiah", "The Book of Isaiah"},
      {24, "The Book of the Prophet Jeremiah", "The Book of Jeremiah"},
      {25, "The Lamentations of Jeremiah", "The Lamentations of Jeremiah"},
      {26, "The Book of the Prophet Ezekiel", "The Book of Ezekiel"},
      {27, "The Book of Daniel", "The Book of Daniel"},
      {28, "Hosea", "Hosea"},
      {29, "Joel", "Joel"},
      {30, "Amos", "Amos"},
      {31, "Obadiah", "Obadiah"},
      {32, "Jonah", "Jonah"},
      {33, "Micah", "Micah"},
      {34, "Nahum", "Nahum"},
      {35, "Habakkuk", "Habakkuk"},
      {36, "Zephaniah", "Zephaniah"},
      {37, "Haggai", "Haggai"},
      {38, "Zechariah", "Zechariah"},
      {39, "Malachi", "Malachi"},
      {40, "The Gospel According to Saint Matthew", "The Good News According to Matthew"},
      {41, "The Gospel According to Saint Mark", "The Good News According to Mark"},
      {42, "The Gospel According to Saint Luke", "The Good News According to Luke"},
      {43, "The Gospel According to Saint John", "The Good News According to John"},
      {44, "The Acts of the Apostles", "The Acts of the Apostles"},
      {45, "The Epistle of Paul the Apostle to the Romans", "Paul's Letter to the Romans"},
      {46, "The First Epistle of Paul the Apostle to the Corinthians",
       "Paul's First Letter to the Corinthians"},
      {47, "The Second Epistle of Paul the Apostle to the Corinthians",
       "Paul's Second Letter to the Corinthians"},
      {48, "The Epistle of Paul the Apostle to the Galatians", "Paul's Letter to the Galatians"},
      {49, "The Epistle of Paul the Apostle to the Ephesians", "Paul's Letter to the Ephesians"},
      {50, "The Epistle of Paul the Apostle to the Philippians",
       "Paul's Letter to the Philippians"},
      {51, "The Epistle of Paul the Apostle to the Colossians", "Paul's Letter to the Colossians"},
      {52, "The First Epistle of Paul the Apostle to the Thessalonians",
       "Paul's First Letter to the Thessalonians"},
      {53, "The Second Epistle of Paul the Apostle to the Thessalonians",
       "Paul's Second Letter to the Thessalonians"},
      {54, "The First Epistle of Paul the Apostle to Timothy", "Paul's First Letter to Timothy"},
      {55, "The Second Epistle of Paul the Apostle to Timothy", "Paul's Second Letter to Timothy"},
      {56, "The Epistle of Paul to Titus", "Paul's Letter to Titus"},
      {57, "The Epistle of Paul to Philemon", "Paul's Letter to Philemon"},
      {58, "The Epistle of Paul the Apostle to the Hebrews", "The Letter to the Hebrews"},
      {59, "The General Epistle of James", "The Letter from James"},
      {60, "The First Epistle General of Peter", "Peter's First Letter"},
      {61, "The Second Epistle General of Peter", "Peter's Second Letter"},
      {62, "The First Epistle General of John", "John's First Letter"},
      {63, "The Second Epistle of John", "John's Second Letter"},
      {64, "The Third Epistle of John", "John's Third Letter"},
      {65, "The General Epistle of Jude", "The Letter from Jude"},
      {66, "The Revelation of Saint John the Divine", "The Revelation to John"},
      {67, "Tobit", "Tobit"},
      {68, "Judith", "Judith"},
      {69, "The Rest of the Chapters of the Book of Esther", "Esther (Greek)"},
      {70, "The Wisdom of Solomon", "The Wisdom of Solomon"},
      {71, "The Wisdom of Jesus the Son of Sirach, or Ecclesiasticus",
       "The Wisdom of Jesus the Son of Sirach, or Ecclesiasticus"},
      {72, "Baruch", "Baruch"},
      {73, "The Epistle of Jeremy", "The Letter of Jeremiah"},
      {74, "The Song of the Three Holy Children", "The Song of the Three Holy Children"},
      {75, "The History of Susanna", "The History of Susanna"},
      {76, "Bel and the Dragon", "Bel and the Dragon"},
      {77, "The First Book of the Maccabees", "The First Book of Maccabees"},
      {78, "The Second Book of the Maccabees", "The Second Book of Maccabees"},
      {79, "The First Book of Esdras", "The First Book of Esdras"},
      {80, "The Prayer of Manasses", "The Prayer of Manasseh"},
      {82, "The Third Book of the Maccabees", "The Third Book of Maccabees"},
      {83, "The Second Book of Esdras", "The Second Book of Esdras"},
      {84, "The Fourth Book of the Maccabees", "The Fourth Book of Maccabees"},
  };
  for (const Case& c : cases) {
    // Each title is copied into a string, as the loop below changes it in place.
    for (std::string title : {c.kjv, c.web}) {
      // Chapter 1, verse 2 is used since books of a single chapter have it too.
      EXPECT_EQ(TypedVerseRef(title + " 1:2", Ref(43, 3, 16)), Ref(c.book, 1, 2)) << title;
      for (char& ch : title)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
      // The second round has capitals throughout and no open verse, so neither the case of the
      // letters nor John 3:16 can be what led to the right book.
      EXPECT_EQ(TypedVerseRef(title + " 1:2"), Ref(c.book, 1, 2)) << title;
    }
  }
}

// Typed text by pattern: what each reads as, at John 3:16 (0: no reference).
TEST(TypedVerseRef, PatternsOfTypedText) {
  // John 3:16 is open, so a result in book 43 for an unknown word would mean that the open book
  // had slipped in. "Thessalonians 1:1" gives 0 because nothing says which of the two letters is
  // meant. An ordinal numbers the book in "Second Kingdoms" but the chapter in "23rd Psalm". A
  // verse without a chapter falls in chapter 1, as in "Genesis verse 2". Where two references
  // follow each other, as in "Is 59:16ff to Eph 6", the first is returned, and of a range such as
  // 25-34 only its first verse.
  struct Case {
    const char* text;
    TVerseRef typed;
  } cases[] = {
      // A leading "the" is an article, never the start of book 74.
      {"The Song of Solomon 1:1", Ref(22, 1, 1)},
      {"THE SONG OF SOLOMON 1:1-2", Ref(22, 1, 1)},
      {"The Prayers of Manasseh 1:1", Ref(80, 1, 1)},
      {"The Songs of Solomons 1:1", Ref(22, 1, 1)},
      {"The Song of the Three Children 1:5", Ref(74, 1, 5)},
      {"The", 0},
      {"the 3", 0},
      // A book number in any form is never dropped.
      {"I.jn 2:3", Ref(62, 2, 3)},
      {"I jn 2:3", Ref(62, 2, 3)},
      {"Ijn.2.3", Ref(62, 2, 3)},
      {"1. jn 2:3", Ref(62, 2, 3)},
      {"IIcor 5:17", Ref(47, 5, 17)},
      {"IIIjohn 4", Ref(64, 1, 4)},
      {"Second Kingdoms 1:1", Ref(10, 1, 1)},
      {"II. Paralipomenon 7:14", Ref(14, 7, 14)},
      {"3 Mc 1:1", Ref(82, 1, 1)},
      {"4 Mc 1:1", Ref(84, 1, 1)},
      {"3 Mi 1:1", 0},  // not Micah
      {"1st through 3rd Jn", 0},
      {"Thessalonians 1:1", 0},
      // The deuterocanon's usual titles and abbreviations.
      {"The Epistle of Jeremiah 1:1", Ref(73, 1, 1)},
      {"song of the three children 1", Ref(74, 1, 1)},
      {"Sg Three 1:2", Ref(74, 1, 2)},
      {"Pr Azar 1:2", Ref(74, 1, 2)},
      {"Gk Est 1:1", Ref(69, 1, 1)},
      {"Add Esth 11:2", Ref(69, 11, 2)},
      {"Tobias 2:1", Ref(67, 2, 1)},
      {"Jdt 8:1", Ref(68, 8, 1)},
      {"Wisd of Sol 1:1", Ref(70, 1, 1)},
      {"Ecclus 1:2", Ref(71, 1, 2)},
      {"Ep Jer 1:2", Ref(73, 1, 2)},
      {"History of Susanna 1:3", Ref(75, 1, 3)},
      {"Bel and the Serpent 1:1", Ref(76, 1, 1)},
      {"Pr Man 1:2", Ref(80, 1, 2)},
      {"1 Esd 1:1", Ref(79, 1, 1)},
      // An unknown word where a book name stands is no reference, not the open book.
      {"xyz 9:9", 0},
      {"Jophm Smith 1:1", 0},
      {"1:Second John 5", 0},
      {"11st Psalm", 0},
      {"I am 3 years old", 0},
      // The chapter before the book, chapter and verse words.
      {"23rd Psalm", Ref(19, 23, 0)},
      {"23rd Psalm, verse 6", Ref(19, 23, 6)},
      {"4th chapter of Galatians", Ref(48, 4, 0)},
      {"Chapter 1 of Genesis, verse 17", Ref(1, 1, 17)},
      {"Phlm V. 6", Ref(57, 1, 6)},
      {"Jude chapter 1, verse 9", Ref(65, 1, 9)},
      {"Genesis verse 2", Ref(1, 1, 2)},
      {"Matthew 6 : 25-34", Ref(40, 6, 25)},
      // Misspelt names with one clear nearest book; none when it is not clear.
      {"Revolations 1:1", Ref(66, 1, 1)},
      {"First Thimothy 2:1", Ref(54, 2, 1)},
      {"Coriinthiians 1:1", 0},  // which of the two?
      {"II. Coriinthiians 1:1", Ref(47, 1, 1)},
      {"The Gospel according to Saint Jophn 1:1", Ref(43, 1, 1)},
      {"names 3:16", 0},
      // Words before a book's name, and after it.
      {"Compare Is 59:16ff to Eph 6.", Ref(23, 59, 16)},
      {"Deal with it: Matthew 10:32", Ref(40, 10, 32)},
      {"origin of man in Genesis 1:27", Ref(1, 1, 27)},
      {"John the Baptist", Ref(43, 0, 0)},
      {"Exodus to Genesis", Ref(2, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedVerseRef(c.text, Ref(43, 3, 16)), c.typed) << c.text;
  // At Habakkuk too: an unknown word does not open the open book.
  EXPECT_EQ(TypedVerseRef("abc 1:2", Ref(35, 1, 1)), 0u);
}

TEST(TypedBookName, WhereTheNameEnds) {
  // The expected values are the book, the offset where its name starts and the offset just after
  // it. In "the revelation of st. john 1:1" the article and the rest of the title belong to the
  // name, so it runs from 0 to 26. Two blanks and a quote put "Song of Songs" at 3, and its 13
  // characters end at 16. The period of "1 Cor." is included, which gives 6. An empty value means
  // no name was recognised; this is stricter than TypedVerseRef, which reads "John the Baptist" as
  // John.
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
  // The name is replaced by the book's full name with one blank before the numbers. Text without a
  // name, such as ":5", comes back unchanged.
  EXPECT_EQ(TypedRefText("song 5"), "Song of Songs 5");
  EXPECT_EQ(TypedRefText("jn3:16"), "John 3:16");
  EXPECT_EQ(TypedRefText(":5"), ":5");
}

// Every book, by each of its names in lower case, comes back as itself through both readings.
TEST(TypedVerseRef, EveryBookByEachOfItsNames) {
  for (int book = 1; book <= kBookCount; ++book) {
    for (TBookNameStyle style : {bnsFull, bnsAbbrev, bnsShort}) {
      std::string name = GetBibleName(book, style);
      // Lower case is the harder test: without capitals, names such as "job" or "song of songs"
      // look like ordinary words.
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
      if (book == 81) continue;  // "psalm 151 1:2" is Psalm 151 and then a chapter 1
      EXPECT_EQ(TypedVerseRef(name + " 1:2"), Ref(book, 1, 2)) << name;
      TBibleRange range;
      // The same name with no verse open, so the book has to come from the text alone. Here the
      // end of the range counts as well, which TypedVerseRef does not return.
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
  // range still holds Revelation 21:1-4 from the call before, so the next line proves that a
  // failed search resets it and leaves no old result behind.
  EXPECT_FALSE(FindTypedRefInText("nothing", 0, true, range));
  EXPECT_EQ(range, TBibleRange{});
}

}  // namespace
}  // namespace vm
