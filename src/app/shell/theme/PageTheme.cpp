#include "app/shell/theme/PageTheme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/library/UserFiles.h"
#include "app/shell/Browser.h"
#include "app/shell/FeatureHost.h"
#include "app/shell/LinkInterception.h"
#include "app/shell/print/PagePrint.h"
#include "common/util/StrUtils.h"
#include "common/util/UIServices.h"

namespace vm {

namespace {

constexpr const char* kThemeKey = "theme";
constexpr const char* kOptionsKind = "options";
constexpr int kOptionsVersion = 1;
constexpr const char* kOptionsHeader =
    "# The reader's options of this user, for every book.\n"
    "# theme<TAB>system, light or dark\n";

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

bool IsOptionsRecord(const std::string& key, const TUserFields& fields) {
  if (key == kThemeKey) return fields.size() == 1 && ThemeChoiceFromName(fields[0]).has_value();
  return true;
}

double Channel(std::uint8_t value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t Blend(std::uint8_t over, std::uint8_t under, double amount) {
  return static_cast<std::uint8_t>(std::lround(over * amount + under * (1.0 - amount)));
}

}  // namespace

std::string_view ThemeChoiceName(TThemeChoice choice) {
  switch (choice) {
    case tcLight:
      return "light";
    case tcDark:
      return "dark";
    case tcSystem:
      break;
  }
  return "system";
}

std::optional<TThemeChoice> ThemeChoiceFromName(std::string_view name) {
  for (TThemeChoice choice : {tcSystem, tcLight, tcDark})
    if (name == ThemeChoiceName(choice)) return choice;
  return std::nullopt;
}

bool DesktopPrefersDark(const TDesktopTheme& desktop) {
  // GTK_THEME names the theme and, after a colon, its variant: it holds over every setting.
  const std::size_t colon = desktop.ThemeVariable.find(':');
  if (colon != std::string::npos)
    return EqualsNoCase(desktop.ThemeVariable.substr(colon + 1), "dark");
  if (EndsWithNoCase(desktop.ThemeVariable, "-dark")) return true;
  if (EndsWithNoCase(desktop.ThemeName, "-dark") || EndsWithNoCase(desktop.ThemeName, ":dark"))
    return true;
  return desktop.PreferDark || desktop.ColorScheme == "prefer-dark";
}

bool PagesAreDark(TThemeChoice choice, bool desktopDark) {
  return choice == tcDark || (choice == tcSystem && desktopDark);
}

bool ToolkitIsDark(TThemeChoice choice, const TDesktopTheme& desktop) {
  if (desktop.ThemeVariable.find(':') != std::string::npos ||
      EndsWithNoCase(desktop.ThemeVariable, "-dark"))
    return DesktopPrefersDark(desktop);
  return PagesAreDark(choice, DesktopPrefersDark(desktop));
}

double RelativeLuminance(TRgbColor color) {
  return 0.2126 * Channel(color.Red) + 0.7152 * Channel(color.Green) + 0.0722 * Channel(color.Blue);
}

double ContrastRatio(TRgbColor a, TRgbColor b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TRgbColor DarkHighlightColor(TRgbColor color) {
  for (int percent = 40; percent > 0; --percent) {
    const double amount = percent / 100.0;
    const TRgbColor blended{Blend(color.Red, kDarkBackground.Red, amount),
                            Blend(color.Green, kDarkBackground.Green, amount),
                            Blend(color.Blue, kDarkBackground.Blue, amount)};
    if (ContrastRatio(blended, kDarkText) >= 4.5 && ContrastRatio(blended, kDarkRedWords) >= 4.5)
      return blended;
  }
  return kDarkBackground;
}

std::string DarkPageSheet() {
  const std::string background = CssColor(kDarkBackground);
  const std::string text = CssColor(kDarkText);
  const std::string link = CssColor(kDarkLink);
  // The dark colour on the root, which paints the canvas; the body's own background is taken off,
  // as it would cover the range's highlight, painted in a layer beneath the body's content.
  return ":root { color-scheme: dark; }\n"
         "html { background: " +
         background + " !important; color: " + text +
         " !important; }\n"
         "body { background: transparent !important; color: " +
         text +
         " !important; border-color: #5f6368 !important; }\n"
         "body *:not(iframe) { background-color: transparent !important;"
         " border-color: #5f6368 !important; }\n"
         "body *:not(.JesusWords):not(.JesusWords *):not(a) { color: " +
         text +
         " !important; }\n"
         "a:link, a:link * { color: " +
         link +
         " !important; }\n"
         "a:visited, a:visited * { color: #c58af9 !important; }\n"
         "hr { border-color: #5f6368 !important; }\n"
         // The scripture pop-up: its frame, its heading (the reference and the book) and text.
         "#esPopup { background-color: #2a2c30 !important; }\n"
         "#esPopup > div:first-child { background-color: #3a3d42 !important; color: " +
         link +
         " !important; }\n"
         "#esPopup > div:first-child font { color: " +
         text + " !important; }\n";
}

// ---- the feature ----

TPageTheme::TPageTheme(IFeatureHost& host, std::function<TDesktopTheme()> desktop,
                       std::shared_ptr<IUIServices> ui)
    : host_(host), desktop_(std::move(desktop)), ui_(std::move(ui)) {}

TPageTheme::~TPageTheme() = default;

TUserFile* TPageTheme::OptionsFile() {
  if (!host_.Config.RememberReader) return nullptr;
  if (!file_) {
    file_ = std::make_unique<TUserFile>(UserStateFolder() + "reader.options", kOptionsKind,
                                        kOptionsVersion, kOptionsHeader, IsOptionsRecord);
    const std::string report = file_->Load();
    if (!report.empty()) {
      std::fprintf(stderr, "vellumark-reader: %s\n", report.c_str());
      if (ui_) ui_->ShowError(report);
    }
  }
  return file_.get();
}

void TPageTheme::Decide() {
  if (!loaded_) {
    loaded_ = true;
    if (TUserFile* file = OptionsFile())
      if (const TUserFields* fields = file->Find(kThemeKey))
        if (std::optional<TThemeChoice> choice =
                fields->size() == 1 ? ThemeChoiceFromName((*fields)[0]) : std::nullopt)
          choice_ = *choice;
  }
  host_.DarkPages = PagesAreDark(choice_, desktop_ && DesktopPrefersDark(desktop_()));
}

bool TPageTheme::ToolkitDark() {
  return ToolkitIsDark(choice_, desktop_ ? desktop_() : TDesktopTheme{});
}

void TPageTheme::Started() {
  // Decided only: no page is on show yet (the start-up blank page is not one of ours to style,
  // and a script run into it now would wait for the engine's first load).
  Decide();
}

void TPageTheme::SetChoice(TThemeChoice choice) {
  loaded_ = true;
  choice_ = choice;
  const bool wasDark = host_.DarkPages;
  Decide();
  if (TUserFile* file = OptionsFile()) {
    file->Set(kThemeKey, {std::string(ThemeChoiceName(choice))});
    const std::string report = file->Save();
    if (!report.empty()) {
      std::fprintf(stderr, "vellumark-reader: %s\n", report.c_str());
      if (ui_) ui_->ShowError(report);
    }
  }
  ApplyToPage();
  if (host_.DarkPages != wasDark && OnPagesChanged) OnPagesChanged();
}

void TPageTheme::ApplyToPage() {
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  // The program's pages: its files and the pages it makes itself (error pages, results),
  // which are shown as about:blank. Styling decides nothing a page could abuse.
  if (!document) return;
  if (document->URL() != "about:blank" && !IsLocalDocument(document, host_.ProgramPageFolders()))
    return;
  std::string sheet;
  if (host_.DarkPages) {
    // The publisher's own dark sheet takes the place of the program's rules.
    const std::vector<std::string> folders = host_.ProgramPageFolders();
    std::error_code error;
    const std::string publisher =
        folders.size() > 1 ? folders[1] + std::string(kPublisherDarkSheet) : std::string();
    if (!publisher.empty() && std::filesystem::is_regular_file(publisher, error))
      sheet = "@import url(\"" + FileURLOfPath(publisher) +
              "\") screen;\n@media screen {\n:root { color-scheme: dark; }\n}\n";
    else
      sheet = "@media screen {\n" + DarkPageSheet() + "}\n";
  }
  // On paper every page is light, with its reference and copyright line.
  sheet +=
      PaperSheet(printHeading_.empty() ? PrintHeading(host_) : printHeading_,
                 host_.ShownPage > 0 ? host_.Config.BibleCopyright : host_.Config.HomeCopyright,
                 host_.RedWords, printRangeColor_);
  try {
    document->SetProgramSheet(sheet);
  } catch (const EBrowserError&) {
    // The page went while it was styled: the next one is styled at its document-complete.
  }
}

void TPageTheme::DocumentComplete(const std::shared_ptr<IHTMLDocument>& /*document*/) {
  if (!loaded_) Decide();
  ApplyToPage();
}

}  // namespace vm
