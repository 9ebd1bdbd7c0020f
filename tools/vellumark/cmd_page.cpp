// vellumark page [--verse-layout] [--no-red] [--strongs] BOOK REFERENCE...: the complete HTML
// page of the chapter holding a reference, byte for byte as the reader shows it.
#include <cstdio>
#include <exception>

#include "vellumark/BookArgs.h"
#include "vellumark/Commands.h"

namespace vm::cli {
namespace {

extern const Command kPage;

int RunPage(const std::vector<std::string>& args) {
  ParsedArgs parsed;
  TBookArgument book;
  TBibleRange range;
  int status = ParseBookAndRange(kPage, args, {"--verse-layout", "--no-red", "--strongs"}, parsed,
                                 book, range);
  if (status >= 0) return status;

  try {
    TReadingBook reading(book);
    reading.State->SetParagraphMode(!parsed.Get("--verse-layout"));
    reading.State->SetRedLetters(!parsed.Get("--no-red"));
    reading.State->SetShowStrongs(parsed.Get("--strongs") != nullptr);
    TVerseRef ref = range.StartRef;
    reading.Reader.NormalizeReference(ref);
    std::int32_t position = -1;
    if (!reading.Reader.FindPosition(ref, position)) {
      std::fprintf(stderr, "vellumark: the book has no text for the reference\n");
      return kExitFailure;
    }
    std::int32_t page = reading.Reader.PageOfPosition(position);
    std::string_view html = reading.Pages->GetPageView(page, "");
    std::fwrite(html.data(), 1, html.size(), stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellumark: %s\n", e.what());
    return kExitFailure;
  }
  return kExitOk;
}

const Command kPage{
    "page", "the complete HTML page of the chapter holding a reference",
    "usage: vellumark page [--verse-layout] [--no-red] [--strongs] BOOK REFERENCE...\n"
    "\n"
    "Writes the exact bytes of the page the reader shows for REFERENCE (several words allowed,\n"
    "or hexadecimal 0xBBCCVV): the page holding the nearest reference the book has. Paragraph\n"
    "layout and red words are on unless switched off; Strong's numbers are hidden unless\n"
    "--strongs.\n"
    "\n"
    "BOOK is a package path (ending .hbp), or --library DIR --book PUB-BOOK, or neither: the\n"
    "book configured in vellumark-reader.ini in Library/ beside the program.\n",
    RunPage};

}  // namespace

VM_REGISTER_COMMAND(kPage);

}  // namespace vm::cli
