/*
 * Builds the library and keeps it consistent. TLibraryManager takes its folders from a path
 * supplier, hands its lists to a builder that scans packages and reads set files, then drops
 * duplicate books and links the rest to their sets. Load fixes that order, with one event before
 * the build and one after the links are made.
 */
#include "app/library/LibraryManagers.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "app/library/FileDates.h"
#include "app/library/FileLists.h"
#include "app/library/LibraryScanners.h"
#include "app/library/StandardPaths.h"
#include "common/util/Assertions.h"

namespace vm {

namespace {
// An empty path stays empty, so a kind without a folder does not turn into the file system root.
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}
}  // namespace

TPathSupplier::TPathSupplier(std::string programFolder)
    : programFolder_(WithSlash(std::move(programFolder))) {}

std::string TPathSupplier::GetUserDataFolder() {
  std::string folder = UserDataFolder(programFolder_);
  if (folder != programFolder_) EnsureFolder(folder);
  return folder;
}

std::string TPathSupplier::GetPath(std::uint8_t kind) {
  return kind == kLibraryPathKind ? programFolder_ + "Library/" : std::string();
}

TLibraryBuilder::TLibraryBuilder(std::shared_ptr<IUIServices> ui,
                                 std::shared_ptr<IScanProgress> progress)
    : ui_(std::move(ui)), progress_(std::move(progress)) {}

// Keeps bare pointers to the caller's lists for ScanBooks and ReadSets, so both lists must outlive
// any later call of those two.
void TLibraryBuilder::Build(TLibraryBookList& books, TXRefBookList& /*xrefs*/,
                            std::uint8_t /*option*/, TLibraryPathSet paths, TLibrarySetList& sets) {
  books_ = &books;
  sets_ = &sets;
  paths_ = std::move(paths);
  ScanBooks();
  ReadSets();
}

void TLibraryBuilder::ScanBooks() {
  VM_ASSERT(books_ != nullptr, "ScanBooks before Build");
  TStandardScanner scanner(paths_[kLibraryPathKind], ui_);
  scanner.Progress = progress_;
  scanner.Scan(*books_, 0);
}

void TLibraryBuilder::ReadSets() {
  VM_ASSERT(sets_ != nullptr, "ReadSets before Build");
  sets_->Clear();
  TFileListFolder folder(nullptr, WithSlash(paths_[kLibraryPathKind]) + "Sets/");
  folder.ListFiles("*.set", false);
  // A file for which no set comes back is skipped, so set indexes count loaded sets, not files.
  for (int i = 0; i < folder.FileCount(); ++i)
    if (auto set = LoadLibrarySet(folder.Files(i).GetFullPath())) sets_->Add(std::move(set));
}

// The length test comes first, so "-nodups" (7 characters, 6 + 1) matches "nodups" while
// "-nodupsx" does not. The explicit count also matters because a string_view need not end in a
// null.
bool FindCmdLineSwitch(const std::vector<std::string>& args, std::string_view name) {
  for (const std::string& arg : args)
    if (!arg.empty() && (arg[0] == '-' || arg[0] == '/') && arg.size() == name.size() + 1 &&
        strncasecmp(arg.c_str() + 1, name.data(), name.size()) == 0)
      return true;
  return false;
}

std::string RelativeFileName(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  // Works on the text of the paths alone: links are not resolved and neither path has to exist.
  fs::path rel = fs::path(path).lexically_normal().lexically_relative(
      fs::path(WithSlash(folder)).lexically_normal());
  return rel.empty() ? path : rel.string();
}

TLibraryManager::TLibraryManager(std::shared_ptr<IPathSupplier> paths,
                                 std::shared_ptr<IUIServices> ui,
                                 std::vector<std::string> commandLine)
    : supplier_(std::move(paths)), ui_(std::move(ui)), commandLine_(std::move(commandLine)) {
  VM_ASSERT(supplier_ != nullptr, "No path supplier");
  // The supplier is asked once, here; a later SetPath changes what the next Load hands to the
  // builder.
  for (std::uint8_t kind = 0; kind < Paths.size(); ++kind) Paths[kind] = supplier_->GetPath(kind);
}

TLibraryManager::~TLibraryManager() = default;

void TLibraryManager::Load(std::shared_ptr<ILibraryBuilder> builder, std::uint8_t option) {
  OnLibraryLoading.Fire(*this);
  if (builder) builder->Build(Books, XRefList, option, Paths, Sets);
  // Duplicates go before sets are assigned because AssignSets marks only the first book found for
  // an identifier.
  RemoveDuplicates();
  AssignSets();
  OnLibraryChanged.Fire(*this);
}

void TLibraryManager::RemoveDuplicates() {
  Books.SortByID();
  const bool quiet = FindCmdLineSwitch(commandLine_, "nodups");
  const std::string& root = Paths[kLibraryPathKind];
  std::vector<std::string> removed;
  // Sorting has made equal identifiers neighbours. Walking down means a deletion shifts only
  // entries already compared. Copies dated 5, 9, 7: at i = 2 the 9 beats the 7 and index 2 goes;
  // at i = 1 the 9 beats the 5 and index 0 goes, leaving the 9.
  for (int i = Books.Count() - 1; i >= 1; --i) {
    TLibraryBook& cur = Books.Items(i);
    TLibraryBook& prev = Books.Items(i - 1);
    if (!SameBookID(cur.BookID, prev.BookID)) continue;
    // Strictly newer, so a tie keeps the earlier entry. Unknown dates are 0 or negative and lose
    // to any known one.
    const bool keepCur = cur.FileDate > prev.FileDate;
    TLibraryBook& kept = keepCur ? cur : prev;
    TLibraryBook& dropped = keepCur ? prev : cur;
    if (!quiet && ui_)
      ui_->ShowError("Duplicate book: \r" + RelativeFileName(kept.FileName, root) + " (" +
                     FormatFileDate(kept.FileDate) + ")" + "\r" +
                     RelativeFileName(dropped.FileName, root) + " (" +
                     FormatFileDate(dropped.FileDate) + ")");
    // The path is copied before Delete, which frees the dropped book.
    removed.push_back(dropped.FileName);
    // Either way the kept copy ends at position i-1 for the next comparison.
    Books.Delete(keepCur ? i - 1 : i);
  }
  const std::string report = WithSlash(supplier_->GetUserDataFolder()) + "duplicatebooks.txt";
  if (removed.empty()) {
    std::error_code ec;
    // The error_code form does not throw when there is no old report to delete, the usual case.
    std::filesystem::remove(report, ec);
  } else {
    std::string text;
    for (const std::string& path : removed) text += path + "\r\n";
    WriteTextFile(report, text);
  }
}

void TLibraryManager::AssignSets() {
  for (int s = 0; s < Sets.Count(); ++s) {
    const TLibrarySet& set = Sets.Items(s);
    for (const TBookID& id : set.Books) {
      // Members that are not installed are passed over. SetIndex is a position in Sets, so
      // reordering or removing sets calls for a new assignment.
      if (TLibraryBook* book = Books.FindByID(id)) {
        book->SetIndex = s;
        book->SetShortName = set.ShortName;
        book->SetLongName = set.LongName;
      }
    }
  }
}

std::string TLibraryManager::BookDisplayName(const TLibraryBook& book, bool longForm) const {
  // The range test covers both -1 and an index beyond the present sets; such a book falls back to
  // its own names.
  if (book.SetIndex >= 0 && book.SetIndex < Sets.Count()) {
    const TLibrarySet& set = Sets.Items(book.SetIndex);
    return longForm ? set.LongName : set.ShortName;
  }
  return longForm ? book.Title : book.GetShortName();
}

std::string TLibraryManager::GetPath(std::uint8_t kind) const {
  VM_ASSERT(kind < Paths.size(), "Path kind out of range");
  return Paths[kind];
}

void TLibraryManager::SetPath(std::uint8_t kind, std::string path) {
  VM_ASSERT(kind < Paths.size(), "Path kind out of range");
  Paths[kind] = std::move(path);
}

}  // namespace vm
