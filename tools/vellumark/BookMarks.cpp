/*
 * Works out where a book's marks are kept and which book they belong to. The package's library
 * entry supplies identifier and short name; if reading it throws, the values set beforehand from
 * the reader and the file name stay.
 */
#include "vellumark/BookMarks.h"

#include <filesystem>
#include <memory>

#include "app/library/LibraryBooks.h"
#include "app/library/LibraryScanners.h"
#include "app/library/UserFiles.h"
#include "common/util/BookTypes.h"

namespace vm::cli {

TBookMarksFile BookMarksFile(const std::string& package, IBookReader& reader) {
  TBookID id = reader.GetBookID();
  std::string shortName = std::filesystem::path(package).stem().string();
  try {
    const std::unique_ptr<TLibraryBook> library = ReadLibraryBook(package);
    id = library->BookID;
    shortName = library->GetShortName();
  } catch (const std::exception&) {
  }
  const std::string date = PackageDate(package);
  return {UserDataHome() + UserBookFileStem(id, shortName) + ".marks",
          {BookIDToStr(id), shortName, date}};
}

}  // namespace vm::cli
