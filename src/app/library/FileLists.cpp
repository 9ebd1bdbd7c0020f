/*
 * Walks a directory tree into folder and file objects that keep only entries matching a mask list.
 * ListFiles does the work: it splits the masks, reads and sorts one directory, then stats each
 * name and either recurses into a child folder or records a file. Each folder owns its children
 * and points back to its parent without owning it, and GetPath builds paths by climbing those
 * pointers, so a parent must outlive its children. Results are appended, so listing the same
 * object twice holds its entries twice.
 */
#include "app/library/FileLists.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/library/FileDates.h"
#include "common/util/Assertions.h"

namespace vm {

namespace {

// An empty path becomes "/", so a root folder with an empty name refers to the file system root.
std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Closes a directory stream on every path out of ListFiles.
struct TDirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// Names equal apart from case are ordered by their bytes, which gives "A.hbp" and "a.hbp" a fixed
// order on every run.
int CompareNamesFolded(const std::string& a, const std::string& b) {
  int c = strcasecmp(a.c_str(), b.c_str());
  return c != 0 ? c : a.compare(b);
}

}  // namespace

std::string TFileListFile::GetFullPath() const {
  return (Folder ? Folder->GetPath() : std::string()) + Name;
}

TFileListFolder::TFileListFolder(TFileListFolder* parent, std::string name)
    : Name(std::move(name)), Parent(parent) {}

std::string TFileListFolder::GetPath() const {
  return WithSlash((Parent ? Parent->GetPath() : std::string()) + Name);
}

TFileListFile& TFileListFolder::Files(int i) const {
  VM_ASSERT(i >= 0 && i < FileCount(), "List index out of bounds");
  return *files_[i];
}

TFileListFolder& TFileListFolder::SubFolders(int i) const {
  VM_ASSERT(i >= 0 && i < SubFolderCount(), "List index out of bounds");
  return *subFolders_[i];
}

int TFileListFolder::TotalFileCount() const {
  int total = FileCount();
  for (const auto& sub : subFolders_) total += sub->TotalFileCount();
  return total;
}

std::vector<std::string> SplitFileMasks(const std::string& text) {
  std::vector<std::string> masks;
  std::size_t start = 0;
  // For "*.hbp; *.hxp" the first pass takes positions 0 to 5 and moves start to 6; the second
  // takes " *.hxp" and drops its blank. Start then passes the text size, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string mask = text.substr(start, end - start);
    // An item of blanks alone has no first non-blank, so the erase clears it and it is skipped.
    mask.erase(0, mask.find_first_not_of(' '));
    if (!mask.empty()) masks.push_back(mask);
    start = end + 1;
  }
  return masks;
}

bool MatchesFileMask(const std::vector<std::string>& masks, const std::string& name) {
  for (const std::string& mask : masks)
    if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

void TFileListFolder::ListFiles(const std::string& maskText, bool recurse) {
  const std::vector<std::string> masks = SplitFileMasks(maskText);
  const std::string path = GetPath();

  // Read the whole directory first and visit it in name order, as the original platform's file
  // system returns it; readdir order differs between file systems and runs.
  std::vector<std::string> names;
  {
    // The inner block closes the directory before any recursion, so a deep tree does not hold one
    // open stream per level.
    std::unique_ptr<DIR, TDirCloser> dir(opendir(path.c_str()));
    if (!dir) return;
    while (dirent* entry = readdir(dir.get())) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      names.emplace_back(entry->d_name);
    }
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareNamesFolded(a, b) < 0;
  });

  for (const std::string& name : names) {
    const std::string full = path + name;
    struct stat st {};
    struct stat lst {};
    // stat follows links, so a linked file is listed with its target's size and time, while a
    // dangling link counts as missing. Only lstat can tell that the entry itself is a link, which
    // keeps link cycles from recursing forever.
    bool exists = ::stat(full.c_str(), &st) == 0;
    bool isLink = ::lstat(full.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    if (exists && S_ISDIR(st.st_mode)) {
      if (recurse && name[0] != '.' && !isLink) {
        auto child = std::make_unique<TFileListFolder>(this, name);
        child->OnFileFound = OnFileFound;
        child->OnProgress = OnProgress;
        child->ListFiles(maskText, recurse);
        // The child is listed before this test, so its events have fired by the time an empty one
        // is dropped.
        if (child->FileCount() > 0 || child->SubFolderCount() > 0)
          subFolders_.push_back(std::move(child));
      }
    } else if (exists && MatchesFileMask(masks, name)) {
      auto file = std::make_unique<TFileListFile>();
      file->Folder = this;
      file->Name = name;
      file->Time = PackFileTime(st.st_mtime);
      file->Size = static_cast<std::int32_t>(std::min<off_t>(st.st_size, INT32_MAX));
      files_.push_back(std::move(file));
      // Raised after the push, so the reference passed on is to the stored object, which stays put
      // when the vector grows.
      if (OnFileFound) OnFileFound(*this, *this, *files_.back());
    }
    if (OnProgress) {
      bool abort = false;
      OnProgress(*this, abort);
      // Ends this folder only; a parent goes on with its next entry unless its own OnProgress call
      // also sets abort.
      if (abort) break;
    }
  }
}

}  // namespace vm
