// The info, locate and strongs commands of the vellumark tool, run as a program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Fixtures.h"

namespace vm {
namespace {

struct TRun {
  std::string out;
  // Stays -1 unless the command exits normally, which keeps it apart from real exit codes, as
  // those are never negative.
  int status = -1;
};

// The built tool: VM_BUILD_DIR/bin/vellumark, else bin/ beside this test's folder.
std::string VellumarkPath() {
  if (const char* build = std::getenv("VM_BUILD_DIR")) return std::string(build) + "/bin/vellumark";
  std::error_code ec;
  // The error_code overload reports failure without throwing; the result is then an empty path,
  // which makes SetUp skip the test. Otherwise the first parent_path drops the program's name and
  // the second its folder.
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (self.parent_path().parent_path() / "bin" / "vellumark").string();
}

// Runs the built vellumark with args (shell-quoted by the caller); stderr is discarded.
TRun Vellumark(const std::string& args) {
  TRun run;
  // Only the tool's path is quoted here; args reaches the shell as it is, so it can carry several
  // words.
  std::string command = "'" + VellumarkPath() + "' " + args + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
  // Called after the loop has read to the end of the output; it waits for the command and returns
  // a wait status, which holds an exit code only if WIFEXITED is true.
  int status = ::pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Gives each test its own folder with a freshly written small Bible. Without a built tool, SetUp
// skips before writing the book and the test body does not run.
class BookCommands : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(VellumarkPath()))
      GTEST_SKIP() << "no built vellumark beside the tests (build the vellumark target)";
    test::SmallBible().Write(dir_.Path("Bible.hbp"));
    // Quoted once here because tests paste it straight into a shell command.
    book_ = "'" + dir_.Path("Bible.hbp") + "'";
  }
  test::TempDir dir_;
  std::string book_;
};

TEST_F(BookCommands, InfoPrintsTheFormatFields) {
  TRun run = Vellumark("info " + book_);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "book-id: 7-42\n"
            "book-type: btBible\n"
            "format-version: 5\n"
            "compiler-version: 3.8.5.0\n"
            "utf8: true\n"
            "compressed: true\n"
            "blocks: 5\n"
            "head-blocks: 0 3\n"
            "positions: 11\n"
            "verses: 9\n"
            "ranges: 0\n"
            "locations: 9\n"
            "strongs: 6\n"
            "map-sections: 12\n");
  // A book that cannot be found exits with 1, unlike the 2 for a missing argument in the strongs
  // test.
  EXPECT_EQ(Vellumark("info '" + dir_.Path("Missing.hbp") + "'").status, 1);
}

TEST_F(BookCommands, LocateAMissingVerse) {
  // The book has Gen 1:2 and 1:4 but no 1:3, so the lookup falls back to 1:2 at position 2, while
  // next-verse is 1:4 at position 3. References print as two digits each for book, chapter and
  // verse.
  TRun run = Vellumark("locate " + book_ + " Gen 1:3");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "reference: 010103\n"
            "normalized: 010102 changed\n"
            "position: -1 not-found\n"
            "nearest: 2\n"
            "page: 1 first 1 last 3\n"
            "location: 010102 000000\n"
            "prev-chapter: 1 010101\n"
            "next-chapter: 4 010202\n"
            "prev-verse: 1 010101\n"
            "next-verse: 3 010104\n");
}

TEST_F(BookCommands, StrongsListsPositions) {
  TRun run = Vellumark("strongs " + book_ + " G3056a");
  EXPECT_EQ(run.status, 0);
  // Position 9 holds suffix b: asking for suffix a also finds the later suffixes.
  EXPECT_EQ(run.out, "8\n9\n");
  EXPECT_EQ(Vellumark("strongs " + book_).status, 2);
}

}  // namespace
}  // namespace vm
