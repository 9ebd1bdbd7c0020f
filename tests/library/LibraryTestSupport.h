// Helpers shared by the library tests: temporary folders and small files.
#pragma once

#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "app/library/BookPackageWriter.h"
#include "app/library/LibraryScanners.h"
#include "support/Files.h"

namespace vm {

// A fresh folder under the system temporary folder, removed with everything in it on destruction.
class TTempDir {
 public:
  TTempDir() : path_(test::MakeTempFolder("vm-library-")) {}
  ~TTempDir() { test::RemoveFolder(path_); }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder with a trailing "/".
  std::string Folder() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

// Writes `text` to `path`, creating the parent folders.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A Bible package with identifier pub-book and a title naming it.
inline TBookPackage Bible(std::int32_t pub, std::int32_t book) {
  TBookPackage p;
  p.PublisherID = pub;
  p.BookNumber = book;
  p.Title = "Bible " + std::to_string(pub) + "-" + std::to_string(book);
  return p;
}

// Sets the modification time of `path` to the given local date and time.
inline void SetLocalMTime(const std::filesystem::path& path, int year, int month, int day,
                          int hour = 0, int minute = 0, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  timeval times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
  if (utimes(path.c_str(), times) != 0) throw std::runtime_error("utimes failed");
}

// Writes a package at `path` (parent folders created) and dates it when `year` is given.
inline void PutPackage(const std::filesystem::path& path, const TBookPackage& package, int year = 0,
                       int month = 1, int day = 1) {
  std::filesystem::create_directories(path.parent_path());
  WriteBookPackage(path.string(), package);
  if (year) SetLocalMTime(path, year, month, day);
}

// Sets the process-wide UK-locale flag for one scope.
class TUKLocaleScope {
 public:
  explicit TUKLocaleScope(bool uk) : saved_(IsUKLocale) { IsUKLocale = uk; }
  ~TUKLocaleScope() { IsUKLocale = saved_; }

 private:
  bool saved_;
};

}  // namespace vm
