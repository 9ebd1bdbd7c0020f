// Complete pages: head parts, the reader's head material, hits, style link rewriting, the size
// estimate and the assertions.
#include <gtest/gtest.h>

#include <string>

#include "support/PageBooks.h"
#include "common/util/Assertions.h"

namespace vm::test {
namespace {

// The tests join these pieces into whole expected pages and compare them exactly, so the line ends
// count: the hit style and the book's own part 2 have none.
const char* kBase = "<base href=\"file:///books/\">\r\n";
const char* kParagraphLink =
    "<link rel=\"stylesheet\" href=\"Linked\\paragraph.css\" type=\"text/css\">\r\n";
const char* kHide = "<style>.esHide{display:none}</style>\r\n";
const char* kPlainWords = "<style> .JesusWords {color:windowtext ! important;} </style>\r\n";
const char* kStrongsShown =
    "<style>.esstrongs{color:green ! important; font-size: .9em ! important; font-family: "
    "Courier New ! important; text-decoration:none ! important;} .esstrongs:hover {color:blue ! "
    "important;};</style>\r\n";
const char* kStrongsHidden = "<style>.esstrongs{display:none ! important;}</style>\r\n";
const char* kHitStyle = "<style TYPE=\"text/css\">.esst {color:purple; font-weight:bold}</style>";
const char* kPart2 = "<link rel=\"stylesheet\" href=\"bible.css\">";

// Page 1: units 1 and 2; page 2: unit 3.
TBookWriter TwoPages(std::uint8_t type = btBible, bool compressed = true,
                     std::string part2 = kPart2, std::string part3 = "<body") {
  // The last head part stops before the closing bracket of the body tag, which the page builder
  // adds; this leaves room for more attributes.
  return PagesWriter({{{1, "In the beginning."}, {2, "Without form."}}, {{3, "Light was good."}}},
                     {{1, Ref(1, 1, 1)}, {2, Ref(1, 1, 2)}, {3, Ref(1, 1, 3)}}, type, compressed,
                     part2, part3);
}

std::string Page1Block() {
  return TBookWriter::Anchor(1) + "In the beginning." + TBookWriter::Anchor(2) + "Without form.";
}

// Fixes the options that change the head. Without red letters the page gains kPlainWords, and
// without Strong's numbers a Bible gets kStrongsHidden instead of kStrongsShown; tests that need
// other values set them afterwards.
void PlainOptions(TPagesBook& b) {
  b.State->SetParagraphMode(true);
  b.State->SetRedLetters(false);
  b.State->SetShowStrongs(false);
  b->Settings.BaseTag = kBase;
}

// Returns the text of the assertion, or a marker that no test expects, so that a call that does
// not assert fails the comparison. An exception of another type passes through and fails the test.
std::string AssertionMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const EAssertionFailed& e) {
    return e.Message();
  }
  return "(no assertion)";
}

TEST(GetPage, ParagraphBibleWithoutRedLettersOrStrongs) {
  for (bool compressed : {true, false}) {
    TPagesBook b(TwoPages(btBible, compressed));
    PlainOptions(b);
    std::string expected = std::string("<html><head>") + kBase + kParagraphLink + kHide + kPart2 +
                           "<meta name=x>" + kPlainWords + kStrongsHidden + "</head>\r\n" +
                           "<body>" + Page1Block() + "\r\n</body></html>";
    EXPECT_EQ(b->GetPage(1, "", "<meta name=x>"), expected) << "compressed " << compressed;
    // Page 2 reads its own block after page 1 left another in the cache.
    EXPECT_NE(b->GetPage(2, "", "").find(TBookWriter::Anchor(3) + "Light was good.\r\n</body>"),
              std::string::npos);
  }
}

TEST(GetPage, BookThatIsNotABibleHasNoLayoutLinkAndShowsStrongs) {
  TPagesBook b(TwoPages(btWordIndexed));
  PlainOptions(b);
  b.State->SetRedLetters(true);
  // The options still ask for paragraph layout and hidden Strong's numbers, yet both are ignored
  // for this book type. kPlainWords is absent because red letters are on.
  std::string expected = std::string("<html><head>") + kBase + kHide + kPart2 + kStrongsShown +
                         "</head>\r\n<body>" + Page1Block() + "\r\n</body></html>";
  EXPECT_EQ(b->GetPage(1, "", ""), expected);
}

TEST(GetPage, AbsoluteStyleLinksGetThePrefix) {
  // Of these four links two must change. Tag, attribute names and the stylesheet value match in
  // any case; a stylesheet link without href is left alone, and so is the icon link.
  std::string part2 =
      "<LINK REL=\"StyleSheet\" HREF=\"bible.css\"><link rel=\"stylesheet\" type=\"text/css\">"
      "<link rel=\"icon\" href=\"i.png\"><link rel=\"stylesheet\" href=\"x.css\">";
  TPagesBook b(TwoPages(btBible, true, part2, "<body class=\"b\""));
  PlainOptions(b);
  b.State->SetParagraphMode(false);
  b.State->SetRedLetters(true);
  b.State->SetShowStrongs(true);
  b->Settings.StyleLinkPrefix = "file:///books/";
  b->Settings.AbsoluteStyleLinks = true;
  std::string expected =
      std::string("<html><head>") + kBase +
      "<link rel=\"stylesheet\" href=\"file:///books/Linked\\verse.css\" type=\"text/css\">\r\n" +
      kHide +
      "<LINK REL=\"StyleSheet\" HREF=\"file:///books/bible.css\"><link rel=\"stylesheet\" "
      "type=\"text/css\"><link rel=\"icon\" href=\"i.png\"><link rel=\"stylesheet\" "
      "href=\"file:///books/x.css\">" +
      kStrongsShown + "</head>\r\n<body class=\"b\">" + Page1Block() + "\r\n</body></html>";
  EXPECT_EQ(b->GetPage(1, "", ""), expected);

  // Without AbsoluteStyleLinks only the layout link carries the prefix.
  b->Settings.AbsoluteStyleLinks = false;
  EXPECT_NE(b->GetPage(1, "", "").find(part2), std::string::npos);
}

TEST(GetPage, HitsOnThePageAreMarkedAndAnchored) {
  TPagesBook b(TwoPages());
  PlainOptions(b);
  b.State->SetSearchTermHiLiteOn("<b class=esst>");
  b.State->SetSearchTermHiLiteOff("</b>");
  // The hits come with unit 2 first, while the marks appear in text order. The second number
  // counts words from 0, so word 1 of unit 2 is form; the anchor name joins unit and word as 2x1.
  b.SetHits({Occ(2, 1, 1), Occ(1, 0, 1)});
  std::string body = TBookWriter::Anchor(1) +
                     "<a id=essa name=1x0></a><b class=esst>In</b> the beginning." +
                     TBookWriter::Anchor(2) +
                     "Without <a id=essa name=2x1></a><b class=esst>"
                     "form</b>.";
  std::string expected = std::string("<html><head>") + kBase + kParagraphLink + kHide + kPart2 +
                         kHitStyle + kPlainWords + kStrongsHidden + "</head>\r\n<body>" + body +
                         "\r\n</body></html>";
  EXPECT_EQ(b->GetPage(1, "", ""), expected);

  // Hits across two pages: the page is copied as it is; the hit style stays.
  b.SetHits({Occ(2, 1, 1), Occ(3, 0, 1)});
  std::string page = b->GetPage(1, "", "");
  EXPECT_NE(page.find(std::string(kPart2) + kHitStyle), std::string::npos);
  EXPECT_NE(page.find("<body>" + Page1Block() + "\r\n</body></html>"), std::string::npos);
  // All hits on another page: page 1 is copied as it is.
  b.SetHits({Occ(3, 0, 1)});
  EXPECT_NE(b->GetPage(1, "", "").find("<body>" + Page1Block() + "\r\n"), std::string::npos);
}

TEST(GetPage, WholePageKeepsWhatPrecedesTheFirstAnchor) {
  TBookWriter w;
  w.AddHeadBlock("<html><head>", "", "<body");
  std::string block = "<h2>Genesis 1</h2>" + TBookWriter::Anchor(1) + "In the beginning.";
  w.AddPageBlock(block, 1);
  w.AddVerse(Ref(1, 1, 1), 1);
  TPagesBook b(w);
  b.State->SetSearchTermHiLiteOn("[");
  b.State->SetSearchTermHiLiteOff("]");
  // Words are counted from the unit's anchor, so the heading before it does not shift the count:
  // In is 0, the is 1, beginning is 2.
  b.SetHits({Occ(1, 2, 1)});
  std::string page = b->GetPage(1, "", "");
  EXPECT_NE(page.find("<body><h2>Genesis 1</h2>" + TBookWriter::Anchor(1) +
                      "In the <a id=essa name=1x2></a>[beginning].\r\n</body></html>"),
            std::string::npos)
      << page;
}

TEST(GetPage, BuildPageHeadPutsTheHeadMaterialBeforeTheBody) {
  TPagesBook b(TwoPages(btBible, true, kPart2, "<BODY class=\"b\""));
  PlainOptions(b);
  std::string head;
  b->BuildPageHead(1, "<meta name=x>", head, "onload=\"f()\"");
  // Here the book's part 2 comes before the layout link and the caller's material comes last,
  // unlike in GetPage. The body attribute goes in before the closing bracket.
  EXPECT_EQ(head, std::string("<html><head>") + kBase + kPart2 + kStrongsHidden + kPlainWords +
                      kParagraphLink + kHide + "<meta name=x>" +
                      "<BODY class=\"b\" onload=\"f()\">\r\n");
  b->BuildPageHead(1, "", head, "");
  EXPECT_TRUE(head.ends_with("<BODY class=\"b\">\r\n"));
}

TEST(GetPage, TheSizeEstimateCanBeTooSmallButThePageComesWhole) {
  TPagesBook b(TwoPages());
  PlainOptions(b);
  std::string page = b->GetPage(1, "", "");
  std::int32_t estimate = b->GetPageSize(1, "", "");
  // Without hits the estimate is one byte short of the page and its NUL.
  EXPECT_EQ(estimate, static_cast<std::int32_t>(page.size()));

  // Filled with a marker byte, so that a write into a buffer that turns out too small would show.
  std::string buffer(estimate, '#');
  // Too small a buffer gives the needed size, NUL included, as a negative number; success gives
  // the length without the NUL. For a page of 1000 bytes, a buffer of 1000 gives -1001 and one of
  // 1001 gives 1000.
  EXPECT_EQ(b->GetPage(1, std::span<char>(buffer), "", ""),
            -static_cast<std::int32_t>(page.size() + 1));
  EXPECT_EQ(buffer, std::string(estimate, '#'));  // nothing written
  buffer.assign(page.size() + 1, '#');
  EXPECT_EQ(b->GetPage(1, std::span<char>(buffer), "", ""), static_cast<std::int32_t>(page.size()));
  EXPECT_EQ(buffer, page + '\0');

  // A note mark is not counted at all: far more than the estimate.
  b.State->SetSearchTermHiLiteOn("<b>");
  b.State->SetSearchTermHiLiteOff("</b>");
  b->Settings.NoteImageURL = NoteImageURL("/opt/reader");
  // A third value of 4 yields a note image before the unit's text, where the 1 used elsewhere
  // marks a word.
  b.SetHits({Occ(1, 0, 4), Occ(2, 0, 4)});
  page = b->GetPage(1, "", "");
  EXPECT_GT(page.size() + 1, static_cast<std::size_t>(b->GetPageSize(1, "", "")));
  EXPECT_NE(page.find(TBookWriter::Anchor(2) +
                      "<IMG class=pointer id=VerseHasNotesID alt=2 title=\"Click to view note for "
                      "this verse\" style=\"CURSOR: hand\" "
                      "src=\"file:///opt/reader/images/note.svg\">Without form."),
            std::string::npos)
      << page;
}

TEST(GetPage, SizeEstimateCountsHitsAndTheirMarks) {
  TPagesBook b(TwoPages());
  PlainOptions(b);
  std::string head;
  b->BuildPageHead(1, "", head, "");
  // The estimate adds 8 and 15 to head and block, 23 in all, and the page needs as much: 9 for the
  // closing head tag and its line end, less the 2 that end BuildPageHead's result, plus 16 for the
  // closing tags and the line end before them.
  std::int32_t base = static_cast<std::int32_t>(head.size() + 8 + Page1Block().size());
  EXPECT_EQ(b->GetPageSize(1, "", ""), base + 15);
  b.State->SetSearchTermHiLiteOn("<b>");
  b.State->SetSearchTermHiLiteOff("</b>");
  b.SetHits({Occ(1, 0, 1), Occ(2, 1, 1)});
  // The extra 69 over the 15 above is the length of kHitStyle. Each of the two hits then counts 3
  // for the opening mark, 4 for the closing one and 30 for its anchor, which takes 24 here: 158
  // bytes in all.
  EXPECT_EQ(b->GetPageSize(1, "", ""), base + 84 + 2 * (3 + 30 + 4));
  EXPECT_LE(b->GetPage(1, "", "").size() + 1, static_cast<std::size_t>(b->GetPageSize(1, "", "")));
}

TEST(GetPage, Assertions) {
  // The tag is spelt bodx so that BuildPageHead finds no body tag and asserts.
  TPagesBook b(TwoPages(btBible, true, kPart2, "<bodx"));
  b.SetHits({Occ(1, 0, 1)});
  EXPECT_EQ(AssertionMessage([&] { b->GetPage(0, "", ""); }),
            "A head block was requested for a BlockPage");
  std::string head;
  EXPECT_EQ(AssertionMessage([&] { b->BuildPageHead(1, "", head, ""); }),
            "Missing <body> tag in headbock:1");

  TPagesBook c(TwoPages());
  // Once there are hits, both marks must be set before a size can be computed; the opening one is
  // checked first.
  c.SetHits({Occ(1, 0, 1)});
  EXPECT_EQ(AssertionMessage([&] { c->GetPageSize(1, "", ""); }),
            "Reader.SearchTermHiLiteOn not set");
  c.State->SetSearchTermHiLiteOn("<b>");
  EXPECT_EQ(AssertionMessage([&] { c->GetPageSize(1, "", ""); }),
            "Reader.SearchTermHiLiteOff not set");
}

TEST(GetPage, DamagedHeadBlockOffsetsAreABookReadError) {
  TBookWriter w = TwoPages(btBible, false);
  std::string head(8, '\0');
  head[0] = 50;  // A beyond the block
  head[4] = 50;
  // The stored block is 14 bytes, two 4-byte offsets and the 6 of the html tag, so both offsets of
  // 50 point past its end. The book still opens; the error comes when a page is built.
  w.SetStoredBlock(0, head + "<html>", 14);
  TPagesBook b(w);
  EXPECT_THROW(b->GetPage(1, "", ""), EBookReadError);
}

}  // namespace
}  // namespace vm::test
