// The user's record files: round trip, atomic replacement, damaged and newer files, two writers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/library/UserFiles.h"
#include "support/Files.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// Each test works in a new folder, removed in TearDown even after a failed assertion, so leftovers
// cannot disturb the file counts of another test.
class UserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::MakeTempFolder("vm-userfiles-"); }
  void TearDown() override { test::RemoveFolder(folder_); }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  static void Write(const std::string& path, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(path, std::ios::binary) << text;
  }
  // The names in the folder that begin with `name` and are neither it nor its lock file.
  std::vector<std::string> Others(const std::string& name) const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string n = entry.path().filename().string();
      // The name is looked for anywhere in the entry, so a temporary file with something put in
      // front of the name is noticed too. The lock file is allowed to stay.
      if (n.find(name) != std::string::npos && n != name && n != name + ".lock")
        others.push_back(n);
    }
    return others;
  }
  fs::path folder_;
};

TEST(UserFolders, FollowXdgAndHome) {
  struct TCase {
    const char* state;
    const char* data;
    const char* home;
    const char* wantState;
    const char* wantData;
  };
  // A null pointer means unset. Unset, empty and relative values all fall back to HOME, and a
  // trailing slash on a base is not doubled.
  const TCase cases[] = {
      {"/x/state", "/x/data", "/h", "/x/state/vellumark/", "/x/data/vellumark/"},
      {"/x/state/", nullptr, "/h", "/x/state/vellumark/", "/h/.local/share/vellumark/"},
      // A relative XDG variable is ignored, as the base directory rules ask.
      {"rel", "rel", "/h/", "/h/.local/state/vellumark/", "/h/.local/share/vellumark/"},
      {nullptr, "", "/h", "/h/.local/state/vellumark/", "/h/.local/share/vellumark/"},
  };
  // Copies the value, because a later setenv may invalidate the pointer from getenv, and keeps
  // unset apart from empty.
  auto saved = [](const char* n) -> std::optional<std::string> {
    const char* v = std::getenv(n);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto state = saved("XDG_STATE_HOME"), data = saved("XDG_DATA_HOME"), home = saved("HOME");
  auto put = [](const char* n, const char* v) { v ? setenv(n, v, 1) : unsetenv(n); };
  for (const TCase& c : cases) {
    put("XDG_STATE_HOME", c.state);
    put("XDG_DATA_HOME", c.data);
    put("HOME", c.home);
    EXPECT_EQ(UserStateFolder(), c.wantState);
    EXPECT_EQ(UserDataHome(), c.wantData);
  }
  // The environment belongs to the whole process, so it is put back for later tests. The checks
  // above are EXPECTs, which do not return early and skip this.
  put("XDG_STATE_HOME", state ? state->c_str() : nullptr);
  put("XDG_DATA_HOME", data ? data->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

// Bytes outside the plain set become %XX, one per UTF-8 byte, so a "/" in a short name cannot add
// a folder level. An empty short name also drops its dash.
TEST(UserFolders, BookFileStemKeepsIdAndShortNameApart) {
  EXPECT_EQ(UserBookFileStem({1, 1}, "KJV"), "1-1-KJV");
  EXPECT_EQ(UserBookFileStem({12, 3}, ""), "12-3");
  EXPECT_EQ(UserBookFileStem({2, 7}, "My Bible/2"), "2-7-My%20Bible%2F2");
  EXPECT_EQ(UserBookFileStem({1, 1}, "..\xC3\xA9"), "1-1-..%C3%A9");
  EXPECT_NE(UserBookFileStem({1, 1}, "KJV"), UserBookFileStem({1, 1}, "WEB"));
}

TEST_F(UserFilesTest, RecordsRoundTripThroughTheFile) {
  const std::string path = PathOf("sub/dir/1-1-KJV.bookmarks");
  TUserFile file(path, "bookmarks", 1, "# One bookmark a line.");
  EXPECT_EQ(file.Load(), "");
  EXPECT_TRUE(file.Records().empty());
  // These fields hold the format's own separators: a raw tab would split a field and a raw line
  // break would end the record. The empty one must survive between its neighbours.
  const TUserFields awkward{"tab\there", "line\nbreak", "back\\slash", "", "cr\rend"};
  file.Set("b1", awkward);
  file.Set("b2", {"Jn 3:16"});
  file.Set("gone", {"x"});
  file.Erase("gone");
  EXPECT_EQ(file.Save(), "");
  // Save had to create this folder, and only its owner may enter it. The mask drops special bits
  // such as setgid, which a parent folder can pass on.
  EXPECT_EQ((fs::status(folder_ / "sub").permissions() & fs::perms::all), fs::perms::owner_all);

  const std::string text = test::ReadFile(path);
  EXPECT_TRUE(text.starts_with("vellumark-reader bookmarks 1\n# One bookmark a line.\n")) << text;
  // In the file the escapes are a backslash and a letter; the two real tabs in a row enclose the
  // empty field.
  EXPECT_NE(text.find("b1\ttab\\there\tline\\nbreak\tback\\\\slash\t\tcr\\rend\n"),
            std::string::npos)
      << text;
  TUserFile again(path, "bookmarks", 1);
  EXPECT_EQ(again.Load(), "");
  ASSERT_EQ(again.Records().size(), 2u);
  EXPECT_EQ(*again.Find("b1"), awkward);
  EXPECT_EQ(*again.Find("b2"), TUserFields{"Jn 3:16"});
  EXPECT_EQ(again.Find("gone"), nullptr);
}

TEST_F(UserFilesTest, AtomicReplaceLeavesAReaderItsOldFileAndNothingBehind) {
  const std::string path = PathOf("place");
  Write(path, "old text\n");
  // The open stream stays bound to the old file. Had the replacement rewritten the file in place,
  // the read below would give the new text.
  std::ifstream held(path, std::ios::binary);  // a reader that opened the file before
  AtomicReplaceFile(path, "new text\n");
  std::string old((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
  EXPECT_EQ(old, "old text\n");
  EXPECT_EQ(test::ReadFile(path), "new text\n");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(Others("place").empty()) << "no temporary file is left";

  // A link at the path is replaced by the file; what it pointed to is not written.
  Write(PathOf("target"), "target\n");
  fs::create_symlink(PathOf("target"), PathOf("link"));
  AtomicReplaceFile(PathOf("link"), "mine\n");
  EXPECT_FALSE(fs::is_symlink(PathOf("link")));
  EXPECT_EQ(test::ReadFile(PathOf("target")), "target\n");

  // A folder that does not exist: an error naming the file, and no file.
  EXPECT_THROW(
      {
        try {
          AtomicReplaceFile(PathOf("none/place"), "x");
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("Cannot write file \""), std::string::npos);
          // Rethrown so that EXPECT_THROW still sees the exception once its message is checked.
          throw;
        }
      },
      std::runtime_error);
  // Unlike TUserFile::Save, which made "sub/dir" above, AtomicReplaceFile does not create missing
  // parent folders.
  EXPECT_FALSE(fs::exists(PathOf("none")));
}

TEST_F(UserFilesTest, ADamagedFileIsKeptAsideReportedOnceAndANewOneStarted) {
  const struct {
    const char* text;
    const char* problem;
  } cases[] = {
      {"", "line 1: an empty file"},
      {"vellumark-reader bookmarks 1\nb1\tJn 3:16", "line 2: the file ends inside a line"},
      {"some other program\n", "line 1: not a file of bookmarks"},
      {"vellumark-reader place 1\n", "line 1: not a file of bookmarks"},
      {"vellumark-reader bookmarks x\n", "line 1: no version number"},
      {"vellumark-reader bookmarks 1\nb1\tbad\\escape\n", "line 2: a record that cannot be read"},
      {"vellumark-reader bookmarks 1\n\tno key\n", "line 2: a record that cannot be read"},
      {"vellumark-reader bookmarks 1\nb1\tx\n# c\nb1\ty\n", "line 4: a record written twice"},
      {"vellumark-reader bookmarks 1\nb1\tx\tone too many\n", "line 2: a record that is not valid"},
  };
  // The key is not among the fields passed in, so a size of 1 means two columns. "b1", "x", "one
  // too many" has size 2 and is refused.
  const TUserRecordCheck twoFieldsAtMost = [](const std::string&, const TUserFields& f) {
    return f.size() <= 1;
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    const std::string name = "f" + std::to_string(++n);
    const std::string path = PathOf(name);
    Write(path, c.text);
    TUserFile file(path, "bookmarks", 1, "", twoFieldsAtMost);
    const std::string report = file.Load();
    EXPECT_NE(report.find(c.problem), std::string::npos) << report;
    // One bad line discards the whole file: the duplicate case holds a readable b1 before the
    // fault, yet no record is kept.
    EXPECT_TRUE(file.Records().empty());
    // The damaged bytes are kept whole under a name that says so.
    const std::vector<std::string> kept = Others(name);
    // Must be an ASSERT, since kept[0] is read next.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].starts_with(name + ".damaged-")) << kept[0];
    EXPECT_EQ(test::ReadFile(folder_ / kept[0]), c.text);
    EXPECT_NE(report.find(kept[0]), std::string::npos) << report;
    file.Set("b1", {"new"});
    EXPECT_EQ(file.Save(), "");
    TUserFile reread(path, "bookmarks", 1, "", twoFieldsAtMost);
    EXPECT_EQ(reread.Load(), "");
    EXPECT_EQ(*reread.Find("b1"), TUserFields{"new"});
    for (const std::string& k : kept) fs::remove(folder_ / k);
  }
}

TEST_F(UserFilesTest, ANewerFileIsReadOnlyAndNeverWritten) {
  const std::string path = PathOf("1-1-KJV.place");
  const std::string newer = "vellumark-reader place 2\nplace\tJn 3:16\tsomething new\n";
  Write(path, newer);
  TUserFile file(path, "place", 1);
  const std::string report = file.Load();
  EXPECT_NE(report.find("newer version"), std::string::npos) << report;
  // A newer version is not damage: the file stays in place, nothing is set aside, and changes live
  // only in memory.
  EXPECT_TRUE(file.ReadOnly());
  file.Set("place", {"Rom 8:28"});
  EXPECT_EQ(file.Save(), "") << "reported once";
  EXPECT_EQ(*file.Find("place"), TUserFields{"Rom 8:28"}) << "kept for this run";
  EXPECT_EQ(test::ReadFile(path), newer);
  EXPECT_TRUE(Others("1-1-KJV.place").empty());
  // An older version is read.
  Write(path, "vellumark-reader place 1\nplace\tJn 3:16\n");
  TUserFile newerProgram(path, "place", 2);
  EXPECT_EQ(newerProgram.Load(), "");
  EXPECT_EQ(*newerProgram.Find("place"), TUserFields{"Jn 3:16"});
}

TEST_F(UserFilesTest, TwoWritersMergeByRecord) {
  const std::string path = PathOf("1-1-KJV.bookmarks");
  // Two objects on one path stand for two running programs, each with its own records in memory.
  TUserFile a(path, "bookmarks", 1), b(path, "bookmarks", 1);
  a.Set("shared", {"first"});
  a.Set("old", {"x"});
  ASSERT_EQ(a.Save(), "");
  ASSERT_EQ(a.Load(), "");
  // Both now start from the same records, "shared" and "old"; the changes below are made without
  // either seeing the other's.
  ASSERT_EQ(b.Load(), "");
  a.Set("a1", {"from a"});
  a.Erase("old");
  b.Set("b1", {"from b"});
  b.Set("shared", {"b's"});
  ASSERT_EQ(a.Save(), "");
  // The file holds a1 and shared="first" when b saves. Only b's own changes, b1 and shared="b's",
  // go on top, so b's stale copy of "old" does not return.
  ASSERT_EQ(b.Save(), "");  // b never saw a1 nor the removal: both survive its save
  TUserFile c(path, "bookmarks", 1);
  ASSERT_EQ(c.Load(), "");
  EXPECT_EQ(c.Records(),
            (TUserRecords{{"a1", {"from a"}}, {"b1", {"from b"}}, {"shared", {"b's"}}}));
  EXPECT_EQ(b.Records(), c.Records()) << "a save holds the merged records afterwards";
}

// Processes writing at the same time lose nothing: the lock serialises read, merge and replace.
TEST_F(UserFilesTest, ConcurrentProcessesLoseNoRecord) {
  const std::string path = PathOf("1-1-KJV.bookmarks");
  // Every process writes keys of its own, p0-0 to p3-24, so a single lost update leaves fewer than
  // 100 records at the end.
  constexpr int kProcesses = 4, kRecords = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TUserFile file(path, "bookmarks", 1);
      file.Load();
      for (int r = 0; r < kRecords; ++r) {
        file.Set("p" + std::to_string(p) + "-" + std::to_string(r), {"x"});
        // The child reports through its exit code, as a test failure recorded in it would not
        // reach the parent. Leaving by _exit also skips TearDown, which would remove the folder
        // its siblings are using.
        if (!file.Save().empty()) _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code means something only after a normal exit, so a child killed by a signal fails
    // here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TUserFile file(path, "bookmarks", 1);
  ASSERT_EQ(file.Load(), "");
  EXPECT_EQ(file.Records().size(), static_cast<std::size_t>(kProcesses * kRecords));
}

TEST_F(UserFilesTest, ALockHeldElsewhereIsWaitedForAndThenGivenUp) {
  const std::string path = PathOf("f");
  // Taken before the fork and held to the end of the test, so the child is certain to meet a held
  // lock.
  TFileLock held(path);
  ASSERT_TRUE(held.Locked());
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // flock locks belong to the open file: another process's open is refused, not hung.
    const TFileLock other(path, std::chrono::milliseconds(50));
    // The code is turned round: 0, success for the parent, means that the lock was refused. With
    // _exit the child never runs the destructor of its inherited copy of `held`.
    _exit(other.Locked() ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace vm
