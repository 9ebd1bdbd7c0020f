/*
 * Reads, writes and merges the marks file of one book. ParseMarksFile turns the text into marks
 * keyed by kind and span, and FormatMarksFile writes them back in the same form. TMarksFile keeps
 * the marks in memory next to the changes made since they were read; Save reads the file again and
 * applies just those changes to it. Load drops pending changes, so it belongs before Set and
 * Erase. Once a read sets readOnly_, it stays set for the life of the object and Save writes
 * nothing.
 */
#include "app/shell/marks/MarksFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <exception>
#include <filesystem>

#include "app/library/StandardPaths.h"
#include "app/library/UserFiles.h"

namespace vm {

std::string PackageDate(const std::string& packagePath) {
  struct stat info {};
  if (::stat(packagePath.c_str(), &info) != 0) return {};
  std::tm utc{};
  char text[32];
  // strftime returns 0 when the text does not fit, and the buffer then holds nothing usable.
  if (!::gmtime_r(&info.st_mtime, &utc) ||
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0)
    return {};
  return text;
}

namespace {

// The tab belongs to the prefix, so a comment that merely starts with "# book" is not taken for
// the book line.
constexpr std::string_view kBookLine = "# book\t";

// The whole text must be a number that fits: "12x" fails, though value may already hold 12 by
// then. Callers therefore read into locals.
bool ParseNumber(std::string_view text, std::int32_t& value) {
  if (text.empty() || text.front() == '+') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseAddress(std::string_view text, TWordAddress& address) {
  // The split is at the first dot, so in "4.2.1" the word part is "2.1", which is no number.
  // Positions count from 1, words from 0.
  const std::size_t dot = text.find('.');
  return dot != std::string_view::npos && ParseNumber(text.substr(0, dot), address.Position) &&
         ParseNumber(text.substr(dot + 1), address.Word) && address.Position > 0 &&
         address.Word >= 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

std::string FormatWordSpan(const TWordSpan& span) {
  return std::to_string(span.First.Position) + "." + std::to_string(span.First.Word) + "-" +
         std::to_string(span.Last.Position) + "." + std::to_string(span.Last.Word);
}

bool ParseWordSpan(std::string_view text, TWordSpan& span) {
  // Addresses hold no negative numbers, so the first dash is the separator. "-1.0-2.0" leaves an
  // empty first half and fails.
  const std::size_t dash = text.find('-');
  TWordSpan read;
  if (dash == std::string_view::npos || !ParseAddress(text.substr(0, dash), read.First) ||
      !ParseAddress(text.substr(dash + 1), read.Last) || read.Last < read.First)
    return false;
  span = read;
  return true;
}

std::string MarkKey(const TMark& mark) { return mark.Kind + " " + FormatWordSpan(mark.Span); }

std::string FormatMarkLine(const TMark& mark) {
  return EscapeUserField(mark.Reference) + "\t" + FormatWordSpan(mark.Span) + "\t" +
         EscapeUserField(mark.Kind) + "\t" + std::to_string(mark.Colour) + "\t" +
         EscapeUserField(mark.Words) + "\t" + EscapeUserField(mark.Text);
}

bool ParseMarkLine(std::string_view line, TMark& mark) {
  std::vector<std::string> fields;
  if (!SplitUserRecord(line, fields) || fields.size() != 6) return false;
  TMark read;
  std::int32_t colour = -1;
  // The colour must be a single character, so "02" is refused. WORDS and TEXT may be empty, the
  // reference may not.
  if (fields[0].empty() || !ParseWordSpan(fields[1], read.Span) ||
      (fields[2] != kMarkHighlight && fields[2] != kMarkNote) || fields[3].size() != 1 ||
      !ParseNumber(fields[3], colour) || colour < 0 || colour > kMarkColours)
    return false;
  read.Reference = std::move(fields[0]);
  read.Kind = std::move(fields[2]);
  read.Colour = colour;
  read.Words = std::move(fields[4]);
  read.Text = std::move(fields[5]);
  // The caller's mark is touched only after every check has passed.
  mark = std::move(read);
  return true;
}

TMarksText ParseMarksFile(std::string_view text) {
  TMarksText result;
  const std::string prefix = "vellumark-reader " + std::string(kMarksFileKind) + " ";
  std::size_t lineNumber = 0;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final line break the rest of the text is the last line, and the loop ends after
    // it.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (first) {
      first = false;
      std::int32_t version = 0;
      if (!line.starts_with(prefix) || !ParseNumber(line.substr(prefix.size()), version) ||
          version < 1) {
        result.Status = msNotMarks;
        result.Problems.push_back("line 1: not a file of marks");
        return result;
      }
      result.Version = version;
      // Nothing below the first line is read, since a newer version may give the lines another
      // meaning.
      if (version > kMarksFileVersion) {
        result.Status = msNewer;
        return result;
      }
      result.Status = msOk;
      continue;
    }
    // A book line without exactly three fields is not skipped as a comment. It goes on to the mark
    // test below, and is kept as a bad line when it fails there.
    if (line.starts_with(kBookLine)) {
      std::vector<std::string> fields;
      if (SplitUserRecord(line.substr(kBookLine.size()), fields) && fields.size() == 3) {
        result.Book = {fields[0], fields[1], fields[2]};
        continue;
      }
    } else if (line.empty() || line.front() == '#') {
      // These lines are not stored; FormatMarksFile writes its own comment line.
      continue;
    }
    TMark mark;
    if (ParseMarkLine(line, mark)) {
      // std::move is only a cast here: MarkKey reads the mark before the assignment empties it.
      result.Marks[MarkKey(mark)] = std::move(mark);
    } else {
      result.BadLines.emplace_back(line);
      result.Problems.push_back("line " + std::to_string(lineNumber) + ": not a mark");
    }
  }
  // Still true only when the text was empty and the loop never ran.
  if (first) {
    result.Status = msNotMarks;
    result.Problems.push_back("line 1: an empty file");
  }
  return result;
}

std::string FormatMarkLines(const std::map<std::string, TMark>& marks) {
  std::vector<const TMark*> ordered;
  ordered.reserve(marks.size());
  for (const auto& [key, mark] : marks) ordered.push_back(&mark);
  // The map is ordered by key as text, which puts "highlight 10.0-10.0" before "highlight
  // 9.0-9.0", so the spans are compared as numbers. On equal spans the highlight comes before the
  // note.
  std::stable_sort(ordered.begin(), ordered.end(), [](const TMark* a, const TMark* b) {
    return a->Span != b->Span ? a->Span < b->Span : a->Kind < b->Kind;
  });
  std::string text;
  for (const TMark* mark : ordered) text += FormatMarkLine(*mark) + "\n";
  return text;
}

std::string FormatMarksFile(const TMarkedBook& book, const std::map<std::string, TMark>& marks,
                            const std::vector<std::string>& badLines) {
  std::string text = "vellumark-reader " + std::string(kMarksFileKind) + " " +
                     std::to_string(kMarksFileVersion) + "\n";
  text +=
      "# One mark a line: REFERENCE, SPAN (position.word-position.word), KIND, COLOUR (1-5, 0 "
      "none), WORDS, TEXT.\n";
  if (!book.Id.empty())
    text += std::string(kBookLine) + EscapeUserField(book.Id) + "\t" +
            EscapeUserField(book.ShortName) + "\t" + EscapeUserField(book.Date) + "\n";
  text += FormatMarkLines(marks);
  // Written without escaping: these are raw lines, and escaping them would alter them with each
  // save.
  for (const std::string& line : badLines) text += line + "\n";
  return text;
}

TMarksFile::TMarksFile(std::string path) : path_(std::move(path)) {}

std::string TMarksFile::ReadInto(TMarksText& parsed) {
  parsed = {};
  std::error_code error;
  // symlink_status looks at the link itself, so a link whose target is gone does not count as a
  // missing file. It fails at open below and makes the object read-only.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_, error))) return {};
  std::string text;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  // fstat asks about the opened file, so the check and the reading concern the same one even if
  // the path is replaced in between.
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    readOnly_ = true;
    parsed.Status = msUnreadable;
    return "The file \"" + path_ +
           "\" cannot be read; it is left as it is and changes are kept for this run only.";
  }
  char buffer[8192];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
    // A signal interrupted the call before any data came; it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  parsed = ParseMarksFile(text);
  switch (parsed.Status) {
    case msNewer:
      readOnly_ = true;
      return "The file \"" + path_ +
             "\" was written by a newer version of the program; it is left as it is and changes "
             "are kept for this run only.";
    case msNotMarks: {
      std::string aside;
      try {
        aside = KeepAside(path_, "damaged");
      } catch (const std::exception&) {
        // With no copy kept aside, a later Save would overwrite a file that is not ours, so
        // writing is blocked.
        readOnly_ = true;
        return "The file \"" + path_ +
               "\" is not a file of marks and cannot be set aside; it is "
               "left as it is.";
      }
      // Drops the msNotMarks status and its problem line, so the caller goes on with an empty set
      // of marks.
      parsed = {};
      return "The file \"" + path_ + "\" was not a file of marks. It was kept as \"" + aside +
             "\" and a new one is started.";
    }
    case msOk: {
      std::string report;
      for (const std::string& problem : parsed.Problems)
        report += (report.empty() ? "" : "\n") +
                  ("The file \"" + path_ + "\", " + problem + ": the line is kept as it is.");
      return report;
    }
    // ParseMarksFile returns neither; they are listed to make the switch cover the whole enum.
    case msMissing:
    case msUnreadable:
      break;
  }
  return {};
}

std::string TMarksFile::Load() {
  changes_.clear();
  bookChanged_ = false;
  TMarksText parsed;
  std::string report = ReadInto(parsed);
  // After a refused file these are all empty, since ReadInto then hands back no marks.
  marks_ = std::move(parsed.Marks);
  badLines_ = std::move(parsed.BadLines);
  book_ = std::move(parsed.Book);
  return report;
}

void TMarksFile::Set(const TMark& mark) {
  const std::string key = MarkKey(mark);
  // marks_ shows the change at once, changes_ carries it to the merge in Save.
  marks_[key] = mark;
  changes_[key] = mark;
}

// The empty optional records a removal, even of a key marks_ lacks, because another writer may
// have added that mark to the file since.
void TMarksFile::Erase(const std::string& key) {
  changes_[key] = std::nullopt;  // first: key may be one of marks_
  marks_.erase(key);
}

void TMarksFile::SetBook(const TMarkedBook& book) {
  // An equal book is no change, so it does not cause a write by itself.
  if (book == book_) return;
  book_ = book;
  bookChanged_ = true;
}

std::string TMarksFile::Save() {
  if (!HasChanges() || readOnly_) return {};
  if (!EnsureFolder(FolderOf(path_)))
    return "The folder of \"" + path_ + "\" cannot be created; changes are kept for this run only.";
  // Held until the function returns, so that reading, merging and replacing form one step for
  // writers that take the same lock.
  const TFileLock lock(path_);
  if (!lock.Locked()) return "The file \"" + path_ + "\" is in use; changes are kept for now.";
  TMarksText merged;
  std::string report = ReadInto(merged);
  // The file may have become newer or unreadable since Load, so this is checked again after the
  // fresh read.
  if (readOnly_) return report;
  // If another writer added mark A while mark B was erased here, the result has A and lacks B.
  // Where both changed the same key, the change made here wins.
  for (const auto& [key, change] : changes_) {
    if (change)
      merged.Marks[key] = *change;
    else
      merged.Marks.erase(key);
  }
  // The book set here wins when it was changed or the file names none; otherwise the file's own
  // stays.
  const TMarkedBook book = bookChanged_ || merged.Book.Id.empty() ? book_ : merged.Book;
  try {
    AtomicReplaceFile(path_, FormatMarksFile(book, merged.Marks, merged.BadLines));
  } catch (const std::exception& error) {
    // changes_ is still full at this point, so the next Save tries again.
    return report.empty() ? std::string(error.what()) : report + "\n" + error.what();
  }
  // From here on memory also holds what other writers had added.
  marks_ = std::move(merged.Marks);
  badLines_ = std::move(merged.BadLines);
  book_ = book;
  changes_.clear();
  bookChanged_ = false;
  return report;
}

TFileStamp FileStampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  // Nanoseconds tell apart two writes within one second: 1.5 s becomes 1500000000.
  return {std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
          std::int64_t(info.st_size), std::uint64_t(info.st_ino)};
}

}  // namespace vm
