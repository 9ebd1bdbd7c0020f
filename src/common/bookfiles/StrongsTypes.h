// Strong's numbers written in book text: "&lt;G25&gt;", "(H0430)", "[G3056a]".
#pragma once

#include <cstdint>
#include <string>

#include "common/scripture/BibleUtils.h"

namespace vm {

// Filled by the word scanner's Strong's detector.
struct TStrongsRef {
  const char* MatchStart = nullptr;  // the whole delimited text
  std::int32_t MatchLen = 0;
  std::int32_t DelimiterIndex = 0;     // 0..2, into kStrongsDelimiters
  std::string Number;                  // "G25", "H430", "G3056a"
  const char* PrevMatchEnd = nullptr;  // MatchStart + MatchLen of the previous match
  TVerseRef ContextRef = 0;            // the scanner's BibleRef SavedStart at the attempt
};

struct TStrongsDelimiterPair {
  const char* Open;
  const char* Close;
};

// The delimiter pairs, in order.
inline constexpr TStrongsDelimiterPair kStrongsDelimiters[3] = {
    {"&lt;", "&gt;"}, {"(", ")"}, {"[", "]"}};

}  // namespace vm
