#include "vellumark/ScriptureArgs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "common/scripture/BibleRefs.h"
#include "common/scripture/RunningTextRefs.h"
#include "common/scripture/TypedRefs.h"
#include "common/util/Encodings.h"

namespace vm::cli {

std::string JoinAsWindows1252(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& w : words) {
    if (!joined.empty()) joined.push_back(' ');
    joined += w;
  }
  return Utf8ToWindows1252(joined);
}

std::optional<TVerseRef> ParseRefArgument(const std::string& arg) {
  if (arg.size() > 2 && arg[0] == '0' && (arg[1] == 'x' || arg[1] == 'X')) {
    if (arg.size() > 10) return std::nullopt;
    TVerseRef value = 0;
    for (std::size_t i = 2; i < arg.size(); ++i) {
      char c = arg[i];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + TVerseRef(digit);
    }
    return value;
  }
  TVerseRef ref = StrToVerseRef(Utf8ToWindows1252(arg));
  if (ref == NullVerseRef) return std::nullopt;
  return ref;
}

std::string HexRef(TVerseRef ref) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", ref);
  return buf;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether text begins with a word of letters (after a numeral 1-4) that runs into a digit:
// "John3:16", "1Cor13:4".
bool BeginsGlued(std::string_view text) {
  std::size_t p = 0;
  if (p < text.size() && text[p] >= '1' && text[p] <= '4') ++p;
  std::size_t letters = p;
  while (p < text.size() && (IsLetter(text[p]) || text[p] == '.')) ++p;
  return p > letters && p < text.size() && IsDigit(text[p]);
}

// Whether a match's text holds a range mark: "-", an en or em dash, "through" or "thru".
bool HasRangeMark(std::string_view match) {
  if (match.find_first_of("-\x96\x97") != std::string_view::npos) return true;
  std::string lower;
  for (char c : match) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("through") != std::string::npos || lower.find("thru") != std::string::npos;
}

}  // namespace

std::vector<TTypedMatch> ScanTypedRefs(std::string_view text, TRefParseOptions options,
                                       TVerseRef defaultRef, bool gluedOnly) {
  std::vector<TTypedMatch> found;
  std::string buffer(text);
  // origin[i]: the byte of text that byte i of buffer stands for (the size at the end).
  std::vector<std::size_t> origin(buffer.size() + 1);
  for (std::size_t i = 0; i < origin.size(); ++i) origin[i] = i;
  TBibleRef ref;
  ref.StartRef = defaultRef;
  std::size_t start = 0;
  while (start < buffer.size()) {
    std::string_view rest = std::string_view(buffer).substr(start);
    if (!gluedOnly || BeginsGlued(rest)) {
      std::string typed = TypedRefText(rest);
      if (typed != rest) {
        // Only the bytes between the common head and tail changed.
        std::size_t head = 0, tail = 0;
        while (head < typed.size() && head < rest.size() && typed[head] == rest[head]) ++head;
        while (tail + head < typed.size() && tail + head < rest.size() &&
               typed[typed.size() - 1 - tail] == rest[rest.size() - 1 - tail])
          ++tail;
        const std::size_t matchOffset =
            ref.MatchStart ? std::size_t(ref.MatchStart - buffer.data()) : 0;
        const std::size_t from = start + head, oldEnd = start + rest.size() - tail;
        const std::size_t newSize = typed.size() - head - tail;
        std::vector<std::size_t> inserted(newSize, origin[from]);
        origin.erase(origin.begin() + std::ptrdiff_t(from), origin.begin() + std::ptrdiff_t(oldEnd));
        origin.insert(origin.begin() + std::ptrdiff_t(from), inserted.begin(), inserted.end());
        buffer = buffer.substr(0, start) + typed;
        if (ref.MatchStart) ref.MatchStart = buffer.data() + matchOffset;
      }
    }
    std::size_t next;
    if (ParseBibleRef(buffer, start, ref, options)) {
      const std::size_t offset = std::size_t(ref.MatchStart - buffer.data());
      const std::size_t end = offset + std::size_t(ref.MatchLen);
      TTypedMatch match{origin[offset], origin[end] - origin[offset], ref.StartRef, ref.EndRef};
      match.Reversed = ref.EndRef != 0
                           ? ref.EndRef < ref.StartRef
                           : HasRangeMark(std::string_view(buffer).substr(offset, end - offset));
      found.push_back(match);
      next = end;
      while (next < buffer.size() && (buffer[next] == ' ' || buffer[next] == '\t' ||
                                      buffer[next] == '\n' || buffer[next] == '\r'))
        ++next;
    } else {
      next = std::size_t(ref.MatchStart - buffer.data());
    }
    start = next > start ? next : start + 1;
  }
  return found;
}

std::vector<TTypedMatch> ScanGluedRunningText(std::string_view text, TVerseRef defaultRef) {
  std::vector<TTypedMatch> found;
  for (const TRefMatch& m : ScanRunningText(text, defaultRef)) {
    TTypedMatch match{m.Offset, m.Length, m.StartRef, m.EndRef};
    match.Reversed = m.EndRef != 0 ? m.EndRef < m.StartRef
                                   : HasRangeMark(text.substr(m.Offset, m.Length));
    found.push_back(match);
  }
  return found;
}

}  // namespace vm::cli
