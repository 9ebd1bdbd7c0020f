// The command table of the vellumark tool. Each command lives in a cmd_*.cpp file of its own and
// registers itself with a static VM_REGISTER_COMMAND. A command is one table: its name, its
// synopsis, its options with their help, its description and examples; the option parser, the
// --help text, the manual page and the shell completion are all made from it (docs/cli.md, "Adding
// a command").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm::cli {

// Exit codes: 0 success, 1 failure of the operation, 2 usage error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// One option of a command.
struct TOption {
  std::string_view Name;     // "--style"; a short alias may precede it: "-q,--quiet"
  std::string_view Value;    // the value's name ("STYLE", "DIR", "FILE"); empty for a flag
  std::string_view Help;     // one line for --help and the manual
  std::string_view Choices;  // "full|abbrev|short": the only values accepted; empty: any value
};

// Options several commands share, added to a command's own table by its Groups bits.
enum TOptionGroup : unsigned {
  ogBook = 1,   // --library DIR, --book NAME: the BOOK of the reading commands
  ogPager = 2,  // --no-pager
  ogColor = 4,  // --color=WHEN and its short form --no-color
};

struct TExample {
  std::string_view CommandLine;  // "vellumark ref jn 3:16"
  std::string_view Result;       // what it prints or does, one line; may be empty
};

// The arguments of one command line after parsing: the options given, in order (flags with an
// empty value; for an option given twice, the last value) and the other words.
struct ParsedArgs {
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> words;
  // The value of option `name` ("--style"), or nullptr when it was not given.
  const std::string* Get(std::string_view name) const;
};

struct Command {
  const char* name;         // "ref"
  const char* summary;      // one line for `vellumark --help`
  const char* synopsis;     // the arguments after the options, one form a line: "BOOK REFERENCE..."
  const char* description;  // paragraphs separated by blank lines; a line indented by two
                            // blanks is printed as it stands (a table, an example)
  std::vector<TOption> options;    // the command's own options, in help order
  unsigned groups = 0;             // TOptionGroup bits
  std::vector<TExample> examples;  // for --help and the manual's EXAMPLES
  int (*run)(ParsedArgs& args) = nullptr;
};

// Adds a command to the table; called from static initialisers. The command must outlive the
// process's use of the table (a namespace-scope constant).
bool RegisterCommand(const Command& command);

// All commands, sorted by name.
const std::vector<const Command*>& AllCommands();

// The command named `name`, or nullptr.
const Command* FindCommand(std::string_view name);

// Prints "vellumark NAME: MESSAGE" and "Try 'vellumark NAME --help'." to stderr; returns
// kExitUsage.
int UsageError(const Command& command, const std::string& message);

}  // namespace vm::cli

#define VM_CLI_CONCAT2(a, b) a##b
#define VM_CLI_CONCAT(a, b) VM_CLI_CONCAT2(a, b)
#define VM_REGISTER_COMMAND(...)                                  \
  static const bool VM_CLI_CONCAT(vm_cli_registered_, __LINE__) = \
      ::vm::cli::RegisterCommand(__VA_ARGS__)
