// Links clicked in the reader's main window, in the real WebKit engine under Xvfb, on the sample
// distribution in $VM_BUILD_DIR/dist: the welcome page's private "verse" and "start" links, a
// book-site "verse.asp" link, Backspace stepping back after them, "run" links obeyed only when
// clicked in the publisher's pages, and hostile pages: remote pages from a server in the test,
// outside files, a hand-made book whose text carries scripts. Clicks are real pointer clicks on
// the link's rectangle.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/library/BookPackageWriter.h"
#include "app/links/JumpManager.h"
#include "app/links/UrlUtils.h"
#include "app/shell/PageFiles.h"
#include "app/shell/wx/ImageButtons.h"
#include "common/scripture/BibleUtils.h"
#include "common/util/StrUtils.h"
#include "compiler/BookWriter.h"
#include "e2e/ReaderFixture.h"
#include "support/LocalHttpServer.h"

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

// A test-made script that touches the file named by its parameter, and "run" links to it. It lies
// in a folder whose name has capitals and a blank: the link quotes it, and its case must survive.
struct TTouchScript {
  TTouchScript() {
    fs::create_directory(Scratch.Path / "Test Tools");
    WriteFile(Script, "#!/bin/sh\ntouch \"$1\"\n");
    fs::permissions(Script, fs::perms::owner_all);
  }
  std::string RunLink(const fs::path& marker) const {
    // Percent-encoded as the path of a file address is.
    const std::string argument = "\"" + Script.string() + "\" " + marker.string();
    return "hvr://run/?" + FileURLOfPath(argument).substr(std::string_view("file://").size());
  }
  TTempFolder Scratch;
  fs::path Script = Scratch.Path / "Test Tools" / "Touch.sh";
};

// Whether a script of the page itself ran: they all mark the document element.
constexpr const char* kRanQuery = "String(document.documentElement.hasAttribute('data-ran'))";

// A page that tries to start a program without a click: its script claims the address of
// `forgedUrl` and goes to `runLink`, so do its load handler and its timed refresh (which needs no
// script at all).
std::string HostilePage(const std::string& runLink, const std::string& forgedUrl) {
  return "<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + runLink +
         "\"><script>Object.defineProperty(document,'URL',{get:function(){return '" + forgedUrl +
         "';}});document.documentElement.setAttribute('data-ran','1');location.href='" + runLink +
         "';</script></head><body onload=\"document.documentElement.setAttribute('data-ran','2');"
         "location.href='" +
         runLink + "'\"><p>Someone else's page.</p></body></html>";
}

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

// "run" links to a touch script.
class RunLinksTest : public LinksTest {
 protected:
  std::string RunLink(const fs::path& marker) { return touch_.RunLink(marker); }

  // After the page on show has gone to a "run" link by itself: it was refused, and the
  // user's click on one in the same page starts nothing either.
  void ExpectNothingStartsFrom(const std::string& page) {
    bool cancelled = false;
    ASSERT_TRUE(WaitForNavigation("hvr://run/", cancelled)) << "the page's timed navigation";
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Script(kRanQuery), "false") << "the page's own scripts do not run";
    EXPECT_TRUE(Url().ends_with(page)) << Url();
    navigations_.clear();
    ClickNewLink(RunLink(scratch_ / "Clicked"));
    ASSERT_TRUE(WaitForNavigation("hvr://run/", cancelled)) << "the link was clicked";
    EXPECT_TRUE(cancelled);
    Pump(500);  // time enough for a started script to have run
    EXPECT_FALSE(fs::exists(scratch_ / "Timed"));
    EXPECT_FALSE(fs::exists(scratch_ / "Clicked"));
  }

  TTouchScript touch_;
  const fs::path& scratch_ = touch_.Scratch.Path;
};

TEST_F(RunLinksTest, ClickedRunLinkInAPublishersPageStartsTheProgramNotInABookPage) {
  // The welcome page (Data/) starts it; a generated chapter page (a book's text) does not.
  const fs::path fromData = scratch_ / "FromData";
  ClickNewLink(RunLink(fromData));
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(fromData); }))
      << "the script ran with its parameter";
  bool cancelled = false;
  ASSERT_TRUE(WaitForNavigation("hvr://run/", cancelled));
  EXPECT_TRUE(cancelled);

  ClickLink("a[href=\"hvr://verse/?John+3:16-17\"]");
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 3, 16)))) << Url();
  const fs::path fromChapter = scratch_ / "FromChapter";
  navigations_.clear();
  ClickNewLink(RunLink(fromChapter));
  ASSERT_TRUE(WaitForNavigation("hvr://run/", cancelled)) << "the link was clicked";
  EXPECT_TRUE(cancelled);
  Pump(500);  // time enough for a started script to have run
  EXPECT_FALSE(fs::exists(fromChapter));
  EXPECT_TRUE(Url().ends_with("/" + PageFileName(MakeVerseRef(43, 3, 16)))) << "the page stays";
}

TEST_F(RunLinksTest, RunLinkInAnyOtherPageIsIgnored) {
  // A local file outside the program's folders, and the error page (a document from memory).
  const fs::path page = scratch_ / "other.html";
  WriteFile(page, "<html><body><p>A page of someone else.</p></body></html>");
  ClickNewLink(FileURLFromPath(page.string()));
  ASSERT_TRUE(WaitForPage("/other.html")) << Url();
  ASSERT_TRUE(WaitUntil([&] { return Script("document.body ? 1 : 0") == "1"; }));
  const fs::path fromFile = scratch_ / "FromFile";
  ClickNewLink(RunLink(fromFile));
  bool cancelled = false;
  ASSERT_TRUE(WaitForNavigation("hvr://run/", cancelled)) << "the link was clicked";
  EXPECT_TRUE(cancelled);

  navigations_.clear();
  TypeReference("xyzzy");
  ASSERT_TRUE(WaitUntil([&] { return PageText().find("xyzzy") != std::string::npos; }));
  const fs::path fromMemory = scratch_ / "FromMemory";
  ClickNewLink(RunLink(fromMemory));
  ASSERT_TRUE(WaitForNavigation("hvr://run/", cancelled)) << "the link was clicked";
  EXPECT_TRUE(cancelled);

  // Time enough for a started script to have run.
  Pump(500);
  EXPECT_FALSE(fs::exists(fromFile));
  EXPECT_FALSE(fs::exists(fromMemory));
}

TEST_F(RunLinksTest, RemotePageThatFakesItsAddressStartsNothing) {
  test::TLocalHttpServer server;
  const std::string welcome = FileURLFromPath((DistDir() / "Data" / "welcome.html").string());
  server.Add("/hostile.html", HostilePage(RunLink(scratch_ / "Timed"), welcome));
  ClickNewLink(server.Url("/hostile.html"));
  ASSERT_TRUE(WaitForPage("/hostile.html")) << Url();
  ExpectNothingStartsFrom("/hostile.html");
}

TEST_F(RunLinksTest, OutsideFileThatFakesItsAddressStartsNothing) {
  const fs::path page = scratch_ / "hostile.html";
  const std::string welcome = FileURLFromPath((DistDir() / "Data" / "welcome.html").string());
  WriteFile(page, HostilePage(RunLink(scratch_ / "Timed"), welcome));
  ClickNewLink(FileURLFromPath(page.string()));
  ASSERT_TRUE(WaitForPage("/hostile.html")) << Url();
  ExpectNothingStartsFrom("/hostile.html");
}

// Outside addresses go to the desktop's opener for real here: a recording opener first in PATH.
class OpenerTest : public LinksTest {
 protected:
  void SetUp() override {
    LinksTest::SetUp();
    fs::create_directory(scratch_.Path / "bin");
    const fs::path opener = scratch_.Path / "bin" / "xdg-open";
    WriteFile(opener, "#!/bin/sh\necho \"$1\" >> \"" + record_.string() + "\"\n");
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    path_ = path ? path : "";
    setenv("PATH", ((scratch_.Path / "bin").string() + ":" + path_).c_str(), 1);
    Logic().JumpManager->OnExternal = [ui = boxes_](const std::string& address) {
      OpenExternal(address, *ui);  // as the program does
    };
  }
  void TearDown() override {
    setenv("PATH", path_.c_str(), 1);
    LinksTest::TearDown();
  }

  TTempFolder scratch_;
  fs::path record_ = scratch_.Path / "opened.txt";
  std::string path_;
};

TEST_F(OpenerTest, TimedNavigationToAnotherSchemeReachesNoOpener) {
  test::TLocalHttpServer server;
  server.Add("/timed.html",
             "<html><head><meta http-equiv=\"refresh\" content=\"0;url=ssh://evil.example/x\">"
             "</head><body><p>Wait.</p></body></html>");
  ClickNewLink(server.Url("/timed.html"));
  ASSERT_TRUE(WaitForPage("/timed.html")) << Url();
  bool cancelled = false;
  ASSERT_TRUE(WaitForNavigation("ssh://", cancelled)) << "the page's timed navigation";
  EXPECT_TRUE(cancelled);
  Pump(500);  // time enough for a started opener to have written
  EXPECT_FALSE(fs::exists(record_)) << ReadFile(record_);

  // The opener is there: a clicked web address reaches it.
  const std::string secure = "https://127.0.0.1:" + std::to_string(server.Port()) + "/x";
  ClickNewLink(secure);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(record_); }));
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(record_) == secure + "\n"; })) << ReadFile(record_);
  // The pane goes there as well (and fails: the server speaks no TLS). The window is closed only
  // once that load has ended: closing it while a page completes is another matter.
  EXPECT_TRUE(WaitUntil([&] {
    return Url().starts_with(secure) && !View()->IsBusy() &&
           frame_->Browser().ReadyState() == READYSTATE_COMPLETE;
  })) << Url();
  Pump(500);
}

TEST_F(LinksTest, RemotePageFramingALocalFileDoesNotEndTheReader) {
  test::TLocalHttpServer server;
  const std::string local = FileURLFromPath((DistDir() / "Data" / "about.html").string());
  server.Add("/framed.html", "<html><body><p>Framed.</p><iframe src=\"" + local +
                                 "\"></iframe><iframe src=\"/missing.html\"></iframe>"
                                 "</body></html>");
  ClickNewLink(server.Url("/framed.html"));
  ASSERT_TRUE(WaitForPage("/framed.html")) << Url();
  Pump(300);
  EXPECT_EQ(Script("document.querySelectorAll('iframe').length"), "2");
  // The page's events are attached: Backspace steps back.
  PressBackspaceInPage();
  ASSERT_TRUE(WaitForPage("/Data/welcome.html")) << Url();
}

// A hand-made book whose chapter text carries a script, an inline handler and a timed refresh,
// each going to a "run" link.
class BookScriptsTest : public TReaderWindowFixture {
 protected:
  void SetUp() override {
    TReaderWindowFixture::SetUp();
    const std::string run = touch_.RunLink(touch_.Scratch.Path / "FromBook");
    ASSERT_NO_FATAL_FAILURE(Open({"Caption=", "BookID=", "StartLoc=", "Intro="},
                                 "BookID=9-1\nStartLoc=John 3:2\n", [&](const fs::path& folder) {
                                   fs::remove(folder / "Library");
                                   WriteHostileBible(folder / "Library", run);
                                 }));
  }

  static void WriteHostileBible(const fs::path& library, const std::string& run) {
    fs::create_directory(library);
    const std::string hbp = (library / "hostile.hbp").string();
    TBookPackage package;
    package.PublisherID = 9;
    package.BookNumber = 1;
    package.Title = "Hostile Bible";
    WriteBookPackage(hbp, package);
    TBookWriter w;
    w.BookID = {9, 1};
    w.AddHeadBlock("<html><head>", "<meta http-equiv=\"refresh\" content=\"0;url=" + run + "\">",
                   "<body");
    w.AddPage({{1, "For God so loved the world."},
               {2,
                "<script>document.documentElement.setAttribute('data-ran','1');"
                "location.href='" +
                    run + "';</script>Verse two."},
               {3,
                "<img src=\"missing.png\" onerror=\"document.documentElement.setAttribute("
                "'data-ran','2');location.href='" +
                    run + "'\">Verse three."}});
    for (int v = 1; v <= 3; ++v) w.AddVerse(MakeVerseRef(43, 3, v), v);
    w.Write(hbp);
  }

  TTouchScript touch_;
};

TEST_F(BookScriptsTest, ChapterPageRunsNoScriptOfItsOwnAndStartsNothing) {
  ASSERT_TRUE(WaitForPage("/" + PageFileName(MakeVerseRef(43, 3, 2)))) << Url();
  EXPECT_EQ(NavigatorText(), "John 3:2") << "the page script still positions the verse";
  ASSERT_NE(frame_->Browser().Document(), nullptr);
  EXPECT_NE(frame_->Browser().Document()->GetElement("es2"), nullptr);
  Pump(800);  // time enough for the refresh and a started script
  EXPECT_EQ(Script(kRanQuery), "false");
  EXPECT_FALSE(fs::exists(touch_.Scratch.Path / "FromBook"));
  // The hand-made book links no sheet of its own, which the display options report as a file
  // access problem; any other box would be the run link's.
  for (const auto& box : boxes_->Boxes)
    EXPECT_EQ(box.Text.rfind("File access problem.", 0), 0u) << box.Text;
}

}  // namespace
}  // namespace vm::e2e

int main(int argc, char** argv) { return vm::e2e::RunWindowTests(argc, argv); }
