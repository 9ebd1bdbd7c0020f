#include "vellumark/Commands.h"

#include <algorithm>
#include <cstdio>

namespace vm::cli {

namespace {
std::vector<Command>& Table() {
  static std::vector<Command> table;
  return table;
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

const Command* FindCommand(std::string_view name) {
  for (const Command& c : AllCommands())
    if (name == c.name) return &c;
  return nullptr;
}

int UsageError(const Command& command, const std::string& message) {
  std::fprintf(stderr, "vellumark %s: %s\nTry 'vellumark %s --help'.\n", command.name,
               message.c_str(), command.name);
  return kExitUsage;
}

}  // namespace vm::cli
