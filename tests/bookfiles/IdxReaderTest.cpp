// Word lookups in ".idx" files written by the index writer, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/bookfiles/BookReadError.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/bookfiles/ReadIdx.h"
#include "compiler/IdxWriter.h"

namespace vm {
namespace {

// One version for each way an index compares words: as bytes, by letters and digits with case
// kept, and by folded UTF-8. The version stored in the index selects the way, so the same words
// and query can give different hits.
const TCompilerVersion kByteVersion = TCompilerVersion::Make(3, 0, 6, 0);
const TCompilerVersion kWideVersion = TCompilerVersion::Make(5, 2, 0, 0);
const TCompilerVersion kUtf8Version = TCompilerVersion::Make(8, 0, 0, 0);

// An index whose word i has the single occurrence (i + 1, 0), so a block tells its word.
std::string IndexOf(const std::vector<std::string>& words, TCompilerVersion version) {
  std::vector<TIdxWord> list;
  for (std::size_t i = 0; i < words.size(); ++i)
    list.push_back({words[i], {{static_cast<int>(i) + 1, 0, false}}});
  // The words need not be given in index order: the first lookup test lists "The" after "low" and
  // still gets it back first. The occurrence keeps pointing to the place in the caller's list.
  return BuildIdxFromWords({{4, 9}, version, 0}, list);
}

// The words (by their occurrence) that FindWord returns, in block order; "-" for the empty
// element of a failed lookup.
std::vector<std::string> Find(const std::string& index, const std::vector<std::string>& words,
                              const std::string& query) {
  TIDXReader reader;
  reader.OpenIndexData(index);
  TIStaticOccurrencesArray blocks;
  reader.FindWord(query, okAll, blocks);
  std::vector<std::string> found;
  for (const auto& block : blocks) {
    TOccurrence occ;
    if (!block) {
      found.push_back("-");
    } else if (block->GetNext(occ)) {
      // Positions start at 1, so position 1 stands for words[0].
      found.push_back(words.at(occ.Position - 1));
    } else {
      found.push_back("(empty)");
    }
  }
  return found;
}

using Found = std::vector<std::string>;

TEST(IdxReader, ByteIndexLookupsExactAndWildcard) {
  const std::vector<std::string> words = {"lov", "love", "loved", "lovely", "lover",
                                          "low", "The",  "the",   "tired",  "z"};
  const std::string index = IndexOf(words, kByteVersion);
  TIDXReader reader;
  // OpenIndexData returns true only for the UTF-8 index; the byte index and the wide one both
  // return false.
  EXPECT_FALSE(reader.OpenIndexData(index));
  EXPECT_FALSE(reader.IsWide());
  // Two kinds of failure differ. When no stored word has the exact form or the prefix, the result
  // is one null block, shown as "-". When the prefix matches but no word passes the suffix, the
  // result is an empty list, as for "lov*q". Capitals sort first because bytes are compared, so
  // "*" lists "The" before "lov".
  struct Case {
    const char* query;
    Found expected;
  } cases[] = {
      {"the", {"the"}},
      {"The", {"The"}},
      {"love", {"love"}},
      {"lov*", {"lov", "love", "loved", "lovely", "lover"}},
      {"*ed", {"loved", "tired"}},
      {"lo*e", {"love"}},
      {"lov*ed", {"loved"}},
      {"z*", {"z"}},
      {"*", {"The", "lov", "love", "loved", "lovely", "lover", "low", "the", "tired", "z"}},
      {"xyz", {"-"}},
      {"lo", {"-"}},
      {"", {"-"}},
      {"x*", {"-"}},
      {"lov*q", {}},  // the prefix matches but no word ends in q
  };
  for (const Case& c : cases) EXPECT_EQ(Find(index, words, c.query), c.expected) << c.query;
}

TEST(IdxReader, WideAndUtf8IndexesFoldStoredForms) {
  {
    // Wide: only letters and digits count and final sigma is sigma; case still matters.
    const std::vector<std::string> words = {"Love", "lo've", "love",
                                            "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82",
                                            "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x83"};
    const std::string index = IndexOf(words, kWideVersion);
    TIDXReader reader;
    EXPECT_FALSE(reader.OpenIndexData(index));
    EXPECT_TRUE(reader.IsWide());
    // The apostrophe is left out of the comparison, so "lo've" equals "love"; the query is reduced
    // in the same way, which is why "l-o-v-e" finds both as well.
    EXPECT_EQ(Find(index, words, "love"), (Found{"lo've", "love"}));
    EXPECT_EQ(Find(index, words, "l-o-v-e"), (Found{"lo've", "love"}));
    EXPECT_EQ(Find(index, words, "Love"), (Found{"Love"}));
    // The two Greek words differ only in the last letter, final sigma against sigma, so either
    // spelling finds both.
    EXPECT_EQ(Find(index, words, "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82").size(), 2u);
    EXPECT_EQ(Find(index, words, "lo*"), (Found{"lo've", "love"}));
  }
  {
    // UTF-8: decomposed, marks dropped, lower case.
    const std::vector<std::string> words = {"CAFE\xCC\x81", "Caf\xC3\xA9", "cafe", "cafes", "caff"};
    const std::string index = IndexOf(words, kUtf8Version);
    TIDXReader reader;
    EXPECT_TRUE(reader.OpenIndexData(index));
    // One stored word has the accent as a separate combining mark and one has it inside the
    // letter. Both fold to "cafe", as the query does.
    EXPECT_EQ(Find(index, words, "caf\xC3\xA9"), (Found{"CAFE\xCC\x81", "Caf\xC3\xA9", "cafe"}));
    EXPECT_EQ(Find(index, words, "caf*"), words);
    EXPECT_EQ(Find(index, words, "caf*s"), (Found{"cafes"}));
    // The suffix compares as the index does: every form of "cafe".
    EXPECT_EQ(Find(index, words, "caf*\xC3\xA9"), (Found{"CAFE\xCC\x81", "Caf\xC3\xA9", "cafe"}));
    EXPECT_EQ(Find(index, words, "cafx"), (Found{"-"}));
  }
}

TEST(IdxReader, WildcardsMatchEveryLetterCaseTheIndexHoldsAtEitherEnd) {
  const std::vector<std::string> words = {"JEWS", "Jews", "LORD",   "Lord",  "NAZARETH",
                                          "jews", "lord", "lorded", "sword", "word"};
  const std::string utf8 = IndexOf(words, kUtf8Version);
  const std::string bytes = IndexOf(words, kByteVersion);
  // Words that compare equal have no fixed order among themselves here, so both sides are sorted
  // before they are compared.
  auto sorted = [](Found found) {
    std::sort(found.begin(), found.end());
    return found;
  };
  // An overlap shows in "lor*ord": "lord" starts with "lor" and ends with "ord", but it has four
  // letters where prefix and suffix together need six. "lord*ed" just fits "lorded", four letters
  // plus two, with nothing left for the "*".
  const struct {
    const char* Query;
    Found Utf8;   // 8.0.0.0 on: letter case ignored on both sides of the "*"
    Found Bytes;  // an 8-bit index compares bytes, case-sensitive
  } cases[] = {
      {"*ord", {"LORD", "Lord", "lord", "sword", "word"}, {"Lord", "lord", "sword", "word"}},
      {"*ORD", {"LORD", "Lord", "lord", "sword", "word"}, {"LORD"}},
      {"l*d", {"LORD", "Lord", "lord", "lorded"}, {"lord", "lorded"}},
      {"L*D", {"LORD", "Lord", "lord", "lorded"}, {"LORD"}},
      {"lo*", {"LORD", "Lord", "lord", "lorded"}, {"lord", "lorded"}},
      {"*EWS", {"JEWS", "Jews", "jews"}, {"JEWS"}},
      {"*eth", {"NAZARETH"}, {}},  // the prefix matched, every word failed the suffix
      {"n*H", {"NAZARETH"}, {"-"}},
      {"lord*ed", {"lorded"}, {"lorded"}},
      {"lor*ord", {}, {}},  // prefix and suffix may not overlap
      {"word*", {"word"}, {"word"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sorted(Find(utf8, words, c.Query)), sorted(c.Utf8)) << c.Query;
    EXPECT_EQ(sorted(Find(bytes, words, c.Query)), sorted(c.Bytes)) << c.Query;
    TIDXReader reader;
    reader.OpenIndexData(utf8);
    // IdxWordMatches is run over every stored word and has to pick the same words as FindWord, so
    // the two ways of matching cannot drift apart unnoticed.
    Found matching;
    for (std::int32_t i = 0; i < reader.WordCount(); ++i)
      if (IdxWordMatches(reader.StoredWord(i), c.Query, irUtf8))
        matching.emplace_back(reader.StoredWord(i));
    Found expected = c.Utf8;
    // A scan over the words has no mark for a failed lookup, so "-" is taken out of the expected
    // list.
    std::erase(expected, "-");
    EXPECT_EQ(sorted(matching), sorted(expected)) << "IdxWordMatches " << c.Query;
  }
}

// The length of an occurrence list follows from where the next one starts. A single word has no
// next one, so its list has to end with the file; the length is checked against the encoded
// stream.
TEST(IdxReader, OneWordTableRunsToTheEndOfTheFile) {
  std::vector<TIdxWord> list = {{"only", {{3, 1, false}, {3, 4, false}, {70000, 2, true}}}};
  const std::string index = BuildIdxFromWords({{4, 9}, kByteVersion, 0}, list);
  TIDXReader reader(-1);
  reader.OpenIndexData(index);
  ASSERT_EQ(reader.WordCount(), 1);
  EXPECT_EQ(reader.StoredWord(0), "only");
  TIStaticOccurrencesArray blocks;
  // The last argument is handed on to every occurrence as its Index, which the loop below checks.
  reader.FindWord("only", okAll, blocks, 3);
  ASSERT_EQ(blocks.size(), 1u);
  const std::string stream = EncodeOccurrences(list[0].Occurrences);
  EXPECT_EQ(blocks[0]->GetLength(), static_cast<int>(stream.size()));
  TBookID id;
  blocks[0]->GetBookID(id);
  EXPECT_EQ(id, (TBookID{4, 9}));
  std::vector<std::pair<int, int>> got;
  TOccurrence occ;
  while (blocks[0]->GetNext(occ)) {
    got.emplace_back(occ.Position, occ.WordIndex);
    EXPECT_EQ(occ.Index, 3);
  }
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{3, 1}, {3, 4}, {70000, 2}}));

  // A reader made with a number of zero or more, 5 here, reports the book id {-1, 5} in place of
  // the {4, 9} stored in the index.
  TIDXReader volume(5);
  volume.OpenIndexData(index);
  volume.MinPosition = 4;
  volume.FindWord("only", okUnmarked, blocks);
  blocks[0]->GetBookID(id);
  EXPECT_EQ(id, (TBookID{-1, 5}));
  EXPECT_FALSE(blocks[0]->GetNext(occ));  // 70000 is marked, the others lie before 4
  // An index of 128 is refused with out_of_range, while the 3 used above is accepted.
  EXPECT_THROW(volume.FindWord("only", okAll, blocks, 128), std::out_of_range);
}

// A closed reader acts like an index without words: the lookup gives one null block and raises no
// error.
TEST(IdxReader, EmptyTableAndClosedReaderFindNothing) {
  const std::string index = BuildIdxFromWords({{1, 1}, kWideVersion, 0}, {});
  TIDXReader reader;
  reader.OpenIndexData(index);
  TIStaticOccurrencesArray blocks;
  reader.FindWord("a*", okAll, blocks);
  EXPECT_EQ(blocks, TIStaticOccurrencesArray{nullptr});
  reader.CloseIndex(false);
  reader.FindWord("a", okAll, blocks);
  EXPECT_EQ(blocks, TIStaticOccurrencesArray{nullptr});
}

// Writes v with the lowest byte first: 0x01020304 becomes 04 03 02 01. The string must already
// reach to at + 4, since nothing is appended.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(IdxReader, DamagedFilesRaiseBookReadErrors) {
  const std::vector<std::string> words = {"alpha", "beta", "gamma"};
  const std::string good = IndexOf(words, kByteVersion);
  const std::size_t s = 26;  // section 0
  // The section begins with a 4-byte offset to the word count, followed by the 14 letters of the
  // three words, so the count lies 18 bytes in. The table starts behind the 4-byte count, at 26 +
  // 18 + 4 = 48.
  const std::uint32_t l = 4 + 5 + 4 + 5;
  const std::size_t table = s + l + 4;
  // A table entry has 8 bytes, the text offset and then the occurrence offset, so table + 8 is the
  // text of "beta" and table + 12 its occurrences. A further number behind the three entries, at
  // table + 24, ends the text of the last word; cutting the file there removes it. The flag atOpen
  // tells whether OpenIndexData has to fail or whether the damage may wait for a lookup.
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
    bool atOpen;
  } cases[] = {
      {"truncated header", [](std::string& b) { b.resize(20); }, true},
      {"section offset outside", [](std::string& b) { PutU32(b, 22, 1u << 30); }, true},
      {"count offset too small", [&](std::string& b) { PutU32(b, s, 2); }, true},
      {"count offset outside", [&](std::string& b) { PutU32(b, s, 0xFFFFFFF0u); }, true},
      {"word count too big", [&](std::string& b) { PutU32(b, s + l, 0x20000000u); }, true},
      {"table truncated", [&](std::string& b) { b.resize(table + 8 * 3); }, true},
      {"text beyond file", [&](std::string& b) { PutU32(b, table + 8, 0x7FFFFFFFu); }, false},
      {"text end before start", [&](std::string& b) { PutU32(b, table + 8 * 3, 1); }, false},
      {"occurrences beyond file", [&](std::string& b) { PutU32(b, table + 12, 0xFFFFFF); }, false},
      {"occurrences backwards", [&](std::string& b) { PutU32(b, table + 20, 0); }, false},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.damage(bytes);
    TIDXReader reader;
    try {
      reader.OpenIndexData(bytes);
      EXPECT_FALSE(c.atOpen) << c.what;
      // All the words and "*" are looked up so that whichever entry is damaged gets read.
      for (const char* word : {"alpha", "beta", "gamma", "*"}) {
        TIStaticOccurrencesArray blocks;
        reader.FindWord(word, okAll, blocks);
        for (const auto& block : blocks) {
          TOccurrence occ;
          // The occurrences are decoded only as they are fetched, so the loop has to run to the
          // end even though it uses none of them. The test for null covers a lookup that found
          // nothing.
          while (block && block->GetNext(occ)) {
          }
        }
      }
      ADD_FAILURE() << "no error for " << c.what;
    } catch (const EBookReadError& e) {
      EXPECT_EQ(e.Code, kBookReadDamaged) << c.what;
      EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << c.what;
    }
  }
}

// A damaged version changes how every word compares, so every search came back empty without a
// word of why: the version is checked against the book's.
TEST(IdxReader, AVersionThatDoesNotGoWithTheBookIsDamage) {
  std::string bytes = IndexOf({"alpha", "beta"}, kUtf8Version);
  TIDXReader reader;
  reader.OpenIndexData(bytes);
  reader.RequireRegimeOf(kUtf8Version.High, kUtf8Version.Low);
  bytes[11] = 3;  // the major number: 8.0.0.0 becomes 3.0.0.0
  reader.OpenIndexData(bytes);
  try {
    reader.RequireRegimeOf(kUtf8Version.High, kUtf8Version.Low);
    ADD_FAILURE() << "no error";
  } catch (const EBookReadError& e) {
    EXPECT_EQ(e.Code, kBookReadDamaged);
    EXPECT_STREQ(e.what(),
                 "The word index (in memory) is damaged: its version 3.0.0.0 does not go with the "
                 "book's version 8.0.0.0");
  }
  // A version of the same regime reads the same: nothing to report.
  bytes[11] = 9;
  reader.OpenIndexData(bytes);
  reader.RequireRegimeOf(kUtf8Version.High, kUtf8Version.Low);
}

// Gives each test a directory of its own. The object's address is part of the name, so two
// fixtures alive in one process do not share files, and TearDown removes the directory with
// everything in it.
class IdxFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vm-idx-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(IdxFileTest, OpensThroughTheFileOpenerAndReleasesTheFile) {
  const std::string path = (dir_ / "book.idx").string();
  const std::vector<TIdxUnit> units = {{1, "In the beginning", false}, {2, "the end", true}};
  WriteIdxFile(path, {{0, 7}, kUtf8Version, 0}, units);
  auto opener = GetFileOpener();
  // The default opener works on this manager, which the whole process shares. The checks therefore
  // use the count for one path and not the number of open files.
  const auto manager = ProcessFileManager();
  TIStaticOccurrencesArray blocks;
  {
    TIDXReader reader;
    EXPECT_TRUE(reader.OpenIndex(path, opener));
    EXPECT_EQ(manager->UseCount(path), 1u);
    // Both units contain the word, since case is ignored, but okMarked leaves only the marked
    // unit: position 2, word number 0.
    reader.FindWord("THE", okMarked, blocks);
    reader.CloseIndex(true);
    EXPECT_EQ(manager->UseCount(path), 0u);
  }
  // The block keeps the view it reads alive after the reader is gone.
  ASSERT_EQ(blocks.size(), 1u);
  TOccurrence occ;
  ASSERT_TRUE(blocks[0]->GetNext(occ));
  EXPECT_EQ(occ.Position, 2);
  EXPECT_EQ(occ.WordIndex, 0);
  EXPECT_FALSE(blocks[0]->GetNext(occ));

  TIDXReader missing;
  EXPECT_THROW(missing.OpenIndex((dir_ / "none.idx").string(), opener), EFileAccessError);
  const std::string broken = (dir_ / "broken.idx").string();
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before it is opened below.
  std::ofstream(broken) << "short";
  TIDXReader damaged;
  EXPECT_THROW(damaged.OpenIndex(broken, opener), EBookReadError);
  EXPECT_EQ(manager->UseCount(broken), 0u);  // a failed open releases the file
}

// Damage to the occurrence bytes shows up as a lookup reads them: each is a book-read error
// that names the file, as the command line and the results page print it.
TEST_F(IdxFileTest, DamagedOccurrencesAreBookReadErrorsNamingTheFile) {
  // The last word's occurrences run to the end of the file: (1, 0) is the bytes 01 00.
  const std::string good = BuildIdxFromWords(
      {{0, 7}, kUtf8Version, 0}, {{"alpha", {{1, 0, false}}}, {"omega", {{1, 0, false}}}});
  // The positions add up from group to group, and 130 groups carry them out of range. The explicit
  // length 5 is needed because a string built from the literal alone would stop at its zero byte.
  std::string overflow;
  for (int i = 0; i < 130; ++i) overflow += std::string("\xFE\xFF\xFF\xFF\x00", 5);
  const struct {
    std::string Stream;
    const char* Message;
  } cases[] = {
      {std::string("\x01\xFE\xFE", 3), "a group of occurrences starts inside another"},
      {std::string("\x01\xFE\x02\xFF\xFE\x01", 6), "a group of occurrences starts inside another"},
      {std::string("\x05", 1), "an occurrence list ends inside an occurrence"},
      {std::string("\x01\x00\xFD\x01", 4), "an occurrence list ends inside an occurrence"},
      {std::string("\x01\xFF", 2), "an occurrence list ends inside an occurrence"},
      {overflow, "an occurrence position is out of range"},
  };
  auto opener = GetFileOpener();
  for (const auto& c : cases) {
    const std::string path = (dir_ / "Book.idx").string();
    // The last two bytes are the only occurrence of "omega". Replacing them leaves "alpha" intact,
    // and no length has to be adjusted because the last list runs to the end of the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << good.substr(0, good.size() - 2) + c.Stream;
    TIDXReader reader;
    // This call stands outside the try block because opening must succeed; the damage may show
    // only in the lookup.
    reader.OpenIndex(path, opener);
    try {
      // The first occurrence is decoded as the block is made, the rest as they are read.
      TIStaticOccurrencesArray blocks;
      reader.FindWord("omega", okAll, blocks);
      TOccurrence occ;
      while (blocks.at(0)->GetNext(occ)) {
      }
      ADD_FAILURE() << "no error for " << c.Message;
    } catch (const EBookReadError& e) {
      EXPECT_EQ(e.Code, kBookReadDamaged);
      EXPECT_EQ(std::string(e.what()), "The word index " + path + " is damaged: " + c.Message);
    }
  }
}

}  // namespace
}  // namespace vm
