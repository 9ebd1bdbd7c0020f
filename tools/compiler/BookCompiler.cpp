#include "compiler/BookCompiler.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/library/BookPackageWriter.h"
#include "common/reading/BookLookups.h"
#include "common/reading/Readers.h"
#include "common/util/HtmlText.h"
#include "compiler/BookWriter.h"
#include "compiler/IdxWriter.h"

namespace vm {

namespace {

constexpr int kPsalms = 19;

// Writes all of bytes to fd through the options' write call; false with errno set otherwise.
bool WriteAll(const TCompileOptions& options, int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = options.WriteCall
                          ? options.WriteCall(fd, bytes.data() + done, bytes.size() - done)
                          : ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void CannotWrite(const std::string& path, int error) {
  throw ECompileError("Cannot write " + path + ": " + std::strerror(error));
}

// Creates ".NAME.XXXXXX" in the folder of path, exclusively; returns its open descriptor.
int ReserveName(const std::string& path, std::string& name) {
  const std::size_t slash = path.rfind('/');
  name = slash == std::string::npos
             ? "." + path + ".XXXXXX"
             : path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    name.clear();
    CannotWrite(path, error);
  }
  return fd;
}

// Files written under exclusive temporary names beside their final ones and put in place
// together by Commit. A failure part-way puts back every file replaced so far, so the folder
// holds either the whole earlier book or the whole new one. Nothing is written through a link:
// temporary files are created anew (O_EXCL), and a rename replaces a link, not its target. The
// destructor removes whatever was not committed.
class TAtomicFiles {
 public:
  explicit TAtomicFiles(const TCompileOptions& options) : options_(options) {}
  TAtomicFiles(const TAtomicFiles&) = delete;
  TAtomicFiles& operator=(const TAtomicFiles&) = delete;
  ~TAtomicFiles() {
    for (const TFile& f : files_) {
      if (f.Fd >= 0) ::close(f.Fd);
      if (!f.Temp.empty()) ::unlink(f.Temp.c_str());
    }
  }

  // Starts the file that will replace path; returns its number for Write and Finish.
  std::size_t Create(const std::string& path) {
    TFile& f = files_.emplace_back(TFile{path, "", "", -1});
    f.Fd = ReserveName(path, f.Temp);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(f.Fd, 0666 & ~mask) != 0) CannotWrite(path, errno);
    return files_.size() - 1;
  }
  void Write(std::size_t file, std::string_view bytes) {
    if (!WriteAll(options_, files_[file].Fd, bytes)) CannotWrite(files_[file].Final, errno);
  }
  void Finish(std::size_t file) {
    TFile& f = files_[file];
    const int fd = f.Fd;
    f.Fd = -1;
    if (::close(fd) != 0) CannotWrite(f.Final, errno);
  }
  void Add(const std::string& path, std::string_view bytes) {
    const std::size_t file = Create(path);
    Write(file, bytes);
    Finish(file);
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
    int Fd = -1;
  };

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

  const TCompileOptions& options_;
  std::vector<TFile> files_;
};

// The compressed blocks as they are made, in a file beside the output that has no name from
// the start (so nothing of it outlives the run); the ".dat" is put together from it at the end.
class TSpill {
 public:
  TSpill(const TCompileOptions& options, std::string forPath)
      : options_(options), path_(std::move(forPath)) {
    std::string name;
    fd_ = ReserveName(path_, name);
    ::unlink(name.c_str());
  }
  ~TSpill() { ::close(fd_); }
  TSpill(const TSpill&) = delete;
  TSpill& operator=(const TSpill&) = delete;

  std::uint64_t Append(std::string_view bytes) {
    if (!WriteAll(options_, fd_, bytes)) CannotWrite(path_, errno);
    const std::uint64_t at = size_;
    size_ += bytes.size();
    return at;
  }
  void Read(std::uint64_t offset, std::size_t length, std::string& out) {
    out.resize(length);
    for (std::size_t done = 0; done < length;) {
      const ssize_t n =
          ::pread(fd_, out.data() + done, length - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        throw ECompileError("Cannot read back the text of " + path_ + ": " +
                            std::strerror(n == 0 ? EIO : errno));
      done += static_cast<std::size_t>(n);
    }
  }
  // Copies length bytes from offset to the end of out.
  void CopyTo(std::uint64_t offset, std::uint64_t length, TAtomicFiles& files, std::size_t out) {
    buffer_.resize(std::size_t(1) << 20);
    while (length > 0) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer_.size()));
      const ssize_t n = ::pread(fd_, buffer_.data(), want, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        throw ECompileError("Cannot read back the text of " + path_ + ": " +
                            std::strerror(n == 0 ? EIO : errno));
      files.Write(out, std::string_view(buffer_.data(), static_cast<std::size_t>(n)));
      offset += static_cast<std::uint64_t>(n);
      length -= static_cast<std::uint64_t>(n);
    }
  }

 private:
  const TCompileOptions& options_;
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::string buffer_;
};

// Ignores SIGXFSZ while it lives, so that writing past a file size limit fails with EFBIG
// (and a message) instead of ending the process.
class TFileSizeSignalIgnored {
 public:
  TFileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    saved_ = ::sigaction(SIGXFSZ, &ignore, &old_) == 0;
  }
  ~TFileSizeSignalIgnored() {
    if (saved_) ::sigaction(SIGXFSZ, &old_, nullptr);
  }

 private:
  struct sigaction old_ {};
  bool saved_ = false;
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

// The processors this process may run on.
unsigned UsableCores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// One block on its way into the book: made on the reading thread, compressed and its words
// numbered by a worker, then added to the book in the order made.
struct TJob {
  std::size_t Part = 0;
  bool Head = false;
  std::string Text;                                        // the block's text
  std::int32_t LastPosition = 0;                           // of a page
  std::vector<std::int32_t> Positions;                     // of its units
  std::vector<std::pair<std::size_t, std::size_t>> Units;  // where in Text
  std::vector<TVerseRef> Refs;                             // of its units, for messages
  // Made by the worker.
  std::string Stored;
  std::vector<std::vector<TNumberedWord>> Words;
};

struct TStoredBlock {
  bool Head = false;
  std::uint32_t Size = 0;
  std::uint32_t StoredLength = 0;
  std::uint64_t Offset = 0;
  std::int32_t LastPosition = 0;
};

// What one Bible book contributes, kept apart from the other books so that they can be put in
// book order whatever the order of the input.
struct TBookPart {
  int Book = 0;
  std::int32_t Base = 0;  // its positions are Base + 1 on
  std::int32_t Count = 0;
  std::vector<TWriterTocItem> Chapters;  // Parent unused
  struct TVerse {
    TVerseRef Ref;
    std::int32_t Position;
    bool Located;  // a verse record with a location (the first of a combined verse)
  };
  std::vector<TVerse> Verses;
  std::vector<TWriterStrongs> Strongs;
  std::size_t PageCount = 0;
  bool Titled = false;  // its first page carries the book title
  bool Dropped = false;
};

// Blocks compressed and indexed on the free cores while the input is read; results are added
// in the order the blocks were made, and at most a few blocks wait at any time.
class TWorkers {
 public:
  TWorkers(const TCompileOptions& options, TSpill& spill, TIdxParts& idx, std::uint32_t switches)
      : options_(options), spill_(spill), idx_(idx), switches_(switches) {
    const unsigned n = std::clamp(UsableCores(), 1u, 8u);
    limit_ = 2 * n + 2;
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~TWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      if (!error_) error_ = std::make_exception_ptr(ECompileError("stopped"));
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;

  void Submit(std::unique_ptr<TJob> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return error_ || made_ - added_ < limit_; });
    if (error_) std::rethrow_exception(error_);
    queue_.push_back({made_++, std::move(job)});
    changed_.notify_all();
  }
  // Waits until every block made so far is in the book.
  void Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return error_ || added_ == made_; });
    if (error_) std::rethrow_exception(error_);
  }

  std::vector<std::vector<TStoredBlock>> Blocks;  // by part; read after Drain
  std::vector<std::size_t> IdxParts;              // the index part of each book part
  std::vector<std::int32_t> Orders;               // the book of each book part

 private:
  void Work() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const std::uint64_t serial = queue_.front().first;
      std::unique_ptr<TJob> job = std::move(queue_.front().second);
      queue_.pop_front();
      bool failed = error_ != nullptr;
      lock.unlock();
      std::exception_ptr error;
      if (!failed) {
        try {
          Make(*job);
        } catch (...) {
          error = std::current_exception();
        }
      }
      lock.lock();
      changed_.wait(lock, [&] { return added_ == serial; });
      if (error && !error_) error_ = error;
      failed = error_ != nullptr;
      lock.unlock();
      if (!failed) {
        try {
          Add(*job);
        } catch (...) {
          error = std::current_exception();
        }
      }
      lock.lock();
      if (error && !error_) error_ = error;
      ++added_;
      changed_.notify_all();
    }
  }

  void Make(TJob& job) {
    job.Stored = options_.Compress ? DeflateBlock(job.Text) : job.Text;
    job.Words.resize(job.Units.size());
    std::string_view text = job.Text;
    for (std::size_t i = 0; i < job.Units.size(); ++i) {
      job.Words[i] = NumberWords(text.substr(job.Units[i].first, job.Units[i].second), switches_);
      for (const TNumberedWord& w : job.Words[i])
        if (w.Number > kMaxIdxWordNumber)
          throw ECompileError(FormatVerseRef(job.Refs[i]) + " has more than " +
                              std::to_string(kMaxIdxWordNumber + 1) +
                              " words, more than the word index can number in one verse");
    }
  }

  void Add(TJob& job) {
    if (job.Part >= Blocks.size()) {
      Blocks.resize(job.Part + 1);
      IdxParts.resize(job.Part + 1, SIZE_MAX);
    }
    TStoredBlock block;
    block.Head = job.Head;
    block.Size = static_cast<std::uint32_t>(job.Text.size());
    block.StoredLength = static_cast<std::uint32_t>(job.Stored.size());
    block.LastPosition = job.LastPosition;
    block.Offset = spill_.Append(job.Stored);
    Blocks[job.Part].push_back(block);
    if (job.Units.empty()) return;
    if (IdxParts[job.Part] == SIZE_MAX) IdxParts[job.Part] = idx_.AddPart(job.Positions.front());
    for (std::size_t i = 0; i < job.Units.size(); ++i)
      idx_.AddUnit(IdxParts[job.Part], job.Positions[i], std::move(job.Words[i]));
  }

  const TCompileOptions& options_;
  TSpill& spill_;
  TIdxParts& idx_;
  std::uint32_t switches_;
  std::size_t limit_ = 4;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<std::uint64_t, std::unique_ptr<TJob>>> queue_;
  std::uint64_t made_ = 0, added_ = 0;
  std::exception_ptr error_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Compiles chapters as they come into per-book parts. The books' positions follow book order:
// while the input comes in that order every book is compiled at once; a book that comes after
// a later one (the WEB has the deuterocanon between the testaments) stops that, and a second
// reading compiles the books whose positions were not known, now that every book's size is.
class TBookBuilder : public IOsisSink {
 public:
  TBookBuilder(const TCompileOptions& options, const std::string& output)
      : options_(options),
        utf8_(options.Encoding == oeUtf8),
        spill_(options, ChangeFileExt(output, ".dat")),
        idxSpill_(options, ChangeFileExt(output, ".idx")),
        idx_(IdxOptions(options)),
        workers_(std::make_unique<TWorkers>(options, spill_, idx_, IdxOptions(options).Switches)) {
    idx_.SpillTo(
        options.IndexMemory, [this](std::string_view bytes) { return idxSpill_.Append(bytes); },
        [this](std::uint64_t at, std::size_t length, std::string& out) {
          idxSpill_.Read(at, length, out);
        });
  }

  static TIdxWriterOptions IdxOptions(const TCompileOptions& options) {
    TIdxWriterOptions o;
    o.BookID = options.BookID;
    o.Version = options.Version;
    o.Switches = BookWordScanSwitches(options.Version, options.Encoding == oeUtf8, true, false);
    return o;
  }

  // The books to take (empty: all).
  std::vector<int> Only;
  std::string ShortName;  // for the head blocks' titles; "" takes the work's identifier

  void WorkNamed(const std::string& work) override {
    if (ShortName.empty()) ShortName = work;
  }

  void Chapter(const TOsisBook& book, TOsisChapter&& chapter) override {
    if (!Only.empty() && std::find(Only.begin(), Only.end(), book.Book) == Only.end()) return;
    if (book.Book != currentBook_) StartBook(book.Book);
    const auto verses = static_cast<std::int32_t>(chapter.Verses.size());
    counts_[book.Book] += verses;
    if (!open_) return;
    if (readings_ == 0) next_ += verses;
    TBookPart& part = parts_[open_ - 1];
    if (chapter.Verses.empty()) return;
    auto job = std::make_unique<TJob>();
    job->Part = open_ - 1;
    std::string& html = job->Text;
    const std::string bookName = GetBibleName(book.Book, bnsFull);
    if (!part.Titled)
      html += "<h2 class=\"book\">" + Escaped(bookName, options_.Encoding) + "</h2>\r\n";
    part.Titled = true;
    if (GetChapterCount(book.Book) > 1)
      html += "<h3 class=\"chapter\">" + ChapterHeading(book.Book, chapter.Chapter) + "</h3>\r\n";
    part.Chapters.push_back({static_cast<std::uint32_t>(part.Base + part.Count + 1), 0, 2, 0,
                             ChapterHeading(book.Book, chapter.Chapter), ""});
    for (TOsisVerse& verse : chapter.Verses) {
      const std::int32_t position = part.Base + ++part.Count;
      html += PositionAnchor(position);
      job->Units.push_back({html.size(), verse.Html.size()});
      html += verse.Html;
      job->Positions.push_back(position);
      job->Refs.push_back(verse.Ref);
      // Books come sorted and verses ascending, so the verse list ascends as the reader needs.
      // A combined verse has one location: its first reference.
      part.Verses.push_back({verse.Ref, position, true});
      for (TVerseRef more : verse.MoreRefs) part.Verses.push_back({more, position, false});
      for (const std::string& number : verse.Strongs) {
        const TStrongsRecord r = ParseStrongsNumber(number);
        part.Strongs.push_back({r.Number, position, r.Suffix});
      }
    }
    html += "\r\n";
    job->LastPosition = part.Base + part.Count;
    ++part.PageCount;
    workers_->Submit(std::move(job));
  }

  // Ends a reading of the input. True when another is needed.
  bool EndReading() {
    currentBook_ = 0;
    open_ = 0;
    workers_->Drain();
    ++readings_;
    if (!outOfOrder_) return false;
    // Every book's size is known now: each book's first position follows the books before it.
    std::int32_t base = 0;
    for (auto& [book, count] : counts_) {
      bases_[book] = base;
      base += count;
    }
    std::vector<int> kept;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      const TBookPart& part = parts_[i];
      if (part.Dropped) continue;
      if (bases_[part.Book] == part.Base && counts_[part.Book] == part.Count)
        kept.push_back(part.Book);
      else
        Drop(i);
    }
    done_ = kept;
    outOfOrder_ = false;
    return readings_ == 1 && done_.size() < counts_.size();
  }

  // Writes the four files once the input has been read.
  TCompileResult Write(const TOsisBible& info, const std::string& output) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < parts_.size(); ++i)
      if (!parts_[i].Dropped) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return parts_[a].Book < parts_[b].Book; });
    if (order.empty()) throw ECompileError("The input holds no verses");

    TCompileResult result;
    TBookWriter writer;
    writer.CompilerVersion = options_.Version;
    writer.Utf8Flag = utf8_ ? 1 : 0;
    writer.Compressed = options_.Compress;
    writer.BookID = options_.BookID;
    writer.BookType = btBible;
    bool hasOT = false, hasNT = false, hasApoc = false;
    std::vector<const TStoredBlock*> blocks;
    for (std::size_t i : order) {
      const TBookPart& part = parts_[i];
      hasOT |= part.Book <= 39;
      hasNT |= part.Book >= 40 && part.Book <= 66;
      hasApoc |= part.Book >= 67;
      for (const TStoredBlock& b : workers_->Blocks[i]) {
        writer.AddExternalBlock(b.Head, b.Size, b.StoredLength, b.LastPosition);
        blocks.push_back(&b);
      }
      const std::uint32_t bookItem = static_cast<std::uint32_t>(writer.Toc.Items.size());
      writer.Toc.Items.push_back({static_cast<std::uint32_t>(part.Base + 1), 65535, 1, 0,
                                  GetBibleName(part.Book, bnsFull), ""});
      for (TWriterTocItem item : part.Chapters) {
        item.Parent = bookItem;
        writer.Toc.Items.push_back(std::move(item));
      }
      for (const TBookPart::TVerse& v : part.Verses) {
        if (v.Located)
          writer.AddVerse(v.Ref, v.Position);
        else
          writer.Verses.push_back({v.Ref, v.Position});
      }
      writer.Strongs.insert(writer.Strongs.end(), part.Strongs.begin(), part.Strongs.end());
      ++result.Books;
      result.Chapters += part.PageCount;
      result.Verses += part.Verses.size();
    }
    result.StrongsRecords = writer.Strongs.size();
    result.IgnoredPassages = info.IgnoredPassages;
    result.FirstIgnored = info.FirstIgnored;
    result.InvalidUtf8 = info.InvalidUtf8;
    result.Warnings = info.Warnings;

    TBookPackage package;
    package.PublisherID = options_.BookID.PublisherID;
    package.BookNumber = options_.BookID.BookNumber;
    package.BookType = "btBible";
    package.SubType = info.HasStrongs ? "bstStrongsCompatible" : "";
    package.Title = options_.Title.empty() ? info.Title : options_.Title;
    package.ShortName = ShortName;
    package.Copyright = options_.Copyright.empty() ? info.Rights : options_.Copyright;
    package.CompilerVersion = options_.Version.ToString();
    package.Category = "Bibles";
    package.HasRedWords = info.HasRedWords;
    package.HasStrongs = info.HasStrongs;
    package.HasOT = hasOT;
    package.HasNT = hasNT;
    package.HasApoc = hasApoc;

    TAtomicFiles files(options_);
    const std::string dat = ChangeFileExt(output, ".dat"), map = ChangeFileExt(output, ".map"),
                      idxPath = ChangeFileExt(output, ".idx");
    const std::size_t datFile = files.Create(dat);
    try {
      files.Write(datFile, writer.BuildDatHead());
    } catch (const std::length_error&) {
      throw ECompileError("The text is larger than " + dat + " can hold (4 GiB)");
    }
    // Blocks that follow each other in the spill are copied in one piece.
    for (std::size_t k = 0; k < blocks.size();) {
      std::uint64_t from = blocks[k]->Offset, length = blocks[k]->StoredLength;
      while (++k < blocks.size() && blocks[k]->Offset == from + length)
        length += blocks[k]->StoredLength;
      spill_.CopyTo(from, length, files, datFile);
    }
    files.Finish(datFile);
    files.Add(map, writer.BuildMap());
    const std::size_t idxFile = files.Create(idxPath);
    try {
      idx_.Write([&](std::string_view bytes) { files.Write(idxFile, bytes); });
    } catch (const std::length_error&) {
      throw ECompileError("The word index is larger than " + idxPath + " can hold (4 GiB)");
    }
    files.Finish(idxFile);
    files.Add(output, BookPackageXml(package));
    files.Commit();
    result.Files = {output, dat, map, idxPath};
    return result;
  }

 private:
  void StartBook(int book) {
    currentBook_ = book;
    open_ = 0;
    if (readings_ == 0) {
      if (book < highest_) outOfOrder_ = true;
      highest_ = std::max(highest_, book);
      if (outOfOrder_) return;
      OpenPart(book, next_);
      return;
    }
    if (std::find(done_.begin(), done_.end(), book) != done_.end()) return;
    OpenPart(book, bases_[book]);
  }

  void OpenPart(int book, std::int32_t base) {
    TBookPart& part = parts_.emplace_back();
    part.Book = book;
    part.Base = base;
    open_ = parts_.size();
    const std::string bookName = GetBibleName(book, bnsFull);
    auto job = std::make_unique<TJob>();
    job->Part = open_ - 1;
    job->Head = true;
    const char* charset = utf8_ ? "utf-8" : "windows-1252";
    const std::string part1 =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
        std::string(charset) + "\">\r\n<title>" +
        Escaped(bookName + " (" + ShortName + ")", options_.Encoding) + "</title>\r\n";
    const std::string part2 =
        "<link rel=\"stylesheet\" href=\"Linked/bible.css\" type=\"text/css\">\r\n";
    const std::string part3 = "<body class=\"bible\"";
    std::string& b = job->Text;
    auto put32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const std::uint32_t a = 8 + static_cast<std::uint32_t>(part1.size());
    put32(a);
    put32(a + static_cast<std::uint32_t>(part2.size()));
    b += part1;
    b += part2;
    b += part3;
    workers_->Submit(std::move(job));
  }

  void Drop(std::size_t i) {
    parts_[i].Dropped = true;
    if (i < workers_->IdxParts.size() && workers_->IdxParts[i] != SIZE_MAX)
      idx_.DropPart(workers_->IdxParts[i]);
  }

 private:
  const TCompileOptions& options_;
  bool utf8_;
  TSpill spill_;     // the text blocks
  TSpill idxSpill_;  // the index's occurrences beyond IndexMemory
  TIdxParts idx_;
  std::unique_ptr<TWorkers> workers_;
  std::deque<TBookPart> parts_;
  std::size_t open_ = 0;  // the part being compiled, from 1; 0 for none
  int currentBook_ = 0;
  int highest_ = 0;
  bool outOfOrder_ = false;
  int readings_ = 0;
  std::int32_t next_ = 0;  // where the next book starts in the first reading
  std::map<int, std::int32_t> counts_, bases_;
  std::vector<int> done_;
};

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

void CheckOptions(const TCompileOptions& options) {
  const bool utf8 = options.Encoding == oeUtf8;
  if (IsUtf8Book(utf8 ? 1 : 0, options.Version) != utf8)
    throw ECompileError("A book stamped " + options.Version.ToString() + " cannot hold " +
                        (utf8 ? "UTF-8" : "Windows-1252") + " text");
  if (!IsValidBookID(options.BookID))
    throw ECompileError("The book identifier " + BookIDToStr(options.BookID) + " is not valid");
}

TCompileResult CompileBible(const TOsisBible& bible, const std::string& output,
                            const TCompileOptions& options) {
  CheckOptions(options);
  if (bible.Books.empty()) throw ECompileError("The input holds no verses");
  TFileSizeSignalIgnored noSignal;
  TBookBuilder builder(options, output);
  builder.ShortName = options.ShortName.empty() ? bible.Work : options.ShortName;
  for (const TOsisBook& book : bible.Books)
    for (const TOsisChapter& chapter : book.Chapters) builder.Chapter(book, TOsisChapter(chapter));
  builder.EndReading();
  return builder.Write(bible, output);
}

TCompileResult CompileOsisFile(const std::string& input, const std::string& output,
                               const TCompileOptions& options) {
  return CompileOsisBooks(input, output, options, {});
}

TCompileResult CompileOsisBooks(const std::string& input, const std::string& output,
                                const TCompileOptions& options, const std::vector<int>& books) {
  CheckOptions(options);
  TFileSizeSignalIgnored noSignal;
  TOsisOptions osis;
  osis.Encoding = options.Encoding;
  osis.StrictUtf8 = options.StrictUtf8;
  osis.WordSwitches = TBookBuilder::IdxOptions(options).Switches;
  TBookBuilder builder(options, output);
  builder.Only = books;
  builder.ShortName = options.ShortName;
  TOsisBible info = ReadOsisFile(input, osis, builder);
  if (builder.ShortName.empty()) builder.ShortName = info.Work;
  if (builder.EndReading()) {
    ReadOsisFile(input, osis, builder);
    builder.EndReading();
  }
  return builder.Write(info, output);
}

}  // namespace vm
