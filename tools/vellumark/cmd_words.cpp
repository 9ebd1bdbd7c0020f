// vellumark words BOOK POSITION: the words of one position as the word index numbers them.
#include <cstdio>
#include <string>
#include <vector>

#include "common/bookfiles/ParseUtils.h"
#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Prints the words of one text position with their numbers. RunWords finds the page of the
// position, goes from there to the book that holds it, cuts the position's text out of the page's
// block and passes it to NumberWords.
extern const Command kWords;

int RunWords(ParsedArgs& args) {
  return RunReaderCommand(kWords, args, [](IBookReader& reader, ParsedArgs& parsed) {
    std::int32_t position = -1;
    if (parsed.words.size() != 1 || !ParseNumberArgument(parsed.words[0], position))
      throw EUsage{"expected one POSITION"};
    // A negative position skips the lookup and takes -1, so the one test below turns it away
    // together with page 0, pages past the last block and pages that are their own head.
    const std::int32_t page = position >= 0 ? reader.PageOfPosition(position) : -1;
    if (page < 1 || page >= reader.GetBlockCount() || reader.HeadOfPage(page) == page) {
      std::fprintf(stderr, "vellumark: the book has no position %d\n", position);
      return kExitFailure;
    }
    const std::uint32_t switches = reader.GetWordScanOptions(reader.GetBookType() == btBible);
    std::string out;
    // Working copies for the two calls below. BookAtPosition is called for its effect on local
    // alone, its result being dropped, while position keeps the number the user typed for the
    // error message.
    std::int32_t local = position, localPage = page;
    BookAtPosition(reader, local);
    TBookReader& book = BookOfPage(reader, localPage);
    for (const TNumberedWord& w :
         NumberWords(PositionText(book.ReadBlock(localPage), local), switches))
      out.append(std::to_string(w.Number)).append("\t").append(w.Word).append("\n");
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
  });
}

const Command kWords{
    "words",
    "number the words of one text position as the word index does",
    "[BOOK] POSITION",
    "Prints NUMBER<TAB>WORD for every word of the text of POSITION (from its anchor to the\n"
    "next one), numbered by the word scanner with the switches the reader derives for the\n"
    "book. A Strong's number is shown as <G25> with the number of the word it follows.",
    {},
    ogBook | ogPager,
    {{"vellumark words Library/kjv.hbp 1", "0<TAB>In ..."}},
    RunWords};

}  // namespace

VM_REGISTER_COMMAND(kWords);

}  // namespace vm::cli
