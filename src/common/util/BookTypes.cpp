/*
 * Turns book identifiers and book types into text and back. The identifier and display-name tables
 * are indexed by enumeration value, so their entries must stay in the order of the enums in the
 * header. Type parsing searches a table with FindIdent and raises on no match, while formatting
 * goes through EntryOrEmpty and yields empty text. StrToBookID reports failure by returning {-1,
 * -1} instead.
 */
#include "common/util/BookTypes.h"

#include <charconv>

namespace vm {

namespace {

constexpr std::array<const char*, kBookTypeCount> kBookTypeIdents = {
    "btBible",  "btCommentary",   "btWordIndexed", "btDateIndexed", "btLiterature",     "btAtlas",
    "btLesson", "btUnstructured", "btNotes",       "btVerseList",   "btCrossReference",
};

constexpr std::array<const char*, kBookSubTypeCount> kBookSubTypeIdents = {
    "bstNone",       "bstTopics",      "bstStrongsCompatible",
    "bstStudyNotes", "bstInterlinear", "bstTopicIndexed",
};

// A whole signed decimal int32: leading blanks, an optional sign, digits and nothing else.
bool ParseWholeInt(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  text.remove_prefix(i);
  // std::from_chars takes a minus sign but no plus, so the plus is dropped by hand. Without the
  // check for a following minus, "+-5" would parse as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Text after the digits leaves ptr short of end, so "12a" fails; a number too large for int32
  // sets ec.
  return ec == std::errc() && ptr == end;
}

// Folds only A-Z, independent of the locale; bytes above 0x7F must match exactly.
bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

template <std::size_t N>
int FindIdent(const std::array<const char*, N>& idents, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i)
    if (SameTextAscii(idents[i], text)) return static_cast<int>(i);
  return -1;
}

// The unsigned index lets one comparison cover every out-of-range value, such as an enum cast from
// 200.
template <std::size_t N>
std::string EntryOrEmpty(const std::array<const char*, N>& table, unsigned index) {
  return index < N ? std::string(table[index]) : std::string();
}

}  // namespace

const std::array<const char*, kBookTypeCount> BookTypeDisplayNames = {
    "Bible",  "Commentary",   "Word Indexed", "Date Indexed", "Literature",      "Atlas",
    "Lesson", "Unstructured", "Notes",        "Verse Lists",  "Cross-reference",
};

const std::array<const char*, kBookSubTypeCount> BookSubTypeDisplayNames = {
    "None", "Topics", "Strongs Compatible", "Study Notes", "Interlinear", "TopicIndexed",
};

TBookID MakeBookID(std::int32_t pub, std::int32_t book) { return TBookID{pub, book}; }

bool IsValidBookID(const TBookID& id) { return id.PublisherID >= 0 && id.BookNumber >= 1; }

bool SameBookID(const TBookID& a, const TBookID& b) { return a == b; }

TBookID StrToBookID(std::string_view text) {
  const TBookID none{};
  // A dash wins over a colon wherever it stands: "5:-3" splits into "5:" and "3" and is refused,
  // while "5--3" gives {5, -3}. In "-1-2" the left side is empty, which ParseWholeInt refuses.
  auto sep = text.find('-');
  if (sep == std::string_view::npos) sep = text.find(':');
  if (sep == std::string_view::npos) return none;
  std::int32_t pub = 0, book = 0;
  if (!ParseWholeInt(text.substr(0, sep), pub)) return none;
  // At most 255 characters after the separator are examined.
  if (!ParseWholeInt(text.substr(sep + 1, 255), book)) return none;
  return TBookID{pub, book};
}

std::string BookIDToStr(const TBookID& id) {
  return std::to_string(id.PublisherID) + "-" + std::to_string(id.BookNumber);
}

std::string BookTypeToText(TBookType t) { return EntryOrEmpty(kBookTypeIdents, t); }
std::string BookSubTypeToText(TBookSubType s) { return EntryOrEmpty(kBookSubTypeIdents, s); }
std::string BookTypeDisplayName(TBookType t) { return EntryOrEmpty(BookTypeDisplayNames, t); }
std::string BookSubTypeDisplayName(TBookSubType s) {
  return EntryOrEmpty(BookSubTypeDisplayNames, s);
}

TBookType TextToBookType(std::string_view text) {
  int i = FindIdent(kBookTypeIdents, text);
  if (i < 0) throw EBookTypeError("\"" + std::string(text) + "\" is not a valid book type");
  return static_cast<TBookType>(i);
}

TBookSubType TextToBookSubType(std::string_view text) {
  if (text.empty()) return bstNone;
  int i = FindIdent(kBookSubTypeIdents, text);
  if (i < 0) throw EBookTypeError("\"" + std::string(text) + "\" is not a valid book subtype");
  return static_cast<TBookSubType>(i);
}

}  // namespace vm
