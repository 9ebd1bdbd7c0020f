// `vellumark compile` as a user runs it: what it says of invalid UTF-8, and a file size limit
// set with the shell's ulimit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "compiler/CompilerTestSupport.h"
#include "support/ToolRunner.h"

namespace vm {
namespace {

using test::Osis;
using ::testing::HasSubstr;

// The command line goes through a shell, so the quotes keep a path with spaces one argument; the
// path itself must hold no single quote.
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

TEST(CompileCommand, WarnsOfInvalidUtf8WithItsPlaceAndRefusesItWhenStrict) {
  test::TempDir dir;
  const std::string input =
      dir.Write("in.xml", Osis("<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">\n"
                               "<verse osisID=\"Gen.1.1\">In the \xFF"
                               "beginning</verse></chapter></div>"));
  test::TToolRun run =
      test::RunVellumark("compile " + Quoted(input) + " " + Quoted(dir.Path("b.hbp")), true);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_THAT(run.out,
              HasSubstr("vellumark: warning: " + input + ":5:32: invalid UTF-8, read as U+FFFD\n"));
  EXPECT_THAT(run.out, HasSubstr("\n1 invalid UTF-8 sequences were read as U+FFFD\n"));

  // A folder of its own, so that the b.hbp of the first run is not counted below.
  test::TempDir strict;
  run = test::RunVellumark("compile --strict " + Quoted(input) + " " + Quoted(strict.Path("b.hbp")),
                           true);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "vellumark: " + input + ":5:32: invalid UTF-8\n");
  EXPECT_EQ(test::FileCount(strict), 0);
}

TEST(CompileCommand, AFileSizeLimitEndsInAMessageAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  const std::string input = dir.Write("in.xml", test::BigBible());
  test::TempDir out;
  // The limit holds for this shell and what it starts, not for the input written above. By default
  // a write past it ends the process with SIGXFSZ; status 1 and this message need the write to
  // fail with an error instead.
  test::TToolRun run =
      test::RunCommand("ulimit -f 64; " + Quoted(test::VellumarkPath()) + " compile " +
                       Quoted(input) + " " + Quoted(out.Path("b.hbp")) + " 2>&1");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "vellumark: Cannot write " + out.Path("b.dat") + ": File too large\n");
  EXPECT_EQ(test::FileCount(out), 0);
}

}  // namespace
}  // namespace vm
