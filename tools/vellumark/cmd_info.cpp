// vellumark info BOOK: the header fields and record counts of a compiled book.
#include <cstdio>
#include <string>

#include "common/reading/Readers.h"
#include "common/util/BookTypes.h"
#include "vellumark/Commands.h"

namespace vm::cli {
namespace {

// Reads one package with a book reader and prints its facts as key: value lines, the format fields
// from the dat file and the counts from the map file. CountAt fetches those counts that are stored
// in a map section. kInfo carries the help text and the handler, and the macro at the end
// registers it. RunInfo is declared ahead of kInfo because each of the two names the other.
int RunInfo(ParsedArgs& args);

const Command kInfo{
    "info",
    "show the format fields and record counts of a book's data files",
    "PACKAGE",
    "PACKAGE is a package path; its .dat and .map files lie beside it. Prints key: value lines:\n"
    "book-id, book-type, format-version, compiler-version, utf8, compressed, blocks,\n"
    "head-blocks, positions, verses, ranges, locations, strongs, map-sections.",
    {},
    0,
    {{"vellumark info Library/kjv.hbp", "book-id: 1-1 ..."}},
    RunInfo};

// The count is the 32-bit number at the section's start. A section the map does not have gives 0,
// so it prints the same as an empty one.
std::uint32_t CountAt(const TMapFile& map, int section) {
  if (!map.HasSection(section)) return 0;
  return map.Bytes().U32(map.SectionOffset(section), "a section count");
}

int RunInfo(ParsedArgs& args) {
  if (args.words.size() != 1) return UsageError(kInfo, "expected one PACKAGE");
  TBookReader reader;
  reader.Open(args.words[0], GetFileOpener(), {0, 0});
  const TDatFile& dat = reader.DatFile();
  const TMapFile& map = reader.MapFile();
  std::string type = BookTypeToText(static_cast<TBookType>(dat.BookType()));
  std::string heads;
  for (std::int32_t i = 0; i < dat.HeadBlockCount(); ++i)
    heads += (i ? " " : "") + std::to_string(dat.HeadBlock(i));
  auto yes = [](bool b) { return b ? "true" : "false"; };
  std::printf("book-id: %s\n", BookIDToStr(reader.GetBookID()).c_str());
  // A type without a text is printed as its number. The temporary string lives until printf
  // returns, so its c_str() stays valid.
  std::printf("book-type: %s\n",
              type.empty() ? std::to_string(dat.BookType()).c_str() : type.c_str());
  std::printf("format-version: %d\n", dat.FormatVersion());
  std::printf("compiler-version: %s\n", dat.Version().ToString().c_str());
  std::printf("utf8: %s\n", yes(reader.IsUtf8()));
  std::printf("compressed: %s\n", yes(dat.Compressed()));
  std::printf("blocks: %d\n", dat.BlockCount());
  std::printf("head-blocks: %s\n", heads.c_str());
  std::printf("positions: %d\n", map.PositionCount());
  std::printf("verses: %u\n", CountAt(map, 2));
  std::printf("ranges: %u\n", CountAt(map, 3));
  std::printf("locations: %u\n", CountAt(map, 4));
  std::printf("strongs: %u\n", CountAt(map, 8));
  std::printf("map-sections: %d\n", map.LastSection() + 1);
  return kExitOk;
}

}  // namespace

VM_REGISTER_COMMAND(kInfo);

}  // namespace vm::cli
