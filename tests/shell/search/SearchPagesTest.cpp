// The results page of a search, its links and its file name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/shell/PageFiles.h"
#include "app/shell/search/SearchPages.h"
#include "support/SearchBible.h"

namespace vm {
namespace {

std::vector<TSearchVerse> Find(test::TSearchBible& book, const std::string& query) {
  TSearchJob job(book.Reader, OpenBookSearchIndex(*book.Reader, book.Opener),
                 ParseSearchQuery(query));
  job.RunToEnd();
  return job.Verses();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SearchPages, ShowsTheQueryTheCountsAndEachVerseWithItsHitsMarked) {
  test::TSearchBible book;
  book.Reader->SetSearchTermHiLiteOn("<span class=\"esst\">");
  book.Reader->SetSearchTermHiLiteOff("</span>");
  const std::vector<TSearchVerse> verses = Find(book, "God");
  const std::string html =
      BuildSearchPage(*book.Reader, {"God <&>", "", kWholeBible, &verses, true, 0});
  EXPECT_NE(html.find("<title>Search: God &lt;&amp;&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("&ldquo;God &lt;&amp;&gt;&rdquo; in the whole Bible: 5 verses found."),
            std::string::npos);
  // A phrase typed in quotes is shown in one pair of them.
  const std::string phrase =
      BuildSearchPage(*book.Reader, {"\"God <&>\"", "", kWholeBible, &verses, true, 0});
  EXPECT_NE(phrase.find("&ldquo;God &lt;&amp;&gt;&rdquo; in the whole Bible"), std::string::npos);
  EXPECT_EQ(phrase.find("&ldquo;&quot;"), std::string::npos);
  // Grouped by book, a count beside each book, in the list at the top too.
  EXPECT_NE(html.find("<h3 id=\"vmBook1\">Genesis <span class=\"count\" id=\"vmCount1\">"
                      "(3 verses)</span></h3>"),
            std::string::npos);
  EXPECT_NE(html.find("John <span class=\"count\" id=\"vmCount43\">(1 verse)</span>"),
            std::string::npos);
  // Each book with its count and separator kept on one line.
  EXPECT_NE(html.find("<span class=\"book\"><a href=\"hvr://search/?book=1\">Genesis</a> 3 "
                      "&middot;</span> <span class=\"book\"><a href=\"hvr://search/?book=43\">"
                      "John</a> 1 &middot;</span> <span class=\"book\"><a "
                      "href=\"hvr://search/?book=62\">1 John</a> 1</span></p>"),
            std::string::npos)
      << html;
  EXPECT_EQ(Count(html, "<h3 "), 3u);
  // Each verse: its reference as a link, then its text with the hit marked, links neutralised.
  EXPECT_NE(html.find("<p class=\"hit\"><a href=\"hvr://search/?hit=3\">John 3:16</a>For "
                      "<span class=\"esst\">God</span> so loved the world.<z class=\"fn\""),
            std::string::npos);
  EXPECT_EQ(Count(html, "<p class=\"hit\">"), 5u);
  // One page only: the page links' place is empty (a search still running may fill it in).
  EXPECT_NE(html.find("<p class=\"pages\" id=\"vmPages\"></p>"), std::string::npos);
  EXPECT_EQ(html.find("Next page"), std::string::npos);
}

// The page takes the open book's head material (its sheets, which give it the chapters' face and
// measure) and its body's class; a book without sheets leaves the page its own measure and the
// engine's default face, not a face of the program's.
TEST(SearchPages, ThePageIsInTheOpenBooksOwnLook) {
  test::TSearchBible styled(test::SearchBibleWriter(
      1, 3, {5, 9}, "<link rel=\"stylesheet\" href=\"Linked/bible.css\" type=\"text/css\">",
      "<body class=\"bible\""));
  const std::vector<TSearchVerse> verses = Find(styled, "God");
  const std::string html =
      BuildSearchPage(*styled.Reader, {"God", "", kWholeBible, &verses, true, 0});
  const std::size_t link = html.find("<link rel=\"stylesheet\" href=\"Linked/bible.css\"");
  ASSERT_NE(link, std::string::npos) << html;
  // After the page's own rules, so that the book's win; before the body.
  EXPECT_GT(link, html.find("max-width:36em"));
  EXPECT_LT(link, html.find("</head>"));
  EXPECT_NE(html.find("<body class=\"bible search\">"), std::string::npos);
  EXPECT_EQ(html.find("Gentium"), std::string::npos);

  test::TSearchBible plain;
  const std::vector<TSearchVerse> found = Find(plain, "God");
  const std::string own = BuildSearchPage(*plain.Reader, {"God", "", kWholeBible, &found, true, 0});
  EXPECT_NE(own.find("<body class=\"search\">"), std::string::npos);
  EXPECT_NE(own.find("max-width:36em"), std::string::npos);
  EXPECT_EQ(own.find("font-family"), std::string::npos);
}

TEST(SearchPages, AQueryThatCannotBeReadShowsOnlyItsMessage) {
  test::TSearchBible book;
  const TSearchQuery query = ParseSearchQuery("\"in the");
  const std::string html = BuildSearchPage(*book.Reader, {"\"in the", query.Error});
  EXPECT_NE(html.find("<p class=\"message\">A phrase needs a closing quotation mark: "
                      "&quot;in the</p>"),
            std::string::npos);
  EXPECT_EQ(html.find("class=\"summary\""), std::string::npos);
  const std::string none = BuildSearchPage(*book.Reader, {"manna"});
  EXPECT_NE(none.find("&ldquo;manna&rdquo; in the whole Bible: no verse found."),
            std::string::npos);
}

// 130 verses in Genesis and Exodus, each holding "grace".
TBookWriter ManyVerses() {
  TBookWriter w;
  w.CompilerVersion = TCompilerVersion::Make(8, 0, 0, 0);
  w.WriteIndex = true;
  w.AddHeadBlock("<html><head>", "", "<body");
  for (int chapter = 0; chapter < 6; ++chapter) {
    std::vector<std::pair<std::int32_t, std::string>> units;
    for (int v = 1; v <= 23; ++v) units.push_back({chapter * 23 + v, "Grace and peace. "});
    w.AddPage(units);
  }
  for (int i = 0; i < 130; ++i)
    w.AddVerse(MakeVerseRef(i < 80 ? 1 : 2, 1 + i / 23, 1 + i % 23), i + 1);
  return w;
}

TEST(SearchPages, LongListsArePaged) {
  test::TSearchBible book(ManyVerses());
  const std::vector<TSearchVerse> verses = Find(book, "grace");
  ASSERT_EQ(verses.size(), 130u);
  EXPECT_EQ(SearchPageCount(verses.size()), 3);
  EXPECT_EQ(SearchPageCount(0), 1);

  const std::string first = BuildSearchPage(*book.Reader, {"grace", "", kWholeBible, &verses});
  EXPECT_EQ(Count(first, "<p class=\"hit\">"), 50u);
  EXPECT_NE(first.find("Verses 1-50 of 130. <a href=\"hvr://search/?page=1\">Next page</a></p>"),
            std::string::npos);
  const std::string second =
      BuildSearchPage(*book.Reader, {"grace", "", kWholeBible, &verses, true, 1});
  EXPECT_NE(second.find("?hit=50\">Genesis 3:5</a>"), std::string::npos);
  EXPECT_NE(second.find("Verses 51-100 of 130. <a href=\"hvr://search/?page=0\">Previous "
                        "page</a><a href=\"hvr://search/?page=2\">Next page</a>"),
            std::string::npos);
  // A page's book heading always gives the book's whole count.
  EXPECT_NE(second.find(">(80 verses)</span>"), std::string::npos);
  EXPECT_NE(second.find(">(50 verses)</span>"), std::string::npos);
  const std::string last =
      BuildSearchPage(*book.Reader, {"grace", "", kWholeBible, &verses, true, 99});
  EXPECT_EQ(Count(last, "<p class=\"hit\">"), 30u);
  EXPECT_EQ(last.find("Next page"), std::string::npos);

  // The notes found are listed once, on the first page only.
  TNoteHit note;
  note.Mark.Text = "grace upon grace";
  note.Range = {MakeVerseRef(43, 1, 16), 0};
  note.Words = {0, 2};
  const std::vector<TNoteHit> notes = {note};
  TSearchPage withNotes{"grace", "", kWholeBible, &verses};
  withNotes.Notes = &notes;
  const std::string firstWithNotes = BuildSearchPage(*book.Reader, withNotes);
  EXPECT_EQ(Count(firstWithNotes, "<h3 class=\"notes\""), 1u);
  EXPECT_NE(firstWithNotes.find("John 1:16</a><span class=\"esst\">grace</span> upon <span "
                                "class=\"esst\">grace</span></p>"),
            std::string::npos);
  withNotes.Page = 1;
  EXPECT_EQ(BuildSearchPage(*book.Reader, withNotes).find("My notes"), std::string::npos);

  // A search still running says so.
  const std::string running =
      BuildSearchPage(*book.Reader, {"grace", "", kNewTestament, &verses, false});
  EXPECT_NE(running.find("in the New Testament: 130 verses so far&hellip;"), std::string::npos);
  EXPECT_NE(running.find("Verses 1-50 of 130 so far. <a"), std::string::npos);
}

// A page shown while its search ran (50 verses found, all of Genesis) gets, once the search has
// found all 130, its summary, book list, page links and the counts of the books on it.
TEST(SearchPages, APageShownEarlyIsFilledInWithTheFinalCounts) {
  test::TSearchBible book(ManyVerses());
  const std::vector<TSearchVerse> verses = Find(book, "grace");
  const std::vector<TSearchVerse> early(verses.begin(), verses.begin() + 50);
  const std::string shown =
      BuildSearchPage(*book.Reader, {"grace", "", kWholeBible, &early, false});
  EXPECT_NE(shown.find("50 verses so far"), std::string::npos);
  EXPECT_EQ(shown.find("Next page"), std::string::npos);

  const std::vector<TSearchPageUpdate> updates =
      SearchPageUpdates({"grace", "", kWholeBible, &verses, true, 0});
  std::map<std::string, std::string> byId;
  for (const TSearchPageUpdate& u : updates) {
    EXPECT_NE(shown.find("id=\"" + u.Id + "\""), std::string::npos) << u.Id << " is on the page";
    byId[u.Id] = u.Html;
  }
  EXPECT_EQ(updates.size(), 4u);  // Exodus is not on the first page: no count of it
  EXPECT_EQ(byId["vmSummary"], "&ldquo;grace&rdquo; in the whole Bible: 130 verses found.");
  EXPECT_NE(byId["vmBooks"].find("Exodus</a> 50"), std::string::npos);
  EXPECT_EQ(byId["vmPages"], "Verses 1-50 of 130. <a href=\"hvr://search/?page=1\">Next page</a>");
  EXPECT_EQ(byId["vmCount1"], "(80 verses)");
}

TEST(SearchPages, LinksReadBackAndTheFileNameNamesNoChapter) {
  for (TSearchLink link : {TSearchLink{slkHit, 0}, TSearchLink{slkPage, 12},
                           TSearchLink{slkBook, 45}, TSearchLink{slkSuggestion, 3}}) {
    const std::string url = SearchLinkUrl(link);
    ASSERT_TRUE(url.starts_with("hvr://search/?")) << url;
    EXPECT_EQ(ParseSearchLink(url.substr(14)), link) << url;
  }
  EXPECT_EQ(SearchLinkUrl({slkHit, 7}), "hvr://search/?hit=7");
  for (const char* bad : {"", "hit=", "hit=x", "hit=-1", "hit=3x", "go=1", "hit=99999999999"})
    EXPECT_EQ(ParseSearchLink(bad), TSearchLink{}) << bad;
  for (int serial = 0; serial < 300; ++serial) {
    const std::string name = SearchPageFileName(serial);
    EXPECT_EQ(RefFromPageFileName("file:///pages/Vellumark-x/" + name), 0u) << name;
  }
}

}  // namespace
}  // namespace vm
