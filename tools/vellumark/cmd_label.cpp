// vellumark label BOOK POSITION [END]: the label of the place a position belongs to.
#include <cstdio>
#include <string>
#include <vector>

#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Turns one or two numbers into the label of a place and prints its short and full form. The
// handler runs inside RunReaderCommand and reports bad arguments by throwing EUsage. For a set it
// first finds the volume that holds the position, then asks that volume in its own numbering.
extern const Command kLabel;

int RunLabel(ParsedArgs& args) {
  return RunReaderCommand(kLabel, args, [](IBookReader& reader, ParsedArgs& parsed) {
    const std::vector<std::string>& w = parsed.words;
    std::int32_t position = 0, end = 0;
    if (w.empty() || w.size() > 2 || !ParseNumberArgument(w[0], position) ||
        (w.size() == 2 && !ParseNumberArgument(w[1], end)))
      throw EUsage{"expected POSITION [END]"};
    if (w.size() == 1) end = position;
    // A set's label is its volume's, of the volume's own positions.
    std::int32_t local = position;
    auto* book = dynamic_cast<TBookReader*>(&reader);
    if (!book) {
      if (position < 0 || reader.PageOfPosition(position) >= reader.GetBlockCount()) {
        std::fprintf(stderr, "vellumark: the book has no position %d\n", position);
        return kExitFailure;
      }
      book = &BookAtPosition(reader, local);
    }
    TSRLinkInfo info = book->GetLocationInfo(local, end - (position - local));
    // position - local is the volume's offset in the set, so end moves by the same amount:
    // position 5010 with local 10 turns end 5012 into 12. For a single book the offset is 0.
    PrintLine("short: " + info.ShortLabel);
    PrintLine("label: " + info.Label);
    return kExitOk;
  });
}

const Command kLabel{
    "label",
    "show the location label of a text position",
    "[BOOK] POSITION [END]",
    "Prints two lines, \"short: SHORT\" and \"label: LABEL\": the short and the full (HTML) label\n"
    "of the place POSITION to END (END = POSITION unless given) belongs to: the scripture\n"
    "range for Bibles and commentaries, the day and reading for date-indexed books, else the\n"
    "contents title or path.",
    {},
    ogBook,
    {},
    RunLabel};

}  // namespace

VM_REGISTER_COMMAND(kLabel);

}  // namespace vm::cli
