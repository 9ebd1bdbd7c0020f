// The table of contents of a book (.map section 1) and the interfaces of contents lists and
// tours. A contents list is read in place: a count, 14-byte items in document order, a
// title-sorted index, a string pool and a group table (docs/book-format.md).
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookfiles/BookFormat.h"
#include "common/util/BookTypes.h"

namespace vm {

// The Parent value of a top-level item; -1 stands for it too where an item index is asked for.
inline constexpr std::int32_t kTopLevel = 65535;

// Tour numbers 0..255; an empty set switches the tour filter off.
using TTourSet = std::bitset<256>;

// One item of a contents list. Titles are bytes in the book's encoding.
struct TTOCItem {
  std::int32_t Position = 0;
  std::int32_t Parent = kTopLevel;
  std::uint16_t LevelFlags = 0;  // Level in the low byte, Flags (bit 0: a topic) in the high byte
  std::string SecondText;
  std::string Title;
  std::uint8_t Level() const { return LevelFlags & 0xFF; }
  std::uint8_t Flags() const { return LevelFlags >> 8; }
};

// A group of a contents list: its name (bytes inside the ".map" view) and item range.
struct TTOCGroup {
  std::string_view Name;
  std::int32_t FirstItem = 0;
  std::int32_t LastItem = 0;
};

// A stop of a tour: the title inside the ".map" view and the stop's first field.
struct TTourStop {
  std::string_view Title;
  std::int32_t Position = 0;
};
using TTourItems = std::vector<TTourStop>;

// A tour's record; Name and Text lie inside the ".map" view. Byte 1 of Header is a contents
// level.
struct TTourInfo {
  std::uint32_t Header = 0;
  std::string_view Name;
  std::string_view Text;
};

// The contents of a book or a tour's stop list, items addressed by index; the top level is -1 or
// 65535. Text results are UTF-8 (display text); item titles given by callers are UTF-8 too.
// Operations are declared in slot order.
class ITOCReader {
 public:
  virtual ~ITOCReader() = default;
  // 0. Reads the list at listOffset of file (kept until the next SetData). Raises
  // EBookReadError (kBookReadDamaged) when the list's tables lie outside the file.
  virtual void SetData(const TBookBytes& file, std::uint64_t listOffset) = 0;
  // 1. The item's title for display; asserts "Assertion failure" unless 0 <= Index < count.
  virtual std::string GetTitle(std::int32_t index) = 0;
  // 2-3. Whether the item has direct children, and how many.
  virtual bool HasChildren(std::int32_t index) = 0;
  virtual std::int32_t GetChildCount(std::int32_t index) = 0;
  // 4. The N-th (from 0) direct child of Parent; -1 with N set to the number of children when
  // there are fewer.
  virtual std::int32_t GetChild(std::int32_t parent, std::int32_t& n) = 0;
  // 5. The last item whose position is not greater (floor; item 0 when all are), or the first
  // whose position is not smaller (the count when all are). -1 for an empty list.
  virtual std::int32_t FindItemByPosition(std::int32_t position, bool floor) = 0;
  // 6. The first item in title order with this title (ASCII case ignored), limited to topics
  // and to a group (negative: none) when asked; -1 when none. Asserts "GroupIndex out of range"
  // and "Group passed when no groups in this work".
  virtual std::int32_t FindItemByTitle(const std::string& title, std::int32_t group,
                                       bool topicsOnly) = 0;
  // 7. The item at a path of titles separated by backslashes ("Genesis\Chapter 1"); -1 when none.
  // Book names the volume to search in a set; a single book does not use it.
  virtual std::int32_t FindItemByPath(const std::string& path, TBookID book) = 0;
  // 8. Limits the top level to the stops of these tours; an empty set switches it off.
  virtual void SetTourFilter(const TTourSet& tours) = 0;
  // 9. The address of the item's 14-byte record (asserted index).
  virtual const std::uint8_t* GetItemRecord(std::int32_t index) = 0;
  // 10. The number of items.
  virtual std::int32_t GetCount() = 0;
  // 11. The item's fields and raw strings (asserted index).
  virtual TTOCItem GetItem(std::int32_t index) = 0;
  // 12. The titles from the top down to the item, joined by Separator ("Genesis - Chapter 1").
  virtual std::string GetPath(std::int32_t index, const std::string& separator) = 0;
  // 13-14. The groups; GetGroup asserts "Assertion failure" unless 0 <= Group < count.
  virtual std::int32_t GetGroupCount() = 0;
  virtual TTOCGroup GetGroup(std::int32_t group) = 0;
  // 15. The address of the title of an item record (from GetItemRecord) in the string pool.
  virtual const char* GetItemText(const std::uint8_t* item) = 0;
  // 16-17. The floor item of the first and of the last position of Page.
  virtual std::int32_t FirstItemOfPage(std::int32_t page) = 0;
  virtual std::int32_t LastItemOfPage(std::int32_t page) = 0;
  // 18. The item's position (asserted index).
  virtual std::int32_t GetItemPosition(std::int32_t index) = 0;
  // 19. The tour filter is on.
  virtual bool IsFiltered() = 0;
};

// The tours of a book (.map section 7). Operations are declared in slot order; a tour or stop
// number outside the lists asserts "Assertion failure".
class IToursReader {
 public:
  virtual ~IToursReader() = default;
  // 0. Reads the section at sectionOffset of file; damaged when its records lie outside it.
  virtual void SetData(const TBookBytes& file, std::uint64_t sectionOffset) = 0;
  // 1. The number of stops of Tour.
  virtual std::int32_t GetStopCount(std::int32_t tour) = 0;
  // 2. Stop S of Tour: its title and first field.
  virtual TTourStop GetStop(std::int32_t tour, std::int32_t stop) = 0;
  // 3. The number of tours.
  virtual std::int32_t GetTourCount() = 0;
  // 4. The tour's header, name and text.
  virtual TTourInfo GetTour(std::int32_t tour) = 0;
  // 5. The stops of Tour in the book section (the contents level of the tour's header) that
  // holds Position, in list order.
  virtual void GetTourStops(std::int32_t tour, std::int32_t position, TTourItems& stops) = 0;
};

// One record of the title fix-up: characters Code..Code+Extra become Replacement (0 deletes).
struct TTitleFixup {
  std::uint16_t Code;
  std::uint8_t Extra;
  std::uint16_t Replacement;
};
// The fix-up table, sorted by Code: every Latin letter with diacritics of U+01E0..U+1EF9 mapped
// to its base letter (U+1E0C -> 'D').
std::span<const TTitleFixup> TitleFixupTable();
// Applies the table from the last character to the first.
void ApplyTitleFixup(std::u32string& text);
// A stored title for display: UTF-8 with the fix-up for a UTF-8 book, else Windows-1252 to UTF-8.
std::string DecodeTitle(std::string_view raw, bool isUtf8);
// A caller's (UTF-8) title made comparable to stored ones: NFC for a UTF-8 book, else unchanged.
std::string TitleKey(std::string_view title, bool isUtf8);
// Byte comparison ignoring ASCII letter case: negative, 0 or positive.
int CompareTitles(std::string_view a, std::string_view b);

// ITOCReader over one list in the contents layout. The list is read in place; only the tour
// filter is stored. Reads outside the file raise EBookReadError (kBookReadDamaged).
class TTOCReader : public ITOCReader {
 public:
  TTOCReader() = default;
  // The book the list belongs to: its encoding, its ".map" file (for page positions; may be
  // null) and its tours (for the tour filter; may be null). Neither is owned; both must outlive
  // their use here. Called at every open.
  void SetBook(bool isUtf8, const TMapFile* map, IToursReader* tours);

  void SetData(const TBookBytes& file, std::uint64_t listOffset) override;
  std::string GetTitle(std::int32_t index) override;
  bool HasChildren(std::int32_t index) override;
  std::int32_t GetChildCount(std::int32_t index) override;
  std::int32_t GetChild(std::int32_t parent, std::int32_t& n) override;
  std::int32_t FindItemByPosition(std::int32_t position, bool floor) override;
  std::int32_t FindItemByTitle(const std::string& title, std::int32_t group,
                               bool topicsOnly) override;
  std::int32_t FindItemByPath(const std::string& path, TBookID book) override;
  void SetTourFilter(const TTourSet& tours) override;
  const std::uint8_t* GetItemRecord(std::int32_t index) override;
  std::int32_t GetCount() override { return count_; }
  TTOCItem GetItem(std::int32_t index) override;
  std::string GetPath(std::int32_t index, const std::string& separator) override;
  std::int32_t GetGroupCount() override { return groupCount_; }
  TTOCGroup GetGroup(std::int32_t group) override;
  const char* GetItemText(const std::uint8_t* item) override;
  std::int32_t FirstItemOfPage(std::int32_t page) override;
  std::int32_t LastItemOfPage(std::int32_t page) override;
  std::int32_t GetItemPosition(std::int32_t index) override;
  bool IsFiltered() override { return filtered_; }
  // The item at place k (0 <= k < count) of the title-sorted index.
  std::int32_t SortedItem(std::int32_t k) const;
  // The raw title, level, flags and parent of an item (asserted index).
  std::string_view RawTitle(std::int32_t index) const;
  std::uint8_t ItemLevel(std::int32_t index) const;
  std::uint8_t ItemFlags(std::int32_t index) const;
  // The parent's index, or kTopLevel; damaged when it is neither an earlier item nor kTopLevel.
  std::int32_t ItemParent(std::int32_t index) const;

 private:
  const std::uint8_t* Item(std::int32_t index) const;
  void RequireItem(std::int32_t index) const;
  // The lowest place of the title-sorted index whose title equals key; -1 when none.
  std::int32_t LowestWithTitle(std::string_view key) const;
  // Whether the ancestors of item match components[0..last-1], innermost last.
  bool AncestorsMatch(std::int32_t item, const std::vector<std::string>& components) const;

  bool isUtf8_ = true;
  const TMapFile* map_ = nullptr;
  IToursReader* tours_ = nullptr;

  TBookBytes file_;
  std::uint64_t items_ = 0;   // file offset of item 0
  std::uint64_t sorted_ = 0;  // file offset of the title-sorted index
  std::uint64_t groups_ = 0;  // file offset of the first group record
  std::int32_t count_ = 0;
  std::int32_t groupCount_ = 0;

  bool filtered_ = false;
  std::vector<std::int32_t> tourFilter_;  // item indexes sorted by title
};

}  // namespace vm
