// The BOOK argument of the reading commands (page, show, and the others that read a book), and a
// book opened for reading with its page assembler.
//
// BOOK is one of: a package path (a word ending ".hbp"); --library DIR --book PUB-BOOK, looked
// up in the library folder DIR as the reader loads its library; or neither: the book named by
// [General] BookID of "vellumark-reader.ini" in Library/ beside the program.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/reading/PageAssembly.h"
#include "common/reading/ReaderState.h"
#include "common/reading/Readers.h"
#include "common/util/BookTypes.h"
#include "vellumark/Commands.h"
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

// A book open for reading: the reader and, beside it, a page assembler with its own state and
// word scanner, set up as the reader sets up its own (base tag, style link prefix, note picture
// under the program folder). Opening failures (EFileAccessError, EBookReadError) propagate.
struct TReadingBook {
  explicit TReadingBook(const TBookArgument& book);
  TReadingBook(const TReadingBook&) = delete;
  TReadingBook& operator=(const TReadingBook&) = delete;

  TBookReader Reader;
  std::unique_ptr<TWordScanner> Scanner;
  std::shared_ptr<TBookReaderState> State = std::make_shared<TBookReaderState>();
  std::unique_ptr<TPageAssembler> Pages;
};

// The arguments of a reading command: the given flags, BOOK and a REFERENCE of one or more
// words. Returns -1 when all are there; otherwise the message is printed and the result is the
// exit code (kExitUsage, or kExitFailure when loading the library failed).
int ParseBookAndRange(const Command& command, const std::vector<std::string>& args,
                      const std::vector<std::string>& flags, ParsedArgs& parsed,
                      TBookArgument& book, TBibleRange& range);

// The scripture range a REFERENCE of several words names ("John 3:16-18", "Ps 23", "0x2B0310");
// false when it names none.
bool ParseRangeArgument(const std::vector<std::string>& words, TBibleRange& range);

}  // namespace vm::cli
