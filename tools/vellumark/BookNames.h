// Books by name for --book: the rule that turns a short name or title into a book of the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/library/LibraryBooks.h"

namespace vm::cli {

// The books `name` names in `books` (a loaded library), one per work: a book in no set is a work
// of its own, a set (its installed volumes) is one work. Short names are compared first (a
// book's short name, a set's short name); only when none matches, titles (a book's title, a
// set's long name, a volume's own title). Letter case and blanks at either end are ignored. A
// work is given by the first of its books in list order that matched (for a set, a volume: read
// as the whole set). Empty when nothing matches; more than one entry is a tie.
std::vector<const TLibraryBook*> BooksNamed(const TLibraryBookList& books, std::string_view name);

// A work for a tie's list: "1-2 World English Bible", "1-3 World English Bible (the set of 1-3,
// 1-4)".
std::string DescribeWork(const TLibraryBookList& books, const TLibraryBook& book);

}  // namespace vm::cli
