// The option parser of the vellumark commands (CLI11 underneath) and the texts made from a
// command's table: its --help, the manual page and the bash completion.
#pragma once

#include <string>
#include <vector>

#include "vellumark/Commands.h"

namespace vm::cli {

// Every option a command accepts, in help order: its own, those of its groups, then -h/--help.
std::vector<TOption> CommandOptions(const Command& command);

enum class TParseOutcome { Run, Help, Error };

// Parses the arguments after the command's name by its table: options anywhere among the words
// ("--name VALUE" or "--name=VALUE"), "--" ends the options, "-" and "-3" are words. An unknown
// option, a missing value, a value outside the option's choices or a flag given a value is an
// Error with a one-line message; -h or --help gives Help.
TParseOutcome ParseCommandLine(const Command& command, const std::vector<std::string>& args,
                               ParsedArgs& parsed, std::string& error);

// The text `vellumark NAME --help` prints.
std::string CommandHelp(const Command& command);

// The text `vellumark --help` prints: the usage lines and one line per command.
std::string OverviewHelp();

// The whole manual page vellumark(1) in roff: every command with its options, the exit status,
// the environment, the files and examples.
std::string ManualPage(const std::string& version);

// The bash completion script: commands, each command's options, the values of options with
// choices, folders and files, and the book names of the library (asked of `vellumark books`).
std::string BashCompletion();

}  // namespace vm::cli
