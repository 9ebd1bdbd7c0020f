/*
 * Reads the day records of a date-indexed book in place and builds the label shown for a position
 * in a book. The TDateList constructor checks the record table and locates the optional group
 * table; later calls rely on those bounds, while readings are checked as they are walked. Records
 * are handed out as addresses into the file's bytes, and methods that take one back verify it
 * through IndexOf. FindDate searches by calendar day and GetDateItemAt by position, both by
 * bisection over sorted records. GetLocationLabel combines the latter with the reader's locations
 * and the contents titles, depending on the book type.
 */
#include "common/reading/DateBooks.h"

#include "common/util/Assertions.h"

namespace vm {

namespace {
// Month, day and reading count take one byte each, followed by a 4-byte offset to the readings.
constexpr std::size_t kDateRecordSize = 7;
}

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int CompareDates(std::uint8_t month1, std::uint8_t day1, std::uint8_t month2, std::uint8_t day2) {
  if (month1 != month2) return month1 < month2 ? -1 : 1;
  if (day1 != day2) return day1 < day2 ? -1 : 1;
  return 0;
}

std::string FormatDateText(std::uint8_t month, std::uint8_t day, std::string_view title) {
  // A month outside 1-12 leaves the name empty but keeps the separating space, so month 0, day 12
  // gives " 12".
  std::string text = month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
  text += " " + std::to_string(day);
  if (!title.empty()) {
    text += ' ';
    text += title;
  }
  return text;
}

TDateList::TDateList(const TMapFile& map, TCompilerVersion version) : bytes_(&map.Bytes()) {
  std::uint64_t sec6 = map.SectionOffset(6);
  std::uint32_t count = bytes_->U32(sec6, "the date list is truncated");
  // The cap keeps the count within int32, and the 64-bit product keeps the size check from
  // wrapping.
  if (count > 0x7FFFFFF || !bytes_->Contains(sec6 + 4, kDateRecordSize * std::uint64_t(count)))
    bytes_->Damaged("the date list is truncated");
  records_ = sec6 + 4;
  count_ = static_cast<std::int32_t>(count);
  // An empty list has no last record from which to find the group table, so it is left without
  // groups.
  if (count_ > 0 && !version.OlderThan(TCompilerVersion::Make(3, 7, 0, 0))) {
    // One int16 per record, directly after the readings of the last record.
    groups_ = ItemsEnd(count_ - 1);
    // Checking the whole table once lets GroupAt read entries without a check of its own.
    bytes_->Require(groups_, 2 * std::uint64_t(count_), "the date groups are truncated");
    hasGroups_ = true;
  }
}

const std::uint8_t* TDateList::GetDateRecord(std::int32_t index) const {
  VM_ASSERT(index >= 0 && index < count_, "Assertion failure");
  return bytes_->Data() + records_ + kDateRecordSize * std::size_t(index);
}

std::int32_t TDateList::IndexOf(const std::uint8_t* record) const {
  VM_ASSERT(count_ > 0 && record >= GetDateRecord(0), "Assertion failure");
  // An address is valid only on a record boundary: 21 bytes past record 0 is record 3, while 22
  // asserts.
  std::size_t offset = static_cast<std::size_t>(record - GetDateRecord(0));
  VM_ASSERT(offset % kDateRecordSize == 0 && offset / kDateRecordSize < std::size_t(count_),
            "Assertion failure");
  return static_cast<std::int32_t>(offset / kDateRecordSize);
}

const std::uint8_t* TDateList::RecordAt(const std::uint8_t* record) const {
  // Called only for its assertions; the index is not needed.
  IndexOf(record);
  return record;
}

std::uint64_t TDateList::ItemsEnd(std::int32_t index) const {
  const std::uint8_t* r = GetDateRecord(index);
  // Reading offsets count from record 0, not from the start of the file. Each reading is a 4-byte
  // position and a zero-terminated title, so one titled "Ps 1" takes 4 + 4 + 1 = 9 bytes. The size
  // of a reading is known only by walking it.
  std::uint64_t at = records_ + LoadU32(r + 3);
  for (int i = 0; i < r[2]; ++i) {
    bytes_->Require(at, 4, "a reading lies outside the file");
    at += 4 + bytes_->CString(at + 4, "a reading title").size() + 1;
  }
  return at;
}

std::int32_t TDateList::GetDatePosition(const std::uint8_t* record) const {
  const std::uint8_t* r = RecordAt(record);
  if (r[2] == 0) return -1;
  return static_cast<std::int32_t>(
      bytes_->U32(records_ + LoadU32(r + 3), "a reading lies outside the file"));
}

std::int32_t TDateList::GetDateItems(const std::uint8_t* record, TDateItemArray& items) const {
  const std::uint8_t* r = RecordAt(record);
  items.clear();
  std::uint64_t at = records_ + LoadU32(r + 3);
  for (int i = 0; i < r[2]; ++i) {
    TDateItem item;
    item.Position = static_cast<std::int32_t>(bytes_->U32(at, "a reading lies outside the file"));
    std::string_view title = bytes_->CString(at + 4, "a reading title");
    item.Title = std::string(title);
    at += 4 + title.size() + 1;
    items.push_back(std::move(item));
  }
  return static_cast<std::int32_t>(items.size());
}

std::int32_t TDateList::GroupAt(std::int32_t index) const {
  // Going through int16 keeps the sign, so negative group numbers compare correctly. Call this
  // only when hasGroups_ is set and the index is in range.
  return static_cast<std::int16_t>(LoadU16(bytes_->Data() + groups_ + 2 * std::size_t(index)));
}

std::int32_t TDateList::GetDateGroup(const std::uint8_t* record) const {
  // The index is computed even without a group table, so a foreign address asserts in either case.
  std::int32_t index = IndexOf(record);
  return hasGroups_ ? GroupAt(index) : 0;
}

const std::uint8_t* TDateList::FindDate(std::uint8_t month, std::uint8_t day,
                                        std::int32_t group) const {
  if (count_ == 0) return nullptr;
  std::int32_t lo = 0, hi = count_;
  if (hasGroups_) {
    // The run of the group's records (the table is sorted); the whole list when it has none.
    std::int32_t a = 0, b = count_;
    while (a < b) {
      std::int32_t mid = a + (b - a) / 2;
      if (GroupAt(mid) < group)
        a = mid + 1;
      else
        b = mid;
    }
    if (a < count_ && GroupAt(a) == group) {
      // lo and hi bracket the group's run, which holds at least one record because a matched. The
      // later read of record lo and the hi - 1 fallback rely on that.
      lo = hi = a;
      while (hi < count_ && GroupAt(hi) == group) ++hi;
    }
  }
  if (GetDateRecord(lo)[0] == 0) month = 0;  // a plan counted in days
  std::int32_t a = lo, b = hi;
  while (a < b) {
    std::int32_t mid = a + (b - a) / 2;
    const std::uint8_t* r = GetDateRecord(mid);
    if (CompareDates(r[0], r[1], month, day) < 0)
      a = mid + 1;
    else
      b = mid;
  }
  // a is the first day not before the one asked for. With Jan 1, Jan 5 and Jan 9, Jan 6 gives Jan
  // 9, and Feb 1 also gives Jan 9, since the search does not wrap to the start.
  return GetDateRecord(a < hi ? a : hi - 1);
}

bool TDateList::GetDateItemAt(std::int32_t position, TDateItemComplete& item) const {
  item = {};
  if (count_ == 0) return false;
  // The last of records 1.. whose first reading is not after Position; record 0 otherwise.
  std::int32_t a = 1, b = count_;
  while (a < b) {
    std::int32_t mid = a + (b - a) / 2;
    // A record without readings reports -1 and so counts as not after any non-negative position.
    // Starting a at 1 makes a - 1 a valid index even when no later record qualifies.
    if (GetDatePosition(GetDateRecord(mid)) <= position)
      a = mid + 1;
    else
      b = mid;
  }
  item.Record = GetDateRecord(a - 1);
  TDateItemArray items;
  GetDateItems(item.Record, items);
  // The first reading is the default for positions before it; the loop then keeps the last one
  // that has started. With readings at 100 and 140, position 120 gives the first and 150 the
  // second.
  if (!items.empty()) item.Item = items.front();
  for (const TDateItem& i : items)
    if (i.Position <= position) item.Item = i;
  return true;
}

TSRLinkInfo GetLocationLabel(IBookReader& reader, ITOCReader& contents, const TDateList& dates,
                             std::int32_t position, std::int32_t endPosition) {
  TSRLinkInfo info;
  std::uint8_t type = reader.GetBookType();
  std::int32_t item = contents.FindItemByPosition(position, true);

  if (type == btBible || type == btCommentary) {
    // GetLocation moves the position it is given, so it works on a copy.
    std::int32_t p = position;
    TBibleRange location;
    reader.GetLocation(p, false, location);
    TVerseRef start = location.StartRef;
    if (RefBook(start) >= 1 && RefBook(start) <= kBookCount) {
      // Only a range location of EndPosition extends the label; a single verse shows the start.
      TVerseRef end = 0;
      if (endPosition >= 0) {
        std::int32_t e = endPosition;
        TBibleRange last;
        reader.GetLocation(e, false, last);
        if (RefBook(last.EndRef) >= 1 && RefBook(last.EndRef) <= kBookCount) end = last.EndRef;
      }
      info.Label = "<b>" + FormatVerseRange({start, end}, bnsShort) + "</b>";
      info.ShortLabel = FormatVerseRef(start, bnsShort);
    }
  }

  if (type == btDateIndexed) {
    if (!info.Label.empty()) info.Label += "<br>";
    TDateItemComplete day;
    if (dates.GetDateItemAt(position, day)) {
      info.Label += FormatDateText(dates.Month(day.Record), dates.Day(day.Record),
                                   DecodeTitle(day.Item.Title, reader.IsUtf8()));
      info.ShortLabel =
          std::to_string(dates.Month(day.Record)) + "/" + std::to_string(dates.Day(day.Record));
    } else if (item >= 0) {
      // Without date records, the contents title serves as both the short and the full label.
      info.ShortLabel = contents.GetTitle(item);
      info.Label += info.ShortLabel;
    }
    return info;
  }
  // The comparison depends on the order of the type values: btUnstructured and those after it get
  // no contents title. A Bible or commentary without a contents item keeps the scripture label
  // built above.
  if (type == btAtlas || type >= btUnstructured || item < 0) return info;

  if (!info.Label.empty()) info.Label += "<br>";
  std::string title = contents.GetTitle(item);
  // Bibles and commentaries already show the reference, so they add just the title; other books
  // spell out the whole contents path.
  info.Label += (type == btBible || type == btCommentary) ? title : contents.GetPath(item, " - ");
  // A scripture reference set earlier remains the short label; the title only fills an empty one.
  if (info.ShortLabel.empty()) info.ShortLabel = title;
  return info;
}

}  // namespace vm
