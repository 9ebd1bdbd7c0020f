// A Bible compiled as several volumes of one book set: each volume an ordinary book of its own
// (package and data files), joined by a ".set" file in the library's Sets folder.
//
//   std::vector<TVolumeBooks> volumes;
//   ParseVolumeList("Gen-Mal;Matt-Rev,Tob-4Macc", volumes);   // two volumes
//   CompileOsisVolumes("web.xml", "Library/webset.hbp", options, volumes);
//   // -> Library/webset1.hbp, Library/webset2.hbp (with .dat, .map, .idx), Library/Sets/webset.set
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/BookCompiler.h"

namespace vm {

// The Bible books (1-84) of one volume, in the order given.
struct TVolumeBooks {
  std::vector<int> Books;
};

// Parses volumes separated by ";", each a list of books or ranges separated by "," ("Gen-Mal",
// "40-66", "Tob"); a book is an OSIS identifier or a number 1-84. False with a message in error
// for an unknown book, an empty volume, a backward range or a book named twice.
bool ParseVolumeList(std::string_view text, std::vector<TVolumeBooks>& volumes, std::string& error);

// The package path of volume n (from 1) of the set named by output: "Library/webset.hbp", 2 ->
// "Library/webset2.hbp".
std::string VolumePackagePath(const std::string& output, int n);
// The set file of the set named by output: "Library/webset.hbp" -> "Library/Sets/webset.set".
std::string SetFilePath(const std::string& output);

struct TVolumesResult {
  std::vector<TCompileResult> Volumes;
  std::string SetFile;
};

// Imports the OSIS file once and compiles each volume with the books of the input it lists:
// volume n gets the identifier options.BookID with n - 1 added to its book number, the title
// "TITLE, volume N" and the short name of the whole work (so its pages are titled as those of
// the work in one volume); the set file (written last) carries the title and short name.
// ECompileError, before anything is written, for a volume that holds no book of the input and for a
// book of the input that no volume lists; EOsisError for bad input.
TVolumesResult CompileOsisVolumes(const std::string& input, const std::string& output,
                                  const TCompileOptions& options,
                                  const std::vector<TVolumeBooks>& volumes);

}  // namespace vm
