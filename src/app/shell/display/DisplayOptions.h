// The display options of the reader window: text size (five steps), paragraph or verse layout,
// the words of Jesus in red and Strong's numbers. Each option acts twice: on the reader, so that
// the next page is assembled accordingly, and on the page on show, by editing its live document
// (swapping the layout sheet, recolouring the JesusWords rules) without a new page file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/ShellFeature.h"

namespace vm {

class IBrowser;
class IHTMLDocument;
class IHTMLStyleRule;
class IHTMLStyleSheet;
class IUIServices;
class IFeatureHost;

// The box shown when the engine refuses a style sheet's rules; the document's address follows.
inline constexpr std::string_view kMsgFileAccessProblem =
    "File access problem. Try Unblock in File Properties of ";

// The layout sheets a chapter page links, one of them.
inline constexpr std::string_view kVerseSheet = "verse.css";
inline constexpr std::string_view kParagraphSheet = "paragraph.css";

// The colours of the JesusWords rules: red, or the window's text colour.
inline constexpr std::string_view kRedWordsColor = "red";
inline constexpr std::string_view kPlainWordsColor = "windowtext";

struct TRgbColor {
  std::uint8_t Red = 0, Green = 0, Blue = 0;
  friend bool operator==(const TRgbColor&, const TRgbColor&) = default;
};

// "#80FF80" and "80FF80" -> (0x80, 0xFF, 0x80): a leading "#" dropped, the rest read as one
// hexadecimal number of which the low 24 bits count. Raises std::invalid_argument for a text
// that is no hexadecimal number, the empty text included.
TRgbColor ColorFromHex(std::string_view text);
// The colour in CSS syntax: "#80ff80".
std::string CssColor(TRgbColor color);

// The colours of the dark pages (the dark theme).
inline constexpr TRgbColor kDarkBackground{0x1E, 0x1E, 0x1E};
inline constexpr TRgbColor kDarkText{0xE6, 0xE6, 0xE6};
inline constexpr TRgbColor kDarkRedWords{0xFF, 0x9E, 0x98};
inline constexpr TRgbColor kDarkLink{0x8A, 0xB4, 0xF8};

// The colour of the JesusWords rules: red or the plain text colour, on light or dark pages.
std::string JesusWordsColor(bool redWords, bool dark);

// The file name of a sheet's address, split at "\" and "/": "Linked\verse.css" -> "verse.css".
std::string_view StyleSheetFileName(std::string_view href);
using TStyleSheets = std::vector<std::shared_ptr<IHTMLStyleSheet>>;
// The first style sheet of `document` (of `sheets`) whose address' file name equals `name`
// without regard to case; nullptr when none.
std::shared_ptr<IHTMLStyleSheet> FindStyleSheet(IHTMLDocument& document, std::string_view name);
std::shared_ptr<IHTMLStyleSheet> FindStyleSheet(const TStyleSheets& sheets, std::string_view name);
// element + "." + className (".className" for an empty element, element for an empty class).
std::string StyleSelector(std::string_view className, std::string_view element);
// The first rule, sheets and rules in order, whose selector equals without regard to case
// element + "." + className (".className" for an empty element, element for an empty class).
// A sheet whose rules the engine refuses shows kMsgFileAccessProblem + the document's address on
// `ui` (when not null) and ends the search with nullptr.
std::shared_ptr<IHTMLStyleRule> FindStyleRule(IHTMLDocument& document, std::string_view className,
                                              std::string_view element, IUIServices* ui);
// FindStyleRule for several selectors in one walk of `sheets` (the document's): the first match
// of each selector, nullptr for one that none matches, all nullptr after a refused sheet.
std::vector<std::shared_ptr<IHTMLStyleRule>> FindStyleRules(
    IHTMLDocument& document, const TStyleSheets& sheets, const std::vector<std::string>& selectors,
    IUIServices* ui);
// The layout sheet's address for the layout asked for: the first "verse.css" becomes
// "paragraph.css" (paragraph) or the reverse (exact case); `href` itself when nothing changes.
std::string SwapLayoutSheet(const std::string& href, bool paragraph);

// The display options as a shell feature. The option values live in the logic (ParagraphFormat,
// RedWords, TextSize, ShowStrongs) and are pushed to the reader when the book opens; every
// document-complete of a page of this program restyles it to them.
class TDisplayOptions : public IShellFeature {
 public:
  // `logic` must outlive the feature; `ui` shows the file access box (may be null).
  TDisplayOptions(IFeatureHost& logic, std::shared_ptr<IUIServices> ui);

  // Pushes paragraph, red words and Strong's to the open reader (if any) and the text size step
  // to the browser.
  void ApplyDisplayOptions();
  // The layout sheet of the page on show follows ParagraphFormat (no new page file, no history).
  void ApplyParagraphStyle();
  // Both JesusWords rules of the page on show take the red or the plain colour.
  void ApplyRedWordsStyle();

  // The toolbar: the two-state buttons report their new pressed state.
  void ParagraphFormatButtonClick(bool pressed);
  void RedWordsButtonClick(bool pressed);
  // Strong's numbers: the next page is assembled with or without them, and the page on show is
  // assembled again in place (no history step).
  void StrongsButtonClick(bool pressed);
  // A text size entry (0..4, clamped) chosen: it holds for the page on show and later pages.
  void TextSizeClick(int step);
  // The entry the text size menu checks: the browser's current step, or -1 outside 0..4.
  int CheckedTextSize();
  // Ctrl+Plus (direction > 0), Ctrl+Minus (< 0) and Ctrl+0 (0: Medium); stays within the steps.
  void StepTextSize(int direction);
  // Whether the open book carries Strong's numbers (the toggle is shown only then).
  bool BookHasStrongs();

  // The options reach the reader; the Strong's button shows for a book that has them.
  void BookOpened() override;
  void DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) override;

 private:
  // Only the program's own pages are restyled: an outside page's sheets are left alone.
  std::shared_ptr<IHTMLDocument> OwnDocument();
  void RecolorJesusWords(IHTMLDocument& document, const TStyleSheets& sheets);
  void SwapLayout(const TStyleSheets& sheets);

  IFeatureHost& logic_;
  std::shared_ptr<IUIServices> ui_;
};

}  // namespace vm
