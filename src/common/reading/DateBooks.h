// Date-indexed books (devotionals, reading plans): the days of .map section 6 with the readings
// that start on them, and the location label that names the place a position belongs to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookfiles/BookFormat.h"
#include "common/reading/ReaderIntf.h"
#include "common/reading/TocReaders.h"

namespace vm {

// A reading: its position and title (bytes in the book's encoding).
struct TDateItem {
  std::int32_t Position = -1;
  std::string Title;
  friend bool operator==(const TDateItem&, const TDateItem&) = default;
};
using TDateItemArray = std::vector<TDateItem>;

// A reading together with the 7-byte date record {Month; Day; ItemCount; ItemsOffset} it is in.
struct TDateItemComplete {
  const std::uint8_t* Record = nullptr;
  TDateItem Item;
};

// A location label: a short form and the full (HTML) form.
struct TSRLinkInfo {
  std::string ShortLabel;
  std::string Label;
};

// "Jan" .. "Dec" (index Month - 1).
extern const char* const kMonthNames[12];
// By Month, then by Day: negative, 0 or positive.
int CompareDates(std::uint8_t month1, std::uint8_t day1, std::uint8_t month2, std::uint8_t day2);
// "Jan 15", or "Jan 15 Title" when a title is given. A month outside 1-12 has no name.
std::string FormatDateText(std::uint8_t month, std::uint8_t day, std::string_view title = {});

// The date records of one book, read in place. Record addresses are those GetDateRecord hands out;
// any other address asserts "Assertion failure". Damaged data raises EBookReadError.
class TDateList {
 public:
  // A book without dates.
  TDateList() = default;
  // Section 6 of map; the group table is read for books compiled by 3.7.0.0 or newer.
  TDateList(const TMapFile& map, TCompilerVersion version);

  std::int32_t GetDateCount() const { return count_; }
  // The address of record I (asserted 0 <= I < count).
  const std::uint8_t* GetDateRecord(std::int32_t index) const;
  // Month, Day and ItemCount of a record.
  std::uint8_t Month(const std::uint8_t* record) const { return RecordAt(record)[0]; }
  std::uint8_t Day(const std::uint8_t* record) const { return RecordAt(record)[1]; }
  // The position of the record's first reading; -1 when it has none.
  std::int32_t GetDatePosition(const std::uint8_t* record) const;
  // The record's readings in order; returns their number.
  std::int32_t GetDateItems(const std::uint8_t* record, TDateItemArray& items) const;
  // The record's group; 0 when the book has no group table.
  std::int32_t GetDateGroup(const std::uint8_t* record) const;
  bool HasGroups() const { return hasGroups_; }
  // The record of {Month, Day} within Group's records (all records when the group has none):
  // the next later day when that day is absent, the range's last record when all are earlier.
  // A plan counted in days (Month 0) is searched by Day alone. Null when there are no dates.
  const std::uint8_t* FindDate(std::uint8_t month, std::uint8_t day, std::int32_t group) const;
  // The day whose readings hold Position and the reading it lies in; false without dates.
  bool GetDateItemAt(std::int32_t position, TDateItemComplete& item) const;

 private:
  const std::uint8_t* RecordAt(const std::uint8_t* record) const;
  std::int32_t IndexOf(const std::uint8_t* record) const;
  std::int32_t GroupAt(std::int32_t index) const;
  // The file offset just past the record's readings.
  std::uint64_t ItemsEnd(std::int32_t index) const;

  const TBookBytes* bytes_ = nullptr;
  std::uint64_t records_ = 0;  // file offset of record 0
  std::int32_t count_ = 0;
  bool hasGroups_ = false;
  std::uint64_t groups_ = 0;  // file offset of the group table
};

// The label of the place Position (to EndPosition) belongs to, by book type: a scripture range
// for Bibles and commentaries ("<b>Jn 3:16-18</b>"), the day and reading for date-indexed books
// ("Jan 15 Title", short "1/15"), else the contents title or path. Reader gives the book type,
// encoding and locations; Contents and Dates are the same book's.
TSRLinkInfo GetLocationLabel(IBookReader& reader, ITOCReader& contents, const TDateList& dates,
                             std::int32_t position, std::int32_t endPosition);

}  // namespace vm
