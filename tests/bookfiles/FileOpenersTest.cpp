/*
 * Checks how a TFileOpener opens and closes files through a shared TFileManager. The manager keeps
 * one file for a path in whatever letter case and counts its uses; Open adds a use, Close takes
 * one away, and the file is closed when none is left. Views already handed out stay readable after
 * that.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/TempDir.h"
#include "common/bookfiles/FileOpeners.h"

namespace vm {
namespace {

TEST(FileManager, SamePathInOtherCaseSharesOneFileAndCountsUses) {
  test::TempDir dir;
  std::string path = dir.Write("Book.dat", "hello");
  std::string upper = dir.Path("BOOK.DAT");
  auto manager = std::make_shared<TFileManager>();
  TFileOpener opener(manager);

  auto v1 = opener.Open(path);
  auto v2 = opener.Open(upper);
  EXPECT_EQ(manager->OpenCount(), 1u);
  EXPECT_EQ(manager->UseCount(path), 2u);
  ASSERT_NE(v2->Memory(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v2->Memory()), v2->Size()), "hello");
  EXPECT_EQ(opener.GetFileSize(upper), 5);

  // One of two uses ends here, so the size is still known; it becomes -1 with the last Close.
  opener.Close(path);
  EXPECT_EQ(opener.GetFileSize(path), 5);
  opener.Close(upper);
  EXPECT_EQ(opener.GetFileSize(path), -1);
  EXPECT_EQ(manager->OpenCount(), 0u);
  // A view outlives the closing of its file.
  EXPECT_EQ(std::memcmp(v1->Memory(), "hello", 5), 0);
  opener.Close(path);  // not open: ignored
}

TEST(FileManager, MappingNameReplacesBackslashes) {
  test::TempDir dir;
  std::string path = dir.Write("a\\b.map", "x");
  TFileManager manager;
  manager.OpenFile(path);
  std::string expected = dir.Path("a@b.map");
  EXPECT_EQ(manager.GetMappingName(path), expected);
  // A path that is not open has no mapping name.
  EXPECT_EQ(manager.GetMappingName(dir.Path("other")), "");
}

TEST(FileManager, MissingFileRaisesAccessErrorAndLeavesNothing) {
  test::TempDir dir;
  auto manager = std::make_shared<TFileManager>();
  TFileOpener opener(manager);
  std::string path = dir.Path("missing.dat");
  try {
    opener.Open(path);
    FAIL() << "no error";
  } catch (const EFileAccessError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Error trying to access " + path + ".\r\nThe message was: " + std::strerror(ENOENT));
  }
  // The failed Open left no entry behind, so there is nothing to close.
  EXPECT_EQ(manager->OpenCount(), 0u);
  EXPECT_EQ(opener.GetFileSize(path), -1);
}

TEST(FileManager, EmptyFileGivesNullViewAndDestructionClosesAll) {
  test::TempDir dir;
  auto manager = std::make_shared<TFileManager>();
  {
    TFileOpener opener(manager);
    // An empty file counts as open although its view has no memory, which is why the count below
    // is 2.
    auto view = opener.Open(dir.Write("empty.map", ""));
    EXPECT_EQ(view->Memory(), nullptr);
    EXPECT_EQ(view->Size(), 0u);
    opener.Open(dir.Write("b.dat", "bb"));
    EXPECT_EQ(manager->OpenCount(), 2u);
  }
  manager.reset();  // closes both without a crash
  EXPECT_NE(GetFileOpener(), nullptr);
}

}  // namespace
}  // namespace vm
