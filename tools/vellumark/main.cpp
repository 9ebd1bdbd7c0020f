// vellumark: the command-line companion of the reader.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Version.h"
#include "app/BookReading/SetReaders.h"
#include "vellumark/CommandLine.h"
#include "vellumark/Commands.h"
#include "vellumark/TerminalOutput.h"

// Runs one subcommand and returns its exit status. Requests for help or the version are answered
// first; otherwise the command is looked up by name, the remaining arguments are parsed, a pager
// is started if the command allows one, and its run function is called. An unknown name or a parse
// error returns before the pager is considered.
int main(int argc, char** argv) {
  using namespace vm::cli;
  if (argc < 2) {
    std::fputs("vellumark: missing COMMAND\nTry 'vellumark --help'.\n", stderr);
    return kExitUsage;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    // Only the bare word takes a command name: "help words" shows the help of that command,
    // "--help words" the general one.
    if (name == "help" && argc > 2) {
      const Command* command = FindCommand(argv[2]);
      if (!command) {
        std::fprintf(stderr, "vellumark help: unknown command '%s'\nTry 'vellumark --help'.\n",
                     argv[2]);
        return kExitUsage;
      }
      std::fputs(CommandHelp(*command).c_str(), stdout);
      return kExitOk;
    }
    std::fputs(OverviewHelp().c_str(), stdout);
    return kExitOk;
  }
  if (name == "--version") {
    std::printf("vellumark %s\n", VM_VERSION);
    return kExitOk;
  }
  const Command* command = FindCommand(name);
  if (!command) {
    // A lone "-" is reported as a command, not as an option.
    if (name.size() > 1 && name[0] == '-')
      std::fprintf(stderr, "vellumark: unknown option '%s'\n", name.c_str());
    else
      std::fprintf(stderr, "vellumark: unknown command '%s'\n", name.c_str());
    std::fputs("Try 'vellumark --help'.\n", stderr);
    return kExitUsage;
  }
  ParsedArgs parsed;
  std::string error;
  switch (
      ParseCommandLine(*command, std::vector<std::string>(argv + 2, argv + argc), parsed, error)) {
    case TParseOutcome::Help:
      std::fputs(CommandHelp(*command).c_str(), stdout);
      return kExitOk;
    case TParseOutcome::Error:
      return UsageError(*command, error);
    case TParseOutcome::Run:
      break;
  }
  if (command->groups & ogPager) {
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    // The search for less is made only when stdout is a terminal. An empty result means no paging.
    std::string pager = PagerCommand(terminal, parsed.Get("--no-pager") != nullptr,
                                     std::getenv("PAGER"), terminal && InPath("less"));
    if (!pager.empty()) {
      int rows = 0, columns = 0;
      TerminalSize(rows, columns);
      StartPaging(pager, rows, columns);
    }
  }
  int status;
  try {
    status = command->run(parsed);
  } catch (const std::exception& e) {
    // Pushes out what the command has already printed, so that it comes before the error message.
    std::fflush(stdout);
    std::fprintf(stderr, "vellumark %s: %s\n", command->name, e.what());
    status = kExitFailure;
  }
  // Reached after success and failure alike, and also when no pager was started.
  FinishPaging();
  return status;
}
