// The reader's main window in the real WebKit engine under Xvfb on the book-set sample that the
// build lays out in $VM_BUILD_DIR/dist-set: the World English Bible in two volumes read as one
// book. Typed references open chapters of either volume, and the chapter steps cross from one
// volume into the other.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/BookReading/SetReaders.h"
#include "app/shell/PageFiles.h"
#include "app/shell/wx/ImageButtons.h"
#include "common/scripture/BibleUtils.h"
#include "e2e/ReaderFixture.h"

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

// The documented command: dist-set/vellumark-reader, started as it ships, shows its start
// location from the set.
TEST(SetProgram, StartsOnTheSetFromItsOwnFolder) {
  TTempFolder temp;
  const fs::path exe = SetDistDir() / "vellumark-reader";
  ASSERT_TRUE(fs::exists(exe));
  const std::string command = "TMPDIR='" + temp.Path.string() +
                              "' VM_STARTUP_TRACE=quit timeout 30 '" + exe.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("vellumark-reader: first chapter complete at "), std::string::npos)
      << output;
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
