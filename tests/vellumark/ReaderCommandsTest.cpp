// The reading commands of the vellumark tool that open one book (search, words, toc, topics,
// tours, dates, label), run as a program on writer-built books.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/ToolRunner.h"

namespace vm {
namespace {

using test::RunVellumark;
using test::TToolRun;

class ReaderCommands : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(test::VellumarkPath()))
      GTEST_SKIP() << "no built vellumark beside the tests (build the vellumark target)";
  }
  // Writes the book with its word index and returns its quoted package path.
  std::string Book(TBookWriter w, const std::string& name) {
    w.WriteIndex = true;
    w.Write(dir_.Path(name + ".hbp"));
    return "'" + dir_.Path(name + ".hbp") + "'";
  }
  test::TempDir dir_;
};

// Strong's numbers, an apostrophe, an entity word and a thousands group, in a book whose index
// compares words without case and accents (8.0.0.0 on).
TBookWriter WordsBible() {
  TBookWriter w;
  w.CompilerVersion = TCompilerVersion::Make(8, 0, 0, 0);
  w.AddHeadBlock("<html><head>", "", "<body");
  w.AddPage({{1, "In the beginning God &lt;H430&gt; created."},
             {2, "Don't fear: <i>caf&eacute;</i> for 1,000 men."},
             {3, "Grace and grace."}});
  w.AddVerse(test::Ref(1, 1, 1), 1);
  w.AddVerse(test::Ref(1, 1, 2), 2);
  w.AddVerse(test::Ref(1, 1, 3), 3);
  return w;
}

TEST_F(ReaderCommands, WordsNumbersAPositionAsTheIndexDoes) {
  std::string book = Book(WordsBible(), "Words");
  EXPECT_EQ(RunVellumark("words " + book + " 1").out,
            "0\tIn\n1\tthe\n2\tbeginning\n3\tGod\n3\t<H430>\n4\tcreated\n");
  EXPECT_EQ(RunVellumark("words " + book + " 2").out,
            "0\tDon't\n1\tfear\n2\tcafe\xCC\x81\n3\tfor\n4\t1,000\n5\tmen\n");
  EXPECT_EQ(RunVellumark("words " + book + " 99").status, 1);
  EXPECT_EQ(RunVellumark("words " + book + " x").status, 2);
}

TEST_F(ReaderCommands, SearchListsEveryStoredFormWhereWordsSaysItIs) {
  std::string book = Book(WordsBible(), "Search");
  // Two stored forms fold to one word: one block each, in index order.
  EXPECT_EQ(RunVellumark("search " + book + " --occurrences grace").out,
            "Grace\t3\t0\ngrace\t3\t2\n");
  EXPECT_EQ(RunVellumark("search " + book + " --occurrences 'cr*d'").out, "created\t1\t4\n");
  EXPECT_EQ(RunVellumark("search " + book + " --occurrences 1,000").out, "1,000\t2\t4\n");
  EXPECT_EQ(RunVellumark("search " + book + " --occurrences CAFE").out, "cafe\xCC\x81\t2\t2\n");
  EXPECT_EQ(RunVellumark("search " + book + " --occurrences \"don't\"").out, "Don't\t2\t0\n");
  TToolRun none = RunVellumark("search " + book + " --occurrences manna");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
}

TEST_F(ReaderCommands, SearchNamesAWordIndexWhoseVersionIsDamaged) {
  std::string book = Book(WordsBible(), "Damaged");
  const std::string idx = dir_.Path("Damaged.idx");
  std::string bytes = test::ReadFile(idx);
  bytes[11] = 3;  // the major number of the index's version: 8 becomes 3
  dir_.Write("Damaged.idx", bytes);
  TToolRun run = RunVellumark("search " + book + " grace", true);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("The word index " + idx +
                         " is damaged: its version 3.0.0.0 does not go with the book's version "
                         "8.0.0.0"),
            std::string::npos)
      << run.out;
}

TEST_F(ReaderCommands, SearchPrintsTheVersesAQueryFinds) {
  TBookWriter w = WordsBible();
  w.AddPage({{4,
              "<span class=\"versenum\" data-n=\"1\"></span>Grace\tbe with\r\nyou."
              "<a class=\"fn\" title=\"a note\">*</a> "}});
  w.AddVerse(test::Ref(43, 1, 1), 4);
  w.AddStrongs("H430", 1);
  std::string book = Book(w, "Verses");
  EXPECT_EQ(RunVellumark("search " + book + " grace").out,
            "Genesis 1:3\tGrace and grace.\nJohn 1:1\tGrace be with you.\n");
  EXPECT_EQ(RunVellumark("search " + book + " --in NT grace").out,
            "John 1:1\tGrace be with you.\n");
  EXPECT_EQ(RunVellumark("search " + book + " --in Gen '\"and grace\"'").out,
            "Genesis 1:3\tGrace and grace.\n");
  EXPECT_EQ(RunVellumark("search " + book + " God H430").out,
            "Genesis 1:1\tIn the beginning God created.\n");
  EXPECT_EQ(RunVellumark("search " + book + " --count gr*").out, "2\n");
  TToolRun none = RunVellumark("search " + book + " --count manna");
  EXPECT_EQ(none.out, "0\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(RunVellumark("search " + book + " '\"open'").status, 2);
  EXPECT_EQ(RunVellumark("search " + book).status, 2);
  EXPECT_EQ(RunVellumark("search " + book + " --in Narnia grace").status, 2);
}

// Verses read one after another from one page: Strong's numbers in their spans and notes left
// out, a cross-reference's marker kept, words on either side of a line mark joined as the
// excerpt joins them, a heading's words in the verse.
TEST_F(ReaderCommands, SearchListsConsecutiveVersesOfAPageAsTheirExcerpts) {
  TBookWriter w;
  w.CompilerVersion = TCompilerVersion::Make(8, 0, 0, 0);
  w.AddHeadBlock("<html><head>", "", "<body");
  w.AddPage({{1, "<h3>Seed</h3>Let<span class=\"esstrongs\"> &lt;H1&gt;</span> seed grow."},
             {2,
              "Seed<span class=\"xref\"><a href=\"verse.asp?ref=Mark+4:3\">&#8224;</a></span> "
              "on<br>rock<a class=\"fn\" title=\"n\">*</a>, seed."},
             {3,
              "<span class=\"line\"></span>The seed <span class=\"JesusWords\">is</span>"
              " good.</p>"},
             // Blanks, TABs and line breaks written as entities, in a line longer than the
             // listing's 16-byte steps, and a verse that ends in a blank.
             {4,
              "A long line of seed,&#9;&#9;with tabs&#10;&#13;and  breaks&#32;&#32; in "
              "entities across sixteen bytes&#32;"}});
  w.AddVerse(test::Ref(1, 1, 1), 1);
  w.AddVerse(test::Ref(1, 1, 2), 2);
  w.AddVerse(test::Ref(1, 1, 3), 3);
  w.AddVerse(test::Ref(1, 1, 4), 4);
  std::string book = Book(w, "Seed");
  EXPECT_EQ(RunVellumark("search " + book + " seed").out,
            "Genesis 1:1\tSeedLet seed grow.\nGenesis 1:2\tSeed\u2020 onrock, seed.\n"
            "Genesis 1:3\tThe seed is good.\nGenesis 1:4\tA long line of seed, with tabs and "
            "breaks in entities across sixteen bytes\n");
}

// An 8-bit book lists its verses in UTF-8, with the same markers and, in a Bible, without the
// Strong's numbers written as text, also in a verse of several units.
TEST_F(ReaderCommands, SearchListsAnEightBitBookInUtf8) {
  TBookWriter w;
  w.CompilerVersion = TCompilerVersion::Make(8, 0, 0, 0);
  w.Utf8Flag = 0;
  w.AddHeadBlock("<html><head>", "", "<body");
  w.AddPage({{1,
              "Caf\xE9 (H1) for<span class=\"xref\"><a href=\"verse.asp?ref=Mark+4:3\">"
              "\x86</a></span> seed."},
             {2, "Seed &lt;H2&gt; \xABgrows\xBB"},
             {3, " on.<a class=\"fn\" title=\"n\">*</a>"}});
  w.AddVerse(test::Ref(1, 1, 1), 1);
  w.AddVerse(test::Ref(1, 1, 2), 2);  // units 2 and 3
  std::string book = Book(w, "Latin");
  EXPECT_EQ(RunVellumark("search " + book + " seed").out,
            "Genesis 1:1\tCaf\u00e9 for\u2020 seed.\nGenesis 1:2\tSeed \u00abgrows\u00bb on.\n");
  // A commentary keeps the numbers it writes as text.
  w.BookType = btCommentary;
  book = Book(w, "Commentary");
  EXPECT_EQ(RunVellumark("search " + book + " seed").out,
            "Genesis 1:1\tCaf\u00e9 (H1) for\u2020 seed.\n"
            "Genesis 1:2\tSeed <H2> \u00abgrows\u00bb on.\n");
}

TEST_F(ReaderCommands, TocListsTheTreeAndFindsAPath) {
  TBookWriter w = test::SmallBible();
  w.Toc.Items = {{1, 65535, 1, 0, "Genesis", ""},
                 {1, 0, 2, 0, "Chapter 1", ""},
                 {4, 0, 2, 0, "Chapter 2", ""},
                 {6, 65535, 1, 0, "Exodus", ""}};
  std::string book = Book(w, "Toc");
  EXPECT_EQ(RunVellumark("toc " + book).out,
            "0\t1\tGenesis\n1\t1\t  Chapter 1\n2\t4\t  Chapter 2\n3\t6\tExodus\n");
  EXPECT_EQ(RunVellumark("toc " + book + " --path 'Genesis\\Chapter 2'").out,
            "2\t4\tGenesis - Chapter 2\n");
  EXPECT_EQ(RunVellumark("toc " + book + " --path 'Exodus\\Chapter 2'").status, 1);
}

TEST_F(ReaderCommands, TopicsToursDatesAndLabelsOfADevotional) {
  std::string book = Book(test::DevotionalBook("January"), "Daily");
  EXPECT_EQ(RunVellumark("topics " + book).out, "0\t4\tMoses\n1\t1\tAbraham\n");
  EXPECT_EQ(RunVellumark("topics " + book + " ABR").out, "0\t1\tAbraham\n");
  EXPECT_EQ(RunVellumark("tours " + book).out, "0\tWalk\t1\n  2\tStop one\n");
  EXPECT_EQ(RunVellumark("dates " + book).out,
            "1\t15\t0\tJan 15\n  1\tMorning\n  2\tEvening\n2\t1\t0\tFeb 1\n  4\tFeb first\n");
  EXPECT_EQ(RunVellumark("dates " + book + " 1 20").out, "2\t1\t0\tFeb 1\n  4\tFeb first\n");
  EXPECT_EQ(RunVellumark("dates " + book + " 13").status, 2);
  EXPECT_EQ(RunVellumark("label " + book + " 2").out, "short: 1/15\nlabel: Jan 15 Evening\n");
}

TEST_F(ReaderCommands, LabelOfABibleVerse) {
  std::string book = Book(test::SmallBible(), "Bible");
  EXPECT_EQ(RunVellumark("label " + book + " 5").out,
            "short: Ge 2:3\nlabel: <b>Ge 2:3</b><br>Genesis\n");
}

}  // namespace
}  // namespace vm
