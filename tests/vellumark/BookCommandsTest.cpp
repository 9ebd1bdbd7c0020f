// The info, locate and strongs commands of the vellumark tool, run as a program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/Fixtures.h"
#include "support/ToolRunner.h"

namespace vm {
namespace {

using test::RunVellumark;
using test::TToolRun;
using test::VellumarkPath;

// Gives each test a small Bible written to its own temporary folder, so the expected numbers
// depend only on that fixture.
class BookCommands : public testing::Test {
 protected:
  // Skipping here also keeps the test body from running, so a build without the tool reports skips
  // instead of failures.
  void SetUp() override {
    if (!std::filesystem::exists(VellumarkPath()))
      GTEST_SKIP() << "no built vellumark beside the tests (build the vellumark target)";
    test::SmallBible().Write(dir_.Path("Bible.hbp"));
    // The single quotes keep the path one word on the command line.
    book_ = "'" + dir_.Path("Bible.hbp") + "'";
  }
  test::TempDir dir_;
  std::string book_;
};

TEST_F(BookCommands, InfoPrintsTheFormatFields) {
  TToolRun run = RunVellumark("info " + book_);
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
  // A book that cannot be found exits with 1, apart from the 2 of a usage error.
  EXPECT_EQ(RunVellumark("info '" + dir_.Path("Missing.hbp") + "'").status, 1);
}

// References print as two hex digits each for book, chapter and verse, so Gen 1:3 is 010103. The
// verse has no position of its own, yet the command succeeds and offers 010102 in its place, with
// 010104 as the next verse.
TEST_F(BookCommands, LocateAMissingVerse) {
  TToolRun run = RunVellumark("locate " + book_ + " Gen 1:3");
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
  TToolRun run = RunVellumark("strongs " + book_ + " G3056a");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "8\n9\n");
  // Leaving out the number is a usage error.
  EXPECT_EQ(RunVellumark("strongs " + book_).status, 2);
}

}  // namespace
}  // namespace vm
