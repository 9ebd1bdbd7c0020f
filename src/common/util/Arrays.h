// Record arrays: fixed-size byte records kept inline in one memory block, optionally sorted by a
// caller-supplied comparison, with a duplicates policy. TTypedArray<T> is the typed face of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace vm {

// Container misuse: "Array index out of range : 7", "Duplicate item in array",
// "General array error.".
class EArrayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws EArrayError "Array index out of range : <value>".
[[noreturn]] void RaiseArrayIndexError(std::int64_t value);

// What a sorted array does with an item equal to one it holds.
enum TDuplicates : std::uint8_t {
  dupIgnore = 0,  // the equal item is not added (Add returns false)
  dupAccept = 1,  // kept beside the others
  dupError = 2,   // Add raises "Duplicate item in array"
};

// Negative, zero or positive as `item` sorts before, equal to or after `key`.
using TCompareFunc = std::function<int(const void* item, const void* key)>;

// A growable array of ItemSize-byte records addressed 0..Count-1. Items are opaque bytes copied
// in and out; the array only looks at them through Compare. Not copyable; one thread at a time.
class TBaseArray {
 public:
  static constexpr std::int32_t kMaxCapacity = 0x7FFFFFF;
  // Flag bit: grow automatically when inserting into a full array (set by the constructor).
  static constexpr std::uint8_t kFlagAutoGrow = 1u << 1;

  // Allocates room for `capacity` items of `itemSize` (> 0) bytes; Flags are {0, 1}.
  TBaseArray(std::int32_t capacity, std::int32_t itemSize);
  // Frees the block. A subclass whose ItemsChanging releases resources must call Clear() in its
  // own destructor: from here only the base hook is reached.
  virtual ~TBaseArray();
  TBaseArray(const TBaseArray&) = delete;
  TBaseArray& operator=(const TBaseArray&) = delete;

  // Hook called before `count` items from `index` are overwritten or removed (and by Clear).
  virtual void ItemsChanging(std::int32_t index, std::int32_t count);
  // Reallocates to n slots, contents kept. Raises "Array index out of range : n" when
  // n < Count or n > kMaxCapacity.
  virtual void SetCapacity(std::int32_t n);
  // Adds 4 slots up to capacity 8, 16 up to 64, a quarter beyond.
  virtual void Grow();
  // In the base class the same as InsertAt.
  virtual void Insert(std::int32_t index, const void* item);
  // Removes the item at index (0..Count-1), moving the following items down.
  virtual void Delete(std::int32_t index);
  // Unsorted: first index whose item compares equal to key; sorted: Find. -1 when absent.
  virtual std::int32_t IndexOf(const void* key) const;

  // Removes every item (ItemsChanging(0, Count) first) and frees the block.
  void Clear();
  // Inserts a copy of ItemSize bytes from item at index (0..Count), moving later items up.
  // A full array grows when the auto-grow flag is set and raises "General array error." when not.
  void InsertAt(std::int32_t index, const void* item);
  // Binary search (the array must be sorted). True when an equal item exists; index is then the
  // first equal item (dupAccept) or the first one met, otherwise the insertion point.
  bool Find(const void* key, std::int32_t& index) const;
  // Sorted: inserts in Compare order under the duplicates policy, true when added (items
  // arriving in order are appended without a search). Unsorted: appends, true.
  bool Add(const void* item);
  // Address of the item at index; raises "Array index out of range : index" outside 0..Count-1.
  // Valid until the array is next changed.
  void* GetItemPtr(std::int32_t index);
  const void* GetItemPtr(std::int32_t index) const;
  // Copies count items from source over the slots from index (0..Count); count is clamped to the
  // slots that exist (up to and including the one at Count). Nothing happens for a bad index.
  void PutItems(std::int32_t index, std::int32_t count, const void* source);

  std::int32_t Count() const { return count_; }
  std::int32_t Capacity() const { return capacity_; }
  void SetSorted(bool sorted) { sorted_ = sorted; }
  std::uint8_t Flags() const { return flags_; }
  void SetFlags(std::uint8_t flags) { flags_ = flags; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  void SetCompare(TCompareFunc compare) { compare_ = std::move(compare); }

 protected:
  // Slot address without a range check; slot may be Count while inserting.
  std::byte* SlotPtr(std::int32_t slot) const {
    return memory_ + static_cast<std::size_t>(slot) * static_cast<std::size_t>(itemSize_);
  }
  int CompareAt(std::int32_t index, const void* key) const;

 private:
  std::byte* memory_ = nullptr;
  std::int32_t capacity_ = 0;
  std::int32_t itemSize_ = 0;
  std::int32_t count_ = 0;
  bool sorted_ = false;
  std::uint8_t flags_ = 0;
  TDuplicates duplicates_ = dupIgnore;
  TCompareFunc compare_;
};

// TBaseArray over records of a trivially copyable T, ItemSize = sizeof(T).
//   TTypedArray<TRec> a(0, [](const TRec& x, const TRec& y) { return x.Pos < y.Pos ? -1 : ...; });
template <class T>
class TTypedArray : public TBaseArray {
  static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

 public:
  using TTypedCompare = std::function<int(const T& item, const T& key)>;

  explicit TTypedArray(std::int32_t capacity = 0)
      : TBaseArray(capacity, static_cast<std::int32_t>(sizeof(T))) {}
  // A sorted array ordered by compare, with the given duplicates policy.
  TTypedArray(std::int32_t capacity, TTypedCompare compare, TDuplicates duplicates = dupIgnore)
      : TTypedArray(capacity) {
    SetCompare([c = std::move(compare)](const void* item, const void* key) {
      T a, b;  // copied out: records in the block need not be aligned for T
      std::memcpy(&a, item, sizeof(T));
      std::memcpy(&b, key, sizeof(T));
      return c(a, b);
    });
    SetSorted(true);
    SetDuplicates(duplicates);
  }

  // A copy of the item at index (range-checked).
  T Get(std::int32_t index) const {
    T value;
    std::memcpy(&value, GetItemPtr(index), sizeof(T));
    return value;
  }
  // Overwrites the item at index (range-checked).
  void Set(std::int32_t index, const T& value) {
    GetItemPtr(index);
    PutItems(index, 1, &value);
  }
  bool Add(const T& item) { return TBaseArray::Add(&item); }
  void Insert(std::int32_t index, const T& item) { TBaseArray::Insert(index, &item); }
  bool Find(const T& key, std::int32_t& index) const { return TBaseArray::Find(&key, index); }
  std::int32_t IndexOf(const T& key) const { return TBaseArray::IndexOf(&key); }
  using TBaseArray::Add;
  using TBaseArray::Find;
  using TBaseArray::IndexOf;
  using TBaseArray::Insert;
};

}  // namespace vm
