/*
 * Maps a verse reference to a page file name and back, and scrolls a loaded page to a verse. The
 * two name functions mirror each other's substitutions, so a change to one needs its counterpart
 * in the other.
 */
#include "app/shell/PageFiles.h"

#include <algorithm>

#include "app/shell/Browser.h"
#include "common/scripture/BibleRefs.h"

namespace vm {

std::string PageFileName(TVerseRef ref) {
  std::string name = FormatVerseRef(ref, bnsShort);
  std::replace(name.begin(), name.end(), ' ', '_');
  std::replace(name.begin(), name.end(), ':', '.');
  return name + ".html";
}

TVerseRef RefFromPageFileName(std::string_view url) {
  const std::size_t slash = url.find_last_of("/\\:");
  std::string name(slash == std::string_view::npos ? url : url.substr(slash + 1));
  // Only the last dot starts the extension: "Jn_3.16.html" becomes "Jn_3.16", then "Jn 3:16". A
  // name without an extension would lose its verse here.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  std::replace(name.begin(), name.end(), '_', ' ');
  std::replace(name.begin(), name.end(), '.', ':');
  return StrToVerseRef(name);
}

int CenterVerseScroll(int aTop, int bTop, int viewHeight) {
  const int h = bTop - aTop;
  const int offset = h < viewHeight ? (viewHeight - h) / 2 : 2;
  return aTop - offset;
}

void CenterVerse(const std::shared_ptr<IHTMLDocument>& document, const std::string& anchorA,
                 const std::string& anchorB) {
  if (!document) return;
  std::shared_ptr<IHTMLElement> a = document->GetElement(anchorA);
  if (!a) return;
  std::shared_ptr<IHTMLElement> b = document->GetElement(anchorB);
  // With one anchor the height is 0, so the verse's top edge lands mid-view.
  if (!b) b = a;
  const int dy =
      CenterVerseScroll(a->BoundingRect().Top, b->BoundingRect().Top, document->BodyClientHeight());
  if (std::shared_ptr<IHTMLWindow> window = document->Window()) window->ScrollBy(0, dy);
}

}  // namespace vm
