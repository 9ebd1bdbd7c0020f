// The reader's configuration file from arbitrary bytes: INI parsing, every value the reader
// reads, and the window placement on two work areas.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/shell/Config.h"
#include "common/util/IniFiles.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vm;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TIniFile ini = TIniFile::FromText(text);
  for (const std::string& section : ini.ReadSections())
    for (const std::string& key : ini.ReadSection(section)) {
      (void)ini.ReadString(section, key, "");
      (void)ini.ReadInteger(section, key, 0);
    }
  const TConfigResult result =
      ReadConfigFile(ini, fuzz::ScratchFolder(), kAppTitle, kDesignedWidth, kDesignedHeight);
  for (const TScreenRect& area : {TScreenRect{0, 0, 1920, 1040}, TScreenRect{-1280, 64, 0, 1024}}) {
    const TWindowPlacement placement = PlaceWindow(result.Placement, area);
    if (placement.Bounds.Width() < 1 || placement.Bounds.Width() > area.Width() ||
        placement.Bounds.Height() < 1 || placement.Bounds.Height() > area.Height())
      __builtin_trap();  // the window must fit the work area
  }
  // The same bytes read back from a file.
  (void)TIniFile::Load(fuzz::WriteScratchFile("reader.ini", text));
  return 0;
}
