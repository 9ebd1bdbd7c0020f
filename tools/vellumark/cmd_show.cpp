// vellumark show [--html] BOOK REFERENCE...: the text of a reference or range, as the scripture
// pop-ups show it.
#include <cstdio>

#include "app/shell/popups/PopupRanges.h"
#include "common/bookfiles/ParseUtils.h"
#include "common/reading/PlainTexts.h"
#include "common/util/Encodings.h"
#include "common/util/Unicode.h"
#include "vellumark/BookArgs.h"
#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Prints the text of one scripture reference, cut down to what a pop-up would show. The words
// after BOOK are parsed into a range, PopupRangeFor narrows it, and the reader renders the result
// as HTML, which is flattened to plain text unless --html is given. kShow is declared ahead
// because RunShow passes it on while its definition needs RunShow.
extern const Command kShow;

int RunShow(ParsedArgs& args) {
  return RunReaderCommand(kShow, args, [](IBookReader& reader, ParsedArgs& parsed) {
    TBibleRange range;
    if (parsed.words.empty()) throw EUsage{"expected a REFERENCE"};
    if (!ParseRangeArgument(parsed.words, range))
      throw EUsage{"not a scripture reference: " + parsed.words.front()};
    // What a pop-up shows: a chapter's first verses, at most ten of a range.
    TPopupRange shown = PopupRangeFor(range);
    std::string html;
    if (shown.Range.StartRef != NullVerseRef) html = PopupRangeHtml(reader, shown.Range);
    if (html.empty()) {
      std::fprintf(stderr, "vellumark: the book has no text for the reference\n");
      return kExitFailure;
    }
    const bool asHtml = parsed.Get("--html") != nullptr;
    std::string text;
    if (asHtml) {
      text = html;
    } else {
      // As a pop-up shows them: the verses run on, a paragraph mark starts a new paragraph.
      TPlainWriter writer({.Paragraphs = true}, text);
      writer.Verses(html, reader.IsUtf8());
      writer.Finish();
    }
    if (shown.Cut) {
      if (asHtml) {
        text += kPopupCutNote;
      } else {
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += kPopupCutNoteText;
      }
    }
    if (text.empty() || text.back() != '\n') text += '\n';
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
  });
}

const Command kShow{
    "show",
    "the text of a scripture reference or range, as the pop-ups show it",
    "[BOOK] REFERENCE...",
    "Prints what a scripture pop-up shows for REFERENCE (several words allowed; a range such\n"
    "as \"John 3:16-18\"; the book read as typed: \"John3:16\", \"1Cor13:4\"): a chapter's verses\n"
    "1-9, at most ten verses of a range, all in its first chapter, then \"(Click link to see\n"
    "entire reference)\" when it was cut. By default as plain UTF-8 text (tags dropped,\n"
    "entities decoded, verse numbers kept); with --html as the HTML. A range that ends before\n"
    "it starts is a usage error. For whole chapters and books use read.",
    {{"--html", "", "the HTML the pop-ups receive instead of plain text", ""}},
    ogBook | ogPager,
    {{"vellumark show John 3:16", " 16 For God so loved the world, ..."},
     {"vellumark show --book WEB 1Cor13:4-7", ""}},
    RunShow};

}  // namespace

VM_REGISTER_COMMAND(kShow);

}  // namespace vm::cli
