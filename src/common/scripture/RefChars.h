// The reference parser's character tests (bytes of Windows-1252 or UTF-8 text; ASCII only), shared
// by its source files.
#pragma once

namespace vm::refchars {

inline constexpr char kEnDash = char(150);
inline constexpr char kEmDash = char(151);

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsDigit1to9(char c) { return c >= '1' && c <= '9'; }
inline bool IsDigit1to4(char c) { return c >= '1' && c <= '4'; }
inline bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
inline char LowerAscii(char c) { return IsUpper(c) ? char(c + 32) : c; }

}  // namespace vm::refchars
