// What the reader sees in the main window, in the real WebKit engine under Xvfb on the sample
// distribution, judged by the painted pixels: a highlighted range is coloured from its first word
// to its last in both layouts and at every text size, and the next verse not at all; a WEB
// cross-reference marker highlights the verse it opens.
#include <gtest/gtest.h>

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

  TPagePixels Snapshot() {
    return SnapshotPage(View(), Number("document.scrollingElement.scrollWidth"));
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
  // Typing a single place clears the highlight.
  TypeReference("Gen 1:3");
  Pump(300);
  EXPECT_EQ(PaintBetween(Snapshot(), VerseTop(1), VerseTop(8)).Pixels, 0);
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

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
