// vellumark read [options] BOOK REFERENCE... | --all: the text of chapters, books and ranges for
// people to read, as plain text (a terminal gets it wrapped, the words of Jesus in red) or as
// one HTML document that stands alone.
#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/links/UrlUtils.h"
#include "app/shell/ErrorPages.h"
#include "common/reading/PlainTexts.h"
#include "common/scripture/BibleRefs.h"
#include "common/util/Encodings.h"
#include "common/util/HtmlText.h"
#include "common/util/StrUtils.h"
#include "vellumark/BookArgs.h"
#include "vellumark/ReaderCommands.h"
#include "vellumark/TerminalOutput.h"

namespace vm::cli {
namespace {

extern const Command kRead;

// The parser options of the reference list: relative (a bare book name), book ranges and chapter
// words.
constexpr TRefParseOptions kReadOptions = roRelative | roBookRanges | roChapterWords;

int BookOf(TVerseRef r) { return static_cast<int>((r >> 16) & 0xFF); }
int ChapterOf(TVerseRef r) { return static_cast<int>((r >> 8) & 0xFF); }
int VerseOf(TVerseRef r) { return static_cast<int>(r & 0xFF); }

// A unit to print: its position and the reference of its location.
struct TUnit {
  std::int32_t Position;
  TVerseRef Ref;
};

// The last reference a reference names: a book to its end, a chapter to its last verse.
TVerseRef LastOf(TVerseRef ref) {
  if (ChapterOf(ref) == 0) return ref | 0xFFFF;
  if (VerseOf(ref) == 0) return ref | 0xFF;
  return ref;
}

// The book's verses from first to last (references, both included), in reference order.
void CollectVerses(const TMapFile& map, TVerseRef first, TVerseRef last,
                   std::vector<TUnit>& units) {
  std::int32_t lo = 0, hi = map.VerseCount();
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    if (map.VerseRef(mid) < first)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (std::int32_t i = lo; i < map.VerseCount() && map.VerseRef(i) <= last; ++i) {
    std::int32_t position = map.VersePosition(i);
    if (!units.empty() && units.back().Position == position) continue;
    units.push_back({position, map.VerseRef(i)});
  }
}

// Every location of the book in its own order.
void CollectAll(const TMapFile& map, std::vector<TUnit>& units) {
  for (std::int32_t i = 0; i < map.LocationCount(); ++i) {
    std::int32_t position = map.LocationPosition(i);
    if (!units.empty() && units.back().Position == position) continue;
    units.push_back({position, map.LocationRef(i)});
  }
}

// memmem from from: HTML is full of "<", which makes a first-character search slow.
// One page block and the places of its units, found in order.
struct TPageText {
  std::int32_t Page = -1;
  std::string_view Block;  // the block cache's copy: valid until another block is read
  std::size_t SearchFrom = 0;
  std::vector<TPlainPiece> LeadIn;  // the pieces before the page's first anchor

  // Where the HTML of the unit at position starts (after its anchor); npos when the page does
  // not hold its anchor.
  std::size_t UnitStart(std::int32_t position) {
    return FindUnitStart(Block, SearchFrom, position);
  }

  // The HTML of the unit that starts at start: up to the next unit's anchor.
  std::string_view UnitAt(std::size_t start) {
    std::size_t end = FindInText(Block, kUnitAnchorStart, start);
    if (end == std::string_view::npos) end = Block.size();
    SearchFrom = end;
    return Block.substr(start, end - start);
  }
};

// Units of one volume, in the order they are printed.
struct TUnitRun {
  TBookReader* Volume;
  std::int32_t FirstPosition;  // the volume's first position in its set (0 for a book)
  std::vector<TUnit> Units;
};

struct TReadOptions {
  bool Html = false;
  TPlainLayout Layout;
};

// Writes out to stdout and empties it.
void Drain(std::string& out) {
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

// The style sheets a page's head links, as one text (each file read from the book's folder or
// from its file:// address); a sheet that cannot be read is named on stderr and left out.
std::string InlineStyleSheets(std::string_view head, const std::string& bookFolder) {
  std::string sheets;
  for (std::size_t at = 0; (at = head.find("<link", at)) != std::string_view::npos; ++at) {
    std::size_t close = head.find('>', at);
    std::string_view tag =
        head.substr(at, close == std::string_view::npos ? head.npos : close - at);
    std::string lower = AsciiLower(tag);
    if (lower.find("stylesheet") == std::string::npos) continue;
    std::size_t href = lower.find("href=\"");
    if (href == std::string::npos) continue;
    href += 6;
    std::string_view value = tag.substr(href, tag.find('"', href) - href);
    std::string path;
    if (EqualsNoCase(value.substr(0, 7), "file://")) {
      path = UrlDecode(value.substr(7));
    } else {
      path = bookFolder + std::string(value);
    }
    for (char& c : path)
      if (c == '\\') c = '/';
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "vellumark read: cannot read the style sheet %s\n", path.c_str());
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    sheets += text.str();
    if (!sheets.empty() && sheets.back() != '\n') sheets += '\n';
  }
  return sheets;
}

// Prints the runs' units in order: a heading for each book and chapter, then the verses.
void PrintUnits(const std::vector<TUnitRun>& runs, const TReadOptions& options, std::string& out) {
  TPlainWriter writer(options.Layout, out);
  int book = -1, chapter = -1;
  TPlainPieceReader pieces;
  for (const TUnitRun& run : runs) {
    TBookReader& reader = *run.Volume;
    TPageText page;
    const bool utf8 = reader.IsUtf8();
    for (const TUnit& unit : run.Units) {
      std::int32_t p = reader.PageOfPosition(unit.Position);
      if (p < 1 || p >= reader.GetBlockCount()) continue;
      if (p != page.Page) {
        page.Page = p;
        page.Block = reader.BlockCache().GetBlock(p);
        page.SearchFrom = 0;
        std::string_view block = page.Block;
        std::span<const TPlainPiece> leadIn = pieces.Read(
            block.substr(0, std::min(block.find(kUnitAnchorStart), block.size())), utf8);
        page.LeadIn.assign(leadIn.begin(), leadIn.end());
      }
      const std::size_t start = page.UnitStart(unit.Position);
      if (BookOf(unit.Ref) != 0 && (BookOf(unit.Ref) != book || ChapterOf(unit.Ref) != chapter)) {
        bool newBook = BookOf(unit.Ref) != book;
        book = BookOf(unit.Ref);
        chapter = ChapterOf(unit.Ref);
        std::string bookName = Windows1252ToUtf8(FormatVerseRef(MakeVerseRef(book, 0, 0)));
        // The chapter's heading as the book writes it before the page's first unit, when that
        // unit is of this chapter.
        std::string chapterName;
        std::int32_t first = reader.FirstPositionOfPage(p);
        TBibleRange firstRange;
        reader.GetLocation(first, false, firstRange);
        if (ChapterOf(firstRange.StartRef) == chapter && BookOf(firstRange.StartRef) == book)
          for (const TPlainPiece& piece : page.LeadIn)
            if (piece.Kind == ppHeading) chapterName = piece.Text;
        if (chapterName.empty() || chapterName == bookName)
          chapterName = "Chapter " + std::to_string(chapter);
        if (options.Html) {
          if (newBook) out += "<h2 class=\"book\">" + HtmlEscape(bookName) + "</h2>\n";
          out += "<h3 class=\"chapter\">" + HtmlEscape(chapterName) + "</h3>\n";
        } else {
          if (newBook) writer.Heading(bookName);
          writer.Heading(chapterName);
        }
      }
      const int number = BookOf(unit.Ref) != 0 ? VerseOf(unit.Ref) : 0;
      if (start == std::string_view::npos) {
        if (options.Html)
          out += '\n';
        else
          writer.Verse(number, {});
      } else if (options.Html) {
        std::string_view html = page.UnitAt(start);
        // The anchor names the position in the set, as the reader's pages do.
        if (!html.empty())
          out += std::string(kUnitAnchorStart) + std::to_string(run.FirstPosition + unit.Position) +
                 "\"></a>";
        if (utf8)
          out.append(html);
        else
          out += Windows1252ToUtf8(html);
        out += '\n';
      } else if (utf8) {
        // One pass over the unit: the reader stops at the next unit's anchor.
        std::size_t length = 0;
        writer.Verse(number, pieces.ReadUntil(page.Block.substr(start), kUnitAnchorStart, length));
        page.SearchFrom = start + length;
      } else {
        writer.Verse(number, pieces.Read(page.UnitAt(start), false));
      }
      if (out.size() >= (1 << 16)) Drain(out);
    }
  }
  if (!options.Html) writer.Finish();
}

// The terminal's width, else COLUMNS, else 80.
int TerminalWidth() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  if (const char* columns = std::getenv("COLUMNS")) {
    int n = std::atoi(columns);
    if (n > 0) return n;
  }
  return 80;
}

int RunRead(ParsedArgs& args) {
  return RunReaderCommand(
      kRead, args,  // options, BOOK and help from kRead's table
      [](IBookReader& bookOrSet, ParsedArgs& parsed) {
        TReadOptions options;
        options.Html = parsed.Get("--html") != nullptr;
        options.Layout.Paragraphs = parsed.Get("--paragraphs") != nullptr;
        options.Layout.Notes = parsed.Get("--notes") != nullptr;
        const bool terminal = ::isatty(STDOUT_FILENO) == 1;
        if (!options.Html) {
          if (terminal) options.Layout.Width = TerminalWidth();
          options.Layout.Color = ColorWanted(ColorOption(parsed), terminal, std::getenv("NO_COLOR"),
                                             std::getenv("TERM"));
        }
        const bool all = parsed.Get("--all") != nullptr;
        if (all && !parsed.words.empty()) throw EUsage{"give either --all or REFERENCE"};
        if (!all && parsed.words.empty()) throw EUsage{"expected a REFERENCE or --all"};

        // The book's volumes (one for a single book); a set's volumes hold different books.
        std::vector<std::pair<TBookReader*, std::int32_t>> volumes;
        ForEachBook(bookOrSet, [&](TBookReader& volume, std::int32_t firstPosition) {
          volumes.push_back({&volume, firstPosition});
        });
        // What to print, in the order asked for: runs of units of one volume each.
        std::vector<TUnitRun> runs;
        auto add = [&](const std::pair<TBookReader*, std::int32_t>& volume,
                       std::vector<TUnit>&& units) {
          if (units.empty()) return;
          if (!runs.empty() && runs.back().Volume == volume.first)
            runs.back().Units.insert(runs.back().Units.end(), units.begin(), units.end());
          else
            runs.push_back({volume.first, volume.second, std::move(units)});
        };
        std::string title;
        if (all) {
          for (const auto& volume : volumes) {
            std::vector<TUnit> units;
            CollectAll(volume.first->MapFile(), units);
            add(volume, std::move(units));
          }
          title = volumes.front().first->GetBookName();
        } else {
          std::string text = JoinAsWindows1252(parsed.words);
          std::vector<TTypedMatch> matches = ScanTypedRefs(text, kReadOptions, NullVerseRef, false);
          if (matches.empty())
            throw EUsage{"not a scripture reference: " + Windows1252ToUtf8(text)};
          for (const TTypedMatch& m : matches)
            if (m.Reversed)
              throw EUsage{"the range " + Windows1252ToUtf8(text.substr(m.Offset, m.Length)) +
                           " ends before it starts"};
          bool missing = false;
          for (const TTypedMatch& m : matches) {
            TVerseRef last = LastOf(m.EndRef != 0 ? m.EndRef : m.StartRef);
            bool found = false;
            for (const auto& volume : volumes) {
              std::vector<TUnit> units;
              CollectVerses(volume.first->MapFile(), m.StartRef, last, units);
              found = found || !units.empty();
              add(volume, std::move(units));
            }
            if (!found) {
              std::string name =
                  Windows1252ToUtf8(FormatVerseRange({m.StartRef, m.EndRef}, bnsFull));
              std::fprintf(stderr, "vellumark read: the book has no text for %s\n", name.c_str());
              missing = true;
            }
          }
          if (missing) return kExitFailure;
          for (std::string& w : parsed.words) title += (title.empty() ? "" : " ") + w;
        }
        if (runs.empty()) {
          std::fprintf(stderr, "vellumark read: the book has no text\n");
          return kExitFailure;
        }

        std::string out;
        TBookReader& reader = *runs.front().Volume;
        if (options.Html) {
          std::int32_t first = reader.PageOfPosition(runs.front().Units.front().Position);
          std::string page = reader.GetPage(first, "", "");
          std::string_view head(page);
          head = head.substr(0, std::min(head.find("</head>"), head.size()));
          std::string folder = reader.GetFileName();
          folder = folder.substr(0, folder.find_last_of('/') + 1);
          out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
          out += HtmlEscape(title) + "</title>\n<style>\n";
          out += InlineStyleSheets(head, folder);
          out += ".esHide{display:none}\n.esstrongs{display:none}\n</style>\n</head>\n";
          out += "<body class=\"bible\">\n";
        }
        PrintUnits(runs, options, out);
        if (options.Html) out += "</body>\n</html>\n";
        Drain(out);
        return kExitOk;
      });
}

const Command kRead{
    "read",
    "the text of chapters, books and ranges, for people to read",
    "[BOOK] REFERENCE...\n[BOOK] --all",
    "Prints the verses of every reference in REFERENCE (the words joined with blanks): a\n"
    "chapter (\"John 3\"), a verse or range (\"Jn 3:16-18\", \"John3:16\", \"Gen 1:1-2:3\"), a\n"
    "book (\"Jude\"), a range of books (\"Gen-Deut\"), several at once (\"John 3 Rom 8\"); each\n"
    "reference's book is read as typed (\"1Cor13:4\", \"song 5\"). With --all the whole book in\n"
    "its own order. Plain UTF-8 text: a heading line for each book and chapter, then one verse\n"
    "a line, its number, a blank and its text. A range that ends before it starts\n"
    "(\"John 3:18-16\") is a usage error.\n"
    "\n"
    "On a terminal the lines are wrapped to its width and the words of Jesus are red (see\n"
    "--color); output longer than the screen goes through the pager.",
    {{"--all", "", "the whole book instead of REFERENCE", ""},
     {"--paragraphs", "", "verses run on in paragraphs; poetry keeps its lines", ""},
     {"--notes", "", "each verse's notes and cross-references on lines after it", ""},
     {"--html", "", "one complete HTML document, the book's style sheets inlined", ""}},
    ogBook | ogColor | ogPager,
    {{"vellumark read John 3", ""},
     {"vellumark read --book KJV Jude 24-25",
      "Jude / Chapter 1 / 24 Now unto him that is able ..."},
     {"vellumark read --paragraphs --color=always Ps 23 | less -R", ""}},
    RunRead};

}  // namespace

VM_REGISTER_COMMAND(kRead);

}  // namespace vm::cli
