// vellumark search [BOOK] [--in RANGE] [--count] [--notes] QUERY...: the verses a query finds
// (with --notes, then the user's notes it finds), and under --occurrences the occurrences of one
// word in the book's word index.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/BookReading/SetSearchIndex.h"
#include "app/shell/marks/NoteSearch.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/reading/PlainTexts.h"
#include "common/reading/Readers.h"
#include "common/search/BookIndex.h"
#include "common/search/SearchJobs.h"
#include "vellumark/BookArgs.h"
#include "vellumark/BookMarks.h"
#include "vellumark/PlainText.h"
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

// A verse's text on one line: each run of blanks, TABs and line breaks as one blank, none at
// either end. Written through a pointer into the grown string.
void AppendLine(std::string& out, const std::string& reference, std::string_view text) {
  const std::size_t at = out.size();
  out.resize(at + reference.size() + text.size() + 2);
  char* w = out.data() + at;
  std::memcpy(w, reference.data(), reference.size());
  w += reference.size();
  *w++ = '\t';
  // Without branches on the text: a blank is written as ' ' and kept only after a word, and a
  // blank left at the end is taken back.
  char* const textStart = w;
  bool previousBlank = true;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    *w = blank ? ' ' : c;
    w += !(blank && previousBlank);
    previousBlank = blank;
  }
  if (previousBlank && w > textStart) --w;
  *w++ = '\n';
  out.resize(w - out.data());
}

// The listed verses' plain text read once from their page blocks, as `read` reads it: a block
// is inflated when the page changes (consecutive hits on a page share it), each unit read from
// its anchor up to the next unit's.
class TVerseLines {
 public:
  explicit TVerseLines(TBookReader& book) : book_(book) {}

  // The text of the verse's units into text; false when a unit's anchor is not where the
  // page says, the verse has cross-references or a Strong's number as text (the caller then
  // builds the verse's text the long way).
  bool Read(const TSearchVerse& verse, std::string& text) {
    text.clear();
    for (std::int32_t u = verse.Position; u <= verse.LastPosition; ++u) {
      const std::int32_t page = book_.PageOfPosition(u);
      if (page < 1 || page >= book_.GetBlockCount()) return false;
      if (page != page_) {
        page_ = page;
        block_ = book_.BlockCache().GetBlock(page);
        searchFrom_ = 0;
      }
      const std::size_t start = UnitStart(u);
      if (start == std::string_view::npos) return false;
      std::size_t length = 0;
      for (const TPlainPiece& piece :
           pieces_.ReadUntil(block_.substr(start), kUnitAnchorStart, length)) {
        if (piece.Kind == ppText || piece.Kind == ppHeading) text.append(piece.Text);
        // The listing keeps a cross-reference's marker (its link's text), which the pieces
        // leave out.
        if (piece.Kind == ppCrossRef) return false;
      }
      searchFrom_ = start + length;
    }
    // A Strong's number written as text ("&lt;H430&gt;" outside its span) is left out of the
    // excerpt, not of the pieces.
    return text.find('<') == std::string::npos;
  }

 private:
  // Where the unit at position starts (after its anchor), npos when the page lacks its anchor.
  std::size_t UnitStart(std::int32_t position) {
    return FindUnitStart(block_, searchFrom_, position);
  }

  TBookReader& book_;
  std::int32_t page_ = -1;
  std::string_view block_;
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
        std::string out, verseText;
        // A UTF-8 book is read by units; a set's volumes and 8-bit books build each verse's text.
        auto* book = dynamic_cast<TBookReader*>(&bookOrSet);
        std::optional<TVerseLines> lines;
        if (book && book->IsUtf8() && book->GetBookType() == btBible && !book->GetShowStrongs())
          lines.emplace(*book);
        for (const TSearchVerse& verse : verses) {
          if (lines && lines->Read(verse, verseText))
            AppendLine(out, FormatVerseRange(verse.Range), verseText);
          else
            AppendLine(out, FormatVerseRange(verse.Range),
                       PlainText(BuildVerseText(bookOrSet, verse, false), bookOrSet.IsUtf8(),
                                 {.VerseNumbers = false, .NoteMarkers = false}));
          if (out.size() > (1u << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
          }
        }
        // The notes apart, after the Bible's verses, under their own heading.
        if (!notes.empty()) {
          out += verses.empty() ? "My notes:\n" : "\nMy notes:\n";
          for (const TNoteHit& note : notes) AppendLine(out, NoteReference(note), note.Mark.Text);
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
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
