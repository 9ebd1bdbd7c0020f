// The one-slot cache of inflated blocks of a compressed book.
#pragma once

#include <cstdint>
#include <memory>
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
// for another block or Reset. Blocks are inflated by libdeflate in one call; a block it does not
// take is inflated again by zlib, whose reasons the errors give.
class TBlockCache {
 public:
  explicit TBlockCache(IBlockSource& reader);
  ~TBlockCache();
  TBlockCache(const TBlockCache&) = delete;
  TBlockCache& operator=(const TBlockCache&) = delete;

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
  struct TDecompressor;
  // zlib's one inflate call into buffer_: the block's bytes, else the error that names why not.
  std::string_view InflateWithZlib(const TStoredBlock& stored, std::int32_t block);

  IBlockSource& reader_;
  std::unique_ptr<TDecompressor> decompressor_;
  std::int32_t cachedBlock_ = -1;
  // Sized to the largest block met so far, and one byte more; the block is its first size_.
  std::string buffer_;
  std::size_t size_ = 0;
  int inflateCount_ = 0;
};

}  // namespace vm
