// The ".idx" word index of a book: the sorted word list, the occurrence streams and the
// sorted occurrence list that search results and highlighting keep.
//
// Every read of the index is bounds-checked: a damaged or truncated file raises
// EBookReadError (kBookReadDamaged) naming the file; it never reads outside its view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/util/Arrays.h"
#include "common/util/BookTypes.h"

namespace vm {

class IFileOpener;
class TMemoryMappedObject;

// ---- Word forms ---------------------------------------------------------------------------

// How the words of an index compare; chosen by the compiler version in the header.
enum TIdxRegime : std::uint8_t {
  irByte = 0,  // before 3.5.0.0: 8-bit text, byte by byte, case-sensitive
  irWide = 1,  // 3.5.0.0 up to 8.0.0.0: letters and decimal digits only, final sigma folded
  irUtf8 = 2,  // 8.0.0.0 on: canonical decomposition, marks removed, simple lower case
};

// VersionHigh = major * 65536 + minor, VersionLow = release * 65536 + build.
TIdxRegime IdxRegimeOfVersion(std::uint32_t versionHigh, std::uint32_t versionLow);

// The form a stored or searched word is compared in, as code points. For irByte the bytes
// themselves (0..255); for the others the converted UTF-8 text ("Caf\xC3\xA9" -> U"cafe").
std::u32string IdxCompareForm(std::string_view word, TIdxRegime regime);

// Three-way comparison of two words in the order of the regime (code-point order of the
// compare forms).
int CompareIdxWords(std::string_view a, std::string_view b, TIdxRegime regime);

// Whether FindWord(word) gives a block for the stored word: the compare forms equal, or with
// one "*", the stored word's form beginning with the prefix's and ending with the suffix's (raw
// bytes, case-sensitive, for irByte) without the two overlapping.
bool IdxWordMatches(std::string_view stored, std::string_view word, TIdxRegime regime);

// A word of an index near a searched one: its compare form (UTF-8; the stored bytes for an 8-bit
// index), how many occurrences the index holds of it, and how many edits away it is.
struct TSimilarWord {
  std::string Word;
  std::int64_t Count = 0;
  int Edits = 0;
};

// The edit distance of a and b (insertions, deletions, substitutions, swaps of neighbours), or
// limit + 1 when it is greater than limit.
int BoundedEditDistance(std::u32string_view a, std::u32string_view b, int limit);

// ---- Occurrences --------------------------------------------------------------------------

// One word occurrence. Kind 1 comes from the index; the other kinds belong to page assembly.
struct TOccurrence {
  std::int32_t Position = 0;
  std::uint16_t WordIndex = 0;
  std::uint8_t Kind = 0;
  std::int8_t Index = 0;  // volume number for index occurrences
  std::uint8_t Data[9] = {};
};

// The marker states accepted by a lookup: bit 0 unmarked, bit 1 marked.
inline constexpr std::uint8_t okUnmarked = 1;
inline constexpr std::uint8_t okMarked = 2;
inline constexpr std::uint8_t okAll = okUnmarked | okMarked;

// A decoded stream of one word's occurrences, read one at a time.
class IStaticOccurrences {
 public:
  virtual ~IStaticOccurrences() = default;
  // Moves forward to the first accepted occurrence at or after (position, wordIndex); true
  // when it is exactly at position and (wordIndex is -1 or equal to it).
  virtual bool SeekTo(std::int32_t position, std::int32_t wordIndex) = 0;
  // The next accepted occurrence into occ (the first one on the first call); false at the end.
  virtual bool GetNext(TOccurrence& occ) = 0;
  virtual bool IsEnd() = 0;
  // Starts again at the first occurrence.
  virtual void Reset() = 0;
  // The current occurrence fails the marker or position filter.
  virtual bool IsRejected() = 0;
  // Copies the current (accepted, unless the stream ended) occurrence; returns IsRejected.
  virtual bool GetCurrent(TOccurrence& occ) = 0;
  // Decodes the next accepted occurrence; false (and IsEnd) when none is left.
  virtual bool Advance() = 0;
  virtual std::int32_t GetLength() = 0;
  virtual void GetBookID(TBookID& id) = 0;
};
using TIStaticOccurrencesArray = std::vector<std::shared_ptr<IStaticOccurrences>>;

// The occurrence stream of one stored word, decoded lazily from the index bytes.
// Keeps `keepAlive` (the index's view) alive as long as the block lives. Damaged bytes raise
// EBookReadError (kBookReadDamaged) "The word index FILE is damaged: ..." as they are decoded.
class TOccurrenceBlock : public IStaticOccurrences {
 public:
  // length >= 0 (else std::out_of_range "Range check error"); volume is -128..127. fileName
  // names the index in error messages.
  TOccurrenceBlock(const std::uint8_t* data, std::int32_t length, TBookID bookID,
                   std::uint8_t kinds, std::int32_t volume, std::int32_t minPosition = 0,
                   std::int32_t maxPosition = 2147483647,
                   std::shared_ptr<const void> keepAlive = nullptr,
                   std::shared_ptr<const std::string> fileName = nullptr);

  bool SeekTo(std::int32_t position, std::int32_t wordIndex) override;
  bool GetNext(TOccurrence& occ) override;
  bool IsEnd() override { return Ended; }
  void Reset() override;
  bool IsRejected() override;
  bool GetCurrent(TOccurrence& occ) override;
  bool Advance() override;
  std::int32_t GetLength() override { return Length; }
  void GetBookID(TBookID& id) override { id = BookID; }

  // Whether the current occurrence carries the marked flag.
  bool IsMarked() const { return Marked; }

 private:
  std::uint8_t NextByte();
  void DecodeOne();
  [[noreturn]] void Damaged(const char* what) const;

  const std::uint8_t* Data;
  std::int32_t Length;
  const std::uint8_t* Cur = nullptr;
  const std::uint8_t* End = nullptr;  // one past the last byte
  TBookID BookID;
  std::uint8_t Kinds;
  TOccurrence Current;
  bool Ended = false;
  bool AtFirst = false;
  bool InGroup = false;
  bool Marked = false;
  std::int32_t MinPosition;
  std::int32_t MaxPosition;
  std::shared_ptr<const void> KeepAlive;
  std::shared_ptr<const std::string> FileName;
};

// ---- The index file -----------------------------------------------------------------------

// Reader of one ".idx" file. The word table is binary-searched in place; nothing is loaded.
class TIDXReader {
 public:
  // volumeBookNumber -1: blocks carry the identifier of the file header; otherwise
  // (-1, volumeBookNumber).
  explicit TIDXReader(std::int32_t volumeBookNumber = -1);
  ~TIDXReader();
  TIDXReader(const TIDXReader&) = delete;
  TIDXReader& operator=(const TIDXReader&) = delete;

  // Opens fileName through opener (errors of the opener propagate) and checks the header and
  // word table bounds (EBookReadError kBookReadDamaged). Returns IsUtf8.
  bool OpenIndex(const std::string& fileName, std::shared_ptr<IFileOpener> opener);
  // The same over bytes in memory; `bytes` must outlive the reader and its blocks.
  bool OpenIndexData(std::string_view bytes);
  // Drops the view (blocks still held keep it alive) and, if asked, closes the file.
  void CloseIndex(bool releaseFile);

  // Looks word up, exact or with one "*" (prefix*suffix), in the index's comparison (letter
  // case ignored from 8.0.0.0 on, at either end of the "*"). blocks receives one block per
  // matching stored form, or exactly one empty element when nothing matches.
  void FindWord(std::string_view word, std::uint8_t kinds, TIStaticOccurrencesArray& blocks,
                std::int32_t volume = 0);
  // Whether word (exact or with one "*") matches a stored form that has occurrences.
  bool WordListed(std::string_view word, std::int32_t volume = 0);

  bool IsWide() const { return Wide; }
  TIdxRegime Regime() const;
  // Checks the header's version against the book's: damage to it changes how every word
  // compares and so empties every search. Raises EBookReadError (kBookReadDamaged) naming the
  // file and both versions when they give different regimes.
  void RequireRegimeOf(std::uint32_t bookVersionHigh, std::uint32_t bookVersionLow) const;
  // Number of words in the table, and stored word i (0 <= i < count; bounds-checked).
  std::int32_t WordCount() const { return static_cast<std::int32_t>(Count); }
  std::string_view StoredWord(std::int32_t i) const;
  // The stored words within maxEdits edits of word (insertions, deletions, substitutions and
  // swaps of two neighbours, compared in the regime's compare form, which Word holds), with the
  // number of occurrences each holds; word's own forms and Strong's entries ("<H430>") left out.
  // Raises EBookReadError for a damaged word table or occurrence list.
  std::vector<TSimilarWord> SimilarWords(std::string_view word, int maxEdits = 2) const;

  std::int32_t MinPosition = 0;
  std::int32_t MaxPosition = 2147483647;

 private:
  void Attach();
  [[noreturn]] void Damaged(const std::string& what) const;
  std::uint32_t U32(std::uint64_t offset) const;
  std::string_view WordText(std::uint32_t i) const;
  std::string_view OccurrenceBytes(std::uint32_t i) const;
  int CompareWithPrefix(std::uint32_t i, const std::u32string& prefixForm,
                        std::string_view prefixRaw, bool wildcard) const;
  bool EndsWithSuffix(std::string_view stored, std::string_view prefix, std::string_view suffix,
                      const std::u32string& prefixForm, const std::u32string& suffixForm) const;

  std::unique_ptr<TMemoryMappedObject> Mapped;
  std::shared_ptr<const void> View;  // keeps the mapped object alive for the blocks
  std::shared_ptr<IFileOpener> Opener;
  std::string FileName;
  std::shared_ptr<const std::string> SharedName;  // FileName, for the blocks' messages
  std::int32_t VolumeBookNumber;
  const std::uint8_t* Base = nullptr;
  std::uint64_t Size = 0;
  std::uint64_t Section = 0;  // S
  std::uint64_t TableStart = 0;
  std::uint32_t Count = 0;
  TBookID HeaderID;
  bool Wide = false;
  bool Utf8 = false;
  std::uint32_t versionHigh_ = 0;
  std::uint32_t versionLow_ = 0;
};

// ---- Occurrence lists ---------------------------------------------------------------------

// Occurrences kept sorted by Position, then WordIndex (unsigned), then Kind.
class TOccurrenceList {
 public:
  explicit TOccurrenceList(TBookID bookID);

  // Inserts in order. An equal record (Position, WordIndex, Kind) is added again for kinds 0
  // and 2 and ignored (result false) for every other kind.
  bool AddOccurrence(std::int32_t position, std::uint16_t wordIndex, std::uint8_t kind);
  bool AddRecord(const TOccurrence& occ);
  // Adds every record of other; true when all were added (true for an empty other).
  bool AddList(const TOccurrenceList& other);
  std::int32_t GetCount() const { return Items.Count(); }
  // The record at index (0 <= index < count, else EArrayError).
  const TOccurrence* GetItem(std::int32_t index) const;
  TOccurrence* GetItem(std::int32_t index);

  bool ContextMismatch = false;
  TBookID BookID;

 private:
  TTypedArray<TOccurrence> Items;
};

}  // namespace vm
