/*
 * Translates between the text of a search range and the book numbers it covers. ParseSearchRange
 * tries the fixed names, then one book, then two books around a hyphen, and sets its result only
 * on success; FormatSearchRange turns the numbers into words for a sentence.
 */
#include "common/search/SearchRanges.h"

#include <algorithm>

#include "common/util/StrUtils.h"

namespace vm {

namespace {

std::string_view Trim(std::string_view s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool BookOfName(std::string_view name, int& book) {
  int found = 0;
  // Numbers outside 1 to 84 count as no book, which keeps First and Last within the whole Bible.
  if (!LookupBookName(Trim(name), found) || found < 1 || found > 84) return false;
  book = found;
  return true;
}

}  // namespace

bool ParseSearchRange(std::string_view text, TSearchRange& range) {
  text = Trim(text);
  struct TNamed {
    std::string_view Name;
    TSearchRange Range;
  };
  static constexpr TNamed kNamed[] = {
      {"all", kWholeBible}, {"OT", kOldTestament}, {"NT", kNewTestament}, {"AP", kDeuterocanon}};
  for (const TNamed& named : kNamed) {
    if (EqualsNoCase(text, named.Name)) {
      range = named.Range;
      return true;
    }
  }
  int first = 0;
  if (BookOfName(text, first)) {
    range = {first, first};
    return true;
  }
  // A name may hold "-" itself: try every split.
  for (std::size_t dash = text.find('-'); dash != std::string_view::npos;
       dash = text.find('-', dash + 1)) {
    int last = 0;
    if (BookOfName(text.substr(0, dash), first) && BookOfName(text.substr(dash + 1), last)) {
      // "John-Matt" reads as 43 and 40 and is stored as {40, 43}, since Contains needs First <=
      // Last.
      range = {std::min(first, last), std::max(first, last)};
      return true;
    }
  }
  return false;
}

std::string FormatSearchRange(const TSearchRange& range) {
  // Compared before the book names, so {40, 66} does not read as a run of books.
  if (range == kWholeBible) return "the whole Bible";
  if (range == kOldTestament) return "the Old Testament";
  if (range == kNewTestament) return "the New Testament";
  if (range == kDeuterocanon) return "the deuterocanon";
  if (range.First == range.Last) return GetBibleName(range.First, bnsFull);
  return GetBibleName(range.First, bnsFull) + "-" + GetBibleName(range.Last, bnsFull);
}

}  // namespace vm
