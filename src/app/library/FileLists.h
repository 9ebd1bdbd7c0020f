// Recursive folder listings filtered by file masks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vm {

class TFileListFolder;

// One file found by a listing.
class TFileListFile {
 public:
  TFileListFolder* Folder = nullptr;  // the folder whose listing found it (not owned)
  std::string Name;                   // file name without folder
  std::int32_t Time = 0;              // last-write time, packed (FileDates.h), local time
  std::int32_t Size = 0;              // size in bytes, capped at the int32 maximum

  // Folder->GetPath() + Name.
  std::string GetFullPath() const;
};

// One folder of a listing tree; owns its subfolders and files.
class TFileListFolder {
 public:
  using TFileFoundEvent =
      std::function<void(TFileListFolder& sender, TFileListFolder& folder, TFileListFile& file)>;
  // Called after every directory entry; setting `abort` stops the listing of that folder.
  using TProgressEvent = std::function<void(TFileListFolder& sender, bool& abort)>;

  // `name` is the folder's own name; for a root (no parent) the full path.
  TFileListFolder(TFileListFolder* parent, std::string name);

  std::string Name;
  TFileListFolder* Parent = nullptr;
  TFileFoundEvent OnFileFound;
  TProgressEvent OnProgress;

  // Lists the folder's files whose names match one of the ";"-separated masks ("*.hbp;*.hxp",
  // letter case ignored) and, when `recurse`, its subfolders, keeping only subfolders that end
  // up holding something. Entries are visited in name order; folders beginning with "." and
  // symbolic links to folders are never entered. A folder that cannot be opened lists nothing.
  void ListFiles(const std::string& masks, bool recurse);

  // Parent's path + Name, each with a trailing "/".
  std::string GetPath() const;

  int FileCount() const { return static_cast<int>(files_.size()); }
  int SubFolderCount() const { return static_cast<int>(subFolders_.size()); }
  TFileListFile& Files(int i) const;
  TFileListFolder& SubFolders(int i) const;
  // FileCount() plus the TotalFileCount() of every subfolder.
  int TotalFileCount() const;

 private:
  std::vector<std::unique_ptr<TFileListFolder>> subFolders_;
  std::vector<std::unique_ptr<TFileListFile>> files_;
};

// True when `name` matches one of `masks` ("*", "?", "[a-z]"; letter case ignored).
bool MatchesFileMask(const std::vector<std::string>& masks, const std::string& name);

// The masks of a ";"-separated text: leading blanks dropped, empty items skipped.
std::vector<std::string> SplitFileMasks(const std::string& text);

}  // namespace vm
