// vellumark toc BOOK [--path PATH]: the table of contents of a book, or the item at a path.
#include <cstdio>
#include <string>
#include <vector>

#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

// Prints either the whole contents tree of a book or the single item at a path. Both ways use the
// reader's own item indexes, so an index printed for a path is the one the full listing shows. The
// table is declared ahead because RunToc passes it on, while the table holds RunToc.
extern const Command kToc;

// The number of ancestors of an item (in its volume, for a set).
int Depth(IBookReader& reader, std::int32_t item) {
  TTOCReader& toc = *BookOfTOCItem(reader, item).Contents();
  int depth = 0;
  // Climbs parent by parent until kTopLevel: a top-level item gives 0, its child 1, a grandchild
  // 2.
  for (std::int32_t p = toc.ItemParent(item); p != kTopLevel; p = toc.ItemParent(p)) ++depth;
  return depth;
}

int RunToc(ParsedArgs& args) {
  return RunReaderCommand(kToc, args, [](IBookReader& reader, ParsedArgs& parsed) {
    if (!parsed.words.empty()) throw EUsage{"unexpected argument: " + parsed.words[0]};
    ITOCReader& toc = *reader.GetTOCReader();
    if (const std::string* path = parsed.Get("--path")) {
      std::int32_t item = toc.FindItemByPath(*path, reader.GetBookID());
      // A negative index means that no item matches; it must not reach the calls below, which take
      // a real item.
      if (item < 0) {
        std::fprintf(stderr, "vellumark: no contents item at %s\n", path->c_str());
        return kExitFailure;
      }
      PrintLine(std::to_string(item) + "\t" + std::to_string(toc.GetItemPosition(item)) + "\t" +
                toc.GetPath(item, " - "));
      return kExitOk;
    }
    std::string out;
    for (std::int32_t i = 0; i < toc.GetCount(); ++i) {
      out.append(std::to_string(i)).append("\t").append(std::to_string(toc.GetItemPosition(i)));
      // The indent follows the TAB and so belongs to the title field: depth 2 gives four blanks.
      out.append("\t").append(2 * std::size_t(Depth(reader, i)), ' ');
      out.append(toc.GetTitle(i)).append("\n");
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
  });
}

const Command kToc{
    "toc",
    "list the table of contents of a book, or find the item at a path",
    "[BOOK]",
    "Prints INDEX<TAB>POSITION<TAB>TITLE for every item in document order, the title indented\n"
    "two spaces per ancestor. With --path prints INDEX<TAB>POSITION<TAB>PATH of that item, the\n"
    "path's titles joined by \" - \"; exit code 1 when there is none.",
    {{"--path", "PATH",
      "the item at PATH: titles separated by backslashes (\"Genesis\\Chapter 1\")", ""}},
    ogBook | ogPager,
    {{"vellumark toc --book KJV --path 'Genesis\\Chapter 2'", ""}},
    RunToc};

}  // namespace

VM_REGISTER_COMMAND(kToc);

}  // namespace vm::cli
