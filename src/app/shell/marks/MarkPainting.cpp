/*
 * Carries marks between the book's word numbers and the text of the shown page, in both
 * directions. PaintMarks turns the spans of marks into page spans and paints them; TargetMark
 * makes a new mark from a selection or from the verse at a place on the page. Both work through
 * TPageWords, which keeps the position texts it got from the document and the word extents aligned
 * to them.
 */
#include "app/shell/marks/MarkPainting.h"

#include <algorithm>

#include "app/shell/PageFiles.h"
#include "common/reading/ReaderIntf.h"

namespace vm {

void TPageWords::Prefetch(const std::vector<std::int32_t>& positions) {
  std::vector<std::int32_t> wanted;
  for (std::int32_t p : positions)
    if (!texts_.contains(p) && std::find(wanted.begin(), wanted.end(), p) == wanted.end())
      wanted.push_back(p);
  if (wanted.empty()) return;
  const std::vector<std::string> texts = document_.PositionTexts(wanted);
  for (std::size_t i = 0; i < wanted.size(); ++i)
    texts_[wanted[i]] = i < texts.size() ? texts[i] : std::string();
}

const std::vector<TWordExtent>& TPageWords::Extents(std::int32_t position) {
  if (const auto found = extents_.find(position); found != extents_.end()) return found->second;
  Prefetch({position});
  const std::string& text = texts_[position];
  std::vector<TWordExtent> extents;
  if (!text.empty()) extents = AlignWords(text, text_.ShownWords(position));
  return extents_[position] = std::move(extents);
}

std::vector<int> PaintMarks(IHTMLDocument& document, IMarkedText& text, std::int32_t first,
                            std::int32_t last, const std::vector<TMark>& marks,
                            const std::function<std::string(const TMark&)>& colourOf, int level) {
  struct TPlaced {
    const TMark* Mark;
    std::string Colour;
  };
  std::vector<TPlaced> placed;
  std::vector<std::int32_t> edges;
  for (const TMark& mark : marks) {
    if (mark.Span.Last.Position < first || mark.Span.First.Position > last) continue;
    std::string colour = colourOf(mark);
    if (colour.empty()) continue;
    placed.push_back({&mark, std::move(colour)});
    // The ends are cut to the page before their texts are fetched: on a page of 100..120, a mark
    // over 95..103 asks for 100 and 103.
    edges.push_back(std::max(first, mark.Span.First.Position));
    edges.push_back(std::min(last, mark.Span.Last.Position));
  }
  std::vector<int> paints;
  if (placed.empty()) return paints;
  // Longer marks first (beneath); of one length, in the order of the book.
  auto length = [](const TWordSpan& s) {
    // Positions are compared before words, so a mark from word 8 to word 1 of the next position,
    // (1, -7), counts as longer than one of (0, 4).
    return std::pair(s.Last.Position - s.First.Position, s.Last.Word - s.First.Word);
  };
  std::stable_sort(placed.begin(), placed.end(), [&](const TPlaced& a, const TPlaced& b) {
    return length(a.Mark->Span) > length(b.Mark->Span);
  });
  TPageWords words(document, text);
  words.Prefetch(edges);
  for (const TPlaced& p : placed) {
    TPageTextSpan span;
    // A mark with no span on the page adds no paint, so the result can be shorter than `marks`.
    if (!SpanOnPage(p.Mark->Span, first, last, words.Function(), span)) continue;
    paints.push_back(document.PaintTextSpans({span}, p.Colour, level));
  }
  return paints;
}

std::string PositionsReference(IBookReader& reader, std::int32_t first, std::int32_t last) {
  TBibleRange start, end;
  std::int32_t from = first, to = last;
  reader.GetLocation(from, false, start);
  reader.GetLocation(to, false, end);
  // A last location that itself covers several verses ends the reference at its own end verse.
  const TVerseRef endRef = end.EndRef != 0 ? end.EndRef : end.StartRef;
  if (start.StartRef == 0) return {};
  return MarkReferenceText({start.StartRef, endRef == start.StartRef ? 0 : endRef});
}

TMark TargetMark(IHTMLDocument& document, IMarkedText& text, IBookReader& reader,
                 const TPageTextTarget& target, std::string_view kind, int colour) {
  // Until the reference is set, an early return hands back a mark with an empty Reference, the
  // sign that nothing could be marked.
  TMark mark;
  mark.Kind = std::string(kind);
  mark.Colour = colour;
  // What a page reports is checked: both ends on one page of the book, in order.
  const std::int32_t start = target.Span.Start.Position, end = target.Span.End.Position;
  if (start < 0 || end < start) return mark;
  const std::int32_t page = reader.PageOfPosition(start);
  if (page < 1 || page >= reader.GetBlockCount() || reader.PageOfPosition(end) != page) return mark;
  if (!target.Selected) {
    std::int32_t position = target.Span.Start.Position;
    TBibleRange verse;
    reader.GetLocation(position, false, verse);
    if (verse.StartRef == 0) return mark;
    TMark whole = MarkVerses(text, verse, colour);
    if (whole.Reference.empty()) return mark;
    // MarkVerses does not set the kind, so it is copied over.
    whole.Kind = mark.Kind;
    return whole;
  }
  TPageWords words(document, text);
  words.Prefetch({target.Span.Start.Position, target.Span.End.Position});
  TWordSpan span;
  if (!SelectedWords(target.Span, words.Function(), span)) return mark;
  mark.Span = span;
  // The words come from the book and not from the page text, since AnchorMark later compares them
  // with the book's words.
  mark.Words = SpanWords(text, span);
  if (mark.Words.empty()) return mark;
  mark.Reference = PositionsReference(reader, span.First.Position, span.Last.Position);
  return mark;
}

std::int32_t ChapterPageOf(IBookReader* reader, std::string_view url) {
  if (!reader) return 0;
  const TVerseRef ref = RefFromPageFileName(url);
  if (RefChapter(ref) == 0) return 0;
  std::int32_t position = -1;
  // A reference the book lacks falls back to the nearest position; 0 is returned only when that is
  // negative too.
  if (!reader->FindPosition(ref, position)) position = reader->FindNearestPosition(ref);
  return position < 0 ? 0 : reader->PageOfPosition(position);
}

}  // namespace vm
