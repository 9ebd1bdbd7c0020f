// Book sets: several compiled volumes read as one book. TSetVolumeMgr lays the volumes end to
// end and translates between set-wide (global) numbers and a volume with its own (local)
// numbers; TSetReader implements IBookReader over the whole set through it.
//
//   auto reader = CreateBookReader(*library.Books.FindByID({1, 3}), library);  // a volume
//   std::int32_t pos;
//   reader->FindPosition(MakeVerseRef(43, 3, 16), pos);  // a global position
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/library/LibraryBooks.h"
#include "app/library/LibrarySets.h"
#include "common/reading/MainTopics.h"
#include "common/reading/ReaderIntf.h"
#include "common/reading/Readers.h"

namespace vm {

class TLibraryManager;

// One volume of a set, as measured when the set was opened.
struct TSetVolumeData {
  std::int32_t FirstPage = 0;           // global number of the volume's page 0
  std::int32_t FirstPosition = 0;       // global number of its position 0
  std::int32_t FirstTOCItem = 0;        // global index of its contents item 0
  std::int32_t FirstTopTOCItem = 0;     // global index of its first top-level item
  std::int32_t FirstDateIndex = 0;      // global index of its date record 0
  std::int32_t StartDateKey = 0;        // date key of its date record 0; 0 without dates
  std::int32_t FirstStrongs = 0;        // global index of its first Strong's record
  std::string FileName;                 // the volume's package path
  std::shared_ptr<TBookReader> Reader;  // opened on first use
  TBookID BookID;
  std::int32_t PageCount = 0;
  std::int32_t PositionCount = 0;
  std::int32_t DateCount = 0;
  std::int32_t TOCCount = 0;
  std::int32_t TopTOCCount = 0;
  std::int32_t FirstRef = 0;  // the first scripture reference the volume holds
  std::int32_t TourCount = 0;
  std::bitset<88> BibleBooks;  // the Bible book numbers the volume holds
  std::int32_t StrongsCount = 0;
};

// The start field FindVolume searches.
enum TSetVolumeField : std::uint8_t {
  svfFirstPage,
  svfFirstPosition,
  svfFirstTOCItem,
  svfFirstTopTOCItem,
  svfFirstDateIndex,
  svfStartDateKey,
};

// The date key of a date record: group * 65536 + month * 256 + day.
std::int32_t SetDateKey(std::uint8_t month, std::uint8_t day, std::int32_t group);

// The volumes of a set and the translation of numbers between the set and its volumes. Numbers
// at or beyond the set's totals are programming errors ("Assertion failure").
class TSetVolumeMgr {
 public:
  // Keeps a copy of the set and the state, adds every member the book list holds with a file
  // name (others are left out, so volume indexes count installed members only) and measures them
  // all. A volume that cannot be opened raises its reader's error; with no volume at all the
  // assertion "Addbook must be called before CreateCacheFile" fails.
  TSetVolumeMgr(const TLibrarySet& set, const TLibraryBookList& books,
                std::shared_ptr<IBookReaderState> state);
  TSetVolumeMgr(const TSetVolumeMgr&) = delete;
  TSetVolumeMgr& operator=(const TSetVolumeMgr&) = delete;

  // Appends the installed book id; asserts "Bad BookID: TSetVolumeMgr.AddBook" when the list
  // has no such book with a file name.
  void AddBook(TBookID id, const TLibraryBookList& books);
  // Measures every volume and fills the start fields and the book lists; nothing is written.
  void CreateCacheFile();

  // Volume i's reader, created over the shared state and opened on first use.
  TBookReader& GetVolumeReader(std::int32_t i);
  // Closes and drops every volume reader; the next GetVolumeReader opens it again.
  void CloseVolumes();
  // Sets every volume's absolute style links (opening each), and those of volumes opened later.
  void SetAbsoluteStyleLinks(bool value);

  std::int32_t TotalPages() const;
  std::int32_t TotalPositions() const;
  std::int32_t TotalTOCItems() const;
  std::int32_t TotalTopTOCItems() const;
  std::int32_t TotalDates() const;
  std::int32_t TotalStrongs() const;
  std::int32_t VolumeCount() const { return static_cast<std::int32_t>(volumes_.size()); }
  bool HasTours() const;

  // Global to local: each returns the volume and makes the number local to it. All but the
  // top-level translation assert that the number is below the set's total.
  std::int32_t PageToVolume(std::int32_t& page) const;
  std::int32_t PositionToVolume(std::int32_t& position) const;
  std::int32_t TOCItemToVolume(std::int32_t& item) const;
  std::int32_t DateIndexToVolume(std::int32_t& index) const;
  std::int32_t TopTOCItemToVolume(std::int32_t& item) const;

  // Local to global; each asserts that the local number is below the volume's count.
  std::int32_t GlobalPage(std::int32_t local, std::int32_t volume) const;
  std::int32_t GlobalPosition(std::int32_t local, std::int32_t volume) const;
  std::int32_t GlobalTOCItem(std::int32_t local, std::int32_t volume) const;
  // Local is below the volume's position count.
  bool IsLocalPosition(std::int32_t local, std::int32_t volume) const;

  // The last volume whose start field is not greater than value (volume 0 below every start):
  // of volumes sharing a start, the later (non-empty) one.
  std::int32_t FindVolume(std::int32_t value, TSetVolumeField field) const;
  std::int32_t VolumeOfDate(std::uint8_t month, std::uint8_t day, std::int32_t group) const;
  // The volume that holds a scripture reference (0 for book 0 or a book no volume holds); a
  // book held by several volumes is decided by normalising the reference in each.
  std::int32_t VolumeOfReference(TVerseRef ref);
  // The first volume whose open reader maps p; asserts "VolIndexFromPointer matched no volume!".
  std::int32_t VolIndexFromPointer(const void* p) const;
  // The first volume with that identifier, -1 when none.
  std::int32_t VolumeOfBook(TBookID id) const;
  // Volume i's record, valid as long as this manager; asserts "Volumes Index out of range" + i
  // for a bad index.
  const TSetVolumeData& VolumeAt(std::int32_t i) const;
  std::int32_t VolumeFirstRef(std::int32_t i) const { return Volume(i).FirstRef; }

 private:
  const TSetVolumeData& Volume(std::int32_t i) const;
  std::int32_t Total(std::int32_t TSetVolumeData::*first,
                     std::int32_t TSetVolumeData::*count) const;

  TLibrarySet set_;
  std::shared_ptr<IBookReaderState> state_;
  std::vector<TSetVolumeData> volumes_;
  std::array<std::vector<std::int32_t>, 85> bookVolumes_;  // by Bible book 1..84
  bool absoluteStyleLinks_ = false;
};

// What a set adds to IBookReader: addressing one volume. Operations in slot order.
class ISetReader {
 public:
  virtual ~ISetReader() = default;
  // 0. The index of the volume with that identifier, -1 when none.
  virtual std::int32_t VolumeOfBook(TBookID id) = 0;
  // 1. The identifier of the volume holding the global position.
  virtual TBookID BookOfPosition(std::int32_t position) = 0;
  // 2. The global position of a volume's local one.
  virtual std::int32_t GlobalPositionOf(std::int32_t volume, std::int32_t local) = 0;
  // 3. Local lies within the volume's positions.
  virtual bool IsPositionInVolume(std::int32_t volume, std::int32_t local) = 0;
  // 4. The global position translated into its volume.
  virtual std::int32_t LocalPosition(std::int32_t position) = 0;
  // 5. The volume's first scripture reference.
  virtual std::int32_t VolumeFirstRef(std::int32_t volume) = 0;
  // 6. The volume of a global contents item; Index becomes local.
  virtual std::int32_t TOCItemToVolume(std::int32_t& index) = 0;
  // 7. The volume's BuildText(List, false, Html, false); List holds the volume's positions.
  virtual void BuildVolumeText(std::int32_t volume, TOccurrenceList& list, std::string& html) = 0;
};

// IBookReader over a whole set. Pages, positions, contents items, dates and Strong's records are
// global; hits are global too, and each volume's page assembly sees its own hits in local
// positions. The contents, tours and topics handed out keep the volumes' measurements alive.
class TSetReader : public IBookReader, public ISetReader {
 public:
  // Measures every installed member of the set (see TSetVolumeMgr); raises a clear error when
  // the set has no installed volume, and a volume reader's error when a volume cannot be opened.
  TSetReader(const TLibrarySet& set, const TLibraryBookList& books);
  ~TSetReader() override;
  TSetReader(const TSetReader&) = delete;
  TSetReader& operator=(const TSetReader&) = delete;

  // IBookReader, in slot order.
  // Keeps the file name and opener; the volumes are opened on demand, each with its own opener.
  void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
            TBookID bookID) override;
  void Close() override;
  bool IsUtf8() override;
  std::uint32_t GetWordScanOptions(std::uint8_t first) override;
  std::uint8_t GetBookType() override;
  // The identifier of the volume shown last.
  TBookID GetBookID() override;
  std::string GetFileName() override { return fileName_; }
  std::int32_t GetBlockCount() override;
  std::int32_t PageOfPosition(std::int32_t position) override;
  std::int32_t HeadOfPage(std::int32_t page) override;
  std::int32_t FirstPositionOfPage(std::int32_t page) override;
  std::int32_t LastPositionOfPage(std::int32_t page) override;
  std::int32_t GetPageSize(std::int32_t page, const std::string& extraHead,
                           const std::string& bodyAttributes) override;
  std::int32_t GetPage(std::int32_t page, std::span<char> buffer, const std::string& bodyAttributes,
                       const std::string& extraHead) override;
  // The anchor of the local position: page text carries each volume's own positions.
  std::string GetPositionAnchorName(std::int32_t position) override;
  // Steps across volume boundaries; false when it ran off either end of the set.
  bool MovePages(std::int32_t& page, std::int32_t count) override;
  bool FindPosition(TVerseRef reference, std::int32_t& position) override;
  bool GetRangesPositions(const TBibleRanges& ranges, std::vector<std::int32_t>& positions,
                          bool stopAtFirst) override;
  bool HasTextForRanges(const TBibleRanges& ranges) override;
  // The first argument is taken as a global page choosing the volume.
  TVerseRef GetVerseReference(std::int32_t page, std::int32_t verseIndex) override;
  std::int32_t GetVerseIndex(std::int32_t position) override;
  void GetLocation(std::int32_t& position, bool advance, TBibleRange& range) override;
  std::int32_t FindNearestPosition(TVerseRef reference) override;
  bool NormalizeReference(TVerseRef& reference) override;
  // A step that the volume cannot make (Next on its last chapter, Prev on its first) is made in
  // the next or previous volume.
  TScrollResult Scroll(std::int32_t position, int kind) override;
  std::int32_t GetLocationEnd(std::int32_t position) override;
  void GetPageRanges(std::int32_t page, TBibleRanges& ranges) override;
  std::int32_t WriteHeadMiddle(std::int32_t headBlock, TFastAppendString& dest) override;
  std::int32_t WritePageBody(std::int32_t page, TFastAppendString& dest) override;
  bool GetDateItemAt(std::int32_t position, TDateItemComplete& item) override;
  std::int32_t GetDateCount() override;
  std::int32_t GetDatePosition(const std::uint8_t* dateRecord) override;
  const std::uint8_t* FindDate(std::uint8_t month, std::uint8_t day, std::int32_t group) override;
  const std::uint8_t* GetDateRecord(std::int32_t index) override;
  std::int32_t GetDateItems(const std::uint8_t* dateRecord, TDateItemArray& items) override;
  std::int32_t GetDateGroup(const std::uint8_t* dateRecord) override;
  void GetRangeText(const TBibleRange& range, std::string& html) override;
  void GetRangeTextWithIDs(const TBibleRange& range, std::string& html) override;
  // The text of the volume of list's first occurrence: list's global positions are translated
  // into it, and occurrences outside that volume are left out.
  void BuildText(TOccurrenceList& list, bool wholePages, std::string& html,
                 bool keepLinks) override;
  void GetRangeTextEx(const TBibleRange& range, bool wholePages, std::string& html,
                      bool keepLinks) override;
  // The hits in global positions.
  TOccurrenceList* GetHits() override { return hits_.get(); }
  void SetHits(const TOccurrenceList* list) override;
  void SetHighlightColors(std::span<const TColor> colors) override;
  void SetSearchWords(const std::string& text) override;
  std::string GetSearchTermHiLiteOff() override;
  std::string GetSearchTermHiLiteOn() override;
  void SetSearchTermHiLiteOff(const std::string& s) override;
  void SetSearchTermHiLiteOn(const std::string& s) override;
  bool GetRedLetters() override;
  void SetRedLetters(bool value) override;
  bool GetParagraphMode() override;
  void SetParagraphMode(bool value) override;
  bool GetShowStrongs() override;
  void SetShowStrongs(bool value) override;
  std::string GetBaseURL() override;
  bool GetAbsoluteStyleLinks() override;
  void SetAbsoluteStyleLinks(bool value) override;
  std::int32_t GetStrongsCount() override;
  bool FindStrongsPositions(const std::string& number,
                            std::vector<std::int32_t>& positions) override;
  void GetStrongsAt(std::int32_t position, TStrongsSectionArray& records) override;
  std::shared_ptr<ITOCReader> GetTOCReader() override { return toc_; }
  std::shared_ptr<IToursReader> GetToursReader() override { return tours_; }
  bool IsMapPointer(const void*) override { return false; }
  std::shared_ptr<IMainTopics> GetMainTopics() override;
  std::int32_t LookupName(const std::string& name) override;

  // ISetReader, in slot order.
  std::int32_t VolumeOfBook(TBookID id) override { return volumes_->VolumeOfBook(id); }
  TBookID BookOfPosition(std::int32_t position) override;
  std::int32_t GlobalPositionOf(std::int32_t volume, std::int32_t local) override;
  bool IsPositionInVolume(std::int32_t volume, std::int32_t local) override;
  std::int32_t LocalPosition(std::int32_t position) override;
  std::int32_t VolumeFirstRef(std::int32_t volume) override;
  std::int32_t TOCItemToVolume(std::int32_t& index) override;
  void BuildVolumeText(std::int32_t volume, TOccurrenceList& list, std::string& html) override;

  // Not slots of the interfaces.
  // The location label of a global position range (both in one volume), as a book gives it.
  TSRLinkInfo GetLocationInfo(std::int32_t position, std::int32_t endPosition);
  // The complete HTML page of a global page.
  std::string GetPage(std::int32_t page, const std::string& bodyAttributes,
                      const std::string& extraHead);
  TSetVolumeMgr& Volumes() { return *volumes_; }

 private:
  // Volume v's reader with the set's hits that lie in it, in local positions, as the state's.
  TBookReader& VolumeWithHits(std::int32_t v);
  TScrollResult GlobalScroll(TScrollResult result, std::int32_t volume) const;

  std::string fileName_;
  std::shared_ptr<IFileOpener> opener_;
  std::shared_ptr<IBookReaderState> state_;
  std::shared_ptr<TSetVolumeMgr> volumes_;
  std::shared_ptr<ITOCReader> toc_;
  std::shared_ptr<IToursReader> tours_;
  std::shared_ptr<IMainTopics> topics_;
  std::unique_ptr<TOccurrenceList> hits_;
  std::int32_t hitsVolume_ = -2;  // the volume whose hits the state holds; -2: none handed out
  std::int32_t currentVolume_ = 0;
};

// The topic list of a set: every volume's topics (or the topic items of the set's contents) with
// global positions, and the volumes' topic groups merged by name. Names are owned copies, valid
// for the life of this object whatever happens to the volumes.
class TSetMainTopics : public TMainTopics {
 public:
  TSetMainTopics(std::shared_ptr<TSetVolumeMgr> volumes, std::shared_ptr<ITOCReader> toc,
                 bool isUtf8, TBookID bookID);

  void Load() override;
  std::int32_t GetGroupCount() override;
  std::string GetGroupName(std::int32_t group) override;
  // The merged groups have no topic range of their own: {-1, -1}.
  TTopicRange GetGroupRange(std::int32_t group) override;

 protected:
  std::int32_t PageOfPosition(std::int32_t position) override;

 private:
  struct TSetSyncWordGroup {
    std::string Name;
    std::int32_t FirstVolume = 0;
    std::int32_t LastVolume = 0;
  };
  void BuildTopicGroups();
  std::string_view Keep(std::string_view name);

  std::shared_ptr<TSetVolumeMgr> volumes_;
  std::shared_ptr<ITOCReader> toc_;
  std::vector<TSetSyncWordGroup> groups_;
  std::deque<std::string> names_;  // the topic names the list points at
};

}  // namespace vm
