#include "app/shell/marks/NoteSearch.h"

#include <algorithm>
#include <tuple>

#include "app/shell/marks/MarkAnchors.h"
#include "common/search/TextSearch.h"

namespace vm {

TBibleRange MarkRange(const TMark& mark) {
  TBibleRange range;
  if (!ParseMarkReference(mark.Reference, range)) return {};
  return range;
}

bool MarkBefore(const TMark& a, const TMark& b) {
  const TBibleRange ra = MarkRange(a), rb = MarkRange(b);
  // A reference that names no verse sorts after every one that does.
  const auto key = [](const TBibleRange& r) {
    return std::make_tuple(r.StartRef == 0, r.StartRef, r.EndRef == 0 ? r.StartRef : r.EndRef);
  };
  if (key(ra) != key(rb)) return key(ra) < key(rb);
  if (a.Span != b.Span) return a.Span < b.Span;
  return a.Kind < b.Kind;
}

std::vector<TMark> MarksInBibleOrder(std::vector<TMark> marks) {
  std::stable_sort(marks.begin(), marks.end(), MarkBefore);
  return marks;
}

std::vector<TNoteHit> SearchNotes(const std::vector<TMark>& marks, const TSearchQuery& query,
                                  const TSearchRange& range) {
  std::vector<TNoteHit> hits;
  if (!query.IsValid()) return hits;
  const bool wholeBible = range == kWholeBible;
  for (const TMark& mark : MarksInBibleOrder(marks)) {
    if (mark.Kind != kMarkNote || mark.Text.empty()) continue;
    const TBibleRange verses = MarkRange(mark);
    if (verses.StartRef == 0 ? !wholeBible : !range.Contains(verses.StartRef)) continue;
    std::vector<std::int32_t> words;
    if (FindQueryInText(query, mark.Text, &words)) hits.push_back({mark, verses, std::move(words)});
  }
  return hits;
}

}  // namespace vm
