// The reader's main window in the real WebKit engine under Xvfb on the book-set sample that the
// build lays out in $VM_BUILD_DIR/dist-set: the World English Bible in two volumes read as one
// book. Typed references open chapters of either volume, the chapter steps cross from one volume
// into the other, and a search finds verses of both and opens a result of the second.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <string>

#include "app/BookReading/SetReaders.h"
#include "app/shell/PageFiles.h"
#include "app/shell/search/wx/SearchBox.h"
#include "app/shell/wx/ImageButtons.h"
#include "common/scripture/BibleUtils.h"
#include "common/util/HtmlText.h"
#include "e2e/ReaderFixture.h"
#include "e2e/ReaderProcess.h"

namespace vm::e2e {
namespace {

// The page file of a chapter page that shows book:chapter:verse.
std::string Page(int book, int chapter, int verse) {
  return "/" + PageFileName(MakeVerseRef(book, chapter, verse));
}

fs::path SetDistDir() { return DistDir().parent_path() / "dist-set"; }

class SetWindowTest : public TReaderWindowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(SetDistDir() / "Library" / "Sets" / "webset.set")) << SetDistDir();
  }
  // The window on a program folder over dist-set with its configuration as the sample ships it
  // (no welcome page: the start location shows at once).
  void OpenOnSet() {
    for (const char* name : {"Data", "Help", "Library"})
      fs::create_directory_symlink(SetDistDir() / name, folder_.Path / name);
    fs::copy_file(SetDistDir() / "vellumark-reader.ini", folder_.Path / "vellumark-reader.ini");
    boxes_ = std::make_shared<TRecordingUIServices>();
    frame_ = new TMainFrame(boxes_);
    frame_->Show();
    frame_->Start((folder_.Path / "vellumark-reader").string());
    ASSERT_TRUE(WaitUntil([&] { return frame_->IsShownOnScreen(); }));
  }
  void Click(TToolbarButton button) { frame_->Button(button)->Click(); }
};

// The set's About page is its own: it tells of the World English Bible in two volumes, not of the
// King James Version the other sample shows.
TEST_F(SetWindowTest, TheSetsAboutPageDescribesTheSet) {
  OpenOnSet();
  const std::string about = Logic().DataDir + Logic().Config.About;
  ASSERT_TRUE(fs::exists(about)) << about;
  const std::string text = ReadFile(about);
  EXPECT_NE(text.find("World English Bible"), std::string::npos);
  EXPECT_NE(text.find("two volumes"), std::string::npos);
  EXPECT_EQ(text.find("King James"), std::string::npos);
}

TEST_F(SetWindowTest, TypedReferencesOpenEitherVolumeAndChapterStepsCrossBetweenThem) {
  OpenOnSet();
  ASSERT_TRUE(WaitForPage(Page(43, 1, 1)));
  ASSERT_NE(dynamic_cast<ISetReader*>(Logic().Reader.get()), nullptr) << "the set reader";
  EXPECT_EQ(frame_->GetTitle(), "Vellumark Reader - World English Bible");

  // John 3 lies in volume 2, Genesis 1 in volume 1.
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage(Page(43, 3, 16)));
  EXPECT_NE(PageText().find("For God so loved the world"), std::string::npos);
  EXPECT_EQ(NavigatorText(), "John 3:16");
  EXPECT_EQ(Logic().ShownBookID, (TBookID{1, 4}));
  {
    const std::vector<int> g = VerseGeometry();
    ASSERT_GT(g[1], g[0]) << "the verse's anchor is on the page";
  }
  TypeReference("gen 1:1");
  ASSERT_TRUE(WaitForPage(Page(1, 1, 1)));
  EXPECT_NE(PageText().find("In the beginning, God"), std::string::npos);
  EXPECT_EQ(NavigatorText(), "Genesis 1:1");
  EXPECT_EQ(Logic().ShownBookID, (TBookID{1, 3}));

  // Next from Malachi 4, the last chapter of volume 1, is Matthew 1; Prev comes back.
  TypeReference("mal 4");
  ASSERT_TRUE(WaitForPage(Page(39, 4, 1)));
  Click(tbNext);
  ASSERT_TRUE(WaitForPage(Page(40, 1, 1)));
  EXPECT_EQ(NavigatorText(), "Matthew 1:1");
  EXPECT_NE(PageText().find("The book of the genealogy of Jesus Christ"), std::string::npos);
  EXPECT_EQ(Logic().ShownBookID, (TBookID{1, 4}));
  Click(tbPrev);
  ASSERT_TRUE(WaitForPage(Page(39, 4, 1)));
  EXPECT_EQ(NavigatorText(), "Malachi 4:1");
  EXPECT_EQ(Logic().ShownBookID, (TBookID{1, 3}));
  EXPECT_TRUE(boxes_->Boxes.empty()) << boxes_->Boxes[0].Text;
}

// Search on the set as on one book: "atoning" is in Leviticus 16:20 (volume 1) and in Romans
// 3:25, 1 John 2:2 and 4:10 and four verses of the deuterocanon (volume 2). A click on a result
// of volume 2 opens its chapter with the word marked and centred; Shift+F3 and F3 step across
// the volume boundary, each chapter marked; Back returns to the results.
TEST_F(SetWindowTest, SearchFindsTheVersesOfBothVolumesAndOpensAResultOfTheSecond) {
  OpenOnSet();
  ASSERT_TRUE(WaitForPage(Page(43, 1, 1)));
  ClickIntoPage();
  wxUIActionSimulator sim;
  sim.Char('f', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == frame_->SearchBox()->QueryBox(); }))
      << "Ctrl+F focuses the search box";
  sim.Text("atoning");
  Pump(50);
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(WaitForPage("search-results-1.html"));
  ASSERT_TRUE(WaitUntil([&] { return PageText().find("8 verses found") != std::string::npos; }))
      << PageText().substr(0, 300);
  EXPECT_EQ(Number("document.querySelectorAll('p.hit').length"), 8);
  EXPECT_EQ(MarkedWords(), 8);  // each excerpt marks its word, in either volume
  for (const char* verse : {"Leviticus 16:20", "Romans 3:25", "1 John 2:2", "2 Maccabees 12:45"})
    EXPECT_NE(PageText().find(verse), std::string::npos) << verse;
  SaveScreenshot(frame_, "set-search-results");

  const TSearchFeature& search = frame_->SearchBox()->Feature();
  auto* set = dynamic_cast<ISetReader*>(Logic().Reader.get());
  ASSERT_NE(set, nullptr);
  // The chapter of the result shown has the word marked, and the anchor of the hit, named in
  // its volume's own positions, centred (the marked word itself may follow on the next line).
  auto expectMarked = [&](int hit, TBookID volume) {
    SCOPED_TRACE(hit);
    ASSERT_TRUE(WaitUntil([&] { return MarkedWords() == 1; }));
    EXPECT_EQ(Script("document.querySelector('span.esst').textContent"), "atoning");
    EXPECT_EQ(search.CurrentHit(), hit);
    EXPECT_EQ(Logic().ShownBookID, volume);
    const TSearchWord word = search.Job()->Verses()[static_cast<std::size_t>(hit)].Words.front();
    ExpectCentred("document.getElementsByName('" +
                  HitAnchorName(set->LocalPosition(word.Position), word.WordIndex) + "')[0]");
  };

  // 1 John 2:2, the third result, lies in volume 2.
  ASSERT_NO_FATAL_FAILURE(ClickLink("a[href=\"hvr://search/?hit=2\"]"));
  ASSERT_TRUE(WaitForPage(Page(62, 2, 2)));
  expectMarked(2, {1, 4});
  SaveScreenshot(frame_, "set-search-hit-marked");

  // Shift+F3: Romans 3:25, then across the boundary Leviticus 16:20 in volume 1; F3 crosses
  // back into volume 2.
  ClickIntoPage();
  sim.Char(WXK_F3, wxMOD_SHIFT);
  ASSERT_TRUE(WaitForPage(Page(45, 3, 25)));
  expectMarked(1, {1, 4});
  sim.Char(WXK_F3, wxMOD_SHIFT);
  ASSERT_TRUE(WaitForPage(Page(3, 16, 20)));
  expectMarked(0, {1, 3});
  sim.Char(WXK_F3);
  ASSERT_TRUE(WaitForPage(Page(45, 3, 25)));
  expectMarked(1, {1, 4});
  SaveScreenshot(frame_, "set-search-f3-romans");

  // Back (Alt+Left) returns to the results.
  sim.Char(WXK_LEFT, wxMOD_ALT);
  ASSERT_TRUE(WaitForPage("search-results-1.html"));
  EXPECT_EQ(Number("document.querySelectorAll('p.hit').length"), 8);
  EXPECT_TRUE(boxes_->Boxes.empty()) << boxes_->Boxes[0].Text;
}

// The documented command: dist-set/vellumark-reader, started as it ships, shows its start
// location from the set.
TEST(SetProgram, StartsOnTheSetFromItsOwnFolder) {
  const fs::path exe = SetDistDir() / "vellumark-reader";
  ASSERT_TRUE(fs::exists(exe));
  // In folders of its own: a window another test opened on the same program takes nothing over.
  TReaderProcess run;
  std::string output;
  EXPECT_EQ(run.RunToEnd(exe, {}, {"VM_STARTUP_TRACE=quit"}, output, 30000), 0) << output;
  EXPECT_NE(output.find("vellumark-reader: first chapter complete at "), std::string::npos)
      << output;
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
