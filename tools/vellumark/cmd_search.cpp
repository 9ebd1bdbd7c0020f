// vellumark search [BOOK] [--in RANGE] [--count] [--notes] QUERY...: the verses a query finds
// (with --notes, then the user's notes it finds), and under --occurrences the occurrences of one
// word in the book's word index.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/BookReading/SetSearchIndex.h"
#include "app/shell/marks/NoteSearch.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/reading/PlainTexts.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleUtils.h"
#include "common/search/BookIndex.h"
#include "common/search/SearchJobs.h"
#include "common/util/Encodings.h"
#include "vellumark/BookArgs.h"
#include "vellumark/BookMarks.h"
#include "vellumark/ReaderCommands.h"

namespace vm::cli {
namespace {

extern const Command kSearch;

// WORD<TAB>POSITION<TAB>WORDINDEX per occurrence, block after block in index order; a set
// volume after volume, its positions the set's.
int ListOccurrences(IBookReader& reader, const std::vector<std::string>& words) {
  if (words.size() != 1) throw EUsage{"--occurrences expects one WORD"};
  const std::string& word = words[0];
  std::string out;
  bool indexed = false;
  ForEachBook(reader, [&](TBookReader& book, std::int32_t firstPosition) {
    TBookIndex index(book.GetFileName(), book.GetBookID(), book.Opener());
    TIDXReader& idx = index.IndexReader();
    const TCompilerVersion version = book.DatFile().Version();
    idx.RequireRegimeOf(version.High, version.Low);
    TIStaticOccurrencesArray blocks;
    idx.FindWord(word, okAll, blocks, index.Volume);
    if (blocks.size() == 1 && blocks[0] == nullptr) return;
    indexed = true;

    // The blocks come in index order, one per matching stored form.
    std::vector<std::string_view> forms;
    for (std::int32_t i = 0; i < idx.WordCount(); ++i)
      if (IdxWordMatches(idx.StoredWord(i), word, idx.Regime())) forms.push_back(idx.StoredWord(i));
    if (forms.size() != blocks.size()) throw std::runtime_error("the word index is inconsistent");
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      TOccurrence occ;
      while (blocks[b]->GetNext(occ)) {
        out.append(forms[b]).append("\t").append(std::to_string(firstPosition + occ.Position));
        out.append("\t").append(std::to_string(occ.WordIndex)).append("\n");
      }
    }
  });
  if (!indexed) return kExitFailure;
  std::fwrite(out.data(), 1, out.size(), stdout);
  return kExitOk;
}

// The listing's output: lines written through a pointer into a buffer that keeps 16 bytes to
// spare after its text (for stores of whole vectors), drained to stdout in large writes.
class TListing {
 public:
  ~TListing() { Drain(); }

  // Starts a line: the reference and a TAB.
  void Start(std::string_view reference) {
    Reserve(reference.size() + 1);
    std::memcpy(buffer_.data() + length_, reference.data(), reference.size());
    length_ += reference.size();
    buffer_[length_++] = '\t';
    textStart_ = length_;
    blank_ = true;
  }

  // Appends text to the line's text: each run of blanks, TABs and line breaks as one blank
  // (also a run that goes on from text appended before), none at the start.
  void Append(std::string_view text) {
    Reserve(text.size());
    char* w = buffer_.data() + length_;
    const char* p = text.data();
    const char* const end = p + text.size();
#if defined(__SSE2__)
    // 16 bytes at a time while they hold no TAB or line break and no blank after a blank: the
    // text the pieces give is mostly like that.
    for (; end - p >= 16; p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')),
                                          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                                       _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
      const unsigned blanks = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
      if (_mm_movemask_epi8(breaks) != 0 || (blanks & ((blanks << 1) | blank_)) != 0) {
        w = AppendSlowly(w, p, p + 16);
        continue;
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), v);
      w += 16;
      blank_ = (blanks >> 15) & 1;
    }
#endif
    length_ = AppendSlowly(w, p, end) - buffer_.data();
  }

  // Ends the line: a blank left at the end is taken back.
  void Finish() {
    if (blank_ && length_ > textStart_) --length_;
    buffer_[length_++] = '\n';
    if (length_ >= (1u << 16)) Drain();
  }

 private:
  // Without branches on the text: a blank is written as ' ' and kept only after a word.
  char* AppendSlowly(char* w, const char* p, const char* end) {
    bool previous = blank_;
    for (; p < end; ++p) {
      const char c = *p;
      const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
      *w = blank ? ' ' : c;
      w += !(blank && previous);
      previous = blank;
    }
    blank_ = previous;
    return w;
  }

  void Reserve(std::size_t n) {
    if (buffer_.size() < length_ + n + 17)
      buffer_.resize(std::max(2 * buffer_.size(), length_ + n + 4096));
  }

  void Drain() {
    std::fwrite(buffer_.data(), 1, length_, stdout);
    length_ = 0;
  }

  std::string buffer_;
  std::size_t length_ = 0;
  std::size_t textStart_ = 0;
  bool blank_ = true;  // the line's text is empty or ends in a blank
};

// The references of listed verses as FormatVerseRange writes them; a single verse's from its
// chapter's reference, formatted once per chapter ("Genesis 1" and ":" and the verse number),
// the way FormatVerseRef writes a verse.
class TVerseReferences {
 public:
  std::string_view Of(const TBibleRange& range) {
    const TVerseRef start = range.StartRef, end = range.EndRef;
    if ((end != start && RefBook(end) != 0) || RefBook(start) == 0 || RefChapter(start) == 0 ||
        RefVerse(start) == 0) {
      text_ = FormatVerseRange(range);
      return text_;
    }
    const TVerseRef chapter = start & ~TVerseRef(0xFF);
    if (chapter != chapter_ || prefix_.empty()) {
      chapter_ = chapter;
      prefix_ = FormatVerseRef(chapter) + ":";
    }
    char digits[4];
    const char* digitsEnd = std::to_chars(digits, digits + sizeof digits, RefVerse(start)).ptr;
    text_.assign(prefix_).append(digits, static_cast<std::size_t>(digitsEnd - digits));
    return text_;
  }

 private:
  TVerseRef chapter_ = 0;
  std::string prefix_, text_;
};

// The listed verses' plain text read from their page blocks as `read` reads them, with the
// markers a page shows (a cross-reference's "\u2020") and without Strong's numbers: a block is
// inflated (and an 8-bit one converted) when the page changes, so consecutive hits on a page
// share it, and each unit is read once, from its anchor up to the next unit's. A set's verse
// is read from the volume that holds it.
class TVerseLines {
 public:
  // The Strong's numbers a Bible writes as text are left out as its excerpts leave them out;
  // other books keep them (a commentary may write about a number).
  explicit TVerseLines(IBookReader& reader)
      : pieces_({.CrossRefMarkers = true, .DropStrongsText = reader.GetBookType() == btBible}) {
    ForEachBook(reader, [&](TBookReader& book, std::int32_t first) {
      volumes_.push_back({&book, first});
    });
  }

  // Appends the text of the verse's units to the line, the text and heading pieces as they
  // stand; a unit the book's pages do not hold adds nothing.
  void Append(const TSearchVerse& verse, TListing& line) {
    std::size_t v = volumes_.size();
    while (v > 1 && volumes_[v - 1].FirstPosition > verse.Position) --v;
    const TVolume& volume = volumes_[v - 1];
    if (&volume != volume_) {
      volume_ = &volume;
      page_ = -1;
    }
    for (std::int32_t u = verse.Position; u <= verse.LastPosition; ++u) {
      const std::int32_t position = u - volume.FirstPosition;
      if (!OnPage(*volume.Book, position)) continue;
      const std::size_t start = FindUnitStart(block_, searchFrom_, position);
      if (start == std::string_view::npos) continue;
      std::size_t length = 0;
      for (const TPlainPiece& piece :
           pieces_.ReadUntil(block_.substr(start), kUnitAnchorStart, length))
        if (piece.Kind == ppText || piece.Kind == ppHeading) line.Append(piece.Text);
      searchFrom_ = start + length;
    }
  }

 private:
  struct TVolume {
    TBookReader* Book;
    std::int32_t FirstPosition;  // the set's position of the volume's position 0
  };

  // Makes the page that holds position the current one; false when the book has none.
  bool OnPage(TBookReader& book, std::int32_t position) {
    if (page_ > 0 && position >= pageFirst_ && position <= pageLast_) return true;
    if (position < 0) return false;
    const std::int32_t page = book.PageOfPosition(position);
    if (page < 1 || page >= book.GetBlockCount()) return false;
    if (page != page_) {
      page_ = page;
      pageFirst_ = book.FirstPositionOfPage(page);
      pageLast_ = book.LastPositionOfPage(page);
      block_ = book.BlockCache().GetBlock(page);
      if (!book.IsUtf8()) {
        converted_ = Windows1252ToUtf8(block_);
        block_ = converted_;
      }
      searchFrom_ = 0;
    }
    return true;
  }

  std::vector<TVolume> volumes_;
  const TVolume* volume_ = nullptr;
  std::int32_t page_ = -1, pageFirst_ = 0, pageLast_ = -1;
  std::string_view block_;
  std::string converted_;  // an 8-bit block in UTF-8
  std::size_t searchFrom_ = 0;
  TPlainPieceReader pieces_;
};

// The notes of the book whose text holds query, read from the marks file the reader window
// keeps; its problems are told on stderr.
std::vector<TNoteHit> FindNotes(IBookReader& reader, const TBookArgument& book,
                                const TSearchQuery& query, const TSearchRange& range) {
  TMarksFile file(BookMarksFile(book.FileName, reader).Path);
  const std::string report = file.Load();
  if (!report.empty()) std::fprintf(stderr, "vellumark: %s\n", report.c_str());
  std::vector<TMark> marks;
  for (const auto& [key, mark] : file.Marks()) marks.push_back(mark);
  return SearchNotes(marks, query, range);
}

std::string NoteReference(const TNoteHit& hit) {
  if (hit.Range.StartRef == 0) return hit.Mark.Reference;
  return hit.Range.EndRef == 0 ? FormatVerseRef(hit.Range.StartRef) : FormatVerseRange(hit.Range);
}

int RunSearch(ParsedArgs& args) {
  return RunBookCommand(
      kSearch, args,  // options, BOOK and help from kSearch's table
      [](IBookReader& bookOrSet, ParsedArgs& parsed, const TBookArgument& bookArg) {
        const bool inNotes = parsed.Get("--notes") != nullptr;
        if (parsed.Get("--occurrences")) {
          if (inNotes) throw EUsage{"--notes does not go with --occurrences"};
          return ListOccurrences(bookOrSet, parsed.words);
        }
        TSearchRange range = kWholeBible;
        if (const std::string* in = parsed.Get("--in"))
          if (!ParseSearchRange(*in, range))
            throw EUsage{"--in expects OT, NT, AP, BOOK or BOOK-BOOK, not '" + *in + "'"};
        std::string text;
        for (const std::string& word : parsed.words) text += (text.empty() ? "" : " ") + word;
        const TSearchQuery query = ParseSearchQuery(text);
        if (!query.IsValid()) throw EUsage{query.Error};

        // A set is searched as one book, through its volumes' indexes read as one. The reader
        // lives as long as this call; the job does not keep it beyond.
        std::shared_ptr<IBookReader> reader(&bookOrSet, [](IBookReader*) {});
        TSearchJob job(reader, OpenSearchIndex(bookOrSet, GetFileOpener()), query, range);
        job.RunToEnd();
        const std::vector<TSearchVerse>& verses = job.Verses();
        std::vector<TNoteHit> notes;
        if (inNotes) notes = FindNotes(bookOrSet, bookArg, query, range);
        const int status = verses.empty() && notes.empty() ? kExitFailure : kExitOk;
        if (parsed.Get("--count")) {
          PrintLine(std::to_string(verses.size()));
          if (inNotes) PrintLine(std::to_string(notes.size()) + " in my notes");
          return status;
        }
        {
          TListing listing;
          TVerseLines lines(bookOrSet);
          TVerseReferences references;
          for (const TSearchVerse& verse : verses) {
            listing.Start(references.Of(verse.Range));
            lines.Append(verse, listing);
            listing.Finish();
          }
        }  // the verses written
        // The notes apart, after the Bible's verses, under their own heading.
        if (!notes.empty()) {
          std::fputs(verses.empty() ? "My notes:\n" : "\nMy notes:\n", stdout);
          TListing listing;
          for (const TNoteHit& note : notes) {
            listing.Start(NoteReference(note));
            listing.Append(note.Mark.Text);
            listing.Finish();
          }
        }
        return status;
      });
}

const Command kSearch{
    "search",
    "the verses that hold a word, a phrase or a Strong's number",
    "[BOOK] [--notes] QUERY...\n[BOOK] --occurrences WORD",
    "Prints REFERENCE<TAB>TEXT for every verse that QUERY finds, in book order: the reference\n"
    "with full book names and the verse's plain text without note markers. The words of QUERY\n"
    "are joined with blanks into one query:\n"
    "  love             the word, letter case ignored as the book's index ignores it\n"
    "  love*  *eth      one \"*\" stands for any run of characters, in any letter case\n"
    "  king's  Beth-el  an apostrophe or a hyphen joins the parts of one word\n"
    "  faith hope       every verse that holds all of the words\n"
    "  '\"in the beginning\"'   a phrase: the words adjacent and in order\n"
    "  H430  G26        a Strong's number\n"
    "\n"
    "With --notes the notes of BOOK that QUERY finds (the reader window's notes, kept in\n"
    "$XDG_DATA_HOME/vellumark/ID-SHORTNAME.marks), by the same rules, follow the verses after a\n"
    "line \"My notes:\": REFERENCE<TAB>NOTE, the note on one line.\n"
    "Exit code 1 when nothing is found.\n"
    "\n"
    "--occurrences lists the occurrences of one WORD in the book's .idx instead:\n"
    "WORD<TAB>POSITION<TAB>WORDINDEX per occurrence, WORD being the form the index stores,\n"
    "block after block in index order (for a set, volume after volume, positions the set's).",
    {{"--in", "RANGE", "search OT, NT, AP (the deuterocanon), a BOOK or BOOK-BOOK (\"Matt-John\")",
      ""},
     {"--count", "", "print only the number of verses found", ""},
     {"--occurrences", "", "list the index's occurrences of one WORD", ""},
     {"--notes", "", "also search the notes of BOOK, listed after the verses", ""}},
    ogBook | ogPager,
    {{"vellumark search --count --in NT love", "157"}},
    RunSearch};

}  // namespace

VM_REGISTER_COMMAND(kSearch);

}  // namespace vm::cli
