/*
 * Encodes the word index in two ways that share one byte layout. BuildIdx takes all units at once:
 * CollectIdxWords numbers and gathers the words, and BuildIdxFromWords sorts them, encodes their
 * streams and returns the whole file as one string. TIdxParts encodes occurrences as units arrive,
 * one open part at a time, and Write joins the pieces of each word and hands out the bytes in
 * chunks. Its calls must run AddPart, then AddUnit with rising positions for that newest part,
 * then Write. PutDelta and PutWord define the number encoding on both paths, so a change to either
 * changes both.
 */
#include "compiler/IdxWriter.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include "common/bookfiles/ParseUtils.h"
#include "common/bookfiles/ReadIdx.h"

namespace vm {

namespace {

constexpr std::uint32_t kSection0 = 26;  // right after the header

// Low byte first, whatever the byte order of the machine.
void PutU16(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// Overwrites four bytes in place, so out must already reach at + 4.
void SetU32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Small deltas take one byte; 253 and 254 are prefixes for two and three bytes that follow, low
// byte first. So 253 and 254 themselves need the long form, while 255 still fits in one byte. For
// example, 300 (0x012C) becomes 253, 44, 1.
void PutDelta(std::string& out, std::uint32_t delta) {
  if (delta <= 252 || delta == 255) {
    out.push_back(static_cast<char>(delta));
  } else if (delta <= 0xFFFF) {
    out.push_back(static_cast<char>(253));
    PutU16(out, delta);
  } else if (delta <= 0xFFFFFF) {
    out.push_back(static_cast<char>(254));
    PutU16(out, delta & 0xFFFF);
    out.push_back(static_cast<char>(delta >> 16));
  } else {
    throw std::length_error("Position delta too large for the word index");
  }
}

// The marked flag, the 253 high part and the low byte of a word number or delta.
void PutWord(std::string& out, std::int32_t value, bool marked) {
  if (value < 0 || value > kMaxIdxWordNumber)
    throw std::length_error("Word number too large for the word index");
  if (marked) out.push_back(static_cast<char>(255));
  // The low byte stays at 252 or less, which leaves 253 to 255 free as prefixes and group marks.
  // For example, 300 becomes 253, 1, 47, and the highest number, 64767, becomes 253, 255, 252, so
  // the high part still fits in one byte.
  if (value >= 253) {
    out.push_back(static_cast<char>(253));
    out.push_back(static_cast<char>(value / 253));
  }
  out.push_back(static_cast<char>(value % 253));
}

// The header: the book's identifier and version, section 0 right after it.
std::string IdxHeader(const TIdxWriterOptions& options) {
  // Bytes not set below stay zero. The last field, at 22, holds the offset of section 0, which is
  // the header's own length, so the section must be appended directly to this string.
  std::string out(kSection0, '\0');
  SetU32(out, 0, static_cast<std::uint32_t>(options.BookID.PublisherID));
  SetU32(out, 4, static_cast<std::uint32_t>(options.BookID.BookNumber));
  SetU32(out, 9, options.Version.High);
  SetU32(out, 13, options.Version.Low);
  SetU32(out, 22, kSection0);
  return out;
}

}  // namespace

std::uint32_t BookWordScanSwitches(TCompilerVersion version, bool utf8Text, bool isBible,
                                   bool apostropheRule) {
  const bool oldBook = version.OlderThan(TCompilerVersion::Make(3, 0, 5, 0));
  const bool newWords = TCompilerVersion::Make(3, 8, 4, 62).OlderThan(version);
  return MakeWordScanSwitches(isBible, oldBook && apostropheRule, utf8Text, newWords);
}

std::vector<TIdxWord> CollectIdxWords(std::span<const TIdxUnit> units, std::uint32_t switches) {
  std::map<std::string, std::vector<TIdxOccurrence>> byWord;
  // Starting at -1 lets position 0 through as the first unit.
  std::int64_t previous = -1;
  for (const TIdxUnit& unit : units) {
    if (unit.Position < 0 || unit.Position <= previous)
      throw std::invalid_argument("Index positions must be ascending and not negative");
    previous = unit.Position;
    for (const TNumberedWord& w : NumberWords(unit.Text, switches)) {
      if (w.Number > kMaxIdxWordNumber) throw EIdxWordLimit(unit.Position);
      byWord[w.Word].push_back({unit.Position, w.Number, unit.Marked});
    }
  }
  std::vector<TIdxWord> words;
  words.reserve(byWord.size());
  for (auto& [word, occurrences] : byWord) {
    // Sorting compares position, then word number, then the marked flag, the order
    // EncodeOccurrences demands. The repeats removed are those equal in all three.
    std::sort(occurrences.begin(), occurrences.end());
    occurrences.erase(std::unique(occurrences.begin(), occurrences.end()), occurrences.end());
    words.push_back({word, std::move(occurrences)});
  }
  return words;
}

// Each position is written as its distance from the one before, the first counted from 0. A single
// occurrence follows as its word number; several are opened by 254 and written as word deltas, and
// the group is closed by another 254 only when a further position follows. Position 5 word 2,
// position 9 words 1 and 4, position 10 word 0 give 5 2, 4 254 1 3, 254 1 0.
std::string EncodeOccurrences(std::span<const TIdxOccurrence> occurrences) {
  std::string out;
  std::int64_t position = 0;
  bool inGroup = false;
  for (std::size_t i = 0; i < occurrences.size();) {
    const std::int32_t pos = occurrences[i].Position;
    std::size_t j = i;
    while (j < occurrences.size() && occurrences[j].Position == pos) ++j;
    // Also refuses a negative first position, since the running position starts at 0. Without the
    // check the cast below would turn a negative distance into a huge one.
    if (pos < position) throw std::invalid_argument("Occurrences must be sorted");
    if (inGroup) out.push_back(static_cast<char>(254));  // closes the previous group
    PutDelta(out, static_cast<std::uint32_t>(pos - position));
    position = pos;
    if (j - i == 1) {
      inGroup = false;
      PutWord(out, occurrences[i].WordIndex, occurrences[i].Marked);
    } else {
      inGroup = true;
      out.push_back(static_cast<char>(254));
      // Word deltas restart from 0 in every group, so the first one is the word number itself.
      std::int32_t previousWord = 0;
      for (std::size_t k = i; k < j; ++k) {
        const std::int32_t delta = occurrences[k].WordIndex - previousWord;
        if (delta < 0) throw std::invalid_argument("Occurrences must be sorted");
        PutWord(out, delta, occurrences[k].Marked);
        previousWord = occurrences[k].WordIndex;
      }
    }
    i = j;
  }
  return out;
}

// Section 0 holds the offset of the word count, the joined texts, the count, a pair of text and
// stream offsets per word, the end of the texts, and then the streams. Offsets count from the
// start of the section, not of the file. For the words "a" and "be" the texts take 3 bytes, so the
// count is at 4 + 3 = 7 and the streams begin at 7 + 4 + 16 + 4 = 31.
std::string BuildIdxFromWords(const TIdxWriterOptions& options, std::vector<TIdxWord> words) {
  const TIdxRegime regime = IdxRegimeOfVersion(options.Version.High, options.Version.Low);
  const bool apostropheRule = ((options.Switches >> 8) & 0xFF) != 0;
  if (apostropheRule &&
      std::none_of(words.begin(), words.end(), [](const TIdxWord& w) { return w.Word == "'"; }))
    words.push_back({"'", {}});

  // The comparison form is computed once per word and sorted with the word's index, so the words
  // and their occurrences stay where they are.
  std::vector<std::pair<std::u32string, std::size_t>> order;
  order.reserve(words.size());
  for (std::size_t i = 0; i < words.size(); ++i)
    order.emplace_back(IdxCompareForm(words[i].Word, regime), i);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    // Words with equal comparison forms are ordered by their stored bytes, which keeps the result
    // independent of the order they came in.
    return words[a.second].Word < words[b.second].Word;
  });

  std::string out = IdxHeader(options);

  std::string texts;
  for (const auto& [form, i] : order) texts += words[i].Word;
  const std::uint64_t l = 4 + texts.size();
  const std::uint64_t occurrencesStart = l + 4 + 8 * std::uint64_t(words.size()) + 4;
  std::vector<std::string> streams;
  streams.reserve(order.size());
  std::uint64_t total = occurrencesStart;
  for (const auto& [form, i] : order) {
    streams.push_back(EncodeOccurrences(words[i].Occurrences));
    total += streams.back().size();
  }
  // Checked before any offset is written; past this point the narrowing casts to 32 bits lose
  // nothing.
  if (kSection0 + total > 0xFFFFFFFFu) throw std::length_error("Word index larger than 4 GiB");

  PutU32(out, static_cast<std::uint32_t>(l));
  out += texts;
  PutU32(out, static_cast<std::uint32_t>(words.size()));
  std::uint64_t text = 4, occ = occurrencesStart;
  for (std::size_t k = 0; k < order.size(); ++k) {
    PutU32(out, static_cast<std::uint32_t>(text));
    PutU32(out, static_cast<std::uint32_t>(occ));
    text += words[order[k].second].Word.size();
    occ += streams[k].size();
  }
  // This closing offset gives the last word its length, as each length is the difference of two
  // neighbouring text offsets. There is no such entry for the streams: the last one runs to the
  // end.
  PutU32(out, static_cast<std::uint32_t>(text));
  for (const std::string& s : streams) out += s;
  return out;
}

std::string BuildIdx(const TIdxWriterOptions& options, std::span<const TIdxUnit> units) {
  return BuildIdxFromWords(options, CollectIdxWords(units, options.Switches));
}

std::size_t TIdxParts::AddPart(std::int32_t order) {
  // One part is open at a time: starting a new one packs the previous, which then takes no more
  // units. The initial SIZE_MAX stands for no open part.
  if (openPart_ < parts_.size()) Close(parts_[openPart_]);
  parts_.emplace_back().Order = order;
  openPart_ = parts_.size() - 1;
  lastPosition_ = -1;
  return openPart_;
}

void TIdxParts::AddUnit(std::size_t part, std::int32_t position,
                        std::vector<TNumberedWord>&& words) {
  if (part != openPart_ || position < 0 || position <= lastPosition_)
    throw std::invalid_argument("Index positions must be ascending and not negative");
  lastPosition_ = position;
  TPart& p = parts_[part];
  // Pairs of word id and word number. Ids are handed out across all parts in order of first
  // appearance, so the same word has the same id in every part.
  std::vector<std::pair<std::uint32_t, std::int32_t>> numbered;
  numbered.reserve(words.size());
  for (TNumberedWord& w : words) {
    // The limit is checked for the whole unit before anything is encoded, so a throw leaves the
    // part's pieces as they were. Words already given an id do no harm, because Write lists words
    // by their pieces.
    if (w.Number > kMaxIdxWordNumber) throw EIdxWordLimit(position);
    auto [at, added] =
        ids_.try_emplace(std::move(w.Word), static_cast<std::uint32_t>(words_.size()));
    if (added) words_.push_back(at->first);
    numbered.push_back({at->second, w.Number});
  }
  // Brings the occurrences of one word together with rising numbers, so the deltas within a group
  // cannot be negative.
  std::sort(numbered.begin(), numbered.end());
  numbered.erase(std::unique(numbered.begin(), numbered.end()), numbered.end());
  for (std::size_t i = 0; i < numbered.size();) {
    std::size_t j = i;
    while (j < numbered.size() && numbered[j].first == numbered[i].first) ++j;
    TOpenPiece& piece = p.Open[numbered[i].first];
    // As EncodeOccurrences writes one position; the first delta waits for the join.
    if (piece.First < 0) {
      // Only the position is kept: its delta depends on the last position of the word in an
      // earlier part, which is known when Write joins them.
      piece.First = position;
    } else {
      if (piece.InGroup) piece.Bytes.push_back(static_cast<char>(254));
      PutDelta(piece.Bytes, static_cast<std::uint32_t>(position - piece.Last));
    }
    piece.Last = position;
    if (j - i == 1) {
      piece.InGroup = false;
      PutWord(piece.Bytes, numbered[i].second, false);
    } else {
      piece.InGroup = true;
      piece.Bytes.push_back(static_cast<char>(254));
      std::int32_t previous = 0;
      for (std::size_t k = i; k < j; ++k) {
        PutWord(piece.Bytes, numbered[k].second - previous, false);
        previous = numbered[k].second;
      }
    }
    i = j;
  }
}

// Only sets a flag; the part's bytes stay held. Throws std::out_of_range for a number AddPart did
// not return.
void TIdxParts::DropPart(std::size_t part) { parts_.at(part).Dropped = true; }

// Packs the open pieces into one string and records where each lies, then frees the hash map.
void TIdxParts::Close(TPart& part) {
  part.Pieces.reserve(part.Open.size());
  std::uint64_t size = 0;
  for (const auto& [word, piece] : part.Open) size += piece.Bytes.size();
  part.Bytes.reserve(size);
  for (auto& [word, piece] : part.Open) {
    part.Pieces.push_back({word, static_cast<std::uint32_t>(piece.Bytes.size()), part.Bytes.size(),
                           piece.First, piece.Last, piece.InGroup});
    part.Bytes += piece.Bytes;
  }
  std::sort(part.Pieces.begin(), part.Pieces.end(),
            [](const TPiece& a, const TPiece& b) { return a.Word < b.Word; });
  std::unordered_map<std::uint32_t, TOpenPiece>().swap(part.Open);
  // A part sent to the store does not count towards held_, so a later, smaller one may still stay
  // in memory. With a budget of 100 and 60 held, a part of 50 is stored, but a following part of
  // 30 is kept.
  if (store_ && held_ + part.Bytes.size() > budget_) {
    part.StoredAt = store_(part.Bytes);
    part.Stored = true;
    std::string().swap(part.Bytes);
  } else {
    held_ += part.Bytes.size();
  }
}

void TIdxParts::Write(const std::function<void(std::string_view)>& write) {
  if (openPart_ < parts_.size()) Close(parts_[openPart_]);
  // Keeps a second call from closing the same part again, and makes AddUnit refuse units until a
  // new part is added.
  openPart_ = SIZE_MAX;
  std::vector<const TPart*> parts;
  for (const TPart& p : parts_)
    if (!p.Dropped) parts.push_back(&p);
  // Stable, so parts with the same order number are joined in the order they were added.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const TPart* a, const TPart* b) { return a->Order < b->Order; });

  const TIdxRegime regime = IdxRegimeOfVersion(options_.Version.High, options_.Version.Low);
  const bool apostropheRule = ((options_.Switches >> 8) & 0xFF) != 0;
  std::vector<std::uint32_t> used;  // the words with occurrences in a part that is kept
  {
    std::vector<bool> seen(words_.size());
    for (const TPart* p : parts)
      for (const TPiece& piece : p->Pieces) seen[piece.Word] = true;
    for (std::uint32_t w = 0; w < words_.size(); ++w)
      if (seen[w]) used.push_back(w);
  }
  const std::uint32_t kNoWord = UINT32_MAX;  // the apostrophe the old rule lists
  if (apostropheRule && !ids_.contains("'")) used.push_back(kNoWord);
  auto text = [&](std::uint32_t w) -> std::string_view {
    return w == kNoWord ? std::string_view("'") : std::string_view(words_[w]);
  };
  std::vector<std::pair<std::u32string, std::uint32_t>> order;
  order.reserve(used.size());
  for (std::uint32_t w : used) order.emplace_back(IdxCompareForm(text(w), regime), w);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return text(a.second) < text(b.second);
  });

  // Each word's pieces in part order (a table from word to its pieces, built in one sweep).
  std::vector<std::uint32_t> first(words_.size() + 1, 0);
  for (const TPart* p : parts)
    for (const TPiece& piece : p->Pieces) ++first[piece.Word + 1];
  // Running sums turn the counts into start indexes: two pieces for word 0, none for word 1 and
  // one for word 2 give 0, 2, 2, 3. The pieces of word w are those from first[w] up to first[w +
  // 1].
  for (std::size_t w = 0; w < words_.size(); ++w) first[w + 1] += first[w];
  std::vector<std::pair<const TPart*, const TPiece*>> pieces(first.back());
  {
    std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
    for (const TPart* p : parts)
      for (const TPiece& piece : p->Pieces) pieces[next[piece.Word]++] = {p, &piece};
  }
  std::string loaded;
  // A word's stream: its pieces, each first delta counted from the piece before (a group left
  // open by it closed first).
  auto stream = [&](std::uint32_t w, std::string* out) {
    std::uint64_t length = 0;
    std::int32_t last = 0;
    bool inGroup = false;
    std::string delta;
    if (w == kNoWord) return length;
    for (std::uint32_t k = first[w]; k < first[w + 1]; ++k) {
      const auto& [p, at] = pieces[k];
      if (at->First < last) throw std::invalid_argument("Index parts overlap");
      delta.clear();
      if (inGroup) delta.push_back(static_cast<char>(254));
      PutDelta(delta, static_cast<std::uint32_t>(at->First - last));
      length += delta.size() + at->Length;
      if (out) {
        out->append(delta);
        if (p->Stored) {
          load_(p->StoredAt + at->Offset, at->Length, loaded);
          out->append(loaded);
        } else {
          out->append(p->Bytes, at->Offset, at->Length);
        }
      }
      last = at->Last;
      inGroup = at->InGroup;
    }
    return length;
  };

  std::string out = IdxHeader(options_);
  std::uint64_t textSize = 0;
  for (const auto& [form, w] : order) textSize += text(w).size();
  const std::uint64_t l = 4 + textSize;
  const std::uint64_t occurrencesStart = l + 4 + 8 * std::uint64_t(order.size()) + 4;
  std::vector<std::uint64_t> lengths;
  lengths.reserve(order.size());
  std::uint64_t total = occurrencesStart;
  // The sizing pass also runs the overlap check for every listed word, so that error and the size
  // limit are raised before write is first called.
  for (const auto& [form, w] : order) total += lengths.emplace_back(stream(w, nullptr));
  if (kSection0 + total > 0xFFFFFFFFu) throw std::length_error("Word index larger than 4 GiB");

  constexpr std::size_t kFlush = std::size_t(1) << 20;
  // Passes the bytes on once 1 MiB has gathered. The view given to write is valid only during the
  // call, as the buffer is cleared right after.
  auto flush = [&](bool always) {
    if (always || out.size() >= kFlush) {
      write(out);
      out.clear();
    }
  };
  PutU32(out, static_cast<std::uint32_t>(l));
  for (const auto& [form, w] : order) {
    out += text(w);
    flush(false);
  }
  PutU32(out, static_cast<std::uint32_t>(order.size()));
  std::uint64_t textAt = 4, occ = occurrencesStart;
  for (std::size_t k = 0; k < order.size(); ++k) {
    PutU32(out, static_cast<std::uint32_t>(textAt));
    PutU32(out, static_cast<std::uint32_t>(occ));
    textAt += text(order[k].second).size();
    occ += lengths[k];
    flush(false);
  }
  PutU32(out, static_cast<std::uint32_t>(textAt));
  for (const auto& [form, w] : order) {
    stream(w, &out);
    flush(false);
  }
  flush(true);
}

void WriteIdxFile(const std::string& path, const TIdxWriterOptions& options,
                  std::span<const TIdxUnit> units) {
  // Built before the file is opened, so a failure while building leaves an existing file
  // untouched.
  const std::string bytes = BuildIdx(options, units);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test brings out errors that appear only when buffered bytes are flushed.
  file.close();
  if (!file) throw std::runtime_error("Cannot write " + path);
}

}  // namespace vm
