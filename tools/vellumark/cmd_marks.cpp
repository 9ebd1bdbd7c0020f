// vellumark marks [BOOK] list | add REF [--color N] | remove REF | export | import FILE: the
// user's marks of one book, in the same file the reader window keeps them in.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/library/LibraryBooks.h"
#include "app/library/LibraryScanners.h"
#include "app/library/UserFiles.h"
#include "app/shell/marks/MarkAnchors.h"
#include "app/shell/marks/MarksFile.h"
#include "common/util/BookTypes.h"
#include "vellumark/BookArgs.h"
#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Resolves and opens a book, loads the marks file that belongs to it and carries out one action on
// it. Listing and exporting work on a copy of the marks fitted to the present text and write
// nothing back. Adding, removing and importing change the loaded file object and end in Save,
// whose result becomes the exit status. Usage errors from the helpers travel as exceptions and are
// turned into messages at the end of RunMarks.
extern const Command kMarks;

// Prints a report of the marks file to stderr, one "vellumark: " line each.
void Report(const std::string& report) {
  // A newline at the end adds no blank line: "a\nb\n" prints two lines, and an empty report prints
  // none.
  std::size_t start = 0;
  while (start < report.size()) {
    const std::size_t end = report.find('\n', start);
    const std::size_t stop = end == std::string::npos ? report.size() : end;
    std::fprintf(stderr, "vellumark: %s\n", report.substr(start, stop - start).c_str());
    start = stop + 1;
  }
}

// Written by length and not as a format string, so a percent sign in a mark's text comes out as it
// is.
void Print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The marks as they lie in this book: moved marks at their new place; a lost mark is told on
// stderr and kept as it is.
std::map<std::string, TMark> Anchored(IMarkedText& text, const TMarksFile& file) {
  std::map<std::string, TMark> marks;
  for (const auto& [key, stored] : file.Marks()) {
    // AnchorMark works on a copy, so the loaded file keeps the places it had.
    TMark mark = stored;
    if (AnchorMark(text, mark) == arLost)
      std::fprintf(stderr, "vellumark: lost (its words are not at %s): %s\n",
                   FormatWordSpan(mark.Span).c_str(), FormatMarkLine(mark).c_str());
    // The key is made again after anchoring because a moved mark has a new place. If two marks end
    // up with the same key, the later one takes the slot.
    marks[MarkKey(mark)] = std::move(mark);
  }
  return marks;
}

// The positions REF's verses span.
bool RangePositions(IMarkedText& text, const std::vector<std::string>& words, TBibleRange& range,
                    std::int32_t& first, std::int32_t& last) {
  // Missing or unreadable words are usage errors and throw; false is kept for a valid reference
  // that the book has no text for. Use first and last only after true.
  if (words.empty()) throw EUsage{"expected a REFERENCE"};
  if (!ParseRangeArgument(words, range)) throw EUsage{"not a reference"};
  return text.Positions(range, first, last);
}

struct TBookFile {
  std::string Stem;  // of the user files
  TMarkedBook Book;
};

// The book as the library lists it (the reader window keeps its marks under the same name); a
// package without a properties document goes by the reader's id and its own file name.
TBookFile MarkedBook(const std::string& package, IBookReader& reader) {
  TBookID id = reader.GetBookID();
  std::string shortName = std::filesystem::path(package).stem().string();
  // The reader's id and the file name are set beforehand, so a failure to read the library entry
  // simply leaves them in force.
  try {
    const std::unique_ptr<TLibraryBook> library = ReadLibraryBook(package);
    id = library->BookID;
    shortName = library->GetShortName();
  } catch (const std::exception&) {
  }
  const std::string date = PackageDate(package);
  return {UserBookFileStem(id, shortName), {BookIDToStr(id), shortName, date}};
}

int Save(TMarksFile& file) {
  const std::string report = file.Save();
  Report(report);
  // Success is judged by the state after saving: a read-only file, or one that still has unsaved
  // changes, counts as a failure.
  return file.ReadOnly() || file.HasChanges() ? kExitFailure : kExitOk;
}

int RunMarks(ParsedArgs& parsed) {
  // Not RunReaderCommand: the marks file is named by the package the library lists.
  try {
    TBookArgument book;
    std::string error;
    // This must run before the action is read, since BOOK may stand first in the words and the
    // action is taken from the front.
    if (!ResolveBookArgument(parsed, book, error)) return UsageError(kMarks, error);
    if (parsed.words.empty())
      return UsageError(kMarks, "expected list, add, remove, export or import");
    const std::string action = parsed.words.front();
    const std::vector<std::string> rest(parsed.words.begin() + 1, parsed.words.end());
    const std::string* colourText = parsed.Get("--color");
    if (colourText && action != "add") return UsageError(kMarks, "--color goes with add");

    std::shared_ptr<IBookReader> reader = OpenBookArgument(book);
    TReaderMarkedText text(*reader);
    const TBookFile marked = MarkedBook(book.FileName, *reader);
    TMarksFile file(UserDataHome() + marked.Stem + ".marks");
    Report(file.Load());
    file.SetBook(marked.Book);

    if (action == "list" || action == "export") {
      if (!rest.empty()) return UsageError(kMarks, action + " takes no arguments");
      const std::map<std::string, TMark> marks = Anchored(text, file);
      if (action == "export") {
        // Export passes the file's bad lines along with the marks; list prints the marks alone.
        Print(FormatMarksFile(file.Book(), marks, file.BadLines()));
      } else {
        Print(FormatMarkLines(marks));
      }
      return kExitOk;
    }
    if (action == "add") {
      std::int32_t colour = 1;
      if (colourText && !ParseNumberArgument(*colourText, colour))  // the parser checked it
        return UsageError(kMarks, "--color takes a colour from 1 to 5");
      TBibleRange range;
      std::int32_t first = 0, last = 0;
      // Here the positions serve only to show that the book has text for the reference; MarkVerses
      // works from the range itself.
      if (!RangePositions(text, rest, range, first, last)) {
        std::fprintf(stderr, "vellumark: the book has no text for that reference\n");
        return kExitFailure;
      }
      const TMark mark = MarkVerses(text, range, colour);
      // An empty Reference is how a mark without words is recognised, and it must not reach the
      // file.
      if (mark.Reference.empty()) {
        std::fprintf(stderr, "vellumark: the book has no words there\n");
        return kExitFailure;
      }
      file.Set(mark);
      const int status = Save(file);
      // The line is printed only after a successful save, so standard output never names a mark
      // that was not stored.
      if (status == kExitOk) Print(FormatMarkLine(mark) + "\n");
      return status;
    }
    if (action == "remove") {
      TBibleRange range;
      std::int32_t first = 0, last = 0;
      if (!RangePositions(text, rest, range, first, last)) {
        std::fprintf(stderr, "vellumark: the book has no text for that reference\n");
        return kExitFailure;
      }
      std::string removed;
      // The loop runs over a separate map that Anchored returns, so erasing from the file inside
      // it does not disturb the iteration.
      for (const auto& [key, stored] : Anchored(text, file)) {
        // One shared position is enough, and then the whole mark goes: for verses at 103 to 110, a
        // highlight on 100 to 105 is removed, one on 95 to 102 stays.
        if (stored.Kind != kMarkHighlight || stored.Span.Last.Position < first ||
            stored.Span.First.Position > last)
          continue;
        // Both the place it was written at and the one it lies at now.
        for (const auto& [fileKey, fileMark] : file.Marks())
          if (fileMark.Kind == stored.Kind && fileMark.Words == stored.Words &&
              fileMark.Reference == stored.Reference && fileMark.Colour == stored.Colour) {
            // The line is formatted before the erase because fileMark refers to the entry about to
            // go.
            removed += FormatMarkLine(fileMark) + "\n";
            file.Erase(fileKey);
            // Leaving at once matters, as the loop must not step on from an erased entry. It also
            // limits each anchored mark to one stored mark.
            break;
          }
      }
      // Nothing matched, so nothing was erased and the file is not saved.
      if (removed.empty()) {
        std::fprintf(stderr, "vellumark: no highlight there\n");
        return kExitFailure;
      }
      const int status = Save(file);
      if (status == kExitOk) Print(removed);
      return status;
    }
    if (action == "import") {
      if (rest.size() != 1) return UsageError(kMarks, "import takes one FILE");
      std::ifstream in(rest[0], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "vellumark: cannot read \"%s\"\n", rest[0].c_str());
        return kExitFailure;
      }
      std::stringstream content;
      content << in.rdbuf();
      const TMarksText imported = ParseMarksFile(content.str());
      // A file that is refused is refused whole, before any of its marks is set.
      if (imported.Status != msOk) {
        std::fprintf(stderr, "vellumark: \"%s\" is %s\n", rest[0].c_str(),
                     imported.Status == msNewer ? "of a newer version of the program"
                                                : "not a file of marks");
        return kExitFailure;
      }
      // Single bad entries are only reported; the remaining marks are still merged and the exit
      // status does not show the loss.
      for (const std::string& problem : imported.Problems)
        std::fprintf(stderr, "vellumark: \"%s\", %s: left out\n", rest[0].c_str(), problem.c_str());
      // All marks are set first and saved once, so the file is not rewritten for each one.
      for (const auto& [key, mark] : imported.Marks) file.Set(mark);
      return Save(file);
    }
    return UsageError(kMarks, "unknown action '" + action + "'");
  } catch (const EUsage& usage) {
    // Handlers are tried in order, so these two give a usage error before the general one below
    // can turn them into a plain failure.
    return UsageError(kMarks, usage.Message);
  } catch (const EReversedRange& reversed) {
    return UsageError(kMarks, reversed.Message);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellumark: %s\n", e.what());
    return kExitFailure;
  }
}

const Command kMarks{
    "marks",
    "list, add, remove, export and import the highlights of a book",
    "[BOOK] list\n[BOOK] add REF [--color N]\n[BOOK] remove REF\n[BOOK] export\n[BOOK] import FILE",
    "The marks of BOOK live in $XDG_DATA_HOME/vellumark/ID-SHORTNAME.marks, the file the reader\n"
    "window keeps them in: a mark made in the window is listed here, one added here shows in the\n"
    "window.\n"
    "\n"
    "list prints one mark a line in the file's own format,\n"
    "  REFERENCE<TAB>SPAN<TAB>KIND<TAB>COLOUR<TAB>WORDS<TAB>TEXT\n"
    "SPAN being POSITION.WORD-POSITION.WORD; export prints the whole file. A mark whose words are\n"
    "no longer where it was made is shown where they are now, or, when they cannot be found once\n"
    "in its verses, told on stderr as lost and kept.\n"
    "\n"
    "add highlights the verses of REF in colour N; remove takes away the highlights on the\n"
    "verses of REF; import merges the marks of FILE (a file that export wrote): a mark of the\n"
    "same kind and span as one there replaces it.",
    {{"--color", "N", "the colour of add, 1 to 5 (1 by default)", "1|2|3|4|5"}},
    ogBook,
    {{"vellumark marks --book KJV add John 3:16 --color 2", "prints the new mark's line"},
     {"vellumark marks --book KJV export > kjv.marks", ""},
     {"vellumark marks --book KJV import kjv.marks", ""}},
    RunMarks};

}  // namespace

VM_REGISTER_COMMAND(kMarks);

}  // namespace vm::cli
