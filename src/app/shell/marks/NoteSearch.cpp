/*
 * Sorts marks by the verses their references name and runs a text query over the notes among them,
 * giving the hits in that same order.
 */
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

namespace {

// A reference that names no verse sorts after every one that does.
auto OrderKey(const TBibleRange& r) {
  // False sorts before true, so the first element sends {0, 0} to the end. A single verse counts
  // as ending where it starts and so comes before a range that opens with it: 5 gives (5, 5), 5 to
  // 7 gives (5, 7).
  return std::make_tuple(r.StartRef == 0, r.StartRef, r.EndRef == 0 ? r.StartRef : r.EndRef);
}

bool Before(const TBibleRange& ra, const TMark& a, const TBibleRange& rb, const TMark& b) {
  if (OrderKey(ra) != OrderKey(rb)) return OrderKey(ra) < OrderKey(rb);
  if (a.Span != b.Span) return a.Span < b.Span;
  return a.Kind < b.Kind;
}

}  // namespace

bool MarkBefore(const TMark& a, const TMark& b) { return Before(MarkRange(a), a, MarkRange(b), b); }

std::vector<TMark> MarksInBibleOrder(std::vector<TMark> marks) {
  // Each reference read once, not at every comparison.
  std::vector<std::pair<TBibleRange, std::size_t>> order;
  order.reserve(marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) order.emplace_back(MarkRange(marks[i]), i);
  std::stable_sort(order.begin(), order.end(), [&marks](const auto& a, const auto& b) {
    return Before(a.first, marks[a.second], b.first, marks[b.second]);
  });
  std::vector<TMark> sorted;
  sorted.reserve(marks.size());
  // The marks are moved out only now, because the comparisons above read them by index.
  for (const auto& [range, i] : order) sorted.push_back(std::move(marks[i]));
  return sorted;
}

std::vector<TNoteHit> SearchNotes(const std::vector<TMark>& marks, const TSearchQuery& query,
                                  const TSearchRange& range) {
  std::vector<TNoteHit> hits;
  if (!query.IsValid()) return hits;
  const bool wholeBible = range == kWholeBible;
  for (const TMark& mark : MarksInBibleOrder(marks)) {
    if (mark.Kind != kMarkNote || mark.Text.empty()) continue;
    const TBibleRange verses = MarkRange(mark);
    // Only the first verse counts: a note that begins before `range` is passed over even if it
    // runs into it.
    if (verses.StartRef == 0 ? !wholeBible : !range.Contains(verses.StartRef)) continue;
    std::vector<std::int32_t> words;
    if (FindQueryInText(query, mark.Text, &words)) hits.push_back({mark, verses, std::move(words)});
  }
  return hits;
}

}  // namespace vm
