/*
 * Checks how a book's compressed blocks are inflated and cached, and how a sorted index of
 * positions is searched. Small books are written to a temporary folder, some with a hand-made
 * stream in place of a block, and then read back through the book. The inflate count and the
 * cached block number show whether a read came from the cache. The cache holds one block at a
 * time, so the order of the reads matters in these tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "support/Fixtures.h"
#include "common/bookfiles/BlockCache.h"
#include "common/bookfiles/SectionIndex.h"
#include "common/util/Assertions.h"

namespace vm {
namespace {

using test::SmallBible;
using test::TempDir;
using test::TOpenBook;
using testing::StartsWith;
using testing::ThrowsMessage;

std::string Zlib(const std::string& data) {
  // compressBound gives an upper limit for the compressed size. compress2 then sets length to the
  // size really used, and the string is cut to it so that no zero bytes follow the stream.
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 9);
  out.resize(length);
  return out;
}

TEST(BlockCache, SameBlockInflatesOnceAndResetForgetsIt) {
  TempDir dir;
  TOpenBook book(SmallBible(), dir);
  TBlockCache& cache = book->BlockCache();
  // Copied into a string of its own, because reading block 2 replaces the cached block.
  std::string first(book->ReadBlock(1));
  book->ReadBlock(1);
  EXPECT_EQ(cache.InflateCount(), 1);
  book->ReadBlock(2);
  EXPECT_EQ(std::string(book->ReadBlock(1)), first);
  // Blocks 1, 2 and 1 again make three inflations, while the repeated read of block 1 added none.
  EXPECT_EQ(cache.InflateCount(), 3);
  cache.Reset();
  book->ReadBlock(1);
  EXPECT_EQ(cache.InflateCount(), 4);
  // The book has blocks 0 to 4, so 5 is the first number out of range.
  EXPECT_THAT([&] { cache.GetBlock(5); },
              ThrowsMessage<EAssertionFailed>(StartsWith("Assertion failure")));
}

TEST(BlockCache, DamagedStreamRaisesAndLeavesNothingCached) {
  std::string text = "<a name=\"essm\" id=\"es1\"></a>Some text of the page.";
  std::string corrupt = Zlib(text);
  corrupt[corrupt.size() / 2] ^= 0x55;
  // Byte 2 follows the two-byte zlib header. The low bits of 0x07 mark a final block of type 3,
  // which deflate does not allow, so inflating stops at once with a known message.
  corrupt[2] = 0x07;  // an invalid block type right after the header
  std::string badCheck = Zlib(text);
  badCheck.back() ^= 0x01;  // the Adler-32 of the text after the stream
  struct Case {
    std::string stored;
    std::uint32_t size;
    int code;
    const char* message;
  } cases[] = {
      {corrupt, static_cast<std::uint32_t>(text.size()), kBookReadInflateError,
       "block 2 does not inflate (zlib: invalid block type)"},
      {badCheck, static_cast<std::uint32_t>(text.size()), kBookReadInflateError,
       "block 2 does not inflate (zlib: incorrect data check)"},
      {Zlib(text), static_cast<std::uint32_t>(text.size() - 1), kBookReadInflateIncomplete,
       "block 2 does not inflate to its size of 49 bytes (ZLib error: target buffer may be too "
       "small)"},
      {Zlib(text).substr(0, 10), static_cast<std::uint32_t>(text.size()),
       kBookReadInflateIncomplete,
       "block 2 does not inflate to its size of 50 bytes (ZLib error: target buffer may be too "
       "small)"},
  };
  // The text is 50 bytes long. Declaring 49 leaves too little room, and cutting the stream to 10
  // bytes ends it too early; both give the incomplete code.
  for (const Case& c : cases) {
    TempDir dir;
    TBookWriter w = SmallBible();
    w.SetStoredBlock(2, c.stored, c.size);
    TOpenBook book(w, dir);
    // Puts a good block in the cache first, so that the check for -1 below proves the failed read
    // threw it out.
    book->ReadBlock(1);
    try {
      book->ReadBlock(2);
      FAIL() << c.message;
    } catch (const EBookReadError& e) {
      EXPECT_EQ(e.Code, c.code);
      // The message names the file and what is wrong with it.
      EXPECT_EQ(e.what(), "The book file " + dir.Path("Book.dat") + " is damaged: " + c.message);
    }
    EXPECT_EQ(book->BlockCache().CachedBlock(), -1);
    int before = book->BlockCache().InflateCount();
    EXPECT_THAT(std::string(book->ReadBlock(1)), testing::HasSubstr("In the beginning."));
    // Block 1 has to be inflated again, since the failure left nothing to reuse.
    EXPECT_EQ(book->BlockCache().InflateCount(), before + 1);
  }
}

TEST(BlockCache, EmptyBlockInflatesToNothing) {
  TempDir dir;
  TBookWriter w = SmallBible();
  w.AddPageBlock("", 10);
  TOpenBook book(w, dir);
  // A size of 0 is valid and gives an empty text, not an error.
  EXPECT_EQ(book->ReadBlock(5), "");
}

// The stream ends where its own end says: bytes stored after it are not read, and a smaller
// block read after a larger one is not followed by the larger one's rest.
TEST(BlockCache, StreamEndsAtItsEndMarkAndBlocksKeepTheirSizes) {
  const std::string text = "<a name=\"essm\" id=\"es1\"></a>A block with bytes after it.";
  TempDir dir;
  TBookWriter w = SmallBible();
  w.SetStoredBlock(2, Zlib(text) + "trailing bytes", static_cast<std::uint32_t>(text.size()));
  TOpenBook book(w, dir);
  std::string longer(book->ReadBlock(1));
  // The test depends on this: if block 1 were not longer, block 2 could not show leftover bytes.
  ASSERT_GT(longer.size(), text.size());
  EXPECT_EQ(book->ReadBlock(2), text);
  EXPECT_EQ(book->ReadBlock(1), longer);
}

TEST(SectionIndex, FindsFirstOfEqualElseLastSmaller) {
  TSectionIndex index;
  // An empty index also returns 0, so the result is a valid entry only when the count is not zero.
  EXPECT_EQ(index.Find(5), 0);
  index.Add(30, 3, 0);
  index.Add(10, 1, 0);
  index.Add(20, 2, 1);
  index.Add(20, 4, 2);
  index.Add(-5, 0, 0);
  ASSERT_EQ(index.GetCount(), 5);
  EXPECT_EQ(index.GetPosition(0), -5);  // signed order
  EXPECT_EQ(index.Find(-9), 0);
  // The sorted positions are -5, 10, 20, 20, 30. For 20 the first of the two is found, for 25 the
  // last smaller entry at 3, and for -9, which is below them all, entry 0.
  EXPECT_EQ(index.Find(20), 2);
  EXPECT_EQ(index.GetTopicIndex(2), 2);
  EXPECT_EQ(index.GetTopicIndex(3), 4);  // later adds of a position go after earlier ones
  EXPECT_EQ(index.GetGroup(3), 2);
  EXPECT_EQ(index.Find(25), 3);
  EXPECT_EQ(index.Find(99), 4);
}

}  // namespace
}  // namespace vm
