/*
 * Reads a set file into a TLibrarySet and gives bounds-checked access to its volumes. The count is
 * checked before the volume list is sized, so a set that is returned holds at least one volume.
 */
#include "app/library/LibrarySets.h"

#include <filesystem>

#include "common/util/Assertions.h"
#include "common/util/IniFiles.h"

namespace vm {

TBookID TLibrarySet::GetBook(int i) const {
  VM_ASSERT(i >= 0 && i < BookCount(), "Set volume index out of range");
  return Books[i];
}

std::unique_ptr<TLibrarySet> LoadLibrarySet(const std::string& path) {
  TIniFile ini = TIniFile::Load(path);
  std::int32_t count = ini.ReadInteger("Contents", "Count", 0);
  // A count beyond any real set is damage; sizing the volume array by it could exhaust memory.
  if (count <= 0 || count > kMaxSetVolumes) return nullptr;
  auto set = std::make_unique<TLibrarySet>();
  set->FileName = std::filesystem::path(path).filename().string();
  set->LongName = ini.ReadString("Properties", "Longname", "");
  set->ShortName = ini.ReadString("Properties", "Shortname", "");
  set->Category = ini.ReadString("Properties", "Category", "");
  // Sized before reading, so a missing key still keeps its slot: with Count=3 and no book1, book2
  // stays at index 2.
  set->Books.resize(count);
  for (std::int32_t i = 0; i < count; ++i)
    set->Books[i] = StrToBookID(ini.ReadString("Contents", "book" + std::to_string(i), ""));
  return set;
}

}  // namespace vm
