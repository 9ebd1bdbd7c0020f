// The page on paper: printing (Ctrl+P) and "Save as PDF" of the page on show. The page prints in
// its own reading face on white, light whatever the theme, with the chapter's reference above it
// and the book's copyright line under it, and without the highlighted range's colour. The rules
// are the program's own print rules (`PaperSheet`), put in by the page theme with its own.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/ShellFeature.h"

namespace vm {

class IFeatureHost;
class TPageTheme;
class TRangeHighlights;
struct TWindowState;

// `text` as a CSS string, quotes included: "\"John 3\"". Quotes, backslashes and line breaks are
// escaped, other control characters dropped.
std::string CssString(std::string_view text);
// The id of the copy of a selection that prints in place of the page's body: an element after the
// body, under the root, shown only on paper while the root has the class of the same name.
inline constexpr std::string_view kPrintSelection = "vm-print-selection";

// The print rules: `heading` above the page (or above the printed selection), `copyright` under
// it (each left out when empty), black text on white, the words of Jesus dark red (`redWords`) or
// black, the paint layer's colours (the highlighted range, marks) left out; `rangeColor`
// ("#FFFF80", or "" for none) colours the range's text in a copy of the page printed in its
// place (its spans have the class kPrintSelection + "-range").
std::string PaperSheet(const std::string& heading, const std::string& copyright, bool redWords,
                       const std::string& rangeColor = {});
// The reference a printed chapter page carries ("John 3"); "" for other pages.
std::string PrintHeading(const TWindowState& state);
// The file name "Save as PDF" offers: "John 3.pdf", "Page.pdf" for other pages; for a printed
// selection `heading` "John 3:16-18" gives "John 3.16-18.pdf" (a name any file system takes).
std::string PdfFileName(const TWindowState& state);
std::string PdfFileName(const std::string& heading);

// Printing as a shell feature: the page made ready for paper, and as it was afterwards.
class TPagePrint : public IShellFeature {
 public:
  TPagePrint(IFeatureHost& host, TPageTheme& theme, TRangeHighlights& highlights);
  // Before the engine prints: the print rules brought up to date, with `heading` above the page
  // in place of the chapter's reference when given (a printed selection), and the range's colour
  // taken off. False when no page is on show.
  // With `rangeColor`, the range's text prints in the configured colour (PaperSheet).
  bool PreparePrint(const std::string& heading = {}, bool rangeColor = false);
  // After printing (done, failed or cancelled): the chapter's heading back, the range
  // highlighted again.
  void PrintDone();

 private:
  IFeatureHost& host_;
  TPageTheme& theme_;
  TRangeHighlights& highlights_;
};

}  // namespace vm
