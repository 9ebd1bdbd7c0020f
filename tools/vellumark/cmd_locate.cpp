// vellumark locate BOOK REFERENCE...: where a reference lies in a book, and the steps from it.
#include <cstdio>

#include "common/scripture/BibleRefs.h"
#include "vellumark/ReaderCommands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {
namespace {

// Parses the words into one reference, then prints what the reader makes of it, from the
// normalized form down to the scroll steps. RunLocate only checks and joins the words; Locate does
// the queries in the order of the printed lines. The later lines all hang on one position, the
// exact one if there is one and otherwise the nearest.
int RunLocate(ParsedArgs& args);
int Locate(IBookReader& reader, TVerseRef ref);

const Command kLocate{
    "locate",
    "find a scripture reference in a book: position, page, location, scroll steps",
    "[BOOK] REFERENCE...",
    "Parses REFERENCE (several words allowed) and prints reference, normalized, position,\n"
    "nearest and, for the position found (else the nearest), page, location, prev-chapter,\n"
    "next-chapter, prev-verse and next-verse.",
    {},
    ogBook,
    {},
    RunLocate};

int RunLocate(ParsedArgs& args) {
  return RunReaderCommand(kLocate, args, [](IBookReader& reader, ParsedArgs& parsed) {
    if (parsed.words.empty()) throw EUsage{"expected BOOK and a REFERENCE"};
    return Locate(reader, StrToVerseRef(JoinAsWindows1252(parsed.words)));
  });
}

int Locate(IBookReader& reader, TVerseRef ref) {
  std::printf("reference: %s\n", HexRef(ref).c_str());
  TVerseRef normalized = ref;
  bool changed = reader.NormalizeReference(normalized);
  std::printf("normalized: %s %s\n", HexRef(normalized).c_str(), changed ? "changed" : "unchanged");
  std::int32_t position = -1;
  // Both searches get the reference as it was typed; the normalized copy above is only printed.
  bool found = reader.FindPosition(ref, position);
  std::printf("position: %d %s\n", position, found ? "found" : "not-found");
  std::int32_t nearest = reader.FindNearestPosition(ref);
  std::printf("nearest: %d\n", nearest);

  std::int32_t at = found ? position : nearest;
  // Without a position above 0 the output ends after four lines, and the exit status is still
  // success.
  if (at <= 0) return kExitOk;
  std::int32_t page = reader.PageOfPosition(at);
  // Pages count from 1 to GetBlockCount() - 1, so a block count of 10 allows 1 to 9. Outside that
  // the page line is left out and the rest still follows.
  if (page >= 1 && page < reader.GetBlockCount())
    std::printf("page: %d first %d last %d\n", page, reader.FirstPositionOfPage(page),
                reader.LastPositionOfPage(page));
  std::int32_t start = at;
  TBibleRange range;
  reader.GetLocation(start, false, range);
  std::printf("location: %s %s\n", HexRef(range.StartRef).c_str(), HexRef(range.EndRef).c_str());
  const std::pair<const char*, int> steps[] = {{"prev-chapter", saPrevChapter},
                                               {"next-chapter", saNextChapter},
                                               {"prev-verse", saPrevVerse},
                                               {"next-verse", saNextVerse}};
  for (const auto& [name, kind] : steps) {
    // Each step starts from the same position, not from the result of the step before.
    TScrollResult r = reader.Scroll(at, kind);
    std::printf("%s: %d %s\n", name, r.Position, HexRef(r.Reference).c_str());
  }
  return kExitOk;
}

}  // namespace

VM_REGISTER_COMMAND(kLocate);

}  // namespace vm::cli
