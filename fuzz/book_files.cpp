// A book's ".dat", ".map" and ".idx" from arbitrary bytes (packed as in FuzzSupport.h): open,
// lookups, every page, range text, the table of contents, Strong's numbers and a search whose
// hits are marked in page text. A damaged book may raise EBookReadError; nothing may read outside
// the files, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/bookfiles/BookReadError.h"
#include "common/reading/Readers.h"
#include "common/search/BookIndex.h"
#include "common/search/SearchJobs.h"
#include "support/FuzzSupport.h"
#include "support/MemoryOpener.h"

namespace {

using namespace vm;

// Limits the page steps for one input, whatever page count damaged data claims.
constexpr std::int32_t kMaxPages = 64;

// Each lookup on its own: a damaged index's error (EBookReadError) is the book's answer to that
// word, and the next word is tried.
void Search(TBookReader& reader, const std::shared_ptr<IFileOpener>& opener) {
  TBookIndex index(reader.GetFileName(), reader.GetBookID(), opener);
  for (const char* word : {"god", "the*", "*th", "l*t"}) {
    TOccurrenceList hits(reader.GetBookID());
    try {
      TIStaticOccurrencesArray blocks;
      index.IndexReader().FindWord(word, okAll, blocks, index.Volume);
      for (auto& block : blocks) {
        TOccurrence occ;
        for (int n = 0; block && n < 200 && block->GetNext(occ); ++n)
          hits.AddOccurrence(occ.Position, occ.WordIndex, 1);
      }
    } catch (const EBookReadError&) {
    }
    if (hits.GetCount() == 0) continue;
    reader.SetHits(&hits);
    try {
      std::int32_t page = reader.PageOfPosition(hits.GetItem(0)->Position);
      if (page >= 1 && page < reader.GetBlockCount()) {
        TFastAppendString body(1024);
        reader.WritePageBody(page, body);
      }
    } catch (const EBookReadError&) {
    }
    reader.SetHits(nullptr);
  }
}

// Queries as the window runs them, a bounded amount of work each: phrases, the readings of
// apostrophe and hyphenated words (which read the text between two words) and wildcards.
void RunQueries(const std::shared_ptr<TBookReader>& reader,
                const std::shared_ptr<IFileOpener>& opener) {
  std::shared_ptr<ISearchIndex> index;
  try {
    index = OpenBookSearchIndex(*reader, opener);
  } catch (const EBookReadError&) {
    return;
  }
  for (const char* query : {"god", "king's", "beth-el", "\"in the\"", "*th"}) {
    try {
      TSearchJob job(reader, index, ParseSearchQuery(query));
      for (int slice = 0; slice < 8 && !job.Run(4096); ++slice) {
      }
      for (std::size_t v = 0; v < job.Verses().size() && v < 4; ++v)
        BuildVerseText(*reader, job.Verses()[v], false);
    } catch (const EBookReadError&) {
    }
  }
}

void Exercise(const fuzz::TBookFiles& files) {
  auto opener = std::make_shared<test::TMemoryOpener>();
  opener->Files["Book.dat"] = files.Dat;
  opener->Files["Book.map"] = files.Map;
  opener->Files["Book.idx"] = files.Idx;
  auto shared = std::make_shared<TBookReader>();
  TBookReader& reader = *shared;
  reader.Open("Book.hbp", opener, {0, 0});

  // Page blocks only, as the window steps through them (GetPage asserts on a head block).
  std::vector<char> buffer(1 << 16);
  std::int32_t page = 0;
  for (int n = 0; n < kMaxPages && reader.MovePages(page, 1); ++n) {
    std::int32_t length = reader.GetPage(page, buffer, "", "");
    if (length < 0 && -length <= (1 << 22)) {
      buffer.resize(static_cast<std::size_t>(-length));
      reader.GetPage(page, buffer, "", "");
    }
    TBibleRanges ranges;
    reader.GetPageRanges(page, ranges);
    reader.FirstPositionOfPage(page);
    std::int32_t last = reader.LastPositionOfPage(page);
    reader.GetLocationEnd(last);
    TStrongsSectionArray strongs;
    reader.GetStrongsAt(last, strongs);
  }

  static const TBibleRange kRanges[] = {{0x010101, 0},        {0x010101, 0x010103}, {0x010200, 0},
                                        {0x130301, 0x130303}, {0x2B0310, 0x2B0312}, {0x420000, 0},
                                        {0x010000, 0x420000}};
  for (const TBibleRange& range : kRanges) {
    std::string html;
    reader.GetRangeText(range, html);
    reader.GetRangeTextWithIDs(range, html);
    reader.GetRangeTextEx(range, true, html, false);
    reader.GetRangeTextEx(range, false, html, false);
    TVerseRef ref = range.StartRef;
    reader.NormalizeReference(ref);
    std::int32_t position = -1;
    if (reader.FindPosition(range.StartRef, position)) {
      TBibleRange at;
      std::int32_t p = position;
      reader.GetLocation(p, true, at);
      for (int kind = 0; kind < 6; ++kind) reader.Scroll(position, kind);
      if (reader.GetBookType() == btBible) reader.GetVerseIndex(position);  // Bibles only
    }
    reader.FindNearestPosition(range.EndRef);
    reader.HasTextForRanges({range});
  }

  std::vector<std::int32_t> positions;
  reader.FindStrongsPositions("H430", positions);
  reader.FindStrongsPositions("G2316", positions);
  reader.LookupName("Genesis");

  auto toc = reader.GetTOCReader();
  for (std::int32_t i = 0; i < toc->GetCount() && i < 256; ++i) {
    toc->GetPath(i, " - ");
    toc->GetChildCount(i);
  }
  toc->FindItemByPath("Genesis\\Chapter 1", {0, 0});
  toc->FindItemByTitle("John", -1, false);
  auto tours = reader.GetToursReader();
  for (std::int32_t t = 0; t < tours->GetTourCount() && t < 16; ++t) {
    TTourItems stops;
    tours->GetTourStops(t, 0, stops);
  }

  Search(reader, opener);
  RunQueries(shared, opener);
}

}  // namespace

// The two caught exceptions are accepted answers to a damaged book. Any other exception leaves the
// function and is reported by libFuzzer as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    Exercise(fuzz::UnpackBookFiles(data, size));
  } catch (const EBookReadError&) {
  } catch (const EFileAccessError&) {
  }
  return 0;
}
