/*
 * Converts between UTF-8 and UTF-32, classifies characters and normalizes text, with ICU supplying
 * the character data. Normalize goes through ICU's UTF-16 strings and back, and the UTF-8 variants
 * wrap it in a decode and an encode. Values that are not Unicode scalars are replaced, returned as
 * they are or given no category before ICU is asked about them.
 */
#include "common/util/Unicode.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "common/util/Assertions.h"

namespace vm {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Surrogates are code points but not characters, so they are refused along with values above the
// Unicode range.
bool IsValidScalar(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

enum class TNormForm { nfD, nfKD, nfC };

// The instances belong to ICU and are shared, so the reference must not be deleted.
const icu::Normalizer2& Normalizer(TNormForm form) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = nullptr;
  switch (form) {
    case TNormForm::nfD:
      n = icu::Normalizer2::getNFDInstance(status);
      break;
    case TNormForm::nfKD:
      n = icu::Normalizer2::getNFKDInstance(status);
      break;
    case TNormForm::nfC:
      n = icu::Normalizer2::getNFCInstance(status);
      break;
  }
  VM_ASSERT(U_SUCCESS(status) && n != nullptr, "Unicode normalization data missing");
  return *n;
}

std::u32string Normalize(std::u32string_view text, TNormForm form) {
  bool ascii = true;
  // ASCII text is the same in all three forms, so it is copied without calling ICU.
  for (char32_t c : text) ascii = ascii && c < 0x80;
  if (ascii) return std::u32string(text);
  std::u32string clean(text);
  for (char32_t& c : clean)
    if (!IsValidScalar(c)) c = kReplacement;
  icu::UnicodeString src = icu::UnicodeString::fromUTF32(
      reinterpret_cast<const UChar32*>(clean.data()), static_cast<int32_t>(clean.size()));
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString dst = Normalizer(form).normalize(src, status);
  VM_ASSERT(U_SUCCESS(status), "Unicode normalization failed");
  // Counts code points rather than UTF-16 units, so a character stored as a surrogate pair takes
  // one slot and the buffer fits exactly.
  std::u32string out(static_cast<size_t>(dst.countChar32()), U'\0');
  status = U_ZERO_ERROR;
  dst.toUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<int32_t>(out.size()), status);
  return out;
}

// -1 equals none of ICU's category constants, so every test built on this answers false for an
// invalid value.
int8_t Category(char32_t c) { return IsValidScalar(c) ? u_charType(static_cast<UChar32>(c)) : -1; }

}  // namespace

std::u32string Utf8ToUtf32(std::string_view text) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is enough for the whole result.
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int32_t i = 0;
  const auto n = static_cast<int32_t>(text.size());
  while (i < n) {
    UChar32 c;
    // Advances i even over a malformed sequence, for which c is negative, so the loop always ends.
    U8_NEXT(s, i, n, c);
    out.push_back(c < 0 ? kReplacement : static_cast<char32_t>(c));
  }
  return out;
}

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Done before the length is chosen, so an invalid value is written as the three bytes of
    // U+FFFD.
    if (!IsValidScalar(c)) c = kReplacement;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      // U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9. The longer forms below likewise put six
      // bits in each following byte.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool IsUnicodeLetter(char32_t c) {
  switch (Category(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
      return true;
    default:
      return false;
  }
}

bool IsUnicodeDigit(char32_t c) { return Category(c) == U_DECIMAL_DIGIT_NUMBER; }

bool IsCombiningMark(char32_t c) {
  const int8_t cat = Category(c);
  return cat == U_NON_SPACING_MARK || cat == U_COMBINING_SPACING_MARK || cat == U_ENCLOSING_MARK;
}

bool IsUnicodeUpper(char32_t c) { return Category(c) == U_UPPERCASE_LETTER; }

// ASCII is answered without ICU. An invalid value comes back unchanged, not as U+FFFD.
char32_t ToLowerSimple(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (!IsValidScalar(c)) return c;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

std::u32string ToNFD(std::u32string_view text) { return Normalize(text, TNormForm::nfD); }
std::u32string ToNFKD(std::u32string_view text) { return Normalize(text, TNormForm::nfKD); }
std::u32string ToNFC(std::u32string_view text) { return Normalize(text, TNormForm::nfC); }

// Malformed bytes become U+FFFD in the decode, so such text comes back changed even where
// normalization had nothing to do.
std::string Utf8ToNFC(std::string_view text) { return Utf32ToUtf8(ToNFC(Utf8ToUtf32(text))); }
std::string Utf8ToNFD(std::string_view text) { return Utf32ToUtf8(ToNFD(Utf8ToUtf32(text))); }

}  // namespace vm
