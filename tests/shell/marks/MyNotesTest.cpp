// The "My notes" page in the window logic against the fake browser: the marks of the book's file
// listed in Bible order, a click on an entry showing its verses, links from other pages refused.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/library/UserFiles.h"
#include "app/shell/marks/MarkAnchors.h"
#include "app/shell/marks/MyNotes.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

using namespace test;

class MyNotesTest : public TShellFixture {
 protected:
  void SetUp() override {
    home_ = MakeTempFolder("vm-notes-");
    if (const char* v = std::getenv("XDG_DATA_HOME")) saved_ = v;
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    Start(std::string(kStandardIni) + "RememberReader=1\n");
    Drain();
    logic_->OpenBook();
    ASSERT_TRUE(logic_->Reader);
  }
  void TearDown() override {
    if (logic_) logic_->FormDestroy();
    if (saved_)
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    RemoveFolder(home_);
  }
  // Writes marks into the book's marks file, as the window or `vellumark marks` does.
  void WriteMarks(const std::vector<TMark>& marks) {
    const TLibraryBook* book = logic_->Library->Books.FindByID(logic_->Config.BookID);
    TMarksFile file(UserDataHome() + UserBookFileStem(book->BookID, book->GetShortName()) +
                    ".marks");
    file.Load();
    for (const TMark& mark : marks) file.Set(mark);
    ASSERT_EQ(file.Save(), "");
  }
  TMark Verses(TVerseRef start, TVerseRef end, const std::string& kind, int colour,
               const std::string& text = "") {
    TReaderMarkedText words(*logic_->Reader);
    TMark mark = MarkVerses(words, {start, end}, colour);
    mark.Kind = kind;
    mark.Text = text;
    return mark;
  }
  std::string Shown() { return ReadFile(browser_->FakeDocument()->Url); }

  std::filesystem::path home_;
  std::optional<std::string> saved_;
};

TEST_F(MyNotesTest, ListsTheBooksMarksInBibleOrderAndOpensTheirVerses) {
  TMark lost = Verses(Ref(65, 1, 1), 0, "highlight", 5);
  lost.Words = "words this edition lacks";
  WriteMarks({Verses(Ref(43, 3, 16), 0, "note", 0, "God <so> loved\nthe world"),
              Verses(Ref(43, 3, 16), 0, "highlight", 2),
              Verses(Ref(18, 1, 1), Ref(18, 1, 2), "note", 4, "Job's first words"), lost});

  features_.MyNotes->Show();
  Drain();
  EXPECT_EQ(CurrentFile(), "my-notes-1.html");
  const std::string page = Shown();
  EXPECT_NE(page.find(": 2 notes and 2 highlights."), std::string::npos) << page;
  const std::size_t job = page.find("<a href=\"hvr://notes/?mark=0\">Job 1:1-2</a>");
  const std::size_t john = page.find("<a href=\"hvr://notes/?mark=1\">John 3:16</a>");
  const std::size_t jude = page.find("<a href=\"hvr://notes/?mark=3\">Jude 1:1</a>");
  EXPECT_NE(job, std::string::npos) << page;
  EXPECT_LT(job, john);
  EXPECT_LT(john, jude);
  EXPECT_NE(page.find("God &lt;so&gt; loved<br>the world"), std::string::npos);
  EXPECT_NE(page.find("Job&#39;s first words"), std::string::npos);
  EXPECT_NE(page.find("no longer found"), std::string::npos);  // kept and listed, not dropped
  EXPECT_EQ(window_.ChapterControls, false);

  // An entry opens its verses, the range highlighted.
  browser_->Navigate("hvr://notes/?mark=0");
  Drain();
  EXPECT_EQ(logic_->Location->Location, Ref(18, 1, 1));
  EXPECT_EQ(logic_->RangeStart, Ref(18, 1, 1));
  EXPECT_EQ(logic_->RangeEnd, Ref(18, 1, 2));
  EXPECT_EQ(CurrentFile().find("my-notes"), std::string::npos);

  // From any other page its links do nothing.
  Type("Jude 1:3");
  const std::size_t loads = browser_->Navigations.size();
  browser_->Navigate("hvr://notes/?mark=1");
  Drain();
  EXPECT_EQ(logic_->Location->Location, Ref(65, 1, 3));
  EXPECT_EQ(browser_->Navigations.size(), loads);
  EXPECT_EQ(browser_->Cancelled.back(), "hvr://notes/?mark=1");
}

TEST_F(MyNotesTest, ABookWithoutMarksSaysSo) {
  features_.MyNotes->Show();
  Drain();
  EXPECT_NE(Shown().find("no notes or highlights yet."), std::string::npos);
}

}  // namespace
}  // namespace vm
