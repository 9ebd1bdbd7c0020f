// Marks on a page: where the marks of a book lie in a document that shows some of its units, and
// their paint beneath the highlighted range; and the mark a selection or the verse under the
// pointer asks for. Kind-neutral: highlights and notes alike, each painted in the colour its
// caller gives.
//
//   std::vector<int> paints = PaintMarks(*document, text, first, last, marks,
//       [](const TMark& m) { return MarkColourCss(m.Colour); }, kMarkPaintLevel);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/Browser.h"
#include "app/shell/marks/MarkAnchors.h"
#include "app/shell/marks/MarkSpans.h"

namespace vm {

class IBookReader;

// The paint level of marks: beneath the highlighted range (level 10).
inline constexpr int kMarkPaintLevel = 5;

// The words of the units a document shows, found in its text (AlignWords), each unit asked of
// the document once.
class TPageWords {
 public:
  // `document` and `text` must outlive this object.
  TPageWords(IHTMLDocument& document, IMarkedText& text) : document_(document), text_(text) {}
  // Asks the document for the texts of `positions` in one call (those not known yet).
  void Prefetch(const std::vector<std::int32_t>& positions);
  // The extents of the words of the unit at `position`; none found when the page lacks it.
  const std::vector<TWordExtent>& Extents(std::int32_t position);
  TUnitExtents Function() {
    return [this](std::int32_t position) { return Extents(position); };
  }

 private:
  IHTMLDocument& document_;
  IMarkedText& text_;
  std::map<std::int32_t, std::string> texts_;
  std::map<std::int32_t, std::vector<TWordExtent>> extents_;
};

// Paints every mark of `marks` that lies among the units first..last of `document` in
// colourOf(mark) ("" leaves it out) at `level`: longer marks beneath shorter ones, so that a
// word marked inside a marked verse shows. Returns the paint numbers (IHTMLDocument::
// ClearHighlight removes them). Errors of the document pass to the caller.
std::vector<int> PaintMarks(IHTMLDocument& document, IMarkedText& text, std::int32_t first,
                            std::int32_t last, const std::vector<TMark>& marks,
                            const std::function<std::string(const TMark&)>& colourOf, int level);

// The mark `target` asks for in the book `reader` shows, of `kind` and `colour`: the words of
// the selection, or the whole verse of the unit under the pointer. Reference "" when it names
// no words, and for a target whose ends are not on one page of the book, in order (a page's
// report is not trusted).
TMark TargetMark(IHTMLDocument& document, IMarkedText& text, IBookReader& reader,
                 const TPageTextTarget& target, std::string_view kind, int colour);

// The verses from the location of `first` to that of `last`, as marks write them ("Jn 3:16-17").
std::string PositionsReference(IBookReader& reader, std::int32_t first, std::int32_t last);

// The book's page of the chapter page at `url`; 0 for any other page or without a reader.
std::int32_t ChapterPageOf(IBookReader* reader, std::string_view url);

}  // namespace vm
