// vellumark book-name: look up a typed book name.
#include <cstdio>

#include "common/scripture/BibleUtils.h"
#include "vellumark/Commands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {
namespace {

// Declared ahead because RunBookName passes it to UsageError, while its definition needs the
// address of RunBookName.
extern const Command kBookName;

int RunBookName(const std::vector<std::string>& args) {
  ParsedArgs parsed = SplitArgs(args, {}, {"--partial"});
  if (!parsed.error.empty()) return UsageError(kBookName, parsed.error);
  if (parsed.words.empty()) return UsageError(kBookName, "missing NAME");
  int book = 0;
  // All words are joined first, so 1 Jn works as two arguments without quotes.
  if (LookupBookName(JoinAsWindows1252(parsed.words), book, parsed.Get("--partial") != nullptr))
    std::printf("true\t%d\n", book);
  else
    std::printf("false\n");
  // An unknown name is a valid answer too, so scripts must read the printed true or false, not the
  // exit code.
  return kExitOk;
}

const Command kBookName = {
    "book-name", "look up a typed book name (1 Jn -> 62)",
    "usage: vellumark book-name [--partial] NAME...\n"
    "\n"
    "Looks NAME up among the accepted book names and prints true<TAB>BOOK or false.\n"
    "BOOK is 1-84, 0 for a number word (\"first\"), 85 for a work outside the Bible.\n"
    "With --partial a prefix matches too, and a prefix too short to be sure gives the\n"
    "negated book (Phi -> -50).\n",
    RunBookName};
VM_REGISTER_COMMAND(kBookName);

}  // namespace
}  // namespace vm::cli
