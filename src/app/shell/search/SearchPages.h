// The results page of a search: the query, the number of verses found, the notes of the user's
// that the query finds (under their own heading, on the first page), the verses grouped by book
// with a count per book, each verse a link to its chapter with its text as an excerpt and the hit
// words marked. Long result lists are cut into pages of kSearchVersesPerPage verses.
//
// The page links back to the program through private links, "hvr://search/?hit=12" (the
// thirteenth verse found), "?page=2" (the third page of results), "?book=45" (the page where
// the verses of Romans begin), "?suggestion=0" (the first query of "Did you mean") and
// "?note=1" (the second note found).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/marks/NoteSearch.h"
#include "common/reading/ReaderIntf.h"
#include "common/search/SearchJobs.h"

namespace vm {

inline constexpr std::int32_t kSearchVersesPerPage = 50;

// The command of the search's private links: "hvr://search/...".
inline constexpr std::string_view kCommandSearch = "search";

// The ids of the elements that a search still running fills in when it finishes.
inline constexpr std::string_view kSearchSummaryId = "vmSummary";
inline constexpr std::string_view kSearchBooksId = "vmBooks";
inline constexpr std::string_view kSearchPagesId = "vmPages";
// The marks of hit words, in the chapter pages (whose head then carries the style of "esst"),
// in the excerpts of the results page and in the notes it lists.
inline constexpr std::string_view kSearchHitOn = "<span class=\"esst\">";
inline constexpr std::string_view kSearchHitOff = "</span>";
// The heading of the notes found.
inline constexpr std::string_view kSearchNotesId = "vmNotes";
// The count of book B beside its heading: "vmCount" + B.
std::string SearchBookCountId(int book);

struct TSearchPage {
  std::string QueryText;  // as the user typed it, UTF-8
  std::string Message;    // set: the query could not be read; the page shows only this
  TSearchRange Range;
  const std::vector<TSearchVerse>* Verses = nullptr;  // null for no verses
  bool Finished = true;                               // false: the counts are those found so far
  std::int32_t Page = 0;  // 0-based page of results; clamped to the pages there are
  // For a finished search that found nothing: queries it may have meant, shown as "Did you
  // mean" links ("?suggestion=N").
  std::vector<std::string> Suggestions;
  // The notes found (null for none); listed on the first page, apart from the verses, each with
  // its text escaped and its hit words marked.
  const std::vector<TNoteHit>* Notes = nullptr;
};

// The number of verses found per book (index 1-84).
std::array<std::int32_t, 85> SearchBookCounts(const std::vector<TSearchVerse>& verses);

// The number of result pages (at least 1).
std::int32_t SearchPageCount(std::size_t verses);

// The open book's look for a page of the program's: the head material of the book's page holding
// `position` (base address, layout and style links, style rules; UTF-8) and its body's class.
// Empty when the book has no such page or it cannot be read.
struct TBookLook {
  std::string Head;
  std::string BodyClass;
};
TBookLook BookLook(IBookReader& reader, std::int32_t position);

// The complete page (UTF-8), in the open book's look (BookLook). The excerpts come from
// BuildVerseText with the reader's hit marks (SearchTermHiLiteOn/Off); text of a Windows-1252 book
// is converted.
std::string BuildSearchPage(IBookReader& reader, const TSearchPage& page);

// The inner HTML of the summary element, of the book list and of book B's count, for filling
// them in when a search finishes after its page was shown.
std::string SearchSummaryHtml(const TSearchPage& page);
std::string SearchBooksHtml(const TSearchPage& page);
std::string SearchBookCountHtml(std::int32_t count);
// The inner HTML of the page links: "Verses 1-50 of 24,127. Next page" ("of 50 so far" while
// the search runs); empty for a single page.
std::string SearchPagesHtml(const TSearchPage& page);

// What a page shown before its search finished needs filled in once it has: the summary, the
// book list, the page links and the counts of the books on the page, by element id.
struct TSearchPageUpdate {
  std::string Id;
  std::string Html;
};
std::vector<TSearchPageUpdate> SearchPageUpdates(const TSearchPage& page);

// A link of the results page: what it asks for and the number it carries.
enum TSearchLinkKind { slkNone, slkHit, slkPage, slkBook, slkSuggestion, slkNote };
struct TSearchLink {
  TSearchLinkKind Kind = slkNone;
  std::int32_t Number = 0;
  friend bool operator==(const TSearchLink&, const TSearchLink&) = default;
};
// "hvr://search/?hit=12" for {slkHit, 12}.
std::string SearchLinkUrl(TSearchLink link);
// The link a private link's argument ("hit=12") names; slkNone for anything else.
TSearchLink ParseSearchLink(std::string_view argument);

// The file name of the serial-th results page ("Search results 3.html" style, with no blank);
// it never reads back as a chapter reference (RefFromPageFileName gives 0).
std::string SearchPageFileName(std::int32_t serial);

}  // namespace vm
