/*
 * Keeps items of one fixed size as raw bytes in a single block that grows on demand. Items are
 * shifted with memmove and realloc, so no constructor or destructor of theirs runs here. Add picks
 * the place, by binary search when the array is sorted, InsertAt opens the gap and PutItems fills
 * it; ItemsChanging is called before items are written, deleted or cleared. Pointers to items last
 * only until the block is next resized or its items shift.
 */
#include "common/util/Arrays.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "common/util/Assertions.h"

namespace vm {

namespace {
constexpr const char* kDuplicateItem = "Duplicate item in array";
constexpr const char* kGeneralError = "General array error.";
}  // namespace

// SetCapacity reports a refused capacity through this too, so the value is not always an index.
void RaiseArrayIndexError(std::int64_t value) {
  throw EArrayError("Array index out of range : " + std::to_string(value));
}

TBaseArray::TBaseArray(std::int32_t capacity, std::int32_t itemSize) : itemSize_(itemSize) {
  VM_ASSERT(itemSize > 0, "Item size must be positive");
  flags_ = 0x01 | kFlagAutoGrow;
  SetCapacity(capacity);
}

TBaseArray::~TBaseArray() {
  if (memory_ != nullptr) {
    try {
      Clear();
    } catch (...) {
      // A hook that throws must not escape a destructor; the block is freed below regardless.
    }
    // Clear has already freed the block and nulled memory_ if there were items; an empty array
    // with reserved capacity still owns its block here.
    std::free(memory_);
    itemSize_ = 0;
  }
}

void TBaseArray::ItemsChanging(std::int32_t, std::int32_t) {}

void TBaseArray::SetCapacity(std::int32_t n) {
  // Refusing n below count_ means that shrinking cannot cut off items.
  if (n < count_ || n > kMaxCapacity) RaiseArrayIndexError(n);
  if (n == capacity_) return;
  if (n == 0) {
    std::free(memory_);
    memory_ = nullptr;
  } else {
    void* block = std::realloc(memory_, static_cast<std::size_t>(n) * itemSize_);
    // realloc leaves the old block intact when it fails, and memory_ and capacity_ still describe
    // it.
    if (block == nullptr) throw std::bad_alloc();
    memory_ = static_cast<std::byte*>(block);
  }
  capacity_ = n;
}

// Small arrays grow by fixed steps, large ones by a quarter: from 0 the capacity goes 4, 8, 12,
// 28, 44, 60, 76, 95.
void TBaseArray::Grow() {
  std::int32_t delta = capacity_ > 64 ? capacity_ / 4 : capacity_ > 8 ? 16 : 4;
  SetCapacity(capacity_ + delta);
}

void TBaseArray::Clear() {
  if (count_ > 0) {
    ItemsChanging(0, count_);
    // Must be zero before SetCapacity(0), which refuses a capacity below count_.
    count_ = 0;
    SetCapacity(0);
  }
}

// An index equal to count_ appends. The sort order is not checked, so new items of a sorted array
// belong in Add.
void TBaseArray::InsertAt(std::int32_t index, const void* item) {
  if (index < 0 || index > count_) RaiseArrayIndexError(index);
  // An item taken from this array would move (or be freed by Grow) before it is copied in.
  std::unique_ptr<std::byte[]> own;
  const auto* bytes = static_cast<const std::byte*>(item);
  if (bytes != nullptr && memory_ != nullptr && bytes >= memory_ && bytes < SlotPtr(capacity_)) {
    own = std::make_unique<std::byte[]>(itemSize_);
    std::memcpy(own.get(), bytes, itemSize_);
    item = own.get();
  }
  if (count_ == capacity_) {
    // Without auto-grow there is no slot to write into: refuse rather than write past the block.
    if ((flags_ & kFlagAutoGrow) == 0) throw EArrayError(kGeneralError);
    Grow();
  }
  if (index < count_)
    std::memmove(SlotPtr(index + 1), SlotPtr(index),
                 static_cast<std::size_t>(count_ - index) * itemSize_);
  // Runs before count_ is raised; PutItems allows the one slot at count_ for this case.
  PutItems(index, 1, item);
  ++count_;
}

void TBaseArray::Insert(std::int32_t index, const void* item) { InsertAt(index, item); }

// Overwrites slots without changing count_, and ignores a bad index instead of raising. With
// count_ 5, capacity 8 and index 4, room is 2: the last item and the free slot behind it.
void TBaseArray::PutItems(std::int32_t index, std::int32_t count, const void* source) {
  if (count <= 0 || index < 0 || index > count_) return;
  // Up to and including the slot at Count, and never past the allocated block.
  std::int32_t room = std::min(count_ + 1, capacity_) - index;
  if (count > room) count = room;
  if (count <= 0) return;
  // A null source empties the array before the throw, so a caller that catches the error finds no
  // items left.
  if (source == nullptr) {
    Clear();
    throw EArrayError(kGeneralError);
  }
  ItemsChanging(index, count);
  std::memmove(SlotPtr(index), source, static_cast<std::size_t>(count) * itemSize_);
}

void TBaseArray::Delete(std::int32_t index) {
  if (index < 0 || index >= count_) RaiseArrayIndexError(index);
  ItemsChanging(index, 1);
  // Lowered first, so count_ - index is the number of items behind the gap: deleting index 1 of 5
  // moves 3.
  --count_;
  if (index < count_)
    std::memmove(SlotPtr(index), SlotPtr(index + 1),
                 static_cast<std::size_t>(count_ - index) * itemSize_);
}

void* TBaseArray::GetItemPtr(std::int32_t index) {
  if (index < 0 || index >= count_) RaiseArrayIndexError(index);
  return SlotPtr(index);
}

const void* TBaseArray::GetItemPtr(std::int32_t index) const {
  if (index < 0 || index >= count_) RaiseArrayIndexError(index);
  return SlotPtr(index);
}

int TBaseArray::CompareAt(std::int32_t index, const void* key) const {
  if (!compare_) throw EArrayError(kGeneralError);
  return compare_(SlotPtr(index), key);
}

// Gives the match, or on false the index where key would keep the order: 25 in 10, 20, 30 gives 2.
// An empty array needs no comparer.
bool TBaseArray::Find(const void* key, std::int32_t& index) const {
  std::int32_t lo = 0;
  std::int32_t hi = count_ - 1;
  bool found = false;
  if (count_ > 0 && !compare_) throw EArrayError(kGeneralError);
  while (lo <= hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    int c = compare_(SlotPtr(mid), key);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With unique items this ends the loop at the match. Under dupAccept the search goes on to
        // the left and stops at the first of the equals.
        if (duplicates_ != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

std::int32_t TBaseArray::IndexOf(const void* key) const {
  if (sorted_) {
    std::int32_t index;
    return Find(key, index) ? index : -1;
  }
  for (std::int32_t i = 0; i < count_; ++i)
    if (CompareAt(i, key) == 0) return i;
  return -1;
}

bool TBaseArray::Add(const void* item) {
  if (!sorted_) {
    InsertAt(count_, item);
    return true;
  }
  // Comparing with the last item first lets input that arrives in order be appended without a
  // search.
  if (count_ > 0) {
    int c = CompareAt(count_ - 1, item);
    if (c < 0 || (c == 0 && duplicates_ == dupAccept)) {
      InsertAt(count_, item);
      return true;
    }
    if (c == 0) {
      if (duplicates_ == dupIgnore) return false;
      throw EArrayError(kDuplicateItem);
    }
  }
  std::int32_t index;
  // Under dupAccept a match falls through, and the new item goes in front of its equals.
  if (Find(item, index)) {
    if (duplicates_ == dupIgnore) return false;
    if (duplicates_ == dupError) throw EArrayError(kDuplicateItem);
  }
  Insert(index, item);
  return true;
}

}  // namespace vm
