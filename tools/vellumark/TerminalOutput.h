// What the terminal gets: colour and the pager. The choices are pure functions of the facts
// (docs/cli.md, "Colour and the pager"); StartPaging and FinishPaging apply the pager's.
#pragma once

#include <string>

#include "vellumark/Commands.h"

namespace vm::cli {

enum class TColorWhen { Auto, Always, Never };

// --color=WHEN (auto unless given); --no-color is never.
TColorWhen ColorOption(const ParsedArgs& args);

// Whether to colour: always and never as they say; auto when the output is a terminal, NO_COLOR
// is unset or empty and TERM is set and not "dumb". noColor and term are the variables' values,
// nullptr when unset.
bool ColorWanted(TColorWhen when, bool terminal, const char* noColor, const char* term);

// The pager to run (by /bin/sh), "" for none: none unless the output is a terminal and
// --no-pager was not given; then PAGER when set ("" and "cat" mean none), else "less -FRX" when
// less is installed.
std::string PagerCommand(bool terminal, bool noPager, const char* pager, bool lessInstalled);

// Whether an executable `name` lies in a folder of PATH.
bool InPath(const std::string& name);

// From here on stdout holds its output until it needs more than rows - 1 lines of columns
// characters; then it starts `command` with LESS=FRX when LESS is unset, hands it what was held
// and everything after. When the pager ends before the output does, the process exits with 0.
void StartPaging(const std::string& command, int rows, int columns);

// Writes what stdout still holds to the terminal, or closes the pager's input and waits for it.
// Does nothing unless StartPaging was called.
void FinishPaging();

// The terminal's size: rows and columns of stdout's terminal, else LINES and COLUMNS, else 24
// and 80.
void TerminalSize(int& rows, int& columns);

}  // namespace vm::cli
