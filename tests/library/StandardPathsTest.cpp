/*
 * Checks where the program keeps its files and how it creates, replaces and deletes them, working
 * on the real file system inside temporary folders. Folder names are compared with their trailing
 * "/", because callers append file names to them directly. Some tests change environment variables
 * that the whole process shares, so they save the old values first and put them back before they
 * end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "app/library/StandardPaths.h"
#include "library/LibraryTestSupport.h"

namespace vm {
namespace {

TEST(StandardPaths, ProgramFolderHoldsTheRunningProgram) {
  std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // Ties the test to the name of its own executable: a test program built under another name fails
  // here.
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
  // XDG_DATA_HOME counts when it is an absolute path; a relative, empty or unset value falls back
  // to .local/share under HOME. A trailing "/" on either variable must not be doubled in the
  // result.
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
  // Restored before the checks below, because a failing ASSERT there leaves the test at once and
  // would leave the changed variables to later tests.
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
  // The mask drops the file type bits of st_mode; what remains must give access to the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(EnsureFolder(made));  // already there
  WriteFile(dir.Folder() + "file", "x");
  // A regular file stands where the parent folder should be, so the creation fails whatever rights
  // the user has.
  EXPECT_FALSE(EnsureFolder(dir.Folder() + "file/sub"));
}

TEST(StandardPaths, FileBaseName) {
  // The name is cut at the first dot of the last path part, not at the last one: "mybible.old.hbp"
  // gives "mybible" and ".hidden" gives nothing. Both slashes separate parts, and the dot in the
  // folder "a.b" does not count.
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
  // No else branch is needed: the variable is already unset at this point.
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
  // A deletion that followed this link would take keep.txt with it; the link itself has to go and
  // its target has to stay.
  std::filesystem::create_directory_symlink(outside.Path(), folder + "link");
  DeleteFolderTree(folder);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(outside.Path() / "keep.txt"));
}

TEST(StandardPaths, WriteTextFileReplacesAndReportsFailure) {
  TTempDir dir;
  std::string path = dir.Folder() + "page.html";
  WriteTextFile(path, "a longer first text");
  // The length is passed because a zero byte would otherwise end the text after "x". A size of 3
  // shows that the byte was written and that nothing remains of the 19 characters before it.
  WriteTextFile(path, std::string("x\0y", 3));
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  WriteTextFile(path, "");
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  // Caught by hand because the wording is checked too; reaching ADD_FAILURE means that nothing was
  // thrown.
  try {
    WriteTextFile(dir.Folder() + "missing/page.html", "x");
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + dir.Folder() +
                                         "missing/page.html\". No such file or directory");
  }
}

// A page replaced while the engine still reads it: the reader keeps the whole old text, a new
// reader gets the whole new one, a link at the name is replaced rather than written through, and
// a failure leaves nothing behind.
TEST(StandardPaths, ReplaceTextFileNeverTearsAFileBeingRead) {
  TTempDir dir;
  const std::string path = dir.Folder() + "results.html";
  WriteTextFile(path, "the first text");
  auto rest = [](std::ifstream&& in) {
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Opened before the replacement and read after it, so the old text must stay readable although
  // the name already leads to the new one.
  std::ifstream reading(path, std::ios::binary);
  ReplaceTextFile(path, "second");
  EXPECT_EQ(rest(std::move(reading)), "the first text");
  EXPECT_EQ(rest(std::ifstream(path)), "second");

  TTempDir outside;
  WriteFile(outside.Folder() + "keep.txt", "kept");
  const std::string link = dir.Folder() + "link.html";
  std::filesystem::create_symlink(outside.Folder() + "keep.txt", link);
  ReplaceTextFile(link, "page");
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(rest(std::ifstream(outside.Folder() + "keep.txt")), "kept");

  EXPECT_THROW(ReplaceTextFile(dir.Folder() + "missing/page.html", "x"), std::runtime_error);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    ++files;
  EXPECT_EQ(files, 2u);  // results.html and link.html: no temporary left
}

}  // namespace
}  // namespace vm
