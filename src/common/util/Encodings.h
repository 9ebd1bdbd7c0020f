// Conversion of byte strings between UTF-8 and Windows-1252.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

// UTF-8 to Windows-1252: "Caf\xC3\xA9 \xE2\x80\x93" -> "Caf\xE9 \x96". Characters Windows-1252
// cannot hold, and each byte of an invalid UTF-8 sequence, become '?'. With sources, each byte
// of the result gets the offset in utf8 of the character it came from.
std::string Utf8ToWindows1252(std::string_view utf8, std::vector<std::size_t>* sources = nullptr);

// Windows-1252 to UTF-8. The five bytes Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become '?'.
std::string Windows1252ToUtf8(std::string_view ansi);

// The Windows-1252 byte of a Unicode code point, or -1 when it has none.
int Windows1252FromCodePoint(char32_t cp);

}  // namespace vm
