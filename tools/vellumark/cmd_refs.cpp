// vellumark refs: list every scripture reference in a text.
#include <cstdio>
#include <cstdlib>

#include "common/scripture/BibleRefs.h"
#include "common/util/Encodings.h"
#include "vellumark/Commands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {
namespace {

extern const Command kRefs;

int RunRefs(const std::vector<std::string>& args) {
  ParsedArgs parsed = SplitArgs(args, {"--options", "--default"}, {});
  if (!parsed.error.empty()) return UsageError(kRefs, parsed.error);
  if (parsed.words.empty()) return UsageError(kRefs, "missing TEXT");
  TRefParseOptions options = 0;
  if (const std::string* o = parsed.Get("--options")) {
    char* end = nullptr;
    unsigned long value = std::strtoul(o->c_str(), &end, 16);
    if (o->empty() || *end != '\0' || value > 0xFFFF)
      return UsageError(kRefs, "--options needs a hexadecimal value up to FFFF");
    options = TRefParseOptions(value);
  }
  TVerseRef defaultRef = NullVerseRef;
  if (const std::string* d = parsed.Get("--default")) {
    auto r = ParseRefArgument(*d);
    if (!r) return UsageError(kRefs, "cannot read the reference '" + *d + "'");
    defaultRef = *r;
  }
  std::string text = JoinAsWindows1252(parsed.words);
  for (const TRefMatch& m : ScanBibleRefs(text, options, defaultRef)) {
    std::string shown = Windows1252ToUtf8(FormatVerseRange({m.StartRef, m.EndRef}, bnsFull));
    std::printf("%zu\t%zu\t%s\t%s\t%s\n", m.Offset, m.Length, HexRef(m.StartRef).c_str(),
                HexRef(m.EndRef).c_str(), shown.c_str());
  }
  return kExitOk;
}

const Command kRefs = {
    "refs", "list the scripture references in a text",
    "usage: vellumark refs [--options HEX] [--default REF] TEXT...\n"
    "\n"
    "Finds every reference in TEXT (the words joined with blanks, as Windows-1252) by calling\n"
    "the parser again after each match with the same state, so that lists such as\n"
    "\"John 3:16, 18; 4\" continue. Prints one line per reference:\n"
    "OFFSET<TAB>LENGTH<TAB>START<TAB>END<TAB>TEXT (byte offset and length of the match,\n"
    "start and end as six hex digits, the range in full names).\n"
    "\n"
    "  --options HEX   parser option bits (default 0): 1 relative, 2 no bare decimals,\n"
    "                  4 space only, 10 book ranges, 20 anchored, 40 chapter words,\n"
    "                  80 lower-case books, 100 strict, 200 drop common words\n"
    "  --default REF   the context reference (hexadecimal or a reference text)\n",
    RunRefs};
VM_REGISTER_COMMAND(kRefs);

}  // namespace
}  // namespace vm::cli
