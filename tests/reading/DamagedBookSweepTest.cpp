// Every truncation of a small book's ".dat" and ".map" (compressed and not), and single-byte
// corruptions of both, opened and looked up: the reader raises EBookReadError or answers, and
// never reads outside its views (CI runs this suite under AddressSanitizer).
#include <gtest/gtest.h>

#include <sstream>

#include "support/Fixtures.h"
#include "support/MemoryOpener.h"

namespace vm {
namespace {

using test::Ref;

// The base book gains a range at position 10, a topic and a group holding that one topic, so that
// damage can also land in those parts of the .map.
TBookWriter SweepBook(bool compressed) {
  TBookWriter w = test::SmallBible(compressed);
  w.AddRange(Ref(66, 22, 20), Ref(66, 22, 0), 10);
  w.Topics = {{"Creation", 1}};
  w.TopicGroups = {{"Law", 0, 0}};
  return w;
}

// Runs every lookup of the reader and records the answers.
std::string Exercise(TBookReader& r) {
  // The answers go into one string, so two runs can be compared with a single equality test.
  std::ostringstream log;
  std::int32_t blocks = r.GetBlockCount();
  log << r.IsUtf8() << int(r.GetBookType()) << r.GetBookID().BookNumber << ' ' << blocks;
  for (std::int32_t i = 0; i < blocks; ++i) {
    log << ' ' << r.ReadBlock(i).size() << ':' << r.HeadOfPage(i);
    // Block 0 is the head block, so positions and ranges are asked only from block 1 on.
    if (i >= 1) log << ':' << r.FirstPositionOfPage(i) << '-' << r.LastPositionOfPage(i);
    if (i >= 1) {
      TBibleRanges ranges;
      r.GetPageRanges(i, ranges);
      log << ':' << ranges.size();
    }
    // MovePages gets a copy, so the loop counter can't be disturbed; the page logged after the
    // call is the one it left behind.
    std::int32_t page = i;
    log << r.MovePages(page, 2) << page;
  }
  // The walk begins at -1 and ends at 12, beyond the range that SweepBook puts at position 10.
  for (std::int32_t x = -1; x <= 12; ++x) {
    TBibleRange range;
    std::int32_t at = x;
    r.GetLocation(at, true, range);
    log << ' ' << r.PageOfPosition(x) << ',' << at << ',' << range.StartRef << ','
        << r.GetLocationEnd(x);
    // The loop counts through the enumerators, so it depends on the values from saPrevBook to
    // saChapterEnd being consecutive.
    for (int kind = saPrevBook; kind <= saChapterEnd; ++kind)
      log << ',' << r.Scroll(x, kind).Position;
    TStrongsSectionArray records;
    r.GetStrongsAt(x, records);
    log << ',' << records.size();
    if (r.GetBookType() == btBible) log << ',' << r.GetVerseIndex(x);
  }
  for (TVerseRef ref : {Ref(1, 1, 1), Ref(1, 1, 3), Ref(1, 2, 1), Ref(2, 1, 2), Ref(66, 22, 21),
                        Ref(66, 22, 30), Ref(3, 1, 1)}) {
    // Starts at 0 so that a lookup that finds nothing and leaves it alone still logs the same
    // value in each run.
    std::int32_t position = 0;
    TVerseRef normalized = ref;
    log << ' ' << r.FindPosition(ref, position) << position << r.NormalizeReference(normalized)
        << normalized << ',' << r.FindNearestPosition(ref);
  }
  // Range text walks positions: under any damage it ends, bounded by the pages it reads.
  for (TBibleRange range :
       {TBibleRange{Ref(66, 22, 20), Ref(66, 22, 21)}, TBibleRange{Ref(1, 1, 1), Ref(1, 2, 3)}}) {
    std::string html;
    r.GetRangeText(range, html);
    log << ' ' << html.size();
    r.GetRangeTextWithIDs(range, html);
    log << ' ' << html.size();
  }
  std::vector<std::int32_t> positions;
  log << ' ' << r.GetRangesPositions({{Ref(1, 1, 1), Ref(66, 22, 21)}}, positions, false)
      << positions.size() << r.HasTextForRanges({{Ref(2, 1, 1), 0}});
  for (const char* number : {"H430", "G3056a", "G25"}) {
    positions.clear();
    log << ' ' << r.FindStrongsPositions(number, positions) << positions.size();
  }
  for (const char* name : {"moses", "Adam", "nobody"}) log << ' ' << r.LookupName(name);
  for (std::int32_t i = 0; i < r.Contents()->GetCount(); ++i)
    log << ' ' << r.Contents()->GetTitle(i) << r.Contents()->GetItemPosition(i);
  log << ' ' << r.Tours()->GetTourCount();
  if (r.GetBookType() == btBible)
    for (std::int32_t i = 0; i < r.MapFile().VerseCount(); ++i)
      log << ' ' << r.GetVerseReference(0, i);
  return log.str();
}

class DamagedBookSweep : public testing::TestWithParam<bool> {
 protected:
  // Writes the two files, opens and exercises them. Returns the answers, or "" after an
  // EBookReadError; any other exception fails the test.
  std::string Run(const std::string& dat, const std::string& map, const std::string& what) {
    std::string answers;
    {
      // The inner scope ends the reader's life before OpenUses is checked; with the reader still
      // alive, the count could not show that its destruction gave everything back.
      TBookReader reader;
      opener_->Files = {{"Sweep.dat", dat}, {"Sweep.map", map}};
      try {
        reader.Open("Sweep.hbp", opener_, {0, 0});
        // Assigned only once Exercise returns, so an error halfway through the lookups leaves the
        // answers empty, just like one raised by Open.
        answers = Exercise(reader);
      } catch (const EBookReadError& e) {
        EXPECT_NE(std::string(e.what()), "") << what;
      } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
      }
    }
    EXPECT_EQ(opener_->OpenUses, 0) << what;
    return answers;
  }

  std::shared_ptr<test::TMemoryOpener> opener_ = std::make_shared<test::TMemoryOpener>();
  // Members are initialized in order of declaration, so writer_ must stay above dat_ and map_,
  // which are built from it.
  TBookWriter writer_ = SweepBook(GetParam());
  std::string dat_ = writer_.BuildDat();
  std::string map_ = writer_.BuildMap();
};

TEST_P(DamagedBookSweep, EveryTruncationIsReported) {
  std::string intact = Run(dat_, map_, "intact");
  // Without this, a book that never opens would pass the loops below, where an empty answer is the
  // expected one.
  ASSERT_NE(intact, "");
  for (std::size_t n = 0; n < dat_.size(); ++n)
    EXPECT_EQ(Run(dat_.substr(0, n), map_, ".dat cut at " + std::to_string(n)), "")
        << ".dat cut at " << n;
  for (std::size_t n = 0; n < map_.size(); ++n)
    EXPECT_EQ(Run(dat_, map_.substr(0, n), ".map cut at " + std::to_string(n)), "")
        << ".map cut at " << n;
}

TEST_P(DamagedBookSweep, SingleByteCorruptions) {
  std::string intact = Run(dat_, map_, "intact");
  // The masks flip all bits, the lowest, the highest, bit 4, and all but the highest: a byte 0x05
  // becomes 0xFA, 0x04, 0x85, 0x15 and 0x7A.
  for (std::uint8_t mask : {0xFF, 0x01, 0x80, 0x10, 0x7F}) {
    for (std::size_t i = 0; i < dat_.size(); ++i) {
      std::string damaged = dat_;
      damaged[i] = static_cast<char>(damaged[i] ^ mask);
      std::string answers = Run(damaged, map_, ".dat byte " + std::to_string(i));
      if (i <= 8 || i == 19 || i == 20)  // header bytes the reader never reads
        EXPECT_EQ(answers, intact) << ".dat byte " << i;
    }
    for (std::size_t i = 0; i < map_.size(); ++i) {
      std::string damaged = map_;
      damaged[i] = static_cast<char>(damaged[i] ^ mask);
      // The result is dropped, since a changed byte may either raise or merely change an answer;
      // the checks are those inside Run.
      Run(dat_, damaged, ".map byte " + std::to_string(i));
    }
  }
}

TEST_P(DamagedBookSweep, HugeCountsAndOffsets) {
  // Every uint32 of the .map set to a huge value in turn.
  for (std::size_t i = 0; i + 4 <= map_.size(); i += 4) {
    std::string damaged = map_;
    // The bytes FF FF FF 7F read as a little-endian number are 0x7FFFFFFF, the largest signed
    // 32-bit value, so adding even 1 to it overflows an int32.
    for (int k = 0; k < 4; ++k) damaged[i + k] = k == 3 ? '\x7F' : '\xFF';
    Run(dat_, damaged, ".map uint32 at " + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Books, DamagedBookSweep, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Compressed" : "Uncompressed";
                         });

}  // namespace
}  // namespace vm
