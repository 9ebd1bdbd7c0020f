/*
 * Runs whole library loads against a temporary program folder and checks the books, sets, message
 * boxes and report file that result. A load announces itself, lets the builder collect books,
 * removes duplicates, writes or deletes the duplicate report, reads the sets, and finally
 * announces the change. Several tests depend on that order, since an error in one step leaves the
 * later ones undone. The manager and builder share one recording UI object, through which tests
 * see the boxes.
 */
#include <gtest/gtest.h>

#include "app/library/LibraryManagers.h"
#include "library/LibraryTestSupport.h"
#include "support/Files.h"

namespace vm {
namespace {

using test::ReadFile;

// A program folder with Library/ below it; dates are shown in the C locale.
class LibraryManagerTest : public ::testing::Test {
 protected:
  // Keeps a copy of LC_ALL before overwriting it, because the dates in the boxes are formatted by
  // locale and would otherwise vary with the machine. An empty optional records that the variable
  // was not set.
  LibraryManagerTest() {
    saved_ =
        std::getenv("LC_ALL") ? std::optional<std::string>(std::getenv("LC_ALL")) : std::nullopt;
    setenv("LC_ALL", "C", 1);
    std::filesystem::create_directories(Lib());
  }
  ~LibraryManagerTest() override {
    saved_ ? setenv("LC_ALL", saved_->c_str(), 1) : unsetenv("LC_ALL");
  }

  std::filesystem::path Lib() const { return dir_.Path() / "Library"; }
  std::filesystem::path Report() const { return dir_.Path() / "duplicatebooks.txt"; }

  // Each call makes a new manager and builder but reuses ui_, so boxes pile up over several loads
  // unless the test clears them.
  std::unique_ptr<TLibraryManager> Load(std::vector<std::string> commandLine = {}) {
    auto manager = std::make_unique<TLibraryManager>(std::make_shared<TPathSupplier>(dir_.Folder()),
                                                     ui_, std::move(commandLine));
    manager->Load(std::make_shared<TLibraryBuilder>(ui_), 0);
    return manager;
  }

  // Also checks that each recorded box is an error box, so callers compare only the texts.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& box : ui_->Boxes) {
      EXPECT_EQ(box.Kind, TRecordingUIServices::bkError);
      texts.push_back(box.Text);
    }
    return texts;
  }

  TTempDir dir_;
  std::shared_ptr<TRecordingUIServices> ui_ = std::make_shared<TRecordingUIServices>();
  TUKLocaleScope locale_{false};
  std::optional<std::string> saved_;
};

// The supplier gets the folder without a trailing slash and the result still has its separators.
// Only index 0 has a path from the start; the others tested are empty until set.
TEST_F(LibraryManagerTest, PathsComeFromTheSupplier) {
  TLibraryManager manager(std::make_shared<TPathSupplier>(dir_.Path().string()), ui_);
  EXPECT_EQ(manager.GetPath(0), dir_.Folder() + "Library/");
  EXPECT_EQ(manager.GetPath(1), "");
  EXPECT_EQ(manager.GetPath(3), "");
  manager.SetPath(2, "/x/");
  EXPECT_EQ(manager.Paths[2], "/x/");
}

// Both age orders are tried, so the result cannot come from the order of the names. The box shows
// the kept copy first, with paths relative to Library, while the report holds the full path of the
// dropped copy.
TEST_F(LibraryManagerTest, TheNewerCopyOfADuplicateStays) {
  struct Case {
    int yearA, yearB;
    const char* kept;
  } cases[] = {{2005, 2006, "b/y.hbp"}, {2006, 2005, "a/x.hbp"}};
  for (const Case& c : cases) {
    ui_->Boxes.clear();
    PutPackage(Lib() / "a/x.hbp", Bible(0, 3), c.yearA);
    PutPackage(Lib() / "b/y.hbp", Bible(0, 3), c.yearB);
    auto m = Load();
    ASSERT_EQ(m->Books.Count(), 1);
    EXPECT_EQ(m->Books.Items(0).FileName, (Lib() / c.kept).string());
    std::string dropped = std::string(c.kept) == "a/x.hbp" ? "b/y.hbp" : "a/x.hbp";
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Duplicate book: \r" + std::string(c.kept) +
                                                 " (01/01/06)\r" + dropped + " (01/01/05)"}));
    EXPECT_EQ(ReadFile(Report()), (Lib() / dropped).string() + "\r\n");
  }
}

// The switch needs exactly one dash or slash, ignores letter case and may stand anywhere on the
// command line. It suppresses the boxes, but the older copy is still removed and reported.
TEST_F(LibraryManagerTest, NodupsSwitchSilencesTheBoxesOnly) {
  struct Case {
    std::vector<std::string> args;
    bool quiet;
  } cases[] = {
      {{"-nodups"}, true},   {{"/NODUPS"}, true}, {{"x", "-NoDups"}, true},
      {{"--nodups"}, false}, {{"nodups"}, false}, {{"-nodups2"}, false},
      {{}, false},
  };
  PutPackage(Lib() / "a.hbp", Bible(0, 3), 2005);
  PutPackage(Lib() / "b.hbp", Bible(0, 3), 2006);
  for (const Case& c : cases) {
    ui_->Boxes.clear();
    auto m = Load(c.args);
    EXPECT_EQ(m->Books.Count(), 1);
    EXPECT_EQ(ui_->Boxes.size(), c.quiet ? 0u : 1u) << (c.args.empty() ? "" : c.args.back());
    EXPECT_EQ(ReadFile(Report()), (Lib() / "a.hbp").string() + "\r\n");
  }
}

// A date of 0 loses to a known date, and equal dates keep the copy that sorts first, here c.hbp.
TEST_F(LibraryManagerTest, UnknownDatesTiesAndThreeCopies) {
  PutPackage(Lib() / "a.hbp", Bible(0, 3), 1975);  // before 1980: FileDate 0
  PutPackage(Lib() / "b.hbp", Bible(0, 3), 2005);
  PutPackage(Lib() / "c.hbp", Bible(0, 4), 2005);  // a tie: the one sorted first stays
  PutPackage(Lib() / "d.hbp", Bible(0, 4), 2005);
  PutPackage(Lib() / "e.hbp", Bible(0, 5), 2005);
  PutPackage(Lib() / "f.hbp", Bible(0, 5), 2007);
  PutPackage(Lib() / "g.hbp", Bible(0, 5), 2006);
  PutPackage(Lib() / "h.hbp", Bible(0, 6), 2006);
  auto m = Load();
  std::vector<std::string> kept;
  for (int i = 0; i < m->Books.Count(); ++i)
    kept.push_back(std::filesystem::path(m->Books.Items(i).FileName).filename().string());
  EXPECT_EQ(kept, (std::vector<std::string>{"b.hbp", "c.hbp", "f.hbp", "h.hbp"}));
  // The order fits a scan from the end of the list sorted by ID. For book 0-5 the copies stand as
  // e, f, g: first f is compared with g and g goes, then e with f and e goes. Books 0-4 and 0-3
  // follow.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Duplicate book: \rf.hbp (01/01/07)\rg.hbp (01/01/06)",
                         "Duplicate book: \rf.hbp (01/01/07)\re.hbp (01/01/05)",
                         "Duplicate book: \rc.hbp (01/01/05)\rd.hbp (01/01/05)",
                         "Duplicate book: \rb.hbp (01/01/05)\ra.hbp ((unknown))",
                     }));
  std::string lib = Lib().string() + "/";
  // The report lists dropped files in the same order as the boxes, one full path per line.
  EXPECT_EQ(ReadFile(Report()),
            lib + "g.hbp\r\n" + lib + "e.hbp\r\n" + lib + "d.hbp\r\n" + lib + "a.hbp\r\n");
}

// Without this deletion a report from an earlier load would look like the result of the latest
// one.
TEST_F(LibraryManagerTest, NoDuplicatesDeletesAnOldReport) {
  WriteFile(Report(), "old");
  PutPackage(Lib() / "a.hbp", Bible(0, 3));
  auto m = Load();
  EXPECT_EQ(m->Books.Count(), 1);
  EXPECT_FALSE(std::filesystem::exists(Report()));
  EXPECT_TRUE(ui_->Boxes.empty());
}

// Shows the order of the steps: the duplicate is already gone when writing the report fails, but
// the sets have not been applied and the change event has not fired.
TEST_F(LibraryManagerTest, AReportThatCannotBeWrittenEndsTheLoadBeforeSets) {
  PutPackage(Lib() / "a.hbp", Bible(0, 3), 2005);
  PutPackage(Lib() / "b.hbp", Bible(0, 3), 2006);
  WriteFile(Lib() / "Sets/s.set", "[Contents]\nCount=1\nbook0=0-3\n");
  std::filesystem::create_directory(Report());  // a folder where the file should go
  // Built here and not by the fixture's Load, because the manager has to be inspected after the
  // exception.
  TLibraryManager m(std::make_shared<TPathSupplier>(dir_.Folder()), ui_, {"-nodups"});
  int changed = 0;
  m.OnLibraryChanged.Subscribe([&](void*, TLibraryManager&) { ++changed; }, nullptr);
  EXPECT_THROW(m.Load(std::make_shared<TLibraryBuilder>(ui_), 0), std::runtime_error);
  EXPECT_EQ(m.Books.Count(), 1);
  EXPECT_EQ(m.Books.Items(0).SetIndex, -1);
  EXPECT_EQ(changed, 0);
}

// Following the link would overwrite the file it points to, so the load must fail and leave that
// file as it was.
TEST_F(LibraryManagerTest, AReportPathThatIsALinkIsNotWrittenThrough) {
  PutPackage(Lib() / "a.hbp", Bible(0, 3), 2005);
  PutPackage(Lib() / "b.hbp", Bible(0, 3), 2006);
  WriteFile(dir_.Path() / "victim.txt", "untouched");
  std::filesystem::create_symlink(dir_.Path() / "victim.txt", Report());
  try {
    Load({"-nodups"});
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + Report().string() + "\". It is a symbolic link");
  }
  EXPECT_EQ(ReadFile(dir_.Path() / "victim.txt"), "untouched");
}

// Three of the entries under Sets become sets; the one with a count of zero, the one with another
// extension and the folder do not. Book 0-6 is in both B and C, and the later set wins, giving it
// index 2. The extension is matched without regard to case.
TEST_F(LibraryManagerTest, SetsWithMissingMembersAndBooksInTwoSets) {
  for (int n : {3, 5, 6}) PutPackage(Lib() / ("b" + std::to_string(n) + ".hbp"), Bible(0, n));
  WriteFile(Lib() / "Sets/a.set",
            "[Contents]\nCount=2\nbook0=0-3\nbook1=0-4\n[Properties]\nShortname=A\n"
            "Longname=Set A\n");
  WriteFile(Lib() / "Sets/b.set",
            "[Contents]\nCount=2\nbook0=0-5\nbook1=0:6\n[Properties]\nShortname=B\n"
            "Longname=Set B\n");
  WriteFile(Lib() / "Sets/c.SET",
            "[Contents]\nCount=1\nbook0=0-6\n[Properties]\nShortname=C\nLongname=Set C\n");
  WriteFile(Lib() / "Sets/empty.set", "[Contents]\nCount=0\n");
  WriteFile(Lib() / "Sets/notes.txt", "[Contents]\nCount=1\nbook0=0-5\n");
  std::filesystem::create_directories(Lib() / "Sets/dir.set");
  auto m = Load();
  ASSERT_EQ(m->Sets.Count(), 3);
  EXPECT_EQ(m->Sets.Items(2).FileName, "c.SET");
  struct Case {
    int num, setIndex;
    const char *setShort, *setLong;
  } cases[] = {{3, 0, "A", "Set A"}, {5, 1, "B", "Set B"}, {6, 2, "C", "Set C"}};
  for (const Case& c : cases) {
    const TLibraryBook* b = m->Books.FindByNumbers(0, c.num);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->SetIndex, c.setIndex) << c.num;
    EXPECT_EQ(b->SetShortName, c.setShort) << c.num;
    EXPECT_EQ(b->SetLongName, c.setLong) << c.num;
    // For a book in a set the names of the set take precedence over its own title.
    EXPECT_EQ(m->BookDisplayName(*b, true), c.setLong);
    EXPECT_EQ(m->BookDisplayName(*b, false), c.setShort);
  }
  // Being named in set A does not create a book that is not in the library.
  EXPECT_EQ(m->Books.FindByNumbers(0, 4), nullptr);
}

// The long form uses the title. The short form uses the short name and falls back to the title
// when there is none.
TEST_F(LibraryManagerTest, DisplayNamesOutsideSets) {
  TBookPackage p = Bible(0, 3);
  p.Title = "The Title";
  PutPackage(Lib() / "a.hbp", p);
  p = Bible(0, 4);
  p.ShortName = "Short";
  PutPackage(Lib() / "b.hbp", p);
  auto m = Load();
  const TLibraryBook& untitled = *m->Books.FindByNumbers(0, 3);
  EXPECT_EQ(m->BookDisplayName(untitled, true), "The Title");
  EXPECT_EQ(m->BookDisplayName(untitled, false), "The Title");
  const TLibraryBook& shortNamed = *m->Books.FindByNumbers(0, 4);
  EXPECT_EQ(m->BookDisplayName(shortNamed, true), "Bible 0-4");
  EXPECT_EQ(m->BookDisplayName(shortNamed, false), "Short");
}

TEST_F(LibraryManagerTest, EmptyOrMissingLibraryFolders) {
  auto m = Load();
  EXPECT_EQ(m->Books.Count(), 0);
  EXPECT_EQ(m->Sets.Count(), 0);
  // Plain remove deletes only an empty folder, which is enough since the fixture puts nothing in
  // it.
  std::filesystem::remove(Lib());
  EXPECT_EQ(Load()->Books.Count(), 0);
}

// The first load runs without a builder to separate the events from the building; the second has a
// real builder and one package it must reject.
TEST_F(LibraryManagerTest, LoadFiresEventsAroundTheBuildAndPassesBuildErrors) {
  TLibraryManager m(std::make_shared<TPathSupplier>(dir_.Folder()), ui_);
  std::string log;
  m.OnLibraryLoading.Subscribe([&](void*, TLibraryManager&) { log += "loading "; }, nullptr);
  m.OnLibraryChanged.Subscribe([&](void*, TLibraryManager&) { log += "changed"; }, nullptr);
  auto book = std::make_unique<TLibraryBook>();
  book->BookID = MakeBookID(1, 1);
  m.Books.Add(std::move(book));
  m.Load(nullptr, 0);  // no builder: the list stays, the later steps run
  EXPECT_EQ(m.Books.Count(), 1);
  EXPECT_EQ(log, "loading changed");

  // One bad package among good ones is reported by name; the load goes on with the others.
  log.clear();
  TBookPackage bad = Bible(0, 3);
  // An empty book type still gives a readable package, so the error comes from converting the type
  // name and not from the XML.
  bad.BookType = "";
  PutPackage(Lib() / "a.hbp", bad);
  PutPackage(Lib() / "b.hbp", Bible(0, 4));
  m.Load(std::make_shared<TLibraryBuilder>(ui_), 0);
  EXPECT_EQ(log, "loading changed");
  EXPECT_NE(m.Books.FindByNumbers(0, 4), nullptr);
  EXPECT_EQ(m.Books.FindByNumbers(0, 3), nullptr);
  ASSERT_EQ(ui_->Boxes.size(), 1u);
  EXPECT_EQ(ui_->Boxes[0].Text, "There was a problem loading the following book:\r\n\r\n" +
                                    (Lib() / "a.hbp").string() +
                                    "\r\n\r\nThe error was: \"\" is not a valid book type");
}

// The folder works with or without its final slash. Dot segments are resolved before comparing, so
// "./x/../b.hbp" becomes "b.hbp". A file outside the folder gets a leading "..", and a path that
// is already relative is returned unchanged.
TEST(LibraryManager, RelativeFileNames) {
  struct Case {
    const char *path, *folder, *want;
  } cases[] = {
      {"/p/Library/a/b.hbp", "/p/Library/", "a/b.hbp"},
      {"/p/Library/a/b.hbp", "/p/Library", "a/b.hbp"},
      {"/p/Other/b.hbp", "/p/Library/", "../Other/b.hbp"},
      {"/p/Library/./x/../b.hbp", "/p/Library/", "b.hbp"},
      {"relative/b.hbp", "/p/Library/", "relative/b.hbp"},
  };
  for (const Case& c : cases) EXPECT_EQ(RelativeFileName(c.path, c.folder), c.want) << c.path;
}

}  // namespace
}  // namespace vm
