// Book identity shared by every layer: the identifier of a book and its type and subtype.
// The operations on these (text forms, parsing) live beside them in BookTypes.cpp.
#pragma once

#include <cstdint>
#include <vector>

namespace vm {

// Publisher number then book number; {-1, -1} is no book. Valid when PublisherID >= 0 and
// BookNumber >= 1. Text form "0-7" or "0:7".
struct TBookID {
  std::int32_t PublisherID = -1;
  std::int32_t BookNumber = -1;
  friend bool operator==(const TBookID&, const TBookID&) = default;
};

using TBookIDArray = std::vector<TBookID>;

enum TBookType : std::uint8_t {
  btBible = 0,
  btCommentary = 1,
  btWordIndexed = 2,
  btDateIndexed = 3,
  btLiterature = 4,
  btAtlas = 5,
  btLesson = 6,
  btUnstructured = 7,
  btNotes = 8,
  btVerseList = 9,
  btCrossReference = 10,
};

enum TBookSubType : std::uint8_t {
  bstNone = 0,
  bstTopics = 1,
  bstStrongsCompatible = 2,
  bstStudyNotes = 3,
  bstInterlinear = 4,
  bstTopicIndexed = 5,
};

}  // namespace vm
