// Links clicked in the reader's main window, in the real WebKit engine under Xvfb, on the sample
// distribution in $VM_BUILD_DIR/dist: the welcome page's private "verse" and "start" links, a
// book-site "verse.asp" link, Backspace stepping back after them, and "run" links obeyed only in
// the program's own pages. Clicks are real pointer clicks on the link's rectangle.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/links/JumpManager.h"
#include "app/links/UrlUtils.h"
#include "app/shell/PageFiles.h"
#include "app/shell/wx/ImageButtons.h"
#include "common/scripture/BibleUtils.h"
#include "common/util/StrUtils.h"
#include "e2e/ReaderFixture.h"

namespace vm::e2e {
namespace {

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Records every navigation reaching before-navigate with the outcome of link interception.
struct TNavigationRecorder : IShellFeature {
  explicit TNavigationRecorder(std::vector<std::pair<std::string, bool>>& navigations)
      : Navigations(navigations) {}
  void BeforeNavigate(const std::string& url, bool& cancel) override {
    Navigations.push_back({url, cancel});
  }
  std::vector<std::pair<std::string, bool>>& Navigations;
};

class LinksTest : public TReaderWindowFixture {
 protected:
  // The window on a program folder over the sample distribution (its configuration as shipped,
  // so the welcome page shows first). Navigations reaching before-navigate are recorded with
  // their outcome; outside addresses are recorded instead of opened.
  void SetUp() override {
    TReaderWindowFixture::SetUp();
    // Verse layout: each verse on a line of its own, so that a verse's place is its line's.
    ASSERT_NO_FATAL_FAILURE(Open({"ParagraphFormatDefault="}, "ParagraphFormatDefault=0\n"));
    Logic().AddFeature(std::make_shared<TNavigationRecorder>(navigations_));
    ASSERT_NE(Logic().JumpManager, nullptr);
    Logic().JumpManager->OnExternal = [this](const std::string& address) {
      if (HasHost(address)) external_.push_back(address);  // what the opener would be given
    };
    ASSERT_TRUE(WaitForPage("/Data/welcome.html"));
    // The pointer starts off the page, so that it does not rest on a link.
    const wxRect pane = View()->GetScreenRect();
    wxUIActionSimulator().MouseMove(pane.GetRight() + 20, pane.GetBottom() + 20);
  }

  void TearDown() override {
    EXPECT_TRUE(external_.empty()) << external_.front();
    if (boxes_) {
      EXPECT_TRUE(boxes_->Boxes.empty()) << boxes_->Boxes.front().Text;
    }
    TReaderWindowFixture::TearDown();
  }

  // Adds a link to `href` at the top of the page on show and clicks it.
  void ClickNewLink(const std::string& href) {
    Script(
        "(function(){var p=document.createElement('p');var a=document.createElement('a');"
        "a.className='vm-new';a.textContent='the test link';a.href=" +
        JsString(href) +
        ";p.appendChild(a);document.body.insertBefore(p,"
        "document.body.firstChild);})()");
    ClickLink("a.vm-new");
  }

  static std::string JsString(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
      if (c == '\'' || c == '\\') quoted += '\\';
      quoted += c;
    }
    return quoted + "'";
  }

  // Waits until before-navigate has seen an address beginning with `prefix`; its outcome.
  bool WaitForNavigation(const std::string& prefix, bool& cancelled) {
    const bool seen = WaitUntil([&] {
      for (const auto& [url, cancel] : navigations_)
        if (url.starts_with(prefix)) return true;
      return false;
    });
    for (const auto& [url, cancel] : navigations_)
      if (url.starts_with(prefix)) cancelled = cancel;
    return seen;
  }

  // The verse shown is in view: centred, or, near an end of its chapter, with the page scrolled
  // as far as it goes towards it.
  void ExpectVersePositioned(bool centred) {
    const std::vector<int> g = VerseGeometry();
    ASSERT_GT(g[1], g[0]);
    const int centre = (g[2] - (g[1] - g[0])) / 2;
    EXPECT_GE(g[0], 0) << "the verse is in view";
    EXPECT_LE(g[1], g[2]);
    if (centred)
      EXPECT_NEAR(g[0], centre, 2) << "the verse is centred in the view";
    else if (g[0] < centre)
      EXPECT_EQ(g[3], 0) << "above the centre only with the page at its top";
    else
      EXPECT_NEAR(g[3], g[4], 1) << "below the centre only with the page at its end";
  }

  // A real Backspace key press with the focus in the page, put there by a click into the page's
  // left margin, where no link is.
  void PressBackspaceInPage() {
    ClickIntoPage();
    wxUIActionSimulator().Char(WXK_BACK);
  }

  std::vector<std::pair<std::string, bool>> navigations_;
  std::vector<std::string> external_;
};

TEST_F(LinksTest, WelcomePageVerseAndStartLinksShowTheirPlaceAndBackspaceStepsBack) {
  // Each "verse" link shows the chapter of its range's first verse, positioned there, with the
  // range kept for the highlighter; the welcome page stays in the history behind it.
  struct TCase {
    const char* Href;
    const char* Navigator;
    TVerseRef Start, End;
    bool Centred;  // else near an end of its chapter
  } cases[] = {
      {"hvr://verse/?John+3:16-17", "John 3:16", MakeVerseRef(43, 3, 16), MakeVerseRef(43, 3, 17),
       true},
      {"hvr://verse/?Isaiah+40:28-31", "Isaiah 40:28", MakeVerseRef(23, 40, 28),
       MakeVerseRef(23, 40, 31), false},
      {"hvr://verse/?1+Corinthians+13:4-8", "1 Corinthians 13:4", MakeVerseRef(46, 13, 4),
       MakeVerseRef(46, 13, 8), false},
      {"hvr://verse/?Genesis+1:1-5", "Genesis 1:1", MakeVerseRef(1, 1, 1), MakeVerseRef(1, 1, 5),
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Href);
    ClickLink(std::string("a[href=\"") + c.Href + "\"]");
    bool cancelled = false;
    ASSERT_TRUE(WaitForNavigation(c.Href, cancelled));
    EXPECT_TRUE(cancelled) << "a private link never loads into the pane";
    ASSERT_TRUE(WaitForPage("/" + PageFileName(c.Start))) << Url();
    EXPECT_EQ(NavigatorText(), c.Navigator);
    EXPECT_EQ(Logic().RangeStart, c.Start);
    EXPECT_EQ(Logic().RangeEnd, c.End);
    EXPECT_TRUE(frame_->Button(tbNext)->IsEnabled());
    ExpectVersePositioned(c.Centred);

    PressBackspaceInPage();
    ASSERT_TRUE(WaitForPage("/Data/welcome.html")) << Url();
    EXPECT_EQ(NavigatorText(), "");
    EXPECT_FALSE(frame_->Button(tbNext)->IsEnabled());
  }

  // "Begin reading": the start location of the configuration.
  ClickLink("a[href=\"hvr://start/\"]");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 1, 1)))) << Url();
  EXPECT_EQ(NavigatorText(), "John 1:1");
  PressBackspaceInPage();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html")) << Url();
}

TEST_F(LinksTest, BookSiteVerseLinkShowsItsReferenceWithoutLeavingTheProgram) {
  const std::string romans = "/" + PageFileName(MakeVerseRef(45, 8, 28));
  ClickNewLink("http://www.quenwickbooks.example/verse.asp?ref=Rom+8:28");
  bool cancelled = false;
  ASSERT_TRUE(WaitForNavigation("http://www.quenwickbooks.example/", cancelled));
  EXPECT_TRUE(cancelled) << "the book site is never fetched";
  ASSERT_TRUE(WaitForPage(romans)) << Url();
  EXPECT_EQ(NavigatorText(), "Romans 8:28");
  ExpectVersePositioned(true);

  // A verse link in a chapter page: the next chapter page, and Backspace steps back through
  // both to the welcome page.
  ClickNewLink("hvr://verse/?Jude+3");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(65, 1, 3)))) << Url();
  EXPECT_EQ(NavigatorText(), "Jude 1:3");
  // A private link that does nothing leaves the chapter page as it was: its navigator, its
  // chapter controls and its Backspace.
  ClickNewLink("hvr://nothing/?x");
  cancelled = false;
  ASSERT_TRUE(WaitForNavigation("hvr://nothing/", cancelled));
  EXPECT_TRUE(cancelled);
  Pump(100);
  EXPECT_EQ(NavigatorText(), "Jude 1:3");
  EXPECT_TRUE(frame_->Button(tbNext)->IsEnabled());
  PressBackspaceInPage();
  ASSERT_TRUE(WaitForPage(romans)) << Url();
  EXPECT_EQ(NavigatorText(), "Romans 8:28");
  PressBackspaceInPage();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html")) << Url();
}

// A "run" link starts a test-made script that touches the file named by its parameter. The
// script lies in a folder whose name has capitals and a blank: the link quotes it, and its case
// must survive.
class RunLinksTest : public LinksTest {
 protected:
  void SetUp() override {
    LinksTest::SetUp();
    fs::create_directory(scratch_.Path / "Test Tools");
    script_ = scratch_.Path / "Test Tools" / "Touch.sh";
    WriteFile(script_, "#!/bin/sh\ntouch \"$1\"\n");
    fs::permissions(script_, fs::perms::owner_all);
  }

  std::string RunLink(const fs::path& marker) {
    // Percent-encoded as the path of a file address is.
    const std::string argument = "\"" + script_.string() + "\" " + marker.string();
    return "hvr://run/?" + FileURLOfPath(argument).substr(std::string_view("file://").size());
  }

  TTempFolder scratch_;
  fs::path script_;
};

TEST_F(RunLinksTest, RunLinksInTheProgramsOwnPagesStartTheProgram) {
  // The welcome page (Data/) and a generated chapter page (the page folder).
  const fs::path fromData = scratch_.Path / "FromData";
  ClickNewLink(RunLink(fromData));
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(fromData); }))
      << "the script ran with its parameter";
  bool cancelled = false;
  ASSERT_TRUE(WaitForNavigation("hvr://run/", cancelled));
  EXPECT_TRUE(cancelled);

  ClickLink("a[href=\"hvr://verse/?John+3:16-17\"]");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 3, 16)))) << Url();
  const fs::path fromChapter = scratch_.Path / "FromChapter";
  ClickNewLink(RunLink(fromChapter));
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(fromChapter); }));
  Pump(100);
  EXPECT_TRUE(Url().ends_with("/" + PageFileName(MakeVerseRef(43, 3, 16)))) << "the page stays";
}

TEST_F(RunLinksTest, RunLinkInAnyOtherPageIsIgnored) {
  // A local file outside the program's folders, and the error page (a document from memory).
  const fs::path page = scratch_.Path / "other.html";
  WriteFile(page, "<html><body><p>A page of someone else.</p></body></html>");
  ClickNewLink(FileURLFromPath(page.string()));
  ASSERT_TRUE(WaitForPage("/other.html")) << Url();
  ASSERT_TRUE(WaitUntil([&] { return Script("document.body ? 1 : 0") == "1"; }));
  const fs::path fromFile = scratch_.Path / "FromFile";
  ClickNewLink(RunLink(fromFile));
  bool cancelled = false;
  ASSERT_TRUE(WaitForNavigation("hvr://run/", cancelled)) << "the link was clicked";
  EXPECT_TRUE(cancelled);

  navigations_.clear();
  TypeReference("xyzzy");
  ASSERT_TRUE(WaitUntil([&] { return PageText().find("xyzzy") != std::string::npos; }));
  const fs::path fromMemory = scratch_.Path / "FromMemory";
  ClickNewLink(RunLink(fromMemory));
  ASSERT_TRUE(WaitForNavigation("hvr://run/", cancelled)) << "the link was clicked";
  EXPECT_TRUE(cancelled);

  // Time enough for a started script to have run.
  Pump(500);
  EXPECT_FALSE(fs::exists(fromFile));
  EXPECT_FALSE(fs::exists(fromMemory));
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
