// The five colours of highlights, in one table: the soft light ones the page shows on its usual
// white, and darker ones for a dark page, each chosen so that the page's text and its red words
// stay legible on it. Colour numbers are those of the marks file (1..kMarkColours, 0 none).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/shell/display/DisplayOptions.h"
#include "app/shell/marks/MarksFile.h"

namespace vm {

struct TMarkColour {
  std::string_view Name;  // "yellow", as the menu names it
  TRgbColor Light;        // on a light page
  TRgbColor Dark;         // on a dark page
};

inline constexpr std::array<TMarkColour, kMarkColours> kMarkColourTable{{
    {"yellow", {0xFF, 0xEB, 0x8A}, {0x5C, 0x4E, 0x0A}},
    {"green", {0xCD, 0xF2, 0xC0}, {0x1F, 0x4D, 0x2A}},
    {"blue", {0xCF, 0xE5, 0xFF}, {0x1E, 0x3A, 0x5F}},
    {"pink", {0xFF, 0xD6, 0xE8}, {0x5A, 0x24, 0x40}},
    {"orange", {0xFF, 0xDD, 0xB5}, {0x5E, 0x3A, 0x12}},
}};

// Colour `colour` (1..kMarkColours) in CSS syntax ("#ffeb8a"); "" for any other number.
inline std::string MarkColourCss(int colour, bool dark = false) {
  if (colour < 1 || colour > kMarkColours) return {};
  const TMarkColour& c = kMarkColourTable[static_cast<std::size_t>(colour - 1)];
  return CssColor(dark ? c.Dark : c.Light);
}

}  // namespace vm
