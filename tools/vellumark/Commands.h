// The command table of the vellumark tool. Each command lives in a cmd_*.cpp file of its own and
// registers itself with a static VM_REGISTER_COMMAND.
#pragma once

#include <string>
#include <vector>

namespace vm::cli {

// Exit codes: 0 success, 1 failure of the operation, 2 usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Command {
  const char* name;                                  // "ref"
  const char* summary;                               // one line for `vellumark --help`
  const char* usage;                                 // full text for `vellumark ref --help`
  int (*run)(const std::vector<std::string>& args);  // args after the command name
};

// Adds a command to the table; called from static initialisers.
bool RegisterCommand(const Command& command);

// All commands, sorted by name.
const std::vector<Command>& AllCommands();

// Prints "vellumark: MESSAGE" and the command's usage to stderr; returns kExitUsage.
int UsageError(const Command& command, const std::string& message);

}  // namespace vm::cli

#define VM_CLI_CONCAT2(a, b) a##b
#define VM_CLI_CONCAT(a, b) VM_CLI_CONCAT2(a, b)
#define VM_REGISTER_COMMAND(...)                                  \
  static const bool VM_CLI_CONCAT(vm_cli_registered_, __LINE__) = \
      ::vm::cli::RegisterCommand(__VA_ARGS__)
