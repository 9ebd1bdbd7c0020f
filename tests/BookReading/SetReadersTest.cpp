// The volume manager and the set reader over two small writer-built volumes: an Old Testament
// volume (3 blocks, 5 positions, no dates) and a New Testament volume (5 blocks, 5 positions,
// two days, one tour). Globally the second volume's pages start at 3 and its positions at 5.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/BookReading/LibraryReaders.h"
#include "app/BookReading/SetReaders.h"
#include "app/BookReading/SetTOCReaders.h"
#include "app/library/LibraryManagers.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/reading/DateBooks.h"
#include "common/util/Assertions.h"
#include "support/SmallSets.h"

namespace vm {
namespace {

using test::SetRef;
using testing::HasSubstr;
using testing::ThrowsMessage;

// The fixture fills set_ before the test body runs, so a test can still drop or add a volume as
// long as it does so before it calls Open. Tests of the manager alone build a TSetVolumeMgr
// straight from set_.Set and set_.Books.
class SetReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_.Add(test::OldTestamentVolume(), "ot");
    set_.Add(test::NewTestamentVolume(), "nt");
  }
  // Builds the reader from set_ as it stands at the call. The set is opened by naming volume 0
  // (book 9-1), so a test that expects another current book must first ask for something in
  // another volume.
  std::shared_ptr<TSetReader> Open() {
    auto reader = std::make_shared<TSetReader>(set_.Set, set_.Books);
    reader->Open(set_.Dir.Path("ot.hbp"), GetFileOpener(), {9, 1});
    return reader;
  }
  test::TSmallSet set_;
};

TEST_F(SetReaderTest, TranslationTablesAtEveryVolumeBoundary) {
  TSetVolumeMgr volumes(set_.Set, set_.Books, std::make_shared<TBookReaderState>());
  EXPECT_EQ(volumes.VolumeCount(), 2);
  // 3 + 5 pages and, below, 5 + 5 positions. The totals include head blocks and the positions that
  // hold no verse.
  EXPECT_EQ(volumes.TotalPages(), 8);
  EXPECT_EQ(volumes.TotalPositions(), 10);
  EXPECT_EQ(volumes.TotalTOCItems(), 5);
  EXPECT_EQ(volumes.TotalTopTOCItems(), 3);
  EXPECT_EQ(volumes.TotalDates(), 2);
  EXPECT_EQ(volumes.TotalStrongs(), 3);
  EXPECT_TRUE(volumes.HasTours());

  // toVolume takes a global number by reference, rewrites it to the volume's local number and
  // returns the volume. toGlobal is the way back and takes the local number first, then the
  // volume.
  struct Case {
    std::int32_t (TSetVolumeMgr::*toVolume)(std::int32_t&) const;
    std::int32_t (TSetVolumeMgr::*toGlobal)(std::int32_t, std::int32_t) const;
    std::int32_t global, volume, local;
  };
  const Case cases[] = {
      // First and last page, position and contents item of each volume.
      {&TSetVolumeMgr::PageToVolume, &TSetVolumeMgr::GlobalPage, 0, 0, 0},
      {&TSetVolumeMgr::PageToVolume, &TSetVolumeMgr::GlobalPage, 2, 0, 2},
      {&TSetVolumeMgr::PageToVolume, &TSetVolumeMgr::GlobalPage, 3, 1, 0},
      {&TSetVolumeMgr::PageToVolume, &TSetVolumeMgr::GlobalPage, 7, 1, 4},
      {&TSetVolumeMgr::PositionToVolume, &TSetVolumeMgr::GlobalPosition, 0, 0, 0},
      {&TSetVolumeMgr::PositionToVolume, &TSetVolumeMgr::GlobalPosition, 4, 0, 4},
      {&TSetVolumeMgr::PositionToVolume, &TSetVolumeMgr::GlobalPosition, 5, 1, 0},
      {&TSetVolumeMgr::PositionToVolume, &TSetVolumeMgr::GlobalPosition, 9, 1, 4},
      {&TSetVolumeMgr::TOCItemToVolume, &TSetVolumeMgr::GlobalTOCItem, 2, 0, 2},
      {&TSetVolumeMgr::TOCItemToVolume, &TSetVolumeMgr::GlobalTOCItem, 3, 1, 0},
      {&TSetVolumeMgr::TOCItemToVolume, &TSetVolumeMgr::GlobalTOCItem, 4, 1, 1},
  };
  for (const Case& c : cases) {
    // A copy, because toVolume overwrites its argument while c.global is still needed for the
    // messages and the way back. Global page 7 becomes 7 - 3 = 4 in volume 1, and GlobalPage(4, 1)
    // gives 4 + 3 = 7 again.
    std::int32_t n = c.global;
    EXPECT_EQ((volumes.*c.toVolume)(n), c.volume) << c.global;
    EXPECT_EQ(n, c.local) << c.global;
    EXPECT_EQ((volumes.*c.toGlobal)(c.local, c.volume), c.global);
  }
  // Volume 0 has no dates, so both date indexes are volume 1's: the later of two equal starts.
  std::int32_t date = 1;
  EXPECT_EQ(volumes.DateIndexToVolume(date), 1);
  EXPECT_EQ(date, 1);
  EXPECT_EQ(volumes.VolumeOfDate(2, 2, 0), 1);
  // Volume 0 has one top-level item and volume 1 has two, so global top-level item 2 is item 2 - 1
  // = 1 of volume 1.
  std::int32_t top = 2;
  EXPECT_EQ(volumes.TopTOCItemToVolume(top), 1);
  EXPECT_EQ(top, 1);

  // At or beyond the totals, and local numbers beyond the volume, are programming errors.
  for (std::int32_t bad : {8, 9}) {
    std::int32_t page = bad;
    EXPECT_THROW(volumes.PageToVolume(page), EAssertionFailed);
  }
  std::int32_t position = 10;
  EXPECT_THROW(volumes.PositionToVolume(position), EAssertionFailed);
  std::int32_t dateIndex = 2;
  EXPECT_THROW(volumes.DateIndexToVolume(dateIndex), EAssertionFailed);
  // Volume 0's own pages end at 2. Local page 3 would otherwise turn into global page 3, which is
  // volume 1's first page.
  EXPECT_THROW(volumes.GlobalPage(3, 0), EAssertionFailed);
  EXPECT_THAT([&] { volumes.VolumeAt(2); },
              ThrowsMessage<EAssertionFailed>(HasSubstr("Volumes Index out of range2")));
  // IsLocalPosition takes a volume's own number, not a global one. Both volumes have positions 0
  // to 4, so 5 is out of range in volume 0 and 4 is valid in volume 1.
  EXPECT_FALSE(volumes.IsLocalPosition(5, 0));
  EXPECT_TRUE(volumes.IsLocalPosition(4, 1));
  EXPECT_EQ(volumes.VolumeOfBook({9, 2}), 1);
  // A book that is not in the set gives -1 here, while VolumeOfReference answers 0 for a reference
  // that no volume holds.
  EXPECT_EQ(volumes.VolumeOfBook({9, 3}), -1);
}

TEST_F(SetReaderTest, ReferencesFindTheVolumeThatHoldsTheirBook) {
  TSetVolumeMgr volumes(set_.Set, set_.Books, std::make_shared<TBookReaderState>());
  EXPECT_EQ(volumes.VolumeFirstRef(0), static_cast<std::int32_t>(SetRef(1, 1, 1)));
  EXPECT_EQ(volumes.VolumeFirstRef(1), static_cast<std::int32_t>(SetRef(40, 1, 1)));
  // BibleBooks is a set of bits indexed by Bible book number, here 66 for Revelation and 40 for
  // Matthew.
  EXPECT_TRUE(volumes.VolumeAt(1).BibleBooks.test(66));
  EXPECT_FALSE(volumes.VolumeAt(0).BibleBooks.test(40));
  // The last two cases fall back to volume 0, so a result of 0 does not prove that the volume has
  // the verse.
  const std::pair<TVerseRef, std::int32_t> cases[] = {
      {SetRef(1, 2, 1), 0},
      {SetRef(40, 1, 1), 1},
      {SetRef(66, 22, 21), 1},
      {SetRef(70, 1, 1), 0},  // in no volume
      {0, 0},                 // no book
  };
  for (const auto& [ref, volume] : cases) EXPECT_EQ(volumes.VolumeOfReference(ref), volume) << ref;
}

// Genesis is in both volumes here, so the book number alone cannot pick the volume and the verse
// has to decide.
TEST_F(SetReaderTest, ABookSplitAcrossVolumesIsFoundWhereItsVerseIs) {
  TBookWriter second = test::NewTestamentVolume();
  second.BookID = {9, 3};
  // Verses and locations are both emptied first, so that none of the usual New Testament entries
  // remain beside the new ones.
  second.Verses.clear();
  second.Locations.clear();
  second.AddVerse(SetRef(1, 3, 1), 1);  // Genesis goes on in the next volume
  second.AddVerse(SetRef(40, 1, 1), 2);
  second.AddVerse(SetRef(40, 1, 2), 3);
  second.AddVerse(SetRef(40, 2, 1), 4);
  // Takes book 9-2 off the set's list so that the split volume becomes volume 1. This has to
  // happen before Open, which reads the list.
  set_.Set.Books.pop_back();
  set_.Add(second, "split");
  auto reader = Open();
  EXPECT_EQ(reader->Volumes().VolumeOfReference(SetRef(1, 3, 1)), 1);
  EXPECT_EQ(reader->Volumes().VolumeOfReference(SetRef(1, 1, 2)), 0);
  std::int32_t position = -1;
  ASSERT_TRUE(reader->FindPosition(SetRef(1, 3, 1), position));
  // Local position 1 of volume 1, after the 5 positions of volume 0: 5 + 1 = 6.
  EXPECT_EQ(position, 6);
}

TEST_F(SetReaderTest, PagesPositionsAndTextAreTheVolumesTranslated) {
  auto reader = Open();
  EXPECT_EQ(reader->GetBlockCount(), 8);
  std::int32_t position = -1;
  ASSERT_TRUE(reader->FindPosition(SetRef(40, 2, 1), position));
  // Matthew 2:1 is at local position 3, so globally 5 + 3 = 8. It lies on local page 2, so the
  // next check expects page 3 + 2 = 5.
  EXPECT_EQ(position, 8);
  EXPECT_EQ(reader->PageOfPosition(position), 5);
  EXPECT_EQ(reader->GetBookID(), (TBookID{9, 2}));  // the volume shown last
  // Global page 7 is volume 1's page 4 and its head block is local block 3, so the result has to
  // be translated back as 3 + 3 = 6.
  EXPECT_EQ(reader->HeadOfPage(7), 6);
  EXPECT_EQ(reader->FirstPositionOfPage(4), 6);
  EXPECT_EQ(reader->LastPositionOfPage(4), 7);
  EXPECT_EQ(reader->GetPositionAnchorName(8), "es3");  // page text carries local positions
  EXPECT_EQ(reader->FindNearestPosition(SetRef(40, 1, 2)), 7);
  EXPECT_EQ(reader->FindNearestPosition(SetRef(2, 1, 1)), -1);  // not the previous volume's

  // GetLocation takes the position by reference and may write to it, so the value must come back
  // global. A missing translation would leave the local 3 here.
  std::int32_t at = 8;
  TBibleRange range;
  reader->GetLocation(at, false, range);
  EXPECT_EQ(at, 8);
  EXPECT_EQ(range.StartRef, SetRef(40, 2, 1));
  EXPECT_EQ(reader->GetLocationEnd(6), 6);

  std::string text;
  reader->GetRangeText({SetRef(40, 1, 2), 0}, text);
  EXPECT_THAT(text, HasSubstr("Abraham."));
  reader->GetRangeText({SetRef(1, 1, 1), 0}, text);
  EXPECT_THAT(text, HasSubstr("In the beginning."));
  // Fetching a page makes its volume the current one: page 4 switches GetBookID to 9-2, and page 1
  // below switches it back to 9-1.
  EXPECT_THAT(reader->GetPage(4, "", ""), HasSubstr("Abraham."));
  EXPECT_EQ(reader->GetBookID(), (TBookID{9, 2}));
  EXPECT_THAT(reader->GetPage(1, "", ""), HasSubstr("Formless."));
  EXPECT_EQ(reader->GetBookID(), (TBookID{9, 1}));
  // Global position 8 has the same label as local position 3 in volume 1.
  EXPECT_EQ(reader->GetLocationInfo(8, 8).Label,
            reader->Volumes().GetVolumeReader(1).GetLocationInfo(3, 3).Label);

  std::vector<std::int32_t> positions;
  // The range starts in volume 0 and ends in volume 1, so the result joins the matches of both.
  // Position 5 is absent because it is volume 1's position 0, which holds no verse.
  EXPECT_TRUE(reader->GetRangesPositions({{SetRef(1, 2, 2), SetRef(40, 1, 1)}}, positions, false));
  EXPECT_EQ(positions, (std::vector<std::int32_t>{4, 6}));
  EXPECT_TRUE(reader->HasTextForRanges({{SetRef(40, 1, 1), 0}}));
  EXPECT_FALSE(reader->HasTextForRanges({{SetRef(50, 1, 1), 0}}));
}

TEST_F(SetReaderTest, PageStepsCrossTheVolumeBoundary) {
  auto reader = Open();
  // The field to is where the page number is left even when done is false, so a failed move can
  // still change it.
  struct Case {
    std::int32_t from, count, to;
    bool done;
  };
  // Single steps pass over the head blocks, which are global pages 0, 3 and 6. That is why one
  // step from page 2 lands on 4 and one step from 5 lands on 7.
  const Case cases[] = {
      {2, 1, 4, true},    // last page of volume 0 to the first page of volume 1
      {4, -1, 2, true},   // and back
      {1, 3, 5, true},    // three steps: 2, 4, 5
      {5, -3, 1, true},   // 4, 2, 1
      {2, 3, 7, true},    // 4, 5, 7 (skipping the head block 6)
      {7, 1, 7, false},   // the set's last page
      {1, -1, 0, false},  // the set's first page is a head block
      {1, 0, 1, true},
  };
  for (const Case& c : cases) {
    std::int32_t page = c.from;
    EXPECT_EQ(reader->MovePages(page, c.count), c.done) << c.from << " by " << c.count;
    EXPECT_EQ(page, c.to) << c.from << " by " << c.count;
  }
}

TEST_F(SetReaderTest, ChapterAndVerseStepsGoOnInTheNextOrPreviousVolume) {
  auto reader = Open();
  struct Case {
    std::int32_t from;
    int kind;
    TScrollResult to;
  };
  // A step forward out of volume 0 lands on 6 and not 5, since position 5 holds no verse. Going
  // back from 6, the previous verse is 4 (Genesis 2:2), while the previous book goes to the start
  // of Genesis at 1.
  const Case cases[] = {
      {4, saNextChapter, {6, SetRef(40, 1, 1)}},  // Genesis 2 to Matthew 1
      {3, saNextVerse, {4, SetRef(1, 2, 2)}},     // inside volume 0
      {4, saNextVerse, {6, SetRef(40, 1, 1)}},   {4, saNextBook, {6, SetRef(40, 1, 1)}},
      {7, saPrevChapter, {3, SetRef(1, 2, 1)}},  // Matthew 1 back to Genesis 2
      {6, saPrevVerse, {4, SetRef(1, 2, 2)}},    {6, saPrevBook, {1, SetRef(1, 1, 1)}},
      {8, saPrevChapter, {6, SetRef(40, 1, 1)}},  // inside volume 1
      {2, saChapterStart, {1, SetRef(1, 1, 1)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reader->Scroll(c.from, c.kind), c.to) << c.from << " " << c.kind;
  // At either end of the set the step stays where the volume leaves it.
  EXPECT_EQ(RefBook(reader->Scroll(9, saNextChapter).Reference), 66);
  // Position 1 is already the first verse of the set, so there is no earlier volume to go on to
  // and the reference stays in Genesis.
  EXPECT_EQ(RefBook(reader->Scroll(1, saPrevChapter).Reference), 1);
}

TEST_F(SetReaderTest, StrongsNamesAndStateSpanTheVolumes) {
  auto reader = Open();
  EXPECT_EQ(reader->GetStrongsCount(), 3);
  // The list starts with a stray 99 to show that FindStrongsPositions replaces the contents
  // instead of adding to them. H1 occurs in both volumes, at 1 in volume 0 and at local 3 in
  // volume 1, which is 5 + 3 = 8.
  std::vector<std::int32_t> positions{99};
  EXPECT_TRUE(reader->FindStrongsPositions("H1", positions));
  EXPECT_EQ(positions, (std::vector<std::int32_t>{1, 8}));
  EXPECT_FALSE(reader->FindStrongsPositions("G9", positions));
  // The array also starts with an old entry, a null one. Adding to it would give a size of 2
  // below.
  TStrongsSectionArray records{nullptr};
  reader->GetStrongsAt(7, records);
  EXPECT_EQ(records.size(), 1u);
  // Local position 1 of volume 1, so 5 + 1 = 6. Adam is found in volume 0, where local and global
  // positions are the same.
  EXPECT_EQ(reader->LookupName("Mary"), 6);
  EXPECT_EQ(reader->LookupName("Adam"), 2);
  EXPECT_EQ(reader->LookupName("Eve"), -1);
  EXPECT_FALSE(reader->IsMapPointer(records[0]));

  // These settings are made once on the set reader and checked on the volumes' own readers, one in
  // each volume, to show that they reach both.
  reader->SetRedLetters(false);
  reader->SetParagraphMode(true);
  EXPECT_FALSE(reader->Volumes().GetVolumeReader(1).GetRedLetters());
  EXPECT_TRUE(reader->Volumes().GetVolumeReader(0).GetParagraphMode());
  reader->SetAbsoluteStyleLinks(true);
  EXPECT_TRUE(reader->GetAbsoluteStyleLinks());
  // Closing the set must not lose the settings. Asking for volume 1's reader afterwards opens it
  // again, and it still has the style link setting made before.
  reader->Close();
  EXPECT_TRUE(reader->Volumes().GetVolumeReader(1).GetAbsoluteStyleLinks());  // reopened
}

TEST_F(SetReaderTest, HitsAreGlobalAndEachVolumeMarksItsOwn) {
  auto reader = Open();
  reader->SetSearchTermHiLiteOn("<b>");
  reader->SetSearchTermHiLiteOff("</b>");
  const std::string marked = "<u style=\"text-decoration:none;BACKGROUND-COLOR:\">Abraham.";
  // The list carries the set's global positions, whichever book id it was built with. Position 7
  // is local position 2 of volume 1.
  TOccurrenceList hits({9, 1});
  hits.AddOccurrence(7, 0, 0);  // "Abraham." on global page 4
  reader->SetHits(&hits);
  ASSERT_NE(reader->GetHits(), nullptr);
  EXPECT_EQ(reader->GetHits()->GetItem(0)->Position, 7);
  EXPECT_THAT(reader->GetPage(4, "", ""), HasSubstr(marked));
  // Drawing the page needs local positions, but the caller's list must keep its global ones.
  // Otherwise the next page drawn would work from shifted numbers.
  EXPECT_EQ(reader->GetHits()->GetItem(0)->Position, 7);
  // Volume 0's pages hold none of the hits; its position 2 is not the set's 7.
  EXPECT_THAT(reader->GetPage(1, "", ""), testing::Not(HasSubstr("BACKGROUND-COLOR")));
  // Clearing the hits must also clear them in the volume that has already marked its page, so the
  // same page is fetched again below.
  reader->SetHits(nullptr);
  EXPECT_EQ(reader->GetHits(), nullptr);
  EXPECT_THAT(reader->GetPage(4, "", ""), testing::Not(HasSubstr(marked)));
}

TEST_F(SetReaderTest, DatesAreGlobalAndComeBackToTheirVolume) {
  auto reader = Open();
  EXPECT_EQ(reader->GetDateCount(), 2);
  // The record is a raw pointer into a volume's data. Later calls get nothing but this pointer,
  // and the set has to work out from it which volume the date belongs to before it can translate
  // positions.
  const std::uint8_t* feb = reader->FindDate(2, 2, 0);
  ASSERT_NE(feb, nullptr);
  EXPECT_EQ(reader->GetDateRecord(1), feb);
  // The record holds local position 3, which the set turns into 5 + 3 = 8. The items filled in
  // below are translated in the same way.
  EXPECT_EQ(reader->GetDatePosition(feb), 8);
  TDateItemArray items;
  EXPECT_EQ(reader->GetDateItems(feb, items), 1);
  EXPECT_EQ(items[0].Position, 8);
  TDateItemComplete item;
  EXPECT_TRUE(reader->GetDateItemAt(6, item));
  EXPECT_EQ(item.Item.Position, 6);
  EXPECT_FALSE(reader->GetDateItemAt(1, item));  // volume 0 has no dates
  // A null pointer lies in no volume's data, so the lookup by pointer fails with an assertion
  // instead of picking a volume.
  EXPECT_THAT([&] { reader->GetDatePosition(nullptr); },
              ThrowsMessage<EAssertionFailed>(HasSubstr("VolIndexFromPointer matched no volume!")));
}

TEST_F(SetReaderTest, ContentsAreMergedWithGroupsByExactName) {
  auto reader = Open();
  std::shared_ptr<ITOCReader> toc = reader->GetTOCReader();
  EXPECT_EQ(toc->GetCount(), 5);
  EXPECT_EQ(toc->GetChildCount(-1), 3);
  // GetChild takes the child number by reference. Volume 0 has items 0 to 2 and volume 1 has items
  // 3 and 4, so the top-level items are 0, 3 and 4, and number 2 is item 4.
  std::int32_t n = 2;
  EXPECT_EQ(toc->GetChild(-1, n), 4);
  EXPECT_EQ(toc->GetTitle(4), "Revelation");
  n = 3;
  EXPECT_EQ(toc->GetChild(-1, n), -1);
  // When there is no such child, the number passed in is left unchanged.
  EXPECT_EQ(n, 3);
  n = 1;
  EXPECT_EQ(toc->GetChild(0, n), 2);
  EXPECT_EQ(toc->GetItemPosition(3), 6);
  // Position 8 has no item of its own, so the result is the item it falls under: Matthew, which
  // starts at 6.
  EXPECT_EQ(toc->FindItemByPosition(8, true), 3);
  EXPECT_EQ(toc->LastItemOfPage(2), 2);
  EXPECT_EQ(toc->FirstItemOfPage(7), 4);
  // The path is looked up in the volume with the given book id, and the item found there is
  // returned as a global number. A book id outside the set gives -1.
  EXPECT_EQ(toc->FindItemByPath("Matthew", {9, 2}), 3);
  EXPECT_EQ(toc->FindItemByPath("Matthew", {9, 7}), -1);
  // The second argument limits the search to a group, and -1 searches without that limit.
  EXPECT_EQ(toc->FindItemByTitle("Revelation", -1, false), 4);

  // Groups with the same name in different volumes become one, so Law runs from item 0 in volume 0
  // to item 3 in volume 1. The comparison is case-sensitive, which leaves law as a second group
  // with item 4.
  ASSERT_EQ(toc->GetGroupCount(), 2);
  TTOCGroup law = toc->GetGroup(0);
  EXPECT_EQ(law.Name, "Law");
  EXPECT_EQ(law.FirstItem, 0);
  EXPECT_EQ(law.LastItem, 3);
  EXPECT_EQ(toc->GetGroup(1).Name, "law");
  EXPECT_EQ(toc->GetGroup(1).FirstItem, 4);
  EXPECT_EQ(toc->FindItemByTitle("Matthew", 0, false), 3);
  EXPECT_EQ(toc->FindItemByTitle("Revelation", 1, false), 4);
  // The merged contents are put together from the volumes, so this reader refuses to be given data
  // of its own.
  EXPECT_THROW(toc->SetData(TBookBytes("", nullptr, 0), 0), EAssertionFailed);
}

TEST_F(SetReaderTest, ToursAreMergedAndTheirStopsWalkTheVolumes) {
  TBookWriter third = test::OldTestamentVolume();
  third.BookID = {9, 3};
  // Walk has the same name as the tour in the New Testament volume and is merged with it, while
  // Run has no namesake and stays a tour of its own.
  third.Tours = {
      {0, "Walk", "A walk", {{{1, 65535, 1, 0, "First", ""}, {3, 65535, 1, 0, "Second", ""}}, {}}},
      {0, "Run", "", {{{1, 65535, 1, 0, "Only", ""}}, {}}}};
  set_.Add(third, "third");
  auto reader = Open();
  auto tours = std::dynamic_pointer_cast<TSetToursReader>(reader->GetToursReader());
  ASSERT_EQ(tours->GetTourCount(), 2);
  EXPECT_EQ(tours->GetTour(0).Name, "Walk");
  // One stop from the second volume and two from the third. Stop numbers run on across the
  // volumes, so stop 2 is the third volume's local stop 1.
  EXPECT_EQ(tours->GetStopCount(0), 3);
  EXPECT_EQ(tours->GetStop(0, 0).Title, "Stop");
  EXPECT_EQ(tours->GetStop(0, 2).Title, "Second");  // the second volume's stops follow
  EXPECT_THROW(tours->GetStop(0, 3), EAssertionFailed);
  EXPECT_EQ(tours->GetStopCount(1), 1);  // a tour of the third volume alone
  EXPECT_EQ(tours->GetStop(1, 0).Title, "Only");

  test::TSmallSet noTours;
  noTours.Add(test::OldTestamentVolume(), "ot");
  TSetReader plain(noTours.Set, noTours.Books);
  // A set without tours still returns a reader, with a count of 0, so callers need no null check
  // here.
  EXPECT_EQ(plain.GetToursReader()->GetTourCount(), 0);
}

TEST_F(SetReaderTest, TopicsComeFromTheContentsWithGlobalPositionsAndOutliveTheVolumes) {
  auto reader = Open();
  std::shared_ptr<IMainTopics> topics = reader->GetMainTopics();
  EXPECT_TRUE(topics->UsesTableOfContents());
  ASSERT_EQ(topics->GetCount(), 2);  // the two chapters flagged as topics, in document order
  EXPECT_EQ(topics->GetTopicName(0, true), "Chapter 1");
  EXPECT_EQ(topics->GetTopicPosition(1), 3);
  reader->Close();  // unmaps every volume: the names are the topics' own
  EXPECT_EQ(topics->GetTopicName(1, true), "Chapter 2");
  std::int32_t group = -1;
  // Topic 1 starts at position 3 and is the last one to start at or before 4. The lookup works
  // after Close because it uses the topics' own data.
  EXPECT_EQ(topics->TopicOfPosition(4, group), 1);
  EXPECT_EQ(topics->GetGroupRange(0), TTopicRange{});
}

TEST(SetReaderErrors, BadSetsGetClearErrors) {
  // A set naming a book the library does not have: that volume is left out.
  test::TSmallSet partial;
  partial.Add(test::NewTestamentVolume(), "nt");
  // The unknown book goes in front, so the test also shows that the remaining volume moves up to
  // index 0 and leaves no gap.
  partial.Set.Books.insert(partial.Set.Books.begin(), TBookID{9, 99});
  TSetReader reader(partial.Set, partial.Books);
  EXPECT_EQ(reader.Volumes().VolumeCount(), 1);
  EXPECT_EQ(reader.Volumes().VolumeAt(0).BookID, (TBookID{9, 2}));

  // None of its books installed.
  test::TSmallSet none;
  none.Set.Books = {{9, 98}, {9, 99}};
  EXPECT_THAT([&] { TSetReader(none.Set, none.Books); },
              ThrowsMessage<std::runtime_error>(HasSubstr(
                  "The book set \"small.set\" has no installed volume (it lists 9-98, 9-99)")));

  // A volume whose data file is missing, and one that is damaged.
  test::TSmallSet missing;
  missing.Add(test::OldTestamentVolume(), "ot");
  // Add returns the path of the volume's book file, from which the path of its .map file is made
  // by changing the extension.
  const std::string nt = missing.Add(test::NewTestamentVolume(), "nt");
  std::filesystem::remove(ChangeFileExt(nt, ".map"));
  EXPECT_THAT([&] { TSetReader(missing.Set, missing.Books); },
              ThrowsMessage<EFileAccessError>(HasSubstr("nt.map")));
  // Writes the removed file again with contents that cannot be read. The file now exists, so the
  // error changes from one of file access to one of damaged data.
  std::ofstream(ChangeFileExt(nt, ".map"), std::ios::binary) << "damaged";
  EXPECT_THROW(TSetReader(missing.Set, missing.Books), EBookReadError);

  // The manager itself meets an empty set with an assertion. The readable message above comes from
  // going through TSetReader.
  EXPECT_THAT(
      [&] { TSetVolumeMgr(none.Set, none.Books, std::make_shared<TBookReaderState>()); },
      ThrowsMessage<EAssertionFailed>(HasSubstr("Addbook must be called before CreateCacheFile")));
}

TEST(CreateBookReader, SingleBooksOpenAndVolumesOpenTheInstalledSetReader) {
  test::TSmallSet small;
  small.Add(test::OldTestamentVolume(), "ot");
  small.Add(test::NewTestamentVolume(), "nt");
  TLibraryManager library(std::make_shared<TPathSupplier>(small.Dir.Path("")), nullptr);
  // A copy of the New Testament book's entry. Its SetIndex is changed below to turn the same book
  // from a single one into a volume of a set.
  TLibraryBook book = small.Books.Items(1);
  std::shared_ptr<IBookReader> single = CreateBookReader(book, library);
  EXPECT_EQ(single->GetBookID(), (TBookID{9, 2}));
  EXPECT_EQ(single->GetBlockCount(), 5);

  // Index 0 means the library's first set, but no set has been added yet, so creating the reader
  // fails.
  book.SetIndex = 0;
  EXPECT_THAT([&] { CreateBookReader(book, library); },
              ThrowsMessage<EAssertionFailed>(HasSubstr("Set index out of range")));
  library.Sets.Add(std::make_unique<TLibrarySet>(small.Set));
  for (int i = 0; i < small.Books.Count(); ++i)
    library.Books.Add(std::make_unique<TLibraryBook>(small.Books.Items(i)));
  // The same call now returns a reader for the whole set, with 3 + 5 = 8 blocks, although the book
  // passed in is one volume with 5.
  std::shared_ptr<IBookReader> set = CreateBookReader(book, library);
  EXPECT_EQ(set->GetBlockCount(), 8);
  EXPECT_NE(dynamic_cast<ISetReader*>(set.get()), nullptr);
}

}  // namespace
}  // namespace vm
