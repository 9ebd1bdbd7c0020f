// The two-volume WEB of the sample distribution ($VM_BUILD_DIR/dist) read through the set reader,
// as the reader window opens it, against the one-volume WEB: the same verses, text, labels,
// pages, contents and search results, positions translated. Skipped when the samples are not
// built.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "app/BookReading/LibraryReaders.h"
#include "app/BookReading/SetReaders.h"
#include "app/library/LibraryManagers.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/search/BookIndex.h"

namespace vm {
namespace {

namespace fs = std::filesystem;

// The low byte, which holds the verse, is zero here; the tests OR in 1 to name the first verse of
// the chapter. The top byte of Malachi is 0x27, which is 39, the number of books the last test
// expects in volume 1.
constexpr TVerseRef kMalachi4 = 0x270400, kMatthew1 = 0x280100;

// Without the variable the path is relative, so it depends on the directory the tests are run
// from.
fs::path DistDir() {
  const char* build = std::getenv("VM_BUILD_DIR");
  return fs::path(build ? build : "build") / "dist";
}

// The library and both readers are loaded once and shared by the tests of the suite, while SetUp
// measures anew for each test how far the positions of volume 2 are shifted. A null set_ is the
// signal that the samples are unavailable, and it makes SetUp skip.
class WebSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(DistDir() / "Library" / "Sets" / "webset.set")) return;
    library_ = new TLibraryManager(std::make_shared<TPathSupplier>(DistDir().string() + "/"),
                                   nullptr, {"-nodups"});
    library_->Load(std::make_shared<TLibraryBuilder>(nullptr), 0);
    const TLibraryBook* volume = library_->Books.FindByID({1, 3});
    const TLibraryBook* web = library_->Books.FindByID({1, 2});
    if (!volume || !web) return;
    // The reader is requested for a single volume, yet the cast expects one that covers the whole
    // set. setHolder_ owns it; set_ is only a typed pointer to the same object and must not be
    // deleted.
    setHolder_ = new std::shared_ptr<IBookReader>(CreateBookReader(*volume, *library_));
    set_ = dynamic_cast<TSetReader*>(setHolder_->get());
    web_ = new TBookReader();
    web_->Open(web->FileName, GetFileOpener(), web->BookID);
  }
  // The readers go before the library, which was handed to CreateBookReader when the set was
  // opened. After an early return in SetUpTestSuite the pointers not yet assigned are null, and
  // deleting those does nothing.
  static void TearDownTestSuite() {
    delete web_;
    delete setHolder_;
    delete library_;
    set_ = nullptr;
  }
  void SetUp() override {
    if (!set_) GTEST_SKIP() << "the sample set is not built in " << DistDir();
    // The first position of volume 2 against the same verse in one volume.
    std::int32_t inSet = -1, inWeb = -1;
    ASSERT_TRUE(set_->FindPosition(kMatthew1 | 1, inSet));
    ASSERT_TRUE(web_->FindPosition(kMatthew1 | 1, inWeb));
    volume2Start_ = inWeb;
    // Both positions name Matthew 1:1, so their difference is the offset for the whole of volume
    // 2.
    shift_ = inSet - inWeb;
  }
  // The set's position of a position of the one-volume WEB.
  std::int32_t InSet(std::int32_t position) const {
    // Volume 1 comes first in both layouts and needs no translation. If volume 2 starts at 1000
    // with a shift of 1, then 999 stays 999 and 1000 becomes 1001.
    return position >= volume2Start_ ? position + shift_ : position;
  }
  // Text of volume 2 with the anchors of its own positions made the one-volume WEB's.
  std::string AsWebPositions(const std::string& html, bool inVolume2) const {
    if (!inVolume2) return html;
    // Position 1 of volume 2 is its first verse, hence the minus one: with volume2Start_ at 1000,
    // "es1" becomes "es1000" and "es5" becomes "es1004".
    const std::int32_t add = volume2Start_ - 1;
    static const std::regex anchor("id=\"es([0-9]+)\"");
    std::string out;
    auto last = html.cbegin();
    // last marks the end of the previous anchor, so the text between anchors is copied unchanged;
    // the append after the loop adds the tail, or the entire text when no anchor occurs.
    for (std::sregex_iterator it(html.begin(), html.end(), anchor), end; it != end; ++it) {
      out.append(last, (*it)[0].first);
      out += "id=\"es" + std::to_string(std::stoi((*it)[1].str()) + add) + "\"";
      last = (*it)[0].second;
    }
    out.append(last, html.cend());
    return out;
  }

  // Static because GoogleTest runs the suite set-up without a fixture object; the two numbers
  // below belong to the object made for each test.
  static TLibraryManager* library_;
  static std::shared_ptr<IBookReader>* setHolder_;
  static TSetReader* set_;
  static TBookReader* web_;
  std::int32_t volume2Start_ = 0, shift_ = 0;
};

TLibraryManager* WebSet::library_ = nullptr;
std::shared_ptr<IBookReader>* WebSet::setHolder_ = nullptr;
TSetReader* WebSet::set_ = nullptr;
TBookReader* WebSet::web_ = nullptr;

TEST_F(WebSet, IsTwoVolumesLaidEndToEnd) {
  // Asserted, not merely expected, since the next line reads the second volume.
  ASSERT_EQ(set_->Volumes().VolumeCount(), 2);
  EXPECT_EQ(set_->Volumes().VolumeAt(1).BookID, (TBookID{1, 4}));
  EXPECT_EQ(shift_, 1);  // volume 2's position 0 stands before its first verse
  EXPECT_EQ(set_->GetBlockCount(), web_->GetBlockCount());
  EXPECT_EQ(set_->GetStrongsCount(), web_->GetStrongsCount());
}

// The one-volume book drives the walk, and each verse reached is looked up in the set by reference
// and by translated position. Text, range, page and label must all agree.
TEST_F(WebSet, EveryVerseHasTheSameTextAndLabel) {
  std::int32_t verses = 0, mismatches = 0;
  std::int32_t position = 0;
  for (;;) {
    TBibleRange range;
    std::int32_t at = position;
    // This call moves at forward from the last verse; a negative result ends the walk.
    web_->GetLocation(at, true, range);
    if (at < 0) break;
    position = at;
    // GetLocation takes its position by reference, so a copy is passed and at stays usable for the
    // lookup in the set.
    std::int32_t here = at;
    web_->GetLocation(here, false, range);
    ++verses;
    const TVerseRef ref = range.StartRef;
    std::int32_t inWeb = -1, inSet = -1;
    const bool foundWeb = web_->FindPosition(ref, inWeb), foundSet = set_->FindPosition(ref, inSet);
    std::string textWeb, textSet;
    web_->GetRangeText({ref, 0}, textWeb);
    set_->GetRangeText({ref, 0}, textSet);
    // Anchors are rewritten only for verses lying in volume 2; those of volume 1 already carry the
    // same numbers in both books.
    textSet = AsWebPositions(textSet, foundWeb && inWeb >= volume2Start_);
    TBibleRange setRange;
    std::int32_t setAt = InSet(at);
    // A translated position beyond the set is not read; setRange then keeps its initial value for
    // the comparison.
    if (setAt < set_->Volumes().TotalPositions()) set_->GetLocation(setAt, false, setRange);
    const bool same =
        foundWeb == foundSet && InSet(inWeb) == inSet && textWeb == textSet &&
        setRange.StartRef == range.StartRef && setRange.EndRef == range.EndRef &&
        set_->PageOfPosition(inSet) == web_->PageOfPosition(inWeb) &&
        set_->GetLocationInfo(inSet, inSet).Label == web_->GetLocationInfo(inWeb, inWeb).Label;
    // Only the first five differences are printed in full, but the short-circuit order still
    // counts all of them.
    if (!same && ++mismatches <= 5)
      ADD_FAILURE() << "verse " << std::hex << ref << std::dec << " " << foundWeb << foundSet << " "
                    << InSet(inWeb) << "/" << inSet << "\n"
                    << textWeb << "\n"
                    << textSet << "\n"
                    << web_->GetLocationInfo(inWeb, inWeb).Label << "\n"
                    << set_->GetLocationInfo(inSet, inSet).Label;
  }
  // A lower bound, so that a walk ending early cannot pass merely by having met no mismatch.
  EXPECT_GT(verses, 37000);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(WebSet, EveryChapterPageIsTheSame) {
  std::int32_t pages = 0;
  for (std::int32_t page = 1; page < web_->GetBlockCount(); ++page) {
    // Pages that are their own head are left out of the comparison and of the count.
    if (web_->HeadOfPage(page) == page) continue;
    ++pages;
    const std::string inWeb = web_->GetPage(page, "", "");
    // Page numbers are the same in both books, so page is passed untranslated; only the anchors
    // inside the text of volume 2 need converting.
    const std::string inSet =
        AsWebPositions(set_->GetPage(page, "", ""), page >= set_->Volumes().VolumeAt(1).FirstPage);
    ASSERT_EQ(inSet, inWeb) << "page " << page;
  }
  EXPECT_GT(pages, 1300);
}

TEST_F(WebSet, TheMergedContentsListTheSameItemsInOrder) {
  std::shared_ptr<ITOCReader> single = web_->GetTOCReader(), merged = set_->GetTOCReader();
  // The loop uses one index for both lists, so unequal counts must stop the test here.
  ASSERT_EQ(merged->GetCount(), single->GetCount());
  EXPECT_EQ(merged->GetChildCount(-1), single->GetChildCount(-1));
  for (std::int32_t i = 0; i < single->GetCount(); ++i) {
    ASSERT_EQ(merged->GetTitle(i), single->GetTitle(i)) << i;
    ASSERT_EQ(merged->GetItem(i).Level(), single->GetItem(i).Level()) << i;
    // Titles and levels match as they are, while positions have to go through InSet.
    ASSERT_EQ(merged->GetItemPosition(i), InSet(single->GetItemPosition(i))) << i;
  }
}

// Hits are compared as verse references because each volume's index has its own positions. The
// multiset keeps repeats, so a word occurring twice in a verse counts twice, and it makes the
// order of the hits irrelevant.
TEST_F(WebSet, AWordSearchFindsTheSameVerses) {
  // The verses of every occurrence of a word: one index, or each volume's after the other.
  auto verses = [](std::vector<TBookReader*> books, const std::string& word) {
    std::multiset<TVerseRef> found;
    for (TBookReader* book : books) {
      TBookIndex index(book->GetFileName(), book->GetBookID(), book->Opener());
      TIStaticOccurrencesArray blocks;
      index.IndexReader().FindWord(word, okAll, blocks, index.Volume);
      for (auto& block : blocks) {
        TOccurrence occ;
        // An entry of blocks may be null, so it is tested before use.
        while (block && block->GetNext(occ)) {
          std::int32_t at = occ.Position;
          TBibleRange range;
          book->GetLocation(at, false, range);
          found.insert(range.StartRef);
        }
      }
    }
    return found;
  };
  // The volumes' own readers are used, not set_, because the lambda opens one index per book file.
  std::vector<TBookReader*> volumes{&set_->Volumes().GetVolumeReader(0),
                                    &set_->Volumes().GetVolumeReader(1)};
  for (const char* word : {"begotten", "wisdom", "beginning", "Tobias", "lov*"}) {
    std::multiset<TVerseRef> single = verses({web_}, word);
    // Two empty results would compare equal, so the word must first be found in the single volume.
    EXPECT_FALSE(single.empty()) << word;
    EXPECT_EQ(verses(volumes, word), single) << word;
  }
}

// Volume 1 ends with Malachi, so this chapter step crosses the volume boundary; stepping back must
// return to the exact starting position.
TEST_F(WebSet, NextFromMalachi4IsMatthew1AndPrevComesBack) {
  std::int32_t malachi = -1;
  ASSERT_TRUE(set_->FindPosition(kMalachi4 | 1, malachi));
  EXPECT_EQ(set_->Volumes().VolumeAt(0).BibleBooks.count(), 39u);
  const TScrollResult next = set_->Scroll(malachi, saNextChapter);
  EXPECT_EQ(next.Reference, kMatthew1 | 1);
  EXPECT_EQ(set_->BookOfPosition(next.Position), (TBookID{1, 4}));
  const TScrollResult back = set_->Scroll(next.Position, saPrevChapter);
  EXPECT_EQ(back.Reference, kMalachi4 | 1);
  EXPECT_EQ(back.Position, malachi);
  // The one-volume WEB takes the same steps.
  std::int32_t inWeb = -1;
  ASSERT_TRUE(web_->FindPosition(kMalachi4 | 1, inWeb));
  // Only the references are compared, since the position of Matthew 1:1 differs between the books
  // by shift_.
  EXPECT_EQ(web_->Scroll(inWeb, saNextChapter).Reference, next.Reference);
}

}  // namespace
}  // namespace vm
