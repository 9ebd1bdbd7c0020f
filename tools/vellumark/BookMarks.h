// The marks file of a BOOK argument, named as the reader window names it.
#pragma once

#include <string>

#include "app/shell/marks/MarksFile.h"
#include "common/reading/ReaderIntf.h"

namespace vm::cli {

struct TBookMarksFile {
  std::string Path;  // $XDG_DATA_HOME/vellumark/ID-SHORTNAME.marks
  TMarkedBook Book;  // the book's id, short name and the package's date
};

// The book as the library lists it (the reader window keeps its marks under the same name); a
// package without a properties document goes by the reader's id and its own file name.
TBookMarksFile BookMarksFile(const std::string& package, IBookReader& reader);

}  // namespace vm::cli
