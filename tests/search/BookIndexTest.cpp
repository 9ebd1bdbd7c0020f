// The book index over a written book, and the counting of search hits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/bookfiles/FileOpeners.h"
#include "common/search/BookIndex.h"
#include "common/bookfiles/ParseUtils.h"
#include "compiler/BookWriter.h"
#include "compiler/IdxWriter.h"

namespace vm {
namespace {

// Writes small books of three text positions into a temporary folder and opens an index over them,
// checking word lookup, page lookup and the file manager's use counts; the last test needs no
// files and follows a search hit's reference count. WriteBook leaves a ".dat" and a ".idx" under
// one name, and the tests hand TBookIndex the ".dat" path. The use counts come from the
// process-wide file manager, so they depend on which index objects are alive at that moment.
class BookIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's address and the test's name both go into the folder name, so tests don't
    // overwrite each other's books.
    dir_ = std::filesystem::temp_directory_path() /
           ("vm-bookindex-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A three-page book whose ".idx" is written with the given switches.
  std::string WriteBook(const std::string& name, std::uint32_t switches, TCompilerVersion version) {
    const std::vector<std::pair<std::int32_t, std::string>> page1 = {{1, "In the beginning"},
                                                                     {2, "saints' rest"}};
    const std::vector<std::pair<std::int32_t, std::string>> page2 = {{3, "Amen and amen"}};
    TBookWriter w;
    w.CompilerVersion = version;
    w.BookID = {3, 8};
    w.AddHeadBlock("<html><head>", "", "<body");
    w.AddPage(page1);
    w.AddPage(page2);
    const std::string dat = (dir_ / (name + ".dat")).string();
    w.Write(dat);
    std::vector<TIdxUnit> units;
    // The index units repeat the positions and texts given to AddPage, so that a position means
    // the same in both files.
    for (const auto& page : {page1, page2})
      for (const auto& [position, text] : page) units.push_back({position, text, false});
    WriteIdxFile((dir_ / (name + ".idx")).string(), {w.BookID, version, switches}, units);
    return dat;
  }

  std::filesystem::path dir_;
};

TEST_F(BookIndexTest, WordExistsDecidesTheApostropheRule) {
  const TCompilerVersion old = TCompilerVersion::Make(3, 0, 4, 0);
  const auto opener = GetFileOpener();
  // Both books hold the same text and differ only in the last switch argument, so a different
  // answer below comes from the switches written to the ".idx".
  const std::string with = WriteBook("with", BookWordScanSwitches(old, false, false, true), old);
  const std::string without =
      WriteBook("without", BookWordScanSwitches(old, false, false, false), old);
  {
    // The inner scope ends this index's life before the use count is checked for 0.
    TBookIndex index(with, {3, 8}, opener);
    EXPECT_TRUE(index.WordExists("'"));
    EXPECT_TRUE(index.WordExists("saints'"));
    EXPECT_TRUE(index.WordExists("a*"));   // "amen"
    EXPECT_TRUE(index.WordExists("*st"));  // "rest"
    EXPECT_FALSE(index.WordExists("x*"));
    EXPECT_FALSE(index.WordExists("end"));
    EXPECT_EQ(ProcessFileManager()->UseCount((dir_ / "with.idx").string()), 1u);
  }
  EXPECT_EQ(ProcessFileManager()->UseCount((dir_ / "with.idx").string()), 0u);
  TBookIndex index(without, {3, 8}, opener);
  // With the switch off, "saints' rest" yields "saints", and the bare apostrophe finds nothing.
  EXPECT_FALSE(index.WordExists("'"));
  EXPECT_TRUE(index.WordExists("saints"));
  EXPECT_THROW(TBookIndex((dir_ / "missing.dat").string(), {3, 8}, opener), EFileAccessError);
}

TEST_F(BookIndexTest, OpensTheBookReaderOnDemand) {
  const TCompilerVersion version = TCompilerVersion::Make(8, 0, 0, 0);
  const std::string dat =
      WriteBook("book", MakeWordScanSwitches(false, false, true, true), version);
  TBookIndex index(dat, {3, 8}, GetFileOpener());
  EXPECT_EQ(ProcessFileManager()->UseCount(dat), 0u);
  // Position 3 is the second AddPage's only text, hence page 2. The lookup needs the book itself,
  // so it takes the use count of the ".dat" from 0 to 1.
  EXPECT_EQ(index.PageOfPosition(3), 2);
  EXPECT_EQ(ProcessFileManager()->UseCount(dat), 1u);
  index.OpenBookReader();  // already open: nothing more
  EXPECT_EQ(ProcessFileManager()->UseCount(dat), 1u);
  EXPECT_EQ(index.PageOfPosition(1), 1);
}

// Reports its own destruction through the caller's bool, which must outlive the hit that owns this
// object.
class TFlagData : public THitData {
 public:
  explicit TFlagData(bool& freed) : freed_(freed) {}
  ~TFlagData() override { freed_ = true; }

 private:
  bool& freed_;
};

TEST(SearchHit, CountsReferencesAndRefusesToDieWhileUsed) {
  TOccurrence occ;
  occ.Position = 12;
  occ.WordIndex = 3;
  occ.Kind = 1;
  bool freed = false, relatedFreed = false;
  // A new hit starts with one reference, which belongs to the caller.
  TSearchHit* hit = CreateSearchHit(occ, {1, 2});
  hit->Owned = std::make_unique<TFlagData>(freed);
  EXPECT_EQ(hit->FirstPosition(), 12);
  EXPECT_EQ(hit->Occurrences.BookID, (TBookID{1, 2}));
  try {
    // Free must throw before it destroys anything, as the hit is used again below.
    hit->Free();
    FAIL() << "a hit with a reference was destroyed";
  } catch (const ESearchHitError& e) {
    EXPECT_STREQ(e.what(), "Deleting search result with references");
  }
  EXPECT_FALSE(freed);

  TSearchHit* related = CreateSearchHit(occ, {1, 2});
  related->Owned = std::make_unique<TFlagData>(relatedFreed);
  // The hit takes its own reference to the related one: 1 from creation plus 1 makes 2.
  hit->SetRelated(related);
  EXPECT_EQ(related->GetRefCount(), 2);
  hit->SetRelated(related);  // the same hit again keeps one counted reference
  EXPECT_EQ(related->GetRefCount(), 2);
  // Gives up the creator's reference, 2 to 1; from here only the first hit keeps the related one
  // alive.
  related->Release();
  EXPECT_FALSE(relatedFreed);
  hit->AddRef();
  hit->Release();
  EXPECT_FALSE(freed);
  hit->Release();  // the last reference frees the hit and its related hit
  EXPECT_TRUE(freed);
  EXPECT_TRUE(relatedFreed);
}

}  // namespace
}  // namespace vm
