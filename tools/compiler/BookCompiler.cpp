#include "compiler/BookCompiler.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>

#include "app/library/BookPackageWriter.h"
#include "common/reading/Readers.h"
#include "common/util/HtmlText.h"
#include "compiler/BookWriter.h"
#include "compiler/IdxWriter.h"

namespace vm {

namespace {

constexpr int kPsalms = 19;

// Files written under temporary names and renamed together by Commit; the destructor removes
// whatever was not committed.
class TAtomicFiles {
 public:
  ~TAtomicFiles() {
    for (const auto& [temp, final] : files_) std::remove(temp.c_str());
  }
  void Add(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    files_.push_back({temp, path});
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) throw ECompileError("Cannot write " + path);
  }
  // Renames every file; the package, added last, appears last.
  void Commit() {
    for (const auto& [temp, final] : files_)
      if (std::rename(temp.c_str(), final.c_str()) != 0)
        throw ECompileError("Cannot write " + final);
    files_.clear();
  }

 private:
  std::vector<std::pair<std::string, std::string>> files_;
};

std::string Escaped(std::string_view text, TOsisEncoding encoding) {
  std::string out;
  AppendHtmlText(out, text, encoding);
  return out;
}

std::string ChapterHeading(int book, int chapter) {
  if (book == kPsalms) return "Psalm " + std::to_string(chapter);
  return "Chapter " + std::to_string(chapter);
}

// Deflates the blocks (one zlib stream each) on all cores.
std::vector<std::string> DeflateBlocks(const std::vector<std::string>& blocks) {
  std::vector<std::string> out(blocks.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (std::size_t i; (i = next++) < blocks.size();) {
      uLongf length = compressBound(static_cast<uLong>(blocks[i].size()));
      out[i].resize(length);
      if (compress2(reinterpret_cast<Bytef*>(out[i].data()), &length,
                    reinterpret_cast<const Bytef*>(blocks[i].data()),
                    static_cast<uLong>(blocks[i].size()), Z_BEST_COMPRESSION) != Z_OK)
        failed = true;
      out[i].resize(length);
    }
  };
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  if (failed) throw ECompileError("Cannot compress a text block");
  return out;
}

// The word index of units: numbered in runs of units on all cores, the runs' words merged in
// position order (each run's positions follow the previous run's, so occurrences stay sorted).
std::string BuildIdxOnAllCores(const TIdxWriterOptions& options, std::span<const TIdxUnit> units) {
  std::size_t n = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  n = std::min(n, units.size() / 1000 + 1);
  std::vector<std::vector<TIdxWord>> runs(n);
  std::vector<std::thread> threads;
  std::exception_ptr error;
  std::mutex errorLock;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t begin = units.size() * k / n, end = units.size() * (k + 1) / n;
    threads.emplace_back([&, k, begin, end] {
      try {
        runs[k] = CollectIdxWords(units.subspan(begin, end - begin), options.Switches);
      } catch (...) {
        std::lock_guard<std::mutex> lock(errorLock);
        error = std::current_exception();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  if (error) std::rethrow_exception(error);
  std::unordered_map<std::string, std::size_t> index;
  std::vector<TIdxWord> words;
  for (std::vector<TIdxWord>& run : runs) {
    for (TIdxWord& w : run) {
      auto [at, added] = index.try_emplace(w.Word, words.size());
      if (added) {
        words.push_back(std::move(w));
      } else {
        std::vector<TIdxOccurrence>& to = words[at->second].Occurrences;
        to.insert(to.end(), w.Occurrences.begin(), w.Occurrences.end());
      }
    }
  }
  return BuildIdxFromWords(options, std::move(words));
}

}  // namespace

bool ParseCompilerVersion(std::string_view text, TCompilerVersion& version) {
  unsigned parts[4];
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (p == end || *p != '.') return false;
      ++p;
    }
    auto [next, ec] = std::from_chars(p, end, parts[i]);
    if (ec != std::errc() || next == p || parts[i] > 65535) return false;
    p = next;
  }
  if (p != end) return false;
  version = TCompilerVersion::Make(parts[0], parts[1], parts[2], parts[3]);
  return true;
}

TCompileResult CompileBible(const TOsisBible& bible, const std::string& output,
                            const TCompileOptions& options) {
  const bool utf8 = options.Encoding == oeUtf8;
  if (IsUtf8Book(utf8 ? 1 : 0, options.Version) != utf8)
    throw ECompileError("A book stamped " + options.Version.ToString() + " cannot hold " +
                        (utf8 ? "UTF-8" : "Windows-1252") + " text");
  if (!IsValidBookID(options.BookID))
    throw ECompileError("The book identifier " + BookIDToStr(options.BookID) + " is not valid");
  if (bible.Books.empty()) throw ECompileError("The input holds no verses");

  TCompileResult result;
  TBookWriter writer;
  writer.CompilerVersion = options.Version;
  writer.Utf8Flag = utf8 ? 1 : 0;
  writer.Compressed = options.Compress;
  writer.BookID = options.BookID;
  writer.BookType = btBible;

  const std::string title = options.Title.empty() ? bible.Title : options.Title;
  const std::string shortName = options.ShortName.empty() ? bible.Work : options.ShortName;
  const char* charset = utf8 ? "utf-8" : "windows-1252";

  std::vector<std::int32_t> pageBlocks;
  std::vector<std::string> pages;
  std::vector<TIdxUnit> units;
  units.reserve(bible.VerseCount);
  std::int32_t position = 0;
  bool hasOT = false, hasNT = false, hasApoc = false;
  for (const TOsisBook& book : bible.Books) {
    hasOT |= book.Book <= 39;
    hasNT |= book.Book >= 40 && book.Book <= 66;
    hasApoc |= book.Book >= 67;
    const std::string bookName = GetBibleName(book.Book, bnsFull);
    writer.AddHeadBlock(
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=" +
            std::string(charset) + "\">\r\n<title>" +
            Escaped(bookName + " (" + shortName + ")", options.Encoding) + "</title>\r\n",
        "<link rel=\"stylesheet\" href=\"Linked/bible.css\" type=\"text/css\">\r\n",
        "<body class=\"bible\"");
    const std::uint32_t bookItem = static_cast<std::uint32_t>(writer.Toc.Items.size());
    writer.Toc.Items.push_back(
        {static_cast<std::uint32_t>(position + 1), 65535, 1, 0, bookName, ""});
    ++result.Books;
    bool first = true;
    for (const TOsisChapter& chapter : book.Chapters) {
      if (chapter.Verses.empty()) continue;
      std::string html;
      if (first) html += "<h2 class=\"book\">" + Escaped(bookName, options.Encoding) + "</h2>\r\n";
      if (GetChapterCount(book.Book) > 1)
        html += "<h3 class=\"chapter\">" + ChapterHeading(book.Book, chapter.Chapter) + "</h3>\r\n";
      first = false;
      writer.Toc.Items.push_back({static_cast<std::uint32_t>(position + 1), bookItem, 2, 0,
                                  ChapterHeading(book.Book, chapter.Chapter), ""});
      for (const TOsisVerse& verse : chapter.Verses) {
        ++position;
        html += PositionAnchor(position);
        html += verse.Html;
        // Books come sorted and verses ascending, so the verse list ascends as the reader needs.
        // A combined verse has one location: its first reference.
        writer.AddVerse(verse.Ref, position);
        for (TVerseRef more : verse.MoreRefs) writer.Verses.push_back({more, position});
        result.Verses += 1 + verse.MoreRefs.size();
        for (const std::string& number : verse.Strongs) writer.AddStrongs(number, position);
        units.push_back({position, verse.Html, false});
      }
      html += "\r\n";
      pageBlocks.push_back(writer.AddPageBlock(html, position));
      pages.push_back(std::move(html));
      ++result.Chapters;
    }
  }
  result.StrongsRecords = writer.Strongs.size();
  result.IgnoredPassages = bible.IgnoredPassages;
  result.FirstIgnored = bible.FirstIgnored;

  TIdxWriterOptions idxOptions;
  idxOptions.BookID = options.BookID;
  idxOptions.Version = options.Version;
  idxOptions.Switches = BookWordScanSwitches(options.Version, utf8, true, false);

  TBookPackage package;
  package.PublisherID = options.BookID.PublisherID;
  package.BookNumber = options.BookID.BookNumber;
  package.BookType = "btBible";
  package.SubType = bible.HasStrongs ? "bstStrongsCompatible" : "";
  package.Title = title;
  package.ShortName = shortName;
  package.Copyright = options.Copyright.empty() ? bible.Rights : options.Copyright;
  package.CompilerVersion = options.Version.ToString();
  package.Category = "Bibles";
  package.HasRedWords = bible.HasRedWords;
  package.HasStrongs = bible.HasStrongs;
  package.HasOT = hasOT;
  package.HasNT = hasNT;
  package.HasApoc = hasApoc;

  // The index is built beside the compression of the blocks.
  std::future<std::string> idxBytes =
      std::async(std::launch::async, [&] { return BuildIdxOnAllCores(idxOptions, units); });
  if (options.Compress) {
    std::vector<std::string> stored = DeflateBlocks(pages);
    for (std::size_t i = 0; i < pages.size(); ++i)
      writer.SetStoredBlock(pageBlocks[i], std::move(stored[i]),
                            static_cast<std::uint32_t>(pages[i].size()));
  }

  TAtomicFiles files;
  const std::string dat = ChangeFileExt(output, ".dat"), map = ChangeFileExt(output, ".map"),
                    idx = ChangeFileExt(output, ".idx");
  files.Add(dat, writer.BuildDat());
  files.Add(map, writer.BuildMap());
  files.Add(idx, idxBytes.get());
  files.Add(output, BookPackageXml(package));
  files.Commit();
  result.Files = {output, dat, map, idx};
  return result;
}

TCompileResult CompileOsisFile(const std::string& input, const std::string& output,
                               const TCompileOptions& options) {
  TOsisOptions osis;
  osis.Encoding = options.Encoding;
  return CompileBible(ImportOsisFile(input, osis), output, options);
}

}  // namespace vm
