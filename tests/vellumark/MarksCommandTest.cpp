// vellumark marks, run as a program over a small Bible in a data home of its own: add, list,
// remove, and export then import back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Fixtures.h"
#include "support/TempDir.h"
#include "support/ToolRunner.h"

namespace vm {
namespace {

using test::RunCommand;
using test::TToolRun;
using test::VellumarkPath;
using testing::HasSubstr;

class MarksCommand : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(VellumarkPath()))
      GTEST_SKIP() << "no built vellumark beside the tests (build the vellumark target)";
    test::SmallBible().Write(dir_.Path("Bible.hbp"));
  }
  // `vellumark marks BOOK ARGS` with XDG_DATA_HOME in the test's folder.
  TToolRun Marks(const std::string& args, bool withErrors = false) {
    return RunCommand("env -u HOME XDG_DATA_HOME='" + dir_.Path("data") + "' '" + VellumarkPath() +
                      "' marks '" + dir_.Path("Bible.hbp") + "' " + args +
                      (withErrors ? " 2>&1" : " 2>/dev/null"));
  }
  test::TempDir dir_;
};

TEST_F(MarksCommand, AddListRemoveAndAnExportImportedBack) {
  const std::string genesis1 = "Ge 1:1\t1.0-1.2\thighlight\t3\tIn the beginning\t\n";
  const std::string genesis2 = "Ge 1:2-4\t2.0-3.2\thighlight\t1\tWithout form Light was good\t\n";
  TToolRun run = Marks("add Gen 1:1 --color 3");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, genesis1);
  run = Marks("add Gen 1:2-4");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, genesis2);
  EXPECT_EQ(Marks("list").out, genesis1 + genesis2);

  // The file lies in the data home, named by the book's id.
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("data/vellumark")))
    found = found || (entry.path().filename().string().starts_with("7-42-") &&
                      entry.path().extension() == ".marks");
  EXPECT_TRUE(found);

  run = Marks("export");
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, testing::StartsWith("vellumark-reader marks 1\n"));
  EXPECT_THAT(run.out, HasSubstr(genesis1 + genesis2));
  const std::string exported = dir_.Write("exported.marks", run.out);

  run = Marks("remove Gen 1:1");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, genesis1);
  EXPECT_EQ(Marks("list").out, genesis2);
  // The colour of a mark changed here is the imported one afterwards: same kind and span.
  EXPECT_EQ(Marks("add Gen 1:2-4 --color 5").status, 0);

  EXPECT_EQ(Marks("import '" + exported + "'").status, 0);
  EXPECT_EQ(Marks("list").out, genesis1 + genesis2);
  EXPECT_EQ(Marks("import '" + exported + "'").status, 0);  // twice is still one mark each
  EXPECT_EQ(Marks("list").out, genesis1 + genesis2);
}

TEST_F(MarksCommand, NotesAcrossChaptersCarryTheirTextThroughListExportAndImport) {
  TBookWriter indexed = test::SmallBible();  // with its word index, for the search
  indexed.WriteIndex = true;
  indexed.CompilerVersion = TCompilerVersion::Make(8, 0, 0, 0);
  indexed.Write(dir_.Path("Bible.hbp"));
  // The shell's printf makes the tab, the line break and the backslash of the note.
  const std::string note = "--note \"$(printf 'first\\tcell\\nsecond line \\\\ end light')\"";
  const std::string noteLine =
      "Ge 1:4-2:2\t3.0-4.0\tnote\t0\tLight was good Rested\tfirst\\tcell\\nsecond line \\\\ end "
      "light\n";
  const std::string highlightLine = "Ge 1:4-2:2\t3.0-4.0\thighlight\t2\tLight was good Rested\t\n";
  TToolRun run = Marks("add Gen 1:4-2:2 " + note);
  EXPECT_EQ(run.status, 0) << Marks("list", true).out;
  EXPECT_EQ(run.out, noteLine);
  // A highlight of the same verses is a mark of its own.
  EXPECT_EQ(Marks("add Gen 1:4-2:2 --color 2").out, highlightLine);
  EXPECT_EQ(Marks("list").out, highlightLine + noteLine);

  const std::string exported = dir_.Write("exported.marks", Marks("export").out);
  EXPECT_EQ(Marks("add Gen 1:4-2:2 --note ''").out, noteLine);  // an empty note takes it away
  EXPECT_EQ(Marks("list").out, highlightLine);
  EXPECT_EQ(Marks("add Gen 1:4-2:2 --note ''", true).status, 1);  // none there now
  EXPECT_EQ(Marks("import '" + exported + "'").status, 0);
  EXPECT_EQ(Marks("list").out, highlightLine + noteLine);

  // search --notes finds the note's words by the query rules, apart from the Bible's verses.
  const std::string search = "env -u HOME XDG_DATA_HOME='" + dir_.Path("data") + "' '" +
                             VellumarkPath() + "' search '" + dir_.Path("Bible.hbp") + "' ";
  run = RunCommand(search + "--notes light");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Genesis 1:4\tLight was good.\n\nMy notes:\nGenesis 1:4-2:2\tfirst cell second line "
            "\\ end light\n");
  EXPECT_EQ(RunCommand(search + "light").out, "Genesis 1:4\tLight was good.\n");  // not without
  run = RunCommand(search + "--notes '\"second line\"' cel*");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "My notes:\nGenesis 1:4-2:2\tfirst cell second line \\ end light\n");
  EXPECT_EQ(RunCommand(search + "--notes --count light").out, "1\n1 in my notes\n");
  EXPECT_EQ(RunCommand(search + "--notes --in NT light").out, "");
  EXPECT_EQ(RunCommand(search + "--notes '\"line second\"'").status, 1);
}

TEST_F(MarksCommand, ErrorsLoseNothing) {
  ASSERT_EQ(Marks("add Gen 1:1").status, 0) << Marks("add Gen 1:1", true).out;
  const std::string before = Marks("export").out;
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"", 2, "expected list, add, remove, export or import"},
      {"paint Gen 1:1", 2, "unknown action"},
      {"add Gen 1:1 --color 6", 2, "invalid value '6' for '--color' (1, 2, 3, 4, 5)"},
      {"add Gen 1:1 --colour 2", 2, "unknown option '--colour'"},
      {"list --color 2", 2, "--color goes with add"},
      {"remove Gen 1:1 --note x", 2, "--note goes with add"},
      {"add Gen 1:4-2", 2, "vellumark marks: "},
      {"add", 2, "expected a REFERENCE"},
      {"add Mark 3:3", 1, "no text for that reference"},
      {"remove Gen 2:2", 1, "no highlight there"},
      {"import", 2, "import takes one FILE"},
      {"import no-such-file", 1, "cannot read"},
  };
  for (const auto& c : cases) {
    const TToolRun run = Marks(c.args, true);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_THAT(run.out, HasSubstr(c.says)) << c.args;
    if (c.status == 2) {
      EXPECT_THAT(run.out, HasSubstr("Try 'vellumark marks --help'.")) << c.args;
    }
  }
  const std::string newer =
      dir_.Write("newer.marks", "vellumark-reader marks 9\nGen 1:2\t2.0-2.1\tx\t1\ty\t\n");
  EXPECT_EQ(Marks("import '" + newer + "'").status, 1);
  EXPECT_EQ(Marks("export").out, before);
}

}  // namespace
}  // namespace vm
