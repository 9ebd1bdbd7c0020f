// What a new user meets in the reader's main window, in the real WebKit engine under Xvfb on the
// sample distribution: the history at start-up, the chapter buttons at the book's ends, an empty
// Enter, a chapter reached by a cross-reference link of the WEB, and the reading place kept
// across resizes and text sizes.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/statline.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "app/shell/search/wx/SearchBox.h"
#include "app/shell/wx/ImageButtons.h"
#include "e2e/ReaderFixture.h"

namespace vm::e2e {
namespace {

class NewUserTest : public TReaderWindowFixture {
 protected:
  void Click(TToolbarButton button) { frame_->Button(button)->Click(); }
  bool Enabled(TToolbarButton button) { return frame_->Button(button)->IsEnabled(); }

  // The real pointer clicks the element `selector` of the page (a user's click).
  void ClickInPage(const std::string& selector) {
    std::istringstream in(Script("(function(){var r=document.querySelector('" + selector +
                                 "').getBoundingClientRect();return Math.round(r.left+r.width/2)+"
                                 "' '+Math.round(r.top+r.height/2);})()"));
    int x = 0, y = 0;
    in >> x >> y;
    wxUIActionSimulator sim;
    sim.MouseMove(View()->ClientToScreen(wxPoint(x, y)));
    Pump(50);
    sim.MouseClick();
    Pump(200);  // the click lands before whatever the test does next
  }

  // The number of the verse that holds the view's middle row (the last whose number starts at or
  // above it), and how far below the row its number starts, in pixels.
  std::pair<std::string, int> MiddleVerse() {
    std::istringstream in(
        Script("(function(){var m=innerHeight/2,best=null;document.querySelectorAll('.versenum')"
               ".forEach(function(e){if(e.getBoundingClientRect().top<=m+0.5)best=e;});"
               "return best?best.getAttribute('data-n')+' '+"
               "Math.round(best.getBoundingClientRect().top-m):'none 0';})()"));
    std::pair<std::string, int> middle;
    in >> middle.first >> middle.second;
    return middle;
  }
};

TEST_F(NewUserTest, BackIsOffOnTheWelcomePageAfterStartUp) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  Pump(200);  // the command states follow the load
  EXPECT_FALSE(Enabled(tbBack)) << "the start-up about:blank is no page to go back to";
  EXPECT_FALSE(Enabled(tbForward));
  // Neither the button's event nor Backspace in the page leaves the welcome page.
  Logic().BackHistoryButtonClick();
  ClickInPage("body");
  wxUIActionSimulator().Char(WXK_BACK);
  Pump(400);
  EXPECT_TRUE(Url().ends_with("/Data/welcome.html")) << Url();

  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  EXPECT_TRUE(WaitUntil([&] { return Enabled(tbBack); }));
  Click(tbBack);
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  EXPECT_TRUE(WaitUntil([&] { return !Enabled(tbBack) && Enabled(tbForward); }));
}

// The first keys a new user presses go to the page (scrolling it), not into a text box of the
// toolbar that GTK would pick as the window's first focus.
TEST_F(NewUserTest, TheKeyboardFocusStartsInThePage) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  auto* page = static_cast<GtkWidget*>(View()->GetNativeBackend());
  EXPECT_TRUE(WaitUntil([&] {
    return gtk_window_get_focus(GTK_WINDOW(frame_->GetHandle())) == page;
  })) << G_OBJECT_TYPE_NAME(gtk_window_get_focus(GTK_WINDOW(frame_->GetHandle())));
  EXPECT_NE(wxWindow::FindFocus(), frame_->SearchBox()->QueryBox());
}

TEST_F(NewUserTest, PrevAndNextAreOffAtTheEndsOfTheBook) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("gen 1:3");
  ASSERT_TRUE(WaitForPage("/Ge_1.3.html"));
  EXPECT_FALSE(Enabled(tbPrev)) << "Genesis 1 is the first chapter";
  EXPECT_TRUE(Enabled(tbNext));
  EXPECT_TRUE(Enabled(tbParagraph));
  Click(tbNext);
  ASSERT_TRUE(WaitForPage("/Ge_2.1.html"));
  EXPECT_TRUE(Enabled(tbPrev));

  TypeReference("rev 22:21");
  ASSERT_TRUE(WaitForPage("/Rev_22.21.html"));
  EXPECT_TRUE(Enabled(tbPrev));
  EXPECT_FALSE(Enabled(tbNext)) << "Revelation 22 is the last chapter";
  Click(tbPrev);
  ASSERT_TRUE(WaitForPage("/Rev_21.1.html"));
  EXPECT_TRUE(Enabled(tbNext)) << "enabled again once the end is left";
}

TEST_F(NewUserTest, EnterOnAnEmptyNavigatorLeavesThePage) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("");
  Pump(300);
  EXPECT_TRUE(Url().ends_with("/Data/welcome.html")) << Url();
  EXPECT_EQ(PageText().find("wasn't able to understand"), std::string::npos);
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  TypeReference("");
  Pump(300);
  EXPECT_TRUE(Url().ends_with("/Jn_3.16.html")) << Url();
  EXPECT_EQ(PageText().find("wasn't able to understand"), std::string::npos);
}

TEST_F(NewUserTest, ACrossReferenceOfTheWebShowsItsChapterLikeATypedReference) {
  Open({"Caption=", "BookID="}, "BookID=1-2\n");
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("mt 5:3");
  ASSERT_TRUE(WaitForPage("/Mt_5.3.html"));
  // The first cross-reference marker of Matthew 5:3 leads to Isaiah 57:15.
  const std::string link = "a[href*=\"verse.asp\"]";
  ASSERT_NE(Script("document.querySelector('" + link + "').getAttribute('href')").find("57"),
            std::string::npos);
  ClickInPage(link);
  ASSERT_TRUE(WaitForPage("/Isa_57.15.html"));
  Pump(300);
  EXPECT_TRUE(Url().ends_with("/Isa_57.15.html")) << Url();
  for (TToolbarButton b : {tbPrev, tbNext, tbParagraph, tbRedWords}) EXPECT_TRUE(Enabled(b)) << b;
  EXPECT_EQ(frame_->GetTitle(), "Reader by Quenwick - World English Bible");
  EXPECT_EQ(frame_->GetStatusBar()->GetStatusText(), Logic().Config.BibleCopyright);
  EXPECT_EQ(NavigatorText(), "Isaiah 57:15");
}

TEST_F(NewUserTest, TheVerseInTheMiddleStaysAcrossResizesAndTextSizes) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  frame_->SetSize(900, 700);
  Pump(200);
  TypeReference("ps 119:20");
  ASSERT_TRUE(WaitForPage("/Ps_119.20.html"));
  // The reader scrolls a little further into a verse.
  Script("window.scrollBy(0, 7)");
  Pump(200);
  const auto before = MiddleVerse();
  SaveScreenshot(frame_, "resize-900x700");
  frame_->SetSize(600, 500);
  ASSERT_TRUE(WaitUntil([&] { return View()->GetSize().x <= 600; }));
  Pump(500);
  SaveScreenshot(frame_, "resize-600x500");
  EXPECT_EQ(MiddleVerse().first, before.first) << "the verse in the middle after shrinking";
  frame_->Browser().SetTextSize(TEXTSIZE_LARGEST);
  Pump(500);
  EXPECT_EQ(MiddleVerse().first, before.first) << "after the largest text size";
  frame_->Browser().SetTextSize(TEXTSIZE_SMALLEST);
  frame_->SetSize(900, 700);
  Pump(500);
  EXPECT_EQ(MiddleVerse().first, before.first) << "after the smallest text size, wide again";
}

TEST_F(NewUserTest, CopyGivesVerseNumbersAndTheReference) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  wxMenuBar* bar = frame_->GetMenuBar();
  ASSERT_GE(bar->GetMenuCount(), 3u);
  EXPECT_EQ(bar->GetMenuLabelText(0), "File");
  EXPECT_EQ(bar->GetMenuLabelText(1), "Edit");
  EXPECT_EQ(bar->GetMenuLabelText(bar->GetMenuCount() - 1), "Help");
  EXPECT_NE(bar->FindItem(wxID_COPY), nullptr);
  EXPECT_NE(bar->FindItem(wxID_SELECTALL), nullptr);

  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  // The user selects verses 16 and 17 and presses Ctrl+C in the page.
  const std::string from = Logic().Reader->GetPositionAnchorName(Logic().CurrentPosition);
  const std::string to = Logic().Reader->GetPositionAnchorName(Logic().CurrentPosition + 2);
  ClickInPage("body");
  Script("(function(){var r=document.createRange();r.setStartAfter(document.getElementById('" +
         from + "'));r.setEndBefore(document.getElementById('" + to +
         "'));var s=window.getSelection();s.removeAllRanges();s.addRange(r);})()");
  wxUIActionSimulator().Char('C', wxMOD_CONTROL);
  auto clipboardText = []() -> std::string {
    wxClipboardLocker locker;
    wxTextDataObject text;
    if (!locker || !wxTheClipboard->GetData(text)) return std::string();
    return text.GetText().utf8_string();
  };
  ASSERT_TRUE(WaitUntil([&] { return clipboardText().find("(KJV)") != std::string::npos; }))
      << clipboardText();
  const std::string text = clipboardText();
  EXPECT_EQ(text.rfind("16 ", 0), 0u) << text;
  EXPECT_NE(text.find("For God so loved the world"), std::string::npos) << text;
  EXPECT_NE(text.find("17 For God sent not his Son"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nJohn 3:16-17 (KJV)")) << text;
  {
    wxClipboardLocker locker;
    wxHTMLDataObject html;
    ASSERT_TRUE(wxTheClipboard->GetData(html));
    const std::string markup = html.GetHTML().utf8_string();
    EXPECT_NE(markup.find("<sup>16</sup>"), std::string::npos) << markup;
    EXPECT_NE(markup.find("<p>John 3:16-17 (KJV)</p>"), std::string::npos) << markup;
  }

  // Select All then Copy from the Edit menu: the whole chapter, John 3:1-36.
  wxCommandEvent all(wxEVT_MENU, wxID_SELECTALL);
  frame_->ProcessWindowEvent(all);
  Pump(100);
  wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
  frame_->ProcessWindowEvent(copy);
  EXPECT_TRUE(clipboardText().ends_with("John 3:1-36 (KJV)")) << clipboardText();
}

// GTK's own least width for `window`: allocated less, the control is drawn cut off or over its
// neighbour, whatever wx's rectangle says.
int NativeMinWidth(wxWindow* window) {
  int least = 0, natural = 0;
  gtk_widget_get_preferred_width(window->GetHandle(), &least, &natural);
  return least;
}

TEST_F(NewUserTest, NoToolbarButtonIsCutOffDownTo600Pixels) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  const int scale = static_cast<int>(frame_->GetDPIScaleFactor() + 0.5);
  TSearchBox& search = *frame_->SearchBox();
  // A short word and the hint's start are readable in the query box, with the box's padding.
  const int shortWord = search.QueryBox()->GetTextExtent("heaven").x + 16;
  int navigatorAt1000 = 0;
  for (int width : {1280, 1000, 900, 800, 700, 600}) {
    SCOPED_TRACE(width);
    frame_->SetSize(width, 500);
    ASSERT_TRUE(WaitUntil([&] { return frame_->Toolbar()->GetClientSize().x <= width; }));
    Pump(300);
    const int room = frame_->Toolbar()->GetClientSize().x;
    // The rule runs under the whole row, below every control; the navigator's and the search's
    // columns line up, label and box.
    const wxRect rule = frame_->ToolbarRule()->GetRect();
    EXPECT_EQ(rule.x, 0);
    EXPECT_EQ(rule.width, room);
    EXPECT_GE(rule.height, 1);
    for (wxWindow* w : frame_->Toolbar()->GetChildren())
      if (w != frame_->ToolbarRule() && w->IsShown()) {
        EXPECT_LE(w->GetRect().GetBottom(), rule.y) << w->GetLabel() << " reaches the rule";
      }
    EXPECT_EQ(search.Label()->GetRect().y, frame_->NavigatorLabel()->GetRect().y);
    for (wxWindow* box :
         {static_cast<wxWindow*>(search.QueryBox()), static_cast<wxWindow*>(search.RangeBox())}) {
      EXPECT_EQ(box->GetRect().y, frame_->NavigatorBox()->GetRect().y);
      EXPECT_EQ(box->GetRect().height, frame_->NavigatorBox()->GetRect().height);
    }
    auto inside = [&](wxWindow* w) {
      return w->GetRect().x >= 0 && w->GetRect().GetRight() < room;
    };
    const std::vector<TToolbarButton> moved = frame_->OverflowedButtons();
    for (int b = 0; b < tbCount; ++b) {
      TImageButton* button = frame_->Button(static_cast<TToolbarButton>(b));
      const bool inMenu = std::find(moved.begin(), moved.end(), b) != moved.end();
      EXPECT_NE(button->IsShown(), inMenu) << "button " << b << " in the row or in the menu";
      if (button->IsShown()) {
        EXPECT_TRUE(inside(button)) << "button " << b << " cut off";
      }
    }
    EXPECT_TRUE(inside(frame_->NavigatorBox()));
    EXPECT_EQ(frame_->OverflowButton()->IsShown(), !moved.empty());
    if (!moved.empty()) {
      EXPECT_TRUE(inside(frame_->OverflowButton()));
    }
    std::unique_ptr<wxMenu> menu(frame_->CreateOverflowMenu());
    EXPECT_EQ(menu->GetMenuItemCount(), moved.size());

    // The search column: shown whole, never in the menu, its boxes at least GTK's least width.
    for (wxWindow* w :
         {static_cast<wxWindow*>(search.Label()), static_cast<wxWindow*>(search.QueryBox()),
          static_cast<wxWindow*>(search.RangeBox())}) {
      EXPECT_TRUE(w->IsShown());
      EXPECT_TRUE(inside(w)) << w->GetLabel() << " cut off at " << w->GetRect().x << "+"
                             << w->GetSize().x << " of " << room;
      EXPECT_GE(w->GetSize().x, NativeMinWidth(w)) << w->GetLabel() << " squeezed";
    }
    EXPECT_GE(search.QueryBox()->GetSize().x, shortWord);
    // Left to right without overlapping: the row's visible controls, the search label over the
    // query box.
    std::vector<wxWindow*> order;
    for (TToolbarButton b : {tbHome, tbBack, tbForward}) order.push_back(frame_->Button(b));
    order.push_back(frame_->HomeDivider());
    order.push_back(frame_->NavigatorBox());
    for (TToolbarButton b : {tbPrev, tbNext}) order.push_back(frame_->Button(b));
    order.push_back(frame_->NavDivider());
    for (TToolbarButton b : {tbParagraph, tbRedWords, tbStrongs, tbTextSize})
      order.push_back(frame_->Button(b));
    order.push_back(search.QueryBox());
    order.push_back(search.RangeBox());
    order.push_back(frame_->OverflowButton());
    int right = -1;
    for (wxWindow* w : order) {
      if (!w->IsShown()) continue;
      EXPECT_GT(w->GetRect().x, right) << w->GetLabel() << " overlaps the item before it";
      right = w->GetRect().GetRight();
    }
    EXPECT_GE(search.Label()->GetRect().x, search.QueryBox()->GetRect().x);
    EXPECT_LE(search.Label()->GetRect().GetBottom(), search.QueryBox()->GetRect().y);

    if (width == 1000) {
      EXPECT_TRUE(moved.empty()) << "everything fits at 1000 pixels";
      navigatorAt1000 = frame_->NavigatorBox()->GetSize().x;
    }
    if (width == 600) {
      EXPECT_LE(frame_->NavigatorBox()->GetSize().x, navigatorAt1000);
      // Ctrl+F reaches the query box however narrow the window.
      ClickIntoPage();
      ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() != search.QueryBox(); }));
      wxUIActionSimulator().Char('f', wxMOD_CONTROL);
      EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == search.QueryBox(); }))
          << "Ctrl+F focuses the query box";
    }
    if (width == 1280 || width == 1000 || width == 800 || width == 600)
      SaveScreenshot(frame_,
                     "toolbar-" + std::to_string(width) + "-at-" + std::to_string(scale) + "x");
  }
}

TEST_F(NewUserTest, TabReachesTheToolbarButtons) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  ASSERT_TRUE(WaitUntil([&] { return Enabled(tbBack) && Enabled(tbPrev); }));
  // Every control of the row in its order, from the page round to the page again.
  TSearchBox& search = *frame_->SearchBox();
  auto* page = static_cast<GtkWidget*>(View()->GetNativeBackend());
  std::vector<std::pair<std::string, std::function<bool()>>> order;
  auto add = [&](const std::string& name, wxWindow* window) {
    order.push_back({name, [window] { return window->HasFocus(); }});
  };
  for (int b = tbHome; b <= tbForward; ++b)
    if (Enabled(static_cast<TToolbarButton>(b)))
      add(frame_->Button(static_cast<TToolbarButton>(b))->GetCaption().utf8_string(),
          frame_->Button(static_cast<TToolbarButton>(b)));
  add("the navigator", frame_->NavigatorBox()->GetTextCtrl());
  add("the picker's arrow", frame_->NavigatorBox()->Arrow());
  for (int b = tbPrev; b <= tbTextSize; ++b) {
    TImageButton* button = frame_->Button(static_cast<TToolbarButton>(b));
    if (button->IsShown() && button->IsEnabled()) add(button->GetCaption().utf8_string(), button);
  }
  add("the query box", search.QueryBox());
  order.push_back({"the range box", [&] {
                     wxWindow* focus = wxWindow::FindFocus();
                     return focus == search.RangeBox();
                   }});
  if (frame_->OverflowButton()->IsShown()) add("More", frame_->OverflowButton());
  order.push_back(
      {"the page", [&] { return gtk_window_get_focus(GTK_WINDOW(frame_->GetHandle())) == page; }});

  ClickInPage("body");
  ASSERT_TRUE(WaitUntil(order.back().second)) << "the click focuses the page";
  wxUIActionSimulator sim;
  for (const auto& [name, focused] : order) {
    sim.Char(WXK_TAB);
    // The range box's list button takes one Tab of its own.
    if (name == "More" || (name == "the page" && !frame_->OverflowButton()->IsShown())) {
      Pump(200);
      if (!focused()) sim.Char(WXK_TAB);
    }
    ASSERT_TRUE(WaitUntil(focused, 3000)) << "Tab goes on to " << name;
    if (name == "the picker's arrow") SaveScreenshot(frame_->Toolbar(), "focus-arrow");
  }
  // Shift+Tab goes back the same way; Space on the arrow opens the picker.
  frame_->Button(tbPrev)->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return frame_->Button(tbPrev)->HasFocus(); }));
  sim.Char(WXK_TAB, wxMOD_SHIFT);
  ASSERT_TRUE(WaitUntil([&] { return frame_->NavigatorBox()->Arrow()->HasFocus(); }))
      << "Shift+Tab from Prev reaches the picker's arrow";
  sim.Char(WXK_SPACE);
  ASSERT_TRUE(WaitUntil([&] { return frame_->NavigatorBox()->IsDropped(); }));
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !frame_->NavigatorBox()->IsDropped(); }));
  // Tab from the navigator's text reaches Prev through the arrow, and Space there steps on.
  sim.Char('L', wxMOD_CONTROL);
  ASSERT_TRUE(WaitUntil([&] { return frame_->NavigatorBox()->GetTextCtrl()->HasFocus(); }));
  sim.Char(WXK_TAB);
  sim.Char(WXK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return frame_->Button(tbPrev)->HasFocus(); }))
      << "Tab from the navigator reaches Prev";
  SaveScreenshot(frame_, "focus-prev");
  sim.Char(WXK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return frame_->Button(tbNext)->HasFocus(); }));
  sim.Char(WXK_SPACE);
  ASSERT_TRUE(WaitForPage("/Jn_4.1.html"));
  // Shift+Tab goes back through the history buttons before the navigator.
  frame_->Button(tbNext)->SetFocus();
  for (int i = 0; i < 4; ++i) sim.Char(WXK_TAB, wxMOD_SHIFT);
  ASSERT_TRUE(WaitUntil([&] { return frame_->Button(tbBack)->HasFocus(); }));
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));

  // With buttons in the overflow menu, Tab goes from the last button in the row through the
  // search boxes to More, left to right.
  frame_->SetSize(800, 500);
  ASSERT_TRUE(WaitUntil([&] { return frame_->OverflowButton()->IsShown(); }));
  Pump(300);
  TImageButton* last = nullptr;
  for (int b = tbTextSize; b >= tbParagraph && last == nullptr; --b)
    if (frame_->Button(static_cast<TToolbarButton>(b))->IsShown())
      last = frame_->Button(static_cast<TToolbarButton>(b));
  ASSERT_NE(last, nullptr);
  last->SetFocus();
  Pump(100);
  ASSERT_TRUE(last->HasFocus());
  sim.Char(WXK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == search.QueryBox(); }))
      << "Tab from the last button reaches the query box";
  sim.Char(WXK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == search.RangeBox(); }))
      << "then the range box";
  // The range box's list button takes one Tab of its own.
  for (int tab = 0; tab < 2 && !frame_->OverflowButton()->HasFocus(); ++tab) {
    sim.Char(WXK_TAB);
    Pump(100);
  }
  EXPECT_TRUE(WaitUntil([&] { return frame_->OverflowButton()->HasFocus(); })) << "then More";
}

TEST(FrameKeys, WxKeysReachTheWindowsKeyMap) {
  // The key map itself is tested in tests/shell; here the translation of wx's key events.
  struct Case {
    int key, modifiers;
    TFrameCommand command;
  } cases[] = {
      {WXK_LEFT, wxMOD_ALT, fcBack},
      {WXK_NUMPAD_LEFT, wxMOD_ALT, fcBack},
      {WXK_NUMPAD_HOME, wxMOD_ALT, fcHome},
      {WXK_NUMPAD_PAGEDOWN, wxMOD_CONTROL, fcNextChapter},
      {WXK_NUMPAD_ADD, wxMOD_CONTROL, fcTextLarger},
      {WXK_NUMPAD0, wxMOD_CONTROL, fcTextMedium},
      {'x', wxMOD_ALT, fcExit},
      {WXK_F3, wxMOD_SHIFT, fcPrevHit},
      {'Q', wxMOD_CONTROL | wxMOD_META, fcNone},
      {WXK_LEFT, wxMOD_ALT | wxMOD_SHIFT, fcBackList},
      {WXK_HOME, wxMOD_NONE, fcNone},  // the page's own: to the top
  };
  for (const Case& c : cases)
    EXPECT_EQ(WxKeyCommand(c.key, c.modifiers), c.command) << c.key << " " << c.modifiers;

  // The help page names every key of the window, the navigator, the picker and the toolbar.
  const std::string help = ReadFile(DistDir() / "Help" / "index.html");
  for (const char* key : {"Alt+Left",
                          "Alt+Right",
                          "Alt+Home",
                          "Ctrl+Page Up",
                          "Ctrl+Page Down",
                          "Ctrl+L",
                          "Ctrl+C",
                          "Ctrl+A",
                          "Ctrl+Plus",
                          "Ctrl+Minus",
                          "Ctrl+0",
                          "F1",
                          "Ctrl+Q",
                          "Alt+X",
                          "Backspace",
                          "Enter",
                          "Escape",
                          "Alt+Down",
                          "F4",
                          "Home",
                          "End",
                          "Up",
                          "Down",
                          "Left",
                          "Right",
                          "Tab",
                          "Shift+Tab",
                          "Space",
                          "Ctrl+F",
                          "F3",
                          "Shift+F3",
                          "Ctrl+D",
                          "Alt+Shift+Left",
                          "Alt+Shift+Right"})
    EXPECT_NE(help.find(std::string("<b>") + key + "</b>"), std::string::npos) << key;
}

TEST_F(NewUserTest, HomeAndChapterKeysFromThePage) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/Jn_3.16.html"));
  ClickInPage("body");
  wxUIActionSimulator sim;
  sim.Char(WXK_PAGEDOWN, wxMOD_CONTROL);
  ASSERT_TRUE(WaitForPage("/Jn_4.1.html"));
  sim.Char(WXK_PAGEUP, wxMOD_CONTROL);
  ASSERT_TRUE(WaitForPage("/Jn_3.1.html"));
  sim.Char(WXK_HOME, wxMOD_ALT);
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  // On the welcome page the chapter keys do nothing (their buttons are off).
  ClickInPage("body");
  sim.Char(WXK_PAGEDOWN, wxMOD_CONTROL);
  Pump(300);
  EXPECT_TRUE(Url().ends_with("/Data/welcome.html")) << Url();
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
