// The place, display options and bookmarks kept between runs ([General] RememberReader), through
// the logic against the fake browser, with the XDG folders in a temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/library/LibraryManagers.h"
#include "app/shell/StandardFeatures.h"
#include "app/shell/display/DisplayOptions.h"
#include "app/shell/memory/Bookmarks.h"
#include "app/shell/memory/ReaderMemory.h"
#include "support/Files.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The added line lands in the section kStandardIni ends with, so that section has to be [General].
const std::string kRemember = std::string(kStandardIni) + "RememberReader=1\n";

// Each test calls Start itself with the ini it needs, after SetUp has moved the XDG folders;
// Restart then plays the next run on the same files.
class ReaderMemoryTest : public TShellFixture {
 protected:
  void SetUp() override {
    home_ = test::MakeTempFolder("vm-memory-");
    // Copied into strings before setenv, which may invalidate what getenv returned. A variable
    // that was not set is left out of saved_, and TearDown then leaves it unset.
    for (const char* name : {"XDG_STATE_HOME", "XDG_DATA_HOME"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    setenv("XDG_STATE_HOME", (home_ / "state").c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  }
  void TearDown() override {
    // Closed while the variables still name the temporary folder, so anything written at exit
    // lands there and not in the user's own folders. A test may have closed the window already, so
    // a second FormDestroy has to be harmless.
    if (logic_) logic_->FormDestroy();
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_DATA_HOME");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    test::RemoveFolder(home_);
  }
  // Closes the window and starts a new one on the same distribution.
  void Restart(bool startReferenceGiven = false) {
    // The old logic goes before browser_, window_ and ui_ are replaced, since it was built on
    // them. The new ui_ starts with no boxes, so later counts cover the new run only. Messages
    // posted by FormCreate stay in the queue for the test to look at before Drain.
    logic_->FormDestroy();
    logic_.reset();
    browser_ = std::make_shared<TFakeBrowser>();
    window_ = TRecordingWindow();
    ui_ = std::make_shared<TRecordingUIServices>();
    ServePageFiles(*browser_);
    logic_ = std::make_unique<TMainWindowLogic>(window_, browser_, ui_, pages_.Access());
    features_ = AddStandardFeatures(*logic_, {ui_});
    logic_->StartReferenceGiven = startReferenceGiven;
    logic_->FormCreate(dist_->ProgramPath);
  }
  // Needs a live logic with its book in the library, as the found book is dereferenced.
  std::string PlacePath() {
    const TLibraryBook* book = logic_->Library->Books.FindByID(logic_->Config.BookID);
    return PlaceFilePath((home_ / "state" / "vellumark").string() + "/", *book);
  }
  // The error code makes a folder that does not exist give an empty list instead of an exception.
  // Folders themselves are not listed.
  std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         it != fs::recursive_directory_iterator(); ++it)
      if (it->is_regular_file()) files.push_back(it->path().filename().string());
    return files;
  }
  fs::path home_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(ReaderMemoryTest, ThePlaceAndTheOptionsComeBackAtTheNextStart) {
  Start(kRemember);
  EXPECT_EQ(logic_->PendingMessages().front().Msg, WM_SHOWINTRO) << "nothing remembered yet";
  Drain();
  Type("jn 3:16-17");  // a typed range is highlighted and kept with the place
  features_.DisplayOptions->ParagraphFormatButtonClick(false);
  features_.DisplayOptions->TextSizeClick(4);
  Drain();
  // The place is written as it changes, not only at exit.
  EXPECT_EQ(
      test::ReadFile(PlacePath()).find("place\tJn 3:16\tJn 3:16\tJn 3:17\n") != std::string::npos,
      true)
      << test::ReadFile(PlacePath());

  Restart();
  ASSERT_EQ(logic_->PendingMessages().size(), 1u);
  EXPECT_EQ(logic_->PendingMessages().front(),
            (TShellMessage{WM_SHOWSCRIPTURE, srRestoredPlace, MakeVerseRef(43, 3, 16)}));
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
  EXPECT_EQ(window_.Box->Text, "John 3:16");
  EXPECT_EQ(logic_->RangeStart, MakeVerseRef(43, 3, 16));
  EXPECT_EQ(logic_->RangeEnd, MakeVerseRef(43, 3, 17));
  EXPECT_FALSE(logic_->ParagraphFormat);
  EXPECT_FALSE(window_.ParagraphPressed);
  EXPECT_TRUE(logic_->RedWords);
  // The fake browser is new, so the 4 can only come from what was stored.
  EXPECT_EQ(browser_->TextSize(), 4);
  EXPECT_TRUE(ui_->Boxes.empty());

  // Home still shows the welcome page; the place stays the one last shown.
  Type("jn 4:2");
  logic_->HomeButtonClick();
  Drain();
  EXPECT_TRUE(CurrentFile() == "welcome.html") << CurrentFile();
  Restart();
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_4.2.html");
  EXPECT_EQ(logic_->RangeStart, 0u) << "a typed single verse has no range";
}

// Scrolled by hand, the page is left at the verse in the middle of the view.
TEST_F(ReaderMemoryTest, ThePlaceOfAPageScrolledByHandIsTheVerseInTheMiddle) {
  Start(kRemember);
  Drain();
  Type("jn 3:2");
  // Anchors stand 40 pixels apart in a view 400 high: scrolled to 400, the middle (200) is at
  // the 16th anchor's top.
  browser_->FakeDocument()->FakeWindow()->ScrollY = 400;
  // The view's middle is at 400 + 200 = 600, and verse 16 stands at 15 * 40 = 600, the first verse
  // being at 0.
  EXPECT_EQ(features_.ReaderMemory->CentredVerse(), MakeVerseRef(43, 3, 16));
  EXPECT_EQ(features_.ReaderMemory->VerseOnShow(), MakeVerseRef(43, 3, 16)) << "3:2 is out of view";
  browser_->FakeDocument()->FireEvent({dekScroll, nullptr, 0});
  Restart();
  EXPECT_EQ(logic_->PendingMessages().front().Ref, MakeVerseRef(43, 3, 16));
  // The last verse of a chapter cannot be centred: while it is in the view it stays the place,
  // although an earlier verse is at the middle.
  Drain();
  Type("jn 3:18");
  // Gives 380, so the view covers 380 to 780. Verse 18, at 680, is inside it, while the middle at
  // 580 falls between verse 15 (560) and verse 16 (600).
  browser_->FakeDocument()->FakeWindow()->ScrollY = 17 * 40 - 300;
  EXPECT_EQ(features_.ReaderMemory->CentredVerse(), MakeVerseRef(43, 3, 15));
  EXPECT_EQ(features_.ReaderMemory->VerseOnShow(), MakeVerseRef(43, 3, 18));
  browser_->FakeDocument()->FireEvent({dekScroll, nullptr, 0});
  Restart();
  EXPECT_EQ(logic_->PendingMessages().front().Ref, MakeVerseRef(43, 3, 18));
  // Without a scroll the place is the verse positioned.
  Drain();
  Type("jn 3:5");
  Restart();
  EXPECT_EQ(logic_->PendingMessages().front().Ref, MakeVerseRef(43, 3, 5));
}

// Back loads a page without a typed reference, and the place has to follow it from Jude to John
// 3:5.
TEST_F(ReaderMemoryTest, AHistoryStepIsThePlaceToo) {
  Start(kRemember);
  Drain();
  Type("jn 3:5");
  Type("jude 1:2");
  logic_->BackHistoryButtonClick();
  Drain();
  ASSERT_EQ(CurrentFile(), "Jn_3.5.html");
  Restart();
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_3.5.html");
}

TEST_F(ReaderMemoryTest, WithoutTheSwitchNothingIsReadOrWritten) {
  Start(std::string(kStandardIni) + "RememberReader=0\n");
  Drain();
  Type("jn 3:16");
  features_.DisplayOptions->TextSizeClick(0);
  // A chapter is on show, so the empty Id comes from the switch and not from a missing page.
  EXPECT_EQ(features_.Bookmarks->Add().Id, "");
  Restart();
  EXPECT_EQ(logic_->PendingMessages().front().Msg, WM_SHOWINTRO);
  Drain();
  Type("jn 3:1");
  EXPECT_EQ(browser_->TextSize(), TEXTSIZE_MEDIUM);
  logic_->FormDestroy();
  EXPECT_TRUE(FilesUnder(home_).empty());
}

TEST_F(ReaderMemoryTest, AStartReferenceOnTheCommandLineWinsOverThePlace) {
  Start(kRemember);
  Drain();
  Type("jn 3:16");
  Restart(/*startReferenceGiven=*/true);
  EXPECT_EQ(logic_->PendingMessages().front().Msg, WM_SHOWINTRO);
}

// RedWords is true by default, so false at the end shows that the run in the middle did not lose
// the stored value.
TEST_F(ReaderMemoryTest, ARunThatNeverOpensTheBookKeepsTheOptions) {
  Start(kRemember);
  Drain();
  Type("jn 3:16");
  features_.DisplayOptions->RedWordsButtonClick(false);
  logic_->HomeButtonClick();
  Drain();
  Restart(/*startReferenceGiven=*/true);  // the welcome page only: the book stays closed
  Drain();
  Restart();
  Drain();
  EXPECT_FALSE(logic_->RedWords);
}

TEST_F(ReaderMemoryTest, ADamagedPlaceFileIsReportedOnceKeptAsideAndTheWelcomePageShows) {
  Start(kRemember);
  Drain();
  Type("jn 3:16");
  // Taken while the logic is alive, as PlacePath reads its library. The window is closed before
  // the damaged text is written, or the exit could overwrite it; the FormDestroy inside Restart
  // then has to leave the file alone.
  const std::string path = PlacePath();
  logic_->FormDestroy();
  const std::string damaged = "vellumark-reader place 1\nplace\tNo Such Book 9:9\t\t\n";
  std::ofstream(path, std::ios::binary) << damaged;
  Restart();
  EXPECT_EQ(logic_->PendingMessages().front().Msg, WM_SHOWINTRO);
  ASSERT_EQ(ui_->Boxes.size(), 1u);
  EXPECT_NE(ui_->Boxes[0].Text.find("was damaged (line 2: a record that is not valid)"),
            std::string::npos)
      << ui_->Boxes[0].Text;
  Drain();
  Type("jn 4:1");
  EXPECT_EQ(ui_->Boxes.size(), 1u);
  bool kept = false;
  // Looked for by content, so the test does not depend on the name of the kept copy. The place
  // file itself was written anew for John 4:1, so a match is the copy.
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
    kept = kept || test::ReadFile(entry.path()) == damaged;
  EXPECT_TRUE(kept);
  Restart();
  EXPECT_EQ(logic_->PendingMessages().front().Ref, MakeVerseRef(43, 4, 1));
}

TEST_F(ReaderMemoryTest, BookmarksAreMadeListedOpenedRenamedMovedAndDeleted) {
  Start(kRemember);
  Drain();
  EXPECT_EQ(features_.Bookmarks->Add().Id, "") << "no chapter page on show";
  Type("jn 3:16");
  const TBookmark verse = features_.Bookmarks->Add();
  ASSERT_NE(verse.Id, "");
  EXPECT_EQ(verse.Name, "John 3:16");
  EXPECT_EQ(verse.Words, "verse 16");
  // A selection from the location of position 5 to that of 7 (John 3:2-4).
  const TBookmark selection = features_.Bookmarks->Add(5, 7);
  EXPECT_EQ(selection.Name, "John 3:2-4");
  EXPECT_EQ(selection.Range, (TBibleRange{MakeVerseRef(43, 3, 2), MakeVerseRef(43, 3, 4)}));
  Type("jn 4:1-3");  // a highlighted range on show
  const TBookmark range = features_.Bookmarks->Add();
  EXPECT_EQ(range.Name, "John 4:1-3");

  Restart();
  std::vector<TBookmark> list = features_.Bookmarks->List();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], verse);
  EXPECT_EQ(BookmarkMenuText(list[1]), "John 3:2-4 - verse 2");

  EXPECT_TRUE(features_.Bookmarks->Rename(selection.Id, "Nicodemus & Jesus"));
  // From verse, selection, range, a move by -2 gives range, verse, selection. A further step up
  // fails at the top, and deleting verse leaves range, selection.
  EXPECT_TRUE(features_.Bookmarks->Move(range.Id, -2));
  EXPECT_FALSE(features_.Bookmarks->Move(range.Id, -1));
  EXPECT_TRUE(features_.Bookmarks->Delete(verse.Id));
  EXPECT_FALSE(features_.Bookmarks->Delete(verse.Id));
  Restart();
  list = features_.Bookmarks->List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Id, range.Id);
  // The & is doubled in the menu text, where a single one would mark an access key.
  EXPECT_EQ(BookmarkMenuText(list[1]), "Nicodemus && Jesus - verse 2");
  EXPECT_TRUE(features_.Bookmarks->Rename(selection.Id, ""));
  EXPECT_EQ(features_.Bookmarks->List()[1].Name, "John 3:2-4");

  EXPECT_TRUE(features_.Bookmarks->Open(range.Id));
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_4.1.html");
  EXPECT_EQ(logic_->RangeStart, MakeVerseRef(43, 4, 1));
  EXPECT_EQ(logic_->RangeEnd, MakeVerseRef(43, 4, 3));
  EXPECT_FALSE(features_.Bookmarks->Open("no such id"));
}

TEST_F(ReaderMemoryTest, TwoWindowsAddingBookmarksKeepBoth) {
  Start(kRemember);
  Drain();
  Type("jn 3:16");
  // A second window on the same book, its bookmarks read before the first adds one.
  TRecordingWindow otherWindow;
  auto otherBrowser = std::make_shared<TFakeBrowser>();
  ServePageFiles(*otherBrowser);
  TMainWindowLogic other(otherWindow, otherBrowser, ui_, pages_.Access());
  const TStandardFeatures otherFeatures = AddStandardFeatures(other, {ui_});
  other.FormCreate(dist_->ProgramPath);
  // Makes the second window read its list while it is still empty, so its later Add would drop the
  // first window's bookmark if it wrote back only what it had read here.
  EXPECT_TRUE(otherFeatures.Bookmarks->List().empty());
  features_.Bookmarks->Add();
  other.PostMessage({WM_SHOWSCRIPTURE, srReference, MakeVerseRef(65, 1, 2)});
  // Type and Drain serve the fixture's own logic, so the second one is pumped by hand; a finished
  // load may post messages, hence the loop until no load is left.
  do {
    other.ProcessPostedMessages();
  } while (otherBrowser->CompleteLoad());
  otherFeatures.Bookmarks->Add();
  other.FormDestroy();
  const std::vector<TBookmark> list = features_.Bookmarks->List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "John 3:16");
  EXPECT_EQ(list[1].Name, "Jude 1:2");
}

TEST(ReaderMemoryFormat, RecordsAreCheckedAndRefsRoundTrip) {
  // Covers both ends of the 66 books, a name that starts with a digit (62, 1 John) and a book
  // number beyond 66.
  for (TVerseRef ref : {MakeVerseRef(1, 1, 1), MakeVerseRef(43, 3, 16), MakeVerseRef(66, 22, 21),
                        MakeVerseRef(62, 1, 9), MakeVerseRef(84, 1, 1)})
    EXPECT_EQ(ParseUserRef(UserRefText(ref)), ref) << UserRefText(ref);
  // A place holds three fields: the verse, then the range's start and end, both empty without a
  // range. A chapter alone or a missing field is refused.
  struct TCase {
    const char* key;
    TUserFields fields;
    bool valid;
  } cases[] = {
      {"place", {"Jn 3:16", "", ""}, true},
      {"place", {"Jn 3:16", "Jn 3:16", "Jn 3:18"}, true},
      {"place", {"Jn 3", "", ""}, false},
      {"place", {"Jn 3:16"}, false},
      {"paragraph", {"1"}, true},
      {"redwords", {"yes"}, false},
      {"textsize", {"4"}, true},
      {"textsize", {"5"}, false},
      {"theme", {"dark"}, true},  // a later program's record is kept
  };
  for (const TCase& c : cases)
    EXPECT_EQ(IsPlaceRecord(c.key, c.fields), c.valid) << c.key << " " << c.fields[0];
  // Runs of blanks and line breaks become one space. Four words cut to 3 get the dots; exactly 3
  // do not.
  EXPECT_EQ(FirstWords("  In the  beginning\nGod  ", 3), "In the beginning...");
  EXPECT_EQ(FirstWords("In the beginning", 3), "In the beginning");
}

}  // namespace
}  // namespace vm
