/*
 * Builds the style rules and headings for printing a page, and brackets the print itself.
 * PreparePrint hands heading and range colour to the theme, applies them and clears the highlight;
 * PrintDone must follow, since it empties both settings and highlights the range again. The sheet
 * covers two cases, the page's own body and a copy printed in its place.
 */
#include "app/shell/print/PagePrint.h"

#include "app/shell/Browser.h"
#include "app/shell/FeatureHost.h"
#include "app/shell/highlights/RangeHighlights.h"
#include "app/shell/theme/PageTheme.h"
#include "common/scripture/BibleUtils.h"

namespace vm {

std::string CssString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      // The space ends the CSS escape; without it a following letter such as "b" would be read as
      // another hex digit.
      out += "\\A ";
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      out += c;
    }
  }
  return out + "\"";
}

std::string PaperSheet(const std::string& heading, const std::string& copyright, bool redWords,
                       const std::string& rangeColor) {
  // What prints in the body's place (a selection, the page with its range) is #copy.
  const std::string copy = "#" + std::string(kPrintSelection);
  std::string sheet = "@media screen {\n" + copy + " { display: none !important; }\n}\n";
  sheet += "@media print {\n";
  sheet += "html." + std::string(kPrintSelection) + " > body { display: none !important; }\n";
  sheet += copy + " { display: block; }\n";
  sheet += "[data-vm-paint] { display: none !important; }\n";
  sheet += "html, body { background: white !important; color: black !important; }\n";
  sheet += "body *, " + copy +
           " * { color: black !important; background-color: transparent !important; }\n";
  sheet += "a:link, a:visited { color: black !important; text-decoration: none !important; }\n";
  // The selectors are repeated with the copy's id because the black rule above uses that id and
  // would outrank a class alone.
  sheet += "span.JesusWords, .JesusWords, .JesusWords *, " + copy + " .JesusWords, " + copy +
           " .JesusWords * { color: ";
  sheet += redWords ? "#a00000" : "black";
  sheet += " !important; }\n";
  // Id plus class outranks the transparent background set for everything in the copy, and the
  // adjust properties ask the engine not to drop the colour on paper.
  if (!rangeColor.empty())
    sheet += copy + " span." + std::string(kPrintSelection) +
             "-range { background-color: " + rangeColor +
             " !important; -webkit-print-color-adjust: exact; print-color-adjust: exact; }\n";
  if (!heading.empty())
    sheet += "body::before, " + copy + "::before { content: " + CssString(heading) +
             "; display: block; font-size: 1.5em; font-weight: bold; margin: 0 0 0.8em; }\n";
  if (!copyright.empty())
    sheet += "body::after, " + copy + "::after { content: " + CssString(copyright) +
             "; display: block; font-size: 0.85em; margin-top: 2em; padding-top: 0.4em;"
             " border-top: 1px solid #888; }\n";
  return sheet + "}\n";
}

std::string PrintHeading(const TWindowState& state) {
  if (state.ShownPage <= 0 || !state.Location) return {};
  const std::string verse = FormatVerseRef(state.Location->Location, bnsFull);
  // "John 3:16" is cut to "John 3"; a reference without a colon stays whole.
  const std::size_t colon = verse.rfind(':');
  return colon == std::string::npos ? verse : verse.substr(0, colon);
}

std::string PdfFileName(const TWindowState& state) { return PdfFileName(PrintHeading(state)); }

std::string PdfFileName(const std::string& heading) {
  std::string name = heading;
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
      c = '_';
    else if (c == ':')
      c = '.';
  return (name.empty() ? std::string("Page") : name) + ".pdf";
}

TPagePrint::TPagePrint(IFeatureHost& host, TPageTheme& theme, TRangeHighlights& highlights)
    : host_(host), theme_(theme), highlights_(highlights) {}

bool TPagePrint::PreparePrint(const std::string& heading, bool rangeColor) {
  if (!host_.Browser().Document()) return false;
  // Heading and colour must be set before ApplyToPage, which brings the page's rules up to date
  // with them.
  theme_.SetPrintHeading(heading);
  // On paper the configured colour: the paper is light whatever the theme.
  theme_.SetPrintRangeColor(rangeColor ? CssColor(highlights_.Color()) : std::string());
  theme_.ApplyToPage();
  // The highlighter may be null, in which case there is nothing to clear.
  if (TVerseHiLite* hilite = highlights_.HiLite()) hilite->Clear();
  return true;
}

void TPagePrint::PrintDone() {
  theme_.SetPrintHeading({});
  theme_.SetPrintRangeColor({});
  try {
    theme_.ApplyToPage();
    highlights_.HighlightRange();
  } catch (const EBrowserError&) {
    // The page went meanwhile: the next one is highlighted as it loads.
  }
}

}  // namespace vm
