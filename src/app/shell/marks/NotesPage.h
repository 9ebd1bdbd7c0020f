// The "My notes" page: every note and highlight of the book in Bible order, by reference, each
// a link to its place, with its colour and its note text (user text, escaped), printable. Built
// in memory like the search results page and written to the page folder.
//
// Its links are private: "hvr://notes/?mark=3" (the fourth entry of the page).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/marks/MarksFile.h"

namespace vm {

// The command of the page's private links: "hvr://notes/...".
inline constexpr std::string_view kCommandNotes = "notes";

// "hvr://notes/?mark=3".
std::string NotesLinkUrl(std::int32_t entry);
// The entry a private link's argument ("mark=3") names; -1 for anything else.
std::int32_t ParseNotesLink(std::string_view argument);

// One entry of the page: a mark, and whether its words were found in the book (a lost mark is
// listed all the same, and said to be).
struct TNotesPageEntry {
  TMark Mark;
  bool Lost = false;
};

// The page (UTF-8) of `entries`, in their order (MarksInBibleOrder's); `bookTitle` heads it.
std::string BuildNotesPage(std::string_view bookTitle, const std::vector<TNotesPageEntry>& entries);

// The file name of the serial-th page ("my-notes-3.html"); it never reads back as a chapter
// reference.
std::string NotesPageFileName(std::int32_t serial);

}  // namespace vm
