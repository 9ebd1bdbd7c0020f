// The page theme: when the desktop counts as dark, the user's choice over it, the program's dark
// rules reaching every page of this program (and nothing outside), the words of Jesus and the
// highlight colour readable on dark (the words' rules in WebKit: tests/e2e/ThemeTest.cpp), and the
// choice kept per user with RememberReader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/shell/StandardFeatures.h"
#include "app/shell/display/DisplayOptions.h"
#include "app/shell/highlights/RangeHighlights.h"
#include "app/shell/theme/PageTheme.h"
#include "support/Files.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace test;

TEST(PageThemeRules, TheDesktopCountsAsDarkByItsThemeVariantOrItsSettings) {
  struct Case {
    TDesktopTheme Desktop;
    bool Dark;
  };
  const Case cases[] = {
      {{"", "Adwaita", false, ""}, false},
      {{"Adwaita:dark", "Adwaita", false, ""}, true},
      {{"Adwaita:light", "Adwaita-dark", true, "prefer-dark"}, false},  // the variable holds
      {{"Adwaita-dark", "", false, ""}, true},
      {{"", "Adwaita-Dark", false, ""}, true},
      {{"", "Adwaita", true, ""}, true},
      {{"", "Adwaita", false, "prefer-dark"}, true},
      {{"", "Adwaita", false, "prefer-light"}, false},
      {{"", "Darkly", false, "default"}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopPrefersDark(c.Desktop), c.Dark)
        << c.Desktop.ThemeVariable << "|" << c.Desktop.ThemeName << "|" << c.Desktop.ColorScheme;
  // The choice over the desktop; the toolkit cannot leave a variant GTK_THEME names.
  EXPECT_TRUE(PagesAreDark(tcSystem, true));
  EXPECT_FALSE(PagesAreDark(tcSystem, false));
  EXPECT_FALSE(PagesAreDark(tcLight, true));
  EXPECT_TRUE(PagesAreDark(tcDark, false));
  EXPECT_TRUE(ToolkitIsDark(tcLight, {"Adwaita:dark", "", false, ""}));
  EXPECT_FALSE(ToolkitIsDark(tcLight, {"", "Adwaita", true, ""}));
  EXPECT_TRUE(ToolkitIsDark(tcDark, {"", "Adwaita", false, ""}));
  for (TThemeChoice choice : {tcSystem, tcLight, tcDark})
    EXPECT_EQ(ThemeChoiceFromName(ThemeChoiceName(choice)), choice);
  EXPECT_EQ(ThemeChoiceFromName("Dark"), std::nullopt);
}

TEST(PageThemeRules, TextRedWordsAndHighlightsKeepAContrastOfAtLeastFourAndAHalf) {
  EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 0.01);
  EXPECT_NEAR(ContrastRatio({255, 0, 0}, {255, 255, 255}), 4.0, 0.01);
  EXPECT_GE(ContrastRatio(kDarkText, kDarkBackground), 4.5);
  EXPECT_GE(ContrastRatio(kDarkRedWords, kDarkBackground), 4.5);
  EXPECT_GE(ContrastRatio(kDarkLink, kDarkBackground), 4.5);
  // The configured highlight colours, pale and strong: darkened, text and red words readable on
  // them, and still told apart from the page.
  for (TRgbColor color : {TRgbColor{0xFF, 0xFF, 0x80}, TRgbColor{0x80, 0xFF, 0x80},
                          TRgbColor{0xFF, 0, 0}, TRgbColor{0, 0, 0xFF}}) {
    const TRgbColor dark = DarkHighlightColor(color);
    EXPECT_GE(ContrastRatio(kDarkText, dark), 4.5) << CssColor(color);
    EXPECT_GE(ContrastRatio(kDarkRedWords, dark), 4.5) << CssColor(color);
    EXPECT_NE(dark, kDarkBackground) << CssColor(color);
  }
  EXPECT_EQ(JesusWordsColor(true, false), "red");
  EXPECT_EQ(JesusWordsColor(false, false), "windowtext");
  EXPECT_EQ(JesusWordsColor(true, true), CssColor(kDarkRedWords));
  EXPECT_EQ(JesusWordsColor(false, true), CssColor(kDarkText));
}

class PageThemeTest : public TShellFixture {
 protected:
  void SetUp() override {
    home_ = MakeTempFolder("vm-theme-");
    if (const char* v = std::getenv("XDG_STATE_HOME")) saved_ = v;
    setenv("XDG_STATE_HOME", (home_ / "state").c_str(), 1);
  }
  void TearDown() override {
    if (logic_) logic_->FormDestroy();
    if (saved_)
      setenv("XDG_STATE_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
    RemoveFolder(home_);
  }
  TPageTheme& Theme() { return *features_.PageTheme; }
  std::string ShownSheet() { return browser_->FakeDocument()->ProgramSheet; }

  std::filesystem::path home_;
  std::optional<std::string> saved_;
};

TEST_F(PageThemeTest, DarkRulesReachTheProgramsPagesAtOnceAndLaterOnesAndLightTakesThemAway) {
  Start(kStandardIni);
  Drain();
  ASSERT_EQ(CurrentFile(), "welcome.html");
  // The fixture's desktop is light: the page has the print rules alone.
  EXPECT_THAT(ShownSheet(), HasSubstr("@media print"));
  EXPECT_THAT(ShownSheet(), Not(HasSubstr("color-scheme: dark")));
  Theme().SetChoice(tcDark);
  EXPECT_TRUE(logic_->DarkPages);
  EXPECT_THAT(ShownSheet(), HasSubstr("@media screen {\n" + DarkPageSheet() + "}"));
  EXPECT_THAT(ShownSheet(), HasSubstr("@media print"));
  EXPECT_THAT(ShownSheet(), HasSubstr("#esPopup"));
  // A chapter page, the help and an error page take them as they load.
  Type("John 3:16");
  ASSERT_EQ(CurrentFile(), "Jn_3.16.html");
  EXPECT_THAT(ShownSheet(), HasSubstr(DarkPageSheet()));
  logic_->HelpContentsMenuClick();
  Drain();
  EXPECT_THAT(ShownSheet(), HasSubstr(DarkPageSheet()));
  Type("Hezekiah 3");
  EXPECT_THAT(ShownSheet(), HasSubstr(DarkPageSheet())) << browser_->FakeDocument()->Url;
  Theme().SetChoice(tcLight);
  EXPECT_FALSE(logic_->DarkPages);
  EXPECT_THAT(ShownSheet(), Not(HasSubstr(DarkPageSheet())));
}

TEST_F(PageThemeTest, AnOutsidePageIsLeftAlone) {
  Start(kStandardIni);
  Drain();
  Theme().SetChoice(tcDark);
  const std::string outside = MakeTempFolder("vm-outside-") + "/page.html";
  std::ofstream(outside) << "<html><body>Elsewhere</body></html>";
  browser_->Navigate(outside);
  Drain();
  ASSERT_EQ(browser_->FakeDocument()->Url, outside);
  EXPECT_EQ(ShownSheet(), "") << "an outside page gets no rules of ours";
  RemoveFolder(std::filesystem::path(outside).parent_path());
}

TEST_F(PageThemeTest, APublishersDarkSheetTakesThePlaceOfTheProgramsRules) {
  Start(kStandardIni);
  dist_->Dir.Write("Data/dark.css", "body { background: #102030; }");
  Drain();
  Theme().SetChoice(tcDark);
  EXPECT_THAT(ShownSheet(), HasSubstr("@import url(\"file://"));
  EXPECT_THAT(ShownSheet(), HasSubstr("/Data/dark.css\") screen;"));
  EXPECT_THAT(ShownSheet(), Not(HasSubstr("#esPopup")));
}

TEST_F(PageThemeTest, TheChoiceIsKeptPerUserOnlyWithRememberReader) {
  const std::filesystem::path options = home_ / "state" / "vellumark" / "reader.options";
  Start(kStandardIni);
  Drain();
  Theme().SetChoice(tcDark);
  EXPECT_FALSE(std::filesystem::exists(options));
  logic_->FormDestroy();
  logic_.reset();

  Start(std::string(kStandardIni) + "RememberReader=1\n");
  Drain();
  EXPECT_EQ(Theme().Choice(), tcSystem);
  Theme().SetChoice(tcDark);
  EXPECT_THAT(ReadFile(options), HasSubstr("theme\tdark\n"));
  logic_->FormDestroy();
  logic_.reset();
  // The next run starts dark: its first page already has the rules.
  browser_ = std::make_shared<TFakeBrowser>();
  Start(std::string(kStandardIni) + "RememberReader=1\n");
  Drain();
  EXPECT_EQ(Theme().Choice(), tcDark);
  EXPECT_THAT(ShownSheet(), HasSubstr(DarkPageSheet()));
}

TEST_F(PageThemeTest, AHighlightedRangeTakesItsDarkColour) {
  Start(kStandardIni);
  ServeVersePages(*browser_);
  Drain();
  auto shown = [&] {
    for (const TFakeHighlight& h : browser_->FakeDocument()->Highlights)
      if (h.Active) {
        std::string color = h.Color;
        for (char& c : color) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return color;
      }
    return std::string("none");
  };
  Theme().SetChoice(tcDark);
  Type("John 3:10-12");
  ASSERT_EQ(CurrentFile(), "Jn_3.10.html");
  EXPECT_EQ(shown(), CssColor(DarkHighlightColor(kDefaultHighlightColor)));
  // A change of theme recolours the range on show at once, no page load between.
  const std::size_t loads = browser_->Navigations.size();
  Theme().SetChoice(tcLight);
  EXPECT_EQ(shown(), CssColor(kDefaultHighlightColor));
  Theme().SetChoice(tcDark);
  EXPECT_EQ(shown(), CssColor(DarkHighlightColor(kDefaultHighlightColor)));
  EXPECT_EQ(browser_->Navigations.size(), loads);
}

}  // namespace
}  // namespace vm
