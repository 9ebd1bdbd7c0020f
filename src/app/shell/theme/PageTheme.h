// The dark theme of the reader's pages. The reader follows the desktop's preference (the GTK
// theme's dark variant, the colour-scheme setting) unless the user chose light or dark in the
// View menu; the choice is kept per user with RememberReader. In the dark theme every page of
// this program (chapters, welcome, help, results, error pages and their pop-ups) takes the
// program's own style rules (`DarkPageSheet`) in a style element of its own after the page's
// sheets; the publisher's files are never changed. A publisher's own dark rules: a sheet
// "dark.css" in the book's Data/ folder is linked after the program's rules, so that its rules
// win where it sets them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/ShellFeature.h"
#include "app/shell/display/DisplayOptions.h"

namespace vm {

class IFeatureHost;
class IUIServices;
class TUserFile;

enum TThemeChoice { tcSystem = 0, tcLight = 1, tcDark = 2 };

// "system", "light", "dark"; ThemeChoiceFromName gives nullopt for any other text.
std::string_view ThemeChoiceName(TThemeChoice choice);
std::optional<TThemeChoice> ThemeChoiceFromName(std::string_view name);

// What the desktop says about dark: the GTK_THEME variable ("Adwaita:dark"), the theme name of
// the toolkit's settings ("Adwaita-dark"), gtk-application-prefer-dark-theme and the desktop's
// colour scheme ("prefer-dark", "prefer-light", "default"; empty where there is none).
struct TDesktopTheme {
  std::string ThemeVariable;
  std::string ThemeName;
  bool PreferDark = false;
  std::string ColorScheme;
};

// Whether the desktop asks for dark: a theme named with a dark variant (":dark", "-dark"), the
// prefer-dark setting, or the colour scheme "prefer-dark".
bool DesktopPrefersDark(const TDesktopTheme& desktop);
// Whether the pages are dark: the user's choice, the desktop's preference for "system".
bool PagesAreDark(TThemeChoice choice, bool desktopDark);
// Whether the toolkit (menus, toolbar) is drawn dark: GTK_THEME, when it names a variant, holds
// whatever the program sets; otherwise as the pages.
bool ToolkitIsDark(TThemeChoice choice, const TDesktopTheme& desktop);

// The relative luminance of a colour and the contrast ratio of two (1 to 21), as the web's
// accessibility guidelines define them.
double RelativeLuminance(TRgbColor color);
double ContrastRatio(TRgbColor a, TRgbColor b);
// The highlight colour on dark pages: `color` blended into the dark background as far as the
// text and the red words on it keep a contrast of at least 4.5:1.
TRgbColor DarkHighlightColor(TRgbColor color);

// The program's style rules for dark pages.
std::string DarkPageSheet();

// The publisher's own dark sheet in Data/.
inline constexpr std::string_view kPublisherDarkSheet = "dark.css";

// The theme as a shell feature: decides whether the pages are dark (Started, SetChoice) and
// styles every page of this program at its document-complete.
class TPageTheme : public IShellFeature {
 public:
  // `desktop` reads the desktop's settings (may be empty: a light desktop); `ui` hears of a
  // damaged options file (may be null).
  TPageTheme(IFeatureHost& host, std::function<TDesktopTheme()> desktop,
             std::shared_ptr<IUIServices> ui);
  ~TPageTheme() override;

  TThemeChoice Choice() const { return choice_; }
  // The View menu: the choice holds at once for the page on show and is kept (RememberReader).
  void SetChoice(TThemeChoice choice);
  // Whether the toolkit is dark with the current choice (the toolbar's icons follow it).
  bool ToolkitDark();
  // Styles the page on show to the theme.
  void ApplyToPage();
  // The reference printed above the page in place of the chapter's (a selection's range); ""
  // gives the chapter's back.
  void SetPrintHeading(std::string heading) { printHeading_ = std::move(heading); }
  // The colour the highlighted range prints in ("" leaves it off paper; PaperSheet).
  void SetPrintRangeColor(std::string color) { printRangeColor_ = std::move(color); }
  // Called when SetChoice turns the pages dark or light, after the page on show is styled (the
  // highlighted range takes its colour for the theme).
  std::function<void()> OnPagesChanged;

  void Started() override;
  void DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) override;

 private:
  void Decide();
  TUserFile* OptionsFile();

  IFeatureHost& host_;
  std::function<TDesktopTheme()> desktop_;
  std::shared_ptr<IUIServices> ui_;
  TThemeChoice choice_ = tcSystem;
  bool loaded_ = false;
  std::unique_ptr<TUserFile> file_;
  std::string printHeading_;
  std::string printRangeColor_;
};

}  // namespace vm
