// Helpers for the contents, tours, topics and dates tests: in-memory views of writer-built lists
// and ".map" files, and byte patches for damaged data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/bookfiles/BookFormat.h"
#include "compiler/BookWriter.h"

namespace vm::test {

inline void PatchU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline TBookBytes BytesOf(const std::string& bytes, const std::string& name = "test.map") {
  return TBookBytes(name, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A writer's ".map" file held in memory and read through TMapFile.
struct TMemoryMap {
  std::string Bytes;
  std::unique_ptr<TMapFile> Map;
  explicit TMemoryMap(const TBookWriter& writer)
      : Bytes(writer.BuildMap()),
        Map(std::make_unique<TMapFile>(BytesOf(Bytes), writer.BlockCount())) {}
  const TMapFile& operator*() const { return *Map; }
  const TMapFile* operator->() const { return Map.get(); }
};

// Ten positions on three pages, like the reading tests' small Bible:
//   page 1: 1-3, page 2: 4-7, block 3 a head block, page 4: 8-10.
inline TBookWriter TenPositionBook(std::uint8_t bookType = btBible) {
  TBookWriter w;
  w.BookType = bookType;
  w.AddHeadBlock("<html><head>", "", "<body");
  w.AddPage({{1, "a"}, {2, "b"}, {3, "c"}});
  w.AddPage({{4, "d"}, {5, "e"}, {6, "f"}, {7, "g"}});
  w.AddHeadBlock("<html><head>", "", "<body");
  w.AddPage({{8, "h"}, {9, "i"}, {10, "j"}});
  return w;
}

}  // namespace vm::test
