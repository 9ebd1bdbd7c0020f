/*
 * Loads a book's topics from its map sections, or from the contents when those hold none, and
 * answers lookups by display index, typed prefix, group and position. Load fills topics_ for the
 * selected group, and FinishLoad then resets the filter and rebuilds the numeric order. Lookups go
 * through TopicIndex, which turns a display index into an index of topics_ by way of numericOrder_
 * or matches_. Those vectors and keys_ hold indexes or keys of the current topics_, so they must
 * be renewed with it. The position index and the search-key order describe the whole book and are
 * kept when the group changes.
 */
#include "common/reading/MainTopics.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <numeric>

#include "common/reading/BookLookups.h"
#include "common/util/Assertions.h"
#include "common/util/Encodings.h"
#include "common/util/Unicode.h"

namespace vm {

namespace {

// Sections 9 (topics) and 10 (topic groups), checked against the file.
struct TTopicSections {
  const TBookBytes* Bytes = nullptr;
  std::uint64_t Records = 0;  // file offset of the first 8-byte topic record
  std::int32_t Count = 0;
  std::uint64_t Groups = 0;  // file offset of section 10
  std::int32_t GroupCount = 0;

  // Without section 9, Count stays 0 and Load turns to the contents; without section 10,
  // GroupCount stays 0. The counts are stored after their checks, so the accessors below can rely
  // on the records lying inside the file for indexes under the count.
  explicit TTopicSections(const TMapFile* map) {
    if (!map || !map->HasSection(9)) return;
    Bytes = &map->Bytes();
    std::uint64_t sec9 = map->SectionOffset(9);
    std::uint32_t count = Bytes->U32(sec9, "the topic list is truncated");
    Records = sec9 + Bytes->U32(sec9 + 4, "the topic list is truncated");
    // The limit keeps the count within int32_t, and the product is taken in 64 bits so it cannot
    // wrap before the range check.
    if (count > 0x7FFFFFF || !Bytes->Contains(Records, 8 * std::uint64_t(count)))
      Bytes->Damaged("the topic list is truncated");
    Count = static_cast<std::int32_t>(count);
    if (!map->HasSection(10)) return;
    Groups = map->SectionOffset(10);
    std::uint32_t groups = Bytes->U32(Groups, "the topic groups are truncated");
    if (groups > 0x7FFFFFF || !Bytes->Contains(Groups + 4, 12 * std::uint64_t(groups)))
      Bytes->Damaged("the topic groups are truncated");
    GroupCount = static_cast<std::int32_t>(groups);
  }
  std::uint64_t Record(std::int32_t i) const { return Records + 8 * std::uint64_t(i); }
  std::string_view Name(std::int32_t i) const {
    // Name offsets count from the first topic record, not from the start of section 9.
    return Bytes->CString(Records + Bytes->U32(Record(i), ""), "a topic name");
  }
  std::int32_t Position(std::int32_t i) const {
    return static_cast<std::int32_t>(Bytes->U32(Record(i) + 4, ""));
  }
  // Group records are 12 bytes (name offset, first topic, last topic) and follow the 4-byte count,
  // so group 2 starts at Groups + 28.
  std::uint64_t Group(std::int32_t g) const { return Groups + 4 + 12 * std::uint64_t(g); }
  TTopicRange Range(std::int32_t g) const {
    return {static_cast<std::int32_t>(Bytes->U32(Group(g) + 4, "")),
            static_cast<std::int32_t>(Bytes->U32(Group(g) + 8, ""))};
  }
  std::string_view GroupName(std::int32_t g) const {
    return Bytes->CString(Groups + Bytes->U32(Group(g), ""), "a topic group name");
  }
};

bool StartsWithDigit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

// The leading decimal number, commas ignored ("1,000 Days" -> 1000); saturates.
std::int64_t LeadingNumber(std::string_view s) {
  std::int64_t n = 0;
  for (char c : s) {
    if (c == ',') continue;
    if (c < '0' || c > '9') break;
    // Once n has reached 10^14 further digits are read but dropped, so n cannot overflow:
    // "123456789012345678" gives 123456789012345.
    if (n < 100000000000000LL) n = n * 10 + (c - '0');
  }
  return n;
}

std::string ToUtf8(std::string_view raw, bool isUtf8) {
  return isUtf8 ? std::string(raw) : Windows1252ToUtf8(raw);
}

std::u16string ToUtf16(std::u32string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // Characters above U+FFFF become a surrogate pair: U+10428 leaves 0x428, which gives 0xD801
    // and 0xDC28.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace

std::u16string TopicSearchKey(std::string_view name, bool isUtf8) {
  // Decomposing first splits an accented letter into its base letter and marks, and the letter
  // test then drops the marks: "Élan 2" becomes "elan". A name without letters, such as "1984",
  // gets an empty key.
  std::u32string text = ToNFKD(Utf8ToUtf32(ToUtf8(name, isUtf8)));
  std::u32string key;
  key.reserve(text.size());
  for (char32_t c : text) {
    if (!IsUnicodeLetter(c)) continue;
    if (c == 0x03C2) c = 0x03C3;  // final sigma
    key.push_back(static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)));
  }
  return ToUtf16(key);
}

TMainTopics::TMainTopics(const TMapFile* map, TTOCReader* contents, bool isUtf8, TBookID bookID)
    : map_(map), contents_(contents), isUtf8_(isUtf8), bookID_(bookID) {
  // Virtual dispatch does not reach a derived class during construction, and the qualified name
  // makes that plain. SetBook calls Load unqualified, so an override does run there.
  TMainTopics::Load();
}

void TMainTopics::SetBook(const TMapFile* map, TTOCReader* contents, bool isUtf8, TBookID bookID) {
  map_ = map;
  contents_ = contents;
  isUtf8_ = isUtf8;
  bookID_ = bookID;
  // All of this describes the previous book and must go before Load, which reads group_. Clearing
  // keyOrderLoaded_ makes the next prefix filter ask its cache again for the new book.
  group_ = -1;
  keyOrder_.clear();
  keyOrderLoaded_ = false;
  positionIndex_.reset();
  Load();
}

void TMainTopics::Load() {
  topics_.clear();
  TTopicSections sections(map_);
  // Must be set before FinishLoad, because BuildNumericOrder calls GetGroupCount, which picks its
  // source by this flag.
  usesTOC_ = sections.Count <= 0;
  if (usesTOC_) {
    // Topic items of the contents, in title order.
    if (contents_) {
      bool byGroup = contents_->GetGroupCount() > 0 && group_ != -1;
      TTOCGroup g;
      if (byGroup) g = contents_->GetGroup(group_);
      for (std::int32_t k = 0; k < contents_->GetCount(); ++k) {
        // k is a place in title order, while the group's range is given in item numbers, so the
        // range test below must use item.
        std::int32_t item = contents_->SortedItem(k);
        if (byGroup && (item < g.FirstItem || item > g.LastItem)) continue;
        if (!(contents_->ItemFlags(item) & 1)) continue;
        topics_.push_back({contents_->GetItemPosition(item), contents_->RawTitle(item)});
      }
    }
  } else {
    std::int32_t first = 0, last = sections.Count - 1;
    if (sections.GroupCount > 0 && group_ != -1) {
      TTopicRange r = sections.Range(group_);
      // The range comes unchecked from the file, so both ends are clamped to the list. A range of
      // {5, 4} loads nothing.
      first = std::max(r.First, 0);
      last = std::min(r.Last, sections.Count - 1);
    }
    for (std::int32_t i = first; i <= last; ++i)
      topics_.push_back({sections.Position(i), sections.Name(i)});
  }
  FinishLoad();
}

void TMainTopics::FinishLoad() {
  matches_.clear();
  // Key() tells stale keys by their number alone, so without this two groups of equal size would
  // share the first one's keys.
  keys_.clear();
  hasNumericNames_ = false;
  for (const TBookTopic& t : topics_)
    hasNumericNames_ = hasNumericNames_ || StartsWithDigit(t.Name);
  BuildNumericOrder();
  // SetFilter returns early for an unchanged filter, so resetting it here lets the same prefix be
  // applied again to the new list.
  filter_ = "*";
  first_ = 0;
  lastIndex_ = static_cast<std::int32_t>(topics_.size()) - 1;
}

void TMainTopics::BuildNumericOrder() {
  numericOrder_.clear();
  // An empty numericOrder_ means the loaded order is shown as it is. That also holds for a book
  // with groups while no group is selected.
  if (!hasNumericNames_ || (GetGroupCount() > 0 && group_ == -1)) return;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::getDefault(), status));
  VM_ASSERT(U_SUCCESS(status) && collator, "Collation data missing");
  collator->setStrength(icu::Collator::SECONDARY);  // case-insensitive
  // Converted once up front, since the sort compares the same names many times.
  std::vector<std::string> names;
  names.reserve(topics_.size());
  for (const TBookTopic& t : topics_) names.push_back(ToUtf8(t.Name, isUtf8_));
  numericOrder_.resize(topics_.size());
  std::iota(numericOrder_.begin(), numericOrder_.end(), 0);
  std::stable_sort(numericOrder_.begin(), numericOrder_.end(), [&](std::int32_t a, std::int32_t b) {
    std::string_view x = topics_[a].Name, y = topics_[b].Name;
    if (StartsWithDigit(x) && StartsWithDigit(y)) {
      std::int64_t nx = LeadingNumber(x), ny = LeadingNumber(y);
      // Two different non-zero numbers decide by value, so "300 Days" comes before "1,000 Days".
      // Equal numbers, a zero, or a name without a leading digit fall through to the collator, and
      // ties there keep their loaded order.
      if (nx != ny && nx != 0 && ny != 0) return nx < ny;
    }
    UErrorCode s = U_ZERO_ERROR;
    return collator->compareUTF8(names[a], names[b], s) == UCOL_LESS;
  });
}

// Builds the keys of all loaded topics in one go, so a reference returned for one topic stays
// valid while another is fetched, as the sort in SetFilter needs. The next load ends its validity.
const std::u16string& TMainTopics::Key(std::int32_t topic) {
  if (keys_.size() != topics_.size()) {
    keys_.clear();
    keys_.reserve(topics_.size());
    for (const TBookTopic& t : topics_) keys_.push_back(TopicSearchKey(t.Name, isUtf8_));
  }
  return keys_[topic];
}

std::int32_t TMainTopics::TopicIndex(std::int32_t index, bool raw) const {
  // An index out of range becomes -1, which passes through a second lookup unchanged. With
  // numericOrder_ {2, 0, 1}, display index 0 gives topic 2.
  auto at = [](const std::vector<std::int32_t>& v, std::int32_t i) {
    return i >= 0 && std::size_t(i) < v.size() ? v[i] : -1;
  };
  if (!raw && !numericOrder_.empty() && filter_ == "*") index = at(numericOrder_, index);
  // matches_ already holds topic indexes, so the numeric order is not applied while a prefix
  // filter is on.
  if (!matches_.empty()) index = at(matches_, index);
  if (index < 0) return -1;
  index += first_;
  return index >= 0 && std::size_t(index) < topics_.size() ? index : -1;
}

void TMainTopics::SetFilter(const std::string& filter,
                            const std::shared_ptr<ITopicOrderCache>& cache) {
  if (filter == filter_) return;
  filter_ = filter;
  matches_.clear();
  std::int32_t count = static_cast<std::int32_t>(topics_.size());
  if (filter == "*") {
    first_ = 0;
    lastIndex_ = count - 1;
    return;
  }
  if (filter.empty()) {
    lastIndex_ = -1;
    return;
  }
  // The filter is UTF-8 whatever the book's encoding. One without letters, such as "12", gives an
  // empty key, which every topic starts with.
  std::u16string key = TopicSearchKey(filter, true);
  auto matches = [&](std::int32_t t) { return Key(t).starts_with(key); };
  if (group_ == -1) {
    if (!keyOrderLoaded_) {
      // Set whether or not an order is found, so a cache is asked at most once per book. The order
      // stays usable after a visit to a group, because it is read just when the whole list is
      // loaded.
      keyOrderLoaded_ = true;
      bool stored = cache && cache->LoadOrder(bookID_, count, keyOrder_);
      // An order that is not a permutation of the topics is not used.
      std::vector<bool> seen(topics_.size());
      // The size is compared first; after that, distinct entries within range can only be a
      // permutation. For three topics, {2, 0, 2} fails at the second 2. An entry out of range
      // would make Key() read past its vector.
      stored = stored && keyOrder_.size() == topics_.size() &&
               std::all_of(keyOrder_.begin(), keyOrder_.end(), [&](std::int32_t t) {
                 if (t < 0 || t >= count || seen[t]) return false;
                 seen[t] = true;
                 return true;
               });
      if (!stored) {
        keyOrder_.clear();
        if (count > 0) {
          keyOrder_.resize(topics_.size());
          std::iota(keyOrder_.begin(), keyOrder_.end(), 0);
          std::stable_sort(keyOrder_.begin(), keyOrder_.end(),
                           [&](std::int32_t a, std::int32_t b) { return Key(a) < Key(b); });
          if (cache) cache->StoreOrder(bookID_, keyOrder_);
        }
      }
    }
    // Keys with a common prefix lie side by side in sorted order, so the walk starts at the first
    // key not below the prefix and stops at the first mismatch. With act, bank, bar, cat and the
    // prefix "ba", it takes bank and bar.
    auto it = std::lower_bound(keyOrder_.begin(), keyOrder_.end(), key,
                               [&](std::int32_t t, const std::u16string& k) { return Key(t) < k; });
    for (; it != keyOrder_.end() && matches(*it); ++it) matches_.push_back(*it);
  } else {
    // keyOrder_ covers the whole list and does not fit a group's indexes, so a group is scanned in
    // full and its matches stay in loaded order.
    for (std::int32_t t = 0; t < count; ++t)
      if (matches(t)) matches_.push_back(t);
  }
  lastIndex_ = static_cast<std::int32_t>(matches_.size()) - 1;
}

void TMainTopics::SetGroup(std::int32_t group) {
  if (group == group_) return;
  VM_ASSERT(group == -1 || (group >= 0 && group < GetGroupCount()), "Assertion failure");
  group_ = group;
  Load();
}

std::string_view TMainTopics::GetTopicNamePtr(std::int32_t index) {
  std::int32_t t = TopicIndex(index, false);
  return t < 0 ? std::string_view() : topics_[t].Name;
}

std::string TMainTopics::GetTopicName(std::int32_t index, bool raw) {
  std::int32_t t = TopicIndex(index, raw);
  if (t < 0) return {};
  std::u32string name = Utf8ToUtf32(ToUtf8(topics_[t].Name, isUtf8_));
  ApplyTitleFixup(name);
  return Utf32ToUtf8(name);
}

std::int32_t TMainTopics::GetTopicPosition(std::int32_t index) {
  std::int32_t t = TopicIndex(index, false);
  return t < 0 ? -1 : topics_[t].Position;
}

std::int32_t TMainTopics::MapIndex(std::int32_t index) {
  if (!matches_.empty())
    index = index >= 0 && std::size_t(index) < matches_.size() ? matches_[index] : -1;
  if (index < 0) return -1;
  index += first_;
  // Under a prefix filter, index is now a topic index and is looked up backwards in the numeric
  // order: with {2, 0, 1}, topic 0 is shown at 1. Under "*" it is a display index already.
  if (filter_ != "*" && !numericOrder_.empty()) {
    auto it = std::find(numericOrder_.begin(), numericOrder_.end(), index);
    return it == numericOrder_.end() ? -1 : static_cast<std::int32_t>(it - numericOrder_.begin());
  }
  return index;
}

std::int32_t TMainTopics::GetCount() {
  if (filter_.empty()) return 0;
  if (filter_ == "*") return static_cast<std::int32_t>(topics_.size());
  return static_cast<std::int32_t>(matches_.size());
}

void TMainTopics::BuildPositionIndex() {
  positionIndex_.emplace();
  auto add = [&](std::int32_t group) {
    for (std::size_t d = 0; d < topics_.size(); ++d) {
      std::int32_t t = numericOrder_.empty() ? static_cast<std::int32_t>(d) : numericOrder_[d];
      // Stores the display index d rather than t, since that is what TopicOfPosition returns.
      positionIndex_->Add(topics_[t].Position, static_cast<std::int32_t>(d),
                          static_cast<std::uint8_t>(group));
    }
  };
  std::int32_t groups = GetGroupCount();
  if (groups == 0) {
    add(0);
    return;
  }
  // Display indexes are relative to a group's own list and numeric order, so each group is loaded
  // in turn. The last Load brings back the list of the saved group.
  std::int32_t saved = group_;
  for (std::int32_t g = 0; g < groups; ++g) {
    group_ = g;
    Load();
    add(g);
  }
  group_ = saved;
  Load();
}

std::int32_t TMainTopics::PageOfPosition(std::int32_t position) {
  // A list taken from the contents can exist without a map, but page lookups cannot.
  VM_ASSERT(map_ != nullptr, "Assertion failure");
  return TBookLookups(*map_).PageOfPosition(position);
}

std::int32_t TMainTopics::TopicOfPosition(std::int32_t position, std::int32_t& group) {
  if (!positionIndex_) BuildPositionIndex();
  const TSectionIndex& index = *positionIndex_;
  std::int32_t count = index.GetCount();
  if (count == 0) return -1;
  std::int32_t page = PageOfPosition(position);

  // The loop below steps back to the last entry at or before position. If there is none, r ends at
  // 0 with an entry that starts after it.
  std::int32_t r = index.Find(position);
  while (r > 0 && index.GetPosition(r) > position) --r;
  // If page 2 covers 200 to 299 and topics start at 100 and 250, position 210 first finds 100 on
  // page 1 and then moves on to 250. The second condition leaves alone an entry that already lies
  // after position.
  if (PageOfPosition(index.GetPosition(r)) != page && position >= index.GetPosition(r)) {
    // The last topic starts on an earlier page: take the next topic start instead.
    std::int32_t at = index.GetPosition(r);
    while (r + 1 < count && index.GetPosition(r + 1) == at) ++r;
    if (r + 1 < count) ++r;
  }
  // Several topics can start at one position, so r goes back to the first of them and the group
  // search below sees them all.
  std::int32_t at = index.GetPosition(r);
  while (r > 0 && index.GetPosition(r - 1) == at) --r;
  if (GetGroupCount() > 0) {
    for (std::int32_t k = r; k < count && index.GetPosition(k) == at; ++k) {
      if (index.GetGroup(k) == group) {
        r = k;
        break;
      }
    }
    // Without an entry in the preferred group, the first one at this position decides. The
    // caller's group is overwritten even if the page check below then returns -1.
    group = index.GetGroup(r);
  }
  // The next topic start may lie beyond the page too, and then no topic is reported.
  if (PageOfPosition(at) != page) return -1;
  return index.GetTopicIndex(r);
}

std::int32_t TMainTopics::GetGroupCount() {
  if (usesTOC_) return contents_ ? contents_->GetGroupCount() : 0;
  return TTopicSections(map_).GroupCount;
}

std::string TMainTopics::GetGroupName(std::int32_t group) {
  if (group < 0 || group >= GetGroupCount()) return {};
  if (usesTOC_) {
    // A group of the contents has no name of its own here and takes the title of its first item.
    std::int32_t first = contents_->GetGroup(group).FirstItem;
    return first >= 0 && first < contents_->GetCount() ? contents_->GetTitle(first) : std::string();
  }
  // Group names are stored in the ANSI code page in every book.
  return Windows1252ToUtf8(TTopicSections(map_).GroupName(group));
}

TTopicRange TMainTopics::GetGroupRange(std::int32_t group) {
  if (group < 0 || group >= GetGroupCount()) return {};
  if (usesTOC_) {
    TTOCGroup g = contents_->GetGroup(group);
    return {g.FirstItem, g.LastItem};
  }
  return TTopicSections(map_).Range(group);
}

std::int32_t TMainTopics::GetSyncWordGroupIndex(std::int32_t topicIndex) {
  std::int32_t groups = GetGroupCount();
  for (std::int32_t g = 0; g < groups; ++g) {
    TTopicRange r = GetGroupRange(g);
    // Both ends are inclusive, so {3, 3} holds topic 3 alone.
    if (topicIndex >= r.First && topicIndex <= r.Last) return g;
  }
  VM_FAIL("GetSyncWordGroupIndex(" + std::to_string(topicIndex) + ") did not match any group");
}

}  // namespace vm
