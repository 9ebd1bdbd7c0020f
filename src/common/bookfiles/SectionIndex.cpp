/*
 * Keeps records sorted by position as they arrive, so that lookups can use a binary search instead
 * of a scan.
 */
#include "common/bookfiles/SectionIndex.h"

#include <algorithm>

namespace vm {

void TSectionIndex::Add(std::int32_t position, std::int32_t topicIndex, std::uint8_t group) {
  auto at = std::upper_bound(records_.begin(), records_.end(), position,
                             [](std::int32_t p, const TRecord& r) { return p < r.Position; });
  records_.insert(at, TRecord{position, topicIndex, group});
}

std::int32_t TSectionIndex::Find(std::int32_t position) const {
  // With positions 10, 20, 20, 30, Find(20) gives index 1, Find(25) gives 2 and Find(5) gives 0.
  auto at = std::lower_bound(records_.begin(), records_.end(), position,
                             [](const TRecord& r, std::int32_t p) { return r.Position < p; });
  if (at != records_.end() && at->Position == position)
    return static_cast<std::int32_t>(at - records_.begin());
  return at == records_.begin() ? 0 : static_cast<std::int32_t>(at - records_.begin()) - 1;
}

}  // namespace vm
