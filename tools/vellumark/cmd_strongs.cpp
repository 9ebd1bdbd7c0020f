// vellumark strongs BOOK NUMBER: the positions of a Strong's number.
#include <cstdio>

#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Looks up one Strong's number in the opened book and prints the positions found. The function is
// declared ahead of the table that stores it, and its body follows because it hands that table to
// RunReaderCommand.
int RunStrongs(ParsedArgs& args);

const Command kStrongs{
    "strongs",
    "list the positions of a Strong's number in a book",
    "[BOOK] NUMBER",
    "Prints the positions of NUMBER (H430, G3056a: a suffix letter matches that suffix and the\n"
    "ones after it), one per line.",
    {},
    ogBook | ogPager,
    {{"vellumark strongs Library/kjv.hbp H430", ""}},
    RunStrongs};

int RunStrongs(ParsedArgs& args) {
  return RunReaderCommand(kStrongs, args, [](IBookReader& reader, ParsedArgs& parsed) {
    if (parsed.words.size() != 1) throw EUsage{"expected BOOK and NUMBER"};
    std::vector<std::int32_t> positions;
    reader.FindStrongsPositions(parsed.words[0], positions);
    // A number with no positions prints nothing and still ends with kExitOk.
    for (std::int32_t p : positions) std::printf("%d\n", p);
    return kExitOk;
  });
}

}  // namespace

VM_REGISTER_COMMAND(kStrongs);

}  // namespace vm::cli
