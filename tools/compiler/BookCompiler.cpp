/*
 * Compiles an imported Bible into a book: a package file plus text, map and word index files. One
 * pass over books, chapters and verses numbers the verses with a running position and fills the
 * writer with pages, contents, verse references and Strong's numbers, while collecting the units
 * for the index. The index is then built in parallel with the compression of the pages. The files
 * are written last, under temporary names, and put in place together, so an earlier error leaves
 * the output folder untouched.
 */
#include "compiler/BookCompiler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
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

// Files written under exclusive temporary names beside their final ones and put in place
// together by Commit. A failure part-way puts back every file replaced so far, so the folder
// holds either the whole earlier book or the whole new one. Nothing is written through a link:
// temporary files are created anew (O_EXCL), and a rename replaces a link, not its target. The
// destructor removes whatever was not committed.
class TAtomicFiles {
 public:
  TAtomicFiles() = default;
  TAtomicFiles(const TAtomicFiles&) = delete;
  TAtomicFiles& operator=(const TAtomicFiles&) = delete;
  ~TAtomicFiles() {
    for (const TFile& f : files_)
      if (!f.Temp.empty()) ::unlink(f.Temp.c_str());
  }

  void Add(const std::string& path, std::string_view bytes) {
    // The entry joins the list before its temporary file exists, so the destructor removes that
    // file even if a later step here throws.
    TFile& f = files_.emplace_back(TFile{path, "", ""});
    int fd = ReserveName(path, f.Temp);
    // The mask can only be read by setting it, so it is put back at once. mkstemp creates files
    // for the owner alone, and fchmod then gives the permissions a newly created file would
    // normally have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    // write may store only part of the bytes, so the loop continues from what is done. A call
    // interrupted by a signal is repeated.
    for (std::size_t done = 0; ok && done < bytes.size();) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    // Saved before close can overwrite the reason for a failed write.
    const int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) throw ECompileError("Cannot write " + path + ": " + std::strerror(error));
  }

  // Puts every file in place in the order added (the package, added last, appears last).
  void Commit() {
    // Counts the files already in place. If the third of four fails, placed is 2 and files 1 and 0
    // are put back in that order; the failing one has cleaned up after itself in Place.
    std::size_t placed = 0;
    try {
      for (; placed < files_.size(); ++placed) Place(files_[placed]);
    } catch (...) {
      while (placed > 0) PutBack(files_[--placed]);
      throw;
    }
    // The backups may go only now, when no later file can fail any more.
    for (TFile& f : files_)
      if (!f.Backup.empty()) ::unlink(f.Backup.c_str());
    files_.clear();
  }

 private:
  struct TFile {
    std::string Final, Temp, Backup;
  };

  // Creates ".NAME.XXXXXX" in the folder of path, exclusively; returns its open descriptor.
  static int ReserveName(const std::string& path, std::string& name) {
    const std::size_t slash = path.rfind('/');
    // The temporary file stays in the folder of the final one, since rename cannot move a file to
    // another file system. For "out/book.dat" the pattern is "out/.book.dat.XXXXXX", whose X's
    // mkstemp replaces within the string.
    name = slash == std::string::npos
               ? "." + path + ".XXXXXX"
               : path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
      const int error = errno;
      // No file was created, so the destructor must not find a name to remove.
      name.clear();
      throw ECompileError("Cannot write " + path + ": " + std::strerror(error));
    }
    return fd;
  }

  // Keeps the earlier file under a hard link of its own, then renames the new one over it.
  void Place(TFile& f) {
    struct stat st;
    // lstat examines a link itself, not its target. For an existing file ReserveName finds an
    // unused backup name, and the empty file it created is removed again because link refuses a
    // name that exists. The earlier file stays reachable under its final name until the rename.
    if (::lstat(f.Final.c_str(), &st) == 0) {
      ::close(ReserveName(f.Final, f.Backup));
      ::unlink(f.Backup.c_str());
      if (::link(f.Final.c_str(), f.Backup.c_str()) != 0) {
        const int error = errno;
        f.Backup.clear();
        throw ECompileError("Cannot replace " + f.Final + ": " + std::strerror(error));
      }
    } else if (errno != ENOENT) {
      throw ECompileError("Cannot replace " + f.Final + ": " + std::strerror(errno));
    }
    if (::rename(f.Temp.c_str(), f.Final.c_str()) != 0) {
      const int error = errno;
      // The earlier file is still under its final name, so the second link to it is simply
      // dropped.
      if (!f.Backup.empty()) ::unlink(f.Backup.c_str());
      f.Backup.clear();
      throw ECompileError("Cannot replace " + f.Final + ": " + std::strerror(error));
    }
    // The temporary name is gone after the rename; an empty name keeps the destructor from
    // touching it.
    f.Temp.clear();
  }

  // Undoes Place: the earlier file returns, or the new one goes when there was none.
  static void PutBack(TFile& f) {
    if (!f.Backup.empty()) {
      ::rename(f.Backup.c_str(), f.Final.c_str());
      f.Backup.clear();
    } else {
      ::unlink(f.Final.c_str());
    }
  }

  std::vector<TFile> files_;
};

std::string Escaped(std::string_view text, TOsisEncoding encoding) {
  std::string out;
  AppendHtmlText(out, text, encoding);
  return out;
}

// Psalms are titled singly, as in "Psalm 23"; other books get "Chapter 23".
std::string ChapterHeading(int book, int chapter) {
  if (book == kPsalms) return "Psalm " + std::to_string(chapter);
  return "Chapter " + std::to_string(chapter);
}

// Deflates the blocks (one zlib stream each) on all cores.
std::vector<std::string> DeflateBlocks(const std::vector<std::string>& blocks) {
  std::vector<std::string> out(blocks.size());
  // A shared counter hands every block to exactly one thread. Since out already has its full size,
  // the threads write to separate elements and need no lock.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (std::size_t i; (i = next++) < blocks.size();) {
      // compressBound gives the largest size the result can need. compress2 then sets length to
      // the size used, and the string is cut to it.
      uLongf length = compressBound(static_cast<uLong>(blocks[i].size()));
      out[i].resize(length);
      if (compress2(reinterpret_cast<Bytef*>(out[i].data()), &length,
                    reinterpret_cast<const Bytef*>(blocks[i].data()),
                    static_cast<uLong>(blocks[i].size()), Z_BEST_COMPRESSION) != Z_OK)
        failed = true;
      out[i].resize(length);
    }
  };
  // hardware_concurrency may return 0, hence the lower bound. The calling thread works too, so
  // only n - 1 threads are started.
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
  // Avoids threads for little work: 2500 units give at most 3 runs, and fewer than 1000 give one.
  n = std::min(n, units.size() / 1000 + 1);
  std::vector<std::vector<TIdxWord>> runs(n);
  std::vector<std::thread> threads;
  std::exception_ptr error;
  std::mutex errorLock;
  for (std::size_t k = 0; k < n; ++k) {
    // Computing both ends from k leaves no gap or overlap: 10 units in 3 runs give 0 to 3, 3 to 6
    // and 6 to 10.
    std::size_t begin = units.size() * k / n, end = units.size() * (k + 1) / n;
    threads.emplace_back([&, k, begin, end] {
      try {
        runs[k] = CollectIdxWords(units.subspan(begin, end - begin), options.Switches);
      } catch (...) {
        // An exception leaving a thread function would end the program, so it is stored here and
        // thrown again after all threads have joined. If several runs fail, the last one stored is
        // reported.
        std::lock_guard<std::mutex> lock(errorLock);
        error = std::current_exception();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  if (error) std::rethrow_exception(error);
  // Maps a word to its slot in words. Slot numbers stay valid when the vector reallocates, which
  // pointers would not.
  std::unordered_map<std::string, std::size_t> index;
  std::vector<TIdxWord> words;
  for (std::vector<TIdxWord>& run : runs) {
    for (TIdxWord& w : run) {
      // The map copies the word as its key, so the entry can be moved away afterwards. For a new
      // word the current size is the slot that push_back is about to fill.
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
  // The version stamp and the UTF-8 flag together decide how a book's text is decoded, so a stamp
  // that contradicts the chosen encoding is refused before any work is done.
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
  // Filled in step with units, so the same index gives the reference of a unit in the error
  // message below.
  std::vector<TVerseRef> verseRefs;  // the reference of each unit
  verseRefs.reserve(bible.VerseCount);
  // Counts verses through the whole book without restarting. It is raised before each verse, so
  // the first one has position 1.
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
    // Taken before the push, this is the index the book's own item will get; the chapter items
    // name it as their parent.
    const std::uint32_t bookItem = static_cast<std::uint32_t>(writer.Toc.Items.size());
    writer.Toc.Items.push_back(
        {static_cast<std::uint32_t>(position + 1), 65535, 1, 0, bookName, ""});
    ++result.Books;
    bool first = true;
    for (const TOsisChapter& chapter : book.Chapters) {
      // An empty chapter has no position of its own, so it gets neither page nor contents item.
      // The book heading then goes to the first chapter that has verses.
      if (chapter.Verses.empty()) continue;
      std::string html;
      if (first) html += "<h2 class=\"book\">" + Escaped(bookName, options.Encoding) + "</h2>\r\n";
      if (GetChapterCount(book.Book) > 1)
        html += "<h3 class=\"chapter\">" + ChapterHeading(book.Book, chapter.Chapter) + "</h3>\r\n";
      first = false;
      // Added even for a book of one chapter, whose page shows no chapter heading. position + 1 is
      // the first verse of this chapter, not yet counted.
      writer.Toc.Items.push_back({static_cast<std::uint32_t>(position + 1), bookItem, 2, 0,
                                  ChapterHeading(book.Book, chapter.Chapter), ""});
      for (const TOsisVerse& verse : chapter.Verses) {
        ++position;
        html += PositionAnchor(position);
        html += verse.Html;
        // Books come sorted and verses ascending, so the verse list ascends as the reader needs.
        // A combined verse has one location: its first reference.
        writer.AddVerse(verse.Ref, position);
        // The further references of a combined verse lead to the same position, and the verse
        // total counts them all.
        for (TVerseRef more : verse.MoreRefs) writer.Verses.push_back({more, position});
        result.Verses += 1 + verse.MoreRefs.size();
        for (const std::string& number : verse.Strongs) writer.AddStrongs(number, position);
        units.push_back({position, verse.Html, false});
        verseRefs.push_back(verse.Ref);
      }
      html += "\r\n";
      // position is now the chapter's last verse. pageBlocks and pages grow together, so entry i
      // of both belongs to the same page when its compressed text is stored later.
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
  // If compression throws, the destructor of the future waits for the index task. The task refers
  // to idxOptions and units, which are declared earlier and so outlive it.
  if (options.Compress) {
    std::vector<std::string> stored = DeflateBlocks(pages);
    for (std::size_t i = 0; i < pages.size(); ++i)
      writer.SetStoredBlock(pageBlocks[i], std::move(stored[i]),
                            static_cast<std::uint32_t>(pages[i].size()));
  }

  std::string idx;
  try {
    // get waits for the index and throws again here whatever the task threw, including the word
    // limit error from a worker thread.
    idx = idxBytes.get();
  } catch (const EIdxWordLimit& e) {
    // Units were added in ascending position order, so a binary search finds the one that failed:
    // position 3 is index 2. This turns a bare position into a verse reference the user can look
    // up.
    const auto at = std::lower_bound(
        units.begin(), units.end(), e.Position,
        [](const TIdxUnit& unit, std::int32_t position) { return unit.Position < position; });
    throw ECompileError(FormatVerseRef(verseRefs[static_cast<std::size_t>(at - units.begin())]) +
                        " has more than " + std::to_string(kMaxIdxWordNumber + 1) +
                        " words, more than the word index can number in one verse");
  }
  TAtomicFiles files;
  const std::string dat = ChangeFileExt(output, ".dat"), map = ChangeFileExt(output, ".map"),
                    idxPath = ChangeFileExt(output, ".idx");
  files.Add(dat, writer.BuildDat());
  files.Add(map, writer.BuildMap());
  files.Add(idxPath, idx);
  // Added last and therefore placed last, so the package does not appear before the files that
  // belong to it.
  files.Add(output, BookPackageXml(package));
  files.Commit();
  result.Files = {output, dat, map, idxPath};
  return result;
}

TCompileResult CompileOsisFile(const std::string& input, const std::string& output,
                               const TCompileOptions& options) {
  TOsisOptions osis;
  // The import must produce text in the encoding that CompileBible will stamp on the book, so both
  // take it from the same option.
  osis.Encoding = options.Encoding;
  return CompileBible(ImportOsisFile(input, osis), output, options);
}

}  // namespace vm
