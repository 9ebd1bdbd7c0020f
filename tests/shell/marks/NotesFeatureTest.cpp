// Notes in the window through the logic against the fake browser, with the XDG folders in a
// temporary folder: a note written from the key and from the page menu, its marker on the chapter
// page, its pop-up, a click on the marker, an empty note taking it away, Escape.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/shell/marks/Notes.h"
#include "support/Files.h"
#include "support/NoteEditorFakes.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using namespace test;

class NotesFeatureTest : public TShellFixture {
 protected:
  void SetUp() override {
    home_ = MakeTempFolder("vm-notes-");
    if (const char* v = std::getenv("XDG_DATA_HOME")) saved_ = v;
    setenv("XDG_DATA_HOME", home_.c_str(), 1);
    Start(std::string(kStandardIni) + "RememberReader=1\n");
    TFakeBrowser::TPageBuilder pages = browser_->DefaultPage;
    browser_->DefaultPage = [pages](const std::string& url) {
      std::shared_ptr<TFakeDocument> doc = pages(url);
      for (std::int32_t p = 1; p <= 29; ++p)
        if (doc->GetElement("es" + std::to_string(p))) doc->Units[p] = UnitText(p);
      return doc;
    };
    notes_ = std::make_shared<TNotes>(*logic_, editor_, ui_);
    logic_->AddFeature(notes_);
    Drain();
  }
  void TearDown() override {
    if (logic_) logic_->FormDestroy();
    if (saved_)
      setenv("XDG_DATA_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    RemoveFolder(home_);
  }
  std::string File() { return ReadFile(home_ / "vellumark" / "5-12-Test%20Bible.marks"); }
  std::vector<TPageMarker>& Markers() { return browser_->FakeDocument()->Markers; }
  void Point(std::int32_t position) {
    browser_->FakeDocument()->Target = {false, {{position, 3}, {position, 3}}};
  }

  fs::path home_;
  std::optional<std::string> saved_;
  TRecordingEditor editor_;
  std::shared_ptr<TNotes> notes_;
};

TEST_F(NotesFeatureTest, ANoteFromTheKeyIsWrittenMarkedShownInItsPopupAndKeptAcrossPages) {
  Type("jn 3:16");
  EXPECT_TRUE(Markers().empty());
  Point(19);
  ASSERT_TRUE(notes_->EditPointed());
  EXPECT_TRUE(editor_.Open);
  EXPECT_EQ(editor_.Caption, "Note on John 3:16");
  EXPECT_EQ(editor_.Text, "");
  ASSERT_TRUE(notes_->Editing().Save("God's <gift>\n\tfor all"));
  EXPECT_FALSE(editor_.Open);
  EXPECT_NE(File().find("\nJn 3:16\t19.0-19.1\tnote\t0\tverse 16\tGod's <gift>\\n\\tfor all\n"),
            std::string::npos)
      << File();
  // The marker follows the note's last word ("16" ends at offset 9 of "\nverse 16").
  ASSERT_EQ(Markers().size(), 1u);
  EXPECT_EQ(Markers()[0].At, (TPageTextPoint{19, 9}));
  EXPECT_EQ(Markers()[0].Href, "hvr://note/?at=19.0-19.1");

  // Its pop-up: the verse and the note escaped.
  std::string header;
  EXPECT_EQ(notes_->PopupBody(Markers()[0].Href, header),
            "<span class=\"vmnote\">God&#39;s &lt;gift&gt;<br>\tfor all</span>");
  EXPECT_EQ(header, "John 3:16");
  EXPECT_EQ(notes_->PopupBody("hvr://note/?at=20.0-20.1", header), "") << "no note there";
  EXPECT_EQ(notes_->PopupBody("hvr://verse/?ref=Jn3:16", header), "");

  // Another chapter has no marker; back again, it has.
  Type("jn 4:1");
  EXPECT_TRUE(Markers().empty());
  Type("jn 3:1");
  ASSERT_EQ(Markers().size(), 1u);

  // A click on the marker opens the editor with the note's text; an empty note takes it away.
  browser_->Navigate(Markers()[0].Href);
  Drain();
  EXPECT_EQ(browser_->Cancelled.back(), "hvr://note/?at=19.0-19.1");
  EXPECT_TRUE(editor_.Open);
  EXPECT_EQ(editor_.Text, "God's <gift>\n\tfor all");
  notes_->Editing().Save(" \n ");
  EXPECT_EQ(File().find("\tnote\t"), std::string::npos) << File();
  EXPECT_TRUE(Markers().empty());
}

TEST_F(NotesFeatureTest, ThePageMenuOffersANoteOrItsEditAndEscapeChangesNothing) {
  Type("jn 3:16");
  Point(20);
  std::vector<TPageMenuItem> items;
  notes_->AddPageMenuItems({"", "", 10, 10}, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Caption, "Note...\tCtrl+N");
  EXPECT_EQ(browser_->FakeDocument()->TargetPoints.back(), (std::pair(10, 10)));
  items[0].Action();
  notes_->Editing().Save("first");
  items.clear();
  notes_->AddPageMenuItems({"", "", 10, 10}, items);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Caption, "Edit note...\tCtrl+N");
  items[0].Action();
  EXPECT_EQ(editor_.Text, "first");
  notes_->Editing().Cancel();
  EXPECT_NE(File().find("\tnote\t0\tverse 17\tfirst\n"), std::string::npos) << File();

  // Not on a page other than a chapter's, and a marker's link from another page does nothing.
  const std::string href = Markers().at(0).Href;
  logic_->HomeButtonClick();
  Drain();
  items.clear();
  notes_->AddPageMenuItems({"", "", 10, 10}, items);
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(notes_->EditPointed());
  browser_->Navigate(href);
  Drain();
  EXPECT_FALSE(editor_.Open);
}

TEST_F(NotesFeatureTest, WithoutRememberReaderThereAreNoNotes) {
  logic_->FormDestroy();
  logic_.reset();
  browser_ = std::make_shared<TFakeBrowser>();
  Start(kStandardIni);
  TNotes notes(*logic_, editor_, ui_);
  Type("jn 3:16");
  Point(19);
  EXPECT_FALSE(notes.Available());
  EXPECT_FALSE(notes.EditPointed());
  EXPECT_FALSE(fs::exists(home_ / "vellumark"));
}

}  // namespace
}  // namespace vm
