// The option parser of the vellumark commands: what each command refuses and accepts, and the
// one-line usage errors the built tool prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ToolRunner.h"
#include "vellumark/CommandLine.h"

namespace vm::cli {
namespace {

// Splits a table row into arguments at blanks. It knows no quoting, so a row cannot hold an
// argument with a blank inside. "John 3" gives "John" from 0 to 4, then "3" from 5 to 6, and the
// next start, 7, ends the loop.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t blank = line.find(' ', at);
    // The end of the line counts as a blank, or the last word would be lost.
    if (blank == std::string::npos) blank = line.size();
    // Two blanks in a row leave an empty stretch, which must not become an empty argument.
    if (blank > at) words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

// Drives the parser in-process, without the built tool, so each row can check the outcome together
// with the error text or the parsed result.
TEST(CommandLine, OptionsRefusedAndAcceptedPerCommand) {
  struct Case {
    const char* command;
    const char* args;
    TParseOutcome outcome;
    // A flag appears with an empty value, as in "--quiet=", and the bar is present even when there
    // are no options or no words. Help rows leave this empty, and it is not compared for them.
    const char* result;  // the error, or the options and words parsed ("--style=short|John")
  } cases[] = {
      // Unknown options, short or long, anywhere among the words.
      {"read", "-n John 3", TParseOutcome::Error, "unknown option '-n'"},
      {"read", "John 3 --bogus", TParseOutcome::Error, "unknown option '--bogus'"},
      {"ref", "--html jn 3:16", TParseOutcome::Error, "unknown option '--html'"},
      {"verses", "--library x 19", TParseOutcome::Error, "unknown option '--library'"},
      {"books", "--book KJV", TParseOutcome::Error, "unknown option '--book'"},
      {"show", "--paragraphs John 3", TParseOutcome::Error, "unknown option '--paragraphs'"},
      {"compile", "--book WEB a.xml b.hbp", TParseOutcome::Error, "unknown option '--book'"},
      {"refs", "-library x", TParseOutcome::Error, "unknown option '-library'"},
      // Values: missing, outside the choices, given to a flag.
      {"ref", "--default", TParseOutcome::Error, "option '--default' needs a value (REF)"},
      {"format", "--style long 0x2B0310", TParseOutcome::Error,
       "invalid value 'long' for '--style' (full, abbrev, short)"},
      {"read", "--color=sometimes John 3", TParseOutcome::Error,
       "invalid value 'sometimes' for '--color' (auto, always, never)"},
      {"read", "--html=yes John 3", TParseOutcome::Error, "option '--html' takes no value"},
      // Accepted: both value forms, options after words, "--", "-" and negative numbers as
      // words, the last of a repeated option.
      {"format", "--style=abbrev --omit-book 0x2B0310", TParseOutcome::Run,
       "--style=abbrev --omit-book=|0x2B0310"},
      {"read", "John 3 --book KJV --color never", TParseOutcome::Run,
       "--color=never --book=KJV|John 3"},
      {"read", "--no-color --no-pager --all", TParseOutcome::Run,
       "--all= --no-color= --no-pager=|"},
      {"refs", "-- --options 1", TParseOutcome::Run, "|--options 1"},
      {"refs", "-", TParseOutcome::Run, "|-"},
      {"label", "--book KJV -3", TParseOutcome::Run, "--book=KJV|-3"},
      {"format", "--style full --style short 0x2B0310", TParseOutcome::Run,
       "--style=short|0x2B0310"},
      {"compile", "--volumes 1-39;40-66 --quiet a.xml b.hbp", TParseOutcome::Run,
       "--volumes=1-39;40-66 --quiet=|a.xml b.hbp"},
      {"search", "--in NT --count love", TParseOutcome::Run, "--in=NT --count=|love"},
      // Help, whatever else is given.
      {"read", "John --help", TParseOutcome::Help, ""},
      {"verses", "-h", TParseOutcome::Help, ""},
  };
  for (const Case& c : cases) {
    const Command* command = FindCommand(c.command);
    // Must be an ASSERT, because the pointer is dereferenced below.
    ASSERT_NE(command, nullptr) << c.command;
    // Declared inside the loop so that no option or word carries over from the row before.
    ParsedArgs parsed;
    std::string error;
    const TParseOutcome outcome = ParseCommandLine(*command, Words(c.args), parsed, error);
    EXPECT_EQ(outcome, c.outcome) << c.command << " " << c.args;
    if (outcome == TParseOutcome::Error) {
      EXPECT_EQ(error, c.result) << c.command << " " << c.args;
    } else if (outcome == TParseOutcome::Run) {
      std::string result;
      // The options come out in the order the parser stores them, which is not the typed order:
      // "--book KJV --color never" is expected with the color first. A new row has to follow that
      // order.
      for (const auto& [name, value] : parsed.options)
        result += (result.empty() ? "" : " ") + name + "=" + value;
      result += "|";
      for (std::size_t i = 0; i < parsed.words.size(); ++i)
        result += (i ? " " : "") + parsed.words[i];
      EXPECT_EQ(result, c.result) << c.command << " " << c.args;
    }
  }
}

TEST(CommandLine, EveryCommandsHelpComesFromItsTable) {
  // Guards the loop below, which would pass without checking anything if the command table were
  // empty.
  ASSERT_GE(AllCommands().size(), 20u);
  for (const Command* command : AllCommands()) {
    const Command& c = *command;
    const std::string help = CommandHelp(c);
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // help begins with the usage line.
    EXPECT_EQ(help.rfind("usage: vellumark " + std::string(c.name), 0), 0u) << c.name;
    for (const TOption& o : CommandOptions(c)) {
      // A name may list several spellings separated by commas, and the last one is taken:
      // "-x,--example" would give "--example". Without a comma, rfind returns npos, and adding 1
      // wraps to 0, so the whole name is used.
      const std::string_view name = o.Name.substr(o.Name.rfind(',') + 1);
      EXPECT_NE(help.find(std::string(name)), std::string::npos) << c.name << " " << name;
    }
    EXPECT_NE(ManualPage("1").find(".SS \"vellumark "), std::string::npos);
  }
}

// The built tool: a usage error is one line and the hint, exit 2, nothing on stdout.
TEST(CommandLine, UsageErrorsAreOneLineAndTheHint) {
  // The tests above need only the parser; from here on the program itself has to be present.
  if (!std::filesystem::exists(test::VellumarkPath())) GTEST_SKIP() << "vellumark is not built";
  struct Case {
    const char* args;
    const char* err;
  } cases[] = {
      {"read -n John 3", "vellumark read: unknown option '-n'\nTry 'vellumark read --help'.\n"},
      {"format --style long 0x2B0310",
       "vellumark format: invalid value 'long' for '--style' (full, abbrev, short)\n"
       "Try 'vellumark format --help'.\n"},
      {"verses 85", "vellumark verses: BOOK must be 1-84\nTry 'vellumark verses --help'.\n"},
      {"bogus", "vellumark: unknown command 'bogus'\nTry 'vellumark --help'.\n"},
      {"", "vellumark: missing COMMAND\nTry 'vellumark --help'.\n"},
      {"--frobnicate", "vellumark: unknown option '--frobnicate'\nTry 'vellumark --help'.\n"},
  };
  for (const Case& c : cases) {
    // The order of the redirections matters: errors go to the captured output first, and only then
    // is normal output thrown away. The other way round, both would be lost.
    const test::TToolRun err =
        test::RunCommand("'" + test::VellumarkPath() + "' " + c.args + " 2>&1 >/dev/null");
    EXPECT_EQ(err.out, c.err) << c.args;
    EXPECT_EQ(err.status, 2) << c.args;
    // A second run, without the redirections, shows that the message did not go to normal output.
    EXPECT_EQ(test::RunVellumark(c.args).out, "") << c.args;
  }
  const test::TToolRun help = test::RunVellumark("help read");
  EXPECT_EQ(help.status, 0);
  // Help that was asked for is normal output with status 0, unlike the hint after a usage error.
  EXPECT_EQ(help.out.rfind("usage: vellumark read [OPTIONS] [BOOK] REFERENCE...\n", 0), 0u);
}

}  // namespace
}  // namespace vm::cli

namespace vm::cli {
namespace {

// read, show, page and refs take what the typed reading takes, and refuse a reversed range.
TEST(CommandLine, ReadingCommandsTakeTypedReferencesAndRefuseReversedRanges) {
  // The variable may be unset, and a path cannot be made from a null pointer, hence the fallback
  // to "build" under the current folder.
  const char* build = std::getenv("VM_BUILD_DIR");
  const std::string kjv =
      (std::filesystem::path(build ? build : "build") / "dist" / "Library" / "kjv.hbp").string();
  if (!std::filesystem::exists(test::VellumarkPath()) || !std::filesystem::exists(kjv))
    GTEST_SKIP() << "vellumark or the sample KJV is not built";
  for (const char* command : {"read", "show", "page"}) {
    // The book path is quoted for the shell, and the trailing blank lets each reference be
    // appended directly.
    const std::string head = std::string(command) + " '" + kjv + "' ";
    const test::TToolRun spaced = test::RunVellumark(head + "'John 3:16'");
    // The spaced form is the yardstick for the next comparison. If it failed, two equally empty
    // outputs could pass as a match, so the test stops here.
    ASSERT_EQ(spaced.status, 0) << command;
    EXPECT_EQ(test::RunVellumark(head + "John3:16").out, spaced.out) << command;
    EXPECT_EQ(test::RunVellumark(head + "1Cor13:4").out,
              test::RunVellumark(head + "'1 Corinthians 13:4'").out)
        << command;
    // Captures only the error output, by the same order of redirections as in the usage test
    // above.
    const test::TToolRun reversed = test::RunCommand("'" + test::VellumarkPath() + "' " + head +
                                                     "'John 3:18-16' 2>&1 >/dev/null");
    EXPECT_EQ(reversed.status, 2) << command;
    EXPECT_EQ(reversed.out, "vellumark " + std::string(command) +
                                ": the range John 3:18-16 ends before it starts\nTry 'vellumark " +
                                command + " --help'.\n");
  }
  // The first two fields are the start and length of the match: "1Cor13:4" begins at 0 and has 8
  // characters. 2E0D04 is hexadecimal for book 46, chapter 13, verse 4.
  EXPECT_EQ(test::RunVellumark("refs 1Cor13:4").out, "0\t8\t2E0D04\t000000\t1 Corinthians 13:4\n");
  // When the whole argument is one reversed range, refs refuses it as the reading commands do.
  EXPECT_EQ(test::RunVellumark("refs 'John 3:18-16'").status, 2);
  // Inside running text a reversed range does not stop the rest of the text from being read.
  const test::TToolRun prose =
      test::RunVellumark("refs 'look at psalms 42:1, hebrews 13-15, jeremiah 33-11'");
  // "jeremiah 33-11" is reversed too, but here it is part of a longer text and the command still
  // succeeds.
  EXPECT_EQ(prose.status, 0);
  // Only the first line is pinned: "look at " takes 8 characters, so the match starts at 8, and
  // "psalms 42:1" is 11 long. 132A01 is book 19, chapter 42, verse 1.
  EXPECT_TRUE(prose.out.starts_with("8\t11\t132A01\t000000\tPsalms 42:1\n")) << prose.out;
}

}  // namespace
}  // namespace vm::cli
