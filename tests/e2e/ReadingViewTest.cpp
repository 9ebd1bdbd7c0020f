// What the reader sees in the main window, in the real WebKit engine under Xvfb on the sample
// distribution, judged by the painted pixels: a highlighted range is coloured from its first word
// to its last in both layouts and at every text size, and the next verse not at all; a WEB
// cross-reference marker highlights the verse it opens. A copy carries what is seen: a drag from
// a verse number takes the number in, and the copied markup, rendered, shows no hidden Strong's
// number. Display changes keep the verse in the middle of the view at its height, or a
// highlighted range in view, and the passage box names what the page on show is about.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/uiaction.h>

#include <regex>
#include <sstream>
#include <string>

#include "app/shell/MainWindowLogic.h"
#include "app/shell/PageFiles.h"
#include "app/shell/wx/ImageButtons.h"
#include "common/scripture/BibleUtils.h"
#include "e2e/PagePixels.h"
#include "e2e/ReaderFixture.h"

namespace vm::e2e {
namespace {

constexpr std::uint32_t kHighlight = 0xFFFF80;  // the sample's HighlightColor

// How a stretch of rows of the page is painted in the highlight colour.
struct TPaint {
  int Rows = 0;         // rows of the stretch
  int PaintedRows = 0;  // rows with any highlight pixel
  long Pixels = 0;      // highlight pixels in the stretch
  double Share = 0;     // of the painted rows, the mean share of the text column painted
};

std::ostream& operator<<(std::ostream& out, const TPaint& p) {
  return out << p.PaintedRows << " of " << p.Rows << " rows painted, " << p.Pixels
             << " pixels, mean share " << p.Share;
}

class ReadingViewTest : public TReaderWindowFixture {
 protected:
  // The top of verse `n`'s number in document pixels; -1 when the page has none.
  int VerseTop(int n) {
    return Number("(function(){var e=document.querySelector('.versenum[data-n=\"" +
                  std::to_string(n) +
                  "\"]');return e?Math.round(e.getBoundingClientRect().top+scrollY):-1;})()");
  }

  // The text column of the body, in document pixels: [left, right].
  std::pair<int, int> Column() {
    std::istringstream in(
        Script("(function(){var b=document.body,s=getComputedStyle(b),r=b.getBoundingClientRect();"
               "return Math.round(r.left+scrollX+parseFloat(s.paddingLeft))+' '+"
               "Math.round(r.right+scrollX-parseFloat(s.paddingRight));})()"));
    std::pair<int, int> column;
    in >> column.first >> column.second;
    return column;
  }

  TPaint PaintBetween(const TPagePixels& pixels, int top, int bottom) {
    const auto [left, right] = Column();
    TPaint paint;
    double shares = 0;
    for (int y = top; y < bottom; ++y) {
      ++paint.Rows;
      const int count = pixels.CountInRow(y, left - 4, right + 4, kHighlight);
      if (count == 0) continue;
      ++paint.PaintedRows;
      paint.Pixels += count;
      shares += static_cast<double>(count) / (right - left);
    }
    paint.Share = paint.PaintedRows > 0 ? shares / paint.PaintedRows : 0;
    return paint;
  }

  // The view rectangle of verse `n`'s number: [left, top, right, bottom].
  std::vector<int> VerseNumberBox(int n) {
    std::istringstream in(Script("(function(){var r=document.querySelector('.versenum[data-n=\"" +
                                 std::to_string(n) +
                                 "\"]').getBoundingClientRect();return [r.left,r.top,r.right,"
                                 "r.bottom].map(Math.round).join(' ');})()"));
    std::vector<int> box(4);
    for (int& v : box) in >> v;
    return box;
  }

  // Edit > Copy, then the clipboard's plain text and markup.
  std::pair<std::string, std::string> Copy() {
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    frame_->ProcessWindowEvent(copy);
    wxClipboardLocker locker;
    wxTextDataObject text;
    wxHTMLDataObject html;
    if (!locker || !wxTheClipboard->GetData(text) || !wxTheClipboard->GetData(html)) return {};
    return {text.GetText().utf8_string(), html.GetHTML().utf8_string()};
  }

  // The text `html` shows as a page of its own, without the chapter's style sheets (as a word
  // processor shows it pasted).
  std::string Rendered(const std::string& html) {
    frame_->Browser().LoadFromMemory("<html><body>" + html + "</body></html>");
    WaitUntil([&] { return Url() == "about:blank" && frame_->Browser().ReadyState() == 4; });
    Pump(100);
    return PageText();
  }

  TPagePixels Snapshot() {
    return SnapshotPage(View(), Number("document.scrollingElement.scrollWidth"));
  }
  // What the view shows now, from its top-left corner.
  TPagePixels ViewSnapshot() {
    return SnapshotPage(View(), Number("document.scrollingElement.clientWidth"),
                        WEBKIT_SNAPSHOT_REGION_VISIBLE);
  }

  // After a display change has taken effect (`effect` is true), the view shows verses
  // first..last as far as they fit in it, painted: the rows of the view they take are at least
  // nine tenths of the rows they could take, and most of those rows carry highlight pixels.
  void ExpectRangeInView(int first, int last, const std::string& change,
                         const std::string& effect) {
    ASSERT_TRUE(WaitUntil([&] { return Script(effect) == "true"; })) << change;
    int top = 0, bottom = 0, height = 0, rows = 0;
    TPaint seen;
    const bool shown = WaitUntil([&] {
      const int scroll = Number("Math.round(scrollY)");
      height = Number("document.scrollingElement.clientHeight");
      top = VerseTop(first) - scroll;
      bottom = VerseTop(last + 1) - scroll;
      rows = std::min(bottom, height) - std::max(top, 0);
      const TPagePixels view = ViewSnapshot();
      if (view.Empty()) return false;
      seen = PaintBetween(view, std::max(top, 0), std::min(bottom, height));
      return rows * 10 >= std::min(bottom - top, height) * 9 && seen.PaintedRows >= rows * 4 / 10;
    });
    EXPECT_TRUE(shown) << change << ": verses " << first << "-" << last << " take view rows " << top
                       << " to " << bottom << " of " << height << "; the view shows " << seen;
  }

  // Verses first..last of the chapter on show are painted in the highlight colour on most of
  // their rows, over at least `share` of the text column's width on average (most of it for
  // prose; poetry's lines are shorter), and verse last + 1 (up to the verse after it) not at all.
  void ExpectPainted(int first, int last, const std::string& when, double share = 0.5) {
    TPaint range, next;
    const bool painted = WaitUntil([&] {
      const TPagePixels pixels = Snapshot();
      if (pixels.Empty()) return false;
      range = PaintBetween(pixels, VerseTop(first), VerseTop(last + 1));
      next = PaintBetween(pixels, VerseTop(last + 1) + 2, VerseTop(last + 2) - 2);
      return range.PaintedRows >= range.Rows * 4 / 10 && range.Share >= share;
    });
    EXPECT_TRUE(painted) << when << ": verses " << first << "-" << last << ": " << range;
    EXPECT_EQ(next.Pixels, 0) << when << ": verse " << last + 1 << ": " << next;
  }
};

TEST_F(ReadingViewTest, ARangeIsPaintedWholeInBothLayoutsAndAtEveryTextSize) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  // Genesis 1:1-5 in the KJV: most of its words are plain text, outside any element.
  ClickLink("a[href=\"hvr://verse/?Genesis+1:1-5\"]");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(1, 1, 1)))) << Url();
  ExpectPainted(1, 5, "as loaded");
  SaveScreenshot(frame_, "highlight-genesis1");

  frame_->ChooseTextSize(TEXTSIZE_LARGEST);
  ExpectPainted(1, 5, "at the largest text size");
  frame_->ChooseTextSize(TEXTSIZE_SMALLEST);
  ExpectPainted(1, 5, "at the smallest text size");
  frame_->ChooseTextSize(TEXTSIZE_MEDIUM);

  const bool paragraphs = Logic().ParagraphFormat;
  frame_->Button(tbParagraph)->Click();
  ASSERT_TRUE(WaitUntil([&] {
    return Script("getComputedStyle(document.querySelector('.vb')).display") ==
           (paragraphs ? "block" : "none");
  }));
  ExpectPainted(1, 5, paragraphs ? "in verse layout" : "in paragraph layout");
  SaveScreenshot(frame_, "highlight-genesis1-layout");
  // A typed range replaces the highlight; a single place clears it.
  TypeReference("Gen 1:6-7");
  ExpectPainted(6, 7, "Genesis 1:6-7 typed");
  EXPECT_EQ(PaintBetween(Snapshot(), VerseTop(1), VerseTop(6) - 2).Pixels, 0);
  TypeReference("Gen 1:3");
  Pump(300);
  EXPECT_EQ(PaintBetween(Snapshot(), VerseTop(1), VerseTop(8)).Pixels, 0);
  TypeReference("Ps 23:1-3");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(19, 23, 1)))) << Url();
  ExpectPainted(1, 3, "Psalm 23:1-3 typed", 0.3);
}

// Genesis 1:1-5 highlighted and scrolled to the top of the view: a change of layout, text size or
// red words leaves the range where the reader sees it (the verse in the middle of the view, kept
// at its height, lies past the range and would push it out at the top).
TEST_F(ReadingViewTest, DisplayChangesKeepTheHighlightedRangeInView) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  ClickLink("a[href=\"hvr://verse/?Genesis+1:1-5\"]");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(1, 1, 1)))) << Url();
  ExpectRangeInView(1, 5, "as loaded", "true");
  Script("scrollTo(0," + std::to_string(VerseTop(1) - 4) + ")");
  ExpectRangeInView(1, 5, "at the top", "Math.round(scrollY)>0");
  const bool paragraphs = Logic().ParagraphFormat;
  const std::string vb = "getComputedStyle(document.querySelector('.vb')).display";
  frame_->Button(tbParagraph)->Click();
  ExpectRangeInView(1, 5, "the layout", vb + (paragraphs ? "==='block'" : "==='none'"));
  SaveScreenshot(frame_, "range-layout");
  frame_->Button(tbParagraph)->Click();
  ExpectRangeInView(1, 5, "the layout back", vb + (paragraphs ? "==='none'" : "==='block'"));
  const std::string size = "parseFloat(getComputedStyle(document.body).fontSize)";
  const std::string medium = Script(size);
  frame_->ChooseTextSize(TEXTSIZE_LARGEST);
  ExpectRangeInView(1, 5, "the largest text size", size + ">" + medium);
  SaveScreenshot(frame_, "range-largest");
  frame_->ChooseTextSize(TEXTSIZE_SMALLEST);
  ExpectRangeInView(1, 5, "the smallest text size", size + "<" + medium);
  frame_->ChooseTextSize(TEXTSIZE_MEDIUM);
  ExpectRangeInView(1, 5, "the medium text size", size + "===" + medium);
  frame_->Button(tbRedWords)->Click();
  Pump(200);
  ExpectRangeInView(1, 5, "red words", "true");
}

TEST_F(ReadingViewTest, ACrossReferenceMarkerHighlightsItsVerse) {
  ASSERT_NO_FATAL_FAILURE(Open({"BookID=", "Intro="}, "BookID=1-2\nIntro=\n"));
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 1, 1)))) << Url();
  TypeReference("Matthew 5:3");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(40, 5, 3)))) << Url();
  ClickLink("a[href=\"verse.asp?ref=Isaiah+57:15\"]");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(23, 57, 15)))) << Url();
  ExpectPainted(15, 15, "Isaiah 57:15", 0.3);
  SaveScreenshot(frame_, "highlight-web-xref");
}

TEST_F(ReadingViewTest, ACopyCarriesWhatTheReaderSees) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 3, 16)))) << Url();
  Pump(200);
  // The user drags from verse 16's number to the end of verse 17.
  const std::vector<int> from = VerseNumberBox(16);
  std::istringstream end(Script(
      "(function(){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);"
      "w.currentNode=document.querySelector('.versenum[data-n=\"18\"]');var t=w.previousNode();"
      "while(t&&!/\\S/.test(t.data))t=w.previousNode();var r=document.createRange();"
      "var n=t.data.replace(/\\s+$/,'').length;r.setStart(t,n-1);r.setEnd(t,n);"
      "var b=r.getBoundingClientRect();return Math.round(b.right)+' '+"
      "Math.round((b.top+b.bottom)/2);})()"));
  int toX = 0, toY = 0;
  end >> toX >> toY;
  const wxPoint origin = View()->GetScreenPosition();
  wxUIActionSimulator sim;
  sim.MouseMove(origin.x + from[0] + 1, origin.y + (from[1] + from[3]) / 2);
  Pump(50);
  sim.MouseDown();
  Pump(50);
  sim.MouseMove(origin.x + (from[0] + toX) / 2, origin.y + (from[1] + toY) / 2);
  Pump(50);
  sim.MouseMove(origin.x + toX, origin.y + toY);
  Pump(50);
  sim.MouseUp();
  Pump(100);
  const auto [text, html] = Copy();
  EXPECT_EQ(text.rfind("16 \xC2\xB6 For God so loved the world", 0), 0u) << text;
  EXPECT_TRUE(text.ends_with("\nJohn 3:16-17 (KJV)")) << text;
  EXPECT_EQ(html.find("H25"), std::string::npos) << html;
  EXPECT_EQ(html.find("data-vm-paint"), std::string::npos) << html;
  const std::string shown = Rendered(html);
  EXPECT_FALSE(std::regex_search(shown, std::regex("[GH][0-9]+"))) << shown;
  EXPECT_EQ(shown.rfind("16 \xC2\xB6 For God so loved the world", 0), 0u) << shown;
  EXPECT_NE(shown.find("17 For God sent not his Son"), std::string::npos) << shown;
  EXPECT_NE(shown.find("John 3:16-17 (KJV)"), std::string::npos) << shown;

  // With Strong's numbers on show, they are copied as seen.
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 3, 16)))) << Url();
  frame_->Button(tbStrongs)->Click();
  ASSERT_TRUE(WaitUntil([&] {
    return Script(
               "document.querySelector('.esstrongs') ? "
               "getComputedStyle(document.querySelector('.esstrongs')).display : ''") == "inline";
  }));
  const std::string a = Logic().Reader->GetPositionAnchorName(Logic().CurrentPosition);
  Script("(function(){var r=document.createRange();r.setStartAfter(document.getElementById('" + a +
         "'));r.setEnd(document.body,document.body.childNodes.length);var s=getSelection();"
         "s.removeAllRanges();s.addRange(r);})()");
  const auto [strongsText, strongsHtml] = Copy();
  EXPECT_TRUE(std::regex_search(Rendered(strongsHtml), std::regex("<G[0-9]+>"))) << strongsHtml;
}

TEST_F(ReadingViewTest, DisplayChangesKeepTheCentredVerseWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("Matthew 5:20");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(40, 5, 20)))) << Url();
  auto row = [&] { return VerseNumberBox(20)[1]; };
  const int before = row();
  // After each change has taken effect, verse 20 starts where it did, within a line.
  auto expectKept = [&](const std::string& change, const std::string& effect) {
    ASSERT_TRUE(WaitUntil([&] { return Script(effect) == "true"; })) << change;
    const int line = Number("Math.ceil(parseFloat(getComputedStyle(document.body).lineHeight))");
    WaitUntil([&] { return std::abs(row() - before) <= line; }, 3000);
    Pump(200);
    EXPECT_LE(std::abs(row() - before), line)
        << change << ": verse 20 starts at " << row() << ", was at " << before;
  };
  const bool paragraphs = Logic().ParagraphFormat;
  const std::string vb = "getComputedStyle(document.querySelector('.vb')).display";
  frame_->Button(tbParagraph)->Click();
  expectKept("the layout", vb + (paragraphs ? "==='block'" : "==='none'"));
  SaveScreenshot(frame_, "place-layout");
  frame_->Button(tbParagraph)->Click();
  expectKept("the layout back", vb + (paragraphs ? "==='none'" : "==='block'"));
  const std::string size = "parseFloat(getComputedStyle(document.body).fontSize)";
  const std::string medium = Script(size);
  frame_->ChooseTextSize(TEXTSIZE_LARGEST);
  expectKept("the largest text size", size + ">" + medium);
  frame_->ChooseTextSize(TEXTSIZE_SMALLEST);
  expectKept("the smallest text size", size + "<" + medium);
  frame_->ChooseTextSize(TEXTSIZE_MEDIUM);
  expectKept("the medium text size", size + "===" + medium);
  frame_->Button(tbStrongs)->Click();
  expectKept("Strong's numbers",
             "getComputedStyle(document.querySelector('.esstrongs')).display==='inline'");
  SaveScreenshot(frame_, "place-strongs");
}

TEST_F(ReadingViewTest, ThePassageBoxShowsWhatThePageOnShowIsAbout) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
  TypeReference("jn 3:16");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 3, 16)))) << Url();
  TypeReference("Tobit 1:1");  // no book of the KJV
  ASSERT_TRUE(
      WaitUntil([&] { return PageText().find("wasn't able to locate") != std::string::npos; }));
  EXPECT_EQ(NavigatorText(), "Tobit 1:1");
  TypeReference("John 99:1");
  ASSERT_TRUE(
      WaitUntil([&] { return PageText().find("wasn't able to understand") != std::string::npos; }));
  EXPECT_EQ(NavigatorText(), "John 99:1");
  TypeReference("ps 23:1");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(19, 23, 1)))) << Url();
  EXPECT_EQ(NavigatorText(), "Psalms 23:1");
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
