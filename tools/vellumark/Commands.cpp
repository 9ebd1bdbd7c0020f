/*
 * Collects pointers to commands as their static initialisers register them and sorts the list by
 * name when it is next read, so registration order doesn't matter and a late registration only
 * costs another sort.
 */
#include "vellumark/Commands.h"

#include <algorithm>
#include <cstdio>

namespace vm::cli {

namespace {
// The registered commands; sorted by name on first use.
struct TTable {
  std::vector<const Command*> Commands;
  bool Sorted = false;
};
// The function-local static is built on the first call, so registering works in whatever order the
// files' static initialisers run.
TTable& Table() {
  static TTable table;
  return table;
}
}  // namespace

bool RegisterCommand(const Command& command) {
  Table().Commands.push_back(&command);
  Table().Sorted = false;
  return true;
}

const std::vector<const Command*>& AllCommands() {
  TTable& table = Table();
  if (!table.Sorted) {
    std::sort(table.Commands.begin(), table.Commands.end(), [](const Command* a, const Command* b) {
      // Compares characters; two bare pointers would compare addresses.
      return std::string_view(a->name) < b->name;
    });
    table.Sorted = true;
  }
  return table.Commands;
}

const Command* FindCommand(std::string_view name) {
  for (const Command* c : AllCommands())
    if (name == c->name) return c;
  return nullptr;
}

int UsageError(const Command& command, const std::string& message) {
  std::fprintf(stderr, "vellumark %s: %s\nTry 'vellumark %s --help'.\n", command.name,
               message.c_str(), command.name);
  return kExitUsage;
}

}  // namespace vm::cli
