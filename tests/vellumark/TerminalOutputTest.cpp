// Colour and the pager: the choices case by case, then the built tool under a real
// pseudo-terminal, a pipe and the environment variables.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/ToolRunner.h"
#include "vellumark/TerminalOutput.h"

namespace vm::cli {
namespace {

TEST(TerminalOutput, ColourUnderEachCondition) {
  using W = TColorWhen;
  struct Case {
    W when;
    bool terminal;
    const char* noColor;
    const char* term;
    bool colour;
  } cases[] = {
      {W::Auto, true, nullptr, "xterm-256color", true},  // a terminal
      {W::Auto, false, nullptr, "xterm", false},         // a pipe or file
      {W::Auto, true, "1", "xterm", false},              // NO_COLOR
      {W::Auto, true, "", "xterm", true},                // NO_COLOR empty counts as unset
      {W::Auto, true, nullptr, "dumb", false},           // TERM=dumb
      {W::Auto, true, nullptr, nullptr, false},          // no TERM
      {W::Always, false, "1", "dumb", true},             // --color=always beats all of them
      {W::Never, true, nullptr, "xterm", false},         // --color=never, --no-color
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorWanted(c.when, c.terminal, c.noColor, c.term), c.colour)
        << int(c.when) << c.terminal << (c.noColor ? c.noColor : "-") << (c.term ? c.term : "-");
  ParsedArgs args;
  args.options = {{"--color", "always"}, {"--no-color", ""}};
  EXPECT_EQ(ColorOption(args), W::Never);  // the later one wins
  args.options = {{"--no-color", ""}, {"--color", "always"}};
  EXPECT_EQ(ColorOption(args), W::Always);
}

TEST(TerminalOutput, ThePagerChoice) {
  struct Case {
    bool terminal, noPager;
    const char* pager;
    bool less;
    const char* command;
  } cases[] = {
      {true, false, nullptr, true, "less -FRX"},  // the default
      {true, false, nullptr, false, ""},          // no less installed: no pager
      {true, false, "most", true, "most"},        // $PAGER
      {true, false, " more -d ", false, "more -d"},
      {true, false, "", true, ""},  // PAGER= and PAGER=cat: none
      {true, false, "cat", true, ""},
      {true, true, "most", true, ""},    // --no-pager
      {false, false, "most", true, ""},  // never for a pipe or file
  };
  for (const Case& c : cases)
    EXPECT_EQ(PagerCommand(c.terminal, c.noPager, c.pager, c.less), c.command)
        << c.terminal << c.noPager << (c.pager ? c.pager : "-");
}

// The tool run on a pseudo-terminal of 24 rows and 80 columns: what the terminal shows.
struct TTerminalRun {
  std::string screen;
  int status = -1;
};
TTerminalRun RunOnTerminal(const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
  TTerminalRun run;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return run;
  if (pid == 0) {
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    std::string tool = test::VellumarkPath();
    argv.push_back(tool.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(tool.c_str(), argv.data());
    ::_exit(127);
  }
  char buffer[4096];
  while (true) {
    ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      run.screen.append(buffer, std::size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // EIO once the child and everything it started closed the terminal
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class TerminalRuns : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(test::VellumarkPath())) GTEST_SKIP() << "vellumark is not built";
    const char* build = std::getenv("VM_BUILD_DIR");
    kjv_ =
        (std::filesystem::path(build ? build : "build") / "dist" / "Library" / "kjv.hbp").string();
    if (!std::filesystem::exists(kjv_)) GTEST_SKIP() << "the sample KJV is not built";
    folder_ = test::MakeTempFolder("vm-terminal-");
  }
  void TearDown() override {
    if (!folder_.empty()) test::RemoveFolder(folder_);
  }
  // A pager that keeps what it is given in a file.
  std::string PagerInto(const std::string& name) {
    return "PAGER=cat > '" + folder_ + "/" + name + "'";
  }
  std::string kjv_, folder_;
};

// Long output goes through the pager, whole; short output and --no-pager go to the terminal.
TEST_F(TerminalRuns, OutputLongerThanTheScreenGoesThroughThePager) {
  const std::string paged = folder_ + "/john3.txt";
  TTerminalRun run =
      RunOnTerminal({"read", kjv_, "John", "3"}, {PagerInto("john3.txt"), "TERM=xterm"});
  EXPECT_EQ(run.status, 0);
  const std::string text = test::ReadFile(paged);
  EXPECT_EQ(text.rfind("John\n\nChapter 3\n", 0), 0u) << text.substr(0, 100);
  EXPECT_NE(text.find("36 He that believeth on the Son"), std::string::npos);
  EXPECT_EQ(run.screen.find("He that believeth on the Son"), std::string::npos);

  run = RunOnTerminal({"read", kjv_, "John", "3:16"}, {PagerInto("short.txt"), "TERM=xterm"});
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/short.txt"));
  EXPECT_NE(run.screen.find("For God so loved the world"), std::string::npos);

  run = RunOnTerminal({"read", "--no-pager", kjv_, "John", "3"},
                      {PagerInto("none.txt"), "TERM=xterm"});
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/none.txt"));
  EXPECT_NE(run.screen.find("He that believeth on the Son"), std::string::npos);

  // A pipe never pages, however long.
  const test::TToolRun piped =
      test::RunCommand("PAGER=\"cat > '" + folder_ + "/pipe.txt'\" '" + test::VellumarkPath() +
                       "' read '" + kjv_ + "' John 3 | wc -l");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/pipe.txt"));
  EXPECT_EQ(std::atoi(piped.out.c_str()), 39);
}

// A pager that quits before the output ends: the tool ends too, with 0, leaving nothing behind.
TEST_F(TerminalRuns, APagerThatQuitsEarlyEndsTheOutput) {
  TTerminalRun run = RunOnTerminal({"read", kjv_, "--all"}, {"PAGER=head -n 3", "TERM=xterm"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("Genesis"), std::string::npos);
  EXPECT_EQ(run.screen.find("Revelation"), std::string::npos);
}

// The words of Jesus in red: on a terminal unless NO_COLOR or TERM=dumb, in a pipe only with
// --color=always.
TEST_F(TerminalRuns, ColourOfTheWordsOfJesus) {
  const std::string red = "\x1b[31m";
  auto onTerminal = [&](std::vector<std::string> extra, std::vector<std::string> env) {
    std::vector<std::string> args = {"read", "--no-pager"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {kjv_, "John", "3:16"});
    env.insert(env.begin(), "NO_COLOR=");
    return RunOnTerminal(args, env).screen.find(red) != std::string::npos;
  };
  EXPECT_TRUE(onTerminal({}, {"TERM=xterm"}));
  EXPECT_FALSE(onTerminal({}, {"TERM=dumb"}));
  EXPECT_FALSE(onTerminal({}, {"TERM=xterm", "NO_COLOR=1"}));
  EXPECT_FALSE(onTerminal({"--color=never"}, {"TERM=xterm"}));
  EXPECT_FALSE(onTerminal({"--no-color"}, {"TERM=xterm"}));
  EXPECT_TRUE(onTerminal({"--color=always"}, {"TERM=dumb", "NO_COLOR=1"}));
  auto piped = [&](const std::string& options) {
    return test::RunVellumark("read " + options + " '" + kjv_ + "' John 3:16").out.find(red) !=
           std::string::npos;
  };
  EXPECT_FALSE(piped(""));
  EXPECT_TRUE(piped("--color=always"));
}

}  // namespace
}  // namespace vm::cli
