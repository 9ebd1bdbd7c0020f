// The dark theme in the real WebKit engine under Xvfb, with the desktop in a dark theme
// (GTK_THEME=Adwaita:dark, set by CTest): the pages' painted pixels, the colours of the words of
// Jesus and of a highlighted range against the page, the toolbar's enabled and disabled icons,
// and the View menu's Light over the desktop.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/wx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "app/shell/StandardFeatures.h"
#include "app/shell/highlights/RangeHighlights.h"
#include "app/shell/memory/wx/BookmarksUi.h"
#include "app/shell/theme/PageTheme.h"
#include "app/shell/wx/ImageButtons.h"
#include "app/shell/wx/MainFrame.h"
#include "app/shell/wx/MainFrameIds.h"
#include "e2e/ReaderFixture.h"
#include "support/ToolRunner.h"

namespace vm::e2e {
namespace {

// The painted pixels of `window` (on screen, as the user sees them).
wxImage Shot(wxWindow* window) {
  window->Refresh();
  window->Update();
  Pump(300);
  wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
  GdkWindow* gdk = gtk_widget_get_window(top->GetHandle());
  const wxPoint at = window->GetScreenPosition() - top->GetScreenPosition();
  const wxSize size = window->GetSize();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, at.x, at.y, size.x, size.y);
  if (shot == nullptr) return wxImage();
  wxImage image(size.x, size.y);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      image.SetRGB(x, y, p[0], p[1], p[2]);
    }
  g_object_unref(shot);
  return image;
}

TRgbColor Pixel(const wxImage& image, int x, int y) {
  return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// The most frequent colour of the image (its background) and the one that stands out most from
// it (its text or strokes), with their contrast.
struct TPaint {
  TRgbColor Background;
  TRgbColor Ink;
  double Contrast = 1;
};

TPaint Paint(const wxImage& image) {
  std::map<std::uint32_t, int> counts;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const TRgbColor c = Pixel(image, x, y);
      ++counts[(c.Red << 16) | (c.Green << 8) | c.Blue];
    }
  TPaint paint;
  if (counts.empty()) return paint;
  const std::uint32_t most =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;
  paint.Background = {std::uint8_t(most >> 16), std::uint8_t(most >> 8), std::uint8_t(most)};
  for (const auto& [packed, n] : counts) {
    const TRgbColor c{std::uint8_t(packed >> 16), std::uint8_t(packed >> 8), std::uint8_t(packed)};
    const double contrast = ContrastRatio(c, paint.Background);
    if (contrast > paint.Contrast) {
      paint.Contrast = contrast;
      paint.Ink = c;
    }
  }
  return paint;
}

// "rgb(255, 158, 152)" -> the colour.
TRgbColor CssRgb(const std::string& text) {
  int r = 0, g = 0, b = 0;
  std::sscanf(text.c_str(), "rgb(%d, %d, %d)", &r, &g, &b);
  return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
}

constexpr const char* kJesusWordsColor =
    "(function(){var s=document.querySelector('span.JesusWords');"
    "return s?getComputedStyle(s).color:'none';})()";
constexpr const char* kBodyColors =
    "(function(){return getComputedStyle(document.documentElement).backgroundColor+'|'+"
    "getComputedStyle(document.body).color;})()";
// The background colour of the range's highlight, as its painted boxes have it.
constexpr const char* kHighlightColor =
    "(function(){for(const d of document.querySelectorAll('[data-vm-paint] div')){"
    "const c=getComputedStyle(d).backgroundColor;"
    "if(c&&c!=='rgba(0, 0, 0, 0)'&&c!=='transparent')return c;}return 'none';})()";

class ThemeTest : public TReaderWindowFixture {
 protected:
  // The pixels of `color` on the pages of `pdf` rendered at 50 dpi (pdftoppm); -1 when they
  // cannot be rendered.
  int PdfPixels(const fs::path& pdf, TRgbColor color) {
    const fs::path pages = folder_.Path / ("pages-" + std::to_string(++renders_));
    fs::create_directory(pages);
    const std::string command =
        "pdftoppm -r 50 -png '" + pdf.string() + "' '" + (pages / "page").string() + "'";
    if (std::system(command.c_str()) != 0) return -1;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(pages)) {
      wxImage image(entry.path().string(), wxBITMAP_TYPE_PNG);
      for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) count += Pixel(image, x, y) == color;
    }
    return count;
  }
  int renders_ = 0;

  void Choose(TThemeChoice choice) {
    wxCommandEvent event(wxEVT_MENU, idThemeFirst + static_cast<int>(choice));
    event.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(event);
  }
  bool WaitForBody(const std::string& colors) {
    return WaitUntil([&] { return Script(kBodyColors) == colors; });
  }
  // The painted page: its background and the ink that stands out most from it.
  TPaint PagePaint() { return Paint(Shot(View())); }
};

const std::string kDarkBody = "rgb(30, 30, 30)|rgb(230, 230, 230)";

TEST_F(ThemeTest, TheDesktopsDarkThemeDarkensEveryPageWithReadableRedWordsAndHighlights) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  EXPECT_EQ(frame_->Features().PageTheme->Choice(), tcSystem);
  EXPECT_TRUE(Logic().DarkPages);
  ASSERT_TRUE(WaitForBody(kDarkBody));
  TPaint welcome = PagePaint();
  SaveScreenshot(frame_, "dark-welcome");
  EXPECT_LT(RelativeLuminance(welcome.Background), 0.05) << CssColor(welcome.Background);
  EXPECT_GT(RelativeLuminance(welcome.Ink), 0.5) << CssColor(welcome.Ink);

  TypeReference("John 3:16-18");
  ASSERT_TRUE(WaitForPage("Jn_3.16.html"));
  ASSERT_TRUE(WaitForBody(kDarkBody));
  const TPaint chapter = PagePaint();
  SaveScreenshot(frame_, "dark-john3");
  EXPECT_EQ(chapter.Background, kDarkBackground) << CssColor(chapter.Background);
  EXPECT_GT(RelativeLuminance(chapter.Ink), 0.5) << CssColor(chapter.Ink);
  EXPECT_GE(chapter.Contrast, 7.0);
  // The words of Jesus and the highlighted range against the page and each other.
  ASSERT_TRUE(WaitUntil([&] { return Script(kJesusWordsColor) == "rgb(255, 158, 152)"; }))
      << Script(kJesusWordsColor);
  EXPECT_GE(ContrastRatio(CssRgb(Script(kJesusWordsColor)), kDarkBackground), 4.5);
  ASSERT_TRUE(WaitUntil([&] { return Script(kHighlightColor) != "none"; }));
  const TRgbColor highlight = CssRgb(Script(kHighlightColor));
  EXPECT_NE(highlight, kDarkBackground);
  EXPECT_GE(ContrastRatio(highlight, kDarkText), 4.5) << Script(kHighlightColor);
  EXPECT_GE(ContrastRatio(highlight, kDarkRedWords), 4.5) << Script(kHighlightColor);
  // And it is painted: a good share of the view shows it.
  const wxImage painted = Shot(View());
  int highlighted = 0;
  for (int y = 0; y < painted.GetHeight(); ++y)
    for (int x = 0; x < painted.GetWidth(); ++x) highlighted += Pixel(painted, x, y) == highlight;
  EXPECT_GT(highlighted, painted.GetWidth() * painted.GetHeight() / 20) << CssColor(highlight);

  // Help and an error page made by the program.
  frame_->Button(tbHome)->Click();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("Hezekiah 3");
  ASSERT_TRUE(WaitUntil([&] { return PageText().find("Hezekiah") != std::string::npos; }));
  EXPECT_TRUE(WaitForBody(kDarkBody));
}

TEST_F(ThemeTest, MyNotesIsDarkAndKeepsItsColourSwatches) {
  // A highlight in colour 2 (green), written by the command line into this test's home.
  const test::TToolRun run = test::RunCommand("'" + test::VellumarkPath() + "' marks --library '" +
                                              (DistDir() / "Library").string() +
                                              "' --book KJV add 'Rom 8:28' --color 2 2>&1");
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_NO_FATAL_FAILURE(Open({}, "RememberReader=1\n"));
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));

  TBookmarksMenu* menu = frame_->BookmarksMenu();
  ASSERT_NE(menu, nullptr);
  wxCommandEvent choose(wxEVT_MENU, TBookmarksMenu::kMyNotesId);
  choose.SetEventObject(menu);
  menu->ProcessEvent(choose);
  ASSERT_TRUE(WaitForPage("my-notes-1.html"));
  ASSERT_TRUE(WaitForBody(kDarkBody));
  // The dark rules clear the elements' backgrounds; the swatch keeps its colour all the same.
  EXPECT_EQ(Script("getComputedStyle(document.querySelector('.swatch')).backgroundColor"),
            "rgb(205, 242, 192)");
  SaveScreenshot(frame_, "dark-my-notes");
  const wxImage shot = Shot(View());
  int green = 0;
  for (int y = 0; y < shot.GetHeight(); ++y)
    for (int x = 0; x < shot.GetWidth(); ++x)
      green += Pixel(shot, x, y) == TRgbColor{205, 242, 192};
  EXPECT_GT(green, 20) << "the swatch painted";
  EXPECT_LT(RelativeLuminance(PagePaint().Background), 0.05);
}

TEST_F(ThemeTest, EnabledAndDisabledIconsAreToldApartOnTheDarkToolbar) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  ASSERT_TRUE(frame_->Button(tbHome)->IsEnabled());
  ASSERT_TRUE(WaitUntil([&] { return !frame_->Button(tbForward)->IsEnabled(); }));
  const TPaint home = Paint(Shot(frame_->Button(tbHome)));
  const TPaint back = Paint(Shot(frame_->Button(tbForward)));
  SaveScreenshot(frame_, "dark-toolbar");
  // The toolbar is dark; the enabled icon is light on it, the disabled one much dimmer.
  EXPECT_LT(RelativeLuminance(home.Background), 0.1) << CssColor(home.Background);
  EXPECT_GE(home.Contrast, 7.0) << CssColor(home.Ink);
  EXPECT_LT(back.Contrast, home.Contrast / 2) << CssColor(back.Ink);
  EXPECT_GT(back.Contrast, 1.3) << CssColor(back.Ink);
}

TEST_F(ThemeTest, LightInTheViewMenuHoldsOverTheDesktopAndIsKept) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("John 3:16-18");
  ASSERT_TRUE(WaitForPage("Jn_3.16.html"));
  ASSERT_TRUE(WaitForBody(kDarkBody));
  ASSERT_TRUE(WaitUntil([&] { return Script(kHighlightColor) != "none"; }));
  EXPECT_NE(Script(kHighlightColor), "rgb(255, 255, 128)");
  Script("document.body.setAttribute('data-test-mark', '1')");  // gone if the page loads again
  Choose(tcLight);
  EXPECT_FALSE(Logic().DarkPages);
  ASSERT_TRUE(WaitUntil([&] { return Script(kBodyColors) != kDarkBody; }));
  // The highlighted range takes the light colour at once, on the same page.
  EXPECT_TRUE(WaitUntil([&] { return Script(kHighlightColor) == "rgb(255, 255, 128)"; }))
      << Script(kHighlightColor);
  EXPECT_EQ(Script("document.body.getAttribute('data-test-mark')"), "1");
  const TPaint light = PagePaint();
  SaveScreenshot(frame_, "light-john3");
  EXPECT_GT(RelativeLuminance(light.Background), 0.7) << CssColor(light.Background);
  EXPECT_EQ(Script(kJesusWordsColor), "rgb(255, 0, 0)");
  // The next run starts light, at the place it was left.
  CloseFrame();
  frame_ = new TMainFrame(boxes_);
  frame_->Show();
  frame_->Start((folder_.Path / "vellumark-reader").string());
  ASSERT_TRUE(WaitForPage("Jn_3.16.html"));
  EXPECT_EQ(frame_->Features().PageTheme->Choice(), tcLight);
  EXPECT_FALSE(Logic().DarkPages);
  wxMenuBar* bar = frame_->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsChecked(idThemeFirst + static_cast<int>(tcLight)));
}

// "Save as PDF" of John 3 in the dark theme: a PDF whose text pdftotext reads, the reference
// above the chapter and the copyright line under it.
TEST_F(ThemeTest, SaveAsPdfWritesTheChapterWithItsReferenceAndCopyright) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("John 3:16-18");
  ASSERT_TRUE(WaitForPage("Jn_3.16.html"));
  const fs::path pdf = folder_.Path / "John 3.pdf";
  bool finished = false, ok = false;
  std::string error;
  ASSERT_TRUE(frame_->PrintPage(pdf.string(), [&](bool good, const std::string& message) {
    finished = true;
    ok = good;
    error = message;
  }));
  ASSERT_TRUE(WaitUntil([&] { return finished; }, 60000));
  ASSERT_TRUE(ok) << error;
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
  // The highlighted range's colour is left off paper, nor does the page's dark background go.
  EXPECT_EQ(PdfPixels(pdf, frame_->Features().RangeHighlights->Color()), 0);
  EXPECT_EQ(PdfPixels(pdf, DarkHighlightColor(frame_->Features().RangeHighlights->Color())), 0);
  EXPECT_LT(PdfPixels(pdf, kDarkBackground), 50) << "the dark background went on paper";
  if (const char* dir = std::getenv("VM_SCREENSHOT_DIR"))
    fs::copy_file(pdf, fs::path(dir) / "john3.pdf", fs::copy_options::overwrite_existing);
  const fs::path text = folder_.Path / "John 3.txt";
  const std::string command = "pdftotext '" + pdf.string() + "' '" + text.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string words = ReadFile(text);
  EXPECT_NE(words.find("John 3"), std::string::npos) << words;
  EXPECT_NE(words.find("For God so loved the world"), std::string::npos) << words;
  EXPECT_NE(words.find("Nicodemus"), std::string::npos) << words;
  EXPECT_NE(words.find(Logic().Config.BibleCopyright), std::string::npos) << words;
  // The range is highlighted again on the screen.
  EXPECT_TRUE(WaitUntil([&] { return Script(kHighlightColor) != "none"; }));

  // Asked for, the range's colour goes on paper: the configured (light) colour behind verses
  // 16-18 wherever the paper's layout puts them, the rest of the chapter as before.
  const fs::path coloured = folder_.Path / "John 3 coloured.pdf";
  finished = false;
  ASSERT_TRUE(frame_->PrintPage(
      coloured.string(),
      [&](bool good, const std::string& message) {
        finished = true;
        ok = good;
        error = message;
      },
      std::nullopt, true));
  ASSERT_TRUE(WaitUntil([&] { return finished; }, 60000));
  ASSERT_TRUE(ok) << error;
  if (const char* dir = std::getenv("VM_SCREENSHOT_DIR"))
    fs::copy_file(coloured, fs::path(dir) / "john3-coloured.pdf",
                  fs::copy_options::overwrite_existing);
  const int colouredPixels = PdfPixels(coloured, frame_->Features().RangeHighlights->Color());
  EXPECT_GT(colouredPixels, 2000);
  EXPECT_LT(colouredPixels, 60000) << "only the range is coloured";
  const fs::path colouredText = folder_.Path / "John 3 coloured.txt";
  ASSERT_EQ(std::system(
                ("pdftotext '" + coloured.string() + "' '" + colouredText.string() + "'").c_str()),
            0);
  const std::string colouredWords = ReadFile(colouredText);
  for (const char* part :
       {"John 3", "Nicodemus", "For God so loved the world", Logic().Config.BibleCopyright.c_str()})
    EXPECT_NE(colouredWords.find(part), std::string::npos) << part << ": " << colouredWords;
  EXPECT_EQ(Script("String(!!document.getElementById('vm-print-selection'))"), "false");
  EXPECT_TRUE(WaitUntil([&] { return Script(kHighlightColor) != "none"; }));
}

// "Save as PDF" of verses 16 and 17 selected in John 3: those verses alone under their
// reference, with the copyright line; the page on the screen as it was.
TEST_F(ThemeTest, SaveAsPdfOfASelectionWritesThoseVersesAlone) {
  Open();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("John 3:16");
  ASSERT_TRUE(WaitForPage("Jn_3.16.html"));
  const std::string from = Logic().Reader->GetPositionAnchorName(Logic().CurrentPosition);
  const std::string to = Logic().Reader->GetPositionAnchorName(Logic().CurrentPosition + 2);
  Script("(function(){var r=document.createRange();r.setStartAfter(document.getElementById('" +
         from + "'));r.setEndBefore(document.getElementById('" + to +
         "'));var s=window.getSelection();s.removeAllRanges();s.addRange(r);})()");
  const std::optional<TMainFrame::TPrintSelection> selection = frame_->PageSelection();
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->Heading, "John 3:16-17");
  const fs::path pdf = folder_.Path / "John 3.16-17.pdf";
  bool finished = false, ok = false;
  std::string error;
  ASSERT_TRUE(frame_->PrintPage(
      pdf.string(),
      [&](bool good, const std::string& message) {
        finished = true;
        ok = good;
        error = message;
      },
      selection));
  ASSERT_TRUE(WaitUntil([&] { return finished; }, 60000));
  ASSERT_TRUE(ok) << error;
  if (const char* dir = std::getenv("VM_SCREENSHOT_DIR"))
    fs::copy_file(pdf, fs::path(dir) / "john3-16-17.pdf", fs::copy_options::overwrite_existing);
  const fs::path text = folder_.Path / "selection.txt";
  const std::string command = "pdftotext '" + pdf.string() + "' '" + text.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // The text with its lines joined: where the paper breaks them is no matter here.
  std::string words = ReadFile(text);
  for (char& c : words)
    if (c == '\n') c = ' ';
  EXPECT_NE(words.find("John 3:16-17"), std::string::npos) << words;
  EXPECT_NE(words.find("For God so loved the world"), std::string::npos) << words;
  EXPECT_NE(words.find("world to condemn the world"), std::string::npos) << words;
  EXPECT_NE(words.find(Logic().Config.BibleCopyright), std::string::npos) << words;
  EXPECT_EQ(words.find("Nicodemus"), std::string::npos) << "verse 1 is not selected: " << words;
  EXPECT_EQ(words.find("condemned already"), std::string::npos) << "nor verse 18: " << words;
  // The copy is gone from the page again, and the page shows as before.
  EXPECT_EQ(Script("String(!!document.getElementById('vm-print-selection') || "
                   "document.documentElement.classList.contains('vm-print-selection'))"),
            "false");
  EXPECT_EQ(Script("getComputedStyle(document.body).display"), "block");
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
