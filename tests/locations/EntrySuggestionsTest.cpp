/*
 * Checks the suggestions offered while a reference is typed, which move from books to chapters to
 * verses as the text grows. SuggestEntries draws the book names from a list manager, so the tests
 * pass either a filtered list of 66 books or the full scripture location. Each suggestion pairs
 * the text to enter with a note on its size, such as "29 chapters" or "of 36".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/locations/EntrySuggestions.h"

namespace vm {
namespace {

// A Bible of the 66 books: the location's list without the deuterocanon.
class TProtestantBooks : public IListManager {
 public:
  // Each name is turned back into its book number by comparing it with the full and the short
  // names. A name that matches no book leaves the number at 0 and is therefore kept.
  void FillList(const std::string& prefix) override {
    all_.FillList(prefix);
    names_.clear();
    for (const std::string& name : all_.Names) {
      int book = 0;
      for (int b = 1; b <= kBookCount; ++b)
        if (GetBibleName(b, bnsFull) == name || GetBibleName(b, bnsAbbrev) == name) book = b;
      if (book <= 66) names_.push_back(name);
    }
  }
  int GetCount() override { return int(names_.size()); }
  void GetItemText(int index, std::string& text) override { text = names_[std::size_t(index)]; }
  void SetNameStyle(std::uint8_t abbreviated) override { all_.SetNameStyle(abbreviated); }

 private:
  TScriptureLocation all_{nullptr};
  std::vector<std::string> names_;
};

std::vector<std::string> Texts(const std::vector<TEntrySuggestion>& found) {
  std::vector<std::string> texts;
  for (const TEntrySuggestion& s : found) texts.push_back(s.Text);
  return texts;
}

// The order is part of the expectation: "jo" puts John before Job. A book with one chapter shows
// its verse count, and "jn 3" is answered with the full name.
TEST(SuggestEntries, BooksThenChaptersThenVerses) {
  TProtestantBooks books;
  EXPECT_EQ(SuggestEntries("1 c", books),
            (std::vector<TEntrySuggestion>{{"1 Chronicles", "29 chapters"},
                                           {"1 Corinthians", "16 chapters"}}));
  EXPECT_EQ(Texts(SuggestEntries("jo", books)),
            (std::vector<std::string>{"John", "Job", "Joel", "Jonah", "Joshua"}));
  EXPECT_EQ(SuggestEntries("jude", books), (std::vector<TEntrySuggestion>{{"Jude", "25 verses"}}));
  EXPECT_EQ(Texts(SuggestEntries("the rev", books)), std::vector<std::string>{"Revelation"});

  // Chapters of the book typed, with their verse counts.
  EXPECT_EQ(
      Texts(SuggestEntries("John 1", books)),
      (std::vector<std::string>{"John 1", "John 10", "John 11", "John 12", "John 13", "John 14",
                                "John 15", "John 16", "John 17", "John 18", "John 19"}));
  EXPECT_EQ(SuggestEntries("jn 3", books).front(), (TEntrySuggestion{"John 3", "36 verses"}));

  // "John 3:" shows that the chapter has 36 verses; the digits narrow them.
  const std::vector<TEntrySuggestion> verses = SuggestEntries("John 3:", books);
  // Stops here if the count is wrong, as front and back need a list that is not empty.
  ASSERT_EQ(verses.size(), 36u);
  EXPECT_EQ(verses.front(), (TEntrySuggestion{"John 3:1", "of 36"}));
  EXPECT_EQ(verses.back(), (TEntrySuggestion{"John 3:36", "of 36"}));
  EXPECT_EQ(Texts(SuggestEntries("John 3:3", books)),
            (std::vector<std::string>{"John 3:3", "John 3:30", "John 3:31", "John 3:32",
                                      "John 3:33", "John 3:34", "John 3:35", "John 3:36"}));
  EXPECT_EQ(SuggestEntries("Ps 119:", books).size(), 176u);
  // The third argument caps the list, which otherwise holds all 176 verses of the psalm.
  EXPECT_EQ(SuggestEntries("Ps 119:", books, 10).size(), 10u);
}

TEST(SuggestEntries, NothingToSuggest) {
  TProtestantBooks books;
  // John has 21 chapters and its third has 36 verses, so "John 22" and "John 3:37" lead nowhere. A
  // finished reference followed by "-" or a comma gets nothing either.
  for (const char* text : {"", "  ", "5", ":5", "3:16", "xyz", "xyz 3", "John 22", "John 22:",
                           "John 3:37", "John 3:16-", "John 3:16, 18", "Tobit", "Tobit 1:"})
    EXPECT_TRUE(SuggestEntries(text, books).empty()) << text;
  // With the deuterocanon the location offers Tobit.
  TScriptureLocation all(nullptr);
  EXPECT_EQ(Texts(SuggestEntries("Tobit 1:2", all)),
            (std::vector<std::string>{"Tobit 1:2", "Tobit 1:20", "Tobit 1:21", "Tobit 1:22"}));
}

}  // namespace
}  // namespace vm
