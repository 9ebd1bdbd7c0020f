// The scripture commands of the built vellumark tool: output lines and exit codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/ToolRunner.h"

namespace vm {
namespace {

using test::RunVellumark;
using test::VellumarkPath;

class ScriptureCommands : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(VellumarkPath()))
      GTEST_SKIP() << "no built vellumark beside the tests (build the vellumark target)";
  }
};

TEST_F(ScriptureCommands, Outputs) {
  struct Case {
    const char* args;
    const char* out;
  } cases[] = {
      {"ref jn 3:16", "2B0310\tJohn 3:16\n"},
      {"ref --default 0x2B0101 3:16", "2B0310\tJohn 3:16\n"},
      {"ref --default 'John 1:1' 5", "2B0105\tJohn 1:5\n"},
      {"ref xyz", "000000\t\n"},
      {"ref --default 0x2B0300 song 5", "160500\tSong of Songs 5\n"},  // read as typed
      {"ref 'The Revelation 1:1'", "420101\tRevelation 1:1\n"},
      {"ref The", "000000\t\n"},
      {"ref --default 0x2B0310 'xyz 9:9'", "000000\t\n"},  // not the open book
      {"ref 'I.jn 2:3'", "3E0203\t1 John 2:3\n"},
      {"refs 'John 3:16, 18; 4'",
       "0\t9\t2B0310\t000000\tJohn 3:16\n11\t2\t2B0312\t000000\tJohn 3:18\n"
       "15\t1\t2B0400\t000000\tJohn 4\n"},
      // The en dash is one Windows-1252 byte, so the offsets after it count it once.
      {"refs 'Ps 119:105\xE2\x80\x93"
       "12' and Jude 5",
       "0\t13\t137769\t137770\tPsalms 119:105-112\n18\t6\t410105\t000000\tJude 1:5\n"},
      {"refs --options 1 Job", "0\t3\t120000\t000000\tJob\n"},
      {"refs Job", ""},
      // Running text unless the parser's options are given.
      {"refs 'John 7:53\xE2\x80\x93John 8:11'", "0\t19\t2B0735\t2B080B\tJohn 7:53-8:11\n"},
      {"refs --options 0 'John 7:53\xE2\x80\x93John 8:11'",
       "0\t9\t2B0735\t000000\tJohn 7:53\n10\t9\t2B080B\t000000\tJohn 8:11\n"},
      {"refs 'Matt. v. 3'", "0\t10\t280503\t000000\tMatthew 5:3\n"},
      {"refs --options 0 'Matt. v. 3'", ""},
      {"format 0x2B0310 0x2B0312", "John 3:16-18\n"},
      {"format --style short 0x510103", "Ps151 1:3\n"},
      {"format --style=abbrev --omit-book 0x2B0310", " 3:16\n"},
      {"format 'Gen 1' 'Exodus 2'", "Genesis 1-Exodus 2\n"},
      {"book-name 1 Jn", "true\t62\n"},
      {"book-name --partial Phi", "true\t-50\n"},
      {"book-name Phi", "false\n"},
      {"verses 19", "150\n"},
      {"verses 19 119", "176\n"},
  };
  for (const Case& c : cases) {
    test::TToolRun run = RunVellumark(c.args);
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.status, 0) << c.args;
  }
}

TEST_F(ScriptureCommands, UsageErrorsExitTwo) {
  for (const char* args :
       {"ref", "ref --default", "ref --default nonsense 3:16", "refs --options xyz John",
        "refs --bogus John", "format", "format 0x000101", "format --style long 0x2B0310",
        "format 0x2B0310 0x5A0101", "book-name", "verses", "verses 85", "verses 19 151",
        "verses 1 2 3"}) {
    test::TToolRun run = RunVellumark(args);
    EXPECT_EQ(run.out, "") << args;
    EXPECT_EQ(run.status, 2) << args;
  }
  test::TToolRun help = RunVellumark("refs --help");
  EXPECT_NE(help.out.find("usage: vellumark refs"), std::string::npos);
  EXPECT_EQ(help.status, 0);
}

TEST_F(ScriptureCommands, RefsReadsAStreamLineByLine) {
  std::string file = (std::filesystem::temp_directory_path() / "vm-refs-stream.txt").string();
  // Each line is a text of its own: "4" on line 3 does not continue line 2's John. Offsets are
  // bytes of the line as read: "\xE2\x80\x93" (an en dash) is three of them.
  std::ofstream(file, std::ios::binary) << "See John 3:16, 18.\r\n"
                                        << "Gen 1:1\xE2\x80\x93"
                                           "3 and Rom 8\n"
                                        << "4\n"
                                        << "\n"
                                        << "Jude 5";  // no line break at the end
  const std::string expected =
      "1\t4\t9\t2B0310\t000000\tJohn 3:16\n"
      "1\t15\t2\t2B0312\t000000\tJohn 3:18\n"
      "2\t0\t11\t010101\t010103\tGenesis 1:1-3\n"
      "2\t16\t5\t2D0800\t000000\tRomans 8\n"
      "5\t0\t6\t410105\t000000\tJude 1:5\n";
  test::TToolRun stream = RunVellumark("refs - < '" + file + "'");
  EXPECT_EQ(stream.status, 0);
  EXPECT_EQ(stream.out, expected);
  EXPECT_EQ(RunVellumark("refs --file '" + file + "'").out, expected);
  EXPECT_EQ(RunVellumark("refs --file /nonexistent/refs.txt").status, 1);
  EXPECT_EQ(RunVellumark("refs --file '" + file + "' John 3").status, 2);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace vm
