// Writes the ".idx" word index of a book: every word of every position numbered by the word
// scanner (so the index always agrees with it), the word list sorted in the comparison order of
// the index version, and per word its occurrence stream.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/bookfiles/BookFormat.h"
#include "common/bookfiles/ParseUtils.h"
#include "common/util/BookTypes.h"

namespace vm {

// The text of one position, in the book's encoding. Marked positions give marked occurrences.
struct TIdxUnit {
  std::int32_t Position = 0;
  std::string Text;
  bool Marked = false;
};

struct TIdxOccurrence {
  std::int32_t Position = 0;
  std::int32_t WordIndex = 0;
  bool Marked = false;
  friend auto operator<=>(const TIdxOccurrence&, const TIdxOccurrence&) = default;
};

struct TIdxWord {
  std::string Word;  // the stored form, as the scanner reports it
  std::vector<TIdxOccurrence> Occurrences;
};

struct TIdxWriterOptions {
  TBookID BookID;
  TCompilerVersion Version;    // chooses the comparison regime of the word list
  std::uint32_t Switches = 0;  // the word-scanner switches (MakeWordScanSwitches)
};

// The switches a reader derives for a book: IsBible, the apostrophe rule (only for books older
// than 3.0.5.0, and then only when asked), EntityWords for UTF-8 text, NewWordRule after
// 3.8.4.62. An index written with the apostrophe rule lists the word "'" so the reader turns
// the rule on.
std::uint32_t BookWordScanSwitches(TCompilerVersion version, bool utf8Text, bool isBible,
                                   bool apostropheRule);

// The highest word number the index can store for one position.
inline constexpr std::int32_t kMaxIdxWordNumber = 255 * 253 + 252;  // 64767

// Raised when the text of one position has more words than the index can number.
class EIdxWordLimit : public std::length_error {
 public:
  explicit EIdxWordLimit(std::int32_t position)
      : std::length_error("The text at position " + std::to_string(position) + " has more than " +
                          std::to_string(kMaxIdxWordNumber + 1) +
                          " words, more than the word index can number"),
        Position(position) {}
  std::int32_t Position;
};

// Numbers the words of units (positions >= 0, strictly ascending; else std::invalid_argument)
// and gathers each stored word's occurrences, sorted and without repeats. Throws EIdxWordLimit
// for a unit with more than kMaxIdxWordNumber + 1 words.
std::vector<TIdxWord> CollectIdxWords(std::span<const TIdxUnit> units, std::uint32_t switches);

// The occurrence stream of one word; occurrences sorted by position then word number.
// Throws std::length_error when a position delta exceeds 24 bits or a word number 64767.
std::string EncodeOccurrences(std::span<const TIdxOccurrence> occurrences);

// The bytes of a ".idx" file holding words (sorted here in the regime's order).
std::string BuildIdxFromWords(const TIdxWriterOptions& options, std::vector<TIdxWord> words);
// The bytes of the ".idx" file for units.
std::string BuildIdx(const TIdxWriterOptions& options, std::span<const TIdxUnit> units);
// A word index built in parts (the compiler's: one per book), each part's occurrences encoded
// as they come and kept compactly, the parts joined in the order of their numbers when the
// index is written. Memory grows with the index's own size, not with the text it indexes.
//
//   TIdxParts idx(options);
//   std::size_t genesis = idx.AddPart(1);
//   idx.AddUnit(genesis, 1, NumberWords("In the beginning", options.Switches));
//   idx.Write([&](std::string_view bytes) { file.append(bytes); });
class TIdxParts {
 public:
  explicit TIdxParts(const TIdxWriterOptions& options) : options_(options) {}

  // A new part, joined to the others in ascending order; returns its number.
  std::size_t AddPart(std::int32_t order);
  // The words of position (ascending within the part) as NumberWords numbers them. Throws
  // EIdxWordLimit for a word number beyond kMaxIdxWordNumber.
  void AddUnit(std::size_t part, std::int32_t position, std::vector<TNumberedWord>&& words);
  // Leaves part out of the index.
  void DropPart(std::size_t part);
  // Hands the index's bytes to write piece by piece. Throws std::length_error for an index
  // larger than 4 GiB.
  void Write(const std::function<void(std::string_view)>& write);

  // Once the closed parts hold more than budget bytes, the next ones go to a file: store
  // appends bytes and returns where they begin; load reads length bytes from there into out.
  void SpillTo(std::size_t budget, std::function<std::uint64_t(std::string_view)> store,
               std::function<void(std::uint64_t, std::size_t, std::string&)> load) {
    budget_ = budget;
    store_ = std::move(store);
    load_ = std::move(load);
  }

 private:
  struct TOpenPiece {
    std::string Bytes;  // the occurrences after the first, which is joined with its delta
    std::int32_t First = -1, Last = 0;
    bool InGroup = false;
  };
  struct TPiece {
    std::uint32_t Word = 0;
    std::uint32_t Length = 0;
    std::uint64_t Offset = 0;
    std::int32_t First = 0, Last = 0;
    bool InGroup = false;
  };
  struct TPart {
    std::int32_t Order = 0;
    bool Dropped = false;
    std::unordered_map<std::uint32_t, TOpenPiece> Open;
    std::vector<TPiece> Pieces;  // by word, once the part is closed
    std::string Bytes;
    bool Stored = false;  // Bytes are in the file at StoredAt
    std::uint64_t StoredAt = 0;
  };
  void Close(TPart& part);

  TIdxWriterOptions options_;
  std::unordered_map<std::string, std::uint32_t> ids_;
  std::vector<std::string> words_;
  std::vector<TPart> parts_;
  std::int64_t lastPosition_ = -1;
  std::size_t openPart_ = SIZE_MAX;
  std::size_t budget_ = SIZE_MAX, held_ = 0;
  std::function<std::uint64_t(std::string_view)> store_;
  std::function<void(std::uint64_t, std::size_t, std::string&)> load_;
  std::vector<std::int32_t> numbers_;
};

// Writes BuildIdx to path; throws std::runtime_error "Cannot write PATH" on failure.
void WriteIdxFile(const std::string& path, const TIdxWriterOptions& options,
                  std::span<const TIdxUnit> units);

}  // namespace vm
