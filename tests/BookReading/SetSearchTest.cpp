// Searching a book set: the search Bible in two writer-built volumes (support/SmallSets.h)
// against the same text as one book. The set finds the same verses, with the second volume's
// positions global, the same excerpts, and the hits of a page in the second volume.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/BookReading/SetReaders.h"
#include "app/BookReading/SetSearchIndex.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/util/HtmlText.h"
#include "support/Files.h"
#include "support/SearchBible.h"
#include "support/SmallSets.h"

namespace vm {
namespace {

constexpr const char* kOn = "<span class=\"esst\">";

// The book's position 7 (John 1:1) is the set's 8: volume 1's position 0 counts.
std::int32_t InSet(std::int32_t bookPosition) {
  return bookPosition >= 7 ? bookPosition + 1 : bookPosition;
}

// Text of volume 2 with the anchors of its own positions (1-3) made the book's (7-9).
std::string AsBookAnchors(const std::string& html) {
  static const std::regex anchor("id=\"es([0-9]+)\"");
  std::string out;
  auto last = html.cbegin();
  for (std::sregex_iterator it(html.begin(), html.end(), anchor), end; it != end; ++it) {
    out.append(last, (*it)[0].first);
    out += "id=\"es" + std::to_string(std::stoi((*it)[1].str()) + 6) + "\"";
    last = (*it)[0].second;
  }
  out.append(last, html.cend());
  return out;
}

class SetSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AddSearchBibleVolumes(volumes_);
    set_ = std::make_shared<TSetReader>(volumes_.Set, volumes_.Books);
    set_->Open(volumes_.Dir.Path("SearchGen.hbp"), GetFileOpener(), {5, 10});
    for (IBookReader* reader :
         {static_cast<IBookReader*>(set_.get()), static_cast<IBookReader*>(book_.Reader.get())}) {
      reader->SetSearchTermHiLiteOn(kOn);
      reader->SetSearchTermHiLiteOff("</span>");
    }
  }
  static std::vector<TSearchVerse> Search(std::shared_ptr<IBookReader> reader,
                                          const std::string& text) {
    TSearchJob job(reader, OpenSearchIndex(*reader, GetFileOpener()), ParseSearchQuery(text));
    job.RunToEnd();
    return job.Verses();
  }

  test::TSmallSet volumes_;
  std::shared_ptr<TSetReader> set_;
  test::TSearchBible book_;
};

TEST_F(SetSearchTest, FindsTheVersesOfTheSameTextAsOneBookWithGlobalPositions) {
  struct TCase {
    const char* Query;
    std::vector<std::int32_t> SetPositions;  // of the verses found
  } cases[] = {
      {"GOD", {1, 2, 3, 9, 10}},         // a word in both volumes
      {"beginning", {1, 6, 8}},          // and as the first word of volume 2
      {"\"in the beginning\"", {1, 8}},  // a phrase; Gen 2:2-3 is no phrase
      {"lov*", {9, 10}},                 // the wildcard, volume 2 alone
      {"God love", {10}},                // every word
      {"H430", {1, 3}},                  // Strong's numbers of each volume
      {"G26", {10}},
      {"manna", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Query);
    const std::vector<TSearchVerse> inSet = Search(set_, c.Query);
    const std::vector<TSearchVerse> inBook = Search(book_.Reader, c.Query);
    std::vector<std::int32_t> positions;
    for (const TSearchVerse& verse : inSet) positions.push_back(verse.Position);
    EXPECT_EQ(positions, c.SetPositions);
    ASSERT_EQ(inSet.size(), inBook.size());
    for (std::size_t i = 0; i < inSet.size(); ++i) {
      const TSearchVerse &s = inSet[i], &b = inBook[i];
      EXPECT_EQ(s.Range.StartRef, b.Range.StartRef);
      EXPECT_EQ(s.Position, InSet(b.Position));
      EXPECT_EQ(s.LastPosition, InSet(b.LastPosition));
      ASSERT_EQ(s.Words.size(), b.Words.size());
      for (std::size_t w = 0; w < s.Words.size(); ++w) {
        EXPECT_EQ(s.Words[w].Position, InSet(b.Words[w].Position));
        EXPECT_EQ(s.Words[w].WordIndex, b.Words[w].WordIndex);
      }
      // The excerpt, its words marked, is the book's (volume 2's anchors translated).
      const std::string excerpt = BuildVerseText(*set_, s, true);
      EXPECT_EQ(s.Position >= 8 ? AsBookAnchors(excerpt) : excerpt,
                BuildVerseText(*book_.Reader, b, true));
    }
  }
}

TEST_F(SetSearchTest, AHitInTheSecondVolumeIsMarkedOnItsPage) {
  const std::vector<TSearchVerse> inSet = Search(set_, "God");
  const std::vector<TSearchVerse> inBook = Search(book_.Reader, "God");
  // John 3:16 lies on the set's page 4, the book's page 3.
  const std::int32_t page = set_->PageOfPosition(InSet(8));
  ASSERT_EQ(page, 4);
  ASSERT_EQ(book_.Reader->PageOfPosition(8), 3);
  TOccurrenceList setHits(set_->GetBookID()), bookHits(book_.Reader->GetBookID());
  AddPageHits(*set_, inSet, page, setHits);
  AddPageHits(*book_.Reader, inBook, 3, bookHits);
  ASSERT_EQ(setHits.GetCount(), 2);  // John 3:16 and 1 John 4:8; none of Genesis
  ASSERT_EQ(setHits.GetCount(), bookHits.GetCount());
  for (std::int32_t i = 0; i < setHits.GetCount(); ++i) {
    EXPECT_EQ(setHits.GetItem(i)->Position, InSet(bookHits.GetItem(i)->Position));
    EXPECT_EQ(setHits.GetItem(i)->WordIndex, bookHits.GetItem(i)->WordIndex);
  }
  // The page marks both words, with hit anchors in the volume's own positions (2 and 3).
  set_->SetHits(&setHits);
  const std::string html = set_->GetPage(page, "", "");
  EXPECT_NE(html.find(std::string(kOn) + "God</span> so loved"), std::string::npos) << html;
  EXPECT_NE(html.find(HitAnchor(2, 1)), std::string::npos) << html;
  EXPECT_NE(html.find(HitAnchor(3, 0)), std::string::npos) << html;
  std::size_t marks = 0;
  for (std::size_t at = html.find(kOn); at != std::string::npos; at = html.find(kOn, at + 1))
    ++marks;
  EXPECT_EQ(marks, 2u);
  // No hit of volume 2 reaches a page of volume 1.
  EXPECT_EQ(set_->GetPage(1, "", "").find(kOn), std::string::npos);
}

TEST_F(SetSearchTest, AVolumeStreamReadsAndSeeksInSetPositionsAndEndsWithItsVolume) {
  TIStaticOccurrencesArray streams = OpenSearchIndex(*set_, GetFileOpener())->FindWord("God");
  ASSERT_EQ(streams.size(), 2u);  // one stored form in each volume
  auto positions = [](IStaticOccurrences& stream) {
    std::vector<std::int32_t> out;
    stream.Reset();
    for (TOccurrence occ; stream.GetNext(occ);) out.push_back(occ.Position);
    return out;
  };
  EXPECT_EQ(positions(*streams[0]), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(positions(*streams[1]), (std::vector<std::int32_t>{9, 10}));

  IStaticOccurrences& john = *streams[1];
  TOccurrence occ;
  john.Reset();
  EXPECT_FALSE(john.SeekTo(3, 0));  // before the volume: its first occurrence stays
  EXPECT_TRUE(john.GetNext(occ));
  EXPECT_EQ(occ.Position, 9);
  EXPECT_EQ(occ.Index, 1);  // the volume
  EXPECT_TRUE(john.SeekTo(10, 0));
  john.GetCurrent(occ);
  EXPECT_EQ(occ.Position, 10);
  EXPECT_FALSE(john.SeekTo(11, 0));  // beyond the volume
  EXPECT_TRUE(john.IsEnd());
  EXPECT_FALSE(john.GetNext(occ));
  IStaticOccurrences& genesis = *streams[0];
  genesis.Reset();
  EXPECT_FALSE(genesis.SeekTo(9, 0));
  EXPECT_TRUE(genesis.IsEnd());

  // A stream that runs on past its volume's positions ends with the volume: the one book's
  // "God" read as a volume of seven positions.
  TIStaticOccurrencesArray whole = OpenSearchIndex(*book_.Reader, GetFileOpener())->FindWord("God");
  ASSERT_EQ(whole.size(), 1u);
  TVolumeOccurrences first7(whole[0], 0, 0, 7);
  EXPECT_EQ(positions(first7), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_TRUE(first7.IsEnd());
  first7.Reset();
  EXPECT_FALSE(first7.SeekTo(6, 0));
  EXPECT_TRUE(first7.IsEnd());
}

TEST_F(SetSearchTest, AVolumeIndexWhoseVersionDoesNotGoWithItsVolumeIsAnError) {
  const std::string idx = volumes_.Dir.Path("SearchJohn.idx");
  std::string bytes = test::ReadFile(idx);
  bytes[11] = 3;  // the major number of the index's version: 8 becomes 3
  volumes_.Dir.Write("SearchJohn.idx", bytes);
  try {
    OpenSearchIndex(*set_, GetFileOpener());
    FAIL() << "no error";
  } catch (const EBookReadError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("The word index " + idx +
                        " is damaged: its version 3.0.0.0 does not go with the book's version "
                        "8.0.0.0"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace vm
