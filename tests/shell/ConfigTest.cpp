// The configuration file, window placement, the error template and page file names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/shell/Config.h"
#include "app/shell/ErrorPages.h"
#include "app/shell/PageFiles.h"
#include "common/util/HtmlText.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

using test::Ref;

// Puts the given lines under [General], so a test names just the keys it needs. The text may open
// further sections of its own, as "[AboutBox]" does below. The default help folder does not exist,
// so HelpContentsVisible stays false unless a test passes a real folder.
TConfigResult Read(const std::string& general, const std::string& helpDir = "/nonexistent/") {
  return ReadConfigFile(TIniFile::FromText("[General]\n" + general), helpDir, kAppTitle,
                        kDesignedWidth, kDesignedHeight);
}

// Bypasses Read so that not even a [General] section is present. The size passed in, 700 by 500,
// is the fallback for Width and Height and has to come back unchanged in Placement.
TEST(ConfigTest, EmptyFileGivesEveryDefault) {
  const TConfigResult r = ReadConfigFile(TIniFile(), "/nonexistent/", kAppTitle, 700, 500);
  const TConfig& c = r.Config;
  EXPECT_EQ(c.Caption, "Reader by Quenwick");
  // An absent book is the pair {0, 0}, which IsValidBookID rejects, so validity has to be asked
  // before the ID is used.
  EXPECT_EQ(c.BookID, (TBookID{0, 0}));
  EXPECT_FALSE(IsValidBookID(c.BookID));
  EXPECT_EQ(c.StartLoc, Ref(1, 1, 1));
  EXPECT_EQ(c.Intro, "");
  EXPECT_EQ(c.About, "");
  EXPECT_EQ(c.Help, "index.html");
  EXPECT_EQ(c.HighlightColor, "FFFF80");
  EXPECT_TRUE(c.RedWordsDefault);
  EXPECT_TRUE(c.ParagraphFormatDefault);
  EXPECT_FALSE(c.HideRedWordsButton);
  EXPECT_EQ(c.AboutBoxWidth, 0);
  EXPECT_EQ(c.AboutBoxHeight, 0);
  EXPECT_EQ(r.Placement.Width, 700);  // the window's current size
  EXPECT_EQ(r.Placement.Height, 500);
  // Unset is kept apart from 0, because 0 is a real screen edge while an unset edge makes
  // PlaceWindow centre the window.
  EXPECT_EQ(r.Placement.Left, kPlacementUnset);
  EXPECT_EQ(r.Placement.Top, kPlacementUnset);
  EXPECT_FALSE(r.Placement.StartMaximized);
  EXPECT_FALSE(r.HelpContentsVisible);
}

// Either "-" or ":" may separate the two numbers. The first may be 0 but the second may not: "0:1"
// is valid, "12:0" is not. Text without numbers and a negative first number give an invalid ID,
// not an error.
TEST(ConfigTest, BookIDForms) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"12-3", true},  {"12:3", true},  {"0:1", true},  {"0:0", false},
               {"-1:5", false}, {"12:0", false}, {"abc", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TBookID id = Read(std::string("BookID=") + c.text + "\n").Config.BookID;
    EXPECT_EQ(IsValidBookID(id), c.valid);
    if (c.valid && std::string(c.text).substr(0, 2) == "12") EXPECT_EQ(id, (TBookID{12, 3}));
  }
}

// The fallback is all or nothing. A known book with a chapter it lacks does not keep the book: Jn
// 22:1 ends at Genesis 1:1, not at the start of John.
TEST(ConfigTest, StartLocationFallsBackToGenesis) {
  struct Case {
    const char* line;
    TVerseRef start;
  } cases[] = {
      {"StartLoc=Jn 3:16\n", Ref(43, 3, 16)},
      {"StartLoc=Xyz 3:16\n", Ref(1, 1, 1)},
      {"StartLoc=\n", Ref(1, 1, 1)},
      {"", Ref(1, 1, 1)},
      {"StartLoc=Jn 22:1\n", Ref(1, 1, 1)},      // John has 21 chapters: no reference
      {"StartLoc=Jn 21:99\n", Ref(43, 21, 99)},  // verses are left to the reader
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Read(c.line).Config.StartLoc, c.start);
  }
}

TEST(ConfigTest, ValuesOfEveryKind) {
  const TConfigResult r = Read(
      "Caption=\nHomeCopyright= (c) Home \nBibleCopyright=\"(c) Bible\"\nIntro=welcome.html\n"
      "About=about.html\nHelp=help.html\nHighlightColor=#80FF80\nWidth=0x300\nHeight=$100\n"
      "Left=12\nTop=x\nStartMaximized=2\nRedWordsDefault=0\nParagraphFormatDefault=0\n"
      "HideRedWordsButton=1\n[AboutBox]\nWidth=600\nHeight=400\n");
  const TConfig& c = r.Config;
  EXPECT_EQ(c.Caption, "");  // present and empty: the window keeps its own caption
  EXPECT_EQ(c.HomeCopyright, "(c) Home");
  EXPECT_EQ(c.BibleCopyright, "(c) Bible");
  EXPECT_EQ(c.Intro, "welcome.html");
  EXPECT_EQ(c.About, "about.html");
  EXPECT_EQ(c.Help, "help.html");
  // The colour is passed on as written, with its "#", while the default "FFFF80" has none, so both
  // forms reach the code that uses it.
  EXPECT_EQ(c.HighlightColor, "#80FF80");
  // Both hexadecimal prefixes are read: 0x300 is 3 * 256 = 768, and $100 is 256.
  EXPECT_EQ(r.Placement.Width, 768);
  EXPECT_EQ(r.Placement.Height, 256);
  EXPECT_EQ(r.Placement.Left, 12);
  EXPECT_EQ(r.Placement.Top, kPlacementUnset);  // not an integer: the default
  // The file says 2, so a switch is not on for 1 alone.
  EXPECT_TRUE(r.Placement.StartMaximized);
  EXPECT_FALSE(c.RedWordsDefault);
  EXPECT_FALSE(c.ParagraphFormatDefault);
  EXPECT_TRUE(c.HideRedWordsButton);
  // [AboutBox] uses the same key names as [General]. 600 and 400 here beside 768 and 256 above
  // show that the sections do not mix.
  EXPECT_EQ(c.AboutBoxWidth, 600);
  EXPECT_EQ(c.AboutBoxHeight, 400);
}

// The folder and the Help value together have to name an existing file. The first case relies on
// the default name, index.html.
TEST(ConfigTest, HelpContentsOnlyWhenTheHelpFileExists) {
  test::TShellDir dir;
  dir.Write("Help/index.html", "<html></html>");
  EXPECT_TRUE(Read("", dir.Path("Help/")).HelpContentsVisible);
  EXPECT_FALSE(Read("Help=missing.html\n", dir.Path("Help/")).HelpContentsVisible);
  EXPECT_FALSE(Read("Help=\n", dir.Path("Help/")).HelpContentsVisible);  // the folder itself
}

// The extension is looked for after the last slash: the dot in "r.d" stays, and a program name
// without an extension gets ".ini" added.
TEST(ConfigTest, ConfigFileIsTheProgramPathWithIni) {
  EXPECT_EQ(ConfigFileName("/opt/r/vellumark-reader"), "/opt/r/vellumark-reader.ini");
  EXPECT_EQ(ConfigFileName("/opt/r.d/reader.bin"), "/opt/r.d/reader.ini");
}

// The size is settled first, cut to the work area or replaced when it is not positive, and the
// position then follows from it. Centring 638 by 482 gives (1920 - 638) / 2 = 641 and (1040 - 482)
// / 2 = 279. One missing edge discards the other too. A given edge is moved until the window fits:
// left 1800 becomes 1920 - 638 = 1282.
TEST(PlaceWindowTest, FitsTheWorkArea) {
  const TScreenRect screen{0, 0, 1920, 1040};
  // The four numbers are edges, not a position and a size: this area is 1216 wide and 994 high. A
  // window of 616 by 494 leaves 600 and 500 to halve, so it is centred at 64 + 300 and 30 + 250.
  const TScreenRect panelLeft{64, 30, 1280, 1024};  // a panel on the left, one at the top
  struct Case {
    const char* name;
    TConfiguredPlacement configured;
    TScreenRect work;
    TScreenRect bounds;
    bool centered;
  } cases[] = {
      {"defaults centred",
       {638, 482, kPlacementUnset, kPlacementUnset},
       screen,
       {641, 279, 641 + 638, 279 + 482},
       true},
      {"left and top", {638, 482, 10, 20}, screen, {10, 20, 648, 502}, false},
      {"left without top", {638, 482, 10, kPlacementUnset}, screen, {641, 279, 1279, 761}, true},
      {"top without left", {638, 482, kPlacementUnset, 5}, screen, {641, 279, 1279, 761}, true},
      {"too wide, top given", {5000, 482, 300, 30}, screen, {0, 30, 1920, 512}, false},
      {"too wide, top absent",
       {5000, 482, 300, kPlacementUnset},
       screen,
       {0, 279, 1920, 761},
       true},
      {"too tall", {638, 2000, 40, 50}, screen, {40, 0, 678, 1040}, false},
      {"too wide for an offset area", {3000, 3000, 1, 1}, panelLeft, {64, 30, 1280, 1024}, false},
      {"centred in an offset area",
       {616, 494, kPlacementUnset, kPlacementUnset},
       panelLeft,
       {364, 280, 980, 774},
       true},
      // Sizes that are no size take the designed one; edges keep the window on the work area.
      {"width -5",
       {-5, 482, kPlacementUnset, kPlacementUnset},
       screen,
       {641, 279, 1279, 761},
       true},
      {"height 0", {638, 0, 10, 20}, screen, {10, 20, 648, 502}, false},
      {"height 99999999", {638, 99999999, 10, 20}, screen, {10, 0, 648, 1040}, false},
      {"left past the right edge", {638, 482, 1800, 20}, screen, {1282, 20, 1920, 502}, false},
      {"left and top far outside",
       {638, 482, -2147483000, 2147483000},
       screen,
       {0, 558, 638, 1040},
       false},
      {"left of an offset area", {616, 494, 0, 0}, panelLeft, {64, 30, 680, 524}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TWindowPlacement p = PlaceWindow(c.configured, c.work);
    EXPECT_EQ(p.Bounds, c.bounds);
    // Centered reports that an edge was missing, even where the window fills the whole width and
    // has no room left to centre in.
    EXPECT_EQ(p.Centered, c.centered);
    EXPECT_FALSE(p.Maximized);
  }
  // Size and position keep the defaults of the struct, so the maximized state does not depend on
  // them.
  TConfiguredPlacement maximized;
  maximized.StartMaximized = true;
  EXPECT_TRUE(PlaceWindow(maximized, screen).Maximized);
}

// Tag names ignore letter case, and anything after the name is dropped. An unknown or empty name
// produces nothing, and a tag that is not closed is copied as text. Produced text is not scanned
// again, so a tag inside the message survives.
TEST(ErrorTemplateTest, TagsAreReplacedOnce) {
  TErrorState state{etConfiguration, etUnknownReference, "<b>msg</b> <#ErrorType>"};
  // Holds the state by reference, so the reset further down changes what the same function
  // produces.
  auto tag = [&](std::string_view name) { return PageProducerHTMLTag(state, name); };
  struct Case {
    const char* text;
    const char* produced;
  } cases[] = {
      {"<h1><#ErrorType></h1>", "<h1>Configuration Error</h1>"},
      {"<#errorseverity>", "Opps, the program has encountered an error."},
      {"<#ErrorMessage width=3 x>", "<b>msg</b> <#ErrorType>"},  // the message stays unchanged
      {"a<#Other>b<#>c", "abc"},
      {"<# ErrorType>", ""},
      {"x <#ErrorType", "x <#ErrorType"},
      {"<p>no tags</p>", "<p>no tags</p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProduceTemplate(c.text, tag), c.produced) << c.text;

  state = {};
  EXPECT_EQ(ProduceTemplate("[<#ErrorType>|<#ErrorSeverity>|<#ErrorMessage>]", tag), "[||]");
  EXPECT_EQ(ErrorTypeText(2), "Unknown Scripture Reference");
  EXPECT_EQ(ErrorSeverityText(1),
            "We're sorry, but the program is unable to continue due to a problem in the way the "
            "program has been configured.");
  EXPECT_EQ(ErrorTypeText(3), "");
}

TEST(ErrorTemplateTest, TypedTextCannotChangeTheMarkup) {
  EXPECT_EQ(HtmlEscape("<script>\"a\" & 'b'</script>"),
            "&lt;script&gt;&quot;a&quot; &amp; &#39;b&#39;&lt;/script&gt;");
  // The template inserts the message as it is, so typed text has to be escaped here. The <b> pair
  // around it is the one piece of markup that remains.
  EXPECT_EQ(UnlocatedReferenceMessage("</b><img src=x>"),
            "The program wasn't able to locate <b>&lt;/b&gt;&lt;img src=x&gt;</b> in this book");
}

// The window learns which verse a page shows from its file name alone, so writing and reading the
// name must be exact inverses. Folders before the name are ignored, with either kind of slash.
TEST(PageFilesTest, NamesRoundTrip) {
  struct Case {
    TVerseRef ref;
    const char* name;
  } cases[] = {
      {Ref(43, 3, 16), "Jn_3.16.html"},
      {Ref(1, 1, 1), "Ge_1.1.html"},
      {Ref(62, 2, 1), "1Jn_2.1.html"},
      {Ref(19, 119, 176), "Ps_119.176.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PageFileName(c.ref), c.name);
    EXPECT_EQ(RefFromPageFileName(std::string("/pages/Vellumark-ab/") + c.name), c.ref);
    EXPECT_EQ(RefFromPageFileName(std::string("file:///pages/V/") + c.name), c.ref);
    EXPECT_EQ(RefFromPageFileName(std::string("C:\\pages\\") + c.name), c.ref);
  }
  // Chapter 0 marks a page that is no chapter page, even if it ends in ".html".
  EXPECT_EQ(RefChapter(RefFromPageFileName("about:blank")), 0);
  EXPECT_EQ(RefChapter(RefFromPageFileName("/dist/Data/welcome.html")), 0);
  EXPECT_EQ(RefChapter(RefFromPageFileName("")), 0);
}

// The verse's height is B's top minus A's top, and half of the space left over goes above it. The
// result is not held at 0: -250 - (400 - 40) / 2 = -430.
TEST(CenterVerseTest, Arithmetic) {
  struct Case {
    int aTop, bTop, view, scroll;
  } cases[] = {
      {300, 340, 400, 120},  // (400 - 40) / 2 = 180 above the verse
      {300, 341, 400, 121},  // 359 / 2 truncates to 179
      {300, 300, 400, 100},  // B is A: a verse of no height sits in the middle
      {100, 600, 400, 98},   // taller than the view: 2 pixels below the top
      {100, 500, 400, 98},   // exactly the view's height counts as taller
      {-250, -210, 400, -430},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CenterVerseScroll(c.aTop, c.bTop, c.view), c.scroll) << c.aTop << " " << c.bTop;
}

// The view is 300 high. es1 to es2 is 500 high, so the scroll is 1000 - 2. es2 to es3 is 40 high,
// which leaves (300 - 40) / 2 = 130 above.
TEST(CenterVerseTest, ScrollsTheDocument) {
  auto doc = TFakeDocument::Create("file:///p/Jn_3.16.html");
  doc->ClientHeight = 300;
  doc->AddAnchor("es1", 1000);
  doc->AddAnchor("es2", 1500);  // a verse taller than the view
  doc->AddAnchor("es3", 1540);
  CenterVerse(doc, "es1", "es2");
  EXPECT_EQ(doc->FakeWindow()->ScrollY, 998);
  CenterVerse(doc, "es2", "es3");
  EXPECT_EQ(doc->FakeWindow()->ScrollY, 1500 - 130);
  CenterVerse(doc, "es3", "missing");  // B falls back to A
  EXPECT_EQ(doc->FakeWindow()->ScrollY, 1540 - 150);
  // Counting requests also catches a scroll to the position already reached, which ScrollY would
  // not show. Without A or without a document there must be no request.
  const std::size_t requests = doc->FakeWindow()->ScrollRequests.size();
  CenterVerse(doc, "missing", "es1");
  CenterVerse(nullptr, "es1", "es2");
  EXPECT_EQ(doc->FakeWindow()->ScrollRequests.size(), requests);
}

}  // namespace
}  // namespace vm
