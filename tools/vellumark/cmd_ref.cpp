// vellumark ref: read a typed scripture reference.
#include <cstdio>

#include "common/scripture/TypedRefs.h"
#include "vellumark/Commands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {
namespace {

// Reads the words of the command line as one typed reference and prints it packed and in full. The
// default is settled first, so an unreadable one ends the run before the text is parsed. The table
// is declared ahead because RunRef names it in its usage errors, while the table itself holds
// RunRef.
extern const Command kRef;

int RunRef(ParsedArgs& parsed) {
  if (parsed.words.empty()) return UsageError(kRef, "missing TEXT");
  // Stays null without --default, so the parser then has no context reference to fill gaps from.
  TVerseRef defaultRef = NullVerseRef;
  if (const std::string* d = parsed.Get("--default")) {
    auto r = ParseRefArgument(*d);
    if (!r) return UsageError(kRef, "cannot read the reference '" + *d + "'");
    defaultRef = *r;
  }
  TVerseRef ref = TypedVerseRef(JoinAsWindows1252(parsed.words), defaultRef);
  // A result without a Bible book leaves the name field empty, yet the line is still printed with
  // kExitOk: callers must look at the output, not the exit code.
  std::string full = IsNotBibleBook(ref) ? "" : FormatVerseRef(ref, bnsFull);
  std::printf("%s\t%s\n", HexRef(ref).c_str(), full.c_str());
  return kExitOk;
}

const Command kRef = {
    "ref",
    "read a typed scripture reference (jn 3:16 -> 2B0310 John 3:16)",
    "TEXT...",
    "Reads TEXT (the words joined with blanks) as a typed reference, as the entry box does:\n"
    "a missing book, chapter or verse comes from REF, and a book name in any letter case or a\n"
    "full title (\"song 5\", \"The Revelation 1:1\", \"John3:16\") names its book. Prints\n"
    "HEX<TAB>FULL: the packed reference as six hex digits and its full name (000000 and nothing\n"
    "when no reference was found).",
    {{"--default", "REF",
      "the reference that supplies a missing part: hexadecimal (0x2B0101) or a "
      "reference text",
      ""}},
    0,
    {{"vellumark ref jn 3:16", "2B0310<TAB>John 3:16"},
     {"vellumark ref --default 0x2B0101 3:16", "2B0310<TAB>John 3:16"}},
    RunRef};
VM_REGISTER_COMMAND(kRef);

}  // namespace
}  // namespace vm::cli
