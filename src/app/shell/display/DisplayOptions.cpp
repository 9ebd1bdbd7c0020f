/*
 * Carries the display options (layout, colour of the JesusWords text, Strong's numbers, text size)
 * to the reader, the browser and the page on show. The option values live in the feature host; a
 * button handler stores the new value there, pushes all options with ApplyDisplayOptions, and then
 * edits the loaded page's style sheets or has the page assembled again where that is needed. The
 * sheet edits belong to the loaded document only, so DocumentComplete makes them again on each
 * page that arrives. The free functions find the sheets and rules to edit and work out the new
 * values.
 */
#include "app/shell/display/DisplayOptions.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "app/shell/Browser.h"
#include "app/shell/FeatureHost.h"
#include "app/shell/LinkInterception.h"
#include "app/shell/MainWindow.h"
#include "common/util/StrUtils.h"
#include "common/util/UIServices.h"

namespace vm {

namespace {}  // namespace

// Reads the digits from the left, four bits each, with an optional "#". Short values fill from the
// blue end ("#F0" gives red 0, green 0, blue 240); an empty text, a lone "#" or any other
// character throws.
TRgbColor ColorFromHex(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
  if (digits.empty())
    throw std::invalid_argument("'" + std::string(text) + "' is not a valid hexadecimal colour");
  std::uint32_t value = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0)
      throw std::invalid_argument("'" + std::string(text) + "' is not a valid hexadecimal colour");
    // The mask keeps 24 bits at every step, so a text of any length cannot overflow: "12345678"
    // ends as 0x345678.
    value = ((value << 4) | static_cast<std::uint32_t>(digit)) & 0xFFFFFFu;
  }
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value)};
}

std::string CssColor(TRgbColor color) {
  // Room for "#", six digits and the closing zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.Red, color.Green, color.Blue);
  return text;
}

// The result is a view into `href`, valid only as long as that text; an address without a
// separator comes back whole.
std::string_view StyleSheetFileName(std::string_view href) {
  const std::size_t separator = href.find_last_of("\\/");
  return separator == std::string_view::npos ? href : href.substr(separator + 1);
}

std::shared_ptr<IHTMLStyleSheet> FindStyleSheet(const TStyleSheets& sheets, std::string_view name) {
  for (const std::shared_ptr<IHTMLStyleSheet>& sheet : sheets)
    if (EqualsNoCase(StyleSheetFileName(sheet->Href()), name)) return sheet;
  return nullptr;
}

std::shared_ptr<IHTMLStyleSheet> FindStyleSheet(IHTMLDocument& document, std::string_view name) {
  return FindStyleSheet(document.StyleSheets(), name);
}

// ("JesusWords", "span") gives "span.JesusWords", an empty element gives ".JesusWords", and an
// empty class gives the element alone.
std::string StyleSelector(std::string_view className, std::string_view element) {
  std::string selector(element);
  if (!className.empty()) selector += "." + std::string(className);
  return selector;
}

// Returns one slot per selector, in the selectors' order, null where no rule matched. All
// selectors are looked up in a single pass over the sheets, which ends before the next sheet once
// every slot is filled.
std::vector<std::shared_ptr<IHTMLStyleRule>> FindStyleRules(
    IHTMLDocument& document, const TStyleSheets& sheets, const std::vector<std::string>& selectors,
    IUIServices* ui) {
  std::vector<std::shared_ptr<IHTMLStyleRule>> found(selectors.size());
  std::size_t missing = selectors.size();
  for (const std::shared_ptr<IHTMLStyleSheet>& sheet : sheets) {
    if (missing == 0) break;
    std::vector<std::shared_ptr<IHTMLStyleRule>> rules;
    try {
      rules = sheet->Rules();
    } catch (const EBrowserError& error) {
      // A security error is reported and drops the rules already found in earlier sheets as well,
      // so the caller changes nothing; other browser errors go on to the caller.
      if (!error.IsSecurityError()) throw;
      if (ui) ui->ShowError(std::string(kMsgFileAccessProblem) + document.URL());
      return std::vector<std::shared_ptr<IHTMLStyleRule>>(selectors.size());
    }
    for (const std::shared_ptr<IHTMLStyleRule>& rule : rules) {
      const std::string text = rule->SelectorText();
      for (std::size_t i = 0; i < selectors.size(); ++i) {
        // A filled slot is never replaced: the first match in sheet order wins, and `missing`
        // falls once per slot.
        if (found[i] || !EqualsNoCase(text, selectors[i])) continue;
        found[i] = rule;
        --missing;
      }
    }
  }
  return found;
}

// Indexing the result is valid even after a security error, since it has one entry per selector in
// every case.
std::shared_ptr<IHTMLStyleRule> FindStyleRule(IHTMLDocument& document, std::string_view className,
                                              std::string_view element, IUIServices* ui) {
  return FindStyleRules(document, document.StyleSheets(), {StyleSelector(className, element)},
                        ui)[0];
}

std::string JesusWordsColor(bool redWords, bool dark) {
  if (!dark) return std::string(redWords ? kRedWordsColor : kPlainWordsColor);
  return CssColor(redWords ? kDarkRedWords : kDarkText);
}

// Exchanges just the sheet's name inside the address and keeps the rest, such as its folder.
// Without the other layout's name in it the address comes back unchanged, which SwapLayout takes
// as nothing to do.
std::string SwapLayoutSheet(const std::string& href, bool paragraph) {
  const std::string_view from = paragraph ? kVerseSheet : kParagraphSheet;
  const std::string_view to = paragraph ? kParagraphSheet : kVerseSheet;
  std::string result = href;
  const std::size_t at = result.find(from);
  if (at != std::string::npos) result.replace(at, from.size(), to);
  return result;
}

// ---- the feature ----

TDisplayOptions::TDisplayOptions(IFeatureHost& logic, std::shared_ptr<IUIServices> ui)
    : logic_(logic), ui_(std::move(ui)) {}

void TDisplayOptions::BookOpened() {
  ApplyDisplayOptions();
  logic_.Window().ShowStrongsButton(BookHasStrongs());
}

// Pushes every option, not just the changed one. Without a reader the text size still reaches the
// browser.
void TDisplayOptions::ApplyDisplayOptions() {
  if (logic_.Reader) {
    logic_.Reader->SetParagraphMode(logic_.ParagraphFormat);
    logic_.Reader->SetRedLetters(logic_.RedWords);
    logic_.Reader->SetShowStrongs(logic_.ShowStrongs);
  }
  logic_.Browser().SetTextSize(logic_.TextSize);
}

// Null when there is no document or when it does not belong to the program's page folders, so the
// callers leave foreign pages unstyled.
std::shared_ptr<IHTMLDocument> TDisplayOptions::OwnDocument() {
  std::shared_ptr<IHTMLDocument> document = logic_.Browser().Document();
  if (!document || !IsLocalDocument(document, logic_.ProgramPageFolders())) return nullptr;
  return document;
}

void TDisplayOptions::ApplyParagraphStyle() {
  if (std::shared_ptr<IHTMLDocument> document = OwnDocument()) SwapLayout(document->StyleSheets());
}

void TDisplayOptions::ApplyRedWordsStyle() {
  if (std::shared_ptr<IHTMLDocument> document = OwnDocument())
    RecolorJesusWords(*document, document->StyleSheets());
}

void TDisplayOptions::DocumentComplete(const std::shared_ptr<IHTMLDocument>& /*document*/) {
  // The pane's current document: the one completed may already have been replaced.
  std::shared_ptr<IHTMLDocument> document = OwnDocument();
  if (!document) return;
  const TStyleSheets sheets = document->StyleSheets();
  // The rules are read and recoloured before SwapLayout may change a sheet's address.
  RecolorJesusWords(*document, sheets);
  SwapLayout(sheets);
}

// The page may link either layout sheet, so both names are tried; a page with neither is left
// alone.
void TDisplayOptions::SwapLayout(const TStyleSheets& sheets) {
  std::shared_ptr<IHTMLStyleSheet> sheet = FindStyleSheet(sheets, kVerseSheet);
  if (!sheet) sheet = FindStyleSheet(sheets, kParagraphSheet);
  if (!sheet) return;
  const std::string href = sheet->Href();
  const std::string swapped = SwapLayoutSheet(href, logic_.ParagraphFormat);
  // Setting an address makes the engine load a sheet, so an unchanged one is not set.
  if (swapped != href) sheet->SetHref(swapped);  // the engine loads the other sheet
}

void TDisplayOptions::RecolorJesusWords(IHTMLDocument& document, const TStyleSheets& sheets) {
  const std::string color = JesusWordsColor(logic_.RedWords, logic_.DarkPages);
  // A sheet may write the rule with or without the element name; the first rule found for each
  // form gets the colour.
  const std::vector<std::string> selectors = {StyleSelector("JesusWords", "span"),
                                              StyleSelector("JesusWords", "")};
  for (const std::shared_ptr<IHTMLStyleRule>& rule :
       FindStyleRules(document, sheets, selectors, ui_.get()))
    if (rule) rule->SetColor(color);
}

// The reader takes the mode for pages still to come, while the page on show changes through its
// style sheet without a reload.
void TDisplayOptions::ParagraphFormatButtonClick(bool pressed) {
  logic_.ParagraphFormat = pressed;
  ApplyDisplayOptions();
  ApplyParagraphStyle();
}

void TDisplayOptions::RedWordsButtonClick(bool pressed) {
  logic_.RedWords = pressed;
  ApplyDisplayOptions();
  ApplyRedWordsStyle();
}

void TDisplayOptions::StrongsButtonClick(bool pressed) {
  logic_.ShowStrongs = pressed;
  ApplyDisplayOptions();
  // The numbers are part of the assembled text: the page on show is assembled again.
  logic_.ReloadShownPage();
}

void TDisplayOptions::TextSizeClick(int step) {
  logic_.TextSize = std::clamp(step, TEXTSIZE_SMALLEST, TEXTSIZE_LARGEST);
  ApplyDisplayOptions();
}

// -1 stands for a browser size outside the known steps.
int TDisplayOptions::CheckedTextSize() {
  const int step = logic_.Browser().TextSize();
  return step >= TEXTSIZE_SMALLEST && step <= TEXTSIZE_LARGEST ? step : -1;
}

void TDisplayOptions::StepTextSize(int direction) {
  if (direction == 0) {
    TextSizeClick(TEXTSIZE_MEDIUM);
    return;
  }
  // Counts from the browser's own size, or from the stored one when the browser's is out of range.
  // At the largest size a further step up stays there, because TextSizeClick clamps it.
  const int current = CheckedTextSize() < 0 ? logic_.TextSize : CheckedTextSize();
  TextSizeClick(current + (direction > 0 ? 1 : -1));
}

bool TDisplayOptions::BookHasStrongs() {
  return logic_.Reader && logic_.Reader->GetStrongsCount() > 0;
}

}  // namespace vm
