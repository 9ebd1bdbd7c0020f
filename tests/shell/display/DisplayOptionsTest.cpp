// The display options against the fake browser: the options reaching the reader and the page on
// show, the live sheet swap and recolouring, the file access box, the text size steps and
// Strong's numbers; and the pure helpers (ColorFromHex, FindStyleSheet, FindStyleRule).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "app/shell/display/DisplayOptions.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::string OptionsIni(bool paragraph, bool redWords) {
  return std::string(
             "[General]\nCaption=Test Reader\nBookID=5-12\nStartLoc=Jn 3:16\n"
             "About=about.html\nParagraphFormatDefault=") +
         (paragraph ? "1" : "0") + "\nRedWordsDefault=" + (redWords ? "1" : "0") + "\n";
}

// Page files served as the engine would see them: the layout sheet the file links, the book's
// sheet with its span.JesusWords rule and, when the page was assembled without red words, the
// page's own .JesusWords rule.
void ServeStyledPages(TFakeBrowser& browser) {
  browser.DefaultPage = [](const std::string& url) {
    auto doc = TFakeDocument::Create(url);
    const std::string text = test::ReadFile(url);
    if (text.find("paragraph.css") != std::string::npos)
      doc->AddStyleSheet("Linked\\paragraph.css", {});
    else if (text.find("verse.css") != std::string::npos)
      doc->AddStyleSheet("Linked\\verse.css", {});
    doc->AddStyleSheet("Linked/bible.css", {{".versenum", "#8a6a4a"}, {"span.JesusWords", "red"}});
    if (text.find("windowtext") != std::string::npos)
      doc->AddStyleSheet("", {{".JesusWords", "windowtext"}});
    // The position anchors, a verse of 40 pixels each.
    static const std::regex anchor("id=\"(es[0-9]+)\"");
    int top = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), anchor);
         it != std::sregex_iterator(); ++it, top += 40)
      doc->AddAnchor((*it)[1].str(), top);
    return doc;
  };
}

class DisplayOptionsTest : public test::TShellFixture {
 protected:
  // The window on the book's own page assembly, the first chapter shown.
  void StartWith(bool paragraph, bool redWords) {
    Start(OptionsIni(paragraph, redWords), true, 1, DefaultReaderAccess());
    ServeStyledPages(*browser_);
    Drain();
    ASSERT_EQ(CurrentFile(), "Jn_3.16.html");
  }
  TDisplayOptions& Options() { return *features_.DisplayOptions; }
  std::shared_ptr<TFakeStyleSheet> Sheet(std::size_t index) {
    return browser_->FakeDocument()->FakeStyleSheets().at(index);
  }
  std::string ShownText() { return test::ReadFile(browser_->FakeDocument()->Url); }
};

TEST_F(DisplayOptionsTest, ConfiguredOptionsReachTheReaderTheButtonsAndThePage) {
  StartWith(/*paragraph=*/false, /*redWords=*/false);
  EXPECT_FALSE(logic_->Reader->GetParagraphMode());
  EXPECT_FALSE(logic_->Reader->GetRedLetters());
  EXPECT_FALSE(logic_->Reader->GetShowStrongs());
  EXPECT_FALSE(window_.ParagraphPressed);
  EXPECT_FALSE(window_.RedWordsPressed);
  EXPECT_THAT(ShownText(), HasSubstr("verse.css"));
  EXPECT_THAT(ShownText(), HasSubstr("windowtext"));
  // The test Bible has no Strong's numbers: no toggle for it.
  EXPECT_EQ(window_.StrongsShown, false);
  EXPECT_EQ(browser_->TextSize(), TEXTSIZE_MEDIUM);
}

TEST_F(DisplayOptionsTest, ParagraphToggleSwapsTheSheetInPlaceAndTheNextPageFollows) {
  StartWith(/*paragraph=*/false, /*redWords=*/true);
  const std::vector<std::string> history = browser_->History;
  const std::size_t navigations = browser_->Navigations.size();
  Options().ParagraphFormatButtonClick(true);
  Drain();
  // The same document: its sheet link rewritten, no page file, no history entry.
  EXPECT_EQ(Sheet(0)->Href(), "Linked\\paragraph.css");
  EXPECT_EQ(Sheet(0)->HrefChanges, 1);
  EXPECT_EQ(browser_->Navigations.size(), navigations);
  EXPECT_EQ(browser_->History, history);
  EXPECT_TRUE(logic_->Reader->GetParagraphMode());
  // The next chapter is assembled in paragraph layout and needs no swap of its own.
  logic_->NextButtonClick();
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_4.1.html");
  EXPECT_THAT(ShownText(), HasSubstr("paragraph.css"));
  EXPECT_EQ(Sheet(0)->HrefChanges, 0);
  // Back shows John 3 again, now also in paragraph layout.
  browser_->GoBack();
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
  EXPECT_EQ(Sheet(0)->Href(), "Linked\\paragraph.css");
}

TEST_F(DisplayOptionsTest, RedWordsToggleRecoloursBothRules) {
  StartWith(/*paragraph=*/true, /*redWords=*/false);
  auto span = browser_->FakeDocument()->FakeStyleSheets().at(1)->RuleList.at(1);
  auto plain = browser_->FakeDocument()->FakeStyleSheets().at(2)->RuleList.at(0);
  // The page as assembled: on document-complete both rules took the plain colour.
  EXPECT_EQ(span->ColorValue, "windowtext");
  EXPECT_EQ(plain->ColorValue, "windowtext");
  Options().RedWordsButtonClick(true);
  EXPECT_EQ(span->ColorValue, "red");
  EXPECT_EQ(plain->ColorValue, "red");
  EXPECT_TRUE(logic_->Reader->GetRedLetters());
  Options().RedWordsButtonClick(false);
  EXPECT_EQ(span->ColorValue, "windowtext");
  EXPECT_EQ(plain->ColorValue, "windowtext");
  EXPECT_FALSE(logic_->Reader->GetRedLetters());
  EXPECT_THAT(ui_->Boxes, IsEmpty());
}

TEST_F(DisplayOptionsTest, OutsidePagesAreLeftAloneWithoutABox) {
  StartWith(/*paragraph=*/true, /*redWords=*/true);
  browser_->Pages["http://example.org/"] = [](const std::string& url) {
    auto doc = TFakeDocument::Create(url);
    doc->AddStyleSheet("verse.css", {{".JesusWords", "blue"}});
    doc->AddStyleSheet("http://example.org/sealed.css", {})->RulesRefused = true;
    return doc;
  };
  browser_->Navigate("http://example.org/");
  Drain();
  Options().RedWordsButtonClick(false);
  Options().ParagraphFormatButtonClick(false);
  EXPECT_EQ(Sheet(0)->HrefChanges, 0);
  EXPECT_EQ(Sheet(0)->RuleList.at(0)->ColorValue, "blue");
  EXPECT_THAT(ui_->Boxes, IsEmpty());
  // The options still reach the reader for later pages.
  EXPECT_FALSE(logic_->Reader->GetRedLetters());
  EXPECT_FALSE(logic_->Reader->GetParagraphMode());
}

TEST_F(DisplayOptionsTest, TextSizeStepsHoldWithinTheFiveAndTheMenuChecksTheCurrentOne) {
  StartWith(true, true);
  EXPECT_EQ(Options().CheckedTextSize(), TEXTSIZE_MEDIUM);
  Options().TextSizeClick(TEXTSIZE_LARGEST);
  EXPECT_EQ(browser_->TextSize(), TEXTSIZE_LARGEST);
  EXPECT_EQ(Options().CheckedTextSize(), TEXTSIZE_LARGEST);
  logic_->NextButtonClick();
  Drain();
  EXPECT_EQ(browser_->TextSize(), TEXTSIZE_LARGEST);
  // Ctrl+Plus at the largest step stays there; Ctrl+Minus steps down to the smallest and no
  // further; Ctrl+0 is Medium.
  Options().StepTextSize(+1);
  EXPECT_EQ(logic_->TextSize, TEXTSIZE_LARGEST);
  for (int i = 0; i < 6; ++i) Options().StepTextSize(-1);
  EXPECT_EQ(browser_->TextSize(), TEXTSIZE_SMALLEST);
  Options().StepTextSize(0);
  EXPECT_EQ(browser_->TextSize(), TEXTSIZE_MEDIUM);
  Options().StepTextSize(+1);
  EXPECT_EQ(browser_->TextSize(), 3);
}

TEST_F(DisplayOptionsTest, StrongsToggleAssemblesTheShownPageAgainInPlace) {
  StartWith(true, true);
  const std::vector<std::string> history = browser_->History;
  const std::string shown = browser_->FakeDocument()->Url;
  // The reader has scrolled on from the verse shown: that place is kept, not the verse centred.
  browser_->FakeDocument()->FakeWindow()->ScrollBy(0, 130);
  const TReadingPlace place = browser_->FakeDocument()->ReadingPlace();
  ASSERT_FALSE(place.Anchor.empty());
  Options().StrongsButtonClick(true);
  Drain();
  EXPECT_EQ(browser_->FakeDocument()->ReadingPlace(), place);
  EXPECT_TRUE(logic_->Reader->GetShowStrongs());
  EXPECT_EQ(browser_->Navigations.back(), shown);
  EXPECT_EQ(browser_->History, history);
  EXPECT_THAT(ShownText(), Not(HasSubstr("esstrongs{display:none")));
  logic_->EnableChapterControls(true);
  EXPECT_TRUE(window_.StrongsPressed);
}

TEST(StyleLookupTest, FindStyleSheetComparesFileNamesAfterBothSeparators) {
  auto doc = TFakeDocument::Create("/p/page.html");
  doc->AddStyleSheet("", {});
  doc->AddStyleSheet("Linked/xverse.css", {});
  auto verse = doc->AddStyleSheet("Linked\\VERSE.css", {});
  auto paragraph = doc->AddStyleSheet("file:///a/b/paragraph.css", {});
  EXPECT_EQ(FindStyleSheet(*doc, "verse.css"), verse);
  EXPECT_EQ(FindStyleSheet(*doc, "paragraph.css"), paragraph);
  EXPECT_EQ(FindStyleSheet(*doc, "bible.css"), nullptr);
  EXPECT_EQ(SwapLayoutSheet("Linked\\verse.css", true), "Linked\\paragraph.css");
  EXPECT_EQ(SwapLayoutSheet("Linked\\paragraph.css", false), "Linked\\verse.css");
  EXPECT_EQ(SwapLayoutSheet("Linked\\paragraph.css", true), "Linked\\paragraph.css");
  EXPECT_EQ(SwapLayoutSheet("Linked\\VERSE.css", true), "Linked\\VERSE.css");  // exact case
}

TEST(StyleLookupTest, FindStyleRuleMatchesSelectorsAndReportsARefusedSheetOncePerSearch) {
  auto doc = TFakeDocument::Create("/p/page.html");
  doc->AddStyleSheet("a.css", {{"SPAN.jesuswords", "red"}, {".JesusWords", "red"}, {"p", "x"}});
  TRecordingUIServices ui;
  EXPECT_EQ(FindStyleRule(*doc, "JesusWords", "span", &ui)->SelectorText(), "SPAN.jesuswords");
  EXPECT_EQ(FindStyleRule(*doc, "JesusWords", "", &ui)->SelectorText(), ".JesusWords");
  EXPECT_EQ(FindStyleRule(*doc, "", "p", &ui)->SelectorText(), "p");
  EXPECT_EQ(FindStyleRule(*doc, "versenum", "", &ui), nullptr);
  // A refused sheet ends the search at once: one box, no rule, later sheets not read.
  auto sealed = TFakeDocument::Create("/p/sealed.html");
  sealed->AddStyleSheet("one.css", {})->RulesRefused = true;
  sealed->AddStyleSheet("two.css", {})->RulesRefused = true;
  sealed->AddStyleSheet("three.css", {{".JesusWords", "red"}});
  EXPECT_EQ(FindStyleRule(*sealed, "JesusWords", "", &ui), nullptr);
  EXPECT_THAT(ui.Boxes, ElementsAre(TRecordingUIServices::TBox{
                            TRecordingUIServices::bkError,
                            "File access problem. Try Unblock in File Properties of "
                            "/p/sealed.html"}));
  EXPECT_EQ(FindStyleRule(*sealed, "JesusWords", "", nullptr), nullptr);  // no box to show
}

TEST(ColorFromHexTest, ReadsHexWithOrWithoutHash) {
  const TRgbColor green{0x80, 0xFF, 0x80};
  EXPECT_EQ(ColorFromHex("#80FF80"), green);
  EXPECT_EQ(ColorFromHex("80FF80"), green);
  EXPECT_EQ(ColorFromHex("80ff80"), green);
  EXPECT_EQ(ColorFromHex("FFFF80"), (TRgbColor{0xFF, 0xFF, 0x80}));
  EXPECT_EQ(ColorFromHex("FF"), (TRgbColor{0, 0, 0xFF}));
  EXPECT_EQ(ColorFromHex("12FFFF80"), (TRgbColor{0xFF, 0xFF, 0x80}));  // the low 24 bits
  EXPECT_EQ(CssColor(green), "#80ff80");
  for (const char* bad : {"", "#", "80FF8G", "#-1", " 80FF80"})
    EXPECT_THROW(ColorFromHex(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace vm
