// Link interception: the private command links, where each kind of address goes, the pages that
// may start programs, and the helpers behind them (argument decoding, the verse range, the split
// of a "run" argument, program resolution, local documents, the link under an event).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/ShellFixtures.h"
#include "app/shell/LinkInterception.h"

namespace vm {
namespace {

using test::Ref;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- helpers ----

TEST(PrivateLinkTest, SchemeCommandAndArgument) {
  // The scheme is compared with its letter case, the command without it. The argument is what
  // follows "?", or the path if there is no "?", with "+" and percent escapes decoded. "hvr.htm"
  // has no scheme, so it stays an ordinary address although it begins with the same letters.
  struct Case {
    const char* url;
    bool isPrivate;
    const char* command;
    const char* argument;
  } cases[] = {
      {"hvr://verse/?jn%203:16", true, "verse", "jn 3:16"},
      {"hvr://VERSE/?Jn+3:16-18", true, "verse", "Jn 3:16-18"},
      {"hvr://start/", true, "start", ""},
      {"hvr://Start", true, "start", ""},
      // The argument keeps its letter case and its query and fragment characters.
      {"hvr://run/?/opt/Tools/Viewer%20-Open%20a%26b#2", true, "run",
       "/opt/Tools/Viewer -Open a&b#2"},
      {"hvr://verse/Jude+3", true, "verse", "Jude 3"},  // without "?"
      {"hvrx://start/", true, "start", ""},             // the scheme begins with "hvr"
      {"HVR://start/", false, "", ""},
      {"Hvr://start/", false, "", ""},
      {"http://hvr/start", false, "", ""},
      {"hvr.htm", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const TUrlParts parts = CrackUrl(c.url);
    ASSERT_EQ(IsPrivateLink(parts), c.isPrivate);
    // Command and argument are defined for private links alone, so the other rows end here.
    if (!c.isPrivate) continue;
    EXPECT_EQ(PrivateLinkCommand(parts), c.command);
    EXPECT_EQ(PrivateLinkArgument(parts), c.argument);
  }
  // An escape cut off at the end throws instead of passing through as text. Callers have to expect
  // this, as the broken escape test below shows for the window.
  EXPECT_THROW(PrivateLinkArgument(CrackUrl("hvr://verse/?jn%2")), EUrlDecodeError);
}

// The first reference found in the text counts, and words around it are ignored. A single verse
// leaves the end at 0, and no reference leaves both at 0. In a book of one chapter a lone number
// is a verse: "jude 2-4" is Jude 1:2 to 1:4, not chapters 2 to 4.
TEST(PrivateLinkTest, VerseRangeTakesChapterOneOfOneChapterBooks) {
  struct Case {
    const char* argument;
    TBibleRange range;
  } cases[] = {
      {"john 3:16-18", {Ref(43, 3, 16), Ref(43, 3, 18)}},
      {"GENESIS 1:1", {Ref(1, 1, 1), 0}},
      {"jude 3", {Ref(65, 1, 3), 0}},
      {"jude 2-4", {Ref(65, 1, 2), Ref(65, 1, 4)}},
      {"3 john 2", {Ref(64, 1, 2), 0}},
      {"see jn 4:2 and more", {Ref(43, 4, 2), 0}},
      {"nothing here", {0, 0}},
      {"song 2:1-3", {Ref(22, 2, 1), Ref(22, 2, 3)}},  // read as typed: the argument is lower-cased
      {"the revelation 1:1", {Ref(66, 1, 1), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(VerseLinkRange(c.argument), c.range);
  }
}

// Spaces separate the words, and several in a row count as one. Quotes keep spaces together and
// may open inside a word: x"y z" becomes "xy z". An empty pair still yields an empty parameter,
// and a quote that is not closed runs to the end.
TEST(RunArgumentTest, ProgramAndParameters) {
  struct Case {
    const char* argument;
    TRunCommand command;
  } cases[] = {
      {"Viewer", {"Viewer", {}}},
      {"/usr/bin/Viewer Guide.PDF", {"/usr/bin/Viewer", {"Guide.PDF"}}},
      {"viewer  -a   -b ", {"viewer", {"-a", "-b"}}},
      {"viewer \"two words\" x\"y z\"", {"viewer", {"two words", "xy z"}}},
      {"viewer \"\"", {"viewer", {""}}},
      {"\"/opt/My Tools/viewer\" -x", {"/opt/My Tools/viewer", {"-x"}}},
      {"\"/opt/unclosed", {"/opt/unclosed", {}}},
      {"viewer;rm -rf x", {"viewer;rm", {"-rf", "x"}}},  // no shell: ";" is a plain character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(SplitRunArgument(c.argument), c.command);
  }
}

// A name is tried in the program folder first and then on PATH. An executable file is started
// directly with its parameters. An existing document, a folder or a web address goes to xdg-open,
// and its parameters are dropped. A name that leads nowhere starts nothing.
TEST(RunArgumentTest, ProgramsStartWithTheirParametersAndDocumentsGoToTheOpener) {
  test::TShellDir dir;
  dir.Write("Tools/Run Me", "#!/bin/sh\n");
  ::chmod(dir.Path("Tools/Run Me").c_str(), 0755);
  dir.Write("Guide.pdf", "%PDF");
  dir.Write("tool", "#!/bin/sh\n");
  ::chmod(dir.Path("tool").c_str(), 0755);
  const std::string folder = dir.Path();

  std::vector<std::vector<std::string>> launched;
  // Stands in for the real launcher: it records the argument list and reports success, so no
  // program starts and a false result means that no launch was tried.
  auto launch = [&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  };
  struct Case {
    TRunCommand command;
    std::vector<std::string> argv;  // empty: nothing started
  } cases[] = {
      {{"Tools/Run Me", {"-a", "b c"}}, {folder + "Tools/Run Me", "-a", "b c"}},
      {{dir.Path("Tools/Run Me"), {}}, {dir.Path("Tools/Run Me")}},
      {{"tool", {"x"}}, {folder + "tool", "x"}},  // the program folder before PATH
      {{"Guide.pdf", {"ignored"}}, {"xdg-open", folder + "Guide.pdf"}},
      {{"Tools", {}}, {"xdg-open", folder + "Tools"}},
      {{"https://www.example.org/help", {}}, {"xdg-open", "https://www.example.org/help"}},
      {{"Missing.pdf", {}}, {}},
      {{"tools/run me", {}}, {}},  // letter case counts on this file system
      {{"", {"x"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.Program);
    launched.clear();
    // An empty expected list means failure, so one column checks both the result and the
    // arguments.
    EXPECT_EQ(RunProgram(c.command, folder, launch), !c.argv.empty());
    if (c.argv.empty())
      EXPECT_THAT(launched, IsEmpty());
    else
      EXPECT_THAT(launched, ElementsAre(c.argv));
  }
  // A bare name that is not in the program folder comes from PATH.
  launched.clear();
  // Where PATH finds "sh" differs between systems, so the checks below take just the file name and
  // the leading slash, which shows that the name was resolved to a full path.
  EXPECT_TRUE(RunProgram({"sh", {"-c", "true"}}, folder, launch));
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(std::filesystem::path(launched[0][0]).filename(), "sh");
  EXPECT_TRUE(launched[0][0].front() == '/');
}

// The result has to tell whether the program itself was started, not merely whether a new process
// could be made: a path that does not exist must give false. An empty argument list is refused as
// well.
TEST(RunArgumentTest, SpawnReportsWhetherTheProgramStarted) {
  EXPECT_TRUE(SpawnDetached({"/bin/true"}));
  EXPECT_FALSE(SpawnDetached({"/nonexistent/program"}));
  EXPECT_FALSE(SpawnDetached({}));
}

// The address is reduced to a real path before it is compared with the folders, so "..", links and
// percent escapes are settled first. A file address may name no host or localhost. The target has
// to exist and be a file, so the folder itself does not count.
TEST(LocalDocumentTest, OnlyFilesInsideTheProgramsFolders) {
  test::TShellDir dir;
  dir.Write("Data/welcome.html", "x");
  dir.Write("Data/with space#1.html", "x");
  dir.Write("Outside/page.html", "x");
  // By its text the path through this link lies inside Data, so comparing the beginning of the
  // path would accept it. The page it leads to lies outside.
  std::filesystem::create_directory_symlink(dir.Path("Outside"), dir.Path("Data/link"));
  // The empty entry must match nothing. Taken as the beginning of a path it would fit every file,
  // and the rows outside Data would pass.
  const std::vector<std::string> folders{"", dir.Path("Data/"), dir.Path("Help/")};
  struct Case {
    std::string url;
    bool local;
  } cases[] = {
      {dir.Path("Data/welcome.html"), true},
      {"file://" + dir.Path("Data/with%20space%231.html"), true},
      {"file://localhost" + dir.Path("Data/welcome.html"), true},
      {"file://otherhost" + dir.Path("Data/welcome.html"), false},
      {dir.Path("Data/../Outside/page.html"), false},
      {dir.Path("Data/link/page.html"), false},  // a symbolic link out of the folder
      {dir.Path("Outside/page.html"), false},
      {dir.Path("Data/missing.html"), false},
      {dir.Path("Data"), false},
      {"https://www.example.org/Data/welcome.html", false},
      {"about:blank", false},
      {"Data/welcome.html", false},  // relative: not a document address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(IsLocalFileIn(c.url, folders), c.local);
  }

  // Frames count too, at any depth.
  auto top = TFakeDocument::Create(dir.Path("Data/welcome.html"));
  auto frame = TFakeDocument::Create("file://" + dir.Path("Data/with%20space%231.html"));
  top->AddFrame(frame, top->AddElement("IFRAME", {}));
  // Both the page and its frame are files in Data, so the document as a whole counts as local.
  EXPECT_TRUE(IsLocalDocument(top, folders));
  auto remote = TFakeDocument::Create("https://www.example.org/");
  // The remote page hangs in the frame's own frame, two levels below the top. That one page is
  // enough to make the whole document not local.
  frame->AddFrame(remote, frame->AddElement("IFRAME", {}));
  EXPECT_FALSE(IsLocalDocument(top, folders));
  EXPECT_FALSE(IsLocalDocument(nullptr, folders));
  // An unloaded document is refused although it was created with the address of an existing file
  // in Data.
  auto stale = TFakeDocument::Create(dir.Path("Data/welcome.html"));
  stale->Unload();
  EXPECT_FALSE(IsLocalDocument(stale, folders));
}

// Two conditions have to hold. The target must be an existing file in the publisher's folders, and
// the navigation must come from a click, from the program itself or from a page that is a
// publisher's page too. The first flag of the facts is the click, the second the program's own
// navigation.
TEST(PageScriptsTest, OnlyThePublishersPagesAndNotLoadedByAnotherPage) {
  test::TShellDir dir;
  dir.Write("Data/welcome.html", "<html></html>");
  dir.Write("Help/index.html", "<html></html>");
  dir.Write("Pages/Jn_3.16.html", "<html></html>");
  const std::vector<std::string> folders{dir.Path("Data/"), dir.Path("Help/")};
  const std::string data = dir.Path("Data/welcome.html");
  const std::string book = dir.Path("Pages/Jn_3.16.html");
  struct Case {
    std::string url;
    TNavigationFacts facts;
    bool allowed;
  } cases[] = {
      {data, {false, true, "about:blank"}, true},  // the program's own navigation
      {"file://" + dir.Path("Help/index.html"), {true, false, book}, true},  // a click
      {data, {false, false, dir.Path("Help/index.html")}, true},  // from a publisher's page
      {data, {false, false, book}, false},                        // a book page's frame or refresh
      {data, {false, false, "https://www.example.org/"}, false},
      {book, {false, true, data}, false},
      {"https://www.example.org/", {true, false, data}, false},
      {"about:blank", {false, true, data}, false},
      {dir.Path("Data/missing.html"), {false, true, data}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " from " + c.facts.MainFrameUrl);
    // The same target can get both answers: welcome.html is allowed after the help page and
    // refused after a book page when neither flag is set.
    EXPECT_EQ(PageScriptsAllowed(c.url, c.facts, folders), c.allowed);
  }
}

// The list starts with the top document and goes on with the frames that can be reached. Callers
// attach to what they find here, so a frame without a document or of another origin has to be left
// out instead of causing an error.
TEST(ReachableDocumentsTest, FramesWithoutWindowOrOfAnotherOriginAreLeftOut) {
  auto top = TFakeDocument::Create("https://www.example.org/");
  auto same = TFakeDocument::Create("https://www.example.org/frame.html");
  auto other = TFakeDocument::Create("file:///etc/hosts");
  other->OtherOrigin = true;
  top->AddFrame(nullptr, top->AddElement("IFRAME", {}));
  top->AddFrame(other, top->AddElement("IFRAME", {}));
  top->AddFrame(same, top->AddElement("IFRAME", {}));
  using Documents = std::vector<std::shared_ptr<IHTMLDocument>>;
  // The order counts in this comparison: the page comes before its frame, although two unreachable
  // frames were added before that one.
  EXPECT_EQ(ReachableDocuments(top), (Documents{top, same}));
  EXPECT_THAT(ReachableDocuments(nullptr), IsEmpty());
  // Once the top document is unloaded, the frame that was reachable a moment ago is no longer
  // listed either.
  top->Unload();
  EXPECT_THAT(ReachableDocuments(top), IsEmpty());
}

// The search goes from the source up through its parents and stops at the first A element, which
// may be the source itself. "bare" sits beside the link in the same DIV, not inside it, so it
// finds none.
TEST(EventLinkTest, FirstAnchorAboveTheSourceBelowTheBody) {
  auto doc = TFakeDocument::Create("about:blank");
  auto div = doc->AddElement("DIV", {});
  auto link = doc->AddElement("A", {{"href", "x"}}, {}, div);
  auto span = doc->AddElement("SPAN", {}, {}, link);
  auto bare = doc->AddElement("SPAN", {}, {}, div);
  EXPECT_EQ(FindEventLink(span), link);
  EXPECT_EQ(FindEventLink(link), link);
  EXPECT_EQ(FindEventLink(bare), nullptr);
  EXPECT_EQ(FindEventLink(doc->FakeBody()), nullptr);
  EXPECT_EQ(FindEventLink(nullptr), nullptr);
}

// ---- the window ----

class LinkInterceptionTest : public test::TShellFixture {
 protected:
  // Starts on the welcome page, the book not yet open.
  void StartOnWelcome() {
    // Start leaves work in the queue, and the welcome page is on show once Drain has run it. A
    // failed ASSERT here returns from this function alone and does not end the calling test.
    Start(test::kStandardIni);
    Drain();
    ASSERT_EQ(CurrentFile(), "welcome.html");
  }
  // The user clicks a link (or, without `userGesture`, the page's script or timer goes there):
  // the browser's before-navigate with the shown page as the link's document. True when the
  // navigation was cancelled.
  bool Click(const std::string& url, bool userGesture = true) {
    // The browser keeps a list of all cancelled addresses, so the growth during this one call
    // tells whether this link was cancelled.
    const std::size_t cancelled = browser_->Cancelled.size();
    browser_->PageNavigate(url, userGesture);
    return browser_->Cancelled.size() > cancelled;
  }
  // Returns a copy of the waiting messages without handling them, so a test can see what a click
  // asked for before anything is shown.
  std::vector<TShellMessage> Posted() const {
    return {logic_->PendingMessages().begin(), logic_->PendingMessages().end()};
  }
};

// Each row checks four separate outcomes: whether the navigation is cancelled, which messages are
// posted, what goes to the desktop and which error box appears. They do not follow from each
// other: a clicked https address goes to the desktop, yet its navigation is not cancelled. A
// refused address shows its box after a click but stays silent when a script went there.
TEST_F(LinkInterceptionTest, EachKindOfAddressGoesWhereItBelongs) {
  StartOnWelcome();
  const TShellMessage start{WM_SHOWSCRIPTURE, srStartLocation, 0};
  const TShellMessage john42{WM_SHOWSCRIPTURE, srRangeStart, Ref(43, 4, 2)};  // highlighted
  const TShellMessage unparsed{WM_SHOWSCRIPTURE, srReference, 0};  // shows the start location
  const std::string refused = RefusedAddressMessage("ssh://evil.example/x");
  struct Case {
    const char* url;
    bool cancelled;
    std::vector<TShellMessage> posted;
    std::vector<std::string> opened;
    bool clicked = true;   // else the page's script or timer went there
    std::string box = "";  // the error box shown
  } cases[] = {
      {"hvr://start/", true, {start}, {}},
      {"hvr://START/", true, {start}, {}},
      {"hvr://verse/", true, {}, {}},  // no argument: nothing to show
      {"hvr://nosuch/?x", true, {}, {}},
      {"hvr://start/", true, {start}, {}, false},
      {"http://www.example.org/a.htm", false, {}, {}},
      // Outside addresses: only web addresses reach the desktop, and only from a click.
      {"https://www.example.org/a.htm", false, {}, {"https://www.example.org/a.htm"}},
      {"https://www.example.org/a.htm", false, {}, {}, false},
      {"ssh://evil.example/x", true, {}, {}, true, refused},
      {"ssh://evil.example/x", true, {}, {}, false},
      {"ftp://files.example.org/x", true, {}, {}, false},
      {"file://server/share/page.html", false, {}, {}},
      // Not private: an outside address like any other.
      {"HVR://start/", true, {}, {}, true, RefusedAddressMessage("HVR://start/")},
      // No host: nothing for the desktop (the jump manager's opener does nothing with it).
      {"mailto:someone@example.org", false, {}, {"mailto:someone@example.org"}},
      {"mailto:someone@example.org", false, {}, {"mailto:someone@example.org"}, false},
      // Book links: shown in this program's book, once; the address itself is not followed.
      {"http://www.quenwickbooks.example/verse.asp?ref=Jn+4:2", true, {john42}, {}},
      {"http://www.example.org/verse.asp?ref=Jn+4:2", true, {john42}, {}},
      {"verse.asp?ref=Jn%204:2", true, {john42}, {}},
      {"http://www.example.org/verse.asp?ref=not+a+reference", true, {unparsed}, {}},
      {"verse.asp", false, {}, {}},  // no reference: nothing shown, the pane goes on
      // The book site is never followed.
      {"https://www.quenwickbooks.example/book.asp?pub=5&book=12&ref=Jn+4:2", true, {}, {}},
      {"ftp://files.quenwickbooks.example/x", true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.url) + (c.clicked ? " clicked" : " from a script"));
    opened_.clear();
    ui_->Boxes.clear();
    // The queue is not emptied between rows, so the messages from this index on are the ones this
    // row added.
    const std::size_t pending = logic_->PendingMessages().size();
    EXPECT_EQ(Click(c.url, c.clicked), c.cancelled);
    // Kept in a variable because both iterators below must belong to the same vector, and each
    // call of Posted returns a new one.
    const std::vector<TShellMessage> all = Posted();
    EXPECT_EQ(std::vector<TShellMessage>(all.begin() + pending, all.end()), c.posted);
    EXPECT_EQ(opened_, c.opened);
    if (c.box.empty())
      EXPECT_THAT(ui_->Boxes, IsEmpty());
    else
      EXPECT_THAT(ui_->Boxes,
                  ElementsAre(TRecordingUIServices::TBox{TRecordingUIServices::bkError, c.box}));
  }
}

TEST_F(LinkInterceptionTest, ABookLinkInAChapterShowsItsChapterWithTheChapterState) {
  StartOnWelcome();
  Type("jn 3:16");
  ASSERT_EQ(CurrentFile(), "Jn_3.16.html");
  // A cross-reference marker of the page: a "verse.asp" file beside it that does not exist.
  EXPECT_TRUE(Click(logic_->PageDir + "verse.asp?ref=Jn+4:2"));
  // The click has merely cancelled the navigation and posted a message. The chapter changes when
  // the queue is run.
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_4.2.html");
  EXPECT_EQ(window_.ChapterControls, true);
  EXPECT_EQ(window_.Caption, "Test Reader - Test Bible");
  EXPECT_EQ(window_.Status, "Bible (c)");
  EXPECT_EQ(window_.Box->Text, "John 4:2");
  // No history entry for the link: Back returns to John 3.
  logic_->BackHistoryButtonClick();
  browser_->ProcessEvents();
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
}

// The start link leads to John 3:16, which is the start location in the standard configuration.
// The same place serves a verse link whose argument holds no reference.
TEST_F(LinkInterceptionTest, StartAndVerseLinksShowTheirPlace) {
  StartOnWelcome();
  EXPECT_TRUE(Click("hvr://Start/"));
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
  EXPECT_EQ(window_.Box->Text, "John 3:16");

  struct Case {
    const char* url;
    const char* file;
    const char* navigator;
    TVerseRef rangeStart, rangeEnd;
  } cases[] = {
      {"hvr://verse/?John+3:2-4", "Jn_3.2.html", "John 3:2", Ref(43, 3, 2), Ref(43, 3, 4)},
      {"hvr://VERSE/?JUDE%202", "Jude_1.2.html", "Jude 1:2", Ref(65, 1, 2), 0},
      // No reference at all: the start location.
      {"hvr://verse/?nothing", "Jn_3.16.html", "John 3:16", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_TRUE(Click(c.url));
    // The range is already set when the click returns, before the posted message is handled, so it
    // is checked ahead of Drain. The last row follows one that highlighted Jude 1:2 and therefore
    // also shows that an old range is cleared.
    EXPECT_EQ(logic_->RangeStart, c.rangeStart);
    EXPECT_EQ(logic_->RangeEnd, c.rangeEnd);
    Drain();
    EXPECT_EQ(CurrentFile(), c.file);
    EXPECT_EQ(window_.Box->Text, c.navigator);
  }
}

// The window's state may change just for a navigation that goes ahead. If the handler touched the
// navigator, the chapter buttons or the caption before it decided to cancel, the page would stay
// while the window around it no longer matched.
TEST_F(LinkInterceptionTest, CancelledLinkLeavesTheShownPageAsItIs) {
  Start(test::kStandardIni);
  logic_->PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
  Drain();
  Type("jn 3:10");
  ASSERT_EQ(window_.ChapterControls, true);
  EXPECT_TRUE(Click("https://www.quenwickbooks.example/index.htm"));
  EXPECT_EQ(window_.Box->Text, "John 3:10");
  EXPECT_EQ(window_.ChapterControls, true);
  EXPECT_EQ(window_.Caption, "Test Reader - Test Bible");
  // Backspace still works on the page.
  TDocumentEvent key{dekKeyDown, browser_->FakeDocument()->FakeBody(), 8};
  EXPECT_EQ(browser_->FakeDocument()->FireEvent(key), 1);
  browser_->ProcessEvents();
  // One step back leaves John 3 altogether and passes both moves made in it, the start location
  // and the typed verse 10.
  EXPECT_EQ(CurrentFile(), "welcome.html");
}

// The position in the message counts from 1 within the argument, not within the address: in
// "jn%zz" the percent sign is the third character.
TEST_F(LinkInterceptionTest, BrokenEscapeIsReportedAndStaysCancelled) {
  StartOnWelcome();
  EXPECT_TRUE(Click("hvr://verse/?jn%zz"));
  EXPECT_THAT(ui_->Boxes, ElementsAre(TRecordingUIServices::TBox{
                              TRecordingUIServices::bkError,
                              "Invalid URL encoded character (%zz) at position 3"}));
  EXPECT_TRUE(Click("http://www.example.org/verse.asp?ref=%"));  // not followed either
  EXPECT_EQ(ui_->Boxes.size(), 2u);
  // Neither of the two broken links got as far as asking for a chapter.
  EXPECT_THAT(logic_->PendingMessages(), IsEmpty());

  // Starts as false, so the true found after the exception proves that the link was cancelled
  // before its argument was decoded. In the other order a broken link would be followed.
  bool cancel = false;  // called directly, the error passes to the caller
  EXPECT_THROW(logic_->BrowserBeforeNavigate2("hvr://run/?%", cancel), EUrlDecodeError);
  EXPECT_TRUE(cancel);
}

// A program starts when three things hold together: a user's click, a page from the publisher's
// folders, and no outside page in its frames. Each refused row lacks at least one of them.
TEST_F(LinkInterceptionTest, RunLinksStartProgramsOnlyFromClicksInThePublishersPages) {
  Start(test::kStandardIni);
  dist_->Dir.Write("Tools/Viewer", "#!/bin/sh\n");
  ::chmod(dist_->Dir.Path("Tools/Viewer").c_str(), 0755);
  // Decoded, the argument reads Tools/Viewer -Page "Two Words". The split makes three words of it,
  // and the relative program name is completed with the program folder, which gives the list
  // below.
  const std::string run = "hvr://run/?Tools/Viewer%20-Page%20%22Two%20Words%22";
  const std::vector<std::string> argv{dist_->Dir.Path("Tools/Viewer"), "-Page", "Two Words"};
  // A second folder provides a page that is a local file but does not belong to the publisher.
  test::TShellDir elsewhere;
  elsewhere.Write("page.html", "<html></html>");
  dist_->Dir.Write("Data/framed.html", "<html></html>");
  // The function builds the document for this address: a publisher's page whose frame holds a page
  // from the web.
  browser_->Pages[dist_->Dir.Path("Data/framed.html")] = [](const std::string& url) {
    auto doc = TFakeDocument::Create(url);
    doc->AddFrame(TFakeDocument::Create("https://www.example.org/ad.html"),
                  doc->AddElement("IFRAME", {}));
    return doc;
  };
  // Pages that claim a publisher's address for their document.
  const std::string welcome = dist_->Dir.Path("Data/welcome.html");
  // The document made here reports the welcome page's address although the browser went somewhere
  // else. The decision therefore cannot rest on what the document says about itself.
  for (const std::string& forger :
       {std::string("https://www.example.org/forged.html"), elsewhere.Path("page.html")})
    browser_->Pages[forger] = [welcome](const std::string&) {
      return TFakeDocument::Create(welcome);
    };

  struct Case {
    std::string page;  // the document holding the link; "" for the chapter page
    bool started;
    bool clicked = true;  // else the page's script or timer went there
  } cases[] = {
      {welcome, true},
      {dist_->Dir.Path("Help/index.html"), true},
      {welcome, false, false},
      {"", false},  // a book's page
      {"https://www.example.org/page.html", false},
      {"https://www.example.org/forged.html", false},
      {elsewhere.Path("page.html"), false},
      {dist_->Dir.Path("Data/framed.html"), false},  // a remote frame in a local page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page + (c.clicked ? " clicked" : " from a script"));
    // A chapter page is made by the program and has no fixed address to navigate to, so it is
    // reached through the message for the start location.
    if (c.page.empty())
      logic_->PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
    else
      browser_->Navigate(c.page);
    Drain();
    launched_.clear();
    // The link is cancelled in every row, whether or not a program starts, because the address
    // means nothing to the browser.
    EXPECT_TRUE(Click(run, c.clicked));
    if (c.started)
      EXPECT_THAT(launched_, ElementsAre(argv));
    else
      EXPECT_THAT(launched_, IsEmpty());
  }
  // The error page (a document from memory) starts nothing either.
  Type("nonsense");
  launched_.clear();
  EXPECT_TRUE(Click(run));
  EXPECT_THAT(launched_, IsEmpty());
}

// A verse or range posts srRangeStart and sets the highlighted range. A chapter posts srReference
// with verse 0, and text that is no reference posts it with 0. An empty or missing "ref" posts
// nothing, nor does a link to a commentary. The parameter's name may be in capitals.
TEST_F(LinkInterceptionTest, BookLinksShowOnlyInABibleAndHighlightTheVersesTheyName) {
  Start(test::kStandardIni);
  // Points at the library's own entry, so the rows change the type of the book that the window
  // works with.
  TLibraryBook* book = logic_->Library->Books.FindByID({5, 12});
  struct Case {
    TBookType type;
    std::vector<std::string> params;
    std::vector<TShellMessage> posted;
    TBibleRange highlighted = {};  // RangeStart, RangeEnd afterwards
  } cases[] = {
      // A verse or a range is shown highlighted, as a verse link's.
      {btBible,
       {"ref=jn 4:2"},
       {{WM_SHOWSCRIPTURE, srRangeStart, Ref(43, 4, 2)}},
       {Ref(43, 4, 2), 0}},
      {btBible,
       {"ref=is 53:5-7"},
       {{WM_SHOWSCRIPTURE, srRangeStart, Ref(23, 53, 5)}},
       {Ref(23, 53, 5), Ref(23, 53, 7)}},
      {btBible,
       {"ref=jude 3"},
       {{WM_SHOWSCRIPTURE, srRangeStart, Ref(65, 1, 3)}},
       {Ref(65, 1, 3), 0}},
      // A chapter, or no place at all: nothing highlighted.
      {btBible, {"ref=jn 4"}, {{WM_SHOWSCRIPTURE, srReference, Ref(43, 4, 0)}}},
      {btBible, {"REF=xyz"}, {{WM_SHOWSCRIPTURE, srReference, 0}}},
      {btBible, {"ref="}, {}},
      {btBible, {"pub=5"}, {}},
      {btCommentary, {"ref=jn 4:2"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params[0]);
    // Posted is compared as a whole here, so what the previous row or the start left in the queue
    // has to be handled first.
    Drain();
    // Handling the messages may leave a range behind. Without the reset, a row that highlights
    // nothing could not be told from one that kept an old range.
    logic_->RangeStart = logic_->RangeEnd = 0;
    book->BookType = c.type;
    // The result is 0 in every row, also where nothing is shown, so it does not tell whether the
    // link had an effect.
    EXPECT_EQ(logic_->OnBookLink(*book, c.params), 0);
    EXPECT_EQ(Posted(), c.posted);
    EXPECT_EQ(logic_->RangeStart, c.highlighted.StartRef);
    EXPECT_EQ(logic_->RangeEnd, c.highlighted.EndRef);
  }
  // The last row made the book a commentary, for which a link posts nothing, so the type has to be
  // set back before the next call.
  book->BookType = btBible;
  // Goes through the jump manager instead of calling the window's handler, and has to end in the
  // same kind of message. The last row left the queue empty, so this message stands alone.
  EXPECT_EQ(logic_->JumpManager->OnBook(*book, {"ref=jn 3:1"}), 0);  // the start-up step
  EXPECT_THAT(Posted(), ElementsAre(TShellMessage{WM_SHOWSCRIPTURE, srRangeStart, Ref(43, 3, 1)}));
}

// Whether page scripts run is decided anew for each page: on for the welcome and help pages, off
// for a chapter and for the error page.
TEST_F(LinkInterceptionTest, OnlyThePublishersPagesRunTheirOwnScripts) {
  StartOnWelcome();
  EXPECT_EQ(browser_->PageScripts, true);
  logic_->PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
  Drain();
  ASSERT_EQ(CurrentFile(), "Jn_3.16.html");
  EXPECT_EQ(browser_->PageScripts, false);
  EXPECT_TRUE(Click("hvr://start/"));  // a cancelled navigation changes nothing
  // The setting is checked right after this click, without a Drain. The click is what allows
  // scripts here, since the link stands on a chapter page.
  EXPECT_FALSE(Click(dist_->Dir.Path("Help/index.html")));
  EXPECT_EQ(browser_->PageScripts, true);
  Type("nonsense");  // the error page, from memory
  EXPECT_EQ(browser_->PageScripts, false);
  // Emptied so that the check below sees just what the return to the welcome page sets: a single
  // change, straight to true.
  browser_->PageScriptSettings.clear();
  logic_->HomeButtonClick();
  Drain();
  EXPECT_THAT(browser_->PageScriptSettings, ElementsAre(true));
}

TEST_F(LinkInterceptionTest, FramesThatCannotBeReachedGetNoPageEvents) {
  Start(test::kStandardIni);
  dist_->Dir.Write("Data/framed.html", "<html></html>");
  // Declared outside the function that builds the page, because the test has to look at the
  // frame's document afterwards. It is filled when the browser asks for the page.
  std::shared_ptr<TFakeDocument> other;
  browser_->Pages[dist_->Dir.Path("Data/framed.html")] = [&](const std::string& url) {
    auto doc = TFakeDocument::Create(url);
    doc->AddFrame(nullptr, doc->AddElement("IFRAME", {}));
    other = TFakeDocument::Create("https://www.example.org/");
    other->OtherOrigin = true;
    doc->AddFrame(other, doc->AddElement("IFRAME", {}));
    return doc;
  };
  // Lets the welcome page finish first, so that its loading does not mix with the navigation that
  // follows.
  Drain();
  browser_->Navigate(dist_->Dir.Path("Data/framed.html"));
  Drain();
  // The frame without a document and the one of another origin are passed over, and the page
  // around them still gets its own subscription.
  EXPECT_EQ(browser_->FakeDocument()->SubscriptionCount(), 1);
  EXPECT_EQ(other->SubscriptionCount(), 0);
}

// Keys pressed inside a frame arrive at the frame's document, not at the top one, so each
// reachable document needs a subscription of its own.
TEST_F(LinkInterceptionTest, PageEventsOfEveryFrameDocument) {
  Start(test::kStandardIni);
  dist_->Dir.Write("Data/frames.html", "<html></html>");
  std::shared_ptr<TFakeDocument> inner;
  browser_->Pages[dist_->Dir.Path("Data/frames.html")] = [&](const std::string& url) {
    auto doc = TFakeDocument::Create(url);
    inner = TFakeDocument::Create(dist_->Dir.Path("Data/welcome.html"));
    doc->AddFrame(inner, doc->AddElement("FRAME", {}));
    return doc;
  };
  Drain();
  browser_->Navigate(dist_->Dir.Path("Data/frames.html"));
  Drain();
  // Keeps the page alive after the browser has moved on, so that its subscriptions can still be
  // counted at the end.
  auto top = browser_->FakeDocument();
  EXPECT_EQ(top->SubscriptionCount(), 1);
  EXPECT_EQ(inner->SubscriptionCount(), 1);
  // Backspace in the frame steps back.
  EXPECT_EQ(inner->FireEvent({dekKeyDown, inner->FakeBody(), 8}), 1);
  browser_->ProcessEvents();
  EXPECT_EQ(CurrentFile(), "welcome.html");
  // Leaving the page has to end the subscriptions of both documents. Otherwise a page no longer on
  // show could still send its events to the window.
  EXPECT_EQ(top->SubscriptionCount(), 0);
  EXPECT_EQ(inner->SubscriptionCount(), 0);
}

}  // namespace
}  // namespace vm
