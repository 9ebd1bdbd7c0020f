// The page on paper: the print rules with the reference and copyright line, and the range's
// colour taken off while the engine prints and put back afterwards (the PDF itself in WebKit:
// tests/e2e/ThemeTest.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/shell/StandardFeatures.h"
#include "app/shell/highlights/RangeHighlights.h"
#include "app/shell/print/PagePrint.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace test;

TEST(PagePrintRules, TheReferenceAndCopyrightGoOnPaperAsCssStrings) {
  EXPECT_EQ(CssString("John 3"), "\"John 3\"");
  EXPECT_EQ(CssString("a \"b\" \\c\nd\x01"), "\"a \\\"b\\\" \\\\c\\A d\"");
  const std::string sheet = PaperSheet("John 3", "(c) \"KJV\"", true);
  EXPECT_THAT(sheet, HasSubstr("@media print"));
  // Above and under the page, or the printed selection in its place.
  EXPECT_THAT(sheet, HasSubstr("body::before, #vm-print-selection::before { content: \"John 3\""));
  EXPECT_THAT(sheet, HasSubstr("body::after, #vm-print-selection::after { content: \"(c) "
                               "\\\"KJV\\\"\""));
  EXPECT_THAT(sheet, HasSubstr("html.vm-print-selection > body { display: none"));
  EXPECT_THAT(sheet, HasSubstr("[data-vm-paint] { display: none"));
  EXPECT_THAT(sheet, HasSubstr("background: white"));
  EXPECT_THAT(sheet, HasSubstr("#a00000"));
  const std::string plain = PaperSheet("", "", false);
  EXPECT_THAT(plain, Not(HasSubstr("::before")));
  EXPECT_THAT(plain, Not(HasSubstr("::after")));
  EXPECT_THAT(plain, Not(HasSubstr("#a00000")));
  EXPECT_THAT(plain, Not(HasSubstr("-range")));
  // Asked for, the range's text in the page's copy keeps its colour on paper.
  EXPECT_THAT(PaperSheet("", "", false, "#FFFF80"),
              HasSubstr("#vm-print-selection span.vm-print-selection-range { background-color: "
                        "#FFFF80 !important;"));
  // A selection's file name keeps to what any file system takes.
  EXPECT_EQ(PdfFileName(std::string("John 3:16-18")), "John 3.16-18.pdf");
  EXPECT_EQ(PdfFileName(std::string("a/b\\c")), "a_b_c.pdf");
}

class PagePrintTest : public TShellFixture {};

TEST_F(PagePrintTest, TheRangesColourIsOffWhileTheEnginePrints) {
  Start(kStandardIni);
  ServeVersePages(*browser_);
  Drain();
  EXPECT_EQ(PdfFileName(*logic_), "Page.pdf");
  Type("John 3:10-12");
  ASSERT_EQ(CurrentFile(), "Jn_3.10.html");
  EXPECT_EQ(PrintHeading(*logic_), "John 3");
  EXPECT_EQ(PdfFileName(*logic_), "John 3.pdf");
  auto active = [&] {
    int n = 0;
    for (const TFakeHighlight& h : browser_->FakeDocument()->Highlights) n += h.Active ? 1 : 0;
    return n;
  };
  ASSERT_EQ(active(), 1);
  ASSERT_TRUE(features_.PagePrint->PreparePrint());
  EXPECT_EQ(active(), 0);
  EXPECT_THAT(browser_->FakeDocument()->ProgramSheet,
              HasSubstr("content: \"John 3\"; display: block"));
  EXPECT_THAT(browser_->FakeDocument()->ProgramSheet, HasSubstr("Bible (c)"));
  features_.PagePrint->PrintDone();
  EXPECT_EQ(active(), 1);
  // A selection prints under its own reference; the chapter's comes back afterwards.
  ASSERT_TRUE(features_.PagePrint->PreparePrint("John 3:11-12"));
  EXPECT_THAT(browser_->FakeDocument()->ProgramSheet, HasSubstr("content: \"John 3:11-12\";"));
  features_.PagePrint->PrintDone();
  EXPECT_THAT(browser_->FakeDocument()->ProgramSheet, HasSubstr("content: \"John 3\";"));
  EXPECT_EQ(active(), 1);
}

}  // namespace
}  // namespace vm
