// vellumark page and show over a writer-built Bible.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/PageBooks.h"
#include "support/ToolRunner.h"

namespace vm::test {
namespace {

class PageCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(VellumarkPath()))
      GTEST_SKIP() << "no built vellumark beside the tests (build the vellumark target)";
    TBookWriter w =
        PagesWriter({{{1,
                       "<span class=\"versenum\" data-n=\"1\"></span>In the beginning God"
                       "<span class=\"esstrongs\"> &lt;H430&gt;</span> &amp; <b>earth</b>."},
                      {2, "<span class=\"versenum\" data-n=\"2\"></span>Without form."}},
                     {{3, "Light."}}},
                    {{1, Ref(1, 1, 1)}, {2, Ref(1, 1, 2)}, {3, Ref(1, 2, 1)}});
    package_ = dir_.Path("Book.hbp");
    w.Write(package_);
  }
  TempDir dir_;
  std::string package_;
};

TEST_F(PageCommands, PageWritesTheChapterPageWithTheDisplayOptions) {
  TToolRun run = RunVellumark("page '" + package_ + "' Gen 1:2");
  ASSERT_EQ(run.status, 0);
  std::string folder = package_.substr(0, package_.size() - 8);
  // The base address and the layout link's prefix are the book's folder as a file:// URL (the
  // temporary folder's name needs no percent-encoding).
  std::string url = "file://" + folder;
  EXPECT_TRUE(run.out.starts_with("<html><head><base href=\"" + url + "\">\r\n" +
                                  "<link rel=\"stylesheet\" href=\"" + url +
                                  "Linked\\paragraph.css\" type=\"text/css\">\r\n"))
      << run.out;
  EXPECT_EQ(run.out.find(".JesusWords"), std::string::npos);
  EXPECT_NE(run.out.find("<style>.esstrongs{display:none ! important;}</style>\r\n</head>"),
            std::string::npos);
  EXPECT_TRUE(run.out.ends_with("Without form.\r\n</body></html>"));

  run = RunVellumark("page --verse-layout --no-red --strongs '" + package_ + "' 0x010201");
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Linked\\verse.css"), std::string::npos);
  EXPECT_NE(run.out.find(".JesusWords {color:windowtext"), std::string::npos);
  EXPECT_NE(run.out.find(".esstrongs{color:green"), std::string::npos);
  EXPECT_TRUE(run.out.ends_with("Light.\r\n</body></html>"));
}

TEST_F(PageCommands, ShowPrintsTheRangeAsTextOrHtml) {
  TToolRun run = RunVellumark("show '" + package_ + "' Gen 1:1-2");
  ASSERT_EQ(run.status, 0);
  // The verses run on with a blank between them, as read --paragraphs prints them.
  EXPECT_EQ(run.out, "1 In the beginning God & earth. 2 Without form.\n");
  run = RunVellumark("show --html '" + package_ + "' Genesis 1:2");
  ASSERT_EQ(run.status, 0);
  // The position anchor of the first unit leads, as on a chapter page: marks are found by it.
  EXPECT_EQ(run.out,
            "<a name=\"essm\" id=\"es2\"></a><span class=\"versenum\" data-n=\"2\"></span>Without "
            "form.\n");
}

TEST_F(PageCommands, ErrorsAndUsage) {
  EXPECT_EQ(RunVellumark("show '" + package_ + "' Exod 1:1").status, 1);  // not in the book
  EXPECT_EQ(RunVellumark("show '" + package_ + "'").status, 2);
  EXPECT_EQ(RunVellumark("page '" + package_ + "' nonsense").status, 2);
  EXPECT_EQ(RunVellumark("page --book 1-1 Gen 1:1").status, 2);  // --library missing
  EXPECT_EQ(RunVellumark("page '" + dir_.Path("None.hbp") + "' Gen 1:1").status, 1);
}

}  // namespace
}  // namespace vm::test
