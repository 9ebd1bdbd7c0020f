// What Edit > Copy puts on the clipboard for a selection in a chapter page: the selected text with
// its verse numbers, and the reference of the verses it covers with the book's short name.
#pragma once

#include <string>
#include <string_view>

#include "common/scripture/BibleUtils.h"

namespace vm {

struct TCopiedText {
  std::string Plain;
  std::string Html;
};

// "John 3:16-17 (KJV)": the range with full book names, then the book's short name in brackets
// (left out when empty). "" when the range has no start.
std::string CopyReference(const TBibleRange& range, const std::string& bookShortName);

// The selection with `reference` on a line of its own after it (plain text, trailing blanks of
// the selection dropped) and in a paragraph after the markup (escaped). An empty reference
// leaves the selection as it is.
TCopiedText ComposeCopiedText(std::string_view plain, std::string_view html,
                              const std::string& reference);

}  // namespace vm
