// Search in notes and the "My notes" page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/marks/NoteSearch.h"
#include "app/shell/marks/NotesPage.h"

namespace vm {
namespace {

TMark Mark(std::string reference, std::int32_t position, std::string kind, int colour,
           std::string text, std::string words = "some words") {
  TMark mark;
  mark.Reference = std::move(reference);
  mark.Span = {{position, 0}, {position, 3}};
  mark.Kind = std::move(kind);
  mark.Colour = colour;
  mark.Words = std::move(words);
  mark.Text = std::move(text);
  return mark;
}

// A book's marks out of order, as a file's span order may give them in a set.
std::vector<TMark> Marks() {
  return {
      Mark("Jn 3:16", 26137, "note", 0, "God's love for the world"),
      Mark("Gen 1:1", 2, "note", 2, "In the beginning: creation.\nSee also John 1."),
      Mark("Jn 3:16", 26137, "highlight", 1, "", "For God so loved"),
      Mark("Rom 5:8", 28000, "note", 0, "love shown; the world again"),
      Mark("Ps 23:1", 15000, "note", 4, "The LORD\xE2\x80\x99s care"),
      Mark("nowhere", 5, "note", 0, "a note whose reference names no verse: love"),
      Mark("Jn 3:36-4:2", 26170, "note", 0, "across the chapters\tlove"),
  };
}

std::vector<std::string> References(const std::vector<TNoteHit>& hits) {
  std::vector<std::string> out;
  for (const TNoteHit& hit : hits) out.push_back(hit.Mark.Reference);
  return out;
}

TEST(NoteSearch, FindsNotesByTheQueryRulesInBibleOrder) {
  struct TCase {
    const char* Query;
    TSearchRange Range;
    std::vector<std::string> Found;
  } cases[] = {
      {"love", kWholeBible, {"Jn 3:16", "Jn 3:36-4:2", "Rom 5:8", "nowhere"}},
      {"love", kNewTestament, {"Jn 3:16", "Jn 3:36-4:2", "Rom 5:8"}},  // by where its verses are
      {"love", kOldTestament, {}},
      {"love world", kWholeBible, {"Jn 3:16", "Rom 5:8"}},  // every term
      {"\"the world\"", kWholeBible, {"Jn 3:16", "Rom 5:8"}},
      {"\"world again\"", kWholeBible, {"Rom 5:8"}},
      {"creat*", kWholeBible, {"Gen 1:1"}},
      {"john", kWholeBible, {"Gen 1:1"}},  // the note's text, across its line break
      {"LORD's", kWholeBible, {"Ps 23:1"}},
      {"loved", kWholeBible, {}},  // a highlight's words are no note
      {"chapters", {43, 43}, {"Jn 3:36-4:2"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Query);
    EXPECT_EQ(References(SearchNotes(Marks(), ParseSearchQuery(c.Query), c.Range)), c.Found);
  }
}

TEST(NoteSearch, AHitKnowsItsVersesAndItsWords) {
  const std::vector<TNoteHit> hits =
      SearchNotes(Marks(), ParseSearchQuery("\"the world\""), kWholeBible);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].Range.StartRef, MakeVerseRef(43, 3, 16));
  EXPECT_EQ(hits[0].Words, (std::vector<std::int32_t>{3, 4}));  // God's love for the world
  EXPECT_TRUE(SearchNotes(Marks(), ParseSearchQuery(""), kWholeBible).empty());
}

TEST(NoteSearch, MarksSortInBibleOrder) {
  std::vector<std::string> order;
  for (const TMark& mark : MarksInBibleOrder(Marks()))
    order.push_back(mark.Reference + " " + mark.Kind);
  EXPECT_EQ(order, (std::vector<std::string>{"Gen 1:1 note", "Ps 23:1 note", "Jn 3:16 highlight",
                                             "Jn 3:16 note", "Jn 3:36-4:2 note", "Rom 5:8 note",
                                             "nowhere note"}));
}

TEST(NotesPage, ListsEveryMarkWithItsLinkColourAndEscapedText) {
  std::vector<TNotesPageEntry> entries;
  for (const TMark& mark : MarksInBibleOrder(Marks())) entries.push_back({mark, false});
  entries[0].Mark.Text = "<script>alert(1)</script> & \"quotes\"\nnext line";
  entries.back().Lost = true;
  const std::string page = BuildNotesPage("King James <Version>", entries);

  EXPECT_NE(page.find("<title>My notes</title>"), std::string::npos);
  EXPECT_NE(page.find("King James &lt;Version&gt;: 6 notes and 1 highlight."), std::string::npos)
      << page;
  // Each entry links to its place, by its full reference, in order.
  const std::size_t genesis = page.find("<a href=\"hvr://notes/?mark=0\">Genesis 1:1</a>");
  const std::size_t john = page.find("<a href=\"hvr://notes/?mark=2\">John 3:16</a>");
  const std::size_t across = page.find("<a href=\"hvr://notes/?mark=4\">John 3:36-4:2</a>");
  EXPECT_NE(genesis, std::string::npos) << page;
  EXPECT_LT(genesis, john);
  EXPECT_LT(john, across);
  // The note's text escaped, its line break kept; no script from it reaches the page.
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;quotes&quot;<br>next "
                      "line"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Colour swatches: Genesis 1:1 in colour 2, the highlight in colour 1; a highlight shows its
  // words.
  EXPECT_NE(page.find("background:#cdf2c0 !important\" title=\"green\""), std::string::npos)
      << page;
  EXPECT_NE(page.find("background:#ffeb8a !important\" title=\"yellow\"></span><span "
                      "class=\"words\">&ldquo;For God so loved&rdquo;"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("no longer found"), std::string::npos);
  // Printable: a print style, and no program-only controls on the page.
  EXPECT_NE(page.find("@media print"), std::string::npos);
  EXPECT_EQ(page.find("<button"), std::string::npos);
  EXPECT_EQ(page.find("<input"), std::string::npos);

  EXPECT_NE(BuildNotesPage("KJV", {}).find("KJV: no notes or highlights yet."), std::string::npos);
}

TEST(NotesPage, LinksReadBack) {
  EXPECT_EQ(NotesLinkUrl(12), "hvr://notes/?mark=12");
  EXPECT_EQ(ParseNotesLink("mark=12"), 12);
  for (const char* bad : {"", "mark=", "mark=-1", "mark=1x", "hit=1", "mark=99999999999"})
    EXPECT_EQ(ParseNotesLink(bad), -1) << bad;
  EXPECT_EQ(NotesPageFileName(3), "my-notes-3.html");
}

}  // namespace
}  // namespace vm
