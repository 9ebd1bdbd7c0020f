// Book HTML as plain UTF-8 text, for the commands that print verse text.
#pragma once

#include <string>
#include <string_view>

namespace vm::cli {

struct TPlainTextOptions {
  bool VerseNumbers = true;  // a verse-number element gives its number and a blank
  bool NoteMarkers = true;   // the text of a note marker (an element of class "fn") is kept
};

// Tags dropped, entities decoded, the book's encoding (Windows-1252 unless utf8) converted to
// UTF-8, everything else kept: <span class="versenum" data-n="16"></span>For God -> "16 For God".
std::string PlainText(std::string_view html, bool utf8, TPlainTextOptions options = {});

}  // namespace vm::cli
