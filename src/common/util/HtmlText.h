// Anchor texts that page assembly puts into book HTML, skipping to the next visible character
// of HTML text, and escaping text for HTML.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/util/GlobalTypes.h"

namespace vm {

// The name of a position's anchor: PositionAnchorName(1234) -> "es1234".
std::string PositionAnchorName(std::int32_t position);
// The empty anchor marking a position: PositionAnchor(1234) -> <a name="essm" id="es1234"></a>
std::string PositionAnchor(std::int32_t position);
// Appends PositionAnchor(position) without building an intermediate string.
void AppendPositionAnchor(TFastAppendString& out, std::int32_t position);

// The name of a search hit's anchor: HitAnchorName(1234, 5) -> "1234x5".
std::string HitAnchorName(std::int32_t position, std::int32_t wordIndex);
// The anchor of a hit: HitAnchor(1234, 5) -> <a id=essa name=1234x5></a>
std::string HitAnchor(std::int32_t position, std::int32_t wordIndex);
void AppendHitAnchor(TFastAppendString& out, std::int32_t position, std::int32_t wordIndex);

// Advances p over blanks (TAB, LF, CR, space), over tags ("<" to ">") and over a lone "&",
// stopping at "&nbsp;" (any case) and at any other character. Returns true when p stopped on a
// character, false at end (or at a zero byte, which also ends the text).
bool SkipToVisibleText(const char*& p, const char* end);
// The same over zero-terminated text.
bool SkipToVisibleText(const char*& p);

// What escaping makes safe: heText for element content (& < > as entities), heAttribute for
// element content or an attribute in either quotes (also " as &quot; and ' as &#39;).
enum THtmlEscapeMode { heText, heAttribute };

// Appends c, escaped for mode: AppendHtmlEscaped(out, '<', heText) appends "&lt;".
void AppendHtmlEscaped(std::string& out, char c, THtmlEscapeMode mode);
// Appends text escaped for mode, byte by byte (any encoding that keeps ASCII as itself).
void AppendHtmlEscaped(std::string& out, std::string_view text, THtmlEscapeMode mode);
// HtmlEscape("a<b & 'c'") -> "a&lt;b &amp; &#39;c&#39;".
std::string HtmlEscape(std::string_view text, THtmlEscapeMode mode = heAttribute);

}  // namespace vm
