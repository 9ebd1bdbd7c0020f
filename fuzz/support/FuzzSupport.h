// Helpers of the fuzz targets: a private scratch folder for targets whose code reads files, the
// packing of a book's three data files into one input, and the small sample inputs the seeds are
// made from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vm::fuzz {

// A folder of this process (mode 0700 under the system temporary folder), created on first use
// and removed with its contents when the process exits. Ends with "/".
const std::string& ScratchFolder();
// Writes bytes to ScratchFolder() + name, replacing the file; returns the full path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);

// A book's ".dat", ".map" and ".idx" bytes as one input: the lengths of the first two as
// little-endian uint32, then the three files one after another (the ".idx" takes the rest).
struct TBookFiles {
  std::string Dat, Map, Idx;
};
std::string PackBookFiles(const TBookFiles& files);
// The inverse of PackBookFiles; a short input gives short (possibly empty) files.
TBookFiles UnpackBookFiles(const std::uint8_t* data, std::size_t size);

// A small OSIS Bible using the markup the importer knows: headings, verse and line milestones,
// the words of Jesus, Strong's numbers, footnotes and cross references.
extern const char* const kSampleOsis;

}  // namespace vm::fuzz
