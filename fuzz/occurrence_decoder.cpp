// Occurrence streams and whole ".idx" files from arbitrary bytes: decoding may raise
// EBookReadError, and must never read outside the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/bookfiles/BookReadError.h"
#include "common/bookfiles/ReadIdx.h"

namespace {

void DrainStream(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const std::uint8_t kinds = data[0] & 3;
  const std::int32_t maxPos = data[1] & 1 ? 2147483647 : data[1] * 97;
  // A copy of exactly the stream bytes, so that ASan sees any read past them.
  std::vector<std::uint8_t> bytes(data + 2, data + size);
  vm::TOccurrenceBlock block(bytes.data(), static_cast<std::int32_t>(bytes.size()), {0, 1}, kinds,
                             0, data[1] & 2 ? 5 : 0, maxPos);
  vm::TOccurrence occ;
  int n = 0;
  while (block.GetNext(occ) && ++n < 100000) {
  }
  block.Reset();
  block.SeekTo(occ.Position, occ.WordIndex);
}

void ReadIndex(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<char[]> copy(new char[size]);
  std::memcpy(copy.get(), data, size);
  vm::TIDXReader reader;
  reader.OpenIndexData(std::string_view(copy.get(), size));
  static const char* const kWords[] = {"the", "a*", "*ed", "lov*", "'", "", "*", "\xC3\xA9*"};
  for (const char* word : kWords) {
    vm::TIStaticOccurrencesArray blocks;
    reader.FindWord(word, vm::okAll, blocks, 1);
    for (auto& block : blocks) {
      if (!block) continue;
      vm::TOccurrence occ;
      for (int n = 0; n < 1000 && block->GetNext(occ); ++n) {
      }
    }
  }
  for (std::int32_t i = 0; i < reader.WordCount() && i < 64; ++i) reader.StoredWord(i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  try {
    if (data[0] & 0x80)
      ReadIndex(data + 1, size - 1);
    else
      DrainStream(data + 1, size - 1);
  } catch (const vm::EBookReadError&) {
  }
  return 0;
}
