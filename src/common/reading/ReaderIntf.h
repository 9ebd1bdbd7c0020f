// The reader contract that single books and sets both fulfil: IBookReader and the companions it
// hands out (ITOCReader and IToursReader in TocReaders.h, IMainTopics in MainTopics.h,
// IBookReaderState in ReaderState.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/reading/BookLookups.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/reading/MainTopics.h"
#include "common/reading/ReaderState.h"
#include "common/reading/TocReaders.h"
#include "common/scripture/BibleUtils.h"
#include "common/bookfiles/ReadIdx.h"
#include "common/util/BookTypes.h"
#include "common/util/GlobalTypes.h"

namespace vm {

// The date types of date-indexed books (DateBooks.h).
struct TDateItem;
struct TDateItemComplete;
using TDateItemArray = std::vector<TDateItem>;

// Operations are declared in slot order. The operations that read the book require an open
// reader (asserting "Assertion failure" otherwise); the hits and display state do not. Absence
// is -1, 0, false or empty, never an exception.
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
  // 3. The word scanner's switches packed one per byte, low byte first (IsBible, ApostropheRule,
  // EntityWords, NewWordRule), with the first byte replaced by First. May consult the word index.
  virtual std::uint32_t GetWordScanOptions(std::uint8_t first) = 0;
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
  // 12. The buffer size GetPage is usually given, NUL included: an estimate, a page can need more.
  virtual std::int32_t GetPageSize(std::int32_t page, const std::string& extraHead,
                                   const std::string& bodyAttributes) = 0;
  // 13. Writes the complete HTML page of Page and a NUL into Buffer and returns the length
  // without the NUL; when Buffer is too small writes nothing and returns -(length + 1).
  // BodyAttributes is not used.
  virtual std::int32_t GetPage(std::int32_t page, std::span<char> buffer,
                               const std::string& bodyAttributes, const std::string& extraHead) = 0;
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
  // 27. Appends the middle of HeadBlock's page head (base tag, layout link, hide style, head
  // part 2); returns the number of bytes appended.
  virtual std::int32_t WriteHeadMiddle(std::int32_t headBlock, TFastAppendString& dest) = 0;
  // 28. Appends the body of Page (hits marked when all of them lie on it); returns its length.
  virtual std::int32_t WritePageBody(std::int32_t page, TFastAppendString& dest) = 0;
  // 29. The day whose readings hold Position and the reading it lies in; false without dates.
  virtual bool GetDateItemAt(std::int32_t position, TDateItemComplete& item) = 0;
  // 30. Number of date records.
  virtual std::int32_t GetDateCount() = 0;
  // 31. The position of a date record's first reading; -1 when it has none.
  virtual std::int32_t GetDatePosition(const std::uint8_t* dateRecord) = 0;
  // 32. The record of {Month, Day} in Group (the next later day when absent); null without dates.
  virtual const std::uint8_t* FindDate(std::uint8_t month, std::uint8_t day,
                                       std::int32_t group) = 0;
  // 33. The address of date record Index (asserted 0 <= Index < count).
  virtual const std::uint8_t* GetDateRecord(std::int32_t index) = 0;
  // 34. The record's readings in order; returns their number.
  virtual std::int32_t GetDateItems(const std::uint8_t* dateRecord, TDateItemArray& items) = 0;
  // 35. The record's group; 0 when the book has no group table.
  virtual std::int32_t GetDateGroup(const std::uint8_t* dateRecord) = 0;
  // 36. GetRangeTextEx(Range, false, Html, true).
  virtual void GetRangeText(const TBibleRange& range, std::string& html) = 0;
  // 37. The text of every location overlapping Range, each after the book anchor.
  virtual void GetRangeTextWithIDs(const TBibleRange& range, std::string& html) = 0;
  // 38. The text between the occurrences of List, hits, highlights and notes marked; WholePages:
  // the whole page holding all of them. May set List.ContextMismatch.
  virtual void BuildText(TOccurrenceList& list, bool wholePages, std::string& html,
                         bool keepLinks) = 0;
  // 39. The text of a scripture range (empty when its start is not in the book).
  virtual void GetRangeTextEx(const TBibleRange& range, bool wholePages, std::string& html,
                              bool keepLinks) = 0;
  // 40. The current hits, owned by the reader; nullptr when there are none.
  virtual TOccurrenceList* GetHits() = 0;
  // 41. Copies List into the reader and the state; none or an empty list clears both.
  virtual void SetHits(const TOccurrenceList* list) = 0;
  // 42. The state's highlight colour strings, one "#rrggbb" per colour.
  virtual void SetHighlightColors(std::span<const TColor> colors) = 0;
  // 43. The state's search word list, one word per line of Text.
  virtual void SetSearchWords(const std::string& text) = 0;
  // 44-47. The state's texts written after and before each highlighted hit word.
  virtual std::string GetSearchTermHiLiteOff() = 0;
  virtual std::string GetSearchTermHiLiteOn() = 0;
  virtual void SetSearchTermHiLiteOff(const std::string& s) = 0;
  virtual void SetSearchTermHiLiteOn(const std::string& s) = 0;
  // 48-49. State: the words of Jesus in their own colour.
  virtual bool GetRedLetters() = 0;
  virtual void SetRedLetters(bool value) = 0;
  // 50-51. State: paragraph layout (else verse per line).
  virtual bool GetParagraphMode() = 0;
  virtual void SetParagraphMode(bool value) = 0;
  // 52-53. State: Strong's numbers shown.
  virtual bool GetShowStrongs() = 0;
  virtual void SetShowStrongs(bool value) = 0;
  // 54. The folder of the file name with its trailing separator.
  virtual std::string GetBaseURL() = 0;
  // 55-56. Whether the head blocks' stylesheet links are made absolute.
  virtual bool GetAbsoluteStyleLinks() = 0;
  virtual void SetAbsoluteStyleLinks(bool value) = 0;
  // 57. Record count of the Strong's section, 0 when absent.
  virtual std::int32_t GetStrongsCount() = 0;
  // 58. Appends the positions of a Strong's number ("H430", "G3056a"); true when not empty.
  virtual bool FindStrongsPositions(const std::string& number,
                                    std::vector<std::int32_t>& positions) = 0;
  // 59. The Strong's records at Position.
  virtual void GetStrongsAt(std::int32_t position, TStrongsSectionArray& records) = 0;
  // 60. The table of contents; valid while the book stays open (re-pointed at every open).
  virtual std::shared_ptr<ITOCReader> GetTOCReader() = 0;
  // 61. The tours; valid while the book stays open.
  virtual std::shared_ptr<IToursReader> GetToursReader() = 0;
  // 62. P lies within the ".map" view (both ends included).
  virtual bool IsMapPointer(const void* p) = 0;
  // 63. The main topics, created on the first request and kept (re-pointed at every open).
  virtual std::shared_ptr<IMainTopics> GetMainTopics() = 0;
  // 64. The value of a name of the name index, -1 when absent.
  virtual std::int32_t LookupName(const std::string& name) = 0;
};

}  // namespace vm
