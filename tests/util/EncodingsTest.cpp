/*
 * Checks the conversion between UTF-8 and Windows-1252 in both directions. Characters that exist
 * on both sides must survive unchanged, and whatever has no counterpart or is malformed must turn
 * into question marks.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/util/Encodings.h"

namespace vm {
namespace {

TEST(Encodings, EveryDefinedWindows1252ByteRoundTrips) {
  std::string all;
  // The five bytes left out have no character in Windows-1252 and would come back as '?', breaking
  // the round trip.
  for (int b = 1; b < 256; ++b)
    if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all.push_back(char(b));
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

TEST(Encodings, KnownCharacters) {
  EXPECT_EQ(Utf8ToWindows1252("Caf\xC3\xA9 \xE2\x80\x93 \xE2\x80\x94 \xE2\x82\xAC"),
            "Caf\xE9 \x96 \x97 \x80");
  EXPECT_EQ(Windows1252ToUtf8("\x93hi\x94 \xFF"), "\xE2\x80\x9Chi\xE2\x80\x9D \xC3\xBF");
  // The explicit length keeps the zero byte and the 'b'; without it the literal would end at "a".
  EXPECT_EQ(Windows1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Encodings, UnmappableAndInvalidBecomeQuestionMarks) {
  // Malformed input costs one '?' per rejected byte: the overlong pair gives two, the encoded
  // surrogate three.
  struct Case {
    std::string in, out;
  } utf8Cases[] = {
      {"\xE4\xB8\xAD", "?"},        // CJK: no Windows-1252 byte
      {"\xF0\x9F\x98\x80x", "?x"},  // emoji
      {"\xC3", "?"},                // truncated sequence
      {"\xC0\xAF", "??"},           // overlong
      {"\xED\xA0\x80", "???"},      // surrogate
      {"\x80z", "?z"},              // stray continuation byte
      {"\xC2\x81", "?"},            // U+0081 is not a Windows-1252 character
  };
  for (const Case& c : utf8Cases) EXPECT_EQ(Utf8ToWindows1252(c.in), c.out) << c.in;
  EXPECT_EQ(Windows1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "?????");
}

}  // namespace
}  // namespace vm
