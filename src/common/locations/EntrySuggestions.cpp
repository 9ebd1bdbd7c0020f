/*
 * Turns partly typed text into completions, one level at a time: books, then chapters, then
 * verses. The text is converted to Windows-1252, trimmed and split at the first digit that follows
 * a letter. The words before it are matched against the list manager's books, and the digits after
 * it filter chapter or verse numbers by prefix. Text that doesn't fit the pattern ends in an early
 * return with nothing added.
 */
#include "common/locations/EntrySuggestions.h"

#include <algorithm>

#include "common/scripture/TypedRefs.h"
#include "common/util/Encodings.h"

namespace vm {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The items of the list manager after FillList (prefix).
std::vector<std::string> Names(IListManager& books, const std::string& prefix) {
  // Full names are needed because BookOfFullName later turns the listed names back into book
  // numbers.
  books.SetNameStyle(1);
  books.FillList(prefix);
  // Copied out because the next FillList rebuilds the manager's list.
  std::vector<std::string> names;
  for (int i = 0; i < books.GetCount(); ++i) {
    std::string name;
    books.GetItemText(i, name);
    names.push_back(std::move(name));
  }
  return names;
}

int BookOfFullName(const std::string& name) {
  for (int book = 1; book <= kBookCount; ++book)
    if (GetBibleName(book, bnsFull) == name) return book;
  return 0;
}

std::string BookHint(int book) {
  if (GetChapterCount(book) == 1) return Counted(GetVerseCount(book, 1), "verse", "verses");
  return Counted(GetChapterCount(book), "chapter", "chapters");
}

}  // namespace

std::vector<TEntrySuggestion> SuggestEntries(std::string_view typed, IListManager& books,
                                             std::size_t limit) {
  std::vector<TEntrySuggestion> out;
  // Must stay a named local: all, bookPart, rest and the digit views point into its buffer.
  const std::string text = Utf8ToWindows1252(typed);
  const std::string_view all = Trimmed(text);
  // The book's words, then the chapter and verse: the first digit after a letter begins them.
  const std::size_t letter = std::find_if(all.begin(), all.end(), IsLetter) - all.begin();
  if (letter == all.size()) return out;  // "5", ":5", "3:16": no book to suggest
  // Searching from the first letter keeps a leading book number with the name: "1 John 3" splits
  // into "1 John" and "3".
  std::size_t numberAt = letter;
  while (numberAt < all.size() && !IsDigit(all[numberAt])) ++numberAt;
  const std::string_view bookPart = Trimmed(all.substr(0, numberAt));
  const std::string_view rest = all.substr(numberAt);

  if (rest.empty()) {
    // Books whose names begin so ("1 c"); else the one book the typed reading finds ("the rev").
    std::vector<std::string> names = Names(books, Windows1252ToUtf8(bookPart));
    if (names.empty()) {
      const TTypedBook found = TypedBookName(bookPart);
      const std::vector<std::string> bible = Names(books, "*");
      // The reading must use up all the words; a book found in only part of them doesn't count.
      if (found.Book != 0 && found.End == bookPart.size()) {
        const std::string name = GetBibleName(found.Book, bnsFull);
        if (std::find(bible.begin(), bible.end(), name) != bible.end()) names.push_back(name);
      }
    }
    for (const std::string& name : names) {
      if (out.size() >= limit) break;
      // A name that is no book's full name is skipped, since the hint needs a book number.
      const int book = BookOfFullName(Utf8ToWindows1252(name));
      if (book != 0) out.push_back({name, BookHint(book)});
    }
    return out;
  }

  // A book of the open Bible, named by all of the words before the number.
  const TTypedBook found = TypedBookName(bookPart);
  if (found.Book == 0 || found.End != bookPart.size()) return out;
  const int book = found.Book;
  const std::vector<std::string> bible = Names(books, "*");
  if (std::find(bible.begin(), bible.end(), GetBibleName(book, bnsFull)) == bible.end()) return out;

  // "3", "3:", "3:1": the chapter's digits, then a ":" or "." and the verse's.
  std::size_t p = 0;
  while (p < rest.size() && IsDigit(rest[p])) ++p;
  const std::string_view chapterDigits = rest.substr(0, p);
  const bool verseLevel = p < rest.size() && (rest[p] == ':' || rest[p] == '.');
  std::size_t q = verseLevel ? p + 1 : p;
  while (q < rest.size() && IsDigit(rest[q])) ++q;
  // For "3:1", p is 1 and q is 3, so the verse digits are "1"; for "3:" they are empty.
  const std::string_view verseDigits =
      rest.substr(verseLevel ? p + 1 : p, q - (verseLevel ? p + 1 : p));
  // Anything left after the digits, as in "3:16-", ends the suggestions. The three-digit cap also
  // keeps the std::stoi below in range.
  if (q != rest.size() || chapterDigits.size() > 3 || verseDigits.size() > 3) return out;

  const int chapters = GetChapterCount(book);
  if (!verseLevel) {
    for (int chapter = 1; chapter <= chapters && out.size() < limit; ++chapter) {
      const int verses = GetVerseCount(book, chapter);
      // Numbers are compared as text, so "1" matches 1, 10 and 11, while "0" or "01" matches none.
      if (verses == 0 || !std::to_string(chapter).starts_with(chapterDigits)) continue;
      out.push_back({Windows1252ToUtf8(FormatVerseRef(MakeVerseRef(book, chapter, 0), bnsFull)),
                     Counted(verses, "verse", "verses")});
    }
    return out;
  }
  // There is at least one digit here, because rest begins at the digit where the split was made.
  const int chapter = std::stoi(std::string(chapterDigits));
  if (chapter < 1 || chapter > chapters) return out;
  const int verses = GetVerseCount(book, chapter);
  for (int verse = 1; verse <= verses && out.size() < limit; ++verse) {
    // Empty verse digits are a prefix of every number, so "John 3:" offers the chapter's verses
    // from 1 up to the limit.
    if (!std::to_string(verse).starts_with(verseDigits)) continue;
    out.push_back({Windows1252ToUtf8(FormatVerseRef(MakeVerseRef(book, chapter, verse), bnsFull)),
                   "of " + std::to_string(verses)});
  }
  return out;
}

}  // namespace vm
