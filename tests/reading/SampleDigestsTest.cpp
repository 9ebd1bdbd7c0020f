// Every chapter page, range text, hit page and hit excerpt of the sample KJV, kept byte for byte:
// one digest per book and kind. The table was recorded before page assembly was made linear; a
// change in assembly that alters any byte shows here with the book it touched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/bookfiles/FileOpeners.h"
#include "common/reading/Readers.h"
#include "common/search/BookIndex.h"
#include "common/util/StrUtils.h"

namespace vm::test {
namespace {

// FNV-1a, 64 bits, over several texts (each followed by a NUL, so that borders count).
struct TDigest {
  std::uint64_t Value = 14695981039346656037ull;
  void Add(std::string_view text) {
    for (char c : text) Value = (Value ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    Value *= 1099511628211ull;
  }
};

struct TBookDigests {
  std::uint64_t Pages, Ranges, HitPages, Excerpts;
};

// Book number -> digests of the sample KJV, as `make test` builds it.
const std::map<int, TBookDigests> kExpected = {
#include "SampleDigests.inc"
};

std::string SamplePackage() {
  const char* build = std::getenv("VM_BUILD_DIR");
  if (!build) return "";
  std::string path = std::string(build) + "/dist/Library/kjv.hbp";
  return std::filesystem::exists(path) ? path : "";
}

// text with every occurrence of folder taken out.
std::string WithoutFolder(std::string text, const std::string& folder) {
  for (std::size_t at = 0; (at = text.find(folder, at)) != std::string::npos;)
    text.erase(at, folder.size());
  return text;
}

int BookOf(TVerseRef ref) { return static_cast<int>((ref >> 16) & 0xFF); }

TEST(SampleDigests, KjvPagesRangesAndHitsAreUnchanged) {
  std::string package = SamplePackage();
  if (package.empty()) GTEST_SKIP() << "no sample KJV in the build";
  TBookReader reader;
  reader.Open(package, GetFileOpener(), {0, 0});
  reader.SetSearchTermHiLiteOn("<span class=\"esst\">");
  reader.SetSearchTermHiLiteOff("</span>");
  // Pages name the book's folder (base address, style links): digests leave it out.
  std::string folder = FileURLOfPath(std::filesystem::path(package).parent_path().string() + "/");

  // The occurrences of two common words, by page.
  TBookIndex index(reader.GetFileName(), reader.GetBookID(), reader.Opener());
  std::map<std::int32_t, TOccurrenceList> hitsByPage;
  for (const char* word : {"the", "LORD"}) {
    TIStaticOccurrencesArray blocks;
    index.IndexReader().FindWord(word, okAll, blocks, index.Volume);
    for (auto& block : blocks) {
      if (!block) continue;
      TOccurrence occ;
      while (block->GetNext(occ)) {
        std::int32_t page = reader.PageOfPosition(occ.Position);
        auto it = hitsByPage.try_emplace(page, reader.GetBookID()).first;
        it->second.AddOccurrence(occ.Position, occ.WordIndex, 1);
      }
    }
  }

  std::map<int, TDigest[4]> actual;
  for (std::int32_t page = 1; page < reader.GetBlockCount(); ++page) {
    if (reader.HeadOfPage(page) == page) continue;  // a head block
    std::int32_t first = reader.FirstPositionOfPage(page);
    std::int32_t at = first;
    TBibleRange location;
    reader.GetLocation(at, false, location);
    int book = BookOf(location.StartRef);
    TDigest* d = actual[book];
    d[0].Add(WithoutFolder(reader.GetPage(page, "", ""), folder));

    // Each verse alone, and the whole page's verses as one range.
    TBibleRanges ranges;
    reader.GetPageRanges(page, ranges);
    std::string html;
    TVerseRef last = 0;
    for (const TBibleRange& r : ranges) {
      reader.GetRangeText({r.StartRef, 0}, html);
      d[1].Add(html);
      last = r.EndRef ? r.EndRef : r.StartRef;
    }
    if (!ranges.empty()) {
      reader.GetRangeText({ranges.front().StartRef, last}, html);
      d[1].Add(html);
    }

    auto hits = hitsByPage.find(page);
    if (hits == hitsByPage.end()) continue;
    reader.SetHits(&hits->second);
    d[2].Add(WithoutFolder(reader.GetPage(page, "", ""), folder));
    reader.SetHits(nullptr);
    reader.BuildText(hits->second, false, html, false);
    d[3].Add(html);
  }

  std::string table;
  for (auto& [book, d] : actual) {
    char line[128];
    std::snprintf(
        line, sizeof line, "    {%d, {0x%016llxull, 0x%016llxull, 0x%016llxull, 0x%016llxull}},\n",
        book, static_cast<unsigned long long>(d[0].Value),
        static_cast<unsigned long long>(d[1].Value), static_cast<unsigned long long>(d[2].Value),
        static_cast<unsigned long long>(d[3].Value));
    table += line;
  }
  ASSERT_EQ(actual.size(), kExpected.size()) << "the table for SampleDigests.inc:\n" << table;
  for (auto& [book, d] : actual) {
    auto want = kExpected.find(book);
    ASSERT_NE(want, kExpected.end()) << "book " << book;
    EXPECT_EQ(d[0].Value, want->second.Pages) << "chapter pages of book " << book;
    EXPECT_EQ(d[1].Value, want->second.Ranges) << "range texts of book " << book;
    EXPECT_EQ(d[2].Value, want->second.HitPages) << "hit pages of book " << book;
    EXPECT_EQ(d[3].Value, want->second.Excerpts) << "hit excerpts of book " << book;
  }
  if (HasFailure()) ADD_FAILURE() << "the table for SampleDigests.inc:\n" << table;
}

}  // namespace
}  // namespace vm::test
