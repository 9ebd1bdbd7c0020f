// Search in the window logic against the fake browser: the results page, a click on a result,
// F3 and Shift+F3 across chapters, the history, and the plain messages.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/search/SearchFeature.h"
#include "support/SearchBible.h"
#include "support/ShellFixtures.h"

namespace vm {
namespace {

struct TRecordingSearchWindow : ISearchWindow {
  void ScheduleSearchWork() override { ++Scheduled; }
  void ShowQuery(const std::string& text) override { Query = text; }
  void SearchFor(const std::string& text) override { Searched.push_back(text); }
  int Scheduled = 0;
  std::string Query;
  std::vector<std::string> Searched;
};

class SearchFeatureTest : public test::TShellFixture {
 protected:
  void SetUp() override {
    Start(test::kStandardIni, true, 1, DefaultReaderAccess());
    // The library's Bible becomes the search Bible, word index included.
    test::SearchBibleWriter().Write(dist_->Dir.Path("Library/bible.hbp"));
    search_ = std::make_shared<TSearchFeature>(*logic_, searchWindow_);
    logic_->AddFeature(search_);
    Drain();
  }
  void Search(const std::string& text, const std::string& range = "Whole Bible") {
    search_->Search(text, range);
    Work();
  }
  // Runs the feature's work as the window's timer does, and what it loads.
  void Work() {
    do {
      while (search_->RunWork()) {
      }
      Drain();
    } while (search_->RunWork());
  }
  // A click on a link of the page on show.
  void Click(const std::string& url) {
    browser_->Navigate(url);
    Work();
  }
  std::string Shown() { return test::ReadFile(browser_->FakeDocument()->Url); }

  TRecordingSearchWindow searchWindow_;
  std::shared_ptr<TSearchFeature> search_;
};

TEST_F(SearchFeatureTest, ShowsTheResultsPageInThePane) {
  Search("God");
  EXPECT_EQ(CurrentFile(), "search-results-1.html");
  const std::string page = Shown();
  EXPECT_NE(page.find("&ldquo;God&rdquo; in the whole Bible: 5 verses found."), std::string::npos);
  EXPECT_NE(page.find("<a href=\"hvr://search/?hit=3\">John 3:16</a>For <span "
                      "class=\"esst\">God</span> so loved"),
            std::string::npos);
  EXPECT_EQ(window_.ChapterControls, false);
  EXPECT_EQ(logic_->ShownPage, 0);
  EXPECT_EQ(browser_->History.back(), search_->ResultsFile());

  Search("God", "New Testament");
  EXPECT_EQ(CurrentFile(), "search-results-2.html");
  EXPECT_NE(Shown().find("in the New Testament: 2 verses found."), std::string::npos);
  Search("God", "Book on show");  // no chapter shown yet: the whole Bible
  EXPECT_NE(Shown().find("in the whole Bible: 5 verses found."), std::string::npos);
}

TEST_F(SearchFeatureTest, AQueryOrRangeThatCannotBeReadGetsAPlainMessage) {
  Search("");
  EXPECT_NE(Shown().find("<p class=\"message\">Type a word to search for.</p>"), std::string::npos);
  Search("\"in the");
  EXPECT_NE(Shown().find("A phrase needs a closing quotation mark"), std::string::npos);
  Search("God", "Narnia");
  EXPECT_NE(Shown().find("&quot;Narnia&quot; names no part of the Bible"), std::string::npos);
  Search("Moses");
  EXPECT_NE(Shown().find("no verse found."), std::string::npos);
  EXPECT_TRUE(ui_->Boxes.empty());  // never an error box
}

TEST_F(SearchFeatureTest, AWordIndexThatCannotBeUsedIsAMessageToo) {
  // An index whose version does not go with the book's, as the command line reports it.
  const std::string idx = dist_->Dir.Path("Library/bible.idx");
  std::string bytes = test::ReadFile(idx);
  bytes[11] = 3;  // the major number of the index's version: 8 becomes 3
  dist_->Dir.Write("Library/bible.idx", bytes);
  Search("God");
  EXPECT_NE(Shown().find("This book cannot be searched: The word index " + idx +
                         " is damaged: its version 3.0.0.0 does not go with the book&#39;s "
                         "version 8.0.0.0"),
            std::string::npos)
      << Shown();

  search_->OpenIndex = [](IBookReader&) -> std::shared_ptr<ISearchIndex> {
    throw EFileAccessError("Cannot open file \"bible.idx\"");
  };
  Search("God");
  EXPECT_NE(Shown().find("This book cannot be searched: Cannot open file &quot;bible.idx&quot;"),
            std::string::npos);
}

TEST_F(SearchFeatureTest, AClickOpensTheChapterWithTheHitsMarkedAndF3StepsOn) {
  Search("God");
  const std::string results = search_->ResultsFile();
  Click("hvr://search/?hit=3");  // John 3:16
  EXPECT_EQ(search_->CurrentHit(), 3);
  EXPECT_EQ(CurrentFile(), "Jn_3.16.html");
  EXPECT_EQ(window_.ChapterControls, true);
  std::string chapter = Shown();
  // Every result on the page is marked, each hit word with its anchor.
  EXPECT_NE(chapter.find("<a id=essa name=8x1></a><span class=\"esst\">God</span> so loved"),
            std::string::npos);
  EXPECT_NE(chapter.find("<a id=essa name=9x0></a><span class=\"esst\">God</span> is love"),
            std::string::npos);
  EXPECT_NE(chapter.find(".esst {color:purple; font-weight:bold}"), std::string::npos);
  EXPECT_EQ(browser_->History.size(), 4u);  // blank, welcome, results, chapter

  // F3 to a result on the same page: no new load.
  const std::size_t loads = browser_->Navigations.size();
  search_->NextHit();
  Work();
  EXPECT_EQ(search_->CurrentHit(), 4);
  EXPECT_EQ(browser_->Navigations.size(), loads);
  EXPECT_EQ(logic_->Location->Location, MakeVerseRef(62, 4, 8));
  search_->NextHit();  // the last result: nothing further
  EXPECT_EQ(search_->CurrentHit(), 4);

  // Shift+F3 back across chapters: the new chapter takes the old one's place in the history.
  search_->PrevHit();
  search_->PrevHit();
  Work();
  EXPECT_EQ(search_->CurrentHit(), 2);
  EXPECT_EQ(CurrentFile(), "Ge_1.3.html");
  EXPECT_NE(Shown().find("<a id=essa name=2x7></a><span class=\"esst\">God</span> moved"),
            std::string::npos);
  EXPECT_EQ(browser_->History.size(), 4u);
  // Back returns to the results.
  logic_->BackHistoryButtonClick();
  Drain();
  EXPECT_EQ(browser_->FakeDocument()->Url, results);
  EXPECT_EQ(logic_->ShownPage, 0);

  // A page loaded by other means carries no marks.
  Type("Jn 3:16");
  EXPECT_EQ(Shown().find("esst\">"), std::string::npos);
  // F3 from there goes on from the last result, marked again.
  search_->NextHit();
  Work();
  EXPECT_EQ(search_->CurrentHit(), 3);
  EXPECT_NE(Shown().find("<span class=\"esst\">God</span> so loved"), std::string::npos);
}

TEST_F(SearchFeatureTest, NotesAreSearchedTooAndListedApartWithALinkToTheirVerses) {
  TMark note;
  note.Reference = "Jn 3:16";
  note.Span = {{8, 0}, {8, 5}};
  note.Kind = std::string(kMarkNote);
  note.Colour = 0;
  note.Words = "For God so loved the world";
  note.Text = "God's <b>gift</b>:\nthe world";
  TMark other = note;
  other.Reference = "Ge 1:1-3";
  other.Span = {{1, 0}, {3, 6}};
  other.Text = "creation, not God";
  search_->Marks = [&] { return std::vector<TMark>{note, other}; };

  Search("world");
  std::string page = Shown();
  // The Bible's verses as before, and the note under its own heading, escaped, its word marked.
  EXPECT_NE(page.find("in the whole Bible: 1 verse found."), std::string::npos) << page;
  EXPECT_NE(page.find("<h3 class=\"notes\" id=\"vmNotes\">My notes <span class=\"count\">(1 "
                      "note)</span></h3>\n<p class=\"hit note\"><a "
                      "href=\"hvr://search/?note=0\">John 3:16</a>God&#39;s &lt;b&gt;gift&lt;/"
                      "b&gt;:<br>the <span class=\"esst\">world</span></p>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<b>gift"), std::string::npos);
  EXPECT_EQ(page.find("id=\"vmNotes\""), page.rfind("id=\"vmNotes\"")) << "listed once";
  ASSERT_EQ(search_->Notes().size(), 1u);

  // The range counts for notes too; a query that only the notes hold still lists them.
  Search("God", "Old Testament");
  EXPECT_NE(Shown().find("<a href=\"hvr://search/?note=0\">Genesis 1:1-3</a>creation, not "
                         "<span class=\"esst\">God</span>"),
            std::string::npos);
  EXPECT_EQ(Shown().find("John 3:16</a>God"), std::string::npos);
  Search("creation");
  EXPECT_NE(Shown().find("no verse found."), std::string::npos);
  EXPECT_NE(Shown().find("(1 note)"), std::string::npos);

  // A click on a note shows its verses, highlighted.
  Click("hvr://search/?note=0");
  Drain();
  EXPECT_EQ(logic_->Location->Location, MakeVerseRef(1, 1, 1));
  EXPECT_EQ(logic_->RangeStart, MakeVerseRef(1, 1, 1));
  EXPECT_EQ(logic_->RangeEnd, MakeVerseRef(1, 1, 3));
  EXPECT_NE(CurrentFile(), search_->ResultsFile());
}

TEST_F(SearchFeatureTest, OnlyTheResultsPageOpensResults) {
  Search("God");
  Type("Gen 1:1");
  const std::size_t loads = browser_->Navigations.size();
  Click("hvr://search/?hit=0");
  EXPECT_EQ(search_->CurrentHit(), -1);
  EXPECT_EQ(browser_->Navigations.size(), loads);
  EXPECT_EQ(browser_->Cancelled.back(), "hvr://search/?hit=0");
  // Nor does a page whose address holds a broken escape.
  browser_->Navigate("file:///elsewhere/100%zz%2.html");
  Drain();
  Click("hvr://search/?hit=0");
  EXPECT_EQ(search_->CurrentHit(), -1);
  EXPECT_TRUE(ui_->Boxes.empty());
}

TEST_F(SearchFeatureTest, ANewQueryCancelsTheOldAndItsPendingClick) {
  Search("God");
  browser_->Navigate("hvr://search/?hit=1");  // the click is waiting for the work timer
  EXPECT_GT(searchWindow_.Scheduled, 0);
  search_->Search("earth");
  Work();
  EXPECT_EQ(search_->CurrentHit(), -1);
  EXPECT_EQ(search_->Job()->Query().Terms[0].Words[0], "earth");
  EXPECT_EQ(CurrentFile(), "search-results-2.html");
}

// Search as you type: each pause in the typing searches the text, its results page in place of
// the last one's, so the typing leaves one history entry; half a query changes nothing.
TEST_F(SearchFeatureTest, TypedSearchesFollowTheTextWithOneHistoryEntry) {
  const std::size_t before = browser_->History.size();
  search_->SearchTyped("G");
  Work();
  EXPECT_NE(Shown().find("no verse found."), std::string::npos);
  EXPECT_EQ(browser_->History.size(), before + 1);
  search_->SearchTyped("Go");
  Work();
  search_->SearchTyped("God");
  Work();
  EXPECT_EQ(CurrentFile(), "search-results-3.html");
  EXPECT_NE(Shown().find("5 verses found."), std::string::npos);
  EXPECT_NE(Shown().find("Genesis</a> 3"), std::string::npos);  // the per-book counts
  EXPECT_EQ(browser_->History.size(), before + 1);
  EXPECT_EQ(browser_->History.back(), search_->ResultsFile());

  // A keystroke stops the search under way; half a query or range leaves the page as it is.
  search_->Typing();
  EXPECT_EQ(search_->Job(), nullptr);
  search_->SearchTyped("God \"in the");
  search_->SearchTyped("God", "Narnia");
  search_->SearchTyped("");
  Work();
  EXPECT_EQ(CurrentFile(), "search-results-3.html");

  // Enter after typing takes the typed page's place too; the next search adds its entry.
  search_->Search("God");
  Work();
  EXPECT_EQ(browser_->History.size(), before + 1);
  search_->Search("earth");
  Work();
  EXPECT_EQ(browser_->History.size(), before + 2);
  // A search from Enter is not replaced by the next typing.
  search_->SearchTyped("eart");
  Work();
  EXPECT_EQ(browser_->History.size(), before + 3);
}

TEST_F(SearchFeatureTest, NothingFoundOffersWhatTheIndexHoldsAndALinkSearchesIt) {
  Search("heavn");
  const std::string page = Shown();
  EXPECT_NE(page.find("no verse found."), std::string::npos);
  EXPECT_NE(page.find("<p class=\"suggest\">Did you mean <a href=\"hvr://search/?suggestion=0\">"
                      "heaven</a> or <a href=\"hvr://search/?suggestion=1\">heavens</a>?</p>"),
            std::string::npos)
      << page;
  Click("hvr://search/?suggestion=1");
  EXPECT_EQ(searchWindow_.Query, "heavens");
  EXPECT_NE(Shown().find("&ldquo;heavens&rdquo; in the whole Bible: 1 verse found."),
            std::string::npos);
  EXPECT_EQ(Shown().find("Did you mean"), std::string::npos);
  Search("Xerxes");  // nothing near
  EXPECT_EQ(Shown().find("Did you mean"), std::string::npos);
}

TEST_F(SearchFeatureTest, FindStrongsMarksItsWordsInTheChapterOnShow) {
  Type("Gen 1:2");
  search_->FindStrongs("H430");
  Work();
  EXPECT_EQ(CurrentFile(), "Ge_1.1.html");
  EXPECT_EQ(search_->CurrentHit(), 0);
  EXPECT_NE(Shown().find("<span class=\"esst\">God</span>"), std::string::npos);
  EXPECT_EQ(search_->Job()->Verses().size(), 2u);  // Genesis 1:1 and 1:3
  // From a chapter after the last result: the first.
  Type("Jn 3:16");
  search_->FindStrongs("H430");
  Work();
  EXPECT_EQ(CurrentFile(), "Ge_1.1.html");
  // A number found nowhere shows its results page.
  search_->FindStrongs("G25");
  Work();
  EXPECT_NE(Shown().find("no verse found."), std::string::npos);
}

TEST_F(SearchFeatureTest, ThePageMenuOffersTheStrongsNumberAndTheSelection) {
  std::vector<TPageMenuItem> items;
  search_->AddPageMenuItems({"  so\n loved ", "H0430"}, items);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Caption, "Find H430");
  EXPECT_EQ(items[1].Caption, "Search for 'so loved'");
  items[1].Action();
  EXPECT_EQ(searchWindow_.Searched, (std::vector<std::string>{"\"so loved\""}));
  Type("Gen 1:1");
  items[0].Action();
  Work();
  EXPECT_EQ(searchWindow_.Query, "H430");
  EXPECT_NE(Shown().find("<span class=\"esst\">God</span>"), std::string::npos);

  items.clear();
  search_->AddPageMenuItems({"", "X12"}, items);  // no number, no selection: nothing
  EXPECT_TRUE(items.empty());
}

TEST(SearchSelections, ReadAsAWordOrAPhrase) {
  const struct {
    const char* Selection;
    const char* Query;
    const char* Caption;
  } cases[] = {
      {"love", "love", "Search for 'love'"},
      {" God so\n\tloved ", "\"God so loved\"", "Search for 'God so loved'"},
      {"\"Lord\xE2\x80\x99s\"", "Lord\xE2\x80\x99s", "Search for 'Lord\xE2\x80\x99s'"},
      {"In the beginning God created the heaven and the earth.",
       "\"In the beginning God created the heaven and the earth.\"",
       "Search for 'In the beginning God created t...'"},
      {"a b c d e f g h i j k l m", "", ""},  // more than 12 words
      {"  \n", "", ""},
      {"?!", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelectionQuery(c.Selection), c.Query) << c.Selection;
    if (*c.Query) EXPECT_EQ(SelectionSearchCaption(c.Query), c.Caption) << c.Selection;
  }
}

TEST(SearchRangeChoices, NameTheirRanges) {
  TSearchRange range;
  ASSERT_TRUE(ResolveSearchRange("Old Testament", 0, range));
  EXPECT_EQ(range, kOldTestament);
  ASSERT_TRUE(ResolveSearchRange("deuterocanon", 0, range));
  EXPECT_EQ(range, kDeuterocanon);
  ASSERT_TRUE(ResolveSearchRange("Book on show", MakeVerseRef(45, 3, 1), range));
  EXPECT_EQ(range, (TSearchRange{45, 45}));
  ASSERT_TRUE(ResolveSearchRange("Matt-John", 0, range));
  EXPECT_EQ(range, (TSearchRange{40, 43}));
  EXPECT_FALSE(ResolveSearchRange("Old", 0, range));
}

}  // namespace
}  // namespace vm
