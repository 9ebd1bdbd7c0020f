// The publisher's customisation of the window's surface, read from the configuration file once at
// start-up: toolbar labels (a "$" breaks a line) and hints, the text size menu's captions, the
// navigator's label and the picker's texts, the main menu's captions and a menu of links of its
// own. ReadCustomisation is pure; the frame only applies its result.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/util/IniFiles.h"

namespace vm {

// The toolbar's buttons in their order from left to right.
enum TToolbarButton {
  tbHome,
  tbBack,
  tbForward,
  tbPrev,
  tbNext,
  tbParagraph,
  tbRedWords,
  tbStrongs,
  tbTextSize,
  tbCount
};

// The configuration keys of each button's label ([ButtonLabels]) and hint ([ButtonHints]).
inline constexpr std::array<std::string_view, tbCount> kButtonLabelKeys = {
    "HomeButtonLabel",     "BackHistoryButtonLabel", "ForwardHistoryButtonLabel",
    "PrevButtonLabel",     "NextButtonLabel",        "ParagraphFormatButtonLabel",
    "RedWordsButtonLabel", "StrongsButtonLabel",     "TextSizeButtonLabel"};
inline constexpr std::array<std::string_view, tbCount> kButtonHintKeys = {
    "HomeButton",     "BackHistoryButton", "ForwardHistoryButton",
    "PrevButton",     "NextButton",        "ParagraphFormatButton",
    "RedWordsButton", "StrongsButton",     "TextSizeButton"};

// The text size menu's entries, steps 0..4, and their designed captions.
inline constexpr int kTextSizeSteps = 5;
inline constexpr std::array<std::string_view, kTextSizeSteps> kTextSizeCaptions = {
    "Smallest", "Small", "Medium", "Large", "Largest"};

// The main menu's entries whose captions [MainMenu] may replace, keyed by the designed caption
// without its hotkey marker.
inline constexpr std::array<std::string_view, 5> kMainMenuKeys = {"File", "Exit", "Help",
                                                                  "Contents", "About"};

// One entry of the publisher's menu.
struct TCustomMenuItem {
  std::string Caption;
  std::string URL;     // a web address as written, or DataDir + the relative name
  std::string Target;  // empty or "_self": the pane; any other name: a window of that name
  friend bool operator==(const TCustomMenuItem&, const TCustomMenuItem&) = default;
};

struct TCustomisation {
  // Per button: the new label (line breaks in place of "$") and hint; empty keeps the designed.
  std::array<std::string, tbCount> Labels;
  std::array<std::string, tbCount> Hints;
  // Per text size step: the new caption; empty keeps the designed.
  std::array<std::string, kTextSizeSteps> TextSizes;
  // The navigator's label: set whenever the key is present, also when empty.
  std::optional<std::string> NavigatorCaption;
  // The picker's prompt, back and close texts; empty keeps the designed.
  std::string PickerBook, PickerBack, PickerClose;
  // New main menu captions (they may carry their own "&"), by key of kMainMenuKeys.
  std::map<std::string, std::string, std::less<>> MenuTexts;
  // The publisher's menu, inserted between File and Help; none when it has no entries.
  std::string CustomMenuCaption;
  std::vector<TCustomMenuItem> CustomMenu;  // Item1, Item2, ... up to the first empty one
};

// Reads [ButtonLabels], [ButtonHints], [TextSizes], [ScriptureDropDown], [MainMenu] and
// [CustomMenu]. Relative custom menu addresses are taken from `dataDir` (with its trailing "/").
TCustomisation ReadCustomisation(const TIniFile& ini, const std::string& dataDir);

// A custom menu address as the menu uses it: one beginning "http://" or "https://" (any case) as
// written, anything else relative to `dataDir` ("" gives `dataDir` itself).
std::string CustomMenuURL(std::string_view url, const std::string& dataDir);

// True when the entry opens in the pane: no target, or "_self" in any case.
bool OpensInPane(const TCustomMenuItem& item);

// The caption of a menu entry with its hotkey marker removed: "E&xit" -> "Exit".
std::string WithoutHotkey(std::string_view caption);

}  // namespace vm
