// The reader contract that single books and sets both fulfil.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/reading/BookLookups.h"
#include "common/reading/FileOpeners.h"
#include "common/scripture/BibleUtils.h"
#include "common/util/BookTypes.h"

namespace vm {

// Operations are declared in slot order. Slots whose operations belong to the word scanner, page
// assembly, dates, hits and display state, the table of contents, tours and topics are marked
// below where they go; they are added with those subsystems.
class IBookReader {
 public:
  virtual ~IBookReader() = default;

  // 0. Opens FileName's ".dat" and ".map" through Opener. A BookID whose BookNumber is 0 is
  // replaced by the book's own. Raises EFileAccessError, and EBookReadError (code 2 for a book
  // that needs a newer program, kBookReadDamaged for a damaged file).
  virtual void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
                    TBookID bookID) = 0;
  // 1. Releases both files; harmless when closed.
  virtual void Close() = 0;
  // 2. The book's text is UTF-8 (else Windows-1252).
  virtual bool IsUtf8() = 0;
  // 3. GetWordScanOptions: added with the word scanner.
  // 4. BookType of the book information record (a TBookType ordinal).
  virtual std::uint8_t GetBookType() = 0;
  // 5. The identifier chosen at open.
  virtual TBookID GetBookID() = 0;
  // 6. The file name given to Open.
  virtual std::string GetFileName() = 0;
  // 7. Number of blocks (head and page blocks).
  virtual std::int32_t GetBlockCount() = 0;
  // 8. The page holding Position; the block count when it lies beyond the last page.
  virtual std::int32_t PageOfPosition(std::int32_t position) = 0;
  // 9. The head block Page belongs to.
  virtual std::int32_t HeadOfPage(std::int32_t page) = 0;
  // 10-11. First and last position of Page; assert "Assertion failure" unless
  // 1 <= Page < block count.
  virtual std::int32_t FirstPositionOfPage(std::int32_t page) = 0;
  virtual std::int32_t LastPositionOfPage(std::int32_t page) = 0;
  // 12-13. GetPageSize, GetPage: added with page assembly.
  // 14. "es1234": the id of Position's anchor in page text.
  virtual std::string GetPositionAnchorName(std::int32_t position) = 0;
  // 15. Steps Page by Count pages, skipping head blocks; false when it hit either end first.
  virtual bool MovePages(std::int32_t& page, std::int32_t count) = 0;
  // 16. The position of Reference; true when it is greater than 0.
  virtual bool FindPosition(TVerseRef reference, std::int32_t& position) = 0;
  // 17. Positions of the text of Ranges, ascending; true when there is any.
  virtual bool GetRangesPositions(const TBibleRanges& ranges, std::vector<std::int32_t>& positions,
                                  bool stopAtFirst) = 0;
  // 18. Whether the book has any text for Ranges.
  virtual bool HasTextForRanges(const TBibleRanges& ranges) = 0;
  // 19. Reference of verse record VerseIndex. Bibles only: asserts
  // "GetContext() functions only good for bibles" otherwise.
  virtual TVerseRef GetVerseReference(std::int32_t ignored, std::int32_t verseIndex) = 0;
  // 20. Verse index of Position, -1 with no locations; Bibles only.
  virtual std::int32_t GetVerseIndex(std::int32_t position) = 0;
  // 21. The reference or range Position belongs to; Position moves to the location's first
  // position, or with Advance to the next location's (-1 after the last).
  virtual void GetLocation(std::int32_t& position, bool advance, TBibleRange& range) = 0;
  // 22. Position of the nearest reference the book has, -1 when that is in another book.
  virtual std::int32_t FindNearestPosition(TVerseRef reference) = 0;
  // 23. Replaces Reference by the nearest one the book has; true when it changed. Reopens a
  // closed reader with the arguments of its last Open.
  virtual bool NormalizeReference(TVerseRef& reference) = 0;
  // 24. Where a scroll step from Position leads (kind: a TScrollAmt value).
  virtual TScrollResult Scroll(std::int32_t position, int kind) = 0;
  // 25. The last position of the location that contains Position.
  virtual std::int32_t GetLocationEnd(std::int32_t position) = 0;
  // 26. The merged scripture ranges of Page.
  virtual void GetPageRanges(std::int32_t page, TBibleRanges& ranges) = 0;
  // 27-28. WriteHeadMiddle, WritePageBody: added with page assembly.
  // 29-35. Date operations: added with date-indexed books.
  // 36-39. Range texts and BuildText: added with page assembly.
  // 40-56. Hits, search words, highlighting and display state: added with the reader state.
  // 57. Record count of the Strong's section, 0 when absent.
  virtual std::int32_t GetStrongsCount() = 0;
  // 58. Appends the positions of a Strong's number ("H430", "G3056a"); true when not empty.
  virtual bool FindStrongsPositions(const std::string& number,
                                    std::vector<std::int32_t>& positions) = 0;
  // 59. The Strong's records at Position.
  virtual void GetStrongsAt(std::int32_t position, TStrongsSectionArray& records) = 0;
  // 60-61. GetTOCReader, GetToursReader: added with the table of contents and tours.
  // 62. P lies within the ".map" view (both ends included).
  virtual bool IsMapPointer(const void* p) = 0;
  // 63. GetMainTopics: added with the main topics.
  // 64. The value of a name of the name index, -1 when absent.
  virtual std::int32_t LookupName(const std::string& name) = 0;
};

}  // namespace vm
