/*
 * Converts between the book's word numbers and UTF-16 offsets in the text a page holds. AlignWords
 * gives the words of a unit their extents. SelectedWords goes from a character range to a word
 * span through FirstWordFrom and LastWordBefore, and SpanOnPage goes back from a word span to a
 * character range, cut to the units of the page. Both ask a callback for extents unit by unit. A
 * Start of -1 means the word was not placed, and the searches skip it.
 */
#include "app/shell/marks/MarkSpans.h"

#include <algorithm>
#include <climits>

namespace vm {

namespace {

bool IsAsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The UTF-16 offset of every byte boundary of `text` (size + 1 entries).
std::vector<std::int32_t> Utf16Offsets(std::string_view text) {
  // The extra entry lets the end of a word that closes the text be looked up too.
  std::vector<std::int32_t> offsets(text.size() + 1, 0);
  std::int32_t units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    offsets[i] = units;
    const auto c = static_cast<unsigned char>(text[i]);
    // Continuation bytes add nothing, and a lead byte from 0xF0 up starts a surrogate pair. In "¶
    // For" the sign takes two bytes but one unit, so "F" at byte 3 has offset 2.
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;  // a code point starts here
  }
  offsets[text.size()] = units;
  return offsets;
}

}  // namespace

std::vector<TWordExtent> AlignWords(std::string_view unitText,
                                    const std::vector<std::string>& words) {
  std::vector<TWordExtent> extents(words.size());
  const std::vector<std::int32_t> utf16 = Utf16Offsets(unitText);
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word.empty()) continue;
    std::size_t at = unitText.find(word, cursor);
    while (at != std::string_view::npos) {
      const std::size_t end = at + word.size();
      // A neighbour rules a match out only when it and the word's own edge are both ASCII letters
      // or digits: "so" is refused in "also".
      const bool inside =
          (at > 0 && IsAsciiWordChar(unitText[at - 1]) && IsAsciiWordChar(word.front())) ||
          (end < unitText.size() && IsAsciiWordChar(unitText[end]) && IsAsciiWordChar(word.back()));
      if (!inside) break;
      at = unitText.find(word, at + 1);
    }
    if (at == std::string_view::npos) break;  // lost: no word after it can be placed either
    extents[i] = {utf16[at], utf16[at + word.size()]};
    // Going on behind the match gives a repeated word its next place: {"the", "the"} in "the the"
    // become {0, 3} and {4, 7}.
    cursor = at + word.size();
  }
  return extents;
}

std::int32_t FirstWordFrom(const std::vector<TWordExtent>& extents, std::int32_t offset) {
  // With extents {2, 5} and {6, 9}, offset 4 gives word 0 and offset 5 already word 1.
  for (std::size_t i = 0; i < extents.size(); ++i)
    if (extents[i].Start >= 0 && extents[i].End > offset) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t LastWordBefore(const std::vector<TWordExtent>& extents, std::int32_t offset) {
  for (std::size_t i = extents.size(); i-- > 0;)
    if (extents[i].Start >= 0 && extents[i].Start < offset) return static_cast<std::int32_t>(i);
  return -1;
}

bool SelectedWords(const TPageTextSpan& selection, const TUnitExtents& extents, TWordSpan& span) {
  const std::int32_t from = selection.Start.Position;
  const std::int32_t to = selection.End.Position;
  if (from < 0 || to < from) return false;
  TWordSpan found{{-1, -1}, {-1, -1}};
  // Units after the first are searched from INT_MIN, so that their first placed word counts
  // whatever its offset.
  for (std::int32_t p = from; p <= to && found.First.Position < 0; ++p) {
    const std::int32_t w = FirstWordFrom(extents(p), p == from ? selection.Start.Offset : INT_MIN);
    if (w >= 0) found.First = {p, w};
  }
  if (found.First.Position < 0) return false;
  for (std::int32_t p = to; p >= found.First.Position && found.Last.Position < 0; --p) {
    const std::int32_t w = LastWordBefore(extents(p), p == to ? selection.End.Offset : INT_MAX);
    if (w >= 0) found.Last = {p, w};
  }
  // A selection of just the gap between two words ends up here: with {2, 5} and {6, 9}, offsets 5
  // to 6 give first word 1 and last word 0.
  if (found.Last.Position < 0 || found.Last < found.First) return false;
  span = found;
  return true;
}

bool SpanOnPage(const TWordSpan& span, std::int32_t first, std::int32_t last,
                const TUnitExtents& extents, TPageTextSpan& onPage) {
  const std::int32_t from = std::max(span.First.Position, first);
  const std::int32_t to = std::min(span.Last.Position, last);
  if (from > to) return false;
  // The words of the span in unit p: [begin, end) of its extents.
  auto range = [&](std::int32_t p, const std::vector<TWordExtent>& units) {
    // Only the unit where the span itself begins or ends limits the words. Span 10.3-12.1 on a
    // page of units 11 to 12 takes all of unit 11 and words 0 and 1 of unit 12.
    const std::size_t begin = p == span.First.Position ? std::max(0, span.First.Word) : 0;
    const std::size_t end =
        p == span.Last.Position
            ? std::min<std::size_t>(units.size(),
                                    static_cast<std::size_t>(std::max(0, span.Last.Word)) + 1)
            : units.size();
    return std::pair(begin, end);
  };
  // The first word of the span found on the page, then the last.
  bool started = false;
  for (std::int32_t p = from; p <= to && !started; ++p) {
    const std::vector<TWordExtent> units = extents(p);
    const auto [begin, end] = range(p, units);
    for (std::size_t w = begin; w < end && !started; ++w)
      if (units[w].Start >= 0) {
        onPage.Start = {p, units[w].Start};
        started = true;
      }
  }
  if (!started) return false;
  // Going backwards, the search meets the word that gave the start at the latest, so the end never
  // lies before it.
  for (std::int32_t p = to; p >= onPage.Start.Position; --p) {
    const std::vector<TWordExtent> units = extents(p);
    const auto [begin, end] = range(p, units);
    for (std::size_t w = end; w-- > begin;)
      if (units[w].Start >= 0) {
        onPage.End = {p, units[w].End};
        return true;
      }
  }
  return false;  // not reached: the first word found is also a last one
}

}  // namespace vm
