/*
 * Finds books by a typed name and words the entries of a tie list. BooksNamed runs one collecting
 * pass over short names and, only if that finds nothing, a second over titles; both compare text
 * folded by Folded.
 */
#include "vellumark/BookNames.h"

#include <algorithm>

#include "common/util/Unicode.h"

namespace vm::cli {

namespace {

// Lower-casing goes character by character and keeps the length, so "ß" does not match "SS".
std::u32string Folded(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  std::u32string folded = Utf8ToUtf32(text);
  for (char32_t& c : folded) c = ToLowerSimple(c);
  return folded;
}

}  // namespace

std::vector<const TLibraryBook*> BooksNamed(const TLibraryBookList& books, std::string_view name) {
  const std::u32string wanted = Folded(name);
  std::vector<const TLibraryBook*> works;
  // A blank name would otherwise match every book whose short name is empty.
  if (wanted.empty()) return works;
  auto collect = [&](auto matches) {
    std::vector<int> sets;
    for (int i = 0; i < books.Count(); ++i) {
      const TLibraryBook& book = books.Items(i);
      if (!matches(book)) continue;
      if (book.SetIndex >= 0) {
        // With volumes 1-3 and 1-4 of one set both matching, 1-3 is kept and 1-4 skipped.
        if (std::find(sets.begin(), sets.end(), book.SetIndex) != sets.end()) continue;
        sets.push_back(book.SetIndex);
      }
      works.push_back(&book);
    }
  };
  collect([&](const TLibraryBook& b) {
    return Folded(b.ShortName) == wanted || (b.SetIndex >= 0 && Folded(b.SetShortName) == wanted);
  });
  if (works.empty())
    collect([&](const TLibraryBook& b) {
      return Folded(b.Title) == wanted || (b.SetIndex >= 0 && Folded(b.SetLongName) == wanted);
    });
  return works;
}

std::string DescribeWork(const TLibraryBookList& books, const TLibraryBook& book) {
  if (book.SetIndex < 0) return BookIDToStr(book.BookID) + " " + book.Title;
  std::string volumes;
  for (int i = 0; i < books.Count(); ++i)
    if (books.Items(i).SetIndex == book.SetIndex)
      volumes += (volumes.empty() ? "" : ", ") + BookIDToStr(books.Items(i).BookID);
  // A set without a long name is described by the title of the volume given.
  const std::string& title = book.SetLongName.empty() ? book.Title : book.SetLongName;
  return BookIDToStr(book.BookID) + " " + title + " (the set of " + volumes + ")";
}

}  // namespace vm::cli
