// vellumark page [--verse-layout] [--no-red] [--strongs] BOOK REFERENCE...: the complete HTML
// page of the chapter holding a reference, byte for byte as the reader shows it.
#include <cstdio>

#include "app/library/StandardPaths.h"
#include "vellumark/BookArgs.h"
#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Finds the page that holds the start of a reference and writes its HTML to standard output. The
// display switches and the note image address are set on the reader first, because GetPage builds
// the page from them. Errors go to standard error, so a redirected page holds nothing but HTML.
extern const Command kPage;

int RunPage(ParsedArgs& args) {
  return RunReaderCommand(kPage, args, [](IBookReader& reader, ParsedArgs& parsed) {
    TBibleRange range;
    if (parsed.words.empty()) throw EUsage{"expected a REFERENCE"};
    if (!ParseRangeArgument(parsed.words, range))
      throw EUsage{"not a scripture reference: " + parsed.words.front()};
    // Get gives a null pointer for an option that was not typed, so the negation leaves paragraphs
    // and red letters on by default.
    reader.SetParagraphMode(!parsed.Get("--verse-layout"));
    reader.SetRedLetters(!parsed.Get("--no-red"));
    reader.SetShowStrongs(parsed.Get("--strongs") != nullptr);
    ForEachBook(reader, [](TBookReader& book, std::int32_t) {
      book.SetNoteImageURL(NoteImageURL(ProgramFolder()));
    });
    // Only the start of a range picks the page: John 3:16-4:2 gives the page with 3:16.
    TVerseRef ref = range.StartRef;
    reader.NormalizeReference(ref);
    std::int32_t position = -1;
    if (!reader.FindPosition(ref, position)) {
      std::fprintf(stderr, "vellumark: the book has no text for the reference\n");
      return kExitFailure;
    }
    std::int32_t page = reader.PageOfPosition(position);
    // BookOfPage is evaluated before GetPage's arguments are read, so a page number it adjusts for
    // the volume is the one GetPage gets.
    std::string html = BookOfPage(reader, page).GetPage(page, "", "");
    std::fwrite(html.data(), 1, html.size(), stdout);
    return kExitOk;
  });
}

const Command kPage{
    "page",
    "the complete HTML page of the chapter holding a reference",
    "[BOOK] REFERENCE...",
    "Writes the exact bytes of the page the reader shows for REFERENCE (several words allowed,\n"
    "or hexadecimal 0xBBCCVV; the book read as typed: \"John3:16\", \"1Cor13:4\"): the page\n"
    "holding the nearest reference the book has. Paragraph layout and red words are on unless\n"
    "switched off; Strong's numbers are hidden unless --strongs. A range that ends before it\n"
    "starts is a usage error.",
    {{"--verse-layout", "", "one verse a line instead of paragraphs", ""},
     {"--no-red", "", "the words of Jesus in the text's colour", ""},
     {"--strongs", "", "show the Strong's numbers", ""}},
    ogBook,
    {{"vellumark page Library/kjv.hbp John 3:16 > john3.html", ""}},
    RunPage};

}  // namespace

VM_REGISTER_COMMAND(kPage);

}  // namespace vm::cli
