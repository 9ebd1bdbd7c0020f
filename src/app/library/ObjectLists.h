// An owning list of objects: entries are freed when deleted, cleared or destroyed with the list.
#pragma once

#include <memory>
#include <vector>

#include "common/util/Assertions.h"

namespace vm {

template <class T>
class TObjectList {
 public:
  virtual ~TObjectList() = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // The entry at `i`; asserts 0 <= i < Count().
  T& Items(int i) const {
    VM_ASSERT(i >= 0 && i < Count(), "List index out of bounds");
    return *items_[i];
  }
  // Takes ownership of a non-null entry; returns its index.
  int Add(std::unique_ptr<T> item) {
    VM_ASSERT(item != nullptr, "Cannot add a nil entry");
    items_.push_back(std::move(item));
    return Count() - 1;
  }
  // Frees the entry at `i`; asserts on a bad index.
  void Delete(int i) {
    VM_ASSERT(i >= 0 && i < Count(), "List index out of bounds");
    items_.erase(items_.begin() + i);
  }
  void Clear() { items_.clear(); }

 protected:
  std::vector<std::unique_ptr<T>> items_;
};

}  // namespace vm
