// The reader state: hit copies, search words and highlight colour strings.
#include <gtest/gtest.h>

#include "common/reading/ReaderState.h"

namespace vm {
namespace {

TEST(ReaderState, StartsEmptyAndKeepsItsOwnCopyOfTheHits) {
  TBookReaderState state;
  EXPECT_EQ(state.GetHits(), nullptr);
  EXPECT_FALSE(state.GetParagraphMode() || state.GetRedLetters() || state.GetShowStrongs());
  EXPECT_TRUE(state.GetHighlightColors().empty());

  TOccurrenceList hits({7, 42});
  hits.AddOccurrence(5, 1, 1);
  hits.AddOccurrence(3, 0, 0);
  hits.AddOccurrence(3, 0, 0);  // kind 0 duplicates are kept
  hits.ContextMismatch = true;
  state.SetHits(&hits);
  // Added after SetHits, so the state's list must still count 3 and have an address of its own.
  hits.AddOccurrence(9, 0, 1);
  ASSERT_NE(state.GetHits(), nullptr);
  EXPECT_NE(state.GetHits(), &hits);
  EXPECT_EQ(state.GetHits()->GetCount(), 3);
  // The list orders by position, not by order of adding: 5 went in first yet stands last, behind
  // the two 3s.
  EXPECT_EQ(state.GetHits()->GetItem(2)->Position, 5);
  EXPECT_TRUE(state.GetHits()->ContextMismatch);
  EXPECT_EQ(state.GetHits()->BookID, (TBookID{7, 42}));

  // An empty list leaves the state with null, just as passing null does, so "no hits" has a single
  // form.
  TOccurrenceList empty({7, 42});
  state.SetHits(&empty);
  EXPECT_EQ(state.GetHits(), nullptr);
  state.SetHits(&hits);
  state.SetHits(nullptr);
  EXPECT_EQ(state.GetHits(), nullptr);
}

TEST(ReaderState, SearchWordsAreOneWordPerLine) {
  TBookReaderState state;
  EXPECT_TRUE(state.SearchWords().empty());
  // "\r\n" counts as one break and so does a lone \n or \r; "\n\n" therefore yields an empty word,
  // while the break at the end adds none.
  state.SetSearchWords("grace\r\nlove\n\nfaith\rhope\r\n");
  EXPECT_EQ(state.SearchWords(), (TStringArray{"grace", "love", "", "faith", "hope"}));
  state.SetSearchWords("");
  EXPECT_TRUE(state.SearchWords().empty());
}

TEST(ReaderState, HighlightColoursAreLowerCaseRgbStrings) {
  TBookReaderState state;
  // 0x00BBGGRR values; the last is the window background system colour.
  const TColor colors[] = {0x0080FFFF, 0x00FF0000, 0x000000FF, 0x00102030, kSystemColorFlag | 5};
  // 0x0080FFFF is blue 80, green FF, red FF, hence "#ffff80". No resolver is set yet, and system
  // colour 5 still comes out white.
  state.SetHighlightColors(colors);
  EXPECT_EQ(state.GetHighlightColors(),
            (TStringArray{"#ffff80", "#0000ff", "#ff0000", "#302010", "#ffffff"}));

  // The resolver receives the index without the flag, 13 here, and answers in the same byte order:
  // 0x00332211 becomes "#112233".
  state.SetSystemColorResolver([](int index) { return index == 13 ? 0x00332211u : 0u; });
  const TColor system[] = {kSystemColorFlag | 13};
  state.SetHighlightColors(system);
  EXPECT_EQ(state.GetHighlightColors(), (TStringArray{"#112233"}));
  state.SetHighlightColors({});
  EXPECT_TRUE(state.GetHighlightColors().empty());
}

}  // namespace
}  // namespace vm
