// The publisher's customisation as read from the configuration, and the publisher's menu entries
// opening in the pane or in a window of their own through the window logic.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ShellFixtures.h"
#include "app/shell/Customisation.h"

namespace vm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TCustomisation Read(const std::string& ini) {
  return ReadCustomisation(TIniFile::FromText(ini), "/dist/Data/");
}

TEST(CustomisationTest, ToolbarTextsWithTwoLineLabels) {
  const TCustomisation c = Read(
      "[ButtonLabels]\nPrevButtonLabel=Previous$chapter\nHomeButtonLabel=\n"
      "[ButtonHints]\nNextButton=Onwards\n"
      "[TextSizes]\n1=Tiny\n5=Huge\n3=\n");
  EXPECT_EQ(c.Labels[tbPrev], "Previous\nchapter");
  EXPECT_EQ(c.Labels[tbHome], "");  // empty: the designed label stays
  EXPECT_EQ(c.Labels[tbNext], "");
  EXPECT_EQ(c.Hints[tbNext], "Onwards");
  EXPECT_THAT(c.TextSizes, ElementsAre("Tiny", "", "", "", "Huge"));
}

TEST(CustomisationTest, NavigatorCaptionAlsoWhenEmptyPickerTextsOnlyWhenSet) {
  EXPECT_EQ(Read("").NavigatorCaption, std::nullopt);
  EXPECT_EQ(Read("[ScriptureDropDown]\nCaption=\n").NavigatorCaption, "");
  const TCustomisation c =
      Read("[ScriptureDropDown]\nCaption=Go to:\nBook=Pick a book\nBack=<< Up\n");
  EXPECT_EQ(c.NavigatorCaption, "Go to:");
  EXPECT_EQ(c.PickerBook, "Pick a book");
  EXPECT_EQ(c.PickerBack, "<< Up");
  EXPECT_EQ(c.PickerClose, "");
}

TEST(CustomisationTest, MenuTextsAreKeyedByTheCaptionWithoutItsHotkey) {
  const TCustomisation c = Read("[MainMenu]\nFile=&Book\n&Help=Never\nAbout=\nExit=&Quit\n");
  EXPECT_THAT(c.MenuTexts, ElementsAre(std::pair<const std::string, std::string>("Exit", "&Quit"),
                                       std::pair<const std::string, std::string>("File", "&Book")));
  EXPECT_EQ(WithoutHotkey("E&xit"), "Exit");
  EXPECT_EQ(WithoutHotkey("&File"), "File");
}

TEST(CustomisationTest, CustomMenuEndsAtTheFirstMissingItem) {
  const TCustomisation c = Read(
      "[CustomMenu]\nCaption=Links\n"
      "Item1=Reading plan,readingplan.html,_self\n"
      "Item2=Web Bible,HTTP://example.org/web/,_blank,extra\n"
      "Item4=Never read,never.html\n");
  EXPECT_EQ(c.CustomMenuCaption, "Links");
  EXPECT_THAT(c.CustomMenu,
              ElementsAre(TCustomMenuItem{"Reading plan", "/dist/Data/readingplan.html", "_self"},
                          TCustomMenuItem{"Web Bible", "HTTP://example.org/web/", "_blank"}));
  EXPECT_THAT(Read("[CustomMenu]\nCaption=Links\n").CustomMenu, IsEmpty());
  // Missing fields are empty: no address is the data folder itself.
  EXPECT_THAT(Read("[CustomMenu]\nItem1=Only a caption\n").CustomMenu,
              ElementsAre(TCustomMenuItem{"Only a caption", "/dist/Data/", ""}));
}

TEST(CustomisationTest, AddressesAndTargets) {
  struct TCase {
    const char* url;
    const char* expected;
  } cases[] = {
      {"plan.html", "/dist/Data/plan.html"},
      {"../Help/index.html", "/dist/Data/../Help/index.html"},
      {"http://example.org/", "http://example.org/"},
      {"HTTP://EXAMPLE.ORG/", "HTTP://EXAMPLE.ORG/"},
      {"https://example.org/", "https://example.org/"},
      {"httpx://example.org/", "/dist/Data/httpx://example.org/"},
      {"", "/dist/Data/"},
  };
  for (const TCase& c : cases) EXPECT_EQ(CustomMenuURL(c.url, "/dist/Data/"), c.expected) << c.url;
  EXPECT_TRUE(OpensInPane({"a", "u", ""}));
  EXPECT_TRUE(OpensInPane({"a", "u", "_self"}));
  EXPECT_TRUE(OpensInPane({"a", "u", "_SELF"}));
  EXPECT_FALSE(OpensInPane({"a", "u", "_blank"}));
  EXPECT_FALSE(OpensInPane({"a", "u", "plans"}));
}

using CustomMenuTest = test::TShellFixture;

TEST_F(CustomMenuTest, EntriesOpenInThePaneOrInANamedWindow) {
  Start(std::string(test::kStandardIni) +
        "HideRedWordsButton=1\n"
        "[CustomMenu]\nCaption=Links\n"
        "Item1=Welcome,welcome.html,_self\n"
        "Item2=Elsewhere,http://example.org/,_blank\n");
  Drain();
  EXPECT_TRUE(window_.RedWordsHidden);
  ASSERT_EQ(logic_->Customisation.CustomMenu.size(), 2u);
  logic_->CustomMenuItemClick(0);
  Drain();
  EXPECT_EQ(browser_->Navigations.back(), dist_->Dir.Path("Data/welcome.html"));
  logic_->CustomMenuItemClick(1);
  logic_->CustomMenuItemClick(2);  // no such entry
  EXPECT_THAT(browser_->TargetNavigations,
              ElementsAre(std::pair<std::string, std::string>("http://example.org/", "_blank")));
}

TEST_F(CustomMenuTest, LinksInANamedWindowPassThroughLinkInterception) {
  Start(test::kStandardIni);
  Drain();
  auto& before = browser_->Events().TargetBeforeNavigate;
  ASSERT_TRUE(before);
  auto outside = TFakeDocument::Create("http://example.org/");
  auto navigate = [&](const std::string& url, const std::shared_ptr<IHTMLDocument>& document) {
    bool cancel = false;
    before(url, cancel, document);
    Drain();
    return cancel;
  };
  // A verse link there shows its chapter in the pane; a web link goes ahead in the window.
  EXPECT_TRUE(navigate("hvr://verse/?Jn+4:2", outside));
  EXPECT_EQ(CurrentFile(), "Jn_4.2.html");
  EXPECT_FALSE(navigate("http://example.org/next", outside));
  // "run" links start nothing there: not from an outside page, even while the pane shows this
  // program's page, and not from a publisher's page either, since no user's click of that
  // window is known to the pane.
  EXPECT_TRUE(navigate("hvr://run/?/bin/true", outside));
  EXPECT_TRUE(navigate("hvr://run/?/bin/true", nullptr));
  auto local = TFakeDocument::Create(dist_->Dir.Path("Data/welcome.html"));
  EXPECT_TRUE(navigate("hvr://run/?/bin/true", local));
  EXPECT_THAT(launched_, IsEmpty());
  // The pane's page bookkeeping is not touched by the window's navigations.
  EXPECT_EQ(window_.Caption, "Test Reader - Test Bible");
}

}  // namespace
}  // namespace vm
