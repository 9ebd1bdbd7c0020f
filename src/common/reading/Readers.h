// TBookReader: IBookReader over one compiled book (".dat" and ".map" beside its package), on the
// abstract base THaldenReader that every reader of this program shares.
//
//   auto reader = std::make_shared<TBookReader>();
//   reader->Open(dir + "/Bible.hbp", GetFileOpener(), {0, 0});   // identifier from the book
//   std::string html = reader->GetPage(reader->PageOfPosition(1234), "", "");
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/bookfiles/BlockCache.h"
#include "common/bookfiles/BookFormat.h"
#include "common/bookfiles/ParseUtils.h"
#include "common/reading/BookLookups.h"
#include "common/reading/DateBooks.h"
#include "common/reading/MainTopics.h"
#include "common/reading/PageAssembly.h"
#include "common/reading/ReaderIntf.h"
#include "common/reading/ReaderState.h"
#include "common/reading/TocReaders.h"
#include "common/reading/Tours.h"
#include "common/util/StrUtils.h"

namespace vm {

// A place of a book: the book's own identifier halves and a value (a position or reference).
struct TBookLocation {
  std::int32_t PublisherID = -1;
  std::int32_t BookNumber = -1;
  std::int32_t Value = 0;
  friend bool operator==(const TBookLocation&, const TBookLocation&) = default;
};

// The base of every reader: the file name, the hits and the search-word storage, and the
// operations each reader provides. Virtual operations are declared in slot order.
class THaldenReader {
 public:
  THaldenReader() = default;
  // The subclass closes its files in its own destructor (a base destructor cannot reach the
  // subclass's Close); this frees the hits and the word list.
  virtual ~THaldenReader() = default;
  THaldenReader(const THaldenReader&) = delete;
  THaldenReader& operator=(const THaldenReader&) = delete;

  // 0. Keeps a copy of List when it has entries, else clears the hits.
  virtual void SetHits(const TOccurrenceList* list);
  // 1. The book's name (see TBookReader).
  virtual std::string GetBookName() = 0;
  // 2-5. The texts written after and before each highlighted hit word.
  virtual std::string GetSearchTermHiLiteOff();
  virtual std::string GetSearchTermHiLiteOn();
  virtual void SetSearchTermHiLiteOff(const std::string& s);
  virtual void SetSearchTermHiLiteOn(const std::string& s);
  // 6. The book's text is UTF-8; false here.
  virtual bool IsUtf8();
  // 7-8. See IBookReader.
  virtual void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
                    TBookID bookID) = 0;
  virtual void Close() = 0;
  // 9. The head of Page up to its body tag's ">\r\n", the reader's head material included.
  virtual void BuildPageHead(std::int32_t page, const std::string& extraHead, std::string& html,
                             const std::string& bodyAttributes) = 0;
  // 10-11. See IBookReader.
  virtual void BuildText(TOccurrenceList& list, bool wholePages, std::string& html,
                         bool keepLinks) = 0;
  virtual void GetRangeTextEx(const TBibleRange& range, bool wholePages, std::string& html,
                              bool keepLinks) = 0;
  // 12. The (HTML) label of the place Position to EndPosition belongs to.
  virtual std::string GetLocationLabel(std::int32_t position, std::int32_t endPosition) = 0;
  // 13. The search word list, one word per line of Text (created on first use).
  virtual void SetSearchWords(const std::string& text);
  // 14-19. The file name, a place of this book, the book information record's type and the
  // halves of its identifier, and the identifier chosen at open.
  virtual std::string GetFileName() = 0;
  virtual TBookLocation MakeBookLocation(std::int32_t value) = 0;
  virtual std::uint8_t GetBookType() = 0;
  virtual TBookID GetBookID() = 0;
  virtual std::int32_t GetBookNumber() = 0;
  virtual std::int32_t GetPublisherID() = 0;

  // The current hits of the base storage (nullptr when none).
  TOccurrenceList* Hits() { return Base.GetHits(); }

 protected:
  std::string FileName;

 private:
  // The base storage of the hits, the two highlight texts and the word list.
  TBookReaderState Base;
};

// The reader of one book. Creation makes the block cache, the contents and tours readers and the
// word scanner, and takes the given state or makes its own. All lookups require an open reader.
class TBookReader : public THaldenReader, public IBookReader, private IBlockSource {
 public:
  // A state shared with other readers (display options and hits), or none for an own one.
  explicit TBookReader(std::shared_ptr<IBookReaderState> state = nullptr);
  ~TBookReader() override;
  TBookReader(const TBookReader&) = delete;
  TBookReader& operator=(const TBookReader&) = delete;

  // IBookReader, in slot order.
  void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
            TBookID bookID) override;
  void Close() override;
  bool IsUtf8() override;
  std::uint32_t GetWordScanOptions(std::uint8_t first) override;
  std::uint8_t GetBookType() override;
  TBookID GetBookID() override { return bookID_; }
  std::string GetFileName() override { return FileName; }
  std::int32_t GetBlockCount() override;  // also the cache's block source
  std::int32_t PageOfPosition(std::int32_t position) override;
  std::int32_t HeadOfPage(std::int32_t page) override;
  std::int32_t FirstPositionOfPage(std::int32_t page) override;
  std::int32_t LastPositionOfPage(std::int32_t page) override;
  std::int32_t GetPageSize(std::int32_t page, const std::string& extraHead,
                           const std::string& bodyAttributes) override;
  std::int32_t GetPage(std::int32_t page, std::span<char> buffer, const std::string& bodyAttributes,
                       const std::string& extraHead) override;
  std::string GetPositionAnchorName(std::int32_t position) override;
  bool MovePages(std::int32_t& page, std::int32_t count) override;
  bool FindPosition(TVerseRef reference, std::int32_t& position) override;
  bool GetRangesPositions(const TBibleRanges& ranges, std::vector<std::int32_t>& positions,
                          bool stopAtFirst) override;
  bool HasTextForRanges(const TBibleRanges& ranges) override;
  TVerseRef GetVerseReference(std::int32_t ignored, std::int32_t verseIndex) override;
  std::int32_t GetVerseIndex(std::int32_t position) override;
  void GetLocation(std::int32_t& position, bool advance, TBibleRange& range) override;
  std::int32_t FindNearestPosition(TVerseRef reference) override;
  bool NormalizeReference(TVerseRef& reference) override;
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
  void BuildText(TOccurrenceList& list, bool wholePages, std::string& html,
                 bool keepLinks) override;
  void GetRangeTextEx(const TBibleRange& range, bool wholePages, std::string& html,
                      bool keepLinks) override;
  TOccurrenceList* GetHits() override { return Hits(); }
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
  std::string GetBaseURL() override { return baseURL_; }
  bool GetAbsoluteStyleLinks() override { return absoluteStyleLinks_; }
  void SetAbsoluteStyleLinks(bool value) override;
  std::int32_t GetStrongsCount() override;
  bool FindStrongsPositions(const std::string& number,
                            std::vector<std::int32_t>& positions) override;
  void GetStrongsAt(std::int32_t position, TStrongsSectionArray& records) override;
  std::shared_ptr<ITOCReader> GetTOCReader() override { return contents_; }
  std::shared_ptr<IToursReader> GetToursReader() override { return tours_; }
  bool IsMapPointer(const void* p) override;
  std::shared_ptr<IMainTopics> GetMainTopics() override;
  std::int32_t LookupName(const std::string& name) override;

  // THaldenReader's own slots.
  // The file name without its folder and without everything from its first "." on.
  std::string GetBookName() override;
  void BuildPageHead(std::int32_t page, const std::string& extraHead, std::string& html,
                     const std::string& bodyAttributes) override;
  std::string GetLocationLabel(std::int32_t position, std::int32_t endPosition) override;
  // {GetPublisherID, GetBookNumber, Value}.
  TBookLocation MakeBookLocation(std::int32_t value) override;
  // The two halves of the book information record's identifier (not the one chosen at open).
  std::int32_t GetBookNumber() override { return DatFile().BookID().BookNumber; }
  std::int32_t GetPublisherID() override { return DatFile().BookID().PublisherID; }

  // Not slots of the interface.
  // The complete HTML page of Page, exact whatever GetPageSize estimated.
  std::string GetPage(std::int32_t page, const std::string& bodyAttributes,
                      const std::string& extraHead);
  // The short and the full label of GetLocationLabel.
  TSRLinkInfo GetLocationInfo(std::int32_t position, std::int32_t endPosition);
  // The shared display state.
  const std::shared_ptr<IBookReaderState>& State() const { return state_; }
  // The file:// address of the note picture used by page assembly (see NoteImageURL).
  void SetNoteImageURL(std::string url);

  // For the reader's own subsystems (page assembly, table of contents, tours, dates).
  bool IsOpen() const { return map_.has_value(); }
  // The open book's files; assert "Assertion failure" when closed.
  const TDatFile& DatFile() const;
  const TMapFile& MapFile() const;
  // Block i's bytes, straight from the view or inflated through the cache (valid until the next
  // ReadBlock of another block). Asserts when i is not below the block count.
  std::string_view ReadBlock(std::int32_t i);
  TBlockCache& BlockCache() { return cache_; }
  // The contents (section 1) and tours (section 7) readers, re-pointed at every open.
  const std::shared_ptr<TTOCReader>& Contents() const { return contents_; }
  const std::shared_ptr<TToursReader>& Tours() const { return tours_; }
  // The dates of section 6 (none while closed).
  const TDateList& Dates() const { return dates_; }
  // The word scanner with the switches derived for the open book (configured on first use).
  TWordScanner& WordScanner();
  const std::shared_ptr<IFileOpener>& Opener() const { return opener_; }
  // The base tag of the folder of the file name: its file:// address
  // ("<base href=\"file:///books/\">\r\n", empty without a folder).
  const std::string& BaseTag() const { return baseTag_; }

 private:
  // IBlockSource
  TStoredBlock GetStoredBlock(std::int32_t i) override;
  const TBookLookups& Lookups() const;
  TPageAssembler& Pages();
  void RequireOpen() const;
  void RequireBible() const;
  // Derives the scanner's switches once per open.
  void ConfigureScanner();
  TPageSettings PageSettings() const;

  std::shared_ptr<IFileOpener> opener_;
  TBookID bookID_;
  TBookID openedWithID_;
  bool everOpened_ = false;
  std::string datPath_, mapPath_;
  std::unique_ptr<TMemoryMappedObject> datView_, mapView_;
  std::uint32_t mapFileSize_ = 0;
  std::optional<TDatFile> dat_;
  std::optional<TMapFile> map_;
  std::optional<TBookLookups> lookups_;
  std::string baseURL_, baseTag_, styleLinkPrefix_, noteImageURL_;
  bool absoluteStyleLinks_ = false;
  TBlockCache cache_;
  std::shared_ptr<TTOCReader> contents_ = std::make_shared<TTOCReader>();
  std::shared_ptr<TToursReader> tours_ = std::make_shared<TToursReader>();
  std::shared_ptr<TMainTopics> topics_;
  TDateList dates_;
  TWordScanner scanner_;
  bool scannerConfigured_ = false;
  std::shared_ptr<IBookReaderState> state_;
  std::optional<TPageAssembler> pages_;
};

// `FileName` with its extension (from the last "." of the last path component) replaced by ext.
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);

// The text of Position in a page block: from the end of its anchor up to the next position's
// anchor or the block's end; empty when its anchor is not in the block.
std::string_view PositionText(std::string_view block, std::int32_t position);

}  // namespace vm
