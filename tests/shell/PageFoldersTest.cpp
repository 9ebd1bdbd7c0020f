// The page folder's pid file and the removal of the folders dead runs left behind: the rule as a
// table, then a temporary folder holding every kind of look-alike.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ShellFixtures.h"
#include "app/shell/PageFolders.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

TEST(PageFolders, OnlyAPrivateFolderOfOursWithADeadProcessIsRemoved) {
  const TPageFolderFacts dead{true, true, true, true, true, 4242, false, false};
  EXPECT_TRUE(IsDeadPageFolder(dead));
  struct Case {
    const char* what;
    void (*change)(TPageFolderFacts&);
  } cases[] = {
      {"another name", [](TPageFolderFacts& f) { f.NameMatches = false; }},
      {"a link or a file", [](TPageFolderFacts& f) { f.IsFolder = false; }},
      {"another user's", [](TPageFolderFacts& f) { f.OwnedByUs = false; }},
      {"open to others", [](TPageFolderFacts& f) { f.Private = false; }},
      {"no pid file of ours", [](TPageFolderFacts& f) { f.PidFileOk = false; }},
      {"a pid file naming no process", [](TPageFolderFacts& f) { f.Pid = 0; }},
      {"its process still runs", [](TPageFolderFacts& f) { f.ProcessAlive = true; }},
      {"this process's own", [](TPageFolderFacts& f) { f.IsThisProcess = true; }},
  };
  for (const Case& c : cases) {
    TPageFolderFacts facts = dead;
    c.change(facts);
    EXPECT_FALSE(IsDeadPageFolder(facts)) << c.what;
  }
}

// A process id that was in use and is gone.
pid_t DeadPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

class PageFoldersTest : public ::testing::Test {
 protected:
  // A page folder as a run makes it, its pid file naming `pid` (none when empty).
  std::string Folder(const std::string& name, const std::string& pid,
                     fs::perms mode = fs::perms::owner_all) {
    const std::string path = temp_.Path(name);
    fs::create_directory(path);
    if (!pid.empty()) std::ofstream(path + "/vellumark-reader.pid") << pid << "\n";
    fs::permissions(path, mode);
    return path;
  }
  test::TShellDir temp_;
};

TEST_F(PageFoldersTest, RemovesDeadRunsFoldersAndTouchesNothingElse) {
  const std::string dead = std::to_string(DeadPid());
  const std::string removed = Folder("Vellumark-aB3dE6", dead);
  // Inside the dead folder: a link to a file outside, which must survive.
  temp_.Write("outside/keep.txt", "keep");
  fs::create_symlink(temp_.Path("outside/keep.txt"), removed + "/link");
  fs::create_directory(removed + "/sub");
  std::ofstream(removed + "/sub/John_3.html") << "page";

  const std::string kept[] = {
      Folder("Vellumark-living", std::to_string(::getpid())),  // this very run
      Folder("Vellumark-initpd", "1"),                         // a process that runs
      Folder("Vellumark-nopidf", ""),                          // not provably ours
      Folder("Vellumark-garbag", "12ab"),
      Folder("Vellumark-opened", dead, fs::perms::owner_all | fs::perms::group_all),
      Folder("Vellumark-toolong", dead),  // not a name of ours
      Folder("Other-aB3dE6", dead),
  };
  // A link named like a page folder, to a folder that looks dead: neither is touched.
  const std::string target = Folder("target", dead);
  fs::create_directory_symlink(target, temp_.Path("Vellumark-linked"));
  // A pid file that is a link to a dead process's pid file.
  const std::string linkedPid = Folder("Vellumark-pidlnk", "");
  fs::create_symlink(target + "/vellumark-reader.pid", linkedPid + "/vellumark-reader.pid");
  // A file named like a page folder.
  temp_.Write("Vellumark-afile1", dead);

  EXPECT_EQ(RemoveDeadPageFolders(temp_.Path(), kPageFolderPrefix), 1);
  EXPECT_FALSE(fs::exists(removed));
  EXPECT_EQ(test::ReadFile(temp_.Path("outside/keep.txt")), "keep");
  for (const std::string& folder : kept) EXPECT_TRUE(fs::exists(folder)) << folder;
  EXPECT_TRUE(fs::exists(target + "/vellumark-reader.pid"));
  EXPECT_TRUE(fs::is_symlink(temp_.Path("Vellumark-linked")));
  EXPECT_TRUE(fs::exists(linkedPid + "/vellumark-reader.pid"));
  EXPECT_TRUE(fs::is_regular_file(temp_.Path("Vellumark-afile1")));
  EXPECT_EQ(RemoveDeadPageFolders(temp_.Path("missing"), kPageFolderPrefix), 0);
}

TEST_F(PageFoldersTest, StartUpClearsADeadRunsFolderAndMarksItsOwn) {
  const std::string leftover = Folder("Vellumark-leftov", std::to_string(DeadPid()));
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved ? saved : "";
  ::setenv("TMPDIR", temp_.Path().c_str(), 1);
  test::TDistribution dist(test::kStandardIni);
  test::TRecordingWindow window;
  auto logic =
      std::make_unique<TMainWindowLogic>(window, std::make_shared<TFakeBrowser>(), nullptr);
  logic->FormCreate(dist.ProgramPath);
  if (saved)
    ::setenv("TMPDIR", previous.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_FALSE(fs::exists(leftover));
  ASSERT_EQ(logic->PageDir.rfind(temp_.Path("Vellumark-"), 0), 0u) << logic->PageDir;
  EXPECT_EQ(test::ReadFile(logic->PageDir + "vellumark-reader.pid"),
            std::to_string(::getpid()) + "\n");
  const std::string own = logic->PageDir;
  logic->FormDestroy();
  EXPECT_FALSE(fs::exists(own));
}

}  // namespace
}  // namespace vm
