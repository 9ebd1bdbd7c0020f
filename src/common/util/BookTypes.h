// Book identity shared by every layer: the identifier of a book and its type and subtype.
// The operations on these (text forms, parsing) live beside them in BookTypes.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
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

// ---- Book identifiers ----

// {pub, book}; no validity check.
TBookID MakeBookID(std::int32_t pub, std::int32_t book);

// True when PublisherID >= 0 and BookNumber >= 1 (publisher 0 is a real publisher).
bool IsValidBookID(const TBookID& id);

// True when both fields are equal.
bool SameBookID(const TBookID& a, const TBookID& b);

// Parses "12-345" or "12:345" into {12, 345}. The text splits at its first "-" (else its first
// ":"); each side must be a whole decimal integer (leading blanks allowed). Never fails: any
// other text gives {-1, -1}, and so does "-1-2". The result is not checked for validity.
TBookID StrToBookID(std::string_view text);

// "PUB-BOOK", e.g. "0-7".
std::string BookIDToStr(const TBookID& id);

// ---- Book types ----

// Raised by TextToBookType / TextToBookSubType for a text that names no type.
class EBookTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kBookTypeCount = 11;
inline constexpr int kBookSubTypeCount = 6;

// Human-readable names indexed by the enumeration value ("Verse Lists", "TopicIndexed").
extern const std::array<const char*, kBookTypeCount> BookTypeDisplayNames;
extern const std::array<const char*, kBookSubTypeCount> BookSubTypeDisplayNames;

// The identifier text used in book packages: btBible -> "btBible". Empty for a value out of range.
std::string BookTypeToText(TBookType t);
std::string BookSubTypeToText(TBookSubType s);

// The display name: btVerseList -> "Verse Lists". Empty for a value out of range.
std::string BookTypeDisplayName(TBookType t);
std::string BookSubTypeDisplayName(TBookSubType s);

// The type whose identifier equals `text` ignoring ASCII case ("btbible" -> btBible). Raises
// EBookTypeError "\"TEXT\" is not a valid book type" otherwise, the empty text included.
TBookType TextToBookType(std::string_view text);

// As TextToBookType, but the empty text gives bstNone; the error is
// "\"TEXT\" is not a valid book subtype".
TBookSubType TextToBookSubType(std::string_view text);

}  // namespace vm
