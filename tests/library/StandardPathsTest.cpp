#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/library/StandardPaths.h"
#include "library/LibraryTestSupport.h"

namespace vm {
namespace {

TEST(StandardPaths, ProgramFolderHoldsTheRunningProgram) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::exists(folder + "test_library"));
  EXPECT_EQ(StandardFolder(sfUserData), folder);
  EXPECT_EQ(StandardFilePath(sfUserData, "duplicatebooks.txt"), folder + "duplicatebooks.txt");
  EXPECT_EQ(StandardFolder(static_cast<TStandardFolderKind>(5)), "");
}

TEST(StandardPaths, FileBaseName) {
  struct Case {
    const char *path, *want;
  } cases[] = {
      {"/books/mybible.old.hbp", "mybible"},
      {"C:\\Books\\mybible.old.hbp", "mybible"},
      {"noext", "noext"},
      {"/a.b/c", "c"},
      {"/a/.hidden", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileBaseName(c.path), c.want) << c.path;
}

TEST(StandardPaths, TempFolderFollowsTMPDIR) {
  std::optional<std::string> saved;
  if (const char* v = std::getenv("TMPDIR")) saved = v;
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(GetTempFolder(), "/var/tmp/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(GetTempFolder(), "/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempFolder(), "/tmp/");
  if (saved) setenv("TMPDIR", saved->c_str(), 1);
}

TEST(StandardPaths, PrivateTempFolderIsRemovedWithoutFollowingLinks) {
  TTempDir outside;
  WriteFile(outside.Path() / "keep.txt", "keep");
  std::string folder = CreatePrivateTempFolder("Vellumark");
  EXPECT_EQ(folder.back(), '/');
  EXPECT_NE(folder.find("/Vellumark-"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  WriteFile(folder + "page.html", "x");
  std::filesystem::create_directory_symlink(outside.Path(), folder + "link");
  DeleteFolderTree(folder);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(outside.Path() / "keep.txt"));
}

TEST(StandardPaths, WriteTextFileReplacesAndReportsFailure) {
  TTempDir dir;
  std::string path = dir.Folder() + "page.html";
  WriteTextFile(path, "a longer first text");
  WriteTextFile(path, std::string("x\0y", 3));
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  WriteTextFile(path, "");
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  try {
    WriteTextFile(dir.Folder() + "missing/page.html", "x");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + dir.Folder() +
                                         "missing/page.html\". No such file or directory");
  }
}

}  // namespace
}  // namespace vm
