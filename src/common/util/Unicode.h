// Small Unicode services over ICU: UTF-8 <-> UTF-32, general categories, simple lower-case
// mapping and the normalization forms. Text is UTF-32 (std::u32string) unless a function says
// UTF-8; malformed UTF-8 decodes to U+FFFD per bad sequence, never fails.
#pragma once

#include <string>
#include <string_view>

namespace vm {

// Decodes UTF-8; each malformed sequence becomes U+FFFD.
std::u32string Utf8ToUtf32(std::string_view text);
// Encodes UTF-32 as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
std::string Utf32ToUtf8(std::u32string_view text);

// Letters: general categories Lu, Ll, Lt, Lm, Lo.
bool IsUnicodeLetter(char32_t c);
// Decimal digits: category Nd.
bool IsUnicodeDigit(char32_t c);
// Combining marks: categories Mn, Mc, Me.
bool IsCombiningMark(char32_t c);
// Upper-case letter: category Lu.
bool IsUnicodeUpper(char32_t c);
// Simple (one-to-one) lower-case mapping; characters without one are returned unchanged.
char32_t ToLowerSimple(char32_t c);

// Normalization forms; each returns the normalized copy of its argument.
std::u32string ToNFD(std::u32string_view text);
std::u32string ToNFKD(std::u32string_view text);
std::u32string ToNFC(std::u32string_view text);
// The same on UTF-8 text ("caf\xC3\xA9" -> "cafe\xCC\x81" for NFD).
std::string Utf8ToNFC(std::string_view text);
std::string Utf8ToNFD(std::string_view text);

}  // namespace vm
