/*
 * Paints the logic's verse range on the page on show, with one highlighter for each loaded
 * document. Started settles the configured colour; a document-complete replaces the highlighter
 * and paints, and later position or theme changes paint again through HighlightRange. The range
 * itself stays in the logic as verse references, so it is cut anew to the page at each painting.
 */
#include "app/shell/highlights/RangeHighlights.h"

#include <algorithm>
#include <stdexcept>

#include "app/shell/FeatureHost.h"
#include "app/shell/MainWindow.h"
#include "app/shell/theme/PageTheme.h"
#include "common/reading/BookLookups.h"
#include "common/util/UIServices.h"

namespace vm {

namespace {
// Red goes into the high byte: (0xFF, 0xFF, 0x80) becomes 0xFFFF80, the 0xRRGGBB form TVerseHiLite
// takes.
std::uint32_t Packed(TRgbColor c) {
  return (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
}
}  // namespace

TRangeHighlights::TRangeHighlights(IFeatureHost& logic, std::shared_ptr<IUIServices> ui)
    : logic_(logic), ui_(std::move(ui)) {}

void TRangeHighlights::Started() {
  try {
    color_ = ColorFromHex(logic_.Config.HighlightColor);
  } catch (const std::invalid_argument&) {
    color_ = kDefaultHighlightColor;
    if (ui_)
      ui_->ShowError("HighlightColor=" + logic_.Config.HighlightColor + " in " + logic_.ConfigPath +
                     " is no hexadecimal colour (such as FFFF80); highlights use FFFF80.");
  }
}

void TRangeHighlights::DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) {
  // The old highlighter is destroyed first, so that its destructor clears the old document before
  // a new one is built.
  hilite_.reset();
  hilite_ = std::make_unique<TVerseHiLite>(document, ShownColor());
  HighlightRange();
}

std::uint32_t TRangeHighlights::ShownColor() const {
  // On dark pages the colour is darkened as far as the text on it stays readable.
  return Packed(logic_.DarkPages ? DarkHighlightColor(color_) : color_);
}

bool TRangeHighlights::PaintedRange(std::string& startAnchor, std::string& endAnchor) const {
  if (!hilite_ || !hilite_->IsPainted()) return false;
  startAnchor = startAnchor_;
  endAnchor = endAnchor_;
  return true;
}

void TRangeHighlights::Recolour() {
  if (!hilite_) return;
  hilite_->SetColor(ShownColor());
  // SetColor alone changes nothing on the page; a range on show has to be painted again to take
  // the new colour.
  if (hilite_->IsPainted()) HighlightRange();
}

void TRangeHighlights::HighlightRange() {
  IFeatureHost& logic = logic_;
  IBookReader* reader = logic.Reader.get();
  if (logic.ShownPage <= 0 || !reader || !logic.Location || !hilite_) return;
  // An end that names no book means a single verse; the start is written back to the logic as the
  // end.
  if (RefBook(logic.RangeEnd) == 0) logic.RangeEnd = logic.RangeStart;
  std::int32_t shown = -1;
  if (!reader->FindPosition(logic.Location->Location, shown)) return;
  logic.ShownPage = reader->PageOfPosition(shown);
  const std::int32_t first = reader->FirstPositionOfPage(logic.ShownPage);
  const std::int32_t last = reader->LastPositionOfPage(logic.ShownPage);
  std::int32_t s = -1, e = -1;
  // Only a range that is unset, not found in the book or off the page clears the painting; the
  // other early returns leave it as it stands.
  if (logic.RangeStart == 0 || !reader->FindPosition(logic.RangeStart, s) ||
      !reader->FindPosition(logic.RangeEnd, e) || first > e || s > last) {
    hilite_->Clear();
    return;
  }
  // With page positions 40..60, a range of 55..70 is painted as 55..60.
  s = std::max(s, first);
  e = std::min(e, last);
  std::shared_ptr<IHTMLDocument> document = logic.Browser().Document();
  if (!document) return;
  std::shared_ptr<IHTMLElement> anchor = document->GetElement(reader->GetPositionAnchorName(s));
  if (!anchor) return;
  std::shared_ptr<IHTMLElement> verseNumber = document->NextElementWithClass(anchor, "versenum");
  if (!verseNumber) return;
  const TScrollResult next = reader->Scroll(e, saNextVerse);
  logic.WaitForBrowser();
  startAnchor_ = reader->GetPositionAnchorName(s);
  // No next verse gives an empty anchor name, which paints to the end of the document.
  endAnchor_ = next.Position < 0 ? std::string() : reader->GetPositionAnchorName(next.Position);
  hilite_->Highlight(verseNumber, endAnchor_);
}

}  // namespace vm
