// Range texts and BuildText: excerpts, hits, coloured highlights with their context check,
// notes, sentence excerpts, link neutralising and Strong's removal.
#include <gtest/gtest.h>

#include <string>

#include "support/PageBooks.h"
#include "common/util/Assertions.h"

namespace vm::test {
namespace {

std::string A(std::int32_t position) { return TBookWriter::Anchor(position); }
std::string Z(std::int32_t position) {
  return "<z name=\"essm\" id=\"es" + std::to_string(position) + "\"></z>";
}

// Page 1: Gen 1:1-1:3 (positions 1-3); page 2: Gen 1:4 (position 4).
TBookWriter Genesis(std::string v1 = "In the beginning.", std::uint8_t type = btBible) {
  return PagesWriter(
      {{{1, v1}, {2, "Without form."}, {3, "Light was good."}}, {{4, "Evening and morning."}}},
      {{1, Ref(1, 1, 1)}, {2, Ref(1, 1, 2)}, {3, Ref(1, 1, 3)}, {4, Ref(1, 1, 4)}}, type);
}

std::string Build(TPagesBook& b, const std::vector<TOccurrence>& occurrences, bool wholePages,
                  bool keepLinks, bool* mismatch = nullptr) {
  TOccurrenceList list(b.Book->GetBookID());
  for (const TOccurrence& o : occurrences) list.AddRecord(o);
  std::string html;
  b->BuildText(list, wholePages, html, keepLinks);
  if (mismatch) *mismatch = list.ContextMismatch;
  return html;
}

TEST(RangeText, VersesOfOnePageWithTheFirstWordMarked) {
  TPagesBook b(Genesis());
  b.State->SetSearchTermHiLiteOn("[");
  b.State->SetSearchTermHiLiteOff("]");
  b.State->SetShowStrongs(true);
  struct Case {
    TBibleRange range;
    std::string expected;
  } cases[] = {
      {{Ref(1, 1, 1), 0}, "[In] the beginning." + A(2)},
      {{Ref(1, 1, 1), Ref(1, 1, 2)}, "[In] the beginning." + A(2) + "Without form." + A(3)},
      // The end lies on the next page: only the part on the start's page.
      {{Ref(1, 1, 2), Ref(1, 1, 4)}, "[Without] form." + A(3) + "Light was good."},
      // An end before the start, or one the book lacks, leaves the start's verse.
      {{Ref(1, 1, 2), Ref(1, 1, 1)}, "[Without] form." + A(3)},
      {{Ref(1, 1, 3), Ref(1, 9, 9)}, "[Light] was good."},
      {{Ref(1, 1, 4), 0}, "[Evening] and morning."},
      {{Ref(2, 1, 1), 0}, ""},  // not in the book
  };
  for (const Case& c : cases) {
    std::string html = "stale";
    b->GetRangeText(c.range, html);
    EXPECT_EQ(html, c.expected) << std::hex << c.range.StartRef << "-" << c.range.EndRef;
  }
}

TEST(RangeText, AVerseWithoutWordsEndsAtTheNextVersesAnchor) {
  // Gen 1:2 holds only a note marker, as a translation leaves a verse out.
  TPagesBook b(PagesWriter(
      {{{1, "In the beginning."}, {2, "<sup class=\"n\"></sup>"}, {3, "Light was good."}}},
      {{1, Ref(1, 1, 1)}, {2, Ref(1, 1, 2)}, {3, Ref(1, 1, 3)}}));
  b.State->SetSearchTermHiLiteOn("[");
  b.State->SetSearchTermHiLiteOff("]");
  std::string html;
  b->GetRangeText({Ref(1, 1, 2), 0}, html);
  EXPECT_EQ(html, "<sup class=\"n\"></sup>" + A(3));
  b->GetRangeText({Ref(1, 1, 2), Ref(1, 1, 3)}, html);
  EXPECT_EQ(html, "<sup class=\"n\"></sup>" + A(3) + "Light was good.");
  // A hit past the words of its unit marks nothing of the next one.
  EXPECT_EQ(Build(b, {Occ(2, 0, 1), Occ(3, 0, 5)}, false, true),
            "<sup class=\"n\"></sup>" + A(3) + "Light was good.");
}

TEST(RangeText, WithIDsPutsTheBookAnchorBeforeEachLocation) {
  TPagesBook b(Genesis());
  b.State->SetShowStrongs(true);
  std::string html;
  b->GetRangeTextWithIDs({Ref(1, 1, 2), Ref(1, 1, 4)}, html);
  const std::string id = "<A name=\"esBookID\" id=\"bp7-42\"></A>";
  EXPECT_EQ(html,
            id + "Without form." + A(3) + id + "Light was good." + id + "Evening and morning.");
}

TEST(RangeText, ExcerptWithoutLinksTurnsAnchorsIntoZElements) {
  TPagesBook b(Genesis("See <a href=\"x.htm\">this</a> and <abbr title=\"t\">ab</abbr>.</A>"));
  b.State->SetShowStrongs(true);
  std::string html;
  b->GetRangeTextEx({Ref(1, 1, 1), 0}, false, html, false);
  EXPECT_EQ(html, "See <z href=\"x.htm\">this</z> and <abbr title=\"t\">ab</abbr>.</z>" + Z(2));
  b->GetRangeTextEx({Ref(1, 1, 1), 0}, false, html, true);
  EXPECT_EQ(html, "See <a href=\"x.htm\">this</a> and <abbr title=\"t\">ab</abbr>.</A>" + A(2));
}

TEST(RangeText, StrongsNumbersGoWithTheCharacterBeforeThem) {
  const std::string verse =
      "God<span class=\"esstrongs\"> &lt;H430&gt;</span> created (G25) all<i>&lt;G3&gt;</i> "
      "[H1a]&lt;G&gt;.";
  struct Case {
    std::uint8_t type;
    bool showStrongs;
    std::string expected;
  } cases[] = {
      {btBible, false, "God<span class=\"esstrongs\"></span> created all<i></i>&lt;G&gt;." + A(2)},
      {btBible, true, verse + A(2)},
      {btCommentary, false, verse + A(2)},
  };
  for (const Case& c : cases) {
    TPagesBook b(Genesis(verse, c.type));
    b.State->SetShowStrongs(c.showStrongs);
    std::string html;
    b->GetRangeText({Ref(1, 1, 1), 0}, html);
    EXPECT_EQ(html, c.expected) << int(c.type) << " " << c.showStrongs;
  }
}

TEST(BuildText, ColouredHighlightsAndTheirContextCheck) {
  struct Case {
    std::string startContext, endContext;
    bool mismatch;
  } cases[] = {
      {"beginnin", "nning", false},  // both match at the cursor
      {"ginning", "zzzz", false},    // the start matches two characters on
      {"zzzz", "ning", false},       // the end matches
      {"zzzz", "qqqq", true},        // neither matches anywhere near
      {"", "", true},                // no context cannot match
  };
  for (const Case& c : cases) {
    TPagesBook b(Genesis("In the beginning of days."));
    b.State->SetShowStrongs(true);
    const TColor colors[] = {0x0080FFFF, 0x00FF0000};
    b.State->SetHighlightColors(colors);
    bool mismatch = false;
    std::string html = Build(b, {Occ(1, 2, 0, 1, c.startContext), Occ(1, 2, 2, 1, c.endContext)},
                             false, false, &mismatch);
    EXPECT_EQ(html,
              "In the <u style=\"text-decoration:none;BACKGROUND-COLOR:#0000ff\">beginning</u> of "
              "days." +
                  Z(2));
    EXPECT_EQ(mismatch, c.mismatch) << c.startContext << " / " << c.endContext;
  }
}

TEST(BuildText, HighlightOverSeveralWordsWithAHitInside) {
  TPagesBook b(Genesis("In the beginning of days."));
  b.State->SetShowStrongs(true);
  b.State->SetSearchTermHiLiteOn("[");
  b.State->SetSearchTermHiLiteOff("]");
  const TColor colors[] = {0x0080FFFF};
  b.State->SetHighlightColors(colors);
  std::string html = Build(
      b, {Occ(1, 1, 0, 0, "the"), Occ(1, 2, 1), Occ(1, 3, 2, 0, "of"), Occ(1, 4, 1)}, false, true);
  // KeepLinks: no word scan, so each mark takes the next word from the cursor.
  EXPECT_EQ(html,
            "<u style=\"text-decoration:none;BACKGROUND-COLOR:#ffff80\">[In] the</u> [beginning] "
            "of days." +
                A(2));
  html = Build(b, {Occ(1, 1, 0, 0, "the"), Occ(1, 2, 1), Occ(1, 3, 2, 0, "of"), Occ(1, 4, 1)},
               false, false);
  EXPECT_EQ(html,
            "In <u style=\"text-decoration:none;BACKGROUND-COLOR:#ffff80\">the [beginning] of</u> "
            "[days]." +
                Z(2));
}

TEST(BuildText, WholePagesMarksEveryHitAndKeepsThePage) {
  TPagesBook b(Genesis());
  b.State->SetShowStrongs(true);
  b.State->SetSearchTermHiLiteOn("<em>");
  b.State->SetSearchTermHiLiteOff("</em>");
  std::string html = Build(b, {Occ(3, 2, 1), Occ(2, 0, 1)}, true, false);
  EXPECT_EQ(html, A(1) + "In the beginning." + A(2) +
                      "<a id=essa name=2x0></a><em>Without</em> "
                      "form." +
                      A(3) + "Light was <a id=essa name=3x2></a><em>good</em>.");
  EXPECT_THROW(Build(b, {Occ(3, 2, 1), Occ(4, 0, 1)}, true, false), EAssertionFailed);
  EXPECT_EQ(Build(b, {}, true, false), "");
}

TEST(BuildText, HitsOnEntityWordsCoverTheWholeWord) {
  for (std::uint8_t flag : {1, 0}) {
    TBookWriter w = Genesis("Le caf&eacute; noir.");
    w.Utf8Flag = flag;
    TPagesBook b(w);
    b.State->SetShowStrongs(true);
    b.State->SetSearchTermHiLiteOn("[");
    b.State->SetSearchTermHiLiteOff("]");
    std::string html = Build(b, {Occ(1, 1, 1), Occ(1, 2, 1)}, true, false);
    std::string expected = flag ? "Le <a id=essa name=1x1></a>[caf&eacute;] "
                                  "<a id=essa name=1x2></a>[noir]."
                                : "Le <a id=essa name=1x1></a>[caf]&eacute; "
                                  "<a id=essa name=1x2></a>[noir].";
    EXPECT_NE(html.find(expected), std::string::npos) << html;
  }
}

TEST(BuildText, NoteMarksUseTheShippedPicture) {
  TPagesBook b(Genesis());
  b.State->SetShowStrongs(true);
  b->Settings.NoteImageURL = NoteImageURL("/opt/my reader/");
  EXPECT_EQ(Build(b, {Occ(2, 0, 4)}, false, true),
            "<IMG class=pointer id=VerseHasNotesID alt=2 title=\"Click to view note for this "
            "verse\" style=\"CURSOR: hand\" src=\"file:///opt/my%20reader/images/note.svg\">"
            "Without form." +
                A(3));
}

TEST(BuildText, SentenceExcerptsOfABookThatIsNotABible) {
  TPagesBook b(PagesWriter(
      {{{1,
         "<p><b>ABBA</b></p><p>First sentence here. The second has target word. Third one "
         "follows. Last target here.</p>"},
        {2, "<p>Other entry. Its target is here.</p>"},
        {3, "<p>Not shown.</p>"}}},
      {}, btWordIndexed));
  b.State->SetSearchTermHiLiteOn("[");
  b.State->SetSearchTermHiLiteOff("]");
  // Words of unit 1: ABBA 0, First 1, sentence 2, here 3, The 4, second 5, has 6, target 7,
  // word 8, Third 9, one 10, follows 11, Last 12, target 13; of unit 2: Other 0, entry 1, Its 2,
  // target 3.
  std::string html = Build(b, {Occ(1, 7, 1), Occ(1, 13, 1), Occ(2, 3, 1)}, false, false);
  // Each unit's text starts at a block tag, which ends its first (empty) excerpt at once: such
  // an excerpt shows nothing and gets no gap mark.
  EXPECT_EQ(html,
            " The second has [target] word. <b>...</b> "
            " Last [target] here. <b>...</b> "
            " Its [target] is here.");
  // A unit that starts with text shows its first sentence before the hit's.
  TPagesBook c(PagesWriter({{{1, "Alpha beta. Gamma target delta. Omega."}}}, {}, btWordIndexed));
  EXPECT_EQ(Build(c, {Occ(1, 3, 1)}, false, false), "Alpha beta. <b>...</b>  Gamma target delta.");
}

TEST(BuildText, BibleTextWithoutAReferenceIsExcerptedBySentence) {
  // Position 1 is an introduction (a location without a reference); 2 is Gen 1:1.
  TBookWriter w = PagesWriter(
      {{{1, "An introduction. It speaks of light. More follows."}, {2, "In the beginning."}}},
      {{1, 0}, {2, Ref(1, 1, 1)}});
  TPagesBook b(w);
  b.State->SetShowStrongs(true);
  b.State->SetSearchTermHiLiteOn("[");
  b.State->SetSearchTermHiLiteOff("]");
  EXPECT_EQ(Build(b, {Occ(1, 5, 1), Occ(2, 2, 1)}, false, false),
            "An introduction. <b>...</b>  It speaks of [light]. <b>...</b> In the [beginning].");
}

TEST(RangeText, OnlyACommentaryKeepsWholeUnitsWithLinks) {
  struct Case {
    std::uint8_t type;
    std::string expected;
  } cases[] = {
      {btCommentary, "One two. Three four." + A(2)},
      {btWordIndexed, "One two."},  // a sentence excerpt
  };
  for (const Case& c : cases) {
    TPagesBook b(Genesis("One two. Three four.", c.type));
    std::string html;
    b->GetRangeText({Ref(1, 1, 1), 0}, html);
    EXPECT_EQ(html, c.expected) << int(c.type);
  }
}

TEST(BuildText, AnExcerptAcrossTwoPagesTakesEachPageToItsEnd) {
  for (bool compressed : {true, false}) {
    TBookWriter w = Genesis();
    w.Compressed = compressed;
    TPagesBook b(w);
    b.State->SetShowStrongs(true);
    b.State->SetSearchTermHiLiteOn("[");
    b.State->SetSearchTermHiLiteOff("]");
    // The cache holds one block: page 1's pending text must be taken before page 2 is read.
    EXPECT_EQ(Build(b, {Occ(3, 0, 1), Occ(4, 0, 5)}, false, true),
              "[Light] was good.Evening and morning.")
        << "compressed " << compressed;
  }
}

}  // namespace
}  // namespace vm::test
