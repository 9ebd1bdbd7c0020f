// vellumark compile [options] INPUT.xml OUTPUT.hbp: compiles an OSIS Bible into a book package.
#include <chrono>
#include <cstdio>
#include <string>

#include "compiler/BookCompiler.h"
#include "compiler/VolumeCompiler.h"
#include "vellumark/Commands.h"

namespace vm::cli {
namespace {

// Declared ahead so that kCompile can point to it, while the body needs kCompile for its usage
// errors.
int RunCompile(ParsedArgs& args);

const Command kCompile{
    "compile",
    "compile an OSIS XML Bible into a book package (.hbp, .dat, .map, .idx)",
    "INPUT.xml OUTPUT.hbp",
    "Reads the OSIS Bible INPUT.xml and writes the package OUTPUT.hbp with its .dat, .map and\n"
    ".idx files beside it. Nothing is replaced unless the whole book compiled.\n"
    "\n"
    "--volumes LIST writes the Bible as a set of volumes: LIST gives each volume's books,\n"
    "volumes separated by \";\", books or ranges by \",\" (\"Gen-Mal;Matt-Rev,Tob-4Macc\").\n"
    "Volume N is OUTPUT with N before \".hbp\" and the book number of --book-id plus N - 1;\n"
    "the set file is Sets/NAME.set beside OUTPUT.",
    {{"--book-id", "PUB-BOOK", "the book's identifier (default 1-1)", ""},
     {"--title", "TEXT", "the title (default: the work title of the OSIS header)", ""},
     {"--short-name", "TEXT", "the short name (default: the OSIS work identifier)", ""},
     {"--copyright", "TEXT", "the copyright text (default: the header's rights)", ""},
     {"--no-compress", "", "store the text blocks uncompressed", ""},
     {"--encoding", "ENCODING", "the text encoding: utf8 (the default) or windows-1252", ""},
     {"--compiler-version", "A.B.C.D",
      "the version stamped in the files (default 8.0.0.0), which chooses the reader's encoding, "
      "word and index rules",
      ""},
     {"--volumes", "LIST", "write the Bible as the volumes of one book set (see above)", ""},
     {"--strict", "",
      "refuse invalid UTF-8 in the input (by default it is read as U+FFFD, with a warning naming "
      "its place)",
      ""},
     {"--quiet", "", "print nothing on success", ""}},
    0,
    {{"vellumark compile kjv.xml Library/kjv.hbp",
      "Library/kjv.hbp: 66 books, 1189 chapters, 31102 verses, ..."},
     {"vellumark compile --volumes '1-39;40-66' --book-id 1-3 web.xml Library/webset.hbp", ""}},
    RunCompile};

// Checks the options and the file count first, so a usage error returns before either compile
// function is called. An option that is not given leaves the default of TCompileOptions in place.
// Both ways of compiling fill the same result list, which the reports then walk.
int RunCompile(ParsedArgs& args) {
  TCompileOptions options;
  std::vector<std::string> files = args.words;
  bool quiet = args.Get("--quiet") != nullptr;
  std::vector<TVolumeBooks> volumes;
  if (const std::string* v = args.Get("--book-id")) {
    options.BookID = StrToBookID(*v);
    if (!IsValidBookID(options.BookID)) return UsageError(kCompile, "not a book identifier: " + *v);
  }
  if (const std::string* v = args.Get("--title")) options.Title = *v;
  if (const std::string* v = args.Get("--short-name")) options.ShortName = *v;
  if (const std::string* v = args.Get("--copyright")) options.Copyright = *v;
  // volumes stays empty without this option, and that emptiness later selects the single-book
  // compile.
  if (const std::string* v = args.Get("--volumes")) {
    std::string error;
    if (!ParseVolumeList(*v, volumes, error)) return UsageError(kCompile, "--volumes: " + error);
  }
  if (args.Get("--no-compress")) options.Compress = false;
  if (args.Get("--strict")) options.StrictUtf8 = true;
  if (const std::string* v = args.Get("--encoding")) {
    // The comparison is exact, so "UTF8" in capitals is refused.
    if (*v == "utf8" || *v == "utf-8") {
      options.Encoding = oeUtf8;
    } else if (*v == "windows-1252" || *v == "cp1252") {
      options.Encoding = oeWindows1252;
    } else {
      return UsageError(kCompile, "unknown encoding: " + *v);
    }
  }
  // The version is parsed straight into options; when parsing fails the command ends, so whatever
  // was written there is not used.
  if (const std::string* v = args.Get("--compiler-version"))
    if (!ParseCompilerVersion(*v, options.Version))
      return UsageError(kCompile, "--compiler-version needs A.B.C.D");
  // Tested after the options, so a bad option value is reported before a missing file name.
  if (files.size() != 2) return UsageError(kCompile, "expected INPUT.xml and OUTPUT.hbp");
  // A steady clock is not moved when the system time is set, so the difference cannot come out
  // negative.
  auto start = std::chrono::steady_clock::now();
  try {
    std::vector<TCompileResult> results;
    std::string setFile;
    if (volumes.empty()) {
      results.push_back(CompileOsisFile(files[0], files[1], options));
    } else {
      // One call writes the whole set and returns one result per volume plus the name of the set
      // file.
      TVolumesResult set = CompileOsisVolumes(files[0], files[1], options, volumes);
      results = std::move(set.Volumes);
      setFile = set.SetFile;
    }
    // Warnings go to stderr even with --quiet, which silences only the report on stdout.
    for (const TCompileResult& r : results) {
      for (const std::string& warning : r.Warnings)
        std::fprintf(stderr, "vellumark: warning: %s\n", warning.c_str());
      // InvalidUtf8 can exceed the number of warnings listed: with 25 sequences and 20 warnings
      // this prints "5 more". The comparison comes first because the unsigned difference would
      // otherwise wrap round to a huge number.
      if (r.InvalidUtf8 > r.Warnings.size())
        std::fprintf(stderr, "vellumark: warning: %zu more invalid UTF-8 sequences\n",
                     r.InvalidUtf8 - r.Warnings.size());
    }
    // Read once, after the warnings are out, so every line that shows a time shows the same one.
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!quiet) {
      // One line per book written. It is named by the first entry of Files, so each result must
      // hold at least one file name.
      for (const TCompileResult& r : results) {
        std::printf("%s: %zu books, %zu chapters, %zu verses, %zu Strong's records",
                    r.Files.front().c_str(), r.Books, r.Chapters, r.Verses, r.StrongsRecords);
        // The time covers the whole run. For a set it would be misleading on a single volume, so
        // it appears on the set file's line instead.
        if (setFile.empty()) std::printf(" in %.2f s", seconds);
        std::printf("\n");
        if (r.InvalidUtf8 > 0)
          std::printf("%zu invalid UTF-8 sequences were read as U+FFFD\n", r.InvalidUtf8);
        if (r.IgnoredPassages > 0)
          std::printf("%zu pieces of text outside every chapter were left out (the first at %s)\n",
                      r.IgnoredPassages, r.FirstIgnored.c_str());
      }
      if (!setFile.empty())
        std::printf("%s: %zu volumes in %.2f s\n", setFile.c_str(), results.size(), seconds);
    }
  } catch (const std::exception& e) {
    // A failed compile ends as one line on stderr and kExitFailure; the report on stdout has not
    // begun when the compile functions throw.
    std::fprintf(stderr, "vellumark: %s\n", e.what());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

VM_REGISTER_COMMAND(kCompile);

}  // namespace vm::cli
