// The main window's logic against the fake browser, on a small distribution in a temporary
// folder: start-up checks, the first page, typed references, chapter steps, the history and
// shut-down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/scripture/BibleRefs.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

using test::Ref;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The section header is added here, so callers pass only the keys; a string given straight to
// Start must carry its own header line.
std::string Ini(const std::string& general) { return "[General]\n" + general; }

using MainWindowTest = test::TShellFixture;

// There is no intro key, so a window started from this goes to StartLoc instead of a welcome page.
// The ID is written 5-12 where other tests write 5:12; both forms must reach the book {5, 12}.
const std::string kNoIntro =
    Ini("Caption=Test Reader\nBookID=5-12\nStartLoc=Jn 3:16\nAbout=about.html\n"
        "HomeCopyright=Home (c)\nBibleCopyright=Bible (c)\n");

// Each case breaks one check, except the empty INI, which has neither a book ID nor an about page
// and must report the ID, so that check comes first. An ID such as 12:0 has the right shape but
// still counts as invalid because of its zero part.
TEST_F(MainWindowTest, StartupChecksStopWithTheirConfigurationPage) {
  struct Case {
    const char* ini;  // "" writes no INI file
    const char* message;
  } cases[] = {
      {"", "Invalid Book ID in config file."},
      {"[General]\nBookID=12:0\nAbout=about.html\n", "Invalid Book ID in config file."},
      {"[General]\nBookID=five\nAbout=about.html\n", "Invalid Book ID in config file."},
      {"[General]\nBookID=5:12\nAbout=missing.html\n", "No about page, or file not found."},
      {"[General]\nBookID=5:12\nAbout=\n", "No about page, or file not found."},
      {"[General]\nBookID=9:9\nAbout=about.html\n",
       "Book specified in config file is not installed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    // Every round needs a new browser and a reset window. Otherwise LastMemoryPage and
    // ChapterControls could still hold what the previous case left, and a case that showed nothing
    // would pass.
    browser_ = std::make_shared<TFakeBrowser>();
    window_ = test::TRecordingWindow();
    Start(c.ini);
    EXPECT_EQ(logic_->State, mwsFailed);
    EXPECT_THAT(LastMemoryPage(), HasSubstr("<h1>Configuration Error</h1>"));
    EXPECT_THAT(LastMemoryPage(),
                HasSubstr("<p>We're sorry, but the program is unable to continue due to a problem "
                          "in the way the program has been configured.</p>"));
    EXPECT_THAT(LastMemoryPage(), HasSubstr(std::string("<div>") + c.message + "</div>"));
    EXPECT_EQ(window_.ChapterControls, false);
    // The configuration page is already loaded when Start returns, without a Drain, and no request
    // for a first page may be left in the queue behind it.
    EXPECT_THAT(logic_->PendingMessages(), IsEmpty());
    // The error record is cleared once its page has been shown, so a later error starts from an
    // empty one.
    EXPECT_EQ(logic_->Error.ErrorType, etNone);
    EXPECT_EQ(logic_->Error.ErrorMessage, "");
  }
}

TEST_F(MainWindowTest, FailedWindowStillAnswersItsMenusAndShowsNoScripture) {
  Start("[General]\nBookID=9:9\nAbout=about.html\n");
  ASSERT_EQ(logic_->State, mwsFailed);
  // The count is taken after the configuration page. The scripture request below is posted and
  // drained as in a working window, and an unchanged count with a null Reader shows that it was
  // ignored.
  const std::size_t pages = browser_->MemoryPages.size();
  logic_->PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
  Drain();
  EXPECT_EQ(browser_->MemoryPages.size(), pages);
  EXPECT_EQ(logic_->Reader, nullptr);

  logic_->HelpContentsMenuClick();
  Drain();
  EXPECT_EQ(browser_->Navigations.back(), dist_->Dir.Path("Help/index.html"));
  logic_->FileExitItemClick();
  EXPECT_TRUE(window_.Closed);
}

TEST_F(MainWindowTest, StartsOnTheWelcomePageWhenThereIsAnIntro) {
  Start(test::kStandardIni);
  EXPECT_EQ(logic_->State, mwsReady);
  EXPECT_EQ(window_.ChapterControls, false);
  EXPECT_FALSE(window_.HomeHidden);
  EXPECT_EQ(window_.Box->Text, "Jn 3:16");  // before the first page
  EXPECT_THAT(logic_->PendingMessages(), ElementsAre(TShellMessage{WM_SHOWINTRO}));
  EXPECT_TRUE(window_.HelpContents);
  EXPECT_EQ(window_.NavigatorCaption, "(designed)");  // the customisation saw the file

  Drain();
  EXPECT_EQ(browser_->Navigations.back(), dist_->Dir.Path("Data/welcome.html"));
  EXPECT_EQ(window_.Caption, "Test Reader");
  EXPECT_EQ(window_.Status, "Home (c)");
  EXPECT_EQ(window_.Box->Text, "");
  EXPECT_EQ(logic_->Reader, nullptr);  // the book opens with the first scripture request
  // The start-up about:blank behind the welcome page is no page to go back to.
  EXPECT_FALSE(window_.BackEnabled);
  logic_->BackHistoryButtonClick();
  browser_->ProcessEvents();
  EXPECT_EQ(CurrentFile(), "welcome.html");
}

TEST_F(MainWindowTest, StartsOnTheStartLocationWithoutIntro) {
  Start(kNoIntro);
  EXPECT_TRUE(window_.HomeHidden);
  EXPECT_EQ(window_.Box->Text, "Jn 3:16");
  EXPECT_THAT(logic_->PendingMessages(),
              ElementsAre(TShellMessage{WM_SHOWSCRIPTURE, srStartLocation, 0}));

  Drain();
  // The file name is the short reference with the space turned into an underscore and the colon
  // into a dot: "Jn 3:16" gives Jn_3.16.html. PageDir already ends in a separator, so names are
  // appended directly.
  const std::string file = logic_->PageDir + "Jn_3.16.html";
  ASSERT_TRUE(std::filesystem::exists(file));
  // Fifteen bytes are the three of the UTF-8 byte order mark plus the twelve of "<html><body>".
  EXPECT_EQ(test::ReadFile(file).substr(0, 15), "\xEF\xBB\xBF<html><body>");
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
  EXPECT_EQ(window_.Box->Text, "John 3:16");
  EXPECT_EQ(window_.Caption, "Test Reader - Test Bible");
  EXPECT_EQ(window_.Status, "Bible (c)");
  EXPECT_EQ(window_.ChapterControls, true);
  EXPECT_TRUE(window_.ParagraphPressed);
  EXPECT_TRUE(window_.RedWordsPressed);
  // John 3:16 is position 19; its anchor is centred in the 400-pixel view (40-pixel verses).
  EXPECT_EQ(logic_->CurrentPosition, 19);
  // Centring leaves equal space above and below the verse: (400 - 40) / 2 = 180. Any verse far
  // enough from the ends of the page gives this same value.
  EXPECT_EQ(AnchorTop(19), 180);
  // The pane was hidden while the page was handed over.
  EXPECT_THAT(browser_->VisibilityChanges, ElementsAre(false, true));
  EXPECT_EQ(browser_->DefaultEncoding, "UTF-8");
}

// A reference on the command line is read as typed, instead of the welcome page or the start
// location; the library's switch beside it is no part of it.
TEST_F(MainWindowTest, AReferenceOnTheCommandLineOpensThere) {
  struct Case {
    std::string ini;
    std::vector<std::string> args;
    const char* file;  // the page shown; "" for the error page
    const char* navigator;
  } cases[] = {
      {test::kStandardIni, {"-nodups", "jn", "4:2"}, "Jn_4.2.html", "John 4:2"},
      {kNoIntro, {"Jude 3", "/NODUPS"}, "Jude_1.3.html", "Jude 1:3"},
      // The error page keeps the text as given in the box, as for a typed reference.
      {kNoIntro, {"no such book 9"}, "", "no such book 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    browser_ = std::make_shared<TFakeBrowser>();
    window_ = test::TRecordingWindow();
    commandLine_ = c.args;
    Start(c.ini);
    EXPECT_THAT(logic_->PendingMessages(), ElementsAre(TShellMessage{WM_SHOWTYPED}));
    EXPECT_EQ(window_.HomeHidden, c.ini == kNoIntro);
    Drain();
    EXPECT_EQ(window_.Box->Text, c.navigator);
    if (*c.file) {
      EXPECT_EQ(CurrentFile(), c.file);
      EXPECT_EQ(window_.ChapterControls, true);
    } else {
      EXPECT_THAT(LastMemoryPage(), HasSubstr("no such book 9"));
    }
    EXPECT_THAT(browser_->Navigations,
                ::testing::Not(::testing::Contains(::testing::HasSubstr("welcome.html"))));
  }
}

// A reference a later launch hands over waits for the messages before it and is shown as typed;
// a window whose start-up failed shows nothing.
TEST_F(MainWindowTest, AHandedOverReferenceIsShownAsTyped) {
  Start(test::kStandardIni);
  logic_->PostTypedReference("jn 3:2");
  EXPECT_THAT(logic_->PendingMessages(),
              ElementsAre(TShellMessage{WM_SHOWINTRO}, TShellMessage{WM_SHOWTYPED}));
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_3.2.html");
  EXPECT_EQ(window_.Box->Text, "John 3:2");

  browser_ = std::make_shared<TFakeBrowser>();
  Start("[General]\nBookID=9:9\nAbout=about.html\n");
  ASSERT_EQ(logic_->State, mwsFailed);
  const std::size_t pages = browser_->MemoryPages.size();
  logic_->PostTypedReference("jn 3:2");
  Drain();
  EXPECT_EQ(browser_->MemoryPages.size(), pages);
  EXPECT_EQ(logic_->Reader, nullptr);
}

// A close asked for while a chapter page loads ends the wait for it at once.
TEST_F(MainWindowTest, ACloseRequestEndsTheWaitForAPage) {
  Start(kNoIntro);
  browser_->HoldLoads = true;
  int waits = 0;
  browser_->OnProcessEvents = [&] {
    if (++waits == 3) logic_->CloseRequested = true;
  };
  EXPECT_THROW(logic_->ProcessPostedMessages(), EWindowClosing);
  EXPECT_EQ(waits, 3);
  logic_->FormDestroy();
  EXPECT_FALSE(std::filesystem::exists(logic_->PageDir));
}

// Many damaged packages give one box that names each in turn, not a box each before the first
// page; so do duplicate packages (one error box).
TEST_F(MainWindowTest, DamagedAndDuplicatePackagesGiveOneBoxOfEachKind) {
  prepareDist_ = [](const test::TShellDir& dir) {
    for (int n = 1; n <= 30; ++n) dir.Write("Library/bad" + std::to_string(n) + ".hbp", "<junk");
    for (const char* copy : {"Library/copy1/bible.hbp", "Library/copy2/bible.hbp"}) {
      std::filesystem::create_directories(std::filesystem::path(dir.Path(copy)).parent_path());
      std::filesystem::copy_file(dir.Path("Library/bible.hbp"), dir.Path(copy));
    }
  };
  Start(kNoIntro);
  ASSERT_EQ(ui_->Boxes.size(), 2u);
  EXPECT_EQ(ui_->Boxes[0].Kind, TRecordingUIServices::bkInformation);
  EXPECT_EQ(ui_->Boxes[1].Kind, TRecordingUIServices::bkError);
  const std::string& damaged = ui_->Boxes[0].Text;
  std::size_t at = 0;
  for (int n = 0; n < 30; ++n) {
    at = damaged.find("There was a problem loading the following book:\r\n\r\n", at);
    ASSERT_NE(at, std::string::npos) << "package " << n + 1 << " of 30";
    at = damaged.find("\r\n\r\nThe error was: ", at);
    ASSERT_NE(at, std::string::npos);
  }
  for (int n = 1; n <= 30; ++n)
    EXPECT_THAT(damaged, HasSubstr("bad" + std::to_string(n) + ".hbp\r\n"));
  EXPECT_EQ(damaged.find("There was a problem", at), std::string::npos) << "30 reports, no more";
  const std::string& duplicates = ui_->Boxes[1].Text;
  EXPECT_EQ(duplicates.rfind("Duplicate book: \r", 0), 0u) << duplicates;
  EXPECT_THAT(duplicates, HasSubstr("\r\n\r\nDuplicate book: \r"));

  // With -nodups the duplicates say nothing; the damaged packages still have their box.
  ui_->Boxes.clear();
  browser_ = std::make_shared<TFakeBrowser>();
  commandLine_ = {"-nodups"};
  Start(kNoIntro);
  ASSERT_EQ(ui_->Boxes.size(), 1u);
  EXPECT_EQ(ui_->Boxes[0].Kind, TRecordingUIServices::bkInformation);
}

TEST_F(MainWindowTest, ChapterPageFromTheBooksOwnPageAssembly) {
  // The fourth argument puts the real reader functions in place of the stub pages the other tests
  // use, so this run checks that the assembled page has the anchors and encoding the window relies
  // on.
  Start(kNoIntro, true, 1, DefaultReaderAccess());
  Drain();
  const std::string text = test::ReadFile(logic_->PageDir + "Jn_3.16.html");
  EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_THAT(text, HasSubstr(TBookWriter::Anchor(19) + "verse 16"));
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(AnchorTop(19), 180);
  EXPECT_EQ(window_.Box->Text, "John 3:16");
}

TEST_F(MainWindowTest, PageDirIsPrivateAndGoneAfterShutDown) {
  Start(kNoIntro);
  Drain();
  const std::string dir = logic_->PageDir;
  // The path ends in a separator, so its own filename() would be empty; parent_path() strips the
  // separator and leaves the folder itself.
  EXPECT_THAT(std::filesystem::path(dir).parent_path().filename().string(),
              ::testing::StartsWith("Vellumark"));
  // Masking with perms::all keeps just the read, write and execute bits of owner, group and
  // others. The owner must have all three and nobody else any, which is mode 0700.
  EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // Nested folders and a read-only page make sure that shut-down removes the whole tree, not only
  // the page files the window wrote at the top level.
  std::filesystem::create_directories(dir + "sub/deeper");
  std::ofstream(dir + "sub/deeper/x.html") << "x";
  std::filesystem::permissions(dir + "Jn_3.16.html", std::filesystem::perms::owner_read);
  logic_->FormDestroy();
  EXPECT_FALSE(std::filesystem::exists(dir));
  EXPECT_EQ(logic_->Reader, nullptr);
  EXPECT_EQ(logic_->Library, nullptr);
}

TEST_F(MainWindowTest, TypedReferenceInTheShownChapterScrollsWithoutANewPage) {
  Start(kNoIntro);
  Drain();
  // Both counters are needed: the first would show a page loaded again, the second a page
  // generated again. A reference inside the chapter on show may do neither.
  const std::size_t navigations = browser_->Navigations.size();
  const int pageCalls = pages_.Calls;

  Type("jn 3:10");
  EXPECT_EQ(browser_->Navigations.size(), navigations);
  EXPECT_EQ(pages_.Calls, pageCalls);
  EXPECT_EQ(window_.Box->Text, "John 3:10");
  // John 3:1 is position 4, so verse n of this chapter is position n + 3: verse 10 is 13, verse 16
  // is 19 and verse 2 is 5.
  EXPECT_EQ(logic_->CurrentPosition, 13);
  EXPECT_EQ(AnchorTop(13), 180);
  Type("jn 3:2");  // near the top: the view cannot scroll above the page
  // Verse 2 begins 40 pixels down the page. Centring it would need a scroll offset of 40 - 180 =
  // -140, which is held at 0, so the anchor stays at 40.
  EXPECT_EQ(AnchorTop(5), 40);

  Type("jn 4:1");
  EXPECT_EQ(browser_->Navigations.size(), navigations + 1);
  EXPECT_EQ(browser_->History.size(), 3u);  // about:blank, John 3, John 4
  EXPECT_TRUE(std::filesystem::exists(logic_->PageDir + "Jn_4.1.html"));
  EXPECT_EQ(window_.Box->Text, "John 4:1");
  EXPECT_TRUE(window_.BackEnabled);
  EXPECT_FALSE(window_.ForwardEnabled);
}

TEST_F(MainWindowTest, ShorthandAndChapterOnlyReferences) {
  Start(kNoIntro);
  Drain();
  Type(":7");
  EXPECT_EQ(window_.Box->Text, "John 3:7");
  Type("4");  // chapter 4, verse 7 kept: John 4 has 5 verses, the nearest is shown
  // The file is named after the reference asked for, 4:7, while the navigator names the verse
  // actually reached, 4:5. The two may differ, so the file name is no guide to the current verse.
  EXPECT_EQ(CurrentFile(), "Jn_4.7.html");
  EXPECT_EQ(window_.Box->Text, "John 4:5");
  // Verse 0 stands for the chapter as a whole and must land on its first verse, position 4.
  logic_->PostMessage({WM_SHOWSCRIPTURE, srReference, Ref(43, 3, 0)});
  Drain();
  EXPECT_EQ(window_.Box->Text, "John 3:1");
  EXPECT_EQ(logic_->CurrentPosition, 4);
}

TEST_F(MainWindowTest, ReferenceErrorsShowTheirPageAndKeepTheChapterControls) {
  Start(kNoIntro);
  Drain();
  struct Case {
    const char* typed;
    const char* message;
    const char* box;  // the passage box shows what the error page is about
  } cases[] = {
      {"xyz<i>&",
       "The program wasn't able to understand <b>xyz&lt;i&gt;&amp;</b> as a scripture "
       "reference. You may enter Bible book names using shortened references such as "
       "\"Jn\" for \"John\", etc.",
       "xyz<i>&"},
      // The short style names the book as the navigator's short form does.
      {"Genesis 1:1", "The program wasn't able to locate <b>Ge 1:1</b> in this book",
       "Genesis 1:1"},
      {"Rev 22:21", "The program wasn't able to locate <b>Rev 22:21</b> in this book",
       "Revelation 22:21"},
      // After an error page, not the passage of that page.
      {"John 99:1", "The program wasn't able to understand <b>John 99:1</b>", "John 99:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::size_t navigations = browser_->Navigations.size();
    Type(c.typed);
    EXPECT_THAT(LastMemoryPage(), HasSubstr("<h1>Unknown Scripture Reference</h1>"));
    EXPECT_THAT(LastMemoryPage(), HasSubstr("<p>Opps, the program has encountered an error.</p>"));
    EXPECT_THAT(LastMemoryPage(), HasSubstr(std::string("<div>") + c.message));
    EXPECT_EQ(window_.ChapterControls, true);
    EXPECT_EQ(browser_->Navigations.size(), navigations);
    EXPECT_EQ(window_.Box->Text, c.box);
  }
  // A reference typed on the error page shows its chapter, and the box its passage.
  Type("jn 4:2");
  EXPECT_EQ(CurrentFile(), "Jn_4.2.html");
  EXPECT_EQ(window_.Box->Text, "John 4:2");
}

// A template without a style of its own takes the publisher's page sheet; one with its own keeps
// it alone.
TEST_F(MainWindowTest, AnErrorTemplateWithoutStyleShowsInThePublishersPageStyle) {
  Start(kNoIntro);
  dist_->Dir.Write("Data/pages.css", "body { font-family: \"Gentium Plus\"; }");
  Drain();
  Type("xyz");
  EXPECT_THAT(LastMemoryPage(), HasSubstr("<style>\nbody { font-family: \"Gentium Plus\"; }"));
  EXPECT_THAT(LastMemoryPage(), HasSubstr("<h1>Unknown Scripture Reference</h1>"));

  const std::string css = "p { color: red; }";
  EXPECT_EQ(WithPageStyle("<html><head><title>T</title></head><body>x</body></html>", css),
            "<html><head>\n<style>\np { color: red; }\n</style>\n<title>T</title></head>"
            "<body>x</body></html>");
  EXPECT_EQ(WithPageStyle("<body>x</body>", css),
            "<style>\np { color: red; }\n</style>\n<body>x</body>");
  for (const char* own : {"<head><STYLE>b{}</STYLE></head>", "<link rel=StyleSheet href=a.css>"})
    EXPECT_EQ(WithPageStyle(own, css), own);
  EXPECT_EQ(WithPageStyle("<body>x</body>", ""), "<body>x</body>");
}

TEST_F(MainWindowTest, MissingErrorTemplateRaisesAndResetsTheErrorState) {
  Start(kNoIntro);
  Drain();
  std::filesystem::remove(dist_->Dir.Path("Data/error.html"));
  window_.Box->Text = "nonsense";
  // The error page is built from the template just removed, so the failure comes out of this call.
  // The error record must be cleared on that path too, or the next error would begin with the old
  // message still set.
  EXPECT_THROW(logic_->NavigatorNavigate(), std::runtime_error);
  EXPECT_EQ(logic_->Error.ErrorType, etNone);
  EXPECT_EQ(logic_->Error.ErrorSeverity, etNone);
  EXPECT_EQ(logic_->Error.ErrorMessage, "");
}

TEST(ChapterStep, OnlyAnotherChapterOfABibleBookIsAStep) {
  struct Case {
    TVerseRef current, target;
    bool step;
  } cases[] = {
      {Ref(43, 3, 1), Ref(43, 4, 1), true},      // the next chapter
      {Ref(43, 4, 1), Ref(43, 3, 1), true},      // the previous one
      {Ref(39, 4, 6), Ref(40, 1, 1), true},      // into the next book
      {Ref(1, 1, 1), Ref(1, 1, 1), false},       // the book's first chapter answers itself
      {Ref(66, 22, 21), Ref(66, 22, 1), false},  // the last one its own first verse
      {Ref(66, 22, 21), 0, false},               // or the origin
      {Ref(43, 3, 1), Ref(85, 1, 1), false},     // no Bible book
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatVerseRef(c.current, bnsShort) + " -> " + std::to_string(c.target));
    EXPECT_EQ(IsChapterStep(c.current, c.target), c.step);
  }
}

TEST_F(MainWindowTest, PrevAndNextStopAtBothEndsOfTheBookAndAreDisabledThere) {
  Start(Ini("BookID=5:12\nStartLoc=Job 1:2\nAbout=about.html\n"));
  Drain();
  EXPECT_EQ(CurrentFile(), "Job_1.2.html");
  EXPECT_FALSE(window_.PrevEnabled) << "the book's first chapter";
  EXPECT_TRUE(window_.NextEnabled);
  const int posted = window_.Posted;
  logic_->PrevButtonClick();
  EXPECT_EQ(window_.Posted, posted);

  logic_->NextButtonClick();
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_3.1.html");
  EXPECT_TRUE(window_.PrevEnabled);
  EXPECT_TRUE(window_.NextEnabled);
  logic_->NextButtonClick();
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_4.1.html");
  logic_->PrevButtonClick();
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_3.1.html");

  Type("Jude 3");
  EXPECT_EQ(window_.Box->Text, "Jude 1:3");
  EXPECT_TRUE(window_.PrevEnabled);
  EXPECT_FALSE(window_.NextEnabled) << "the book's last chapter";
  const int atEnd = window_.Posted;
  logic_->NextButtonClick();
  EXPECT_EQ(window_.Posted, atEnd);

  // Leaving the end by the history enables Next again.
  logic_->BackHistoryButtonClick();
  browser_->ProcessEvents();
  EXPECT_EQ(CurrentFile(), "Jn_3.1.html");
  EXPECT_TRUE(window_.PrevEnabled);
  EXPECT_TRUE(window_.NextEnabled);
}

TEST_F(MainWindowTest, EnterOnAnEmptyNavigatorDoesNothing) {
  Start(test::kStandardIni);
  Drain();  // the welcome page
  for (const char* typed : {"", "  "}) {
    SCOPED_TRACE(std::string("\"") + typed + "\"");
    const std::size_t pages = browser_->MemoryPages.size();
    const std::size_t navigations = browser_->Navigations.size();
    Type(typed);
    EXPECT_EQ(browser_->MemoryPages.size(), pages) << "no error page";
    EXPECT_EQ(browser_->Navigations.size(), navigations);
    EXPECT_EQ(CurrentFile(), "welcome.html");
    EXPECT_EQ(logic_->Reader, nullptr) << "nothing asked for the book";
  }
  Type("jn 3:16");
  Type("");
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
  EXPECT_TRUE(browser_->MemoryPages.empty());
}

TEST_F(MainWindowTest, HistoryStepsRestoreNavigatorCaptionStatusAndControls) {
  Start(test::kStandardIni);
  Drain();  // welcome page
  logic_->PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
  Drain();  // John 3:16
  Type("jn 4:2");
  logic_->HomeButtonClick();
  Drain();
  EXPECT_EQ(window_.ChapterControls, false);
  EXPECT_EQ(window_.Box->Text, "");

  struct Step {
    void (TMainWindowLogic::*step)();
    const char* file;
    const char* navigator;
    bool chapter;
    bool back, forward;
  } steps[] = {
      {&TMainWindowLogic::BackHistoryButtonClick, "Jn_4.2.html", "John 4:2", true, true, true},
      {&TMainWindowLogic::BackHistoryButtonClick, "Jn_3.16.html", "John 3:16", true, true, true},
      // The start-up about:blank before the welcome page is no step back.
      {&TMainWindowLogic::BackHistoryButtonClick, "welcome.html", "", false, false, true},
      {&TMainWindowLogic::ForwardHistoryButtonClick, "Jn_3.16.html", "John 3:16", true, true, true},
  };
  const int pageCalls = pages_.Calls;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.file);
    (logic_.get()->*s.step)();
    browser_->ProcessEvents();
    EXPECT_EQ(CurrentFile(), s.file);
    EXPECT_EQ(window_.Box->Text, s.navigator);
    EXPECT_EQ(window_.ChapterControls, s.chapter);
    EXPECT_EQ(window_.Caption, s.chapter ? "Test Reader - Test Bible" : "Test Reader");
    EXPECT_EQ(window_.Status, s.chapter ? "Bible (c)" : "Home (c)");
    EXPECT_EQ(window_.BackEnabled, s.back);
    EXPECT_EQ(window_.ForwardEnabled, s.forward);
  }
  EXPECT_EQ(pages_.Calls, pageCalls);  // history steps generate no page

  // The chapter steps start from the page shown, not from the last one generated.
  logic_->NextButtonClick();
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_4.1.html");
}

TEST_F(MainWindowTest, ReferenceTypedOnAnotherPageShowsItsChapter) {
  Start(test::kStandardIni);
  // The intro request from Start is still queued, so this Drain handles both in order and ends on
  // the chapter.
  logic_->PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
  Drain();
  ASSERT_EQ(CurrentFile(), "Jn_3.16.html");
  logic_->HomeButtonClick();
  Drain();
  ASSERT_EQ(CurrentFile(), "welcome.html");
  // Comparing only with the last generated chapter would choose a scroll here, on a page without
  // these anchors. The error page further down sets the same trap, since it replaces the chapter
  // without a navigation.
  Type("jn 3:10");  // the chapter last generated, but the welcome page is on show
  EXPECT_EQ(CurrentFile(), "Jn_3.10.html");
  EXPECT_EQ(AnchorTop(13), 180);

  Type("nonsense");  // the error page replaces the chapter in the pane
  Type("jn 3:11");
  EXPECT_EQ(CurrentFile(), "Jn_3.11.html");
}

TEST_F(MainWindowTest, BackspaceInAPageStepsBack) {
  Start(kNoIntro);
  Drain();
  Type("jn 4:1");
  ASSERT_EQ(CurrentFile(), "Jn_4.1.html");
  TDocumentEvent key{dekKeyDown, browser_->FakeDocument()->FakeBody(), 8};
  // Key code 8 is Backspace and 65 is the letter A. The step back starts a load, so the events
  // must be processed before the current file is checked.
  EXPECT_EQ(browser_->FakeDocument()->FireEvent(key), 1);
  browser_->ProcessEvents();
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
  // Another key does nothing; the old document's subscription is gone.
  TDocumentEvent other{dekKeyDown, browser_->FakeDocument()->FakeBody(), 65};
  browser_->FakeDocument()->FireEvent(other);
  EXPECT_EQ(browser_->ReadyState(), READYSTATE_COMPLETE);
  EXPECT_EQ(browser_->FakeDocument()->SubscriptionCount(), 1);
}

TEST_F(MainWindowTest, PageAssertionIsRetriedOnce) {
  Start(kNoIntro);
  // The first page is generated during Drain, so setting the failure after Start still catches it.
  // One failure gives two calls: the failed one and its retry.
  pages_.FailNext = 1;
  Drain();
  EXPECT_EQ(pages_.Calls, 2);
  const std::string text = test::ReadFile(logic_->PageDir + "Jn_3.16.html");
  EXPECT_EQ(text.back(), '>');  // no terminating NUL in the file
  pages_.FailNext = 2;
  window_.Box->Text = "jn 4:1";
  EXPECT_THROW(logic_->NavigatorNavigate(), EAssertionFailed);  // a second failure passes on
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
  // The pane is hidden while a page is handed over, so a failure on the way must not leave it
  // hidden; the previous chapter stays on show.
  EXPECT_TRUE(browser_->Visible);
}

TEST_F(MainWindowTest, PageLargerThanItsEstimateGetsTheRoomItNeeds) {
  Start(kNoIntro);
  pages_.Underestimate = true;
  Drain();
  // The first call finds the estimated buffer too small and the second has enough room. The text
  // is compared from the fourth byte on, after the byte order mark, to prove that nothing was cut
  // off.
  EXPECT_EQ(pages_.Calls, 2);
  const std::string text = test::ReadFile(logic_->PageDir + "Jn_3.16.html");
  EXPECT_EQ(text.substr(3), test::TStubPages::Html(*logic_->Reader, 2));
}

TEST_F(MainWindowTest, Windows1252BookGetsNoByteOrderMark) {
  Start(kNoIntro, true, 0);
  Drain();
  EXPECT_EQ(test::ReadFile(logic_->PageDir + "Jn_3.16.html").substr(0, 12), "<html><body>");
  EXPECT_EQ(browser_->DefaultEncoding, "windows-1252");
}

TEST_F(MainWindowTest, BookThatIsNoBibleShowsTheConfigurationPageAndIsTriedAgain) {
  Start(kNoIntro);
  // The type is changed between Start and Drain because start-up checks only that the book is
  // installed; its type is checked when the first scripture request opens it. Reader stays null
  // after the refusal, so the next request tries to open the book again.
  TLibraryBook* book = logic_->Library->Books.FindByID({5, 12});
  book->BookType = btCommentary;
  Drain();
  EXPECT_THAT(LastMemoryPage(), HasSubstr("<div>The specified book is not a Bible.</div>"));
  EXPECT_EQ(window_.ChapterControls, false);
  EXPECT_EQ(logic_->Reader, nullptr);
  book->BookType = btBible;
  logic_->PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
}

// Records the events it hears, under its own name; cancels "hvr" links.
struct TRecordingFeature : IShellFeature {
  // Calls refers to the test's own vector, so several features write into one list and their order
  // relative to each other can be read from it. The name is put directly before each entry and
  // needs its own trailing space.
  TRecordingFeature(std::vector<std::string>& calls, std::string name)
      : Calls(calls), Name(std::move(name)) {}
  // The recorded words differ from the event names: "popups" is Started, "options" is BookOpened,
  // "cancel" is BeforePageLoad and "highlight" is AfterPageLoad.
  void Started() override { Record("popups"); }
  void BookOpened() override { Record("options"); }
  void BeforePageLoad() override { Record("cancel"); }
  void AfterPageLoad() override { Record("highlight"); }
  void DocumentComplete(const std::shared_ptr<IHTMLDocument>& d) override {
    Record("display " + std::filesystem::path(d->URL()).filename().string());
  }
  void BeforeNavigate(const std::string& url, bool& cancel) override {
    Record("link " + std::filesystem::path(url).filename().string() + (cancel ? " cancelled" : ""));
    if (url.find("hvr") == 0) cancel = true;
  }
  void ContextMenu() override { Record("menu"); }
  void Record(const std::string& call) { Calls.push_back(Name + call); }
  std::vector<std::string>& Calls;
  std::string Name;
};

TEST_F(MainWindowTest, FeaturesHearTheirEventsInTheOrderAdded) {
  // The window is put together by hand instead of through Start because the feature must be added
  // before FormCreate to hear the navigation to about:blank and the Started event.
  dist_ = std::make_unique<test::TDistribution>(kNoIntro);
  test::ServePageFiles(*browser_);
  logic_ = std::make_unique<TMainWindowLogic>(window_, browser_, nullptr, pages_.Access());
  std::vector<std::string> calls;
  logic_->AddFeature(std::make_shared<TRecordingFeature>(calls, ""));
  logic_->FormCreate(dist_->ProgramPath);
  Drain();
  // The start-up about:blank is still loading when the first chapter comes: LoadPage waits.
  EXPECT_THAT(calls,
              ElementsAre("link about:blank", "popups", "options", "cancel", "display about:blank",
                          "link Jn_3.16.html", "display Jn_3.16.html", "highlight"));
  // A second feature follows the first in every event; it sees the first one's decision.
  logic_->AddFeature(std::make_shared<TRecordingFeature>(calls, "2nd "));
  calls.clear();
  browser_->Navigate("hvr://start/");
  EXPECT_THAT(browser_->Cancelled, ElementsAre("hvr://start/"));
  EXPECT_TRUE(browser_->Events().ShowContextMenu());
  EXPECT_THAT(calls, ElementsAre("link  cancelled", "2nd link  cancelled", "menu", "2nd menu"));
}

TEST_F(MainWindowTest, HelpContentsFollowTheHelpFile) {
  Start(kNoIntro, /*withHelp=*/false);
  EXPECT_FALSE(window_.HelpContents);
  Drain();
  logic_->HelpContentsMenuClick();  // the help file is missing: the start location instead
  Drain();
  EXPECT_EQ(window_.Box->Text, "John 3:16");
}

TEST_F(MainWindowTest, HintsAndCommandStates) {
  Start(kNoIntro);
  logic_->ApplicationEventsHint("Go to next chapter");
  EXPECT_EQ(window_.Status, "Go to next chapter");
  logic_->BrowserCommandStateChange(CSC_NAVIGATEBACK, true);
  logic_->BrowserCommandStateChange(CSC_NAVIGATEFORWARD, true);
  // Command -1 is neither back nor forward, so its false value must leave both buttons as they
  // were.
  logic_->BrowserCommandStateChange(-1, false);
  EXPECT_TRUE(window_.BackEnabled);
  EXPECT_TRUE(window_.ForwardEnabled);
  logic_->BrowserCommandStateChange(CSC_NAVIGATEBACK, false);
  EXPECT_FALSE(window_.BackEnabled);
}

TEST_F(MainWindowTest, EmptyCaptionKeepsTheApplicationTitle) {
  Start(
      Ini("Caption=\nBookID=5:12\nStartLoc=Jn "
          "3:16\nAbout=about.html\nStartMaximized=1\nWidth=5000\nTop=10\n"));
  Drain();
  EXPECT_EQ(window_.Caption, "Reader by Quenwick - Test Bible");
  ASSERT_TRUE(window_.Placement.has_value());
  EXPECT_TRUE(window_.Placement->Maximized);
  // The requested width of 5000 is limited to 1920, even though the window is to open maximized.
  EXPECT_EQ(window_.Placement->Bounds.Width(), 1920);
}

// Back and Forward each list the places they lead to, nearest first; choosing one steps there.
TEST_F(MainWindowTest, HistoryListsNameThePlacesAndStepSeveralAtOnce) {
  Start(test::kStandardIni);
  Drain();
  EXPECT_TRUE(logic_->HistoryCaptions(-1).empty()) << "the start-up about:blank is no step back";
  Type("jn 3:5");
  Type("jude 1:2");
  Type("jn 4:1");
  EXPECT_EQ(logic_->HistoryCaptions(-1),
            (std::vector<std::string>{"Jude 1:2", "John 3:5", "welcome.html"}));
  EXPECT_TRUE(logic_->HistoryCaptions(+1).empty());
  logic_->HistoryItemClick(-1, 1);
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_3.5.html");
  EXPECT_EQ(window_.Box->Text, "John 3:5");
  EXPECT_EQ(logic_->HistoryCaptions(+1), (std::vector<std::string>{"Jude 1:2", "John 4:1"}));
  logic_->HistoryItemClick(+1, 1);
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_4.1.html");
  logic_->HistoryItemClick(+1, 0);  // no such entry
  logic_->HistoryItemClick(-1, 3);
  Drain();
  EXPECT_EQ(CurrentFile(), "Jn_4.1.html");
  EXPECT_EQ(HistoryCaption({"https://example.org/a/page.html?x=1", ""}), "page.html");
  EXPECT_EQ(HistoryCaption({"https://example.org/", "Example"}), "Example");
}

}  // namespace
}  // namespace vm
