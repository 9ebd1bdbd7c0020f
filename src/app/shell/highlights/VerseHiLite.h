// The verse highlighter: paints a background colour behind a stretch of the shown page, from a
// start element up to the last word before a named anchor (the next verse's anchor), or to the
// end of the document when there is no such anchor. The markup is left as it is: the words, the
// anchors and what copying the text gives do not change.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/Browser.h"

namespace vm {

class TVerseHiLite {
 public:
  // Bound to `document` for its life; `color` is 0xRRGGBB.
  TVerseHiLite(std::shared_ptr<IHTMLDocument> document, std::uint32_t color);
  // Clears the highlight unless the document is gone.
  ~TVerseHiLite();
  TVerseHiLite(const TVerseHiLite&) = delete;
  TVerseHiLite& operator=(const TVerseHiLite&) = delete;

  // Replaces any earlier highlight with one from just before `start` to the last word before
  // the element named `endAnchorName`. Always 0. Errors of the document pass to the caller.
  int Highlight(const std::shared_ptr<IHTMLElement>& start, const std::string& endAnchorName);
  // Color := "#RRGGBB" in upper-case hexadecimal: 0xFF0000 -> "#FF0000".
  void SetColor(std::uint32_t color);
  // Removes the painted colour, if any.
  void Clear();
  // Whether a range is painted.
  bool IsPainted() const { return highlight_ != 0; }

 private:
  std::shared_ptr<IHTMLDocument> document_;
  std::string color_;
  int highlight_ = 0;
};

}  // namespace vm
