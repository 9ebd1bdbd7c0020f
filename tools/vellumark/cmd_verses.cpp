// vellumark verses: chapter and verse counts.
#include <cstdio>
#include <cstdlib>

#include "common/scripture/BibleUtils.h"
#include "vellumark/Commands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {
namespace {

// Prints a single number: the chapters of a book or, given a chapter too, the verses of that
// chapter. RunVerses turns each argument into a number with ParseCount and checks its range before
// using it in a lookup, so bad input ends in UsageError. It needs no reader.
extern const Command kVerses;

// A whole decimal number, or -1.
long ParseCount(const std::string& s) {
  // Signs, spaces and the empty string give -1, which the lower bound of 1 in RunVerses rejects.
  // Six digits at most keep strtol from overflowing; "007" is accepted as 7.
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::strtol(s.c_str(), nullptr, 10);
}

int RunVerses(ParsedArgs& parsed) {
  if (parsed.words.empty() || parsed.words.size() > 2)
    return UsageError(kVerses, "expected BOOK [CHAPTER]");
  long book = ParseCount(parsed.words[0]);
  if (book < 1 || book > kBookCount) return UsageError(kVerses, "BOOK must be 1-84");
  if (parsed.words.size() == 1) {
    std::printf("%d\n", GetChapterCount(int(book)));
    return kExitOk;
  }
  long chapter = ParseCount(parsed.words[1]);
  // The limit depends on the book, so BOOK must have passed its own check first. For book 19 it is
  // 150: 119 passes, 151 does not.
  if (chapter < 1 || chapter > GetChapterCount(int(book)))
    return UsageError(kVerses, "CHAPTER must be 1-" + std::to_string(GetChapterCount(int(book))));
  std::printf("%d\n", GetVerseCount(int(book), int(chapter)));
  return kExitOk;
}

const Command kVerses = {"verses",
                         "number of chapters of a book, or of verses of a chapter",
                         "BOOK [CHAPTER]",
                         "Prints the number of chapters of book BOOK (1-84), or with CHAPTER the\n"
                         "number of verses of that chapter.",
                         {},
                         0,
                         {{"vellumark verses 19", "150"}, {"vellumark verses 19 119", "176"}},
                         RunVerses};
VM_REGISTER_COMMAND(kVerses);

}  // namespace
}  // namespace vm::cli
