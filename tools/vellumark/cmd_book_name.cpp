// vellumark book-name: look up a typed book name.
#include <cstdio>

#include "common/scripture/BibleUtils.h"
#include "vellumark/Commands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {
namespace {

// Declared ahead because RunBookName reports usage errors with kBookName, which in turn points to
// RunBookName.
extern const Command kBookName;

int RunBookName(ParsedArgs& parsed) {
  if (parsed.words.empty()) return UsageError(kBookName, "missing NAME");
  int book = 0;
  // The words are joined first, so 1 Jn reads the same quoted or not. book is printed only when
  // the lookup succeeds.
  if (LookupBookName(JoinAsWindows1252(parsed.words), book, parsed.Get("--partial") != nullptr))
    std::printf("true\t%d\n", book);
  else
    std::printf("false\n");
  // A name that is not found is an answer too and exits with kExitOk; scripts must read the first
  // field.
  return kExitOk;
}

const Command kBookName = {
    "book-name",
    "look up a typed book name (1 Jn -> 62)",
    "NAME...",
    "Looks NAME up among the accepted book names and prints true<TAB>BOOK or false.\n"
    "BOOK is 1-84, 0 for a number word (\"first\"), 85 for a work outside the Bible.",
    {{"--partial", "",
      "a prefix matches too; one too short to be sure gives the negated book "
      "(Phi -> -50)",
      ""}},
    0,
    {{"vellumark book-name 1 Jn", "true<TAB>62"}},
    RunBookName};
VM_REGISTER_COMMAND(kBookName);

}  // namespace
}  // namespace vm::cli
