// Highlights from the window through the logic against the fake browser, with the XDG folders in a
// temporary folder: the selection or the unit under the pointer becomes a mark in the file, from
// the keys and from the page menu, and is painted on the chapter pages that hold it; a mark
// another program writes is painted at the next page shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "app/shell/marks/MarkColours.h"
#include "app/shell/marks/MarkPainting.h"
#include "app/shell/marks/UserMarks.h"
#include "app/shell/theme/PageTheme.h"
#include "support/Files.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

namespace fs = std::filesystem;
using namespace test;

const std::string kRemember = std::string(kStandardIni) + "RememberReader=1\n";

class UserMarksTest : public TShellFixture {
 protected:
  // The marks (XDG_DATA_HOME) and what the window remembers, its place and theme
  // (XDG_STATE_HOME), in a folder of the test's own.
  void SetUp() override {
    home_ = test::MakeTempFolder("vm-marks-");
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME"}) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("XDG_DATA_HOME", home_.c_str(), 1);
    setenv("XDG_STATE_HOME", (home_ / "state").c_str(), 1);
  }
  void TearDown() override {
    if (logic_) logic_->FormDestroy();
    const char* names[] = {"XDG_DATA_HOME", "XDG_STATE_HOME"};
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        setenv(names[i], saved_[i]->c_str(), 1);
      else
        unsetenv(names[i]);
    }
    test::RemoveFolder(home_);
  }
  // Starts the window; the fake's chapter pages hold their units' texts.
  void StartWindow(const std::string& ini = kRemember) {
    Start(ini);
    TFakeBrowser::TPageBuilder pages = browser_->DefaultPage;
    browser_->DefaultPage = [pages](const std::string& url) {
      std::shared_ptr<TFakeDocument> doc = pages(url);
      for (std::int32_t p = 1; p <= 29; ++p)
        if (doc->GetElement("es" + std::to_string(p))) doc->Units[p] = UnitText(p);
      return doc;
    };
    Drain();
  }
  TUserMarks& Marks() { return *features_.Marks; }
  std::string File() { return test::ReadFile(home_ / "vellumark" / "5-12-Test%20Bible.marks"); }
  // The mark paints active in the document on show.
  std::vector<TFakeHighlight> Paints() {
    std::vector<TFakeHighlight> paints;
    for (const TFakeHighlight& h : browser_->FakeDocument()->Highlights)
      if (h.Active && !h.Spans.empty()) paints.push_back(h);
    return paints;
  }
  void Select(std::int32_t from, std::int32_t fromOffset, std::int32_t to, std::int32_t toOffset) {
    browser_->FakeDocument()->Target = {true, {{from, fromOffset}, {to, toOffset}}};
  }
  void Point(std::int32_t position) {
    browser_->FakeDocument()->Target = {false, {{position, 3}, {position, 3}}};
  }
  fs::path home_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(UserMarksTest, TheSelectionsWordsGetTheColourOfTheKeyAndArePainted) {
  StartWindow();
  Type("jn 3:16");
  EXPECT_TRUE(Paints().empty());
  // "16" of "\nverse 16" and "verse" of John 3:17.
  Select(19, 7, 20, 6);
  ASSERT_TRUE(Marks().MarkPointed(2));
  EXPECT_NE(File().find("Jn 3:16-17\t19.1-20.0\thighlight\t2\t16 verse\t\n"), std::string::npos)
      << File();
  ASSERT_EQ(Paints().size(), 1u);
  EXPECT_EQ(Paints()[0].Spans, (std::vector<TPageTextSpan>{{{19, 7}, {20, 6}}}));
  EXPECT_EQ(Paints()[0].Color, MarkColourCss(2));
  EXPECT_LT(Paints()[0].Level, 10) << "beneath the highlighted range";
  EXPECT_EQ(browser_->FakeDocument()->TargetPoints.back(), (std::pair(-1, -1)))
      << "keys ask for the pointer's last place";

  // Without a selection, the verse under the pointer; the same words again in another colour
  // are the same mark.
  Point(21);
  ASSERT_TRUE(Marks().MarkPointed(4));
  Select(19, 7, 20, 6);
  ASSERT_TRUE(Marks().MarkPointed(5));
  EXPECT_FALSE(Marks().MarkPointed(5)) << "nothing changes";
  std::vector<TMark> marks = Marks().Marks();
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(FormatMarkLine(marks[0]), "Jn 3:16-17\t19.1-20.0\thighlight\t5\t16 verse\t");
  EXPECT_EQ(FormatMarkLine(marks[1]), "Jn 3:18\t21.0-21.1\thighlight\t4\tverse 18\t");
  EXPECT_EQ(Paints().size(), 2u) << "the page painted again, the old paints cleared";

  // Ctrl+Delete on a word of a mark takes the whole mark off; nothing there, nothing changes.
  Select(20, 1, 20, 3);
  ASSERT_TRUE(Marks().MarkPointed(0));
  EXPECT_FALSE(Marks().MarkPointed(0));
  EXPECT_EQ(File().find("\t19.1-20.0\t"), std::string::npos) << File();
  ASSERT_EQ(Paints().size(), 1u);
  EXPECT_EQ(Paints()[0].Color, MarkColourCss(4));

  // What a page reports is checked: ends on two pages, reversed, or beyond the book mark nothing.
  for (const TPageTextTarget& bad :
       {TPageTextTarget{true, {{19, 0}, {2000000000, 0}}},
        TPageTextTarget{true, {{20, 0}, {19, 0}}}, TPageTextTarget{true, {{3, 0}, {19, 2}}},
        TPageTextTarget{false, {{2000000000, 0}, {0, 0}}}}) {
    browser_->FakeDocument()->Target = bad;
    EXPECT_FALSE(Marks().MarkPointed(1)) << bad.Span.Start.Position << "-" << bad.Span.End.Position;
  }

  // Another chapter page holds none of them; coming back paints them again.
  Type("jn 4:1");
  EXPECT_TRUE(Paints().empty());
  Type("jn 3:1");
  EXPECT_EQ(Paints().size(), 1u);
}

// On dark pages the marks take their dark colours, and a change of theme paints the page's marks
// again in the colours for it at once.
TEST_F(UserMarksTest, MarksTakeTheColoursOfTheTheme) {
  StartWindow();
  Type("jn 3:16");
  Select(19, 7, 20, 6);
  ASSERT_TRUE(Marks().MarkPointed(3));
  ASSERT_EQ(Paints().size(), 1u);
  EXPECT_EQ(Paints()[0].Color, MarkColourCss(3));
  features_.PageTheme->SetChoice(tcDark);
  ASSERT_EQ(Paints().size(), 1u);
  EXPECT_EQ(Paints()[0].Color, MarkColourCss(3, true));
  Type("jn 3:1");
  ASSERT_EQ(Paints().size(), 1u);
  EXPECT_EQ(Paints()[0].Color, MarkColourCss(3, true));
  features_.PageTheme->SetChoice(tcLight);
  ASSERT_EQ(Paints().size(), 1u);
  EXPECT_EQ(Paints()[0].Color, MarkColourCss(3));
}

TEST_F(UserMarksTest, ThePageMenuOffersTheColoursForWhatWasUnderThePointer) {
  StartWindow();
  std::vector<TPageMenuItem> items;
  Marks().AddPageMenuItems({"", "", 40, 50}, items);
  EXPECT_TRUE(items.empty()) << "not on a chapter page";
  Type("jn 3:2");
  Point(6);
  Marks().AddPageMenuItems({"", "", 40, 50}, items);
  EXPECT_EQ(browser_->FakeDocument()->TargetPoints.back(), (std::pair(40, 50)));
  std::vector<std::string> captions;
  for (const TPageMenuItem& item : items) captions.push_back(item.Caption);
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Yellow highlight\tCtrl+1", "Green highlight\tCtrl+2",
                                      "Blue highlight\tCtrl+3", "Pink highlight\tCtrl+4",
                                      "Orange highlight\tCtrl+5", "No highlight\tCtrl+Delete"}));
  // The entry acts on what the menu was asked over, whatever the pointer does meanwhile.
  Point(7);
  items[2].Action();
  EXPECT_NE(File().find("Jn 3:3\t6.0-6.1\thighlight\t3\tverse 3\t\n"), std::string::npos) << File();
  items[5].Action();
  EXPECT_EQ(File().find("\thighlight\t"), std::string::npos) << File();
  // Pointing at nothing offers nothing.
  items.clear();
  Point(-1);
  Marks().AddPageMenuItems({"", "", 1, 1}, items);
  EXPECT_TRUE(items.empty());
}

TEST_F(UserMarksTest, AMarkAnotherProgramWroteIsPaintedAtTheNextPageShown) {
  StartWindow();
  Type("jn 3:2");
  EXPECT_TRUE(Paints().empty());
  TMarksFile other((home_ / "vellumark" / "5-12-Test%20Bible.marks").string());
  other.Load();
  TMark mark;
  mark.Reference = "Jn 3:10";
  mark.Span = {{13, 0}, {13, 1}};
  mark.Colour = 3;
  mark.Words = "verse 10";
  other.Set(mark);
  // A mark whose words the book does not hold in its verses is lost: kept, never painted.
  TMark lost = mark;
  lost.Reference = "Jn 3:11";
  lost.Span = {{14, 0}, {14, 1}};
  lost.Words = "verse 99";
  other.Set(lost);
  ASSERT_EQ(other.Save(), "");
  Type("jn 3:5");  // the same page, only centred
  ASSERT_EQ(Paints().size(), 1u);
  EXPECT_EQ(Paints()[0].Spans, (std::vector<TPageTextSpan>{{{13, 1}, {13, 9}}}));
  EXPECT_EQ(Paints()[0].Color, MarkColourCss(3));
  Type("jn 3:6");
  EXPECT_EQ(Paints().size(), 1u) << "an unchanged file is not painted again";
  // Taking the highlights off the lost mark's verse leaves it in the file.
  Point(14);
  EXPECT_FALSE(Marks().MarkPointed(0));
  Point(15);
  ASSERT_TRUE(Marks().MarkPointed(1));
  EXPECT_NE(File().find(FormatMarkLine(lost)), std::string::npos) << File();
  EXPECT_NE(File().find(FormatMarkLine(mark)), std::string::npos) << File();
}

TEST_F(UserMarksTest, APopUpIsPaintedWithTheMarksOfItsVersesAndItsOldPaintsGo) {
  StartWindow();
  Type("jn 3:2");
  Select(13, 1, 13, 9);  // "verse 10"
  ASSERT_TRUE(Marks().MarkPointed(3));
  std::shared_ptr<TFakeDocument> popup = TFakeDocument::Create("about:blank");
  for (std::int32_t p = 12; p <= 14; ++p) popup->Units[p] = UnitText(p);
  Marks().PaintPopup(*popup, *logic_->Reader, {Ref(43, 3, 9), Ref(43, 3, 11)});
  ASSERT_EQ(popup->Highlights.size(), 1u);
  EXPECT_EQ(popup->Highlights[0].Spans, (std::vector<TPageTextSpan>{{{13, 1}, {13, 9}}}));
  EXPECT_EQ(popup->Highlights[0].Color, MarkColourCss(3));
  // Filled again (another link): the first paint is cleared; verses without marks, no paint.
  Marks().PaintPopup(*popup, *logic_->Reader, {Ref(43, 3, 9), Ref(43, 3, 11)});
  ASSERT_EQ(popup->Highlights.size(), 2u);
  EXPECT_FALSE(popup->Highlights[0].Active);
  EXPECT_TRUE(popup->Highlights[1].Active);
  Marks().PaintPopup(*popup, *logic_->Reader, {Ref(43, 3, 1), Ref(43, 3, 2)});
  EXPECT_EQ(popup->Highlights.size(), 2u);
  EXPECT_FALSE(popup->Highlights[1].Active);
}

TEST_F(UserMarksTest, ANewerFileIsNeverWrittenAndTheUserIsTold) {
  const fs::path path = home_ / "vellumark" / "5-12-Test%20Bible.marks";
  fs::create_directories(path.parent_path());
  const std::string newer = "vellumark-reader marks 9\nwhat a later program writes\n";
  { std::ofstream(path, std::ios::binary) << newer; }
  StartWindow();
  Type("jn 3:2");
  Select(5, 1, 5, 6);
  EXPECT_FALSE(Marks().MarkPointed(1));
  EXPECT_EQ(test::ReadFile(path), newer);
  ASSERT_FALSE(ui_->Boxes.empty());
  EXPECT_NE(ui_->Boxes.back().Text.find("The highlight was not kept"), std::string::npos)
      << ui_->Boxes.back().Text;
}

TEST_F(UserMarksTest, WithoutTheSwitchThereAreNoMarks) {
  StartWindow(std::string(kStandardIni) + "RememberReader=0\n");
  Type("jn 3:2");
  Select(5, 1, 5, 6);
  EXPECT_FALSE(Marks().MarkPointed(1));
  std::vector<TPageMenuItem> items;
  Marks().AddPageMenuItems({"", "", 1, 1}, items);
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(fs::exists(home_ / "vellumark"));
}

}  // namespace
}  // namespace vm
