// Book sets: several packages presented as one multi-volume book, read from ".set" files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/library/ObjectLists.h"
#include "common/util/BookTypes.h"

namespace vm {

class TLibrarySet {
 public:
  std::string FileName;   // the ".set" file's name with extension, without folder
  std::string ShortName;  // [Properties] Shortname
  std::string LongName;   // [Properties] Longname
  TBookIDArray Books;     // member volumes in file order (book0 first); unparsable ones {-1, -1}
  std::string Category;   // [Properties] Category

  int BookCount() const { return static_cast<int>(Books.size()); }
  // Books[i]; asserts on a bad index.
  TBookID GetBook(int i) const;
};

// Most volumes a set file may list.
inline constexpr int kMaxSetVolumes = 65535;

// Reads one ".set" file (INI: [Contents] Count and book0..book<Count-1>, [Properties]).
// Returns nullptr when Count is 0 or less (or above kMaxSetVolumes); an unreadable file reads
// as one without keys.
std::unique_ptr<TLibrarySet> LoadLibrarySet(const std::string& path);

// Owning list of sets; a book's SetIndex indexes it.
class TLibrarySetList : public TObjectList<TLibrarySet> {};

}  // namespace vm
