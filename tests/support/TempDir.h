// A temporary folder for one test, removed with its contents when the test ends.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Files.h"

namespace vm::test {

class TempDir {
 public:
  TempDir() : path_(MakeTempFolder("vm-reading-")) {}
  ~TempDir() { RemoveFolder(path_); }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
    return Path(name);
  }

 private:
  std::string path_;
};

}  // namespace vm::test
