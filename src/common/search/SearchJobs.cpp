/*
 * Searches a book by turning each term of a query into a stream of matches in text order and
 * walking the streams together, verse by verse. A step takes the verse of the furthest head,
 * brings the other streams up to it, and records the verse when every term has a match there.
 * Streams only move forward, and they charge their reads to one budget shared with the job, so a
 * search can stop after a slice of work and resume where it was. The functions at the end turn
 * results into verse text and page hits, and propose other queries for a word that is not found.
 */
#include "common/search/SearchJobs.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/bookfiles/ParseUtils.h"
#include "common/reading/Readers.h"
#include "common/search/BookIndex.h"
#include "common/util/Encodings.h"
#include "common/util/Unicode.h"

namespace vm {

namespace {

// The largest value, so that an ended stream sorts after every real match and the merges need no
// separate test for it.
constexpr std::int32_t kNoPosition = std::numeric_limits<std::int32_t>::max();

// A book's own ".idx". An 8-bit index stores words in the book's encoding.
class TBookSearchIndex : public ISearchIndex {
 public:
  TBookSearchIndex(IBookReader& reader, std::shared_ptr<IFileOpener> opener)
      : index_(reader.GetFileName(), reader.GetBookID(), std::move(opener)),
        convert_(index_.IndexReader().Regime() == irByte && !reader.IsUtf8()) {}

  void RequireRegimeOf(TCompilerVersion book) {
    index_.IndexReader().RequireRegimeOf(book.High, book.Low);
  }

  // Null blocks are dropped because TWordStream dereferences each block and SuggestQueries takes
  // an empty result to mean that the word is not in the book.
  TIStaticOccurrencesArray FindWord(std::string_view word) override {
    TIStaticOccurrencesArray blocks;
    const std::string text = convert_ ? Utf8ToWindows1252(word) : std::string(word);
    index_.IndexReader().FindWord(text, okAll, blocks, index_.Volume);
    std::erase(blocks, nullptr);
    return blocks;
  }

  // Asks in the index's encoding and converts the answers back, so that callers see UTF-8 on both
  // sides.
  std::vector<TSimilarWord> SimilarWords(std::string_view word) override {
    const std::string text = convert_ ? Utf8ToWindows1252(word) : std::string(word);
    std::vector<TSimilarWord> words;
    for (TSimilarWord& w : index_.IndexReader().SimilarWords(text)) {
      if (convert_) w.Word = Windows1252ToUtf8(w.Word);
      words.push_back(std::move(w));
    }
    return words;
  }

 private:
  // Declared before convert_, whose initializer asks the opened index for its regime.
  TBookIndex index_;
  bool convert_;
};

// A match of one term: `Length` adjacent words from (Position, WordIndex); Length 0 for a place
// known only by its position.
struct TMatch {
  // The default values are the end marker: a stream sets its head to {} when it has no more
  // matches.
  std::int32_t Position = kNoPosition;
  std::int32_t WordIndex = 0;
  std::int32_t Length = 1;
};

// Text order, by position and then by word number: (10, 7) comes before (11, 0), and (10, 2)
// before (10, 3).
bool Before(std::int32_t p1, std::int32_t w1, std::int32_t p2, std::int32_t w2) {
  return p1 < p2 || (p1 == p2 && w1 < w2);
}

}  // namespace

std::shared_ptr<ISearchIndex> OpenBookSearchIndex(IBookReader& reader,
                                                  std::shared_ptr<IFileOpener> opener) {
  auto index = std::make_shared<TBookSearchIndex>(reader, std::move(opener));
  // An index whose version gives another word regime than the book's would find nothing.
  if (auto* book = dynamic_cast<TBookReader*>(&reader)) {
    // Only a TBookReader gives access to the data file's version; for other readers the check is
    // skipped.
    const TCompilerVersion version = book->DatFile().Version();
    index->RequireRegimeOf(version);
  }
  return index;
}

// The matches of one term in text order. Head is the current match (Position kNoPosition at the
// end); every step forward counts against the job's budget.
class TSearchJob::TStream {
 public:
  // Keeps a reference to the job's counter, not a copy, so that work done deep inside nested
  // streams shortens the current Run.
  explicit TStream(std::int32_t& budget) : budget_(budget) {}
  virtual ~TStream() = default;
  const TMatch& Head() const { return head_; }
  bool AtEnd() const { return head_.Position == kNoPosition; }
  // Moves to the first match at or after (position, wordIndex).
  virtual void SeekTo(std::int32_t position, std::int32_t wordIndex) = 0;
  // Advances by one word, not by Length, so that overlapping phrases are all found: in "a b a b a"
  // the phrase "a b a" matches at words 0 and 2.
  void Next() { SeekTo(head_.Position, head_.WordIndex + 1); }

 protected:
  std::int32_t& budget_;
  TMatch head_;
};

// The occurrences of one word: the streams of its stored forms merged.
class TSearchJob::TWordStream : public TStream {
 public:
  TWordStream(std::int32_t& budget, TIStaticOccurrencesArray blocks)
      : TStream(budget), blocks_(std::move(blocks)), heads_(blocks_.size()) {
    // Reads the first occurrence of each block, so the stream stands on its first match once
    // built. Without blocks it is at its end from the start.
    for (std::size_t b = 0; b < blocks_.size(); ++b) Load(b, blocks_[b]->GetNext(heads_[b]));
    Pick();
  }
  // Each block that lies behind the target is read on one occurrence at a time; blocks already
  // there stay put. A place held by two blocks is reported once, since the next seek moves both
  // past it.
  void SeekTo(std::int32_t position, std::int32_t wordIndex) override {
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      TOccurrence& h = heads_[b];
      while (h.Position != kNoPosition && Before(h.Position, h.WordIndex, position, wordIndex))
        Load(b, blocks_[b]->GetNext(h));
    }
    Pick();
  }

 private:
  void Load(std::size_t b, bool got) {
    // Charged even when the block has run out, as the read was made all the same.
    --budget_;
    if (!got) heads_[b].Position = kNoPosition;
  }
  // Takes the earliest of the block heads. Starting from the end marker, it leaves the stream at
  // its end when all blocks have run out.
  void Pick() {
    head_ = {};
    for (const TOccurrence& h : heads_)
      if (Before(h.Position, h.WordIndex, head_.Position, head_.WordIndex))
        head_ = {h.Position, h.WordIndex, 1};
  }
  // Declared before heads_, which the constructor sizes from it.
  TIStaticOccurrencesArray blocks_;
  std::vector<TOccurrence> heads_;
};

// The matches of any of several streams (the readings of one term), merged in text order; of
// two at one place the longer.
class TSearchJob::TAnyStream : public TStream {
 public:
  TAnyStream(std::int32_t& budget, std::vector<std::unique_ptr<TStream>> streams)
      : TStream(budget), streams_(std::move(streams)) {
    Pick();
  }
  // Moves only the readings that lie behind the target; one that is already further on keeps its
  // match for a later call.
  void SeekTo(std::int32_t position, std::int32_t wordIndex) override {
    for (const auto& stream : streams_) {
      const TMatch& h = stream->Head();
      if (Before(h.Position, h.WordIndex, position, wordIndex)) stream->SeekTo(position, wordIndex);
    }
    Pick();
  }

 private:
  // The longer match wins so that all its words get marked: at one place "king's" read whole has
  // Length 1, read as "king" and "s" it has Length 2, and the second is kept.
  void Pick() {
    head_ = {};
    for (const auto& stream : streams_) {
      const TMatch& h = stream->Head();
      if (Before(h.Position, h.WordIndex, head_.Position, head_.WordIndex) ||
          (h.Position == head_.Position && h.WordIndex == head_.WordIndex &&
           h.Length > head_.Length))
        head_ = h;
    }
  }
  std::vector<std::unique_ptr<TStream>> streams_;
};

// Words in order at adjacent word numbers of one position; where joiners asks for it, joined in
// the text by a hyphen or an apostrophe.
class TSearchJob::TPhraseStream : public TStream {
 public:
  TPhraseStream(TSearchJob& job, std::vector<std::unique_ptr<TStream>> words, std::string joiners)
      : TStream(job.budget_), job_(job), words_(std::move(words)), joiners_(std::move(joiners)) {
    Settle();
  }
  // Only the first word is moved here; Settle brings the others to the places that follow it.
  void SeekTo(std::int32_t position, std::int32_t wordIndex) override {
    words_[0]->SeekTo(position, wordIndex);
    Settle();
  }

 private:
  // From the first word's head on, the first place where every word follows in turn.
  void Settle() {
    // With the first word's head at word 4 of a position, the second word must stand at 5 and the
    // third at 6 of that position. On a miss the first word moves to its next occurrence and the
    // test starts again.
    for (;;) {
      const TMatch first = words_[0]->Head();
      if (first.Position == kNoPosition) break;
      bool all = true;
      for (std::size_t i = 1; i < words_.size() && all; ++i) {
        const std::int32_t wanted = first.WordIndex + static_cast<std::int32_t>(i);
        // The wanted place only moves forward along with the first word, which suits streams that
        // cannot go back.
        words_[i]->SeekTo(first.Position, wanted);
        const TMatch& h = words_[i]->Head();
        // A later word that has run out rules out every further match, so the whole phrase ends
        // here.
        if (h.Position == kNoPosition) {
          head_ = {};
          return;
        }
        all = h.Position == first.Position && h.WordIndex == wanted;
      }
      // Joiners are tested only once all words are in place, because JoinedBy may have to build
      // the text of the position. A space asks for nothing.
      for (std::size_t i = 0; i < joiners_.size() && all; ++i)
        if (joiners_[i] != ' ') {
          --budget_;
          all = job_.JoinedBy(first.Position, first.WordIndex + static_cast<std::int32_t>(i),
                              joiners_[i]);
        }
      if (all) {
        head_ = {first.Position, first.WordIndex, static_cast<std::int32_t>(words_.size())};
        return;
      }
      words_[0]->Next();
    }
    head_ = {};
  }
  TSearchJob& job_;
  std::vector<std::unique_ptr<TStream>> words_;
  std::string joiners_;
};

// The positions of a Strong's number from the book's records; the words they carry from the
// index's "<H430>" entries where it has them.
class TSearchJob::TStrongsStream : public TStream {
 public:
  TStrongsStream(std::int32_t& budget, std::vector<std::int32_t> positions,
                 std::unique_ptr<TStream> words)
      : TStream(budget), positions_(std::move(positions)), words_(std::move(words)) {
    // SeekTo searches the positions by bisection and the heads must come in text order without
    // repeats, so the list is sorted and made unique first.
    std::sort(positions_.begin(), positions_.end());
    positions_.erase(std::unique(positions_.begin(), positions_.end()), positions_.end());
    Take(0);
  }
  void SeekTo(std::int32_t position, std::int32_t wordIndex) override {
    // A head at or after the target stays, as does an ended stream.
    if (AtEnd() || !Before(head_.Position, head_.WordIndex, position, wordIndex)) return;
    if (head_.Position < position) {
      // next_ is already past the head's position, so the search can start there instead of at the
      // beginning.
      next_ = static_cast<std::size_t>(
          std::lower_bound(positions_.begin() + static_cast<std::ptrdiff_t>(next_),
                           positions_.end(), position) -
          positions_.begin());
      // The word limit holds only for the position asked for; if the search lands on a later one,
      // its words count from 0.
      Take(next_ < positions_.size() && positions_[next_] == position ? wordIndex : 0);
      return;
    }
    // The target is further on in the head's own position: stay there if the index has another
    // word for it, else go to the next recorded position.
    words_->SeekTo(position, wordIndex);
    if (words_->Head().Position == position)
      head_ = {position, words_->Head().WordIndex, 1};
    else
      Take(0);
  }

 private:
  // The next recorded position, at its first indexed word from minWord on; a position without
  // such a word is a match of its own when minWord is 0.
  void Take(std::int32_t minWord) {
    // After the first round minWord falls to 0, since the limit belongs to the first position
    // alone.
    for (;; minWord = 0) {
      if (next_ >= positions_.size()) {
        head_ = {};
        return;
      }
      --budget_;
      const std::int32_t p = positions_[next_++];
      words_->SeekTo(p, minWord);
      if (words_->Head().Position == p) {
        head_ = {p, words_->Head().WordIndex, 1};
        return;
      }
      // Length 0 lets the verse count as found with no word to mark. With a limit above 0 the
      // position is passed over, as its earlier words lie before the place sought.
      if (minWord == 0) {
        head_ = {p, 0, 0};
        return;
      }
    }
  }
  std::vector<std::int32_t> positions_;
  // Index of the first recorded position not yet taken, one past that of the head.
  std::size_t next_ = 0;
  std::unique_ptr<TStream> words_;
};

TSearchJob::TSearchJob(std::shared_ptr<IBookReader> reader, std::shared_ptr<ISearchIndex> index,
                       TSearchQuery query, TSearchRange range)
    : reader_(std::move(reader)),
      index_(std::move(index)),
      query_(std::move(query)),
      range_(range) {
  // Such a job is finished from the outset: Run returns true and no verse is found.
  if (!query_.IsValid() || !reader_ || !index_) {
    finished_ = true;
    return;
  }
  // The streams look for their first matches while they are built and charge them to the budget.
  // Run sets its own figure later, so this work shortens no slice.
  budget_ = std::numeric_limits<std::int32_t>::max();
  for (const TSearchTerm& term : query_.Terms) streams_.push_back(MakeStream(term));
}

TSearchJob::~TSearchJob() = default;

namespace {

// The parts of a word at its apostrophes ("king's" -> "king", "s"); the word alone when it has
// none or when a part would be only "*".
std::vector<std::string> ApostropheParts(const std::string& word) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // Empty parts are skipped, so "'tis" gives the single part "tis" and does not count as a word to
  // split.
  for (std::size_t at; (at = word.find('\'', from)) != std::string::npos; from = at + 1)
    if (at > from) parts.push_back(word.substr(from, at - from));
  if (from < word.size()) parts.push_back(word.substr(from));
  for (const std::string& part : parts)
    if (part == "*") return {word};
  // A word made up of apostrophes alone has no parts and is returned as it is, so the result is
  // never empty.
  return parts.empty() ? std::vector<std::string>{word} : parts;
}

}  // namespace

// Each word with several parts may be read whole or split, and each combination is one reading.
// For "king's son" mask 0 gives "king's", "son" with the joiners " ", and mask 1 gives "king",
// "s", "son" with the joiners "' ". A reading thus has one joiner fewer than words.
std::vector<TTermReading> TermReadings(const std::vector<std::string>& words,
                                       const std::string& joiners) {
  std::vector<std::size_t> split;
  for (std::size_t w = 0; w < words.size(); ++w)
    if (ApostropheParts(words[w]).size() > 1) split.push_back(w);
  std::vector<std::uint32_t> choices;
  // Each splittable word doubles the number of readings, so four give 16; beyond that only "none
  // split" and "all split" are tried.
  if (split.size() <= 4)
    for (std::uint32_t mask = 0; mask < (1u << split.size()); ++mask) choices.push_back(mask);
  else
    choices = {0, ~0u};
  std::vector<TTermReading> readings;
  for (const std::uint32_t mask : choices) {
    std::vector<std::string> out;
    std::string outJoiners;
    for (std::size_t w = 0, s = 0; w < words.size(); ++w) {
      bool splitHere = false;
      // The bit number stops at 31 because a shift by 32 or more is undefined; such words occur
      // only with the masks 0 and ~0u, where all bits agree. s moves on even when this reading
      // keeps the word whole.
      if (s < split.size() && split[s] == w)
        splitHere = ((mask >> std::min<std::size_t>(s++, 31)) & 1) != 0;
      // A joiner missing from a short string counts as a space, which asks for no check.
      if (w > 0) outJoiners += w - 1 < joiners.size() ? joiners[w - 1] : ' ';
      if (!splitHere) {
        out.push_back(words[w]);
        continue;
      }
      const std::vector<std::string> parts = ApostropheParts(words[w]);
      for (std::size_t p = 0; p < parts.size(); ++p) {
        if (p > 0) outJoiners += '\'';
        out.push_back(parts[p]);
      }
    }
    readings.emplace_back(std::move(out), std::move(outJoiners));
  }
  return readings;
}

// The text runs from the start of one word to the start of the next. Tags are dropped and entities
// decoded, then exactly one character may follow the word: "well-" and "<i>well</i>-" end in a
// hyphen joiner, while "well - " does not.
bool EndsInJoiner(std::string_view text, char joiner, bool utf8) {
  std::string decoded;
  for (const char* p = text.data(); p < text.data() + text.size();) {
    if (*p == '<') {
      const void* close =
          std::memchr(p, '>', static_cast<std::size_t>(text.data() + text.size() - p));
      if (!close) return false;
      p = static_cast<const char*>(close) + 1;
    } else if (*p == '&') {
      AppendDecodedEntity(text, p, decoded);
    } else {
      decoded += *p++;
    }
  }
  // Converted to code points before the test, so that a character of several bytes counts as one.
  const std::u32string chars = Utf8ToUtf32(utf8 ? decoded : Windows1252ToUtf8(decoded));
  std::size_t i = 0;
  while (i < chars.size() &&
         (chars[i] == U'\'' || IsWordCodePoint(static_cast<std::int32_t>(chars[i]))))
    ++i;
  if (i == 0 || i + 1 != chars.size()) return false;
  const char32_t c = chars[i];
  if (joiner == '\'') return c == U'\'' || c == 0x2019 || c == 0x2018;
  return c == U'-' || c == 0x2010 || c == 0x2011;
}

bool TSearchJob::JoinedBy(std::int32_t position, std::int32_t word, char joiner) {
  // The text of the last position is kept, since the joiners of a phrase and often its next
  // candidates lie in the same one.
  if (unitPosition_ != position) {
    TOccurrenceList list(reader_->GetBookID());
    list.AddOccurrence(position, 0, 5);
    reader_->BuildText(list, false, unitText_, false);
    unitPosition_ = position;
  }
  const std::string_view text = unitText_;
  const char* end = text.data() + text.size();
  TWordScanner scanner(reader_->GetWordScanOptions(reader_->GetBookType() == btBible));
  scanner.SetText(text);
  const char* cursor = text.data();
  // Finds the starts of this word and the next; the bytes between them are what EndsInJoiner
  // judges. The last word of the text has no successor and so is never joined.
  scanner.ScanWords(cursor, word);
  if (cursor >= end || scanner.WordNumber != word) return false;
  const char* start = cursor;
  scanner.ScanWords(cursor, word + 1);
  if (cursor >= end || scanner.WordNumber != word + 1) return false;
  return EndsInJoiner(std::string_view(start, static_cast<std::size_t>(cursor - start)), joiner,
                      reader_->IsUtf8());
}

std::unique_ptr<TSearchJob::TStream> TSearchJob::MakePhrase(const std::vector<std::string>& words,
                                                            const std::string& joiners) {
  std::vector<std::unique_ptr<TStream>> readings;
  for (auto& [reading, readingJoiners] : TermReadings(words, joiners)) {
    // A single word has no neighbours to check, so its own stream is enough.
    if (reading.size() == 1) {
      readings.push_back(std::make_unique<TWordStream>(budget_, index_->FindWord(reading[0])));
      continue;
    }
    std::vector<std::unique_ptr<TStream>> streams;
    for (const std::string& word : reading)
      streams.push_back(std::make_unique<TWordStream>(budget_, index_->FindWord(word)));
    readings.push_back(
        std::make_unique<TPhraseStream>(*this, std::move(streams), std::move(readingJoiners)));
  }
  if (readings.size() == 1) return std::move(readings[0]);
  return std::make_unique<TAnyStream>(budget_, std::move(readings));
}

std::unique_ptr<TSearchJob::TStream> TSearchJob::MakeStream(const TSearchTerm& term) {
  switch (term.Kind) {
    case stkStrongs: {
      std::vector<std::int32_t> positions;
      reader_->FindStrongsPositions(term.Words[0], positions);
      // When the index has no such entry this stream is empty, and each recorded position becomes
      // a match without words.
      auto words =
          std::make_unique<TWordStream>(budget_, index_->FindWord("<" + term.Words[0] + ">"));
      return std::make_unique<TStrongsStream>(budget_, std::move(positions), std::move(words));
    }
    case stkPhrase:
    case stkWord:
    default:
      return MakePhrase(term.Words, term.Joiners);
  }
}

// The budget is tested between steps only, so a step that reads much can take it below zero. The
// streams keep their places, and the next call goes on from there.
bool TSearchJob::Run(std::int32_t steps) {
  budget_ = steps;
  try {
    while (!finished_ && budget_ > 0) finished_ = !Step();
  } catch (...) {
    // An exception can leave the streams halfway through a verse, so the job is closed: later
    // calls return true and add nothing.
    finished_ = true;
    throw;
  }
  return finished_;
}

// Time and verse count are checked after each slice, so at least one slice runs even with no time
// left, and there may be more than stopAt verses on return. True means that the search is
// complete.
bool TSearchJob::RunFor(std::chrono::microseconds budget, std::size_t stopAt) {
  const auto until = std::chrono::steady_clock::now() + budget;
  while (!Run(2048))
    if (verses_.size() >= stopAt || std::chrono::steady_clock::now() >= until) return false;
  return true;
}

void TSearchJob::RunToEnd() {
  while (!Run(1 << 20)) {
  }
}

// One candidate verse: the verse of the furthest head, where every term must have a match.
bool TSearchJob::Step() {
  std::int32_t candidate = 0;
  for (const auto& stream : streams_) {
    // Every term must match, so once one stream has ended no further verse can be found.
    if (stream->AtEnd()) return false;
    candidate = std::max(candidate, stream->Head().Position);
  }
  --budget_;
  std::int32_t first = candidate;
  TBibleRange range;
  reader_->GetLocation(first, false, range);
  // These bounds keep the candidate inside first to last whatever the reader returns. If last fell
  // before it, no head would move and the same candidate would come up again without end.
  first = std::min(first, candidate);
  const std::int32_t last = std::max(reader_->GetLocationEnd(candidate), candidate);
  bool all = true;
  // With heads at 120, 300 and 150 and a verse from 298 to 305, the first and third streams seek
  // 298. If one lands on 410 the verse fails, and 410 is the next candidate.
  for (const auto& stream : streams_) {
    if (stream->Head().Position < first) stream->SeekTo(first, 0);
    if (stream->AtEnd()) return false;
    all = all && stream->Head().Position <= last;
  }
  if (!all) return true;  // the furthest head names the next candidate
  const bool inRange = range_.Contains(range.StartRef);
  words_.clear();
  for (const auto& stream : streams_) {
    for (; !stream->AtEnd() && stream->Head().Position <= last; stream->Next()) {
      const TMatch& m = stream->Head();
      // A verse outside the range must still be passed, or it would be the candidate again; one
      // seek does it without visiting each match.
      if (!inRange) {
        stream->SeekTo(last + 1, 0);
        break;
      }
      // A phrase of three words at word 4 adds words 4, 5 and 6; a match of Length 0 adds none.
      for (std::int32_t w = 0; w < m.Length; ++w)
        words_.push_back({m.Position, static_cast<std::uint16_t>(m.WordIndex + w)});
    }
  }
  if (inRange) {
    // The words gathered in a buffer of the job's own: one allocation per verse, of its size.
    std::sort(words_.begin(), words_.end());
    // Two terms or overlapping phrases can cover the same word, which is to be listed once.
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
    verses_.push_back({range, first, last, {words_.begin(), words_.end()}});
  }
  return true;
}

std::vector<std::string> MostFrequentWords(std::vector<TSimilarWord> words, std::size_t most) {
  std::sort(words.begin(), words.end(),
            [](const TSimilarWord& a, const TSimilarWord& b) { return a.Word < b.Word; });
  std::vector<TSimilarWord> summed;
  for (TSimilarWord& w : words) {
    // Equal words are neighbours after the sort, so their counts add up here; the entry keeps the
    // Edits of the first.
    if (!summed.empty() && summed.back().Word == w.Word)
      summed.back().Count += w.Count;
    else
      summed.push_back(std::move(w));
  }
  // Fewer edits come first, then higher counts: 1 edit with count 9 precedes 1 edit with count 5,
  // and both precede 2 edits with count 100. Being stable, the sort leaves ties in alphabetical
  // order.
  std::stable_sort(summed.begin(), summed.end(), [](const TSimilarWord& a, const TSimilarWord& b) {
    return a.Edits != b.Edits ? a.Edits < b.Edits : a.Count > b.Count;
  });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < summed.size() && i < most; ++i) out.push_back(summed[i].Word);
  return out;
}

std::vector<std::string> SuggestQueries(ISearchIndex& index, const TSearchQuery& query) {
  for (std::size_t t = 0; t < query.Terms.size(); ++t) {
    const TSearchTerm& term = query.Terms[t];
    for (std::size_t w = 0; w < term.Words.size(); ++w) {
      const std::string& word = term.Words[w];
      // Strong's numbers, wildcards and words with an apostrophe are passed over; the last may
      // still be found through their parts.
      if (term.Kind == stkStrongs || word.find_first_of("*'") != std::string::npos) continue;
      if (!index.FindWord(word).empty()) continue;
      std::vector<std::string> queries;
      for (const std::string& similar : MostFrequentWords(index.SimilarWords(word))) {
        TSearchQuery changed = query;
        changed.Terms[t].Words[w] = similar;
        queries.push_back(FormatSearchQuery(changed));
      }
      // Only the first word not found is replaced, even if its list of similar words is empty;
      // later words are not looked at.
      return queries;
    }
  }
  return {};
}

std::string BuildVerseText(IBookReader& reader, const TSearchVerse& verse, bool markWords) {
  TOccurrenceList list(reader.GetBookID());
  if (markWords)
    for (const TSearchWord& word : verse.Words)
      list.AddOccurrence(word.Position, word.WordIndex, 1);
  // Both ends of the verse are added whether or not words are marked, so the list is never empty.
  list.AddOccurrence(verse.Position, 0, 5);
  list.AddOccurrence(verse.LastPosition, 0, 5);
  std::string html;
  reader.BuildText(list, false, html, false);
  return html;
}

void AddPageHits(IBookReader& reader, const std::vector<TSearchVerse>& verses, std::int32_t page,
                 TOccurrenceList& hits) {
  if (page < 1 || page >= reader.GetBlockCount() || reader.HeadOfPage(page) == page) return;
  const std::int32_t first = reader.FirstPositionOfPage(page);
  const std::int32_t last = reader.LastPositionOfPage(page);
  // Relies on the verses being in text order, as Step adds them. Searching by LastPosition also
  // catches a verse that begins on the page before.
  auto it =
      std::lower_bound(verses.begin(), verses.end(), first,
                       [](const TSearchVerse& v, std::int32_t p) { return v.LastPosition < p; });
  // Words are tested one by one because a verse can cross a page edge: on a page from 500 to 899,
  // a verse from 490 to 510 gives its word at 505 but not the one at 495.
  for (; it != verses.end() && it->Position <= last; ++it)
    for (const TSearchWord& word : it->Words)
      if (word.Position >= first && word.Position <= last)
        hits.AddOccurrence(word.Position, word.WordIndex, 1);
}

}  // namespace vm
