// An IFileOpener over files held in memory: each view is an allocation of exactly the file's
// size, so AddressSanitizer reports any read past its end.
#pragma once

#include <map>
#include <string>

#include "common/bookfiles/FileOpeners.h"

namespace vm::test {

class TMemoryOpener : public IFileOpener {
 public:
  std::map<std::string, std::string> Files;
  int OpenUses = 0;

  std::unique_ptr<TMemoryMappedObject> Open(const std::string& fileName) override {
    auto it = Files.find(fileName);
    if (it == Files.end())
      throw EFileAccessError("Error trying to access " + fileName +
                             ".\r\nThe message was: No such file or directory");
    ++OpenUses;
    return std::make_unique<TMemoryMappedObject>(fileName, it->second);
  }
  void Close(const std::string&) override { --OpenUses; }
  std::int32_t GetFileSize(const std::string& fileName) override {
    auto it = Files.find(fileName);
    return it == Files.end() ? -1 : static_cast<std::int32_t>(it->second.size());
  }
};

}  // namespace vm::test
