// An in-memory index from text positions to topic numbers, built by the main topics.
#pragma once

#include <cstdint>
#include <vector>

namespace vm {

// Records {Position, TopicIndex, Group} kept in Position order (signed); positions may repeat.
class TSectionIndex {
 public:
  // Inserts after any records of the same Position.
  void Add(std::int32_t position, std::int32_t topicIndex, std::uint8_t group);
  // The first record with this Position; else the last record with a smaller one (0 when all are
  // greater, and when the index is empty).
  std::int32_t Find(std::int32_t position) const;
  std::int32_t GetPosition(std::int32_t i) const { return records_.at(i).Position; }
  std::int32_t GetTopicIndex(std::int32_t i) const { return records_.at(i).TopicIndex; }
  std::uint8_t GetGroup(std::int32_t i) const { return records_.at(i).Group; }
  std::int32_t GetCount() const { return static_cast<std::int32_t>(records_.size()); }

 private:
  struct TRecord {
    std::int32_t Position;
    std::int32_t TopicIndex;
    std::uint8_t Group;
  };
  std::vector<TRecord> records_;
};

}  // namespace vm
