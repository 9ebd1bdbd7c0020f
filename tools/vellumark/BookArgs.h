// The BOOK and REFERENCE arguments of the reading commands (page, show, toc, search, ...).
//
// BOOK is one of: a package path (a word ending ".hbp"); --book NAME (PUB-BOOK, short name or
// title; BooksNamed) in the library folder of --library DIR, else Library/ beside the program,
// loaded as the reader loads its library; or neither: the book named by [General] BookID of
// "vellumark-reader.ini" beside the program, in Library/ beside it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/reading/ReaderIntf.h"
#include "common/scripture/BibleUtils.h"
#include "common/util/BookTypes.h"
#include "vellumark/Commands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {

struct TBookArgument {
  std::string FileName;  // the package path
  TBookID BookID{0, 0};  // {0, 0}: the book's own identifier
  // For a volume of a set: the set reader over all its volumes, as the reader window opens it.
  std::shared_ptr<IBookReader> SetReader;
};

// Resolves BOOK from parsed arguments: takes a first word ending ".hbp" out of parsed.words, or
// uses --library/--book, or the configuration beside the program. A volume of a set (a package
// in a library whose Sets folder lists it) resolves to the set. False with a message in error
// when the book cannot be found (the message names what was looked for); a set that cannot be
// opened raises its error.
bool ResolveBookArgument(ParsedArgs& parsed, TBookArgument& book, std::string& error);

// The reader of a resolved BOOK: its set reader, or a TBookReader opened on the package.
std::shared_ptr<IBookReader> OpenBookArgument(const TBookArgument& book);

// Thrown for a reference whose range ends before it starts ("John 3:18-16"): a usage error.
struct EReversedRange {
  std::string Message;
};

// The scripture range a REFERENCE of several words names ("John 3:16-18", "Ps 23", "John3:16",
// "0x2B0310"), its book read as typed; false when it names none. Throws EReversedRange.
bool ParseRangeArgument(const std::vector<std::string>& words, TBibleRange& range);

}  // namespace vm::cli
