#include "app/shell/popups/PopupRanges.h"

#include <algorithm>

#include "common/reading/ReaderIntf.h"
#include "common/util/HtmlText.h"

namespace vm {

namespace {

constexpr int kChapterVerses = 9;  // verses a pop-up shows of a whole chapter
constexpr int kRangeSpan = 9;      // a range shows its start and this many verses after it

int BookOf(TVerseRef r) { return static_cast<int>((r >> 16) & 0xFF); }
int ChapterOf(TVerseRef r) { return static_cast<int>((r >> 8) & 0xFF); }
int VerseOf(TVerseRef r) { return static_cast<int>(r & 0xFF); }
TVerseRef Ref(int book, int chapter, int verse) {
  return static_cast<TVerseRef>((book << 16) | (chapter << 8) | verse);
}

// Verses of the chapter by the table; 0 when the table does not know it.
int ChapterLength(int book, int chapter) {
  if (book < 1 || book > 84 || chapter < 1 || chapter > GetChapterCount(book)) return 0;
  return GetVerseCount(book, chapter);
}

}  // namespace

TPopupRange PopupRangeFor(const TBibleRange& asked) {
  TPopupRange shown;
  const int book = BookOf(asked.StartRef), chapter = ChapterOf(asked.StartRef);
  if (book == 0 || chapter == 0) return shown;
  const int length = ChapterLength(book, chapter);
  int verse = VerseOf(asked.StartRef);
  int endVerse = 0;
  if (verse == 0) {
    verse = 1;
    endVerse = kChapterVerses;
    shown.Cut = length > kChapterVerses;
  } else if (BookOf(asked.EndRef) != 0) {
    const TVerseRef start = Ref(book, chapter, verse);
    const bool later = asked.EndRef > start;
    const bool otherChapter =
        later && (BookOf(asked.EndRef) != book || ChapterOf(asked.EndRef) != chapter);
    // A whole chapter as the end (verse 0) reaches to that chapter's last verse.
    const int askedEnd = VerseOf(asked.EndRef) == 0 ? 255 : VerseOf(asked.EndRef);
    if (otherChapter || (later && askedEnd - verse > kRangeSpan)) {
      shown.Cut = true;
      endVerse = std::min(verse + kRangeSpan, 255);
    } else if (later) {
      endVerse = askedEnd;
    }
  }
  if (endVerse != 0 && length > 0 && endVerse > length) endVerse = std::max(length, verse);
  shown.Range.StartRef = Ref(book, chapter, verse);
  shown.Range.EndRef = (endVerse == 0 || endVerse == verse) ? 0 : Ref(book, chapter, endVerse);
  return shown;
}

std::string PopupRangeHtml(IBookReader& reader, const TBibleRange& range) {
  std::string html;
  reader.GetRangeText(range, html);
  std::int32_t first = -1;
  if (html.empty() || !reader.FindPosition(range.StartRef, first) || first < 0) return html;
  return PositionAnchor(first) + html;
}

}  // namespace vm
