// vellumark: the command-line companion of the reader.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Version.h"
#include "app/BookReading/SetReaders.h"
#include "vellumark/Commands.h"

namespace vm::cli {

namespace {
std::vector<Command>& Table() {
  static std::vector<Command> table;
  return table;
}

void PrintOverview(std::FILE* out) {
  std::fputs(
      "usage: vellumark COMMAND [ARGS...]\n       vellumark COMMAND --help\n"
      "       vellumark --version\n\n"
      "Looks up and renders scripture from the reader's books, lists the library, inspects and\n"
      "searches books, and compiles books from OSIS XML. BOOK, where a command takes one, is a\n"
      "package path (.hbp) or --library DIR --book PUB-BOOK; without it the book named by\n"
      "vellumark-reader.ini beside the program is used.\n\ncommands:\n",
      out);
  for (const Command& c : AllCommands()) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
}
}  // namespace

bool RegisterCommand(const Command& command) {
  Table().push_back(command);
  return true;
}

const std::vector<Command>& AllCommands() {
  auto& table = Table();
  std::sort(table.begin(), table.end(),
            [](const Command& a, const Command& b) { return std::string(a.name) < b.name; });
  return table;
}

int UsageError(const Command& command, const std::string& message) {
  std::fprintf(stderr, "vellumark %s: %s\n\n%s", command.name, message.c_str(), command.usage);
  return kExitUsage;
}

}  // namespace vm::cli

int main(int argc, char** argv) {
  using namespace vm::cli;
  if (argc < 2) {
    PrintOverview(stderr);
    return kExitUsage;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintOverview(stdout);
    return kExitOk;
  }
  if (name == "--version") {
    std::printf("vellumark %s\n", VM_VERSION);
    return kExitOk;
  }
  for (const Command& c : AllCommands()) {
    if (name != c.name) continue;
    std::vector<std::string> args(argv + 2, argv + argc);
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
      std::fputs(c.usage, stdout);
      return kExitOk;
    }
    try {
      return c.run(args);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vellumark %s: %s\n", c.name, e.what());
      return kExitFailure;
    }
  }
  std::fprintf(stderr, "vellumark: unknown command '%s'\n\n", name.c_str());
  PrintOverview(stderr);
  return kExitUsage;
}
