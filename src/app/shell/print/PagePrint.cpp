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
      out += "\\A ";
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      out += c;
    }
  }
  return out + "\"";
}

std::string PaperSheet(const std::string& heading, const std::string& copyright, bool redWords) {
  std::string sheet =
      "@media print {\n"
      "html, body { background: white !important; color: black !important; }\n"
      "body * { color: black !important; background-color: transparent !important; }\n"
      "a:link, a:visited { color: black !important; text-decoration: none !important; }\n"
      "span.JesusWords, .JesusWords, .JesusWords * { color: ";
  sheet += redWords ? "#a00000" : "black";
  sheet += " !important; }\n";
  if (!heading.empty())
    sheet += "body::before { content: " + CssString(heading) +
             "; display: block; font-size: 1.5em; font-weight: bold; margin: 0 0 0.8em; }\n";
  if (!copyright.empty())
    sheet += "body::after { content: " + CssString(copyright) +
             "; display: block; font-size: 0.85em; margin-top: 2em; padding-top: 0.4em;"
             " border-top: 1px solid #888; }\n";
  return sheet + "}\n";
}

std::string PrintHeading(const TWindowState& state) {
  if (state.ShownPage <= 0 || !state.Location) return {};
  const std::string verse = FormatVerseRef(state.Location->Location, bnsFull);
  const std::size_t colon = verse.rfind(':');
  return colon == std::string::npos ? verse : verse.substr(0, colon);
}

std::string PdfFileName(const TWindowState& state) {
  std::string name = PrintHeading(state);
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  return (name.empty() ? std::string("Page") : name) + ".pdf";
}

TPagePrint::TPagePrint(IFeatureHost& host, TPageTheme& theme, TRangeHighlights& highlights)
    : host_(host), theme_(theme), highlights_(highlights) {}

bool TPagePrint::PreparePrint() {
  if (!host_.Browser().Document()) return false;
  theme_.ApplyToPage();
  if (TVerseHiLite* hilite = highlights_.HiLite()) hilite->Clear();
  return true;
}

void TPagePrint::PrintDone() {
  try {
    highlights_.HighlightRange();
  } catch (const EBrowserError&) {
    // The page went meanwhile: the next one is highlighted as it loads.
  }
}

}  // namespace vm
