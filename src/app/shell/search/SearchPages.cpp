#include "app/shell/search/SearchPages.h"

#include <algorithm>
#include <charconv>

#include "app/shell/ErrorPages.h"
#include "common/search/TextSearch.h"
#include "common/util/Encodings.h"
#include "common/util/HtmlText.h"

namespace vm {

namespace {

// The page's own look: hit words as chapter pages mark them, note markers and Strong's numbers
// of the excerpts hidden.
constexpr std::string_view kHead = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>";
constexpr std::string_view kStyle =
    "</title>\n<style>\n"
    // The reading face and measure of the chapter pages; links in their colour.
    "body{font-family:\"Gentium Plus\",\"Gentium Book Plus\",\"Noto Serif\",Georgia,serif;"
    "max-width:36em;margin:0 auto;padding:1em 1.5em;line-height:1.45}\n"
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
    "</style>\n</head>\n<body class=\"search\">\n";
constexpr std::string_view kTail = "</body></html>\n";

// 24127 -> "24,127".
std::string Thousands(std::int64_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

std::string Verses(std::int64_t n) { return Thousands(n) + (n == 1 ? " verse" : " verses"); }

const std::vector<TSearchVerse>& VersesOf(const TSearchPage& page) {
  static const std::vector<TSearchVerse> kNone;
  return page.Verses ? *page.Verses : kNone;
}

std::int32_t ClampedPage(const TSearchPage& page) {
  return std::clamp(page.Page, 0, SearchPageCount(VersesOf(page).size()) - 1);
}

std::string Link(TSearchLink link, std::string_view text) {
  return "<a href=\"" + SearchLinkUrl(link) + "\">" + std::string(text) + "</a>";
}

}  // namespace

std::string SearchBookCountId(int book) { return "vmCount" + std::to_string(book); }

std::array<std::int32_t, 85> SearchBookCounts(const std::vector<TSearchVerse>& verses) {
  std::array<std::int32_t, 85> counts{};
  for (const TSearchVerse& v : verses) {
    const unsigned book = RefBook(v.Range.StartRef);
    if (book < counts.size()) ++counts[book];
  }
  return counts;
}

std::int32_t SearchPageCount(std::size_t verses) {
  return std::max<std::int32_t>(
      1, static_cast<std::int32_t>((verses + kSearchVersesPerPage - 1) / kSearchVersesPerPage));
}

std::string SearchSummaryHtml(const TSearchPage& page) {
  const std::size_t n = VersesOf(page).size();
  // A phrase typed in quotes keeps one pair of them.
  std::string_view query = page.QueryText;
  if (query.size() >= 2 && query.front() == '"' && query.back() == '"')
    query = query.substr(1, query.size() - 2);
  std::string out = "&ldquo;" + HtmlEscape(query) + "&rdquo; in " +
                    HtmlEscape(FormatSearchRange(page.Range)) + ": ";
  if (!page.Finished) return out + Verses(static_cast<std::int64_t>(n)) + " so far&hellip;";
  if (n == 0) return out + "no verse found.";
  return out + Verses(static_cast<std::int64_t>(n)) + " found.";
}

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
    out += "<span class=\"book\">" +
           Link({slkBook, book}, HtmlEscape(GetBibleName(book, bnsFull))) + " " +
           Thousands(counts[static_cast<std::size_t>(book)]);
  }
  if (!out.empty()) out += "</span>";
  return out;
}

std::string SearchBookCountHtml(std::int32_t count) { return "(" + Verses(count) + ")"; }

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

std::string BuildSearchPage(IBookReader& reader, const TSearchPage& page) {
  std::string out(kHead);
  out += "Search: " + HtmlEscape(page.QueryText);
  out += kStyle;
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
      out += Link({slkSuggestion, static_cast<std::int32_t>(i)}, HtmlEscape(page.Suggestions[i]));
    }
    out += "?</p>\n";
  }

  const std::int32_t shown = ClampedPage(page);
  if (page.Notes && !page.Notes->empty() && shown == 0) {
    const std::size_t n = page.Notes->size();
    out += "<h3 class=\"notes\" id=\"" + std::string(kSearchNotesId) +
           "\">My notes <span class=\"count\">(" + Thousands(static_cast<std::int64_t>(n)) +
           (n == 1 ? " note" : " notes") + ")</span></h3>\n";
    for (std::size_t i = 0; i < n; ++i) {
      const TNoteHit& note = (*page.Notes)[i];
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
    if (b != book) {
      book = b;
      out += "<h3 id=\"vmBook" + std::to_string(b) + "\">" +
             HtmlEscape(b >= 1 && b <= 84 ? GetBibleName(b, bnsFull) : std::string()) +
             " <span class=\"count\" id=\"" + SearchBookCountId(b) + "\">" +
             SearchBookCountHtml(b >= 1 && b <= 84 ? counts[static_cast<std::size_t>(b)] : 0) +
             "</span></h3>\n";
    }
    const std::string text = BuildVerseText(reader, verse, true);
    out += "<p class=\"hit\">" +
           Link({slkHit, static_cast<std::int32_t>(i)}, HtmlEscape(FormatVerseRange(verse.Range))) +
           (utf8 ? text : Windows1252ToUtf8(text)) + "</p>\n";
  }

  out += "<p class=\"pages\" id=\"" + std::string(kSearchPagesId) + "\">" + SearchPagesHtml(page) +
         "</p>\n";
  return out += kTail;
}

std::string SearchLinkUrl(TSearchLink link) {
  static constexpr std::string_view kKeys[] = {"", "hit", "page", "book", "suggestion", "note"};
  return "hvr://" + std::string(kCommandSearch) + "/?" +
         std::string(kKeys[static_cast<int>(link.Kind)]) + "=" + std::to_string(link.Number);
}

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
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() && n >= 0)
      return {key.Kind, n};
  }
  return {};
}

std::string SearchPageFileName(std::int32_t serial) {
  return "search-results-" + std::to_string(serial) + ".html";
}

}  // namespace vm
