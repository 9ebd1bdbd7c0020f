// The UTF-8 filter of the OSIS importer: input read in pieces passes through it on its way to the
// parser, which refuses invalid UTF-8; it notes the place of each invalid sequence and replaces
// it, and keeps the place (line and column) of what it has passed on.
//
//   TUtf8Filter filter;
//   std::string_view bytes = filter.Filter(piece, last, [](const TUtf8Filter::TPlace& p) {});
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

// Valid UTF-8 passes through; each invalid sequence (a stray or overlong byte, a surrogate, a
// sequence cut short) is replaced by U+FFFD and its place noted. It also keeps the line and the
// column (in characters, from 1) of what it has passed on, and of the last "<" in it.
class TUtf8Filter {
 public:
  struct TPlace {
    std::uint64_t Line = 1, Column = 1;
  };

  // The bytes to parse for the next piece of input (last: nothing follows). Calls onInvalid
  // with the place of each invalid sequence.
  template <class F>
  std::string_view Filter(std::string_view input, bool last, F&& onInvalid) {
    std::string_view data = input;
    if (!carry_.empty()) {
      carry_.append(input);
      joined_.swap(carry_);
      carry_.clear();
      data = joined_;
    }
    std::size_t i = 0, copied = 0;
    bool repaired = false;
    std::size_t end = data.size();
    while (i < end) {
      const unsigned char c = static_cast<unsigned char>(data[i]);
      if (c < 0x80) {
        ++i;
        continue;
      }
      const std::size_t length = SequenceLength(data, i);
      if (length > 0) {
        i += length;
        continue;
      }
      if (!last && Truncated(data, i)) {  // completed by the next piece
        end = i;
        break;
      }
      if (!repaired) out_.clear();
      repaired = true;
      out_.append(data.substr(copied, i - copied));
      onInvalid(PlaceAt(out_, out_.size()));  // counted in what is passed on
      out_.append("\xEF\xBF\xBD");
      i += InvalidLength(data, i);
      copied = i;
    }
    if (end < data.size()) carry_.assign(data.substr(end));
    std::string_view result = data.substr(0, end);
    if (repaired) {
      out_.append(data.substr(copied, end - copied));
      result = out_;
    }
    Advance(result);
    return result;
  }

  // The place of the last "<" passed on (of the first byte when there was none).
  const TPlace& LastMarkupStart() const { return lastMarkup_; }

 private:
  static bool Continuation(std::string_view s, std::size_t i) {
    return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
  }
  // The length of the valid sequence at i, or 0.
  static std::size_t SequenceLength(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const unsigned char d = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
    if (c >= 0xC2 && c <= 0xDF) return Continuation(s, i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F)) return 0;
      return Continuation(s, i + 1) && Continuation(s, i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F)) return 0;
      return Continuation(s, i + 1) && Continuation(s, i + 2) && Continuation(s, i + 3) ? 4 : 0;
    }
    return 0;
  }
  // The bytes of the invalid sequence at i: its lead and the continuation bytes that could
  // still belong to it (the maximal subpart), at least one.
  static std::size_t InvalidLength(std::string_view s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const std::size_t want = c >= 0xF0 && c <= 0xF4   ? 4
                             : c >= 0xE0 && c <= 0xEF ? 3
                             : c >= 0xC2 && c <= 0xDF ? 2
                                                      : 1;
    std::size_t n = 1;
    while (n < want && Continuation(s, i + n)) {
      const unsigned char d = static_cast<unsigned char>(s[i + n]);
      if (n == 1 && ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) ||
                     (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F)))
        break;
      ++n;
    }
    return n;
  }
  // Whether the sequence at i is a valid beginning cut off by the end of s.
  static bool Truncated(std::string_view s, std::size_t i) {
    if (s.size() - i >= 4) return false;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0xC2 || c > 0xF4) return false;
    const std::size_t n = InvalidLength(s, i);
    return i + n == s.size();
  }
  static std::uint64_t Characters(std::string_view s) {
    std::uint64_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  }
  // The place of byte i of data, which follows what was passed on so far.
  TPlace PlaceAt(std::string_view data, std::size_t i) const {
    std::string_view before = data.substr(0, i);
    TPlace p = place_;
    const std::size_t nl = before.rfind('\n');
    p.Line += static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
    p.Column = nl == std::string_view::npos ? p.Column + Characters(before)
                                            : 1 + Characters(before.substr(nl + 1));
    return p;
  }
  void Advance(std::string_view passed) {
    const std::size_t lt = passed.rfind('<');
    if (lt != std::string_view::npos) lastMarkup_ = PlaceAt(passed, lt);
    place_ = PlaceAt(passed, passed.size());
  }

  TPlace place_, lastMarkup_;
  std::string carry_, joined_, out_;
};

}  // namespace vm
