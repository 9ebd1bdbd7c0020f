// The book compiler: an OSIS Bible in, a book package (".hbp") with its ".dat", ".map" and
// ".idx" files out.
//
//   TCompileOptions o;
//   o.BookID = {1, 1};
//   TCompileResult r = CompileOsisFile("kjv.xml", "Library/kjv.hbp", o);   // r.Verses == 31102
//
// Every file is written under an exclusive temporary name beside its final one and put in place
// only when all four are complete; a failure while putting them in place puts the earlier files
// back. A failed run leaves the earlier book as it was, a successful one replaces all of it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookfiles/BookFormat.h"
#include "common/util/BookTypes.h"
#include "compiler/OsisImporter.h"

namespace vm {

// The version stamped in compiled books: the newest rules of the format (UTF-8 text, the new
// word rule, the Unicode word order of the index).
inline constexpr TCompilerVersion kDefaultCompilerVersion = TCompilerVersion::Make(8, 0, 0, 0);

struct TCompileOptions {
  TBookID BookID{1, 1};
  std::string Title;      // "" takes the work title of the OSIS header
  std::string ShortName;  // "" takes the OSIS work identifier
  std::string Copyright;  // "" takes the header's rights text
  bool Compress = true;
  TOsisEncoding Encoding = oeUtf8;
  TCompilerVersion Version = kDefaultCompilerVersion;
  bool StrictUtf8 = false;  // invalid UTF-8 in the input is an error, not a warning
  // How much of the word index's occurrences is kept in memory; the books after go to a file
  // beside the output until the index is written.
  std::size_t IndexMemory = std::size_t(16) << 20;
  // The call the files are written with (::write when empty): tests put failures in its place.
  std::function<ssize_t(int fd, const void* data, std::size_t size)> WriteCall;
};

struct TCompileResult {
  std::size_t Books = 0;
  std::size_t Chapters = 0;
  std::size_t Verses = 0;  // verse records, combined verses counted once per verse
  std::size_t StrongsRecords = 0;
  std::size_t IgnoredPassages = 0;
  std::string FirstIgnored;
  std::size_t InvalidUtf8 = 0;        // invalid UTF-8 sequences, read as U+FFFD
  std::vector<std::string> Warnings;  // the places of the first of them
  std::vector<std::string> Files;     // the four paths written: .hbp, .dat, .map, .idx
};

// Raised for options that cannot make a readable book and for output that cannot be written.
class ECompileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "3.8.5.0" into version; false for anything but four numbers 0-65535 separated by dots.
bool ParseCompilerVersion(std::string_view text, TCompilerVersion& version);

// Compiles an imported Bible into the package at output (its data files beside it).
TCompileResult CompileBible(const TOsisBible& bible, const std::string& output,
                            const TCompileOptions& options);
// Compiles the OSIS file at input, reading it piece by piece: pages are compressed and indexed
// on the free cores as their chapters complete, so memory grows with the largest chapter and
// the index, not with the input. EOsisError for bad input (before anything is put in place),
// ECompileError for output that cannot be written (the message names the file; no temporary
// file is left and the earlier book stays as it was).
TCompileResult CompileOsisFile(const std::string& input, const std::string& output,
                               const TCompileOptions& options);
// The same for the books of the input that books lists (1-84; empty for all).
TCompileResult CompileOsisBooks(const std::string& input, const std::string& output,
                                const TCompileOptions& options, const std::vector<int>& books);

}  // namespace vm
