// vellumark show [--html] BOOK REFERENCE...: the text of a reference or range, as the scripture
// pop-ups show it.
#include <cstdio>

#include "vellumark/BookArgs.h"
#include "vellumark/PlainText.h"
#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

extern const Command kShow;

int RunShow(const std::vector<std::string>& args) {
  return RunReaderCommand(kShow, args, {}, {"--html"}, [](IBookReader& reader, ParsedArgs& parsed) {
    TBibleRange range;
    if (parsed.words.empty()) throw EUsage{"expected a REFERENCE"};
    if (!ParseRangeArgument(parsed.words, range))
      throw EUsage{"not a scripture reference: " + parsed.words.front()};
    std::string html;
    reader.GetRangeText(range, html);
    if (html.empty()) {
      std::fprintf(stderr, "vellumark: the book has no text for the reference\n");
      return kExitFailure;
    }
    std::string text = parsed.Get("--html") ? html : PlainText(html, reader.IsUtf8());
    if (text.empty() || text.back() != '\n') text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
  });
}

const Command kShow{
    "show", "the text of a scripture reference or range, as the pop-ups show it",
    "usage: vellumark show [--html] BOOK REFERENCE...\n"
    "\n"
    "Prints the text of REFERENCE (several words allowed; a range such as \"John 3:16-18\"),\n"
    "cut at the end of the page the range starts on. By default as plain UTF-8 text (tags\n"
    "dropped, entities decoded, verse numbers kept); with --html as the HTML.\n" VM_CLI_BOOK_HELP,
    RunShow};

}  // namespace

VM_REGISTER_COMMAND(kShow);

}  // namespace vm::cli
