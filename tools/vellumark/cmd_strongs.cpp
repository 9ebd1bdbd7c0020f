// vellumark strongs BOOK NUMBER: the positions of a Strong's number.
#include <cstdio>

#include "common/reading/Readers.h"
#include "vellumark/Commands.h"

namespace vm::cli {
namespace {

int RunStrongs(const std::vector<std::string>& args);

const Command kStrongs{
    "strongs", "list the positions of a Strong's number in a book",
    "usage: vellumark strongs BOOK NUMBER\n"
    "\n"
    "Prints the positions of NUMBER (H430, G3056a: a suffix letter matches\n"
    "that suffix and the ones after it), one per line. BOOK is a package path.\n",
    RunStrongs};

int RunStrongs(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError(kStrongs, "expected BOOK and NUMBER");
  TBookReader reader;
  reader.Open(args[0], GetFileOpener(), {0, 0});
  std::vector<std::int32_t> positions;
  reader.FindStrongsPositions(args[1], positions);
  for (std::int32_t p : positions) std::printf("%d\n", p);
  return kExitOk;
}

}  // namespace

VM_REGISTER_COMMAND(kStrongs);

}  // namespace vm::cli
