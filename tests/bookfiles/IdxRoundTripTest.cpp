// Property: for random texts, every word the scanner numbers is found by FindWord at exactly
// its (position, word number), and nothing else is.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/bookfiles/ParseUtils.h"
#include "common/bookfiles/ReadIdx.h"
#include "compiler/IdxWriter.h"

namespace vm {
namespace {

// The pieces mix plain words with cases that are hard to split: entities, one of them unknown,
// tags, Strong's numbers, one of them without its closing bracket, numbers with commas, and a lone
// byte 0xE9 beside a proper UTF-8 letter.
const char* const kPieces[] = {
    "the",         "The",
    "LORD",        "God",
    "love",        "lov'd",
    "don't",       "'Tis",
    "saints'",     "'",
    "1,000",       "1,00",
    "12",          "3:16",
    "caf&eacute;", "&Eacute;cole",
    "na&iuml;ve",  "&#955;&#972;&#947;&#959;&#962;",
    "&#x3bb;",     "&nbsp;",
    "&amp;",       "&bogus;",
    "&lt;G25&gt;", "(H0430)",
    "[g3056a]",    "(G25",
    "<p>",         "</p>",
    "<a href=x>",  "</a>",
    "<br>",        ".",
    ",",           "!",
    "?",           "(",
    ")",           "--",
    "\xC3\xA9",    "x\xE9y",
    "\"",          "Mr.",
    "AE",          "ae",
    "word",        "Word",
    "WORD",        "z",
};

std::string RandomText(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(0, 14);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  // Of the six values, 0 joins a piece directly to the next, 1 puts a newline between them and the
  // other four a space. Words can thus run together, as "the" and "word" into "theword". The count
  // may be 0, so empty texts occur too.
  std::uniform_int_distribution<int> glue(0, 5);
  std::string text;
  for (int n = count(rng); n > 0; --n) {
    text += kPieces[piece(rng)];
    const int g = glue(rng);
    text += g == 0 ? "" : g == 1 ? "\n" : " ";
  }
  return text;
}

using Hit = std::pair<int, int>;  // position, word number

// The expected hits come from NumberWords and the found ones from the index built on the same
// texts. The seed is printed on failure so that the failing texts can be made again.
void CheckRoundTrip(TCompilerVersion version, std::uint32_t switches, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<TIdxUnit> units;
  std::uniform_int_distribution<int> gap(1, 300);
  std::bernoulli_distribution marked(0.2);
  int position = 0;
  for (int i = 0; i < 150; ++i) {
    units.push_back({position, RandomText(rng), marked(rng)});
    // The jump of 70000 comes after units 39, 79 and 119 and is more than 16 bits can hold.
    position += i % 40 == 39 ? 70000 : gap(rng);  // now and then a 24-bit delta
  }
  const std::string index = BuildIdx({{2, 3}, version, switches}, units);
  TIDXReader reader;
  reader.OpenIndexData(index);
  const TIdxRegime regime = reader.Regime();

  // What the scanner numbers, per stored word, split by marked and unmarked positions.
  std::map<std::string, std::set<Hit>> all, markedHits;
  for (const TIdxUnit& unit : units)
    for (const TNumberedWord& w : NumberWords(unit.Text, switches)) {
      all[w.Word].insert({unit.Position, w.Number});
      if (unit.Marked) markedHits[w.Word].insert({unit.Position, w.Number});
    }
  // Without enough different words the loops below would check next to nothing and still pass.
  ASSERT_GT(all.size(), 20u);

  for (const auto& [word, hits] : all) {
    // A lookup finds every stored form that compares equal to the word.
    std::set<Hit> expected, expectedMarked;
    // A byte index tells apart words that differ in any byte; the others put "Word", "WORD" and
    // "word" together wherever CompareIdxWords calls them equal, so the hits of all such forms are
    // joined.
    for (const auto& [other, otherHits] : all)
      if (regime == irByte ? other == word : CompareIdxWords(other, word, regime) == 0) {
        expected.insert(otherHits.begin(), otherHits.end());
        expectedMarked.insert(markedHits[other].begin(), markedHits[other].end());
      }
    for (const std::uint8_t kinds : {okAll, okMarked}) {
      TIStaticOccurrencesArray blocks;
      reader.FindWord(word, kinds, blocks);
      std::set<Hit> found;
      for (const auto& block : blocks) {
        // A word without marked occurrences must still give a block, one that yields nothing; a
        // null block would mean that the word is not in the index.
        ASSERT_TRUE(block) << word;
        TOccurrence occ;
        while (block->GetNext(occ)) found.insert({occ.Position, occ.WordIndex});
      }
      EXPECT_EQ(found, kinds == okAll ? expected : expectedMarked)
          << "word \"" << word << "\" seed " << seed;
    }
  }
}

TEST(IdxRoundTrip, EveryNumberedWordIsFoundExactlyWhereTheScannerPutsIt) {
  struct Config {
    TCompilerVersion version;
    std::uint32_t switches;
  } configs[] = {
      {TCompilerVersion::Make(3, 0, 4, 0),
       BookWordScanSwitches(TCompilerVersion::Make(3, 0, 4, 0), false, false, true)},
      {TCompilerVersion::Make(3, 0, 6, 0), MakeWordScanSwitches(true, false, false, false)},
      {TCompilerVersion::Make(4, 0, 0, 0), MakeWordScanSwitches(false, false, true, false)},
      {TCompilerVersion::Make(5, 1, 0, 0), MakeWordScanSwitches(true, false, true, true)},
      {TCompilerVersion::Make(8, 1, 0, 0), MakeWordScanSwitches(true, false, true, true)},
      {TCompilerVersion::Make(8, 1, 0, 0), MakeWordScanSwitches(false, false, false, true)},
  };
  unsigned seed = 17;
  // Each configuration gets its own seed, 17 to 22, and so its own texts.
  for (const Config& c : configs) CheckRoundTrip(c.version, c.switches, seed++);
}

// Page assembly finds an indexed word by counting from 0 to its number with a scanner that has
// no Strong's listener, then steps to the word's start; it must land on the same word.
void CheckLocate(std::uint32_t switches, unsigned seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < 150; ++i) {
    const std::string text = RandomText(rng);
    for (const TNumberedWord& w : NumberWords(text, switches)) {
      if (w.Word.front() == '<') continue;  // a Strong's number marks the word before it
      TWordScanner scanner(switches);
      scanner.SetText(text);
      // The cursor points into text, so text must not change while the scanner works on it.
      const char* cursor = text.c_str();
      // Counting off w.Number words leaves the cursor behind the word before the wanted one, so
      // the gap between them still has to be skipped. For number 0 no word is counted off.
      scanner.ScanWords(cursor, w.Number);
      SkipNonWord(text, cursor);
      std::string word;
      // With entities on, the reader hands back the decoded word. Otherwise ReadWord only moves
      // the cursor, and the word is cut out of the text between the old and the new place.
      if (scanner.EntityWords) {
        ReadEntityWord(text, cursor, word);
      } else {
        const char* start = cursor;
        ReadWord(text, cursor, scanner.ApostropheRule);
        word.assign(start, cursor);
      }
      EXPECT_EQ(word, w.Word) << "word " << w.Number << " of \"" << text << "\"";
    }
  }
}

// Runs all eight combinations of the three switches; the sum gives each its own seed from 0 to 7.
TEST(IdxRoundTrip, CountingToAWordNumberLandsOnThatWord) {
  for (const bool bible : {false, true})
    for (const bool entities : {false, true})
      for (const bool apostrophes : {false, true})
        CheckLocate(MakeWordScanSwitches(bible, apostrophes, entities, false),
                    bible * 4 + entities * 2 + apostrophes);
}

// With the rule on, "saints'" keeps its apostrophe as part of the word and "'" can be looked up by
// itself. With it off, the same text is indexed under "saints" and "'" is not found.
TEST(IdxRoundTrip, ApostropheRuleIndexesListTheApostrophe) {
  const TCompilerVersion old = TCompilerVersion::Make(3, 0, 4, 0);
  const std::vector<TIdxUnit> units = {{1, "saints' rest", false}};
  for (const bool rule : {false, true}) {
    const std::uint32_t switches = BookWordScanSwitches(old, false, false, rule);
    TIDXReader reader;
    const std::string index = BuildIdx({{0, 1}, old, switches}, units);
    reader.OpenIndexData(index);
    TIStaticOccurrencesArray blocks;
    reader.FindWord("'", okAll, blocks);
    EXPECT_EQ(blocks.size() == 1 && blocks[0] != nullptr, rule);
    reader.FindWord(rule ? "saints'" : "saints", okAll, blocks);
    EXPECT_TRUE(blocks[0]);
  }
  // Newer books never use the rule.
  EXPECT_EQ(BookWordScanSwitches(TCompilerVersion::Make(3, 0, 5, 0), true, true, true),
            MakeWordScanSwitches(true, false, true, false));
  EXPECT_EQ(BookWordScanSwitches(TCompilerVersion::Make(3, 8, 4, 63), false, false, false),
            MakeWordScanSwitches(false, false, false, true));
}

}  // namespace
}  // namespace vm
