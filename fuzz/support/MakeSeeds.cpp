// fuzz_seeds FOLDER SOURCE: writes the seed inputs of every fuzz target into FOLDER/<target>/,
// made from the sample Bible compiled here and the publisher files under SOURCE/data.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/reading/Readers.h"
#include "compiler/BookCompiler.h"
#include "support/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes exact, which the packed lengths and the package seeds depend on. A
// file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  s << file.rdbuf();
  return s.str();
}

// Creates the target's folder on demand, so seeds can be written in any order; trunc replaces a
// seed of the same name from an earlier run.
void WriteSeed(const fs::path& folder, const std::string& target, const std::string& name,
               const std::string& bytes) {
  fs::create_directories(folder / target);
  std::ofstream(folder / target / name, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER SOURCE\n");
    return 2;
  }
  const fs::path out = argv[1], source = argv[2];
  using namespace vm;

  WriteSeed(out, "osis_compile", "sample.xml", fuzz::kSampleOsis);
  // Each round gives one compressed and one plain seed for both book_files and package_xml. The
  // package names differ, while sample.xml is simply rewritten with the same text.
  for (bool compress : {true, false}) {
    TCompileOptions options;
    options.Compress = compress;
    const std::string package = fuzz::ScratchFolder() + (compress ? "z.hbp" : "plain.hbp");
    CompileOsisFile(fuzz::WriteScratchFile("sample.xml", fuzz::kSampleOsis), package, options);
    // The three data files are read from beside the package, under its base name: z.hbp goes with
    // z.dat, z.map and z.idx.
    fuzz::TBookFiles files{ReadAll(ChangeFileExt(package, ".dat")),
                           ReadAll(ChangeFileExt(package, ".map")),
                           ReadAll(ChangeFileExt(package, ".idx"))};
    WriteSeed(out, "book_files", compress ? "compressed" : "plain", fuzz::PackBookFiles(files));
    WriteSeed(out, "package_xml", compress ? "compressed.hbp" : "plain.hbp", ReadAll(package));
  }

  WriteSeed(out, "configuration", "reader.ini", ReadAll(source / "data/vellumark-reader.ini"));
  WriteSeed(out, "set_file", "two.set",
            "[Properties]\nLongname=Sample Set\nShortname=SMP\nCategory=Bibles\n"
            "[Contents]\nCount=2\nbook0=1-1\nbook1=1:2\n");

  // The page script's messages: [token, handler, kind, element, key code].
  WriteSeed(out, "user_files", "place",
            "vellumark-reader place 1\n# c\nplace\tJn 3:16\tJn 3:16\tJn 3:18\ntextsize\t3\n");
  WriteSeed(out, "user_files", "bookmarks",
            "vellumark-reader bookmarks 1\nb1\t0\tRom 8:28\t\tAll \\t things\tAnd we\n");
  WriteSeed(out, "page_message", "mouseover", "[\"t0k3n\",1,0,12,0]");
  WriteSeed(out, "page_message", "keydown", "[\"t0k3n\",2,2,0,13]");
  WriteSeed(out, "page_message", "escapes", "[\"a\\u00e9\\ud83d\\ude00\\n\",1.5e3,true,null,[]]");
  return 0;
}
