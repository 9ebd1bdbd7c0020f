#include "common/bookfiles/BlockCache.h"

#include <libdeflate.h>
#include <zlib.h>

#include "common/util/Assertions.h"

namespace vm {

namespace {

// "The book file PATH is damaged: block 3 does not inflate (invalid stored block lengths)".
[[noreturn]] void InflateFailed(const TStoredBlock& stored, std::int32_t block, int code,
                                const std::string& what) {
  const std::string file = stored.File ? stored.File->FileName() : std::string("(unnamed)");
  throw EBookReadError(
      code, "The book file " + file + " is damaged: block " + std::to_string(block) + " " + what);
}

}  // namespace

// libdeflate's decompressor, allocated once per cache (it holds about 10 KB of tables).
struct TBlockCache::TDecompressor {
  libdeflate_decompressor* Handle = libdeflate_alloc_decompressor();
  ~TDecompressor() {
    if (Handle) libdeflate_free_decompressor(Handle);
  }
};

TBlockCache::TBlockCache(IBlockSource& reader)
    : reader_(reader), decompressor_(std::make_unique<TDecompressor>()) {
  Reset();
}

TBlockCache::~TBlockCache() = default;

std::string_view TBlockCache::GetBlock(std::int32_t block) {
  if (block == cachedBlock_ && block >= 0) return {buffer_.data(), size_};
  VM_ASSERT(block >= 0 && block < reader_.GetBlockCount(), "Assertion failure");
  cachedBlock_ = -1;
  TStoredBlock stored = reader_.GetStoredBlock(block);
  ++inflateCount_;
  // One byte of spare room tells a stream that is longer than Size from one that ends exactly.
  // The buffer only grows: a smaller block is not cleared first.
  const std::size_t room = std::size_t(stored.Size) + 1;
  if (buffer_.size() < room) buffer_.resize(room);
  std::size_t produced = 0;
  // libdeflate, like zlib, stops at the end of the stream and checks its Adler-32.
  if (decompressor_->Handle &&
      libdeflate_zlib_decompress(decompressor_->Handle, stored.Data, stored.StoredSize,
                                 buffer_.data(), room, &produced) == LIBDEFLATE_SUCCESS &&
      produced <= stored.Size) {
    size_ = produced;
    cachedBlock_ = block;
    return {buffer_.data(), size_};
  }
  return InflateWithZlib(stored, block);
}

std::string_view TBlockCache::InflateWithZlib(const TStoredBlock& stored, std::int32_t block) {
  const std::size_t room = std::size_t(stored.Size) + 1;
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    InflateFailed(stored, block, kBookReadInflateError, "cannot be inflated (zlib: out of memory)");
  z.next_in = const_cast<Bytef*>(stored.Data);
  z.avail_in = stored.StoredSize;
  z.next_out = reinterpret_cast<Bytef*>(buffer_.data());
  z.avail_out = static_cast<uInt>(room);
  int rc = inflate(&z, Z_FINISH);
  std::size_t produced = z.total_out;
  const std::string zlibMessage = z.msg ? z.msg : zError(rc);
  inflateEnd(&z);
  if (rc == Z_STREAM_END && produced <= stored.Size) {
    size_ = produced;
    cachedBlock_ = block;
    return {buffer_.data(), size_};
  }
  if (rc == Z_STREAM_END || rc == Z_OK || rc == Z_BUF_ERROR)
    InflateFailed(stored, block, kBookReadInflateIncomplete,
                  "does not inflate to its size of " + std::to_string(stored.Size) +
                      " bytes (ZLib error: target buffer may be too small)");
  InflateFailed(stored, block, kBookReadInflateError,
                "does not inflate (zlib: " + zlibMessage + ")");
}

}  // namespace vm
