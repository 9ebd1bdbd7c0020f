// Writes book package files (".hbp"): the properties document of one book.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/library/LibraryBooks.h"

namespace vm {

// Everything a package states about its book. Texts are UTF-8; BookType and SubType are the
// identifier texts ("btBible", "bstNone" or "" for no subtype).
struct TBookPackage {
  std::int32_t PublisherID = 0;
  std::int32_t BookNumber = 1;
  std::string BookType = "btBible";
  std::string SubType;
  std::string Title;
  std::string ShortName;
  std::vector<TAuthor> Authors;
  std::string Preparer;
  std::string Copyright;
  std::string CompilerVersion;
  std::string Permissions;
  std::string Summary;
  std::string IsbnSoftware;
  std::string IsbnPrinted;
  std::int32_t Version = 1;
  std::string Language = "en";
  std::string Category;
  bool HasRedWords = false;
  bool HasStrongs = false;
  bool HasOT = true;
  bool HasNT = true;
  bool HasApoc = false;
  bool AlwaysShowTOC = false;
  std::vector<std::string> Fonts;
  std::vector<std::pair<std::string, std::string>> Attributes;  // ident, value
};

// The package document as XML text (UTF-8, every element of the format present).
std::string BookPackageXml(const TBookPackage& package);

// Writes BookPackageXml(package) to `path`, replacing any file there. Raises std::runtime_error
// when the file cannot be written.
void WriteBookPackage(const std::string& path, const TBookPackage& package);

}  // namespace vm
