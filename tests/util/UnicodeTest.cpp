// The Unicode helpers the index and the scanner rely on.
#include <gtest/gtest.h>

#include <string>

#include "common/bookfiles/ReadIdx.h"
#include "common/util/Unicode.h"

namespace vm {
namespace {

TEST(Unicode, Utf8DecodingReplacesMalformedSequences) {
  EXPECT_EQ(Utf8ToUtf32("a\xC3\xA9\xF0\x9F\x98\x80"), U"a\u00E9\U0001F600");
  // The literal is split because a hex escape takes every hex digit after it, and 'b' is one.
  EXPECT_EQ(Utf8ToUtf32("a\xFF"
                        "b\xC3"),
            U"a\uFFFDb\uFFFD");
  EXPECT_EQ(Utf8ToUtf32("\xED\xA0\x80"), std::u32string(3, U'\uFFFD'));  // encoded surrogate
  EXPECT_EQ(Utf32ToUtf8(U"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
  // A surrogate and a value above 0x10FFFF cannot be encoded, so each becomes U+FFFD, the bytes EF
  // BF BD.
  EXPECT_EQ(Utf32ToUtf8(std::u32string{0xD800, 0x110000}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Unicode, CategoriesAndLowerCase) {
  struct Case {
    char32_t c;
    // The flags are narrow: a titlecase letter is a letter but not upper case, and a superscript
    // two is not a digit. All three kinds of mark count as combining, and values that are not
    // characters match nothing.
    bool letter, digit, mark, upper;
  } cases[] = {
      {U'A', true, false, false, true},       {U'\u01C5', true, false, false, false},   // Lt
      {U'\u02B0', true, false, false, false}, {U'\u05D0', true, false, false, false},   // Lm, Lo
      {U'\u0661', false, true, false, false}, {U'\u00B2', false, false, false, false},  // No
      {U'\u0301', false, false, true, false}, {U'\u0903', false, false, true, false},   // Mc
      {U'\u20DD', false, false, true, false}, {U'\'', false, false, false, false},      // Me
      {0xD800, false, false, false, false},   {0x110000, false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUnicodeLetter(c.c), c.letter) << std::hex << std::uint32_t(c.c);
    EXPECT_EQ(IsUnicodeDigit(c.c), c.digit) << std::hex << std::uint32_t(c.c);
    EXPECT_EQ(IsCombiningMark(c.c), c.mark) << std::hex << std::uint32_t(c.c);
    EXPECT_EQ(IsUnicodeUpper(c.c), c.upper) << std::hex << std::uint32_t(c.c);
  }
  EXPECT_EQ(std::uint32_t(ToLowerSimple(U'\u00C9')), std::uint32_t(U'\u00E9'));
  EXPECT_EQ(std::uint32_t(ToLowerSimple(U'\u03A3')), std::uint32_t(U'\u03C3'));
  EXPECT_EQ(std::uint32_t(ToLowerSimple(U'\u0130')),
            std::uint32_t(U'i'));  // the simple mapping drops the dot
  EXPECT_EQ(std::uint32_t(ToLowerSimple(U'1')), std::uint32_t(U'1'));
}

TEST(Unicode, NormalizationForms) {
  EXPECT_EQ(ToNFD(U"\u00E9"), U"e\u0301");
  EXPECT_EQ(ToNFC(U"e\u0301"), U"\u00E9");
  // The compatibility form splits the fi ligature into two letters and turns the superscript two
  // into a plain 2.
  EXPECT_EQ(ToNFKD(U"\uFB01\u00B2"), U"fi2");
  EXPECT_EQ(ToNFD(U"\uFB01"), U"\uFB01");  // compatibility forms stay in NFD
  EXPECT_EQ(Utf8ToNFD("caf\xC3\xA9"), "cafe\xCC\x81");
  EXPECT_EQ(Utf8ToNFC("cafe\xCC\x81"), "caf\xC3\xA9");
  EXPECT_EQ(ToNFD(std::u32string{0xD800}), U"\uFFFD");
}

TEST(IdxCompareForms, FollowTheThreeRegimes) {
  // Only the first argument decides: the second is set to its extremes on both sides of each
  // boundary without moving the result.
  EXPECT_EQ(IdxRegimeOfVersion(0x00030004, 0xFFFFFFFF), irByte);
  EXPECT_EQ(IdxRegimeOfVersion(0x00030005, 0), irWide);
  EXPECT_EQ(IdxRegimeOfVersion(0x0007FFFF, 0xFFFFFFFF), irWide);
  EXPECT_EQ(IdxRegimeOfVersion(0x00080000, 0), irUtf8);
  // Five ASCII characters plus the two bytes of the accented letter make 7, so this form counts
  // bytes and drops nothing.
  EXPECT_EQ(IdxCompareForm("Don't\xC3\xA9", irByte).size(), 7u);
  // The wide form drops the apostrophe and hyphen but keeps letter case.
  EXPECT_EQ(IdxCompareForm("Don't-2", irWide), U"Dont2");
  // The accent stays, while the final sigma U+03C2 becomes the ordinary U+03C3.
  EXPECT_EQ(IdxCompareForm("\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82", irWide),
            U"\u03BB\u03CC\u03B3\u03BF\u03C3");
  EXPECT_EQ(IdxCompareForm("Don't-2", irUtf8), U"don't-2");
  // Accents vanish whether they arrive composed, as in the first letter, or as a separate mark, as
  // after the last.
  EXPECT_EQ(IdxCompareForm("\xC3\x89"
                           "cole\xCC\x81",
                           irUtf8),
            U"ecole");
  EXPECT_EQ(IdxCompareForm("\xCE\x8C", irUtf8), U"\u03BF");  // Greek capital omicron with tonos
  // U+FFFF must sort before U+10000. Comparing UTF-16 units would reverse them, since the second
  // starts with the surrogate 0xD800.
  EXPECT_LT(CompareIdxWords("\xEF\xBF\xBF", "\xF0\x90\x80\x80", irUtf8), 0);  // code-point order
  EXPECT_EQ(CompareIdxWords("LOVE", "love", irUtf8), 0);
  // The wide form keeps case, so the same pair that is equal above now differs.
  EXPECT_GT(CompareIdxWords("love", "LOVE", irWide), 0);
}

}  // namespace
}  // namespace vm
