// Complete HTML pages for every chapter of a writer-built 66-book Bible (1,189 chapter pages, one
// head block per book), uncompressed and compressed, beside plain zlib inflate and libdeflate
// (as the block cache inflates) of the same stored blocks. Bytes are bytes of HTML written (of
// inflated text for the inflate runs), so the MB/s figures compare directly; items are pages.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchBooks.h"
#include "common/reading/PageAssembly.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleUtils.h"
#include "compiler/BookWriter.h"

namespace {

// A verse as the compiler writes it: break and number elements, words with Strong's numbers,
// now and then the words of Jesus and a cross reference.
std::string VerseText(int book, int chapter, int verse) {
  static const char* kWords[] = {"and",         "the",  "LORD",  "said",    "unto",   "Moses",
                                 "that",        "they", "shall", "come",    "into",   "land",
                                 "which",       "I",    "give",  "them",    "for",    "an",
                                 "inheritance", "of",   "their", "fathers", "people", "good"};
  std::string text = "<span class=\"vb\"></span><span class=\"versenum\" data-n=\"" +
                     std::to_string(verse) + "\"></span>";
  // Every third verse of the four Gospels (books 40 to 43), such as Matthew 5:3, 5:6 and 5:9.
  bool jesus = book >= 40 && book <= 43 && verse % 3 == 0;
  if (jesus) text += "<span class=\"JesusWords\">";
  // From 18 to 31 words, fixed by the reference alone, so each run renders the same text. Genesis
  // 1:1 gives 18 + (7 + 3 + 1) % 14 = 29 words.
  int words = 18 + (book * 7 + chapter * 3 + verse) % 14;
  for (int i = 0; i < words; ++i) {
    if (i) text += ' ';
    // The 24 must stay the length of kWords. As 7 and 24 share no factor, 24 words in a row use
    // the whole table before one repeats; Genesis 1:1 starts at 17, 0, 7: "an and they".
    text += kWords[(book + chapter * 5 + verse * 11 + i * 7) % 24];
    // Words 1, 4, 7 and so on get a number from 1 to 8000, H before book 40 and G from there on.
    // The second word of Genesis 1:1 gets 1 + (37 + 101) % 8000, shown as <H139>.
    if (i % 3 == 1)
      text += "<span class=\"esstrongs\"> &lt;" + std::string(book < 40 ? "H" : "G") +
              std::to_string(1 + (verse * 37 + i * 101) % 8000) + "&gt;</span>";
  }
  text += '.';
  // Closed before the cross reference is added, which so stays outside the words of Jesus.
  if (jesus) text += "</span>";
  if (verse % 5 == 0)
    text += "<span class=\"xref\"><a href=\"verse.asp?ref=Gen+1:1\">&#8224;</a></span>";
  return text + "\n";
}

// One Bible on disk with what it takes to render it. The assembler is built from the reader's
// files and block cache and from *scanner, so both have to outlive it. The benchmarks change what
// is rendered through the state object they share with the assembler.
struct TBenchBible {
  std::string folder;
  vm::TBookReader reader;
  std::unique_ptr<vm::TWordScanner> scanner;
  std::shared_ptr<vm::TBookReaderState> state = std::make_shared<vm::TBookReaderState>();
  std::unique_ptr<vm::TPageAssembler> pages;
  std::vector<std::int32_t> chapterPages;

  // Writes the whole book first, then opens it; the scanner needs the opened reader's data file
  // for its switches, and the assembler needs the reader and the scanner.
  explicit TBenchBible(bool compressed) {
    folder = vm::bench::MakeBenchFolder();
    vm::TBookWriter w;
    w.Compressed = compressed;
    std::int32_t position = 0;
    for (int book = 1; book <= 66; ++book) {
      w.AddHeadBlock(
          "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
          "charset=utf-8\">\r\n<title>" +
              vm::GetBibleName(book, vm::bnsFull) + "</title>\r\n",
          "<link rel=\"stylesheet\" href=\"Linked/bible.css\" type=\"text/css\">\r\n",
          "<body class=\"bible\"");
      for (int chapter = 1; chapter <= vm::GetChapterCount(book); ++chapter) {
        std::vector<std::pair<std::int32_t, std::string>> units;
        for (int verse = 1; verse <= vm::GetVerseCount(book, chapter); ++verse) {
          std::string text = VerseText(book, chapter, verse);
          // The heading goes into the first verse's own unit, so it takes no position of its own
          // and a page has exactly one unit per verse.
          if (verse == 1)
            text = "<h3 class=\"chapter\">Chapter " + std::to_string(chapter) + "</h3>\n" + text;
          // Positions start at 1 and run on through all books; the unit and its verse reference
          // must get the same one.
          units.push_back({++position, std::move(text)});
          w.AddVerse(vm::MakeVerseRef(book, chapter, verse), position);
        }
        // Keeps the number AddPage returns: the benchmarks pass it to GetPage, to the reader's
        // position lookups and to StoredBlock.
        chapterPages.push_back(w.AddPage(units));
      }
    }
    w.Write(folder + "/Bible.hbp");
    reader.Open(folder + "/Bible.hbp", vm::GetFileOpener(), {0, 0});
    scanner = std::make_unique<vm::TWordScanner>(vm::BookWordScanSwitches(reader.DatFile()));
    pages = std::make_unique<vm::TPageAssembler>(reader.DatFile(), reader.MapFile(),
                                                 reader.BlockCache(), *scanner, state,
                                                 reader.GetBookID());
    pages->Settings.BaseTag = "<base href=\"file://" + folder + "/\">\r\n";
    pages->Settings.StyleLinkPrefix = "file://" + folder + "/";
    state->SetParagraphMode(true);
    state->SetRedLetters(true);
  }
  ~TBenchBible() {
    // The assembler goes before the reader it was built from is closed, and the folder is removed
    // last.
    pages.reset();
    reader.Close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// The first call builds both Bibles, whichever is asked for, outside the timed loops; they then
// serve every benchmark here, so a setting left in one's state carries over to the next run.
TBenchBible& Bible(bool compressed) {
  static TBenchBible plain(false);
  static TBenchBible packed(true);
  return compressed ? packed : plain;
}

void BM_RenderEveryChapterPage(benchmark::State& state) {
  TBenchBible& bible = Bible(state.range(0) != 0);
  if (bible.chapterPages.size() != 1189)
    state.SkipWithError("the Bible does not have 1,189 chapters");
  // Summed over all iterations, so it is reported as it is, while the page count below is
  // multiplied by the iterations.
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (std::int32_t page : bible.chapterPages) {
      std::string html = bible.pages->GetPage(page, "", "");
      bytes += static_cast<std::int64_t>(html.size());
      benchmark::DoNotOptimize(html.data());
    }
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(bible.chapterPages.size()));
}
BENCHMARK(BM_RenderEveryChapterPage)
    ->ArgName("compressed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The same pages with three search hits on each, marked word by word (BuildText).
void BM_RenderEveryChapterPageWithHits(benchmark::State& state) {
  TBenchBible& bible = Bible(state.range(0) != 0);
  bible.state->SetSearchTermHiLiteOn("<span class=esst>");
  bible.state->SetSearchTermHiLiteOff("</span>");
  // Owns the lists for the whole run, as SetHits gets only a raw pointer. They are made before the
  // timed loop, one per entry of chapterPages and in the same order.
  std::vector<std::unique_ptr<vm::TOccurrenceList>> hits;
  for (std::int32_t page : bible.chapterPages) {
    auto list = std::make_unique<vm::TOccurrenceList>(bible.reader.GetBookID());
    std::int32_t first = bible.reader.FirstPositionOfPage(page);
    std::int32_t last = bible.reader.LastPositionOfPage(page);
    list->AddOccurrence(first, 2, 1);
    // The middle verse: Genesis 1, at positions 1 to 31, gets its hits at 1, 16 and 31. In a
    // chapter of two verses the division rounds down to the first one.
    list->AddOccurrence((first + last) / 2, 5, 1);
    list->AddOccurrence(last, 9, 1);
    hits.push_back(std::move(list));
  }
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < bible.chapterPages.size(); ++i) {
      bible.state->SetHits(hits[i].get());
      std::string html = bible.pages->GetPage(bible.chapterPages[i], "", "");
      bytes += static_cast<std::int64_t>(html.size());
      benchmark::DoNotOptimize(html.data());
    }
  }
  // The state outlives this function and the lists do not, so the pointer to the last list is
  // taken out before they are freed.
  bible.state->SetHits(nullptr);
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(bible.chapterPages.size()));
}
BENCHMARK(BM_RenderEveryChapterPageWithHits)
    ->ArgName("compressed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Plain zlib: one inflate call per block into a buffer of the known size, for every chapter page
// block and its head block, as rendering reads them (the head block once per book).
void BM_PlainInflateOfTheSameBlocks(benchmark::State& state) {
  TBenchBible& bible = Bible(true);
  const vm::TDatFile& dat = bible.reader.DatFile();
  std::vector<std::int32_t> blocks;
  std::int32_t lastHead = -1;
  for (std::int32_t page : bible.chapterPages) {
    std::int32_t head = dat.HeadOfPage(page);
    // Adds a head block only where it differs from the page before, which relies on a book's pages
    // standing together. One head for each book makes 66 + 1,189 = 1,255 blocks.
    if (head != lastHead) blocks.push_back(lastHead = head);
    blocks.push_back(page);
  }
  std::string buffer;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (std::int32_t block : blocks) {
      vm::TStoredBlock stored = dat.StoredBlock(block);
      buffer.resize(stored.Size);
      // The braces zero the stream, and inflateInit reads its allocator fields: null there selects
      // zlib's default allocation.
      z_stream z{};
      z.next_in = const_cast<Bytef*>(stored.Data);
      z.avail_in = stored.StoredSize;
      z.next_out = reinterpret_cast<Bytef*>(buffer.data());
      z.avail_out = stored.Size;
      // Z_FINISH with room for the whole output lets a single call reach Z_STREAM_END. Setting up
      // and ending the stream are timed with each block.
      if (inflateInit(&z) != Z_OK || inflate(&z, Z_FINISH) != Z_STREAM_END)
        state.SkipWithError("inflate failed");
      inflateEnd(&z);
      bytes += stored.Size;
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(bible.chapterPages.size()));
}
BENCHMARK(BM_PlainInflateOfTheSameBlocks)->Unit(benchmark::kMillisecond);

// libdeflate, as the block cache inflates: one call per block, the same blocks as above.
void BM_LibdeflateOfTheSameBlocks(benchmark::State& state) {
  TBenchBible& bible = Bible(true);
  const vm::TDatFile& dat = bible.reader.DatFile();
  std::vector<std::int32_t> blocks;
  std::int32_t lastHead = -1;
  for (std::int32_t page : bible.chapterPages) {
    std::int32_t head = dat.HeadOfPage(page);
    if (head != lastHead) blocks.push_back(lastHead = head);
    blocks.push_back(page);
  }
  // One decompressor serves all blocks and is allocated outside the timed loop, unlike the zlib
  // run, which sets up a stream per block.
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  std::string buffer;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (std::int32_t block : blocks) {
      vm::TStoredBlock stored = dat.StoredBlock(block);
      // Only ever grows, so once the largest block has been met no further resizing, with its zero
      // filling, is timed.
      if (buffer.size() < stored.Size) buffer.resize(stored.Size);
      std::size_t produced = 0;
      if (libdeflate_zlib_decompress(decompressor, stored.Data, stored.StoredSize, buffer.data(),
                                     stored.Size, &produced) != LIBDEFLATE_SUCCESS)
        state.SkipWithError("inflate failed");
      bytes += stored.Size;
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  libdeflate_free_decompressor(decompressor);
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(bible.chapterPages.size()));
}
BENCHMARK(BM_LibdeflateOfTheSameBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
