// vellumark strongs BOOK NUMBER: the positions of a Strong's number.
#include <cstdio>

#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Looks up a Strong's number through the reader and prints each position found on its own line.
// The function is declared ahead here, since kStrongs stores it and its body refers back to
// kStrongs. BOOK is already taken out of parsed.words when the lambda runs, so the one word left
// is NUMBER.
int RunStrongs(const std::vector<std::string>& args);

const Command kStrongs{"strongs", "list the positions of a Strong's number in a book",
                       "usage: vellumark strongs BOOK NUMBER\n"
                       "\n"
                       "Prints the positions of NUMBER (H430, G3056a: a suffix letter matches\n"
                       "that suffix and the ones after it), one per line.\n" VM_CLI_BOOK_HELP,
                       RunStrongs};

int RunStrongs(const std::vector<std::string>& args) {
  return RunReaderCommand(kStrongs, args, {}, {}, [](IBookReader& reader, ParsedArgs& parsed) {
    if (parsed.words.size() != 1) throw EUsage{"expected BOOK and NUMBER"};
    std::vector<std::int32_t> positions;
    reader.FindStrongsPositions(parsed.words[0], positions);
    // With no positions found nothing is printed, and the exit code is still kExitOk.
    for (std::int32_t p : positions) std::printf("%d\n", p);
    return kExitOk;
  });
}

}  // namespace

VM_REGISTER_COMMAND(kStrongs);

}  // namespace vm::cli
