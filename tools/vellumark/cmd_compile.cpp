// vellumark compile [options] INPUT.xml OUTPUT.hbp: compiles an OSIS Bible into a book package.
#include <chrono>
#include <cstdio>
#include <string>

#include "compiler/BookCompiler.h"
#include "compiler/VolumeCompiler.h"
#include "vellumark/Commands.h"

namespace vm::cli {
namespace {

int RunCompile(const std::vector<std::string>& args);

const Command kCompile{
    "compile", "compile an OSIS XML Bible into a book package (.hbp, .dat, .map, .idx)",
    "usage: vellumark compile [options] [--volumes LIST] INPUT.xml OUTPUT.hbp\n"
    "\n"
    "Reads the OSIS Bible INPUT.xml and writes the package OUTPUT.hbp with its .dat, .map and\n"
    ".idx files beside it. Nothing is replaced unless the whole book compiled.\n"
    "\n"
    "options:\n"
    "  --book-id PUB-BOOK         the book's identifier (default 1-1)\n"
    "  --title TEXT               the title (default: the work title of the OSIS header)\n"
    "  --short-name TEXT          the short name (default: the OSIS work identifier)\n"
    "  --copyright TEXT           the copyright text (default: the header's rights)\n"
    "  --no-compress              store the text blocks uncompressed\n"
    "  --encoding utf8|windows-1252   the text encoding (default utf8)\n"
    "  --compiler-version A.B.C.D the version stamped in the files (default 8.0.0.0), which\n"
    "                             chooses the reader's encoding, word and index rules\n"
    "  --volumes LIST             write the Bible as a set of volumes: LIST gives each\n"
    "                             volume's books, volumes separated by \";\", books or\n"
    "                             ranges by \",\" (\"Gen-Mal;Matt-Rev,Tob-4Macc\"). Volume N\n"
    "                             is OUTPUT with N before \".hbp\" and the book number of\n"
    "                             --book-id plus N - 1; the set file is Sets/NAME.set\n"
    "                             beside OUTPUT\n"
    "  --strict                   refuse invalid UTF-8 in the input (by default it is read\n"
    "                             as U+FFFD, with a warning naming its place)\n"
    "  --quiet                    print nothing on success\n",
    RunCompile};

int RunCompile(const std::vector<std::string>& args) {
  TCompileOptions options;
  std::vector<std::string> files;
  bool quiet = false;
  std::vector<TVolumeBooks> volumes;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--book-id") {
      if (!value(v)) return UsageError(kCompile, "--book-id needs a value");
      options.BookID = StrToBookID(v);
      if (!IsValidBookID(options.BookID))
        return UsageError(kCompile, "not a book identifier: " + v);
    } else if (a == "--title") {
      if (!value(options.Title)) return UsageError(kCompile, "--title needs a value");
    } else if (a == "--short-name") {
      if (!value(options.ShortName)) return UsageError(kCompile, "--short-name needs a value");
    } else if (a == "--copyright") {
      if (!value(options.Copyright)) return UsageError(kCompile, "--copyright needs a value");
    } else if (a == "--volumes") {
      std::string error;
      if (!value(v)) return UsageError(kCompile, "--volumes needs a value");
      if (!ParseVolumeList(v, volumes, error)) return UsageError(kCompile, "--volumes: " + error);
    } else if (a == "--no-compress") {
      options.Compress = false;
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a == "--strict") {
      options.StrictUtf8 = true;
    } else if (a == "--encoding") {
      if (!value(v)) return UsageError(kCompile, "--encoding needs a value");
      if (v == "utf8" || v == "utf-8") {
        options.Encoding = oeUtf8;
      } else if (v == "windows-1252" || v == "cp1252") {
        options.Encoding = oeWindows1252;
      } else {
        return UsageError(kCompile, "unknown encoding: " + v);
      }
    } else if (a == "--compiler-version") {
      if (!value(v) || !ParseCompilerVersion(v, options.Version))
        return UsageError(kCompile, "--compiler-version needs A.B.C.D");
    } else if (a.size() > 1 && a[0] == '-') {
      return UsageError(kCompile, "unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return UsageError(kCompile, "expected INPUT.xml and OUTPUT.hbp");
  auto start = std::chrono::steady_clock::now();
  try {
    std::vector<TCompileResult> results;
    std::string setFile;
    if (volumes.empty()) {
      results.push_back(CompileOsisFile(files[0], files[1], options));
    } else {
      TVolumesResult set = CompileOsisVolumes(files[0], files[1], options, volumes);
      results = std::move(set.Volumes);
      setFile = set.SetFile;
    }
    for (const TCompileResult& r : results) {
      for (const std::string& warning : r.Warnings)
        std::fprintf(stderr, "vellumark: warning: %s\n", warning.c_str());
      if (r.InvalidUtf8 > r.Warnings.size())
        std::fprintf(stderr, "vellumark: warning: %zu more invalid UTF-8 sequences\n",
                     r.InvalidUtf8 - r.Warnings.size());
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!quiet) {
      for (const TCompileResult& r : results) {
        std::printf("%s: %zu books, %zu chapters, %zu verses, %zu Strong's records",
                    r.Files.front().c_str(), r.Books, r.Chapters, r.Verses, r.StrongsRecords);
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
    std::fprintf(stderr, "vellumark: %s\n", e.what());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

VM_REGISTER_COMMAND(kCompile);

}  // namespace vm::cli
