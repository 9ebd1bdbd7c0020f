/*
 * Builds the reference for a copied passage and appends it to both clipboard forms; the empty
 * string that CopyReference gives for a range without a start makes ComposeCopiedText return the
 * selection untouched.
 */
#include "app/shell/CopyText.h"

#include "app/shell/ErrorPages.h"
#include "common/util/HtmlText.h"

namespace vm {

std::string CopyReference(const TBibleRange& range, const std::string& bookShortName) {
  if (range.StartRef == 0) return std::string();
  std::string reference = FormatVerseRange(range, bnsFull);
  if (!bookShortName.empty()) reference += " (" + bookShortName + ")";
  return reference;
}

TCopiedText ComposeCopiedText(std::string_view plain, std::string_view html,
                              const std::string& reference) {
  TCopiedText copied{std::string(plain), std::string(html)};
  if (reference.empty()) return copied;
  // A selection ending in a line break would otherwise leave a blank line before the reference.
  while (!copied.Plain.empty() &&
         std::string_view(" \t\r\n").find(copied.Plain.back()) != std::string_view::npos)
    copied.Plain.pop_back();
  copied.Plain += "\n" + reference;
  copied.Html += "<p>" + HtmlEscape(reference) + "</p>";
  return copied;
}

}  // namespace vm
