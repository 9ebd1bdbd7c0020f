// vellumark refs: list every scripture reference in a text, or in each line of a stream.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/scripture/BibleRefs.h"
#include "common/scripture/RunningTextRefs.h"
#include "common/util/Encodings.h"
#include "vellumark/Commands.h"
#include "vellumark/ScriptureArgs.h"

namespace vm::cli {
namespace {

// Scans text for references and prints one tab-separated line for each match. RunRefs checks the
// arguments, then either scans the joined words once or hands an open stream to RefsOfStream,
// which cuts it into lines. Both ways end in AppendMatches, which only appends to a string; its
// callers write that string to stdout. Options and default reference are passed unchanged to the
// scan of each line, so a line does not depend on the one before.
extern const Command kRefs;

// The parser's options as given with --options; none: the running-text reading (ScanRunningText).
using TScanOptions = std::optional<TRefParseOptions>;

// Appends one output line per reference of text; a line number above 0 is the LINE field. With
// sources (the input byte of each byte of text), offsets and lengths are bytes of the input.
// A name that runs into its number ("John3:16", "1Cor13:4") is read as typed (ScanTypedRefs).
// With reversed, a range that ends before it starts is not printed: its text goes there.
void AppendMatches(std::string& out, std::size_t line, std::string_view text,
                   const std::vector<std::size_t>* sources, std::size_t inputSize,
                   TScanOptions options, TVerseRef defaultRef, std::string* reversed = nullptr) {
  const std::vector<TTypedMatch> matches = options ? ScanTypedRefs(text, *options, defaultRef, true)
                                                   : ScanGluedRunningText(text, defaultRef);
  for (const TTypedMatch& m : matches) {
    if (reversed && m.Reversed) {
      *reversed = std::string(text.substr(m.Offset, m.Length));
      return;
    }
    std::size_t offset = m.Offset, length = m.Length;
    if (sources) {
      std::size_t end = m.Offset + m.Length;
      offset = (*sources)[m.Offset];
      length = (end < sources->size() ? (*sources)[end] : inputSize) - offset;
    }
    if (line > 0) out.append(std::to_string(line)).append("\t");
    out.append(std::to_string(offset)).append("\t").append(std::to_string(length));
    out.append("\t").append(HexRef(m.StartRef)).append("\t").append(HexRef(m.EndRef));
    out.append("\t").append(Windows1252ToUtf8(FormatVerseRange({m.StartRef, m.EndRef}, bnsFull)));
    out.append("\n");
  }
}

// Scans each line of in alone (LF ends a line, a CR before it is dropped) and prints its
// references after the line number. Exit code 1 when reading fails.
int RefsOfStream(std::FILE* in, TScanOptions options, TVerseRef defaultRef) {
  std::string out, line, text;
  std::vector<std::size_t> sources;
  std::size_t number = 0;
  static char buffer[1 << 16];
  auto scan = [&] {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool ascii = true;
    for (char c : line) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
      AppendMatches(out, number, line, nullptr, line.size(), options, defaultRef);
    } else {
      text = Utf8ToWindows1252(line, &sources);
      AppendMatches(out, number, text, &sources, line.size(), options, defaultRef);
    }
    line.clear();
    if (out.size() >= sizeof buffer) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  };
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    for (std::size_t at = 0; at < n;) {
      const char* lf = static_cast<const char*>(std::memchr(buffer + at, '\n', n - at));
      std::size_t stop = lf ? static_cast<std::size_t>(lf - buffer) : n;
      line.append(buffer + at, stop - at);
      at = stop;
      if (lf) {
        scan();
        ++at;
      }
    }
  }
  const bool failed = std::ferror(in) != 0;
  if (!line.empty()) scan();
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (failed) {
    std::fprintf(stderr, "vellumark refs: reading the input failed\n");
    return kExitFailure;
  }
  return kExitOk;
}

int RunRefs(ParsedArgs& parsed) {
  const std::string* file = parsed.Get("--file");
  const bool fromStdin = parsed.words.size() == 1 && parsed.words[0] == "-";
  if (file && !parsed.words.empty()) return UsageError(kRefs, "give either --file or TEXT");
  if (!file && parsed.words.empty()) return UsageError(kRefs, "missing TEXT");
  TScanOptions options;
  if (const std::string* o = parsed.Get("--options")) {
    char* end = nullptr;
    unsigned long value = std::strtoul(o->c_str(), &end, 16);
    if (o->empty() || *end != '\0' || value > 0xFFFF)
      return UsageError(kRefs, "--options needs a hexadecimal value up to FFFF");
    options = TRefParseOptions(value);
  }
  TVerseRef defaultRef = NullVerseRef;
  if (const std::string* d = parsed.Get("--default")) {
    auto r = ParseRefArgument(*d);
    if (!r) return UsageError(kRefs, "cannot read the reference '" + *d + "'");
    defaultRef = *r;
  }
  if (fromStdin || (file && *file == "-")) return RefsOfStream(stdin, options, defaultRef);
  if (file) {
    std::FILE* in = std::fopen(file->c_str(), "rb");
    if (!in) {
      std::fprintf(stderr, "vellumark refs: cannot open %s: %s\n", file->c_str(),
                   std::strerror(errno));
      return kExitFailure;
    }
    int status = RefsOfStream(in, options, defaultRef);
    std::fclose(in);
    return status;
  }
  std::string text = JoinAsWindows1252(parsed.words);
  std::string out, reversed;
  AppendMatches(out, 0, text, nullptr, text.size(), options, defaultRef, &reversed);
  if (!reversed.empty()) {
    // A reference given alone that ends before it starts is the user's mistake; inside running
    // text ("..., jeremiah 33-11") a reversed range prints its start, as in a stream, and the
    // rest of the text is still read.
    auto trimmed = [](std::string_view s) {
      const std::size_t first = s.find_first_not_of(' ');
      return first == std::string_view::npos ? std::string_view()
                                             : s.substr(first, s.find_last_not_of(' ') - first + 1);
    };
    if (trimmed(text) == trimmed(reversed))
      return UsageError(kRefs,
                        "the range " + Windows1252ToUtf8(reversed) + " ends before it starts");
    out.clear();
    AppendMatches(out, 0, text, nullptr, text.size(), options, defaultRef);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

const Command kRefs = {
    "refs",
    "list the scripture references in a text",
    "TEXT...\n- | --file FILE",
    "Finds every reference in TEXT (the words joined with blanks, as Windows-1252) by calling\n"
    "the parser again after each match with the same state, so that lists such as\n"
    "\"John 3:16, 18; 4\" continue. Without --options the text is read as running text: also\n"
    "full titles (\"The Acts of the Apostles 10:34\"), \"Is 53:9\", roman chapters\n"
    "(\"Matt. v. 3\"), lower-case names before a chapter (\"john 3:16\"), and a range that\n"
    "repeats its book (\"John 7:53-John 8:11\"); --options gives the parser's own reading with\n"
    "those bits. Either way a book name that runs into its number (\"John3:16\", \"1Cor13:4\")\n"
    "is read as a typed reference reads it. Prints one line per reference:\n"
    "OFFSET<TAB>LENGTH<TAB>START<TAB>END<TAB>TEXT (byte offset and length of the match,\n"
    "start and end as six hex digits, the range in full names). A TEXT that is only a range\n"
    "that ends before it starts (\"John 3:18-16\") is a usage error; inside running text such a\n"
    "range prints its start, as the parser reads it.\n"
    "\n"
    "With - (standard input) or --file FILE, each line is scanned alone (UTF-8, converted as\n"
    "TEXT is) and each reference gives LINE<TAB>OFFSET<TAB>LENGTH<TAB>START<TAB>END<TAB>TEXT,\n"
    "LINE counted from 1, OFFSET and LENGTH in bytes of the line as read; a reversed range\n"
    "there prints its start, as the parser reads it.\n"
    "\n"
    "Option bits of --options: 1 relative, 2 no bare decimals, 4 space only, 10 book ranges,\n"
    "20 anchored, 40 chapter words, 80 lower-case books, 100 strict, 200 drop common words.",
    {{"--options", "HEX", "the parser's option bits (default: the running-text reading)", ""},
     {"--default", "REF", "the context reference (hexadecimal or a reference text)", ""},
     {"--file", "FILE", "read the lines of FILE (- for standard input)", ""}},
    0,
    {{"vellumark refs 'John 3:16, 18; 4'", "0<TAB>9<TAB>2B0310<TAB>000000<TAB>John 3:16 ..."}},
    RunRefs};
VM_REGISTER_COMMAND(kRefs);

}  // namespace
}  // namespace vm::cli
