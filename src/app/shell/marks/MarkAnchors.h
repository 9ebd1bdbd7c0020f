// Where a mark lies in the book on show. A mark is addressed by the book's own word numbers
// (position and word number) and carries its reference and the words it marked; in a newer
// edition those words may have moved. Anchoring checks the words at the span; when they are not
// there it looks for them in the verses of the mark's reference and moves the mark where they
// occur exactly once; otherwise the mark is lost: kept as it is, listed, never dropped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/marks/MarksFile.h"
#include "common/scripture/BibleUtils.h"

namespace vm {

class IBookReader;

// What anchoring reads of a book.
class IMarkedText {
 public:
  virtual ~IMarkedText() = default;
  // The words of the unit at `position`, indexed by word number as the word index numbers them
  // (Strong's numbers are not words); empty when the book has no such position.
  virtual std::vector<std::string> Words(std::int32_t position) = 0;
  // The first and the last position of the verses `range` names; false when the book has none.
  virtual bool Positions(const TBibleRange& range, std::int32_t& first, std::int32_t& last) = 0;
  // The words of the unit at `position` as a page shows them (each word's own characters, its
  // entities decoded, in UTF-8), indexed as Words; by default Words itself.
  virtual std::vector<std::string> ShownWords(std::int32_t position) { return Words(position); }
};

// The words of one unit's HTML indexed by word number, as the word index numbers them with the
// scanner `switches`; Strong's numbers shown in the text are left out.
std::vector<std::string> UnitWords(std::string_view html, std::uint32_t switches);

// The words of one unit's HTML as a page shows them, indexed as UnitWords: the bytes the scanner
// took for each word with their entities decoded, in UTF-8 (`windows1252`: the book's bytes
// converted). UnitShownWords("lov&#101;d", ...) -> {"loved"}.
std::vector<std::string> UnitShownWords(std::string_view html, std::uint32_t switches,
                                        bool windows1252);

// The words of a book reader (a single book or a set).
class TReaderMarkedText : public IMarkedText {
 public:
  explicit TReaderMarkedText(IBookReader& reader) : reader_(reader) {}
  std::vector<std::string> Words(std::int32_t position) override;
  bool Positions(const TBibleRange& range, std::int32_t& first, std::int32_t& last) override;
  std::vector<std::string> ShownWords(std::int32_t position) override;

 private:
  // The HTML of the unit at `position` ("" when the book has none) and the scanner's switches.
  std::string UnitHtml(std::int32_t position, std::uint32_t& switches);

  IBookReader& reader_;
};

// A mark's reference as written in the file: "Jn 3:16", "Jn 3:16-18", "Jn 3:36-4:2".
std::string MarkReferenceText(const TBibleRange& range);
// Reads MarkReferenceText's form; false when it names no verse.
bool ParseMarkReference(std::string_view text, TBibleRange& range);

// The words of `span` joined by one blank; "" when the book does not hold all of them.
std::string SpanWords(IMarkedText& text, const TWordSpan& span);

// A highlight of the whole verses of `range` (the first word of the first to the last word of the
// last) in `colour`; Reference "" when the book does not hold them.
TMark MarkVerses(IMarkedText& text, const TBibleRange& range, int colour);

enum TAnchorResult {
  arInPlace,  // the span holds the mark's words
  arMoved,    // found once elsewhere in the verses of its reference: Span changed
  arLost,     // not found, or found more than once: the mark is unchanged
};

// Anchors `mark` in the book `text` reads (see above).
TAnchorResult AnchorMark(IMarkedText& text, TMark& mark);

}  // namespace vm
