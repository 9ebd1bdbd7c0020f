// The scripture commands of the built vellumark tool: output lines and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vm {
namespace {

std::string ToolPath() {
  // The environment variable wins. Otherwise the tool is sought from the running test binary: for
  // build/tests/x the two parent steps give build, and the result is build/bin/vellumark. If the
  // link cannot be read the path is empty, which the fixture treats as a missing tool.
  if (const char* build = std::getenv("VM_BUILD_DIR")) return std::string(build) + "/bin/vellumark";
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (self.parent_path().parent_path() / "bin" / "vellumark").string();
}

// Runs `vellumark ARGS` (ARGS shell-quoted by the caller); returns stdout and sets the exit code.
std::string RunTool(const std::string& args, int& status) {
  std::string out, command = "'" + ToolPath() + "' " + args + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  // Here status stays as the caller set it. The tests start it at -1, which matches no expected
  // exit code.
  if (pipe == nullptr) return out;
  char buf[4096];
  // Reads to the end before pclose; closing early could end the tool by a broken pipe and spoil
  // its exit code.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  int raw = ::pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

class ScriptureCommands : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a build without the tool does not fail.
    if (!std::filesystem::exists(ToolPath()))
      GTEST_SKIP() << "no built vellumark beside the tests (build the vellumark target)";
  }
};

TEST_F(ScriptureCommands, Outputs) {
  // A reference prints as two hex digits each for book, chapter and verse: 2B0310 is book 43,
  // chapter 3, verse 16. The refs lines hold offset, length, start, end and name, with 000000 as
  // the end of a single verse. In "119:105-12" the short end becomes 112, hence 137770. Text that
  // is no reference is still an answer and exits with 0.
  struct Case {
    const char* args;
    const char* out;
  } cases[] = {
      {"ref jn 3:16", "2B0310\tJohn 3:16\n"},
      {"ref --default 0x2B0101 3:16", "2B0310\tJohn 3:16\n"},
      {"ref --default 'John 1:1' 5", "2B0105\tJohn 1:5\n"},
      {"ref xyz", "000000\t\n"},
      {"refs 'John 3:16, 18; 4'",
       "0\t9\t2B0310\t000000\tJohn 3:16\n11\t2\t2B0312\t000000\tJohn 3:18\n"
       "15\t1\t2B0400\t000000\tJohn 4\n"},
      // The en dash is one Windows-1252 byte, so the offsets after it count it once.
      {"refs 'Ps 119:105\xE2\x80\x93"
       "12' and Jude 5",
       "0\t13\t137769\t137770\tPsalms 119:105-112\n18\t6\t410105\t000000\tJude 1:5\n"},
      {"refs --options 1 Job", "0\t3\t120000\t000000\tJob\n"},
      {"refs Job", ""},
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
    int status = -1;
    EXPECT_EQ(RunTool(c.args, status), c.out) << c.args;
    EXPECT_EQ(status, 0) << c.args;
  }
}

TEST_F(ScriptureCommands, UsageErrorsExitTwo) {
  for (const char* args :
       {"ref", "ref --default", "ref --default nonsense 3:16", "refs --options xyz John",
        "refs --bogus John", "format", "format 0x000101", "format --style long 0x2B0310",
        "format 0x2B0310 0x5A0101", "book-name", "verses", "verses 85", "verses 19 151",
        "verses 1 2 3"}) {
    int status = -1;
    EXPECT_EQ(RunTool(args, status), "") << args;
    EXPECT_EQ(status, 2) << args;
  }
  // Help that was asked for goes to stdout with code 0, unlike the errors above, which leave
  // stdout empty.
  int status = -1;
  EXPECT_NE(RunTool("refs --help", status).find("usage: vellumark refs"), std::string::npos);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vm
