// The reference parser's tokens: what a word of a reference is (GetTokenType) and the value of
// a chapter or verse number field (NumberValue).
#include <algorithm>
#include <array>
#include <cstdint>

#include "common/scripture/BibleRefs.h"
#include "common/scripture/RefChars.h"
#include "common/util/Assertions.h"

namespace vm {

namespace {

using namespace refchars;

// The words GetTokenType knows.
constexpr std::string_view kTokenWords[] = {
    "and",     "ch",       "ch.", "chap", "chap.", "chaps", "chaps.",
    "chapter", "chapters", "chs", "chs.", "v",     "v.",    "verse",
    "verses",  "vs",       "vs.", "vss",  "vss.",  "vv",    "vv."};

// A word of at most 8 bytes as one integer, first byte highest: for words without 0 bytes the
// integers are ordered as the words.
constexpr std::uint64_t PackWord(std::string_view w) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < w.size(); ++i)
    v |= std::uint64_t(static_cast<unsigned char>(w[i])) << (56 - 8 * i);
  return v;
}
constexpr auto kPackedTokenWords = [] {
  std::array<std::uint64_t, std::size(kTokenWords)> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = PackWord(kTokenWords[i]);
  return t;
}();
static_assert(std::is_sorted(kPackedTokenWords.begin(), kPackedTokenWords.end()));

}  // namespace

TRefToken GetTokenType(std::string_view token, bool continuation, TVerseRef contextRef,
                       TRefParseOptions options) {
  if (token.empty()) return rtWord;
  char c = LowerAscii(token[0]);
  if (c == ' ') return rtBlank;
  if (IsDigit(c)) return rtNumber;
  if (c == ',') return rtComma;
  if (c == '-' || c == kEnDash || c == kEmDash) return rtRange;
  // Every other word GetTokenType knows begins with a, c, t or v and has at most 8 characters.
  if (token.size() > 8 || (c != 'a' && c != 'c' && c != 't' && c != 'v')) return rtWord;
  // Of those, "and" has 3 characters, "thru" and "through" 4 and 7.
  if (c == 'a' ? token.size() != 3 : c == 't' && token.size() != 4 && token.size() != 7)
    return rtWord;
  char lower[8];
  for (std::size_t i = 0; i < token.size(); ++i) lower[i] = LowerAscii(token[i]);
  std::string_view t(lower, token.size());
  if (t == "through" || t == "thru") return rtRange;
  if (c != 'a' && c != 'c' && c != 'v') return rtWord;
  // Equal integers and lengths mean equal words (a 0 byte in the token changes its length).
  const std::uint64_t packed = PackWord(t);
  auto at = std::lower_bound(kPackedTokenWords.begin(), kPackedTokenWords.end(), packed);
  bool listed = at != kPackedTokenWords.end() && *at == packed &&
                kTokenWords[at - kPackedTokenWords.begin()].size() == t.size();
  if (!listed) return rtWord;
  switch (c) {
    case 'a':
      if (continuation && RefVerse(contextRef) != 0) return rtVerseWord;
      return continuation ? rtChapterWord : rtWord;
    case 'c':
      return (options & roChapterWords) ? rtChapterWord : rtWord;
    case 'v':
      return rtVerseWord;
    default:
      VM_FAIL("GetTokenType: case statement not up to date");
  }
}

int NumberValue(std::string_view field) {
  if (field.empty() || !IsDigit1to9(field[0])) return 0;
  if (!field.empty() && field.back() == '.') field.remove_suffix(1);
  if (!field.empty() && IsLower(field.back())) field.remove_suffix(1);
  if (!field.empty() && field.back() == 'f') field.remove_suffix(1);
  if (field.empty() || field.size() > 9) return 0;
  int value = 0;
  for (char c : field) {
    if (!IsDigit(c)) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace vm
