/*
 * Converts text between UTF-8 and Windows-1252, one character at a time. Both directions share
 * kHighControls for bytes 0x80-0x9F; bytes below 0x80 and from 0xA0 up equal their code points.
 * Whatever cannot be converted becomes '?', so neither direction fails on bad input.
 */
#include "common/util/Encodings.h"

namespace vm {

namespace {

// Code points of bytes 0x80-0x9F; 0 where Windows-1252 defines no character.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, as callers pass only single bytes and 16-bit table entries: 0x20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

int Windows1252FromCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] != 0 && kHighControls[i] == cp) return 0x80 + i;
  return -1;
}

std::string Utf8ToWindows1252(std::string_view utf8, std::vector<std::size_t>* sources) {
  std::string out;
  out.reserve(utf8.size());
  if (sources) sources->clear();
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Each pass writes exactly one output byte, so one offset per pass keeps sources parallel to
    // the result.
    if (sources) sources->push_back(i);
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(char(b));
      ++i;
      continue;
    }
    int len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    // Bytes 0xF5-0xFF also satisfy the b >= 0xE0 test above and would otherwise count as
    // three-byte leads.
    if (b > 0xF4) len = 0;
    char32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool valid = len > 0 && i + len <= utf8.size();
    for (int k = 1; valid && k < len; ++k) {
      auto c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Reject overlong forms, surrogates and values past U+10FFFF.
    if (valid && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                  (cp >= 0xD800 && cp <= 0xDFFF)))
      valid = false;
    if (!valid) {
      out.push_back('?');
      // Only the lead byte is consumed, so a valid character right after it survives: E2 41 gives
      // "?A".
      ++i;
      continue;
    }
    int ansi = Windows1252FromCodePoint(cp);
    out.push_back(ansi < 0 ? '?' : char(ansi));
    i += len;
  }
  return out;
}

std::string Windows1252ToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 4);
  for (char ch : ansi) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80 || b >= 0xA0) {
      AppendUtf8(out, b);
    } else if (char16_t cp = kHighControls[b - 0x80]; cp != 0) {
      AppendUtf8(out, cp);
    } else {
      out.push_back('?');
    }
  }
  return out;
}

}  // namespace vm
