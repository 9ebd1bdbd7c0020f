/*
 * Turns a unit's HTML into words indexed by word number, and uses those lists to make marks, check
 * them and find them again. TReaderMarkedText gets the HTML from the reader, while the mark
 * functions see only IMarkedText. MarkVerses and AnchorMark both take their text from SpanWords,
 * so a mark's words are joined alike when it is made and when it is checked. The reference text is
 * the way back to the verses when the words are no longer at their span.
 */
#include "app/shell/marks/MarkAnchors.h"

#include <algorithm>
#include <optional>

#include "common/bookfiles/ParseUtils.h"
#include "common/reading/ReaderIntf.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleRefs.h"
#include "common/util/Encodings.h"

namespace vm {

namespace {

// A word of the book and where it stands.
struct TPlacedWord {
  TWordAddress Address;
  const std::string* Text;
};

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(' ', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    // Runs of blanks yield no empty words: "a  b" gives "a" and "b".
    if (stop > start) words.emplace_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return words;
}

}  // namespace

std::vector<std::string> UnitWords(std::string_view html, std::uint32_t switches) {
  std::vector<std::string> words;
  for (TNumberedWord& word : NumberWords(html, switches)) {
    if (!word.Word.empty() && word.Word.front() == '<') continue;  // a Strong's number
    if (word.Number < 0 || word.Number > 100000) continue;
    // The list grows to the highest number met, and numbers passed over stay as empty strings:
    // words 0 and 2 give three entries, the middle one empty. The bound above limits this growth.
    if (static_cast<std::size_t>(word.Number) >= words.size()) words.resize(word.Number + 1);
    words[word.Number] = std::move(word.Word);
  }
  return words;
}

std::vector<std::string> UnitShownWords(std::string_view html, std::uint32_t switches,
                                        bool windows1252) {
  std::vector<std::string> words;
  for (const TNumberedWord& word : NumberWords(html, switches)) {
    if (word.End <= word.Start || word.End > html.size()) continue;  // a Strong's number
    if (word.Number < 0 || word.Number > 100000) continue;
    if (static_cast<std::size_t>(word.Number) >= words.size()) words.resize(word.Number + 1);
    std::string& shown = words[word.Number];
    // When a number comes again the later word replaces the earlier, as the assignment in
    // UnitWords does.
    shown.clear();
    const std::string_view bytes = html.substr(word.Start, word.End - word.Start);
    for (const char* p = bytes.data(); p < bytes.data() + bytes.size();) {
      if (*p == '&') {
        // This branch relies on the call to move p forward; nothing else here does.
        AppendDecodedEntity(bytes, p, shown);
      } else if (windows1252 && static_cast<unsigned char>(*p) >= 0x80) {
        shown += Windows1252ToUtf8(std::string_view(p, 1));
        ++p;
      } else {
        shown += *p++;
      }
    }
  }
  return words;
}

std::string TReaderMarkedText::UnitHtml(std::int32_t position, std::uint32_t& switches) {
  if (position <= 0) return {};
  const std::int32_t page = reader_.PageOfPosition(position);
  // A page that is its own head page yields no HTML, like a page outside 1..GetBlockCount() - 1.
  // `switches` is then left unset, so callers test the HTML first.
  if (page < 1 || page >= reader_.GetBlockCount() || reader_.HeadOfPage(page) == page) return {};
  switches = reader_.GetWordScanOptions(reader_.GetBookType() == btBible);
  // A single book hands over its stored block; any other reader has to write the page body, from
  // which the position's text is cut.
  if (auto* book = dynamic_cast<TBookReader*>(&reader_))
    return std::string(PositionText(book->ReadBlock(page), position));
  TFastAppendString out;
  reader_.WritePageBody(page, out);
  return std::string(PositionText(out.GetText(), position));
}

std::vector<std::string> TReaderMarkedText::Words(std::int32_t position) {
  std::uint32_t switches = 0;
  const std::string html = UnitHtml(position, switches);
  if (html.empty()) return {};
  return UnitWords(html, switches);
}

std::vector<std::string> TReaderMarkedText::ShownWords(std::int32_t position) {
  std::uint32_t switches = 0;
  const std::string html = UnitHtml(position, switches);
  if (html.empty()) return {};
  return UnitShownWords(html, switches, !reader_.IsUtf8());
}

bool TReaderMarkedText::Positions(const TBibleRange& range, std::int32_t& first,
                                  std::int32_t& last) {
  std::int32_t end = 0;
  if (!reader_.FindPosition(range.StartRef, first)) return false;
  // An end the book does not hold shrinks the range to its first verse instead of failing.
  if (!reader_.FindPosition(range.EndRef != 0 ? range.EndRef : range.StartRef, end)) end = first;
  last = std::max(first, reader_.GetLocationEnd(end));
  return true;
}

std::string MarkReferenceText(const TBibleRange& range) {
  if (range.EndRef == 0 || range.EndRef == range.StartRef)
    return FormatVerseRef(range.StartRef, bnsShort);
  return FormatVerseRange(range, bnsShort);
}

bool ParseMarkReference(std::string_view text, TBibleRange& range) {
  // The dash is sought from the colon on, so a hyphen in a book's name does not split the text. In
  // "Jn 3:16-18" the colon is at 4 and the dash at 7. Without a colon no dash is found, and the
  // whole text is read as one reference.
  const std::size_t dash = text.find('-', text.find(':'));
  const TVerseRef start = StrToVerseRef(text.substr(0, dash));
  if (start == 0 || IsNotBibleBook(start) || RefVerse(start) == 0) return false;
  TVerseRef end = 0;
  if (dash != std::string_view::npos) {
    // The start is passed along so that a bare "18" can be read relative to it; an end before the
    // start is refused.
    end = StrToVerseRef(text.substr(dash + 1), start);
    if (end == 0 || end < start) return false;
  }
  range = {start, end};
  return true;
}

// The first position counts from its start word, the last up to its end word, and those between in
// full: a span from (10, 3) to (12, 1) takes word 3 onward of 10, all of 11 and words 0 and 1 of
// 12. One position without words makes the whole result empty.
std::string SpanWords(IMarkedText& text, const TWordSpan& span) {
  std::string joined;
  for (std::int32_t position = span.First.Position; position <= span.Last.Position; ++position) {
    const std::vector<std::string> words = text.Words(position);
    if (words.empty()) return {};
    const std::int32_t from = position == span.First.Position ? span.First.Word : 0;
    const std::int32_t to = position == span.Last.Position
                                ? span.Last.Word
                                : static_cast<std::int32_t>(words.size()) - 1;
    if (to >= static_cast<std::int32_t>(words.size())) return {};
    for (std::int32_t w = from; w <= to; ++w) {
      // Gaps in the numbering are passed over, so they add no second blank.
      if (words[w].empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += words[w];
    }
  }
  return joined;
}

TMark MarkVerses(IMarkedText& text, const TBibleRange& range, int colour) {
  TMark mark;
  std::int32_t first = 0, last = 0;
  if (!text.Positions(range, first, last)) return mark;
  // The span runs from the first position that has words to the last word of the last one.
  while (first <= last && text.Words(first).empty()) ++first;
  std::vector<std::string> lastWords;
  while (last >= first && (lastWords = text.Words(last)).empty()) --last;
  if (first > last) return mark;
  mark.Span = {{first, 0}, {last, static_cast<std::int32_t>(lastWords.size()) - 1}};
  mark.Words = SpanWords(text, mark.Span);
  if (mark.Words.empty()) return {};
  mark.Reference = MarkReferenceText(range);
  mark.Colour = colour;
  return mark;
}

TAnchorResult AnchorMark(IMarkedText& text, TMark& mark) {
  // The test for empty words matters: SpanWords returns "" on failure, which would otherwise equal
  // a mark without words and count as in place.
  if (!mark.Words.empty() && SpanWords(text, mark.Span) == mark.Words) return arInPlace;
  TBibleRange range;
  std::int32_t first = 0, last = 0;
  const std::vector<std::string> wanted = SplitWords(mark.Words);
  if (wanted.empty() || !ParseMarkReference(mark.Reference, range) ||
      !text.Positions(range, first, last))
    return arLost;
  // Every word of the reference's verses in reading order, then each place the words start.
  std::vector<std::vector<std::string>> units;
  // The entries point into the strings of `units`, which must not change while `placed` is in use.
  std::vector<TPlacedWord> placed;
  units.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int32_t position = first; position <= last; ++position)
    units.push_back(text.Words(position));
  for (std::size_t u = 0; u < units.size(); ++u)
    for (std::size_t w = 0; w < units[u].size(); ++w)
      if (!units[u][w].empty())
        placed.push_back(
            {{first + static_cast<std::int32_t>(u), static_cast<std::int32_t>(w)}, &units[u][w]});
  std::optional<TWordSpan> found;
  // The sum avoids a subtraction that would wrap when there are fewer placed words than wanted
  // ones. Two wanted words among five are tried at starts 0..3. Overlapping matches count too: "a
  // b a" in "a b a b a" is found twice, so the mark is lost.
  for (std::size_t start = 0; start + wanted.size() <= placed.size(); ++start) {
    bool match = true;
    for (std::size_t i = 0; i < wanted.size() && match; ++i)
      match = *placed[start + i].Text == wanted[i];
    if (!match) continue;
    if (found) return arLost;  // more than once: no way to tell which
    found = TWordSpan{placed[start].Address, placed[start + wanted.size() - 1].Address};
  }
  if (!found) return arLost;
  mark.Span = *found;
  return arMoved;
}

}  // namespace vm
