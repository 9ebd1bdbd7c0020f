// vellumark read and show over the sample Bibles of the build: chapters, ranges, books, book
// ranges, the end of the Bible, references the book lacks, and text free of markup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "support/ToolRunner.h"

namespace vm::test {
namespace {

class ReadCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VM_BUILD_DIR");
    kjv_ = std::string(build ? build : "") + "/dist/Library/kjv.hbp";
    web_ = std::string(build ? build : "") + "/dist/Library/web.hbp";
    if (!build || !std::filesystem::exists(VellumarkPath()) || !std::filesystem::exists(kjv_))
      GTEST_SKIP() << "no built vellumark and sample KJV";
  }
  TToolRun Read(const std::string& args) { return RunVellumark("read '" + kjv_ + "' " + args); }

  std::string kjv_, web_;
};

TEST_F(ReadCommand, ChapterWithItsHeadingsAndOneVerseALine) {
  TToolRun run = Read("John 3");
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with(
      "John\n\nChapter 3\n1 There was a man of the Pharisees, named Nicodemus, a ruler of the "
      "Jews:\n2 The same came to Jesus by night,"))
      << run.out.substr(0, 300);
  EXPECT_NE(
      run.out.find("\n16 \xC2\xB6 For God so loved the world, that he gave his only begotten Son,"),
      std::string::npos);
  EXPECT_TRUE(run.out.ends_with("but the wrath of God abideth on him.\n"));
  // Plain text: no markup, no entities, no Strong's numbers.
  for (const char* marker : {"<", ">", "&", "G2316", "esstrongs"})
    EXPECT_EQ(run.out.find(marker), std::string::npos) << marker;
}

TEST_F(ReadCommand, RangesBooksAndSeveralReferences) {
  struct Case {
    const char* args;
    const char* starts;  // the start of the output
    const char* ends;    // its last line
  } cases[] = {
      {"Gen 1:31-2:2", "Genesis\n\nChapter 1\n31 And God saw every thing",
       "2 And on the seventh day God ended his work which he had made; and he rested on the "
       "seventh day from all his work which he had made.\n"},
      {"Jude 3", "Jude\n\nChapter 1\n3 Beloved, when I gave all diligence",
       "once delivered "
       "unto the saints.\n"},
      {"Jude", "Jude\n\nChapter 1\n1 Jude, the servant of Jesus Christ",
       "25 To the only wise God our Saviour, be glory and majesty, dominion and power, both now "
       "and ever. Amen.\n"},
      {"Rev 22:20-21", "Revelation\n\nChapter 22\n20 He which testifieth",
       "21 The grace of our Lord Jesus Christ be with you all. Amen.\n"},
      {"John 3:16 Rom 8:28", "John\n\nChapter 3\n16 \xC2\xB6 For God so loved the world",
       "Romans\n\nChapter 8\n28 And we know that all things work together for good to them that "
       "love God, to them who are the called according to his purpose.\n"},
  };
  for (const Case& c : cases) {
    TToolRun run = Read(c.args);
    ASSERT_EQ(run.status, 0) << c.args;
    EXPECT_TRUE(run.out.starts_with(c.starts)) << c.args << "\n" << run.out.substr(0, 200);
    EXPECT_TRUE(run.out.ends_with(c.ends)) << c.args << "\n"
                                           << run.out.substr(run.out.size() - 300);
  }
}

TEST_F(ReadCommand, BookRangesAndTheWholeBible) {
  TToolRun books = Read("Gen-Deut");
  ASSERT_EQ(books.status, 0);
  for (const char* heading :
       {"Genesis\n", "\nExodus\n", "\nLeviticus\n", "\nNumbers\n", "\nDeuteronomy\n"})
    EXPECT_NE(books.out.find(heading), std::string::npos) << heading;
  EXPECT_EQ(books.out.find("\nJoshua\n"), std::string::npos);
  EXPECT_TRUE(books.out.ends_with("in the sight of all Israel.\n"));

  TToolRun all = Read("--all");
  ASSERT_EQ(all.status, 0);
  EXPECT_TRUE(all.out.starts_with("Genesis\n\nChapter 1\n1 In the beginning God created"));
  EXPECT_TRUE(all.out.ends_with("21 The grace of our Lord Jesus Christ be with you all. Amen.\n"));
  // One line a verse: the lines that start with a number, less the 17 headings of numbered
  // books ("1 Kings").
  std::size_t numbered = 0, chapters = 0;
  for (std::size_t at = 0; at < all.out.size(); at = all.out.find('\n', at) + 1) {
    numbered += std::isdigit(static_cast<unsigned char>(all.out[at])) != 0;
    chapters += all.out.compare(at, 8, "Chapter ") == 0 || all.out.compare(at, 6, "Psalm ") == 0;
  }
  EXPECT_EQ(numbered, 31102u + 17);
  EXPECT_EQ(chapters, 1189u);
}

TEST_F(ReadCommand, ReferencesTheBookLacksAndTextThatIsNone) {
  TToolRun run = Read("Tobit 1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Read("John 3 Tobit 1").status, 1);  // nothing printed when one is missing
  EXPECT_EQ(Read("no reference here").status, 2);
  EXPECT_EQ(Read("").status, 2);
  EXPECT_EQ(Read("--all John 3").status, 2);
}

TEST_F(ReadCommand, ParagraphsNotesAndHtml) {
  // WEB Luke 17:36 has no words, only a note.
  TToolRun notes = RunVellumark("read --notes '" + web_ + "' Luke 17:35-37");
  ASSERT_EQ(notes.status, 0);
  EXPECT_NE(notes.out.find("left.\xE2\x80\x9D\n36\n  * Some Greek manuscripts add:"),
            std::string::npos)
      << notes.out;
  EXPECT_EQ(RunVellumark("read '" + web_ + "' Luke 17:36").out, "Luke\n\nChapter 17\n36\n");

  TToolRun paragraphs = Read("--paragraphs John 3:1-3");
  ASSERT_EQ(paragraphs.status, 0);
  EXPECT_NE(paragraphs.out.find("Jews: 2 The same came"), std::string::npos) << paragraphs.out;

  TToolRun html = Read("--html John 3:16");
  ASSERT_EQ(html.status, 0);
  EXPECT_TRUE(
      html.out.starts_with("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                           "<title>John 3:16</title>\n<style>\n"));
  EXPECT_NE(html.out.find(".versenum:before"), std::string::npos);  // the sheets are inlined
  EXPECT_EQ(html.out.find("<link"), std::string::npos);
  EXPECT_NE(html.out.find("<h3 class=\"chapter\">Chapter 3</h3>\n<a name=\"essm\""),
            std::string::npos);
  EXPECT_TRUE(html.out.ends_with("</body>\n</html>\n"));
}

// A book set reads as the one-volume book it was published from: the same text in the order
// asked for, also across the volumes' boundary, and the whole set in its order. (The anchors of
// --html name the set's positions, which count one more position per volume.)
TEST_F(ReadCommand, ABookSetReadsAsItsOneVolumeBook) {
  const std::string set = std::string(std::getenv("VM_BUILD_DIR")) + "/dist/Library/webset1.hbp";
  if (!std::filesystem::exists(set)) GTEST_SKIP() << "no sample set";
  const std::regex anchor("id=\"es[0-9]+\"");
  for (const char* args : {"'Mal 4:6 Matt 1:1-2'", "'Matt 1:1 Gen 1:1'", "Gen-Rev",
                           "--paragraphs 'Ps 23 Tob 1:1'", "--all", "--html 'Jer 31:31 Jn 3:16'"}) {
    const TToolRun inSet = RunVellumark("read '" + set + "' " + args);
    EXPECT_EQ(inSet.status, 0) << args;
    EXPECT_EQ(std::regex_replace(inSet.out, anchor, "id"),
              std::regex_replace(RunVellumark("read '" + web_ + "' " + args).out, anchor, "id"))
        << args;
  }
  EXPECT_TRUE(RunVellumark("read '" + set + "' 'Matt 1:1 Gen 1:1'")
                  .out.starts_with("Matthew\n\nChapter 1\n1 The book of the genealogy"));
  // The anchors are the set's own positions: those of the reader's pages of the set.
  const std::string located = RunVellumark("locate '" + set + "' 'Jn 3:16'").out;
  std::smatch position;
  ASSERT_TRUE(std::regex_search(located, position, std::regex("position: ([0-9]+) found")));
  EXPECT_NE(RunVellumark("read --html '" + set + "' 'Jn 3:16'")
                .out.find("id=\"es" + position[1].str() + "\""),
            std::string::npos);
}

TEST_F(ReadCommand, ShowGivesWhatAPopupShows) {
  TToolRun chapter = RunVellumark("show '" + kjv_ + "' John 3");
  ASSERT_EQ(chapter.status, 0);
  EXPECT_TRUE(chapter.out.starts_with("1 There was a man of the Pharisees"));
  EXPECT_NE(chapter.out.find(" 9 Nicodemus answered"), std::string::npos);
  EXPECT_EQ(chapter.out.find(" 10 "), std::string::npos);
  EXPECT_TRUE(
      chapter.out.ends_with("How can these things be?\n"
                            "(Click link to see entire reference)\n"));
  TToolRun range = RunVellumark("show --html '" + kjv_ + "' John 3:16-4:2");
  EXPECT_TRUE(range.out.ends_with(
      "\r\n<hr><center><i>(Click link to see entire reference)</i></center>\n"));
  EXPECT_NE(range.out.find("data-n=\"25\""), std::string::npos);
  EXPECT_EQ(range.out.find("data-n=\"26\""), std::string::npos);
  // A verse without words ends at the next verse's anchor; its note's marker is no text, as in
  // read's plain text.
  TToolRun empty = RunVellumark("show '" + web_ + "' Luke 17:36");
  EXPECT_EQ(empty.out, "36\n");
}

}  // namespace
}  // namespace vm::test
