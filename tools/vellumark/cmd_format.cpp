// vellumark format: print a packed reference or range as text.
#include <cstdio>

#include "common/scripture/BibleUtils.h"
#include "vellumark/Commands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {
namespace {

extern const Command kFormat;

int RunFormat(ParsedArgs& parsed) {
  // The upper limit also keeps the loop below inside the two elements of refs.
  if (parsed.words.empty() || parsed.words.size() > 2)
    return UsageError(kFormat, "expected START [END]");
  TBookNameStyle style = bnsFull;
  if (const std::string* s = parsed.Get("--style")) {
    // The last branch takes every value other than "full" and "abbrev".
    if (*s == "full")
      style = bnsFull;
    else if (*s == "abbrev")
      style = bnsAbbrev;
    else
      style = bnsShort;
  }
  bool omitBook = parsed.Get("--omit-book") != nullptr;
  TVerseRef refs[2] = {0, 0};
  for (std::size_t i = 0; i < parsed.words.size(); ++i) {
    auto r = ParseRefArgument(parsed.words[i]);
    if (!r) return UsageError(kFormat, "cannot read the reference '" + parsed.words[i] + "'");
    int book = RefBook(*r);
    // The start must name a book, while the end may have book 0. In 0x2B0310 the book is 0x2B,
    // which is 43 (John), the chapter 3 and the verse 0x10, which is 16. 0x550101 has book 85 and
    // is refused in either place.
    if (book > kBookCount || (i == 0 && book == 0))
      return UsageError(kFormat, "'" + parsed.words[i] + "' names no book of 1-84");
    refs[i] = *r;
  }
  // The number of words makes the choice, not the value of refs[1]: an end given as 0x000000 still
  // counts as a range.
  std::string text = parsed.words.size() == 2
                         ? FormatVerseRange({refs[0], refs[1]}, style, omitBook)
                         : FormatVerseRef(refs[0], style, omitBook);
  std::printf("%s\n", text.c_str());
  return kExitOk;
}

const Command kFormat = {
    "format",
    "print a reference or range as text (0x2B0310 -> John 3:16)",
    "START [END]",
    "Prints START, or the range START-END, in the given name style.\n"
    "START and END are hexadecimal (0x2B0310) or reference texts.",
    {{"--style", "STYLE", "the book names: full (the default), abbrev or short",
      "full|abbrev|short"},
     {"--omit-book", "", "leave the book name out", ""}},
    0,
    {{"vellumark format 0x2B0310 0x2B0312", "John 3:16-18"},
     {"vellumark format --style short 0x510103", "Ps151 1:3"}},
    RunFormat};
VM_REGISTER_COMMAND(kFormat);

}  // namespace
}  // namespace vm::cli
