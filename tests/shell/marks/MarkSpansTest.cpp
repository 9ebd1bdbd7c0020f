// Finding a unit's words in the text a page holds, and the words a selection covers.
#include <gtest/gtest.h>

#include <map>

#include "app/shell/marks/MarkAnchors.h"
#include "app/shell/marks/MarkSpans.h"
#include "common/bookfiles/ParseUtils.h"

namespace vm {
namespace {

TEST(MarkSpans, WordsAreFoundInTheUnitsTextInOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
    std::vector<TWordExtent> extents;
  } cases[] = {
      // What lies between the words (a paragraph sign, punctuation, breaks) is passed over.
      {" \xC2\xB6 For God so loved the world,",
       {"For", "God", "so", "loved", "the", "world"},
       {{3, 6}, {7, 10}, {11, 13}, {14, 19}, {20, 23}, {24, 29}}},
      // A word is never taken from inside a longer one: "so" is not the end of "also".
      {"also so", {"so"}, {{5, 7}}},
      {"Then\nsaid he", {"Then", "said", "he"}, {{0, 4}, {5, 9}, {10, 12}}},
      // Offsets count UTF-16 code units: an accented letter one, a character beyond the BMP two.
      {"caf\xC3\xA9 \xF0\x9F\x98\x80 ok", {"caf\xC3\xA9", "ok"}, {{0, 4}, {8, 10}}},
      // A number the unit leaves out is skipped; a word not found loses every word after it.
      {"a b", {"a", "", "b"}, {{0, 1}, {-1, -1}, {2, 3}}},
      {"a c d", {"a", "b", "c"}, {{0, 1}, {-1, -1}, {-1, -1}}},
      // A Strong's number left in the text is no word of the unit.
      {"loved (G25) 25 men", {"loved", "25", "men"}, {{0, 5}, {12, 14}, {15, 18}}},
      {"", {"a"}, {{-1, -1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(AlignWords(c.text, c.words), c.extents) << c.text;
}

TEST(MarkSpans, TheWordsAsThePageShowsThemComeFromTheBooksBytes) {
  const std::string html =
      "<a name=\"essm\" id=\"es7\"></a>For<span class=\"esstrongs\"> &lt;G1063&gt;</span> God "
      "lov&#101;d 'tis";
  const std::uint32_t switches = MakeWordScanSwitches(true, false, true, true);
  const std::vector<std::string> shown = UnitShownWords(html, switches, false);
  ASSERT_EQ(shown.size(), UnitWords(html, switches).size()) << "numbered as the index numbers";
  EXPECT_EQ(shown, (std::vector<std::string>{"For", "God", "loved", "tis"}));
}

// Three units: 10 "In the beginning", 11 with no words, 12 "God created".
class SelectedWordsTest : public ::testing::Test {
 protected:
  TUnitExtents Extents() {
    return [this](std::int32_t p) {
      return units_.contains(p) ? units_[p] : std::vector<TWordExtent>{};
    };
  }
  std::map<std::int32_t, std::vector<TWordExtent>> units_{
      {10, AlignWords("In the beginning", {"In", "the", "beginning"})},
      {11, {}},
      {12, AlignWords(" God created", {"God", "created"})},
  };
};

TEST_F(SelectedWordsTest, ASelectionCoversTheWordsItTouches) {
  struct Case {
    TPageTextSpan selection;
    bool found;
    TWordSpan span;
  } cases[] = {
      {{{10, 3}, {10, 6}}, true, {{10, 1}, {10, 1}}},    // "the"
      {{{10, 4}, {10, 5}}, true, {{10, 1}, {10, 1}}},    // a part of "the"
      {{{10, 6}, {12, 4}}, true, {{10, 2}, {12, 0}}},    // "beginning God", across units
      {{{10, 16}, {12, 12}}, true, {{12, 0}, {12, 1}}},  // from the end of a unit
      {{{11, 0}, {12, 2}}, true, {{12, 0}, {12, 0}}},    // from a unit without words
      {{{10, 0}, {11, 0}}, true, {{10, 0}, {10, 2}}},    // to one
      {{{10, 3}, {10, 3}}, false, {}},                   // nothing selected
      {{{10, 16}, {11, 0}}, false, {}},                  // no word in it
      {{{12, 0}, {10, 0}}, false, {}},                   // reversed
      {{{-1, 0}, {10, 2}}, false, {}},
  };
  for (const Case& c : cases) {
    TWordSpan span;
    EXPECT_EQ(SelectedWords(c.selection, Extents(), span), c.found)
        << c.selection.Start.Position << "." << c.selection.Start.Offset;
    if (c.found) EXPECT_EQ(span, c.span);
  }
}

TEST_F(SelectedWordsTest, AMarkIsPaintedWhereItsWordsLieOnThePage) {
  struct Case {
    TWordSpan span;
    std::int32_t first, last;  // the page's units
    bool found;
    TPageTextSpan onPage;
  } cases[] = {
      {{{10, 1}, {10, 1}}, 10, 12, true, {{10, 3}, {10, 6}}},
      {{{10, 2}, {12, 1}}, 10, 12, true, {{10, 7}, {12, 12}}},  // one stretch across units
      {{{9, 0}, {10, 0}}, 10, 12, true, {{10, 0}, {10, 2}}},    // begun on the page before
      {{{12, 0}, {14, 3}}, 10, 12, true, {{12, 1}, {12, 12}}},  // going on to the next
      {{{11, 0}, {11, 0}}, 10, 12, false, {}},                  // a unit without words
      {{{13, 0}, {14, 0}}, 10, 12, false, {}},                  // not on the page
      {{{10, 5}, {10, 9}}, 10, 12, false, {}},                  // words the unit lacks
  };
  for (const Case& c : cases) {
    TPageTextSpan onPage;
    EXPECT_EQ(SpanOnPage(c.span, c.first, c.last, Extents(), onPage), c.found)
        << FormatWordSpan(c.span);
    if (c.found) EXPECT_EQ(onPage, c.onPage) << FormatWordSpan(c.span);
  }
}

}  // namespace
}  // namespace vm
