// Evaluating a search query over a book: the verses whose text holds every term of the query,
// each with the words that matched. The work is done in slices (TSearchJob::Run), so a window
// can show the first results at once and drop a search that a new query replaces.
//
// The evaluation reads the book only through IBookReader (locations, Strong's records) and the
// words through ISearchIndex, so it runs on a single book and on a set alike.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookfiles/ReadIdx.h"
#include "common/reading/ReaderIntf.h"
#include "common/search/SearchQueries.h"
#include "common/search/SearchRanges.h"

namespace vm {

// The word index a search reads, positions numbered as the reader numbers them.
class ISearchIndex {
 public:
  virtual ~ISearchIndex() = default;
  // One stream per stored form matching word (exact, or with one "*" as the index's wildcard),
  // marked and unmarked occurrences; empty when the index lists no such word.
  virtual TIStaticOccurrencesArray FindWord(std::string_view word) = 0;
  // Words of the index within two edits of word (a letter added, dropped, changed, or two
  // neighbours swapped), each with how often the index holds it, in its compare form. Empty by
  // default.
  virtual std::vector<TSimilarWord> SimilarWords(std::string_view /*word*/) { return {}; }
};

// Up to `most` of the similar words, entries of one word summed: the words one edit away first,
// then those two edits away, each most frequent first (then in alphabetical order).
std::vector<std::string> MostFrequentWords(std::vector<TSimilarWord> words, std::size_t most = 5);

// A word with no verse that the index may have meant: for a query that found nothing, its first
// plain word (no "*", no Strong's number, no apostrophe or hyphen) that the index lacks, and the
// query again with that word replaced by each of up to five similar words of the index, in the
// order of MostFrequentWords. Empty when there is no such word or nothing similar.
std::vector<std::string> SuggestQueries(ISearchIndex& index, const TSearchQuery& query);

// The ".idx" beside the book the reader has open (GetFileName), opened through opener. Errors of
// the opener (a missing file) and of the index (EBookReadError) propagate; for a TBookReader, an
// index whose version gives another word regime than the book's is such an error
// (TIDXReader::RequireRegimeOf). A book set's index is OpenSearchIndex's (app/BookReading).
std::shared_ptr<ISearchIndex> OpenBookSearchIndex(IBookReader& reader,
                                                  std::shared_ptr<IFileOpener> opener);

// A word that matched: its position and word number, as the index numbers them.
struct TSearchWord {
  std::int32_t Position = 0;
  std::uint16_t WordIndex = 0;
  friend auto operator<=>(const TSearchWord&, const TSearchWord&) = default;
};

// One verse found: the location's reference, its first and last position, and the words that
// matched in text order (none for a verse found only through a Strong's record that no indexed
// word carries).
struct TSearchVerse {
  TBibleRange Range;
  std::int32_t Position = 0;
  std::int32_t LastPosition = 0;
  std::vector<TSearchWord> Words;
};

// A search of one query over one range of a book. Holds the reader and the index until it is
// destroyed; destroying an unfinished job cancels it.
class TSearchJob {
 public:
  // query must be valid (IsValid); an invalid one finishes at once with no verses.
  TSearchJob(std::shared_ptr<IBookReader> reader, std::shared_ptr<ISearchIndex> index,
             TSearchQuery query, TSearchRange range = kWholeBible);
  ~TSearchJob();
  TSearchJob(const TSearchJob&) = delete;
  TSearchJob& operator=(const TSearchJob&) = delete;

  // Does up to `steps` steps of work (an occurrence read, a verse looked up); true once the
  // search has finished. Errors of the index (EBookReadError) propagate and end the job.
  bool Run(std::int32_t steps);
  // Runs slices of work until the search finishes or `budget` has passed, or, with stopAt, once
  // that many verses are found; true when finished.
  bool RunFor(std::chrono::microseconds budget, std::size_t stopAt = SIZE_MAX);
  // Runs to the end.
  void RunToEnd();

  bool Finished() const { return finished_; }
  // The verses found so far, in position order; complete once Finished.
  const std::vector<TSearchVerse>& Verses() const { return verses_; }
  const TSearchQuery& Query() const { return query_; }
  const TSearchRange& Range() const { return range_; }

 private:
  class TStream;
  class TWordStream;
  class TAnyStream;
  class TPhraseStream;
  class TStrongsStream;
  bool Step();
  std::unique_ptr<TStream> MakeStream(const TSearchTerm& term);
  std::unique_ptr<TStream> MakePhrase(const std::vector<std::string>& words,
                                      const std::string& joiners);
  // Whether word number `word` of position and the word after it are joined in the text by
  // joiner ('\'': an apostrophe, '-': a hyphen), and nothing else.
  bool JoinedBy(std::int32_t position, std::int32_t word, char joiner);

  std::int32_t unitPosition_ = -1;  // the unit whose text unitText_ holds
  std::string unitText_;
  std::vector<TSearchWord> words_;  // the words of the verse Step looks at (reused)

  std::shared_ptr<IBookReader> reader_;
  std::shared_ptr<ISearchIndex> index_;
  TSearchQuery query_;
  TSearchRange range_;
  std::vector<std::unique_ptr<TStream>> streams_;
  std::vector<TSearchVerse> verses_;
  std::int32_t budget_ = 0;
  bool finished_ = false;
};

// One reading of a term: its words and what joins each to the next (see TSearchTerm::Joiners).
using TTermReading = std::pair<std::vector<std::string>, std::string>;
// The readings a term's words are searched as: each word with an apostrophe either whole, as an
// index may store it ("king's", where the text has a plain apostrophe), or as the parts the
// scanner makes of "king\u2019s", joined by an apostrophe. Beyond four such words, only all of
// them whole or all of them split. A match of any reading is a match of the term.
std::vector<TTermReading> TermReadings(const std::vector<std::string>& words,
                                       const std::string& joiners);
// Whether text (from the start of one word to the start of the next), tags left out and entities
// decoded, is the first word's characters and then exactly one joiner ('\'' an apostrophe, '-' a
// hyphen). utf8: the text is UTF-8, else Windows-1252.
bool EndsInJoiner(std::string_view text, char joiner, bool utf8);

// The HTML of a verse as BuildText gives it (links neutralised, Strong's numbers as the
// reader's state shows them), with its words marked by the reader's SearchTermHiLiteOn/Off
// when markWords.
std::string BuildVerseText(IBookReader& reader, const TSearchVerse& verse, bool markWords);

// Adds the words of the verses that lie on page to hits as occurrences of kind 1 (for SetHits);
// nothing for a page the book does not have.
void AddPageHits(IBookReader& reader, const std::vector<TSearchVerse>& verses, std::int32_t page,
                 TOccurrenceList& hits);

}  // namespace vm
