/*
 * Builds small books in a temporary directory with TBookWriter, opens them through TBookReader and
 * compares what comes back with known values. TOpenBook writes and opens a book in one step; tests
 * that expect Open itself to fail call the writer and the reader separately, and several of them
 * damage the files in between. The damage tests check when an error appears, at opening or only
 * while text is read, and which file its message names. Tests that count open files use a
 * TFileManager that serves only their own book.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "support/Fixtures.h"
#include "common/bookfiles/BookFormat.h"
#include "common/util/Assertions.h"

namespace vm {
namespace {

using test::Ref;
using test::SmallBible;
using test::TempDir;
using test::TOpenBook;

TEST(CompilerVersion, ComparesHighThenLowUnsigned) {
  using V = TCompilerVersion;
  EXPECT_TRUE(V::Make(3, 0, 4, 9).OlderThan(V::Make(3, 0, 5, 0)));
  EXPECT_TRUE(V::Make(3, 8, 4, 62).OlderThan(V::Make(3, 8, 4, 63)));
  EXPECT_TRUE(V::Make(2, 65535, 0, 0).OlderThan(V::Make(3, 0, 0, 0)));
  EXPECT_FALSE(V::Make(3, 0, 5, 0).OlderThan(V::Make(3, 0, 5, 0)));
  EXPECT_FALSE(V::Make(3, 1, 0, 0).OlderThan(V::Make(3, 0, 65535, 65535)));
  EXPECT_TRUE((V{0x7FFFFFFF, 0}).OlderThan(V{0x80000000, 0}));  // unsigned, not signed
  EXPECT_EQ(V::Make(3, 0, 6, 1).ToString(), "3.0.6.1");
}

TEST(TextEncoding, FlagAndVersionRule) {
  struct Case {
    std::uint8_t flag;
    TCompilerVersion version;
    bool utf8;
  } cases[] = {
      {1, TCompilerVersion::Make(3, 0, 8, 0), true},
      {1, TCompilerVersion::Make(3, 0, 6, 1), false},
      {1, TCompilerVersion::Make(3, 0, 7, 2), false},
      {1, TCompilerVersion::Make(3, 0, 4, 1), false},
      {1, TCompilerVersion::Make(3, 0, 0, 0), false},
      {1, TCompilerVersion::Make(3, 0, 0, 1), true},
      {2, TCompilerVersion::Make(3, 0, 6, 2), true},
      {0, TCompilerVersion::Make(3, 8, 0, 0), false},
      {0x80, TCompilerVersion::Make(3, 8, 0, 0), false},  // -128 as a signed byte
  };
  TempDir dir;
  for (const Case& c : cases) {
    TBookWriter w = SmallBible();
    w.Utf8Flag = c.flag;
    w.CompilerVersion = c.version;
    TOpenBook book(w, dir);
    EXPECT_EQ(book->IsUtf8(), c.utf8) << c.version.ToString() << " flag " << int(c.flag);
  }
}

TEST(BookOpen, FormatVersionFiveOpensSixNeedsUpdateAfterBothFilesAreOpen) {
  TempDir dir;
  TBookWriter w = SmallBible();
  TOpenBook five(w, dir, "Five");
  // SmallBible gives blocks 0 to 4, of which 0 and 3 are head blocks and 1, 2 and 4 hold text.
  EXPECT_EQ(five->GetBlockCount(), 5);

  w.FormatVersion = 6;
  auto manager = std::make_shared<TFileManager>();
  std::string file = dir.Path("Six.hbp");
  w.Write(file);
  TBookReader reader;
  try {
    reader.Open(file, std::make_shared<TFileOpener>(manager), {0, 0});
    FAIL() << "opened";
  } catch (const EBookReadError& e) {
    EXPECT_EQ(e.Code, kBookReadNeedsUpdate);
    EXPECT_STREQ(e.what(),
                 "To open this book, you must first perform a KeepCurrent (see Help | Check for "
                 "updates)");
  }
  // The version is refused with both files already open, and Open does not release them when it
  // throws. The caller has to call Close, which brings the count to 0.
  EXPECT_EQ(manager->UseCount(dir.Path("Six.dat")), 1u);
  EXPECT_EQ(manager->UseCount(dir.Path("Six.map")), 1u);
  reader.Close();
  EXPECT_EQ(manager->OpenCount(), 0u);
}

TEST(BookOpen, MissingDatIsReportedBeforeMissingMap) {
  TempDir dir;
  TBookReader reader;
  auto opener = std::make_shared<TFileOpener>(std::make_shared<TFileManager>());
  EXPECT_THAT(
      [&] {
        reader.Open(dir.Path("None.hbp"), opener, {0, 0});
      },
      testing::ThrowsMessage<EFileAccessError>(testing::HasSubstr("None.dat.")));
  SmallBible().Write(dir.Path("Half.hbp"));
  std::remove(dir.Path("Half.map").c_str());
  EXPECT_THAT(
      [&] {
        reader.Open(dir.Path("Half.hbp"), opener, {0, 0});
      },
      testing::ThrowsMessage<EFileAccessError>(testing::HasSubstr("Half.map.")));
  reader.Close();  // releases the .dat it did open
}

// An id whose second half is zero is replaced by the book's own, so {3, 0} becomes {7, 42}. With
// {3, 9} the caller's id stays as given.
TEST(BookOpen, BookIdFromBookWhenSecondHalfIsZero) {
  TempDir dir;
  TOpenBook own(SmallBible(), dir, "A", {3, 0});
  EXPECT_EQ(own->GetBookID(), (TBookID{7, 42}));
  TOpenBook given(SmallBible(), dir, "B", {3, 9});
  EXPECT_EQ(given->GetBookID(), (TBookID{3, 9}));
  EXPECT_EQ(given->GetBookType(), btBible);
  EXPECT_EQ(given->GetFileName(), dir.Path("B.hbp"));
  EXPECT_EQ(given->GetBookName(), "B");
  EXPECT_EQ(given->Contents()->GetCount(), 2);
  EXPECT_EQ(given->Contents()->GetTitle(1), "Exodus");
  EXPECT_EQ(given->Tours()->GetTourCount(), 0);
  // Publisher and number come from the book itself, so they remain 7 and 42 although the id given
  // to Open was {3, 9}.
  EXPECT_EQ(given->GetPublisherID(), 7);
  EXPECT_EQ(given->GetBookNumber(), 42);
}

TEST(BookFormat, BlockCountComesFromTheDirectory) {
  TBookWriter w;
  w.AddHeadBlock("h", "", "<body");
  // One head block and eight pages make nine blocks.
  for (int i = 1; i < 9; ++i) w.AddPage({{i, "x"}});
  std::string dat = w.BuildDat();
  TBookBytes bytes("x.dat", reinterpret_cast<const std::uint8_t*>(dat.data()), dat.size());
  TDatFile file(bytes);
  std::uint32_t section2 = LoadU32(bytes.Data() + 30);
  // The section starts with 80 and not with the 9 that BlockCount returns, so the count has to be
  // derived from the directory.
  EXPECT_EQ(LoadU32(bytes.Data() + section2), 80u);
  EXPECT_EQ(file.BlockCount(), 9);
}

// Page 1 holds positions 1 to 3, page 2 holds 4 to 7 and page 4 holds 8 to 10. Block 3 is a head
// block between them and takes up no position.
TEST(BookFormat, PagesAndPositions) {
  TempDir dir;
  TOpenBook book(SmallBible(), dir);
  EXPECT_EQ(book->PageOfPosition(1), 1);
  EXPECT_EQ(book->PageOfPosition(4), 2);
  EXPECT_EQ(book->PageOfPosition(10), 4);
  EXPECT_EQ(book->PageOfPosition(11), 5);  // beyond every page: the block count
  EXPECT_EQ(book->FirstPositionOfPage(1), 1);
  EXPECT_EQ(book->LastPositionOfPage(1), 3);
  EXPECT_EQ(book->FirstPositionOfPage(4), 8);  // after head block 3, which has no positions
  EXPECT_EQ(book->LastPositionOfPage(4), 10);
  // Page 0 and page 5, which equals the block count, both lie outside what these two methods
  // accept.
  for (int page : {0, 5})
    for (auto op : {&TBookReader::FirstPositionOfPage, &TBookReader::LastPositionOfPage})
      EXPECT_THAT(
          [&] { ((*book.Reader).*op)(page); },
          testing::ThrowsMessage<EAssertionFailed>(testing::StartsWith("Assertion failure")));
  // The head of a page is the nearest head block at or before it, so head block 3 is its own head.
  EXPECT_EQ(book->HeadOfPage(2), 0);
  EXPECT_EQ(book->HeadOfPage(3), 3);
  EXPECT_EQ(book->HeadOfPage(4), 3);
  EXPECT_EQ(book->GetPositionAnchorName(1234), "es1234");
}

// One damaged byte of the position map used to send range text on a walk of millions of
// positions: the last positions are checked as the map is opened.
TEST(BookFormat, ADamagedPositionMapIsReportedAtOpen) {
  const TBookWriter writer = SmallBible();
  const std::string intact = writer.BuildMap();
  // The map file begins with the offset of its first section, the position map that the cases
  // damage.
  const std::uint32_t section0 = LoadU32(reinterpret_cast<const std::uint8_t*>(intact.data()));
  // The intact map holds the count 11 and the last positions 0, 3, 7, 7 and 10. Each case
  // overwrites one byte of a little-endian number: 8 in the top byte of block 4 turns 10 into
  // 0x0800000A, or 134217738, and 1 in the second byte of block 1 turns 3 into 259. When block 1
  // becomes 9 the error names block 2, since its 7 is now below the value before it.
  struct Case {
    const char* what;
    std::size_t byte;  // in the position map: the count, then one uint32 per block
    char value;
    const char* message;
  } cases[] = {
      {"last block beyond the count", 4 + 4 * 4 + 3, '\x08',
       "the last position of block 4 (134217738) does not lie between 7 and the position count "
       "11"},
      {"a block beyond the count", 4 + 4 * 1 + 1, '\x01',
       "the last position of block 1 (259) does not lie between 0 and the position count 11"},
      {"a block beyond the next", 4 + 4 * 1, '\x09',
       "the last position of block 2 (7) does not lie between 9 and the position count 11"},
      {"the count below the last", 0, '\x05',
       "the last position of block 2 (7) does not lie between 3 and the position count 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string map = intact;
    map[section0 + c.byte] = c.value;
    TempDir dir;
    writer.Write(dir.Path("Book.hbp"));
    dir.Write("Book.map", map);
    TBookReader reader;
    try {
      reader.Open(dir.Path("Book.hbp"), GetFileOpener(), {0, 0});
      // ADD_FAILURE lets the loop go on, so one failing case does not hide the others.
      ADD_FAILURE() << "opened";
    } catch (const EBookReadError& e) {
      EXPECT_EQ(e.Code, kBookReadDamaged);
      EXPECT_EQ(e.what(), "The book file " + dir.Path("Book.map") + " is damaged: " + c.message);
    }
  }
}

// A page whose positions, all in order, outnumber its bytes is damage too: its range text stops
// with an error instead of walking them.
TEST(BookFormat, APageWithMorePositionsThanBytesStopsRangeText) {
  TBookWriter w = SmallBible();
  // The last positions still rise from block to block, so the check at opening passes and the
  // damage shows only when page 4 is read.
  w.SetLastPosition(4, 50000000);
  TempDir dir;
  TOpenBook book(w, dir);
  std::string html;
  try {
    book->GetRangeText({Ref(66, 22, 21), 0}, html);
    ADD_FAILURE() << "no error";
  } catch (const EBookReadError& e) {
    EXPECT_EQ(e.what(), "The book file " + dir.Path("Book.dat") +
                            " is damaged: page 4 has more positions than bytes of text");
  }
  book->GetRangeText({Ref(1, 1, 1), 0}, html);  // the other pages read as before
  EXPECT_NE(html.find("In the beginning."), std::string::npos);
}

// Positions a damaged index or map can give that lie before every page: a walk to them used to
// cover two thousand million positions.
TEST(BookFormat, PositionsBeforeTheTextAreNothingToRead) {
  TempDir dir;
  TOpenBook book(SmallBible(), dir);
  TOccurrenceList hits(book->GetBookID());
  hits.AddOccurrence(INT32_MIN + 1, 0, 5);
  // This hit lies on page 1, so text must still come out although the hit before it is skipped.
  hits.AddOccurrence(2, 0, 5);
  std::string html;
  book->BuildText(hits, false, html, true);
  EXPECT_NE(html.find("In the beginning."), std::string::npos);

  TBookWriter w = SmallBible();
  w.Verses[0].Position = INT32_MIN;
  TempDir other;
  // The book opens without an error; the verse's position is judged only when its text is asked
  // for.
  TOpenBook damaged(w, other);
  try {
    damaged->GetRangeTextWithIDs({Ref(1, 1, 1), 0}, html);
    ADD_FAILURE() << "no error";
  } catch (const EBookReadError& e) {
    EXPECT_EQ(e.what(), "The book file " + other.Path("Book.map") +
                            " is damaged: the position -2147483648 of a verse lies on no page");
  }
}

TEST(BookFormat, BlocksReadTheSameCompressedOrNot) {
  TempDir dir;
  TOpenBook packed(SmallBible(true), dir, "Packed");
  TOpenBook plain(SmallBible(false), dir, "Plain");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(std::string(packed->ReadBlock(i)), std::string(plain->ReadBlock(i))) << i;
  EXPECT_EQ(std::string(plain->ReadBlock(2)),
            "<a name=\"essm\" id=\"es4\"></a>Rested.<a name=\"essm\" id=\"es5\"></a>Blessed."
            "<a name=\"essm\" id=\"es6\"></a>Names.<a name=\"essm\" id=\"es7\"></a>Seventy.");
  std::string head(plain->ReadBlock(3));
  ASSERT_GE(head.size(), 8u);
  // A head block begins with the offset of its body tag: 20 here, which is where the text compared
  // next starts.
  EXPECT_EQ(LoadU32(reinterpret_cast<const std::uint8_t*>(head.data())), 8u + 12u);
  EXPECT_EQ(head.substr(20), "<body class=\"rev\"");
  // The loop read each of the five packed blocks once, and each read inflated its block; the later
  // reads use the plain book.
  EXPECT_EQ(packed->BlockCache().InflateCount(), 5);
}

TEST(BookReader, MovePagesSkipsHeadBlocks) {
  TempDir dir;
  TBookWriter w;
  w.AddHeadBlock("h", "", "<body");
  for (int i = 1; i <= 3; ++i) w.AddPage({{i, "x"}});
  w.AddHeadBlock("h", "", "<body");
  for (int i = 4; i <= 6; ++i) w.AddPage({{i, "x"}});
  TOpenBook book(w, dir);
  // Blocks 0 and 4 are head blocks, and 1 to 3 and 5 to 7 are pages. Two steps on from 3 lead over
  // block 4 to 5 and then 6; two back from 5 lead to 3 and then 2. A move that runs out of pages
  // returns false, with the page set to 0 at the front or to the last page, 7, at the end.
  struct Case {
    int from, count, to;
    bool ok;
  } cases[] = {
      {3, 2, 6, true}, {1, -5, 0, false}, {6, 3, 7, false}, {5, -2, 2, true}, {2, 0, 2, true}};
  for (const Case& c : cases) {
    // MovePages changes its argument in place, so every case needs a fresh copy.
    std::int32_t page = c.from;
    EXPECT_EQ(book->MovePages(page, c.count), c.ok) << c.from << " by " << c.count;
    EXPECT_EQ(page, c.to) << c.from << " by " << c.count;
  }
}

// NormalizeReference opens a closed book by itself: the open count goes from 0 to 2, the .dat and
// the .map, with no call to Open.
TEST(BookReader, CloseAndReopenThroughNormalizeReference) {
  TempDir dir;
  TOpenBook book(SmallBible(), dir);
  book->Close();
  book->Close();  // harmless
  EXPECT_EQ(book.Manager->OpenCount(), 0u);
  TVerseRef ref = Ref(1, 1, 3);
  EXPECT_TRUE(book->NormalizeReference(ref));
  EXPECT_EQ(ref, Ref(1, 1, 2));
  EXPECT_TRUE(book->IsOpen());
  EXPECT_EQ(book.Manager->OpenCount(), 2u);
}

// The address just past the last byte counts as inside, so a view of n bytes accepts n + 1
// addresses.
TEST(BookReader, IsMapPointerCoversTheWholeViewBothEndsIncluded) {
  TempDir dir;
  TOpenBook book(SmallBible(), dir);
  const std::uint8_t* start = book->MapFile().Bytes().Data();
  std::size_t size = book->MapFile().Bytes().Size();
  EXPECT_TRUE(book->IsMapPointer(start));
  EXPECT_TRUE(book->IsMapPointer(start + size));
  EXPECT_FALSE(book->IsMapPointer(start + size + 1));
  EXPECT_FALSE(book->IsMapPointer(start - 1));
}

}  // namespace
}  // namespace vm
