/*
 * Covers the listing of files by mask and the packed 32-bit dates that each listed file carries. A
 * TFileListFolder scans its path, records matching files with size and time, and descends into
 * subfolders on request, calling back for files found and for progress. The date tests build their
 * expected values with their own packing function, so they do not depend on the code they check.
 */
#include <gtest/gtest.h>

#include "app/library/FileDates.h"
#include "app/library/FileLists.h"
#include "library/LibraryTestSupport.h"

namespace vm {
namespace {

// Sets an environment variable for one scope.
class TEnvScope {
 public:
  // The old value is copied because setenv and unsetenv may invalidate the pointer from getenv. A
  // null value unsets the variable. Only the pointer to the name is kept, so the name must outlive
  // the scope; a literal does.
  TEnvScope(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TEnvScope() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Seconds are stored halved in five bits, so odd seconds lose one: 57 / 2 is 28, which reads back
// as 56. The year is an offset from 1980 in the top bits, and from 2044 on it would reach the sign
// bit.
constexpr std::int32_t Packed(int y, int mo, int d, int h, int mi, int s) {
  return static_cast<std::int32_t>(((y - 1980) << 25) | (mo << 21) | (d << 16) | (h << 11) |
                                   (mi << 5) | (s / 2));
}

TEST(FileDates, ModificationTimeIsPackedInLocalTime) {
  TTempDir dir;
  WriteFile(dir.Path() / "a.hbp", "x");
  SetLocalMTime(dir.Path() / "a.hbp", 2006, 1, 1, 12, 34, 57);
  TFileListFolder root(nullptr, dir.Folder());
  root.ListFiles("*.hbp", false);
  ASSERT_EQ(root.FileCount(), 1);
  EXPECT_EQ(root.Files(0).Time, Packed(2006, 1, 1, 12, 34, 56));
  EXPECT_EQ(root.Files(0).Size, 1);
  SetLocalMTime(dir.Path() / "a.hbp", 1979, 12, 31, 23, 59, 59);  // before the packed range
  TFileListFolder again(nullptr, dir.Folder());
  again.ListFiles("*.hbp", false);
  EXPECT_EQ(again.Files(0).Time, 0);
  EXPECT_EQ(PackFileTime(0), 0);
}

TEST(FileDates, UnpackAndFormat) {
  // The expected month/day/year texts depend on the locale, so it is fixed for this test.
  TEnvScope all("LC_ALL", "C");
  std::tm tm{};
  ASSERT_TRUE(UnpackFileDate(Packed(2006, 1, 1, 12, 34, 56), tm));
  EXPECT_EQ(tm.tm_year, 106);
  EXPECT_EQ(tm.tm_sec, 56);
  EXPECT_EQ(tm.tm_wday, 0);  // a Sunday
  // A value can be packed and still name no real moment, such as February 29 in 2005 or hour 24;
  // those give the same text as an unknown date.
  struct Case {
    std::int32_t packed;
    const char* want;
  } cases[] = {
      {Packed(2006, 1, 1, 12, 34, 56), "01/01/06 12:34:56"},
      {Packed(2005, 1, 1, 0, 0, 0), "01/01/05"},  // midnight: no time
      {Packed(2004, 2, 29, 0, 0, 2), "02/29/04 00:00:02"},
      {Packed(2005, 2, 29, 0, 0, 0), "(unknown)"},  // no such day
      {Packed(2005, 13, 1, 0, 0, 0), "(unknown)"},
      {Packed(2005, 1, 1, 24, 0, 0), "(unknown)"},
      {0, "(unknown)"},
      {-5, "(unknown)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFileDate(c.packed), c.want) << c.packed;
}

TEST(FileLists, MasksAndNames) {
  EXPECT_EQ(SplitFileMasks(" *.a; ;*.b;"), (std::vector<std::string>{"*.a", "*.b"}));
  std::vector<std::string> masks = SplitFileMasks("*.hbp;*.hxp");
  EXPECT_TRUE(MatchesFileMask(masks, "BOOK.HBP"));
  EXPECT_TRUE(MatchesFileMask(masks, "a.Hxp"));
  // A mask has to match the whole name, not just a part of it.
  EXPECT_FALSE(MatchesFileMask(masks, "a.hbp.bak"));
  EXPECT_TRUE(MatchesFileMask({"[a-c]?.dat"}, "B1.DAT"));
  EXPECT_FALSE(MatchesFileMask({"[a-c]?.dat"}, "d1.dat"));
}

// Five files count: three in the root, sub/x.hbp and deep/er/est/w.hxp. The folder "deep" stays
// although its only match is three levels down, while folders without a match are dropped. The
// hidden folder is skipped, and so is the link, which would otherwise list sub/x.hbp twice.
TEST(FileLists, ListsMatchingFilesAndKeepsOnlyUsefulSubfolders) {
  TTempDir dir;
  const auto& p = dir.Path();
  for (const char* f : {"A.hbp", "A.hxp", "readme.txt", "BOOK.HBP", "sub/x.hbp", ".hidden/y.hbp",
                        "emptyish/z.txt", "deep/er/est/w.hxp"})
    WriteFile(p / f, "x");
  std::filesystem::create_directories(p / "empty/deeper/deepest");
  std::filesystem::create_directory_symlink(p / "sub", p / "link");

  TFileListFolder root(nullptr, dir.Path().string());  // no trailing slash: GetPath adds it
  int found = 0;
  // Set on the root only, yet it also hears of files found in subfolders.
  root.OnFileFound = [&](TFileListFolder&, TFileListFolder&, TFileListFile&) { ++found; };
  root.ListFiles("*.hbp;*.hxp", true);
  std::vector<std::string> names;
  for (int i = 0; i < root.FileCount(); ++i) names.push_back(root.Files(i).Name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.hbp", "A.hxp", "BOOK.HBP"}));
  ASSERT_EQ(root.SubFolderCount(), 2);
  EXPECT_EQ(root.SubFolders(0).Name, "deep");
  EXPECT_EQ(root.SubFolders(1).Name, "sub");
  EXPECT_EQ(root.TotalFileCount(), 5);
  EXPECT_EQ(found, 5);
  EXPECT_EQ(root.GetPath(), dir.Folder());
  EXPECT_EQ(root.SubFolders(1).Files(0).GetFullPath(), dir.Folder() + "sub/x.hbp");
  EXPECT_EQ(root.SubFolders(0).SubFolders(0).SubFolders(0).GetPath(),
            dir.Folder() + "deep/er/est/");

  TFileListFolder flat(nullptr, dir.Folder());
  flat.ListFiles("*.hbp", false);
  EXPECT_EQ(flat.FileCount(), 2);
  EXPECT_EQ(flat.SubFolderCount(), 0);

  TFileListFolder missing(nullptr, dir.Folder() + "absent");
  missing.ListFiles("*", true);
  EXPECT_EQ(missing.TotalFileCount(), 0);
}

TEST(FileLists, ProgressAbortStopsTheFolder) {
  TTempDir dir;
  for (const char* f : {"a.hbp", "b.hbp", "c.hbp", "sub/d.hbp"}) WriteFile(dir.Path() / f, "x");
  TFileListFolder root(nullptr, dir.Folder());
  int calls = 0;
  // Aborts on the second call. The file being reported is already in the list, so two files
  // remain, and the subfolder is not entered.
  root.OnProgress = [&](TFileListFolder&, bool& abort) { abort = ++calls == 2; };
  root.ListFiles("*.hbp", true);
  EXPECT_EQ(root.FileCount(), 2);
  EXPECT_EQ(root.SubFolderCount(), 0);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace vm
