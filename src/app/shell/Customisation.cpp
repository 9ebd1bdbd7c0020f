/*
 * Reads the optional texts and links that replace parts of the window's surface, and offers small
 * helpers for using them. ReadCustomisation goes through the INI sections one by one and collects
 * what it finds in a single result; an absent key mostly leaves an empty string, which stands for
 * the designed text. Custom menu items pass through SplitItem and CustomMenuURL on the way, so
 * their addresses are already resolved in the result.
 */
#include "app/shell/Customisation.h"

#include <algorithm>

#include "common/util/StrUtils.h"

namespace vm {

namespace {

constexpr std::string_view kLabels = "ButtonLabels";
constexpr std::string_view kHints = "ButtonHints";
constexpr std::string_view kTextSizes = "TextSizes";
constexpr std::string_view kDropDown = "ScriptureDropDown";
constexpr std::string_view kMainMenu = "MainMenu";
constexpr std::string_view kCustomMenu = "CustomMenu";

// The fields of a custom menu item: caption, address, target; missing ones empty, further ones
// ignored.
std::array<std::string, 3> SplitItem(std::string_view value) {
  std::array<std::string, 3> fields;
  for (std::string& field : fields) {
    const std::size_t comma = value.find(',');
    // Without a comma the count is npos, so the whole rest becomes this field. "Site,a.html" gives
    // "Site", "a.html" and an empty target.
    field = std::string(value.substr(0, comma));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return fields;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // The length test comes first so that a text shorter than the prefix is not compared at all.
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

std::string CustomMenuURL(std::string_view url, const std::string& dataDir) {
  if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"))
    return std::string(url);
  return dataDir + std::string(url);
}

bool OpensInPane(const TCustomMenuItem& item) {
  return item.Target.empty() || EqualsNoCase(item.Target, "_self");
}

std::string WithoutHotkey(std::string_view caption) {
  std::string plain(caption);
  plain.erase(std::remove(plain.begin(), plain.end(), '&'), plain.end());
  return plain;
}

TCustomisation ReadCustomisation(const TIniFile& ini, const std::string& dataDir) {
  TCustomisation result;
  // The button number indexes the keys and the results alike, so both key arrays must keep the
  // order of TToolbarButton.
  for (int b = 0; b < tbCount; ++b) {
    std::string label = ini.ReadString(kLabels, kButtonLabelKeys[b], "");
    std::replace(label.begin(), label.end(), '$', '\n');
    result.Labels[b] = std::move(label);
    result.Hints[b] = ini.ReadString(kHints, kButtonHintKeys[b], "");
  }
  for (int n = 0; n < kTextSizeSteps; ++n)
    result.TextSizes[n] = ini.ReadString(kTextSizes, std::to_string(n + 1), "");
  // Only here is a present but empty value told apart from an absent key: the optional stays unset
  // when the key is missing.
  if (ini.ValueExists(kDropDown, "Caption"))
    result.NavigatorCaption = ini.ReadString(kDropDown, "Caption", "");
  result.PickerBook = ini.ReadString(kDropDown, "Book", "");
  result.PickerBack = ini.ReadString(kDropDown, "Back", "");
  result.PickerClose = ini.ReadString(kDropDown, "Close", "");
  for (std::string_view key : kMainMenuKeys) {
    std::string caption = ini.ReadString(kMainMenu, key, "");
    if (!caption.empty()) result.MenuTexts.emplace(std::string(key), std::move(caption));
  }
  result.CustomMenuCaption = ini.ReadString(kCustomMenu, "Caption", "");
  // The items must be numbered without a gap: with Item1 and Item3 alone, the loop stops at the
  // empty Item2 and Item3 is not read.
  for (int n = 1;; ++n) {
    const std::string value = ini.ReadString(kCustomMenu, "Item" + std::to_string(n), "");
    if (value.empty()) break;
    std::array<std::string, 3> fields = SplitItem(value);
    result.CustomMenu.push_back(
        {std::move(fields[0]), CustomMenuURL(fields[1], dataDir), std::move(fields[2])});
  }
  return result;
}

}  // namespace vm
