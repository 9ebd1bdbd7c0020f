// Scanning a library folder for book packages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/library/FileLists.h"
#include "app/library/LibraryBooks.h"
#include "common/util/UIServices.h"

namespace vm {

// Process-wide: the user's locale is English (United Kingdom). The shell sets it from
// UserLocaleIsUK() before the library is loaded; the scanner reads it (books 0-7 and 0-71).
extern bool IsUKLocale;

// True when the first non-empty of LC_ALL, LC_MESSAGES and LANG names en_GB ("en_GB.UTF-8",
// "en_GB@euro" and the like).
bool UserLocaleIsUK();

// Lists RootFolder and hands every matching file to ProcessFile.
class TLibraryScanner {
 public:
  explicit TLibraryScanner(std::string rootFolder);
  virtual ~TLibraryScanner() = default;

  // Reads one found file and may add a book to `books`. `option` comes from Scan unchanged.
  virtual void ProcessFile(const TFileListFile& file, TLibraryBookList& books,
                           std::uint8_t option) = 0;
  // The file masks, separated by ";".
  virtual std::string GetFileMask() const = 0;

  // Lists the tree, reports ScanStarted with the number of files, then visits each folder's
  // files in order (ScanStep, ProcessFile) before its subfolders, and reports ScanFinished.
  // An error from ProcessFile still reports ScanFinished and then passes to the caller.
  void Scan(TLibraryBookList& books, std::uint8_t option);

  bool Recurse = false;
  std::string RootFolder;
  std::shared_ptr<IScanProgress> Progress;  // receives the notifications; may be null
};

// Reads book packages ("*.hbp"; "*.hxp" files are listed and counted but not read) and adds
// the Bibles among them. A package that does not load is reported through `ui` with
// "There was a problem loading the following book:\r\n\r\nPATH\r\n\r\nThe error was: MESSAGE"
// and skipped, and so is one holding a value that does not convert (booktype=""): the scan goes
// on with the next file.
class TStandardScanner : public TLibraryScanner {
 public:
  TStandardScanner(std::string rootFolder, std::shared_ptr<IUIServices> ui);

  void ProcessFile(const TFileListFile& file, TLibraryBookList& books,
                   std::uint8_t option) override;
  std::string GetFileMask() const override { return "*.hbp;*.hxp"; }

 private:
  void ReportBadPackage(const std::string& path, const std::string& error);

  std::shared_ptr<IUIServices> ui_;
};

// The book a package at `path` describes, read as the standard scanner reads it but without the
// locale and Bible-only filters. Raises EBookPropertiesError when the package does not load,
// and EBookTypeError or EBookPropertiesError for a value that does not convert.
std::unique_ptr<TLibraryBook> ReadLibraryBook(const std::string& path);

}  // namespace vm
