// Chapter page files and the centring of a verse in the view.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/scripture/BibleUtils.h"

namespace vm {

class IHTMLDocument;

// The file name of the chapter page showing `ref`: FormatVerseRef in the short style with
// blanks as "_" and ":" as ".", then ".html" (John 3:16 -> "Jn_3.16.html").
std::string PageFileName(TVerseRef ref);

// The reference a page file's address names: its file name (after the last "/", "\" or ":")
// without extension, "_" read as a blank and "." as ":", parsed as a reference. 0 for addresses
// that name no reference ("about:blank").
TVerseRef RefFromPageFileName(std::string_view url);

// How far to scroll down so that the verse from top edge `aTop` to `bTop` (view coordinates) is
// centred in a view `viewHeight` high; a verse as tall as the view or taller goes 2 pixels below
// the top edge. (aTop 300, bTop 340, view 400 -> 120.)
int CenterVerseScroll(int aTop, int bTop, int viewHeight);

// Scrolls the document so that the verse between the elements named or identified anchorA and
// anchorB (A again when B is missing) is centred; nothing without A or without a document.
void CenterVerse(const std::shared_ptr<IHTMLDocument>& document, const std::string& anchorA,
                 const std::string& anchorB);

}  // namespace vm
