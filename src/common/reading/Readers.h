// TBookReader: IBookReader over one compiled book (".dat" and ".map" beside its package).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/reading/BlockCache.h"
#include "common/reading/BookFormat.h"
#include "common/reading/BookLookups.h"
#include "common/reading/ReaderIntf.h"
#include "common/reading/TocReaders.h"
#include "common/reading/Tours.h"

namespace vm {

class TBookReader : public IBookReader, private IBlockSource {
 public:
  TBookReader();
  ~TBookReader() override;
  TBookReader(const TBookReader&) = delete;
  TBookReader& operator=(const TBookReader&) = delete;

  void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
            TBookID bookID) override;
  void Close() override;
  bool IsUtf8() override;
  std::uint8_t GetBookType() override;
  TBookID GetBookID() override { return bookID_; }
  std::string GetFileName() override { return fileName_; }
  std::int32_t GetBlockCount() override;  // also the cache's block source
  std::int32_t PageOfPosition(std::int32_t position) override;
  std::int32_t HeadOfPage(std::int32_t page) override;
  std::int32_t FirstPositionOfPage(std::int32_t page) override;
  std::int32_t LastPositionOfPage(std::int32_t page) override;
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
  std::int32_t GetStrongsCount() override;
  bool FindStrongsPositions(const std::string& number,
                            std::vector<std::int32_t>& positions) override;
  void GetStrongsAt(std::int32_t position, TStrongsSectionArray& records) override;
  bool IsMapPointer(const void* p) override;
  std::int32_t LookupName(const std::string& name) override;

  // The file name without its folder and without everything from its first "." on.
  std::string GetBookName() const;
  // The two halves of the book information record's identifier (not the one chosen at open).
  std::int32_t GetPublisherID() const { return DatFile().BookID().PublisherID; }
  std::int32_t GetBookNumber() const { return DatFile().BookID().BookNumber; }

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
  const std::string& DatPath() const { return datPath_; }
  const std::string& MapPath() const { return mapPath_; }
  // The folder of the file name with its trailing separator.
  const std::string& BaseURL() const { return baseURL_; }
  const std::string& StyleLinkPrefix() const { return styleLinkPrefix_; }
  bool GetAbsoluteStyleLinks() const { return absoluteStyleLinks_; }
  void SetAbsoluteStyleLinks(bool value) { absoluteStyleLinks_ = value; }

 private:
  // IBlockSource
  TStoredBlock GetStoredBlock(std::int32_t i) override;
  const TBookLookups& Lookups() const;
  void RequireBible() const;

  std::string fileName_;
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
  std::string baseURL_, baseTag_, styleLinkPrefix_;
  bool absoluteStyleLinks_ = false;
  TBlockCache cache_;
  std::shared_ptr<TTOCReader> contents_ = std::make_shared<TTOCReader>();
  std::shared_ptr<TToursReader> tours_ = std::make_shared<TToursReader>();
};

// `FileName` with its extension (from the last "." of the last path component) replaced by ext.
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);

}  // namespace vm
