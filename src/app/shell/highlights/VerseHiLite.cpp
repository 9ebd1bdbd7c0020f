/*
 * Holds at most one highlight on one document, as the handle the document returned for it, with
 * zero for none. A new painting clears the old one first and uses the colour text set last.
 */
#include "app/shell/highlights/VerseHiLite.h"

#include <cstdio>

namespace vm {

TVerseHiLite::TVerseHiLite(std::shared_ptr<IHTMLDocument> document, std::uint32_t color)
    : document_(std::move(document)) {
  SetColor(color);
}

TVerseHiLite::~TVerseHiLite() {
  try {
    Clear();
  } catch (const EBrowserError&) {
    // The document is gone, and its colours with it.
  }
}

int TVerseHiLite::Highlight(const std::shared_ptr<IHTMLElement>& start,
                            const std::string& endAnchorName) {
  Clear();
  highlight_ = document_->HighlightText(start, endAnchorName, color_);
  return 0;
}

void TVerseHiLite::SetColor(std::uint32_t color) {
  // Room for "#", six digits and the closing null.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(color & 0xFFFFFF));
  color_ = text;
}

void TVerseHiLite::Clear() {
  if (highlight_ == 0) return;
  const int highlight = highlight_;
  // The handle is zeroed before the call, so that a call that throws is not repeated by the
  // destructor.
  highlight_ = 0;
  document_->ClearHighlight(highlight);
}

}  // namespace vm
