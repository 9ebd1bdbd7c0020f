// The vellumark tool on a volume of a set: the two-volume WEB of the sample distribution
// ($VM_BUILD_DIR/dist) read as one book, whichever way its volume is named, against the
// one-volume WEB. Skipped when the samples are not built.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"
#include "support/ToolRunner.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using test::RunVellumark;

class SetCommands : public testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VM_BUILD_DIR");
    library_ = fs::path(build ? build : "build") / "dist" / "Library";
    if (!fs::exists(library_ / "Sets" / "webset.set") || !fs::exists(test::VellumarkPath()))
      GTEST_SKIP() << "the sample set or vellumark is not built";
  }
  std::string Quoted(const fs::path& path) const { return "'" + path.string() + "'"; }
  fs::path library_;
};

TEST_F(SetCommands, AVolumeIsReadAsTheWholeSetWhicheverWayItIsNamed) {
  const std::string web = Quoted(library_ / "web.hbp");
  const std::string volume1 = Quoted(library_ / "webset1.hbp");
  const std::string byLibrary = "--library " + Quoted(library_) + " --book 1-4";
  // Text of either volume through either name of the set.
  for (const std::string& set : {volume1, byLibrary}) {
    for (const char* ref : {"'John 3:16'", "'Gen 1:1'", "'Tob 1:1'"}) {
      const test::TToolRun run = RunVellumark("show " + set + " " + ref);
      EXPECT_EQ(run.status, 0) << set << " " << ref;
      EXPECT_EQ(run.out, RunVellumark("show " + web + " " + ref).out) << set << " " << ref;
    }
  }
  // Positions are the set's: Malachi 4:6 ends volume 1, and its next chapter is volume 2's first.
  const std::string located = RunVellumark("locate " + volume1 + " Mal 4:6").out;
  EXPECT_THAT(located, testing::HasSubstr("position: 23145 found"));
  EXPECT_THAT(located, testing::HasSubstr("next-chapter: 23147 280101"));
  EXPECT_EQ(located, RunVellumark("locate " + byLibrary + " Mal 4:6").out);
  // As many contents items, Strong's positions and search hits as the one-volume WEB.
  auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  for (const char* command : {"toc", "strongs {} G3056", "search {} --occurrences begotten",
                              "search {} begotten", "search {} --count --in NT lov*"}) {
    std::string format = command;
    auto with = [&](const std::string& book) {
      std::string c = format;
      std::size_t at = c.find("{}");
      return at == std::string::npos ? c + " " + book : c.replace(at, 2, book);
    };
    const test::TToolRun inSet = RunVellumark(with(volume1));
    EXPECT_EQ(inSet.status, 0) << command;
    EXPECT_GT(lines(inSet.out), 0) << command;
    EXPECT_EQ(lines(inSet.out), lines(RunVellumark(with(web)).out)) << command;
  }
  // The set's listing reads each verse from the volume that holds it: the one-volume WEB's
  // lines, cross-reference markers included, across the volumes' seam.
  const test::TToolRun listed = RunVellumark("search " + volume1 + " --in Mal-Matt us");
  EXPECT_THAT(listed.out, testing::HasSubstr("Malachi 1:2\t"));
  EXPECT_THAT(listed.out, testing::HasSubstr("Matthew 1:23\t\u201cBehold, the virgin shall be"));
  EXPECT_THAT(listed.out, testing::HasSubstr("\u201cGod with us.\u201d\u2020\n"));
  EXPECT_EQ(listed.out, RunVellumark("search " + web + " --in Mal-Matt us").out);
  EXPECT_EQ(RunVellumark("search " + volume1 + " Yahweh").out,
            RunVellumark("search " + web + " Yahweh").out);
}

TEST_F(SetCommands, AMissingVolumeIsAnErrorNotAHalfSet) {
  test::TempDir dir;
  fs::create_directories(dir.Path("Library/Sets"));
  fs::copy_file(library_ / "Sets" / "webset.set", dir.Path("Library/Sets/webset.set"));
  for (const char* name : {"webset1.hbp", "webset1.dat", "webset1.map", "webset2.hbp"})
    fs::copy_file(library_ / name, dir.Path("Library/") + name);
  // Volume 2's data files are missing: the set cannot be opened, and it says so.
  EXPECT_EQ(RunVellumark("show '" + dir.Path("Library/webset1.hbp") + "' 'Gen 1:1'").status, 1);
  EXPECT_EQ(
      RunVellumark("show --library '" + dir.Path("Library") + "' --book 1-3 'Gen 1:1'").status, 1);
  // Without volume 2's package the set is volume 1 alone.
  fs::remove(dir.Path("Library/webset2.hbp"));
  const test::TToolRun alone =
      RunVellumark("show '" + dir.Path("Library/webset1.hbp") + "' 'Gen 1:1'");
  EXPECT_EQ(alone.status, 0);
  EXPECT_THAT(alone.out, testing::HasSubstr("In the beginning"));
}

}  // namespace
}  // namespace vm
