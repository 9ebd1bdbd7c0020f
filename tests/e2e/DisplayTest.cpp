// The display options and the publisher's menu in the real WebKit engine under Xvfb, on the
// sample distribution: paragraph and verse layout swapped in place, the words of Jesus recoloured
// over the page's own rule, the text size menu and keys, and the Links menu with an entry that
// opens a window of its own.
#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/statline.h>
#include <wx/uiaction.h>
#include <wx/webview.h>
#include <wx/wx.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>

#include "app/shell/display/DisplayOptions.h"
#include "app/shell/wx/ImageButtons.h"
#include "app/shell/wx/MainFrame.h"
#include "e2e/ReaderFixture.h"

namespace vm::e2e {
namespace {

// The words of Jesus in John 3 (verses 10-21) and John 4 (from verse 7 on).
constexpr const char* kJesusWordsColor =
    "(function(){var s=document.querySelector('span.JesusWords');"
    "return s?getComputedStyle(s).color:'none';})()";
// How the first verse break of the page is laid out: "block" in verse layout, "none" in
// paragraph layout.
constexpr const char* kVerseBreakDisplay =
    "(function(){var b=document.querySelector('.vb');"
    "return b?getComputedStyle(b).display:'none found';})()";
// What the engine makes of the window text colour.
constexpr const char* kWindowTextColor =
    "(function(){var p=document.createElement('span');p.style.color='windowtext';"
    "document.body.appendChild(p);var c=getComputedStyle(p).color;p.remove();return c;})()";
constexpr const char* kRed = "rgb(255, 0, 0)";

class DisplayTest : public TReaderWindowFixture {
 protected:
  void Click(TToolbarButton button) { frame_->Button(button)->Click(); }
  // In the row or, where the row has no room for it, in the overflow menu.
  bool Offered(TToolbarButton button) {
    const std::vector<TToolbarButton> moved = frame_->OverflowedButtons();
    return frame_->Button(button)->IsShown() ||
           std::find(moved.begin(), moved.end(), button) != moved.end();
  }

  // Shows `reference` by typing it and waits for its page file.
  void Show(const std::string& reference, const std::string& file) {
    TypeReference(reference);
    ASSERT_TRUE(WaitForPage(file)) << Url();
  }

  bool WaitForScript(const char* script, const std::string& value) {
    return WaitUntil([&] { return Script(script) == value; });
  }

  // The height of a line of text in the page: it grows with the text size.
  int LineHeight() {
    return std::stoi(
        Script("(function(){var p=document.createElement('span');p.textContent='M';"
               "document.body.appendChild(p);var h=p.getBoundingClientRect().height;p.remove();"
               "return String(Math.round(h));})()"));
  }

  // Selects the entry of `menu` captioned `caption`, as a click on it does.
  void ChooseMenuEntry(wxMenu* menu, const wxString& caption) {
    ASSERT_NE(menu, nullptr);
    const int id = menu->FindItem(caption);
    ASSERT_NE(id, wxNOT_FOUND) << caption;
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(menu);
    frame_->GetEventHandler()->ProcessEvent(event);
  }

  void TearDown() override {
    if (boxes_) {
      EXPECT_TRUE(boxes_->Boxes.empty()) << boxes_->Boxes.front().Text;
    }
    TReaderWindowFixture::TearDown();
  }
};

TEST_F(DisplayTest, LayoutSwapsInPlaceAndTheNextChapterFollows) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  Show("John 3:16", "Jn_3.16.html");
  // The sample's defaults: paragraph layout with the words of Jesus in red.
  EXPECT_TRUE(frame_->Button(tbParagraph)->IsDown());
  EXPECT_TRUE(frame_->Button(tbRedWords)->IsDown());
  EXPECT_TRUE(WaitForScript(kVerseBreakDisplay, "none"));
  EXPECT_EQ(Script(kJesusWordsColor), kRed);
  SaveScreenshot(frame_, "john3-paragraph-red");

  // Paragraph off: one verse per line on the same page, without a history step.
  const std::string page = Url();
  Click(tbParagraph);
  EXPECT_TRUE(WaitForScript(kVerseBreakDisplay, "block"));
  EXPECT_EQ(Url(), page);
  EXPECT_FALSE(Logic().Reader->GetParagraphMode());
  SaveScreenshot(frame_, "john3-verses");
  // Next assembles John 4 in verse layout.
  Click(tbNext);
  ASSERT_TRUE(WaitForPage("Jn_4.1.html"));
  EXPECT_EQ(Script(kVerseBreakDisplay), "block");
  EXPECT_NE(ReadFile(Logic().PageDir + "Jn_4.1.html").find("verse.css"), std::string::npos);
  // Back steps to John 3, and Back once more to the welcome page: the swap added no entry.
  frame_->Button(tbBack)->Click();
  ASSERT_TRUE(WaitForPage("Jn_3.16.html"));
  EXPECT_TRUE(WaitForScript(kVerseBreakDisplay, "block"));
  frame_->Button(tbBack)->Click();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
}

TEST_F(DisplayTest, RedWordsTakeTheWindowTextColourAndWinOverThePagesOwnRule) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  Show("John 3:16", "Jn_3.16.html");
  const std::string windowText = Script(kWindowTextColor);
  ASSERT_NE(windowText, "");
  ASSERT_NE(windowText, kRed);
  Click(tbRedWords);
  EXPECT_TRUE(WaitForScript(kJesusWordsColor, windowText));
  // John 4 is assembled without red words: its own rule sets the plain colour "! important".
  Click(tbNext);
  ASSERT_TRUE(WaitForPage("Jn_4.1.html"));
  EXPECT_NE(ReadFile(Logic().PageDir + "Jn_4.1.html").find("windowtext ! important"),
            std::string::npos);
  EXPECT_EQ(Script(kJesusWordsColor), windowText);
  // Red words on again: the recoloured rules win over it on the page on show.
  Click(tbRedWords);
  EXPECT_TRUE(WaitForScript(kJesusWordsColor, kRed));
  EXPECT_TRUE(Logic().Reader->GetRedLetters());
}

TEST_F(DisplayTest, TextSizeMenuKeysAndWheelHoldForLaterPages) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  Show("John 3:16", "Jn_3.16.html");
  const int medium = LineHeight();
  frame_->UpdateTextSizeMenu();
  wxMenu* menu = frame_->TextSizeMenu();
  EXPECT_TRUE(menu->IsChecked(menu->FindItem("Medium")));
  ChooseMenuEntry(menu, "Largest");
  EXPECT_EQ(frame_->Browser().TextSize(), TEXTSIZE_LARGEST);
  EXPECT_TRUE(WaitUntil([&] { return LineHeight() > medium; }));
  frame_->UpdateTextSizeMenu();
  EXPECT_TRUE(menu->IsChecked(menu->FindItem("Largest")));
  EXPECT_FALSE(menu->IsChecked(menu->FindItem("Medium")));
  SaveScreenshot(frame_, "john3-largest");
  const int largest = LineHeight();
  Click(tbNext);
  ASSERT_TRUE(WaitForPage("Jn_4.1.html"));
  EXPECT_EQ(frame_->Browser().TextSize(), TEXTSIZE_LARGEST);
  EXPECT_EQ(LineHeight(), largest);

  // The keys, pressed with the focus in the page (a click into its left margin puts it there).
  wxUIActionSimulator sim;
  const wxRect pane = View()->GetScreenRect();
  sim.MouseMove(pane.GetLeft() + 4, pane.GetTop() + pane.GetHeight() / 2);
  sim.MouseClick();
  Pump(100);
  sim.Char('0', wxMOD_CONTROL);
  EXPECT_TRUE(WaitUntil([&] { return frame_->Browser().TextSize() == TEXTSIZE_MEDIUM; }));
  sim.Char('=', wxMOD_CONTROL);
  EXPECT_TRUE(WaitUntil([&] { return frame_->Browser().TextSize() == TEXTSIZE_MEDIUM + 1; }));
  sim.Char('-', wxMOD_CONTROL);
  EXPECT_TRUE(WaitUntil([&] { return frame_->Browser().TextSize() == TEXTSIZE_MEDIUM; }));
  // Ctrl with the wheel: half a notch does nothing yet, the other half steps up.
  frame_->PaneZoomWheel(0.5);
  EXPECT_EQ(frame_->Browser().TextSize(), TEXTSIZE_MEDIUM);
  frame_->PaneZoomWheel(0.5);
  EXPECT_EQ(frame_->Browser().TextSize(), TEXTSIZE_MEDIUM + 1);
}

TEST_F(DisplayTest, StrongsToggleShowsTheNumbersOnThePageInPlace) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  EXPECT_FALSE(Offered(tbStrongs));  // no book open yet
  Show("John 3:16", "Jn_3.16.html");
  // The sample's King James Version carries Strong's numbers: the toggle shows, off (in the
  // window's 900 pixels, beside the search box, in the overflow menu).
  ASSERT_TRUE(WaitUntil([&] { return Offered(tbStrongs); }));
  EXPECT_FALSE(frame_->Button(tbStrongs)->IsDown());
  constexpr const char* kShownNumbers =
      "(function(){return String(Array.from(document.querySelectorAll('.esstrongs'))"
      ".filter(function(e){return e.getClientRects().length>0;}).length);})()";
  EXPECT_EQ(Script(kShownNumbers), "0");
  const std::string page = Url();
  Click(tbStrongs);
  ASSERT_TRUE(WaitUntil([&] { return Script(kShownNumbers) != "0"; }));
  EXPECT_EQ(Url(), page);
  EXPECT_TRUE(Logic().Reader->GetShowStrongs());
  SaveScreenshot(frame_, "john3-strongs");
  // The page was assembled again in place: Back still leads to the welcome page.
  frame_->Button(tbBack)->Click();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
}

TEST_F(DisplayTest, PublisherTextsTwoLineLabelsAndTheHiddenRedWordsButton) {
  Open({"Caption=", "HideRedWordsButton="}, "HideRedWordsButton=1\n",
       {{"[ButtonLabels]", "PrevButtonLabel=Previous$chapter\n"},
        {"[ButtonHints]", "NextButton=The chapter after this one\n"},
        {"[TextSizes]", "5=Huge\n"},
        {"[MainMenu]", "File=&Book\n&Help=Never\n"}});
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  Show("John 3:16", "Jn_3.16.html");
  TImageButton* prev = frame_->Button(tbPrev);
  EXPECT_EQ(prev->GetCaption(), "Previous\nchapter");
  EXPECT_EQ(frame_->Button(tbNext)->GetHint(), "The chapter after this one");
  // The two-line label makes its button, both dividers and the toolbar taller.
  EXPECT_GT(prev->GetSize().y, frame_->Button(tbNext)->GetSize().y);
  EXPECT_GE(frame_->HomeDivider()->GetSize().y, prev->GetSize().y);
  EXPECT_GE(frame_->NavDivider()->GetSize().y, prev->GetSize().y);
  EXPECT_GT(frame_->Toolbar()->GetSize().y, prev->GetSize().y);
  EXPECT_NE(frame_->TextSizeMenu()->FindItem("Huge"), wxNOT_FOUND);
  EXPECT_EQ(frame_->TextSizeMenu()->FindItem("Largest"), wxNOT_FOUND);
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuLabelText(0), "Book");
  EXPECT_EQ(frame_->GetMenuBar()->GetMenuLabelText(frame_->GetMenuBar()->GetMenuCount() - 1),
            "Help");
  // Red words hidden: the buttons after it move up into its place.
  EXPECT_FALSE(frame_->Button(tbRedWords)->IsShown());
  const wxRect paragraph = frame_->Button(tbParagraph)->GetRect();
  const wxRect next =
      frame_->Button(frame_->Button(tbStrongs)->IsShown() ? tbStrongs : tbTextSize)->GetRect();
  EXPECT_EQ(next.GetLeft(), paragraph.GetRight() + 1 + 4);
  SaveScreenshot(frame_, "toolbar-customised");
}

TEST_F(DisplayTest, ChapterPagesReadInTheInstalledSerifFaceAtAComfortableMeasure) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  Show("John 3:16", "Jn_3.16.html");
  // The face is installed: text set in it measures unlike the same text in a monospace face.
  EXPECT_NE(Script("(function(){function w(f){var s=document.createElement('span');"
                   "s.style.fontFamily=f;s.textContent='Verily, verily, I say unto thee';"
                   "document.body.appendChild(s);var x=s.getBoundingClientRect().width;"
                   "s.remove();return x;}return String(w('\"Gentium Plus\", monospace')-"
                   "w('monospace'));})()"),
            "0");
  // Characters per line of the page's text, and the text column's distance to both edges.
  auto measure = [&] {
    std::istringstream in(Script(
        "(function(){var b=document.body,cs=getComputedStyle(b);"
        "var width=b.getBoundingClientRect().width-parseFloat(cs.paddingLeft)-"
        "parseFloat(cs.paddingRight);"
        "var s=document.createElement('span');s.textContent=b.innerText.slice(0,2000);"
        "s.style.whiteSpace='nowrap';b.appendChild(s);var per=s.getBoundingClientRect().width/"
        "s.textContent.length;s.remove();var r=b.getBoundingClientRect();"
        "return [Math.round(width/per),Math.round(r.left),"
        "Math.round(document.documentElement.clientWidth-r.right)].join(' ');})()"));
    int chars = 0, left = 0, right = 0;
    in >> chars >> left >> right;
    return std::array<int, 3>{chars, left, right};
  };
  for (const int width : {1400, 900}) {
    frame_->SetSize(width, 700);
    Pump(300);
    const std::array<int, 3> m = measure();
    EXPECT_GE(m[0], 60) << width;
    EXPECT_LE(m[0], 75) << width;
    EXPECT_NEAR(m[1], m[2], 2) << "centred at " << width;
  }
  // A narrow window uses its whole width.
  frame_->SetSize(480, 700);
  Pump(300);
  const std::array<int, 3> narrow = measure();
  EXPECT_LT(narrow[0], 60);
  EXPECT_EQ(narrow[1], 0);
}

TEST_F(DisplayTest, LinksMenuOpensThePlanInThePaneAndAWindowWhoseLinksAreIntercepted) {
  Open({"Caption=Vellumark", "Item3="}, "",
       {{"[CustomMenu]", "Item3=Reading plan window,readingplan.html,plans\n"}});
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  wxMenuBar* bar = frame_->GetMenuBar();
  // File, Edit, Bookmarks (the sample remembers the reader), View, the publisher's menu directly
  // before Help.
  ASSERT_EQ(bar->GetMenuCount(), 6u);
  EXPECT_EQ(bar->GetMenuLabelText(2), "Bookmarks");
  EXPECT_EQ(bar->GetMenuLabelText(3), "View");
  EXPECT_EQ(bar->GetMenuLabelText(4), "Links");
  EXPECT_EQ(bar->GetMenu(4), frame_->CustomMenu());
  EXPECT_EQ(bar->GetMenuLabelText(5), "Help");
  ChooseMenuEntry(frame_->CustomMenu(), "Reading plan");
  ASSERT_TRUE(WaitForPage("/Data/readingplan.html"));

  ChooseMenuEntry(frame_->CustomMenu(), "Reading plan window");
  wxWebView* plan = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (wxWindow* window : wxTopLevelWindows)
      if (window->GetLabel() == "plans" && !window->GetChildren().empty())
        plan = dynamic_cast<wxWebView*>(window->GetChildren().front());
    return plan && plan->GetCurrentURL().EndsWith("/Data/readingplan.html") && !plan->IsBusy();
  }));
  Pump(300);
  // A verse link clicked in that window shows its chapter in the reader's pane.
  wxString rect;
  ASSERT_TRUE(
      plan->RunScript("(function(){var a=document.querySelector('a[href^=\"hvr://verse/\"]');"
                      "var r=a.getBoundingClientRect();return Math.round(r.left+r.width/2)+' '+"
                      "Math.round(r.top+r.height/2);})()",
                      &rect))
      << rect << " " << plan->GetCurrentURL();
  long x = 0, y = 0;
  ASSERT_TRUE(rect.BeforeFirst(' ').ToLong(&x) && rect.AfterFirst(' ').ToLong(&y)) << rect;
  const wxPoint origin = plan->GetScreenPosition();
  wxUIActionSimulator sim;
  sim.MouseMove(origin.x + x, origin.y + y);
  Pump(50);
  sim.MouseClick();
  ASSERT_TRUE(WaitForPage("Lk_2.1.html")) << Url();
  EXPECT_TRUE(plan->GetCurrentURL().EndsWith("/Data/readingplan.html"));
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
