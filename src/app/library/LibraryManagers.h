// The library: the installed books and book sets, built by a full scan at every start.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/library/LibraryBooks.h"
#include "app/library/LibrarySets.h"
#include "common/util/UIServices.h"

namespace vm {

// Folder paths by kind 0..3; kind 0 is the library folder.
using TLibraryPathSet = std::array<std::string, 4>;

inline constexpr std::uint8_t kLibraryPathKind = 0;

// Supplies the folders the library uses.
class IPathSupplier {
 public:
  virtual ~IPathSupplier() = default;
  // The folder of path kind 0..3 with a trailing "/", or "" when there is none of that kind.
  virtual std::string GetPath(std::uint8_t kind) = 0;
  // The folder that receives "duplicatebooks.txt", with a trailing "/".
  virtual std::string GetUserDataFolder() = 0;
};

// The shell's supplier: `programFolder` + "Library/" for kind 0, "" for kinds 1..3, and the
// program folder itself for user data.
class TPathSupplier : public IPathSupplier {
 public:
  explicit TPathSupplier(std::string programFolder);
  std::string GetPath(std::uint8_t kind) override;
  // The program folder, or the user's data folder (created) when the program folder is not
  // writable.
  std::string GetUserDataFolder() override;

 private:
  std::string programFolder_;
};

// Fills the book and set lists from the folders of a path set.
class ILibraryBuilder {
 public:
  virtual ~ILibraryBuilder() = default;
  virtual void Build(TLibraryBookList& books, TXRefBookList& xrefs, std::uint8_t option,
                     TLibraryPathSet paths, TLibrarySetList& sets) = 0;
};

// Scans Paths[0] for packages (adding to the book list, which is not cleared) and reads the
// ".set" files of Paths[0] + "Sets/" into the cleared set list, in name order.
class TLibraryBuilder : public ILibraryBuilder {
 public:
  // `ui` receives the scanner's boxes; `progress` its notifications. Either may be null.
  explicit TLibraryBuilder(std::shared_ptr<IUIServices> ui,
                           std::shared_ptr<IScanProgress> progress = nullptr);

  void Build(TLibraryBookList& books, TXRefBookList& xrefs, std::uint8_t option,
             TLibraryPathSet paths, TLibrarySetList& sets) override;

  void ScanBooks();
  void ReadSets();

 private:
  std::shared_ptr<IUIServices> ui_;
  std::shared_ptr<IScanProgress> progress_;
  TLibraryBookList* books_ = nullptr;
  TLibrarySetList* sets_ = nullptr;
  TLibraryPathSet paths_;
};

// True when one of `args` is "-" or "/" followed by `name`, letter case ignored
// ("-nodups", "/NODUPS").
bool FindCmdLineSwitch(const std::vector<std::string>& args, std::string_view name);

// `path` relative to `folder`: the part below it, with ".." steps when `path` lies outside it.
// "/lib/a/b.hbp" against "/lib/" -> "a/b.hbp"; the full path when no relative form exists.
std::string RelativeFileName(const std::string& path, const std::string& folder);

// Owns the installed books and the book sets for the life of the shell.
class TLibraryManager {
 public:
  // Takes the folders of kinds 0..3 from `paths`. `ui` shows the duplicate boxes (may be null);
  // `commandLine` holds the program's arguments, searched for the switch "nodups".
  TLibraryManager(std::shared_ptr<IPathSupplier> paths, std::shared_ptr<IUIServices> ui,
                  std::vector<std::string> commandLine = {});
  ~TLibraryManager();

  // Fires OnLibraryLoading, builds with `builder` (none: the lists stay as they are), removes
  // duplicates, assigns sets and fires OnLibraryChanged. A build error or a failure to write
  // the duplicates report passes to the caller and ends the load there.
  void Load(std::shared_ptr<ILibraryBuilder> builder, std::uint8_t option);

  // Sorts the books and keeps one copy per identifier: the newer FileDate, the earlier one on a
  // tie. Each drop shows "Duplicate book: \rKEPT (DATE)\rREMOVED (DATE)" unless "nodups" is on
  // the command line, and the dropped paths go to "duplicatebooks.txt" in the user-data folder
  // (one per line, CRLF); without drops that file is deleted.
  void RemoveDuplicates();
  // Sets SetIndex/SetShortName/SetLongName of every installed member of every set, in order;
  // a book in two sets ends up with the later one.
  void AssignSets();

  // The set's LongName (long form) or ShortName for a book in a set; else its Title (long form)
  // or GetShortName().
  std::string BookDisplayName(const TLibraryBook& book, bool longForm) const;

  std::string GetPath(std::uint8_t kind) const;
  void SetPath(std::uint8_t kind, std::string path);

  TLibraryBookList Books;
  TLibrarySetList Sets;
  TXRefBookList XRefList;
  TLibraryPathSet Paths;
  TEvent OnLibraryChanged;
  TEvent OnLibraryLoading;

 private:
  std::shared_ptr<IPathSupplier> supplier_;
  std::shared_ptr<IUIServices> ui_;
  std::vector<std::string> commandLine_;
};

}  // namespace vm
