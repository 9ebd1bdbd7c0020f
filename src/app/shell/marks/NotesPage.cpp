/*
 * Builds the notes page as one HTML string and makes and reads the links its entries carry. An
 * entry is known only by its index in the list given to BuildNotesPage, so whoever acts on a link
 * must look the number up in that same list, in the same order.
 */
#include "app/shell/marks/NotesPage.h"

#include <charconv>

#include "app/shell/marks/MarkColours.h"
#include "app/shell/marks/NoteSearch.h"
#include "common/scripture/BibleRefs.h"
#include "common/scripture/BibleUtils.h"
#include "common/search/TextSearch.h"
#include "common/util/HtmlText.h"

namespace vm {

namespace {

// The break rules keep an entry whole across printed pages where it fits, and print-color-adjust
// asks for the swatch's background to be printed, which browsers may otherwise leave out.
constexpr std::string_view kStyle =
    "<style>\n"
    "body{font-family:sans-serif;margin:1em 1.5em;line-height:1.4}\n"
    "h2{font-size:1.2em;margin:0 0 .3em}\n"
    ".summary{margin:0 0 .8em;color:#444}\n"
    ".mark{margin:.5em 0;break-inside:avoid;page-break-inside:avoid}\n"
    ".mark>a{font-weight:bold;margin-right:.5em;white-space:nowrap}\n"
    ".swatch{display:inline-block;width:.9em;height:.9em;border:1px solid #888;"
    "vertical-align:-.1em;margin-right:.4em;-webkit-print-color-adjust:exact;"
    "print-color-adjust:exact}\n"
    ".words{color:#333}\n"
    ".note{margin:.15em 0 0 1.4em;white-space:normal}\n"
    ".lost{color:#a00;font-size:.9em}\n"
    "@media print{body{margin:0}a{color:inherit;text-decoration:none}"
    ".summary{color:inherit}}\n"
    "</style>\n";

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

std::string NotesLinkUrl(std::int32_t entry) {
  return "hvr://" + std::string(kCommandNotes) + "/?mark=" + std::to_string(entry);
}

std::int32_t ParseNotesLink(std::string_view argument) {
  constexpr std::string_view kKey = "mark=";
  if (!argument.starts_with(kKey)) return -1;
  const std::string_view digits = argument.substr(kKey.size());
  std::int32_t n = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The number must fill the whole argument. "mark=3" gives 3; "mark=3x" stops before the end,
  // "mark=-2" is negative, and a number too big for 32 bits sets the error, so all three give -1.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || n < 0)
    return -1;
  return n;
}

std::string BuildNotesPage(std::string_view bookTitle,
                           const std::vector<TNotesPageEntry>& entries) {
  std::size_t notes = 0;
  // The comparison adds 1 for a note and 0 for anything else. The summary calls all the rest
  // highlights, so a mark of a further kind would be counted among them.
  for (const TNotesPageEntry& entry : entries) notes += entry.Mark.Kind == kMarkNote;
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>My notes</title>\n";
  out += kStyle;
  out += "</head>\n<body class=\"notes\">\n<h2>My notes</h2>\n<p class=\"summary\">";
  if (!bookTitle.empty()) out += HtmlEscape(bookTitle) + ": ";
  if (entries.empty()) {
    out += "no notes or highlights yet.</p>\n";
    // The empty page closes its own tags here and so skips the line of counts.
    return out + "</body></html>\n";
  }
  out += Count(notes, "note", "notes") + " and " +
         Count(entries.size() - notes, "highlight", "highlights") + ".</p>\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TMark& mark = entries[i].Mark;
    const TBibleRange range = MarkRange(mark);
    // A reference that cannot be read is shown as the mark has it, which is why the result is
    // escaped below like other text from the file.
    const std::string reference = range.StartRef == 0 ? mark.Reference
                                  : range.EndRef == 0 ? FormatVerseRef(range.StartRef)
                                                      : FormatVerseRange(range);
    out += "<div class=\"mark " + std::string(mark.Kind == kMarkNote ? "is-note" : "is-highlight") +
           "\"><a href=\"" + NotesLinkUrl(static_cast<std::int32_t>(i)) + "\">" +
           HtmlEscape(reference) + "</a>";
    // The test for an empty string also guards the look-up of the name: the index is the colour
    // less one, so colour 1 reads entry 0, and MarkColourCss must give "" for any colour outside
    // the table.
    const std::string colour = MarkColourCss(mark.Colour);
    // Important: the dark pages' rules take every element's background away, and the swatch's
    // colour is its content.
    if (!colour.empty())
      out += "<span class=\"swatch\" style=\"background:" + colour + " !important\" title=\"" +
             std::string(kMarkColourTable[static_cast<std::size_t>(mark.Colour - 1)].Name) +
             "\"></span>";
    // The quoted words are for marks other than notes; a note shows its own text further down.
    if (!mark.Words.empty() && mark.Kind != kMarkNote)
      out += "<span class=\"words\">&ldquo;" + HtmlEscape(mark.Words) + "&rdquo;</span>";
    if (entries[i].Lost)
      out += " <span class=\"lost\">(its words are no longer found in this edition)</span>";
    if (mark.Kind == kMarkNote)
      out += "<div class=\"note\">" + MarkTextWords(mark.Text, {}, "", "") + "</div>";
    out += "</div>\n";
  }
  return out + "</body></html>\n";
}

std::string NotesPageFileName(std::int32_t serial) {
  return "my-notes-" + std::to_string(serial) + ".html";
}

}  // namespace vm
