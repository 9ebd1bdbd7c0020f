// Highlighted verse ranges as a shell feature: every document-complete gets a new highlighter
// on the document, and a chapter page shows RangeStart..RangeEnd of the logic (a verse link's
// range, a typed range) in the configured HighlightColor, cut to the page.
#pragma once

#include <memory>

#include "app/shell/ShellFeature.h"
#include "app/shell/display/DisplayOptions.h"
#include "app/shell/highlights/VerseHiLite.h"

namespace vm {

class IUIServices;
class IFeatureHost;

// The colour of highlighted ranges: FFFF80 (a pale yellow).
inline constexpr TRgbColor kDefaultHighlightColor{0xFF, 0xFF, 0x80};

class TRangeHighlights : public IShellFeature {
 public:
  // `logic` must outlive the feature; `ui` (may be null) hears of a HighlightColor that is no
  // hexadecimal colour, once.
  TRangeHighlights(IFeatureHost& logic, std::shared_ptr<IUIServices> ui);

  // Reads HighlightColor; a bad value is reported and FFFF80 used.
  void Started() override;
  void DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) override;
  void PositionShown() override { HighlightRange(); }

  // Highlights RangeStart..RangeEnd where it falls into the shown page; clears the highlight
  // when it lies outside. Errors of the document pass to the caller.
  void HighlightRange();

  // The pages turned dark or light: the range on show is painted again in the colour for them.
  // Errors of the document pass to the caller.
  void Recolour();

  // The highlighter of the page on show (printing takes the colour off); null before the first
  // page.
  TVerseHiLite* HiLite() { return hilite_.get(); }
  // The range painted on the page on show: the name of the anchor its first verse follows and
  // that of the anchor it ends before ("" for the page's end). False when none is painted.
  bool PaintedRange(std::string& startAnchor, std::string& endAnchor) const;
  // The configured colour (HighlightColor; on light pages and on paper).
  TRgbColor Color() const { return color_; }

 private:
  std::uint32_t ShownColor() const;

  IFeatureHost& logic_;
  std::shared_ptr<IUIServices> ui_;
  TRgbColor color_ = kDefaultHighlightColor;
  std::unique_ptr<TVerseHiLite> hilite_;
  std::string startAnchor_, endAnchor_;  // of the range last painted
};

}  // namespace vm
