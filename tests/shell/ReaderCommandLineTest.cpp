// The reader's command line: a reference in one or more words (also as a desktop launcher hands
// it over), the library's switch in its every form, the options it answers, and the ones it
// refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/ReaderCommandLine.h"

namespace vm {
namespace {

TEST(ReaderCommandLine, ReadsTheReferenceTheSwitchAndTheOptions) {
  struct Case {
    std::vector<std::string> args;
    const char* reference;
    bool noDups, help, version;
    const char* error;
  } cases[] = {
      {{}, "", false, false, false, ""},
      {{"John 3:16"}, "John 3:16", false, false, false, ""},
      {{"1", "Cor", "13:4-8"}, "1 Cor 13:4-8", false, false, false, ""},
      {{"-nodups", "jn", "3:16"}, "jn 3:16", true, false, false, ""},
      {{"jn 3:16", "/NODUPS"}, "jn 3:16", true, false, false, ""},
      {{"-NoDups"}, "", true, false, false, ""},
      {{"--", "-nodups", "Ps 23"}, "Ps 23", true, false, false, ""},
      {{"--help"}, "", false, true, false, ""},
      {{"-h", "jn 3:16"}, "jn 3:16", false, true, false, ""},
      {{"--version"}, "", false, false, true, ""},
      {{"--bogus"},
       "",
       false,
       false,
       false,
       "unknown option '--bogus' (see vellumark-reader --help)"},
      {{"jn 3:16", "-x", "--y"},
       "jn 3:16",
       false,
       false,
       false,
       "unknown option '-x' (see vellumark-reader --help)"},
      {{"--nodups"},
       "",
       false,
       false,
       false,
       "unknown option '--nodups' (see vellumark-reader --help)"},
      {{"--", "--bogus"}, "--bogus", false, false, false, ""},
      {{"", "Gen 1"}, "Gen 1", false, false, false, ""},
      // What desktop launchers make of "John 3:16" given to the desktop entry.
      {{"/home/me/John 3:16"}, "John 3:16", false, false, false, ""},
      {{"file:///home/me/1%20Cor%2013:4-8"}, "1 Cor 13:4-8", false, false, false, ""},
      {{"file:///tmp/Ps%2G3"}, "Ps%2G3", false, false, false, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += "[" + arg + "]";
    SCOPED_TRACE(shown);
    const TReaderCommandLine line = ParseReaderCommandLine(c.args);
    EXPECT_EQ(line.Reference, c.reference);
    EXPECT_EQ(line.NoDups, c.noDups);
    EXPECT_EQ(line.Help, c.help);
    EXPECT_EQ(line.Version, c.version);
    EXPECT_EQ(line.Error, c.error);
  }
}

}  // namespace
}  // namespace vm
