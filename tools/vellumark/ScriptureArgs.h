// Argument helpers shared by the scripture commands (ref, refs, format, book-name, verses).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/scripture/BibleRefs.h"
#include "common/scripture/BibleUtils.h"

namespace vm::cli {

// Joins words with single blanks and converts the result from UTF-8 to Windows-1252, the
// encoding the reference parser reads.
std::string JoinAsWindows1252(const std::vector<std::string>& words);

// A reference argument: hexadecimal ("0x2B0310") or a reference text ("John 3:16", read by
// StrToVerseRef). Empty when it is neither.
std::optional<TVerseRef> ParseRefArgument(const std::string& arg);

// "%06X" of a reference.
std::string HexRef(TVerseRef ref);

// One reference of a typed list, at its place in the text.
struct TTypedMatch {
  std::size_t Offset = 0;  // byte offset and length of the match in the text given
  std::size_t Length = 0;
  TVerseRef StartRef = 0;
  TVerseRef EndRef = 0;
  bool Reversed = false;  // the text names a range that ends before it starts ("John 3:18-16")
};

// Every reference of text as ScanBibleRefs finds them, the book that begins each reference read
// with the typed reading (TypedRefText: "John3:16", "1Cor13:4", "song 5", "The Revelation 1"),
// so that "John3:16 Rom8:28; 9" gives John 3:16, Romans 8:28 and Romans 9. With gluedOnly only a
// name that runs into its number ("John3:16") is read so; other words keep the parser's reading
// of running text. Offsets and lengths are bytes of text.
std::vector<TTypedMatch> ScanTypedRefs(std::string_view text, TRefParseOptions options,
                                       TVerseRef defaultRef, bool gluedOnly);

// The running-text reading of text (ScanRunningText), a name that runs into its number read as
// typed first ("John3:16"), a reversed range marked as ScanTypedRefs marks it; offsets in text.
std::vector<TTypedMatch> ScanGluedRunningText(std::string_view text, TVerseRef defaultRef);

}  // namespace vm::cli
