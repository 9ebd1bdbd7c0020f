/*
 * Searches, splits and encodes byte strings using plain byte comparisons, with no locale and no
 * state kept between calls. Splitting and marker extraction are resumable: the caller passes the
 * same position variable back in, and the routine leaves it at the next place to read, or at 0 to
 * end the loop. Field does the work for both ParseField variants, and FoldCase underlies the
 * caseless comparisons. Positions arrive 1-based, are worked on as 0-based offsets and are
 * converted back on return.
 */
#include "common/util/StrUtils.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace vm {

namespace {

// In bytes. Both scans answer 0 for a longer pattern, just as they do for an empty one.
constexpr std::size_t kMaxPattern = 256;

inline unsigned char FoldCase(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Both pointers must have n readable bytes. With n == 0 the result is true, which is how a
// one-byte pattern matches in ScanForward.
bool EqualFolded(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (FoldCase(static_cast<unsigned char>(a[i])) != FoldCase(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A 256-entry membership table for a set of bytes.
struct TByteSet {
  // Indexed through unsigned char, because a plain char may be signed and a byte such as 0xE9
  // would give a negative index.
  bool has[256] = {};
  explicit TByteSet(std::string_view chars) {
    for (char c : chars) has[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};

// Over "a,b" with ",", index goes 1 -> 3 -> 0. After "a," it is 3, past the end, so one more call
// returns "" and sets 0.
std::string Field(std::string_view s, std::string_view delimiters, int& index, bool skipEmpty) {
  if (index < 1 || static_cast<std::size_t>(index) > s.size()) {
    index = 0;
    return {};
  }
  TByteSet isDelimiter(delimiters);
  std::size_t at = static_cast<std::size_t>(index) - 1;
  if (skipEmpty) {
    while (at < s.size() && isDelimiter(s[at])) ++at;
    // Only delimiters were left, so there is no field to return.
    if (at == s.size()) {
      index = 0;
      return {};
    }
  }
  std::size_t stop = at;
  while (stop < s.size() && !isDelimiter(s[stop])) ++stop;
  // stop is 0-based: one added makes it 1-based, another steps over the delimiter, so stop 1 gives
  // index 3.
  index = stop < s.size() ? static_cast<int>(stop) + 2 : 0;
  return std::string(s.substr(at, stop - at));
}

}  // namespace

std::string AsciiLower(std::string_view s) {
  std::string lower(s);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

int RemoveChars(std::string& s, std::string_view chars) {
  TByteSet remove(chars);
  // out never gets ahead of the byte being read, so writing into s during the loop overwrites only
  // bytes already visited.
  std::size_t out = 0;
  for (char c : s)
    if (!remove(c)) s[out++] = c;
  s.resize(out);
  return static_cast<int>(out);
}

std::string ParseField(std::string_view s, std::string_view delimiters, int& index) {
  return Field(s, delimiters, index, false);
}

std::string ParseNonEmptyField(std::string_view s, std::string_view delimiters, int& index) {
  return Field(s, delimiters, index, true);
}

bool IsAllOf(std::string_view s, std::string_view chars) {
  if (s.empty()) return false;
  TByteSet allowed(chars);
  for (char c : s)
    if (!allowed(c)) return false;
  return true;
}

int ScanForward(std::string_view text, std::string_view pattern, int start) {
  if (pattern.empty() || pattern.size() > kMaxPattern) return 0;
  bool ignoreCase = start < 0;
  // 0 is handled apart because subtracting 1 from it would wrap the unsigned offset.
  std::size_t from =
      start == 0 ? 0 : static_cast<std::size_t>(std::abs(static_cast<long>(start))) - 1;
  // The first test keeps the subtraction in the second from wrapping; the second keeps last from
  // falling before p.
  if (from >= text.size() || text.size() - from < pattern.size()) return 0;
  if (!ignoreCase) {
    std::size_t at = text.find(pattern, from);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
  }
  // Look for the first byte in either case with memchr, then compare the rest folded.
  unsigned char lower = FoldCase(static_cast<unsigned char>(pattern[0]));
  unsigned char upper = (lower >= 'a' && lower <= 'z') ? lower - ('a' - 'A') : lower;
  const char* base = text.data();
  const char* last = base + (text.size() - pattern.size());  // last possible start
  const char* p = base + from;
  while (p <= last) {
    // Limiting the search to possible starts means the whole pattern fits at a hit, so EqualFolded
    // stays inside text.
    std::size_t span = static_cast<std::size_t>(last - p) + 1;
    const char* a = static_cast<const char*>(std::memchr(p, lower, span));
    const char* b =
        upper == lower ? nullptr : static_cast<const char*>(std::memchr(p, upper, span));
    // The nearer of the two hits must be tried first, or an earlier occurrence in the other case
    // would be skipped.
    const char* hit = a == nullptr ? b : (b == nullptr || a < b ? a : b);
    if (hit == nullptr) return 0;
    if (EqualFolded(hit + 1, pattern.data() + 1, pattern.size() - 1))
      return static_cast<int>(hit - base) + 1;
    p = hit + 1;
  }
  return 0;
}

int ScanBackward(std::string_view text, std::string_view pattern, int start) {
  if (pattern.empty() || pattern.size() > kMaxPattern) return 0;
  bool ignoreCase = start < 0;
  std::size_t endAt = static_cast<std::size_t>(std::abs(static_cast<long>(start)));
  if (endAt > text.size()) endAt = text.size();
  if (endAt < pattern.size()) return 0;
  // The decrement happens after the comparison, so the unsigned s reaches 0 in the body and the
  // loop then ends. With endAt 5 and a one-byte pattern, s runs from 4 down to 0.
  for (std::size_t s = endAt - pattern.size() + 1; s-- > 0;) {
    std::size_t i = 0;
    for (; i < pattern.size(); ++i) {
      char p = pattern[i];
      if (p == '?') continue;
      char t = text[s + i];
      if (ignoreCase
              ? FoldCase(static_cast<unsigned char>(p)) != FoldCase(static_cast<unsigned char>(t))
              : p != t)
        break;
    }
    if (i == pattern.size()) return static_cast<int>(s) + 1;
  }
  return 0;
}

void FetchBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                  std::string& result, int& from) {
  result.clear();
  // One past the end is accepted because that is where from stands after a match that closes the
  // text.
  if (from < 1 || static_cast<std::size_t>(from) > text.size() + 1) {
    from = 0;
    return;
  }
  std::size_t begin = text.find(startMarker, static_cast<std::size_t>(from) - 1);
  if (begin == std::string_view::npos) {
    from = 0;
    return;
  }
  begin += startMarker.size();
  std::size_t stop = text.find(endMarker, begin);
  if (stop == std::string_view::npos) {
    from = 0;
    return;
  }
  result.assign(text.substr(begin, stop - begin));
  // In "[x][y]" with markers "[" and "]", from goes 1 -> 4 -> 7, yielding "x" and "y"; the third
  // call finds nothing and sets 0.
  from = static_cast<int>(stop + endMarker.size()) + 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && EqualFolded(a.data(), b.data(), a.size());
}

std::string FileURLOfPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  url.reserve(url.size() + path.size());
  // The unsigned type keeps c >> 4 within 0..15 for bytes above 127: 0xC3 becomes "%C3".
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace vm
