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

// A folder this user cannot write (here one that does not exist; root may write anywhere) sends
// the user's files to the XDG data folder.
TEST(StandardPaths, UserDataFolderFallsBackToTheXdgDataFolder) {
  TTempDir dir;
  EXPECT_EQ(UserDataFolder(dir.Folder()), dir.Folder());
  std::optional<std::string> savedData, savedHome;
  if (const char* v = std::getenv("XDG_DATA_HOME")) savedData = v;
  if (const char* v = std::getenv("HOME")) savedHome = v;
  const std::string readOnly = dir.Folder() + "missing/";
  struct Case {
    const char *dataHome, *home, *want;
  } cases[] = {
      {"/data/home", "/home/u", "/data/home/vellumark/"},
      {"/data/home/", "/home/u", "/data/home/vellumark/"},
      {"relative/data", "/home/u", "/home/u/.local/share/vellumark/"},
      {nullptr, "/home/u", "/home/u/.local/share/vellumark/"},
      {"", "/home/u/", "/home/u/.local/share/vellumark/"},
  };
  for (const Case& c : cases) {
    if (c.dataHome)
      setenv("XDG_DATA_HOME", c.dataHome, 1);
    else
      unsetenv("XDG_DATA_HOME");
    setenv("HOME", c.home, 1);
    EXPECT_EQ(UserDataFolder(readOnly), c.want) << (c.dataHome ? c.dataHome : "(unset)");
  }
  if (savedData)
    setenv("XDG_DATA_HOME", savedData->c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  if (savedHome)
    setenv("HOME", savedHome->c_str(), 1);
  else
    unsetenv("HOME");

  const std::string made = dir.Folder() + "a/b/vellumark/";
  EXPECT_TRUE(EnsureFolder(made));
  struct stat st {};
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(EnsureFolder(made));  // already there
  WriteFile(dir.Folder() + "file", "x");
  EXPECT_FALSE(EnsureFolder(dir.Folder() + "file/sub"));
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
