// The one-slot cache of inflated blocks of a compressed book.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/bookfiles/BookFormat.h"

namespace vm {

// Where the cache takes a block's stored bytes from (the book reader).
class IBlockSource {
 public:
  virtual ~IBlockSource() = default;
  virtual std::int32_t GetBlockCount() = 0;
  // Block i as stored; i is below GetBlockCount.
  virtual TStoredBlock GetStoredBlock(std::int32_t i) = 0;
};

// Holds the most recently inflated block. The returned bytes stay valid until the next GetBlock
// for another block or Reset.
class TBlockCache {
 public:
  explicit TBlockCache(IBlockSource& reader) : reader_(reader) { Reset(); }

  // Forgets the cached block.
  void Reset() { cachedBlock_ = -1; }
  // The inflated bytes of Block. Asserts "Assertion failure" when Block is not below the block
  // count; raises EBookReadError naming the file and the block, with zlib's reason
  // (kBookReadInflateError) or "ZLib error: target buffer may be too small"
  // (kBookReadInflateIncomplete) when the stream does not end within Size bytes. Nothing is
  // cached after a failure.
  std::string_view GetBlock(std::int32_t block);

  std::int32_t CachedBlock() const { return cachedBlock_; }
  // How many blocks have been inflated so far (hits do not count).
  int InflateCount() const { return inflateCount_; }

 private:
  IBlockSource& reader_;
  std::int32_t cachedBlock_ = -1;
  std::string buffer_;
  int inflateCount_ = 0;
};

}  // namespace vm
