// The frame of the reading commands that open one book (search, words, toc, topics, tours,
// dates, label): options, the BOOK argument, the reader, and the error handling.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/reading/ReaderIntf.h"
#include "common/reading/Readers.h"
#include "vellumark/Commands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {

// What a command's body is given: the open reader (a set reader for a volume of a set, positions
// and pages then the set's) and the arguments left after BOOK.
using TReaderCommandBody = std::function<int(IBookReader& reader, ParsedArgs& parsed)>;

// Resolves BOOK from the parsed arguments (the command has the ogBook options), opens its reader
// (OpenBookArgument) and runs body. Usage errors (EUsage, EReversedRange, a BOOK not found)
// return UsageError's kExitUsage; any other exception prints "vellumark: MESSAGE" to stderr and
// returns kExitFailure.
int RunReaderCommand(const Command& command, ParsedArgs& parsed, const TReaderCommandBody& body);

struct TBookArgument;
// RunReaderCommand for a body that also needs the resolved BOOK (its package names the user's
// files of the book).
using TBookCommandBody =
    std::function<int(IBookReader& reader, ParsedArgs& parsed, const TBookArgument& book)>;
int RunBookCommand(const Command& command, ParsedArgs& parsed, const TBookCommandBody& body);

// The book reader that holds a position of reader: reader itself for a single book, the volume
// for a set, Position then becoming the volume's own. Asserts for a position beyond the set.
TBookReader& BookAtPosition(IBookReader& reader, std::int32_t& position);
// The same for a page.
TBookReader& BookOfPage(IBookReader& reader, std::int32_t& page);
// The same for a contents item.
TBookReader& BookOfTOCItem(IBookReader& reader, std::int32_t& item);
// The book reader a pointer into mapped data came from (a date or contents record).
TBookReader& BookOfPointer(IBookReader& reader, const void* p);
// Calls f with every book reader of reader (itself, or each volume of a set) and the set's
// position of the book's position 0.
void ForEachBook(IBookReader& reader,
                 const std::function<void(TBookReader& book, std::int32_t firstPosition)>& f);

// A whole decimal number ("-12" allowed) into value; false for anything else.
bool ParseNumberArgument(const std::string& text, std::int32_t& value);

// Thrown by a body for a usage error found after BOOK was resolved.
struct EUsage {
  std::string Message;
};

// Writes text and a line break to stdout.
void PrintLine(std::string_view text);

// The text every unit's anchor starts with in a page: kUnitAnchorStart + position + "\"></a>".
inline constexpr std::string_view kUnitAnchorStart = "<a name=\"essm\" id=\"es";
// The first place of pattern in text at or after from; npos when there is none.
std::size_t FindInText(std::string_view text, std::string_view pattern, std::size_t from);
// Where the HTML of the unit at position starts in block (after its anchor), npos when the block
// does not hold its anchor. Anchors stand in position order: the search looks at searchFrom (where
// the unit before usually ended) first, then on from there, then from the block's start.
std::size_t FindUnitStart(std::string_view block, std::size_t searchFrom, std::int32_t position);

}  // namespace vm::cli
