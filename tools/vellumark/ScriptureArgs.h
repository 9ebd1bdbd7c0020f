// Argument helpers shared by the scripture commands (ref, refs, format, book-name, verses).
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// Splits args into options and positional words. An option named in withValue takes the next
// argument (or "--name=value"); flags are stored with an empty value. Unknown options and
// missing values give an error message in `error`.
struct ParsedArgs {
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> words;
  std::string error;
  const std::string* Get(const std::string& name) const;
};
ParsedArgs SplitArgs(const std::vector<std::string>& args,
                     const std::vector<std::string>& withValue,
                     const std::vector<std::string>& flags);

}  // namespace vm::cli
