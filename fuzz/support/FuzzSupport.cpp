/*
 * Gives the fuzz targets a place for files on disk and a way to carry three book files in one
 * input. The scratch folder is made on the first request and shared by all later calls in the
 * process, so a file written twice under one name keeps just the last bytes. Packing and unpacking
 * must agree on the same eight-byte header of two lengths. Unpacking accepts any bytes, since the
 * fuzzer changes the header as freely as the rest.
 */
#include "support/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/library/StandardPaths.h"

namespace vm::fuzz {

namespace {

// Ties the folder's life to an object: creating it makes the folder, destroying it deletes the
// whole tree.
struct TScratch {
  TScratch() : Folder(CreatePrivateTempFolder("vellumark-fuzz")) {}
  ~TScratch() { DeleteFolderTree(Folder); }
  std::string Folder;
};

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// 2C 01 00 00 gives 44 + 256 = 300. Each byte is widened to unsigned before the shift, which keeps
// a high top byte out of the sign bit of an int. The caller must have four readable bytes.
std::uint32_t Load32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// Writes the low 32 bits, lowest byte first, in the order Load32 reads them.
void Put32(std::string& out, std::size_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

const std::string& ScratchFolder() {
  // A function-local static is built once, on the first call, and destroyed at normal process
  // exit.
  static TScratch scratch;
  return scratch.Folder;
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
  // Plain joining relies on the folder name ending in "/". A name with a subfolder needs that
  // subfolder to exist already, as opening a stream does not create it.
  const std::string path = ScratchFolder() + name;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state too, so this one test covers both the open
  // and the write.
  if (!file) throw std::runtime_error("cannot write the scratch file " + path);
  return path;
}

std::string PackBookFiles(const TBookFiles& files) {
  std::string out;
  Put32(out, files.Dat.size());
  Put32(out, files.Map.size());
  return out + files.Dat + files.Map + files.Idx;
}

TBookFiles UnpackBookFiles(const std::uint8_t* data, std::size_t size) {
  TBookFiles files;
  // Without a full header all three files stay empty.
  if (size < 8) return files;
  std::size_t datLength = Load32(data), mapLength = Load32(data + 4);
  std::string_view rest(reinterpret_cast<const char*>(data + 8), size - 8);
  // Lengths larger than the remaining bytes are cut down. With 12 bytes after the header and
  // stored lengths 5 and 100, the first file gets 5 bytes, the second the other 7, and the third
  // is empty.
  datLength = std::min(datLength, rest.size());
  files.Dat = rest.substr(0, datLength);
  rest.remove_prefix(datLength);
  // This must follow remove_prefix, so that the limit is what the first file left over.
  mapLength = std::min(mapLength, rest.size());
  files.Map = rest.substr(0, mapLength);
  files.Idx = rest.substr(mapLength);
  return files;
}

// Psalms and John start at chapter 3, which gives the compiler gaps in the chapters, and the last
// verse element carries two verse IDs.
const char* const kSampleOsis =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<osis xmlns=\"http://www.bibletechnologies.net/2003/OSIS/namespace\">\n"
    "<osisText osisIDWork=\"SMP\"><header><work osisWork=\"SMP\"><title>Sample "
    "Bible</title><rights>Public domain</rights></work></header>\n"
    "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">"
    "<title>The creation</title>"
    "<verse osisID=\"Gen.1.1\">In the beginning <w lemma=\"strong:H0430\">God</w> created the "
    "heaven and the earth.<note placement=\"foot\"><reference type=\"annotateRef\">1:1 "
    "</reference>Or, <hi type=\"italic\">at first</hi></note></verse>\n"
    "<verse osisID=\"Gen.1.2\">And the earth was without form, and void; and darkness was upon "
    "the face of the deep.<note type=\"crossReference\"><reference osisRef=\"Ps.33.6\">Ps "
    "33:6</reference></note></verse>\n"
    "<verse osisID=\"Gen.1.3\">And <divineName>God</divineName> said, Let there be light: and "
    "there was light.</verse></chapter>\n"
    "<chapter sID=\"Gen.2\" osisID=\"Gen.2\"/><verse sID=\"Gen.2.1\" osisID=\"Gen.2.1\"/>Thus the "
    "heavens and the earth were finished.<verse eID=\"Gen.2.1\"/><chapter eID=\"Gen.2\"/></div>\n"
    "<div type=\"book\" osisID=\"Ps\"><chapter osisID=\"Ps.3\">"
    "<title type=\"psalm\" canonical=\"true\">A Psalm of David.</title>"
    "<verse osisID=\"Ps.3.1\"><l level=\"1\" sID=\"a\"/>LORD, how are they increased that "
    "trouble me!<l eID=\"a\"/><l level=\"2\" sID=\"b\"/>many are they<lb/>that rise<l "
    "eID=\"b\"/></verse></chapter></div>\n"
    "<div type=\"book\" osisID=\"John\"><chapter osisID=\"John.3\">"
    "<verse osisID=\"John.3.16\"><q who=\"Jesus\" marker=\"\">For <w "
    "lemma=\"strong:G2316\">God</w> so loved the world, that he gave his only begotten "
    "Son</q>.</verse>\n"
    "<verse osisID=\"John.3.17 John.3.18\">For God sent not his Son into the world to condemn "
    "the world.</verse></chapter></div>\n"
    "</osisText></osis>\n";

}  // namespace vm::fuzz
