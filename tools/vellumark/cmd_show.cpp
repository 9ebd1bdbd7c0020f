// vellumark show [--html] BOOK REFERENCE...: the text of a reference or range, as the scripture
// pop-ups show it.
#include <cstdio>

#include "app/links/PopupRanges.h"
#include "common/search/ParseUtils.h"
#include "common/util/Encodings.h"
#include "common/util/Unicode.h"
#include "vellumark/BookArgs.h"
#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

extern const Command kShow;

// The number a verse-number element carries (<span class="versenum" data-n="16">), or "".
std::string_view VerseNumberOf(std::string_view tag) {
  if (tag.find("class=\"versenum\"") == std::string_view::npos) return {};
  std::size_t at = tag.find("data-n=\"");
  if (at == std::string_view::npos) return {};
  at += 8;
  std::size_t end = tag.find('"', at);
  return end == std::string_view::npos ? std::string_view() : tag.substr(at, end - at);
}

// Range HTML as plain UTF-8 text: tags dropped (a verse-number element gives its number and a
// blank), entities decoded, everything else kept.
std::string PlainText(std::string_view html, bool utf8) {
  std::string text = utf8 ? std::string(html) : Windows1252ToUtf8(html);
  std::string out;
  out.reserve(text.size());
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == '<') {
      const char* start = p;
      while (p < end && *p != '>') ++p;
      if (p < end) ++p;
      std::string_view number = VerseNumberOf(std::string_view(start, p - start));
      if (!number.empty()) {
        out += number;
        out += ' ';
      }
    } else if (*p == '&') {
      const char* start = p;
      std::int32_t code = DecodeEntity(text, p);
      if (code > 0) {
        out += Utf32ToUtf8(std::u32string(1, static_cast<char32_t>(code)));
      } else {
        out += '&';
        p = start + 1;
      }
    } else {
      out += *p++;
    }
  }
  return out;
}

int RunShow(const std::vector<std::string>& args) {
  return RunReaderCommand(kShow, args, {}, {"--html"}, [](TBookReader& reader, ParsedArgs& parsed) {
    TBibleRange range;
    if (parsed.words.empty()) throw EUsage{"expected a REFERENCE"};
    if (!ParseRangeArgument(parsed.words, range))
      throw EUsage{"not a scripture reference: " + parsed.words.front()};
    // What a pop-up shows: a chapter's first verses, at most ten of a range.
    TPopupRange shown = PopupRangeFor(range);
    std::string html;
    if (shown.Range.StartRef != NullVerseRef) reader.GetRangeText(shown.Range, html);
    if (html.empty()) {
      std::fprintf(stderr, "vellumark: the book has no text for the reference\n");
      return kExitFailure;
    }
    const bool asHtml = parsed.Get("--html") != nullptr;
    std::string text = asHtml ? html : PlainText(html, reader.IsUtf8());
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
    "show", "the text of a scripture reference or range, as the pop-ups show it",
    "usage: vellumark show [--html] BOOK REFERENCE...\n"
    "\n"
    "Prints what a scripture pop-up shows for REFERENCE (several words allowed; a range such\n"
    "as \"John 3:16-18\"): a chapter's verses 1-9, at most ten verses of a range, all in its\n"
    "first chapter, then \"(Click link to see entire reference)\" when it was cut. By default\n"
    "as plain UTF-8 text (tags dropped, entities decoded, verse numbers kept); with --html as\n"
    "the HTML. For whole chapters and books use read.\n" VM_CLI_BOOK_HELP,
    RunShow};

}  // namespace

VM_REGISTER_COMMAND(kShow);

}  // namespace vm::cli
