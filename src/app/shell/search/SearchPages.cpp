/*
 * Turns a snapshot of search results (TSearchPage) into the HTML of a results page, and builds and
 * reads the links that page carries. BuildSearchPage writes the whole document: the open book's
 * head material, a summary, counts by book, the notes, one slice of the verses and the paging
 * links. SearchPageUpdates renders the changeable parts again, keyed by element id, so that a page
 * already written can be brought up to date while the search goes on. Both use the same small HTML
 * functions, which keeps their wording and ids in step. Nothing here keeps state between calls;
 * the caller owns the verses and notes.
 */
#include "app/shell/search/SearchPages.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "app/shell/ErrorPages.h"
#include "common/search/TextSearch.h"
#include "common/util/Encodings.h"
#include "common/util/HtmlText.h"

namespace vm {

namespace {

// The page's own look: hit words as chapter pages mark them, note markers and Strong's numbers
// of the excerpts hidden. The open book's own head material follows (BookLook): its sheets give
// the page the chapters' face, colours and measure where they set them.
constexpr std::string_view kHead = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>";
// Begins by closing the title element that kHead leaves open and ends before the closing head tag.
// The pieces therefore have to be joined in the order kHead, title text, kStyle, book's head
// material.
constexpr std::string_view kStyle =
    "</title>\n<style>\n"
    // A readable measure where the book's sheets set none; links in the pages' colour.
    "body{max-width:36em;margin:0 auto;padding:1em 1.5em;line-height:1.45}\n"
    "a{color:#1d4f91;text-decoration:none}\n"
    "a:hover{text-decoration:underline}\n"
    "h2{font-size:1.2em;margin:0 0 .3em}\n"
    "h3{font-size:1.05em;margin:1.1em 0 .3em;border-bottom:1px solid #ccc}\n"
    ".summary{margin:0 0 .5em}\n"
    ".books{font-size:.9em;color:#444}\n"
    ".book{white-space:nowrap}\n"
    ".count{font-weight:normal;color:#666}\n"
    ".hit{margin:.25em 0}\n"
    ".hit>a{font-weight:bold;margin-right:.5em;white-space:nowrap}\n"
    ".esst{color:purple;font-weight:bold}\n"
    ".fn,.esstrongs{display:none}\n"
    ".pages{margin-top:1.2em}\n"
    ".pages a{margin-right:1em}\n"
    ".message{margin-top:1em}\n"
    ".suggest a{font-weight:bold}\n"
    ".notes{margin-top:.8em}\n"
    ".note{margin:.25em 0 .25em 0;white-space:normal}\n"
    "</style>\n";
constexpr std::string_view kTail = "</body></html>\n";

// 24127 -> "24,127".
std::string Thousands(std::int64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right so that an inserted comma never shifts a position still to come: for
  // 1234567 the commas go in at 4 and then at 1, giving "1,234,567". Up to three digits the loop
  // does not run.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

std::string Verses(std::int64_t n) { return Thousands(n) + (n == 1 ? " verse" : " verses"); }

// A page without a verse list counts as one with no verses. The empty list is static because a
// reference to it is returned.
const std::vector<TSearchVerse>& VersesOf(const TSearchPage& page) {
  static const std::vector<TSearchVerse> kNone;
  return page.Verses ? *page.Verses : kNone;
}

// The page number can come from a link or from an earlier, longer result, so it is held to the
// pages that exist. SearchPageCount is at least 1, so the upper bound never drops below 0, as
// std::clamp requires.
std::int32_t ClampedPage(const TSearchPage& page) {
  return std::clamp(page.Page, 0, SearchPageCount(VersesOf(page).size()) - 1);
}

std::size_t FindNoCase(std::string_view text, std::string_view pattern, std::size_t from = 0) {
  // Without this check a start beyond the end, npos included, would form an iterator outside the
  // text.
  if (from > text.size()) return std::string_view::npos;
  const auto at = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                              pattern.begin(), pattern.end(), [](char a, char b) {
                                // The cast matters because std::tolower is undefined for negative
                                // values, which bytes above 127 have where char is signed.
                                return std::tolower(static_cast<unsigned char>(a)) ==
                                       std::tolower(static_cast<unsigned char>(b));
                              });
  return at == text.end() ? std::string_view::npos : static_cast<std::size_t>(at - text.begin());
}

// The value of the class attribute in the attributes of a tag; "" without one.
std::string ClassAttribute(std::string_view attributes) {
  std::size_t at = FindNoCase(attributes, "class=");
  if (at == std::string_view::npos) return {};
  // Steps over the six characters of "class=" to the value's first character.
  at += 6;
  if (at >= attributes.size()) return {};
  const char quote = attributes[at];
  if (quote == '"' || quote == '\'') {
    const std::size_t end = attributes.find(quote, at + 1);
    return std::string(attributes.substr(
        at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
  }
  // An unquoted value ends at the first blank or ">", so class=calibre id=x gives "calibre".
  const std::size_t end = attributes.find_first_of(" \t\r\n>", at);
  return std::string(attributes.substr(at, end == std::string_view::npos ? end : end - at));
}

// The text goes in as HTML, so callers escape anything that comes from the book or the reader
// first.
std::string Link(TSearchLink link, std::string_view text) {
  return "<a href=\"" + SearchLinkUrl(link) + "\">" + std::string(text) + "</a>";
}

}  // namespace

// Borrows the look from the page that holds the given position: the head material after its title,
// and the class of its body. Any step that fails gives an empty look, and the results page then
// simply keeps kStyle's rules.
TBookLook BookLook(IBookReader& reader, std::int32_t position) {
  try {
    const std::int32_t page = reader.PageOfPosition(std::max(position, 0));
    if (page <= 0 || page >= reader.GetBlockCount() || reader.HeadOfPage(page) == page) return {};
    std::string html(static_cast<std::size_t>(std::max(reader.GetPageSize(page, "", ""), 1)), '\0');
    std::int32_t length = reader.GetPage(page, html, "", "");
    // A negative length means the buffer was too small, and its absolute value is taken as the
    // size needed. The read is tried once more at that size.
    if (length < 0) {
      html.resize(static_cast<std::size_t>(-length));
      length = reader.GetPage(page, html, "", "");
    }
    if (length < 0) return {};
    html.resize(static_cast<std::size_t>(length));
    const std::string_view text = html;
    // Copying starts after the title so that the results page keeps its own; a page without a
    // title is copied from just after its head tag.
    std::size_t from = FindNoCase(text, "</title>");
    from = from == std::string_view::npos ? FindNoCase(text, "<head>") : from;
    if (from == std::string_view::npos) return {};
    from = text.find('>', from) + 1;
    const std::size_t end = FindNoCase(text, "</head>", from);
    // The search starts at the end of the head, so the characters "<body" inside a script or style
    // sheet there cannot be mistaken for the tag.
    const std::size_t body = FindNoCase(text, "<body", end == std::string_view::npos ? from : end);
    if (end == std::string_view::npos || body == std::string_view::npos) return {};
    const std::size_t bodyEnd = text.find('>', body);
    TBookLook look;
    look.Head = std::string(text.substr(from, end - from));
    look.BodyClass = ClassAttribute(text.substr(
        body + 5, bodyEnd == std::string_view::npos ? std::string_view::npos : bodyEnd - body - 5));
    // The results page declares UTF-8, so text from a book in the older encoding has to be
    // converted before it is joined in.
    if (!reader.IsUtf8()) {
      look.Head = Windows1252ToUtf8(look.Head);
      look.BodyClass = Windows1252ToUtf8(look.BodyClass);
    }
    return look;
  } catch (const std::exception&) {
    return {};  // a damaged book: the page keeps its own look
  }
}

// The one place this id is formed: BuildSearchPage puts it on a book's heading and
// SearchPageUpdates addresses the heading by it. Book 40 gives "vmCount40".
std::string SearchBookCountId(int book) { return "vmCount" + std::to_string(book); }

// The array is indexed by book number directly, so 85 slots cover books 1 to 84 with slot 0 to
// spare. A larger book number is left out of the counts.
std::array<std::int32_t, 85> SearchBookCounts(const std::vector<TSearchVerse>& verses) {
  std::array<std::int32_t, 85> counts{};
  for (const TSearchVerse& v : verses) {
    const unsigned book = RefBook(v.Range.StartRef);
    if (book < counts.size()) ++counts[book];
  }
  return counts;
}

std::int32_t SearchPageCount(std::size_t verses) {
  // Rounds up, so one verse more than a full page makes a second page. No verses still make one
  // page, which ClampedPage relies on.
  return std::max<std::int32_t>(
      1, static_cast<std::int32_t>((verses + kSearchVersesPerPage - 1) / kSearchVersesPerPage));
}

std::string SearchSummaryHtml(const TSearchPage& page) {
  const std::size_t n = VersesOf(page).size();
  // A phrase typed in quotes keeps one pair of them.
  std::string_view query = page.QueryText;
  // The quotes come off because the summary adds its own curly ones. The length check keeps a lone
  // quote mark, which is both first and last character, from passing as a pair.
  if (query.size() >= 2 && query.front() == '"' && query.back() == '"')
    query = query.substr(1, query.size() - 2);
  std::string out = "&ldquo;" + HtmlEscape(query) + "&rdquo; in " +
                    HtmlEscape(FormatSearchRange(page.Range)) + ": ";
  // Tested before the zero case, so a running search says "0 verses so far" and "no verse found"
  // appears only once the result is final.
  if (!page.Finished) return out + Verses(static_cast<std::int64_t>(n)) + " so far&hellip;";
  if (n == 0) return out + "no verse found.";
  return out + Verses(static_cast<std::int64_t>(n)) + " found.";
}

// Lists a book each time the book changes along the verses, so it relies on verses of one book
// standing together. The count beside each name covers the whole result, not just the page shown.
std::string SearchBooksHtml(const TSearchPage& page) {
  const std::vector<TSearchVerse>& verses = VersesOf(page);
  const std::array<std::int32_t, 85> counts = SearchBookCounts(verses);
  std::string out;
  int shownBook = -1;
  for (const TSearchVerse& v : verses) {
    const int book = static_cast<int>(RefBook(v.Range.StartRef));
    if (book == shownBook || book < 1 || book > 84) continue;
    shownBook = book;
    // A book's name, its count and the separator after them never break apart, so no line
    // begins with a separator or ends inside "1 Samuel".
    if (!out.empty()) out += " &middot;</span> ";
    // The span stays open here: the next book closes it after its separator, or the line after the
    // loop does for the last one.
    out += "<span class=\"book\">" +
           Link({slkBook, book}, HtmlEscape(GetBibleName(book, bnsFull))) + " " +
           Thousands(counts[static_cast<std::size_t>(book)]);
  }
  if (!out.empty()) out += "</span>";
  return out;
}

std::string SearchBookCountHtml(std::int32_t count) { return "(" + Verses(count) + ")"; }

// Empty when everything fits on one page. Page numbers in links count from 0, while the verse
// numbers shown to the reader count from 1.
std::string SearchPagesHtml(const TSearchPage& page) {
  const std::vector<TSearchVerse>& verses = VersesOf(page);
  const std::int32_t pages = SearchPageCount(verses.size());
  if (pages <= 1) return std::string();
  const std::int32_t shown = ClampedPage(page);
  const std::size_t first = static_cast<std::size_t>(shown) * kSearchVersesPerPage;
  const std::size_t last = std::min(verses.size(), first + kSearchVersesPerPage);
  std::string out = "Verses " + Thousands(static_cast<std::int64_t>(first + 1)) + "-" +
                    Thousands(static_cast<std::int64_t>(last)) + " of " +
                    Thousands(static_cast<std::int64_t>(verses.size())) +
                    (page.Finished ? ". " : " so far. ");
  if (shown > 0) out += Link({slkPage, shown - 1}, "Previous page");
  if (shown + 1 < pages) out += Link({slkPage, shown + 1}, "Next page");
  return out;
}

// Pairs of element id and new content for a page BuildSearchPage has already written. Only books
// with verses on the shown page get a heading count, since the other headings are not in that
// document. The verses themselves are not rendered again.
std::vector<TSearchPageUpdate> SearchPageUpdates(const TSearchPage& page) {
  std::vector<TSearchPageUpdate> updates = {
      {std::string(kSearchSummaryId), SearchSummaryHtml(page)},
      {std::string(kSearchBooksId), SearchBooksHtml(page)},
      {std::string(kSearchPagesId), SearchPagesHtml(page)}};
  const std::vector<TSearchVerse>& verses = VersesOf(page);
  const std::array<std::int32_t, 85> counts = SearchBookCounts(verses);
  const std::size_t first = static_cast<std::size_t>(ClampedPage(page)) * kSearchVersesPerPage;
  const std::size_t last = std::min(verses.size(), first + kSearchVersesPerPage);
  int book = -1;
  for (std::size_t i = first; i < last; ++i) {
    const int b = static_cast<int>(RefBook(verses[i].Range.StartRef));
    if (b == book || b < 1 || b > 84) continue;
    book = b;
    updates.push_back(
        {SearchBookCountId(b), SearchBookCountHtml(counts[static_cast<std::size_t>(b)])});
  }
  return updates;
}

// Writes the complete document in UTF-8. When a message is set, the page ends after it and has
// none of the elements SearchPageUpdates addresses.
std::string BuildSearchPage(IBookReader& reader, const TSearchPage& page) {
  std::string out(kHead);
  out += "Search: " + HtmlEscape(page.QueryText);
  out += kStyle;
  const std::vector<TSearchVerse>& found = VersesOf(page);
  // The look comes from the place of the first verse found, or from position 1 when there is none.
  const TBookLook look = BookLook(reader, found.empty() ? 1 : found.front().Position);
  out += look.Head;
  out += "</head>\n<body class=\"" + HtmlEscape(look.BodyClass) +
         (look.BodyClass.empty() ? "" : " ") + "search\">\n";
  out += "<h2>Search</h2>\n";
  if (!page.Message.empty()) {
    out += "<p class=\"message\">" + HtmlEscape(page.Message) + "</p>\n";
    return out += kTail;
  }
  const std::vector<TSearchVerse>& verses = VersesOf(page);
  out += "<p class=\"summary\" id=\"" + std::string(kSearchSummaryId) + "\">" +
         SearchSummaryHtml(page) + "</p>\n";
  out += "<p class=\"books\" id=\"" + std::string(kSearchBooksId) + "\">" + SearchBooksHtml(page) +
         "</p>\n";
  if (page.Finished && verses.empty() && !page.Suggestions.empty()) {
    out += "<p class=\"suggest\">Did you mean ";
    for (std::size_t i = 0; i < page.Suggestions.size(); ++i) {
      if (i > 0) out += i + 1 == page.Suggestions.size() ? " or " : ", ";
      // The link carries the suggestion's index, not its text, so it is only meaningful against
      // the same list of suggestions.
      out += Link({slkSuggestion, static_cast<std::int32_t>(i)}, HtmlEscape(page.Suggestions[i]));
    }
    out += "?</p>\n";
  }

  const std::int32_t shown = ClampedPage(page);
  // Notes are not divided into pages; they all stand on the first page, before the verses.
  if (page.Notes && !page.Notes->empty() && shown == 0) {
    const std::size_t n = page.Notes->size();
    out += "<h3 class=\"notes\" id=\"" + std::string(kSearchNotesId) +
           "\">My notes <span class=\"count\">(" + Thousands(static_cast<std::int64_t>(n)) +
           (n == 1 ? " note" : " notes") + ")</span></h3>\n";
    for (std::size_t i = 0; i < n; ++i) {
      const TNoteHit& note = (*page.Notes)[i];
      // A start of 0 means the note has no verse reference, so the mark's stored reference text is
      // shown instead. An end of 0 means a single verse.
      const std::string reference = note.Range.StartRef == 0 ? note.Mark.Reference
                                    : note.Range.EndRef == 0 ? FormatVerseRef(note.Range.StartRef)
                                                             : FormatVerseRange(note.Range);
      out += "<p class=\"hit note\">" +
             Link({slkNote, static_cast<std::int32_t>(i)}, HtmlEscape(reference)) +
             MarkTextWords(note.Mark.Text, note.Words, kSearchHitOn, kSearchHitOff) + "</p>\n";
    }
  }
  const std::size_t first = static_cast<std::size_t>(shown) * kSearchVersesPerPage;
  const std::size_t last = std::min(verses.size(), first + kSearchVersesPerPage);
  const std::array<std::int32_t, 85> counts = SearchBookCounts(verses);
  const bool utf8 = reader.IsUtf8();
  int book = -1;
  for (std::size_t i = first; i < last; ++i) {
    const TSearchVerse& verse = verses[i];
    const int b = static_cast<int>(RefBook(verse.Range.StartRef));
    // Verses that continue a book from the previous page get its heading again, because the book
    // on show starts at -1 on each page.
    if (b != book) {
      book = b;
      out += "<h3 id=\"vmBook" + std::to_string(b) + "\">" +
             HtmlEscape(b >= 1 && b <= 84 ? GetBibleName(b, bnsFull) : std::string()) +
             " <span class=\"count\" id=\"" + SearchBookCountId(b) + "\">" +
             SearchBookCountHtml(b >= 1 && b <= 84 ? counts[static_cast<std::size_t>(b)] : 0) +
             "</span></h3>\n";
    }
    // The verse text is already HTML in the book's own encoding, so it is converted where needed
    // but not escaped.
    const std::string text = BuildVerseText(reader, verse, true);
    // The link number is the verse's index in the whole result, not its place on this page, so it
    // means the same on every page.
    out += "<p class=\"hit\">" +
           Link({slkHit, static_cast<std::int32_t>(i)}, HtmlEscape(FormatVerseRange(verse.Range))) +
           (utf8 ? text : Windows1252ToUtf8(text)) + "</p>\n";
  }

  out += "<p class=\"pages\" id=\"" + std::string(kSearchPagesId) + "\">" + SearchPagesHtml(page) +
         "</p>\n";
  return out += kTail;
}

std::string SearchLinkUrl(TSearchLink link) {
  // Indexed by the numeric value of the link kind, so the order must follow TSearchLinkKind, and
  // the names must match those ParseSearchLink accepts. A hit link for index 12 ends in
  // "/?hit=12".
  static constexpr std::string_view kKeys[] = {"", "hit", "page", "book", "suggestion", "note"};
  return "hvr://" + std::string(kCommandSearch) + "/?" +
         std::string(kKeys[static_cast<int>(link.Kind)]) + "=" + std::to_string(link.Number);
}

// The inverse of SearchLinkUrl for the part after the question mark. Anything not fully understood
// gives a default link instead of an error.
TSearchLink ParseSearchLink(std::string_view argument) {
  struct TKey {
    std::string_view Name;
    TSearchLinkKind Kind;
  };
  static constexpr TKey kKeys[] = {{"hit=", slkHit},
                                   {"page=", slkPage},
                                   {"book=", slkBook},
                                   {"suggestion=", slkSuggestion},
                                   {"note=", slkNote}};
  for (const TKey& key : kKeys) {
    if (!argument.starts_with(key.Name)) continue;
    const std::string_view digits = argument.substr(key.Name.size());
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The number must take up the whole rest of the argument: "hit=12" is accepted, while "hit=",
    // "hit=12x", "hit=-1" and a value too large for 32 bits are refused.
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() && n >= 0)
      return {key.Kind, n};
  }
  return {};
}

// Each serial has its own file name, so a page written under a new serial leaves the earlier ones
// in place.
std::string SearchPageFileName(std::int32_t serial) {
  return "search-results-" + std::to_string(serial) + ".html";
}

}  // namespace vm
