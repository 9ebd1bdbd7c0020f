// The BOOK and REFERENCE arguments of the reading commands (page, show, toc, search, ...).
//
// BOOK is one of: a package path (a word ending ".hbp"); --library DIR --book PUB-BOOK, looked
// up in the library folder DIR as the reader loads its library; or neither: the book named by
// [General] BookID of "vellumark-reader.ini" in Library/ beside the program.
#pragma once

#include <string>
#include <vector>

#include "common/scripture/BibleUtils.h"
#include "common/util/BookTypes.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {

// The option names that take a value for BOOK, to pass to SplitArgs.
inline const std::vector<std::string> kBookOptions = {"--library", "--book"};

struct TBookArgument {
  std::string FileName;  // the package path
  TBookID BookID{0, 0};  // {0, 0}: the book's own identifier
};

// Resolves BOOK from parsed arguments: takes a first word ending ".hbp" out of parsed.words, or
// uses --library/--book, or the configuration beside the program. False with a message in error
// when the book cannot be found (the message names what was looked for).
bool ResolveBookArgument(ParsedArgs& parsed, TBookArgument& book, std::string& error);

// The scripture range a REFERENCE of several words names ("John 3:16-18", "Ps 23", "0x2B0310");
// false when it names none.
bool ParseRangeArgument(const std::vector<std::string>& words, TBibleRange& range);

}  // namespace vm::cli
