#include "vellumark/BookMarks.h"

#include <sys/stat.h>

#include <ctime>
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
  std::string date;
  struct stat info {};
  if (::stat(package.c_str(), &info) == 0) {
    std::tm utc{};
    char text[32];
    if (::gmtime_r(&info.st_mtime, &utc) &&
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) > 0)
      date = text;
  }
  return {UserDataHome() + UserBookFileStem(id, shortName) + ".marks",
          {BookIDToStr(id), shortName, date}};
}

}  // namespace vm::cli
