/*
 * Keeps small per-user record files as text: a header line with kind and version, then one line
 * per record with a key and tab-separated fields. TUserFile holds the records in memory together
 * with the changes not yet saved. Loading goes through ReadInto and ParseUserFile. Saving takes a
 * lock, reads the file again, applies only the pending changes and replaces the file in one step,
 * so records another process wrote in between survive. Problems come back as text to show; a file
 * that must not be replaced sets readOnly_, after which Save does nothing.
 */
#include "app/library/UserFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <utility>

#include "app/library/StandardPaths.h"

namespace vm {

namespace {

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// A relative value counts as unset. With HOME=/home/u and no variable, the state folder is
// "/home/u/.local/state/vellumark/"; without HOME the path starts at "/".
std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return WithSlash(value) + "vellumark/";
  const char* home = std::getenv("HOME");
  return WithSlash(home && *home ? home : "/") + fallback + "vellumark/";
}

// Keeps the trailing slash: "/a/b" gives "/a/", and a bare "b" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Takes the error number as an argument because callers save errno before their cleanup calls can
// overwrite it.
[[noreturn]] void Fail(const std::string& path, int error) {
  throw std::runtime_error("Cannot write file \"" + path + "\". " + std::strerror(error));
}

// A single write may take only part of the text, so the loop continues from `done`; an interrupted
// call is simply repeated.
bool WriteAll(int fd, std::string_view text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// The inverse of EscapeUserField for one line without its newline. N tabs give N + 1 fields, so an
// empty line gives one empty field. On false, `fields` holds only what was read up to the fault.
bool SplitUserRecord(std::string_view line, std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\') {
      // Steps onto the escaped character; a backslash that ends the line has none and makes the
      // record unreadable.
      if (++i == line.size()) return false;
      switch (line[i]) {
        case 't':
          fields.back() += '\t';
          break;
        case 'n':
          fields.back() += '\n';
          break;
        case 'r':
          fields.back() += '\r';
          break;
        case '\\':
          fields.back() += '\\';
          break;
        default:
          return false;
      }
    } else if (c == '\r' || c == '\0') {
      return false;
    } else {
      fields.back() += c;
    }
  }
  return true;
}

std::string UserStateFolder() { return XdgFolder("XDG_STATE_HOME", ".local/state/"); }

std::string UserDataHome() { return XdgFolder("XDG_DATA_HOME", ".local/share/"); }

// Builds a file name from the identifier and short name: publisher 0, book 7, "A B/C" gives
// "0-7-A%20B%2FC". "%" is itself escaped as "%25", so different short names cannot give the same
// stem, and "/" cannot add a folder level.
std::string UserBookFileStem(const TBookID& id, std::string_view shortName) {
  std::string stem = std::to_string(id.PublisherID) + "-" + std::to_string(id.BookNumber);
  if (shortName.empty()) return stem;
  stem += '-';
  // The bytes must be unsigned: a negative char would print as eight hex digits and not fit the
  // four-byte buffer.
  for (const unsigned char c : shortName) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (plain) {
      stem += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      stem += hex;
    }
  }
  return stem;
}

// Readers see either the old file or the complete new one, because the text is written under
// another name first. Raises std::runtime_error on failure, after removing the temporary file.
void AtomicReplaceFile(const std::string& path, std::string_view text) {
  const std::filesystem::path target(path);
  // The temporary file lies in the target's own folder, since rename cannot cross file systems:
  // "/s/notes" is written as "/s/.notes.XXXXXX", where mkostemp fills in the X's in place.
  std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) Fail(path, errno);
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  if (!WriteAll(fd, text) || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(path, error);
  }
  if (::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(path, error);
  }
  // The new name itself reaches the disk with the folder.
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure here is ignored, as the replacement has already taken place.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// Renames the file to "PATH.WHY-STAMP" in local time and returns that name. Further copies within
// the same second get "-1" up to "-999"; after that it raises.
std::string KeepAside(const std::string& path, std::string_view why) {
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &local);
  const std::string base = path + "." + std::string(why) + "-" + stamp;
  for (int n = 0; n < 1000; ++n) {
    const std::string aside = n == 0 ? base : base + "-" + std::to_string(n);
    struct stat info {};
    if (::lstat(aside.c_str(), &info) == 0) continue;  // taken: never replace a kept file
    if (::rename(path.c_str(), aside.c_str()) != 0)
      throw std::runtime_error("Cannot rename file \"" + path + "\". " + std::strerror(errno));
    return aside;
  }
  throw std::runtime_error("Cannot rename file \"" + path + "\". Too many kept copies");
}

// Never raises: on failure fd_ is -1, and the owner has to ask Locked(). The lock sits on a
// separate ".lock" file because the data file is replaced by rename, which would leave a lock on
// the old file.
TFileLock::TFileLock(const std::string& path, std::chrono::milliseconds wait) {
  const std::string lock = path + ".lock";
  fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // Tries without blocking about every 5 ms. The deadline is checked after a failed attempt, so
  // even a zero wait tries once.
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

TFileLock::~TFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock; the lock file stays for the next
}

// Leaves no raw tab or line break in a field, since those separate fields and records in the file.
std::string EscapeUserField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (const char c : field) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Accepts a file whole or not at all: one bad line makes the entire result damaged, with no
// records. `version` is the highest version the caller understands.
TUserFileText ParseUserFile(std::string_view text, std::string_view kind, int version,
                            const TUserRecordCheck& check) {
  TUserFileText result;
  auto damaged = [&](std::size_t line, const std::string& what) {
    result.Status = ufsDamaged;
    result.Records.clear();
    result.Problem = "line " + std::to_string(line) + ": " + what;
    return result;
  };
  std::size_t lineNumber = 0;
  bool header = false;
  std::vector<std::string> fields;
  while (!text.empty()) {
    // Each line, the last included, must end in a newline, which is how a file cut off in its last
    // line is noticed.
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos)
      return damaged(lineNumber + 1, "the file ends inside a line");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++lineNumber;
    if (!header) {
      const std::string prefix = "vellumark-reader " + std::string(kind) + " ";
      if (!line.starts_with(prefix)) return damaged(1, "not a file of " + std::string(kind));
      // At most six digits are accepted, so the conversion to int cannot overflow.
      const std::string_view number = line.substr(prefix.size());
      if (number.empty() || number.size() > 6 ||
          number.find_first_not_of("0123456789") != std::string_view::npos)
        return damaged(1, "no version number");
      result.Version = std::atoi(std::string(number).c_str());
      if (result.Version < 1) return damaged(1, "no version number");
      // Stops before the records, whose form in a newer version is unknown here.
      if (result.Version > version) {
        result.Status = ufsNewer;
        return result;
      }
      header = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    if (!SplitUserRecord(line, fields) || fields.front().empty())
      return damaged(lineNumber, "a record that cannot be read");
    // The key is taken out first, so `check` and the stored record see only the fields after it.
    std::string key = std::move(fields.front());
    fields.erase(fields.begin());
    if (check && !check(key, fields)) return damaged(lineNumber, "a record that is not valid");
    if (!result.Records.emplace(std::move(key), fields).second)
      return damaged(lineNumber, "a record written twice");
  }
  if (!header) return damaged(1, "an empty file");
  result.Status = ufsOk;
  return result;
}

// Lines of `header` should be blank or begin with "#", because ParseUserFile reads others as
// records.
std::string FormatUserFile(std::string_view kind, int version, std::string_view header,
                           const TUserRecords& records) {
  std::string text = "vellumark-reader " + std::string(kind) + " " + std::to_string(version) + "\n";
  if (!header.empty()) {
    text += header;
    if (text.back() != '\n') text += '\n';
  }
  for (const auto& [key, fields] : records) {
    text += EscapeUserField(key);
    for (const std::string& field : fields) text += "\t" + EscapeUserField(field);
    text += '\n';
  }
  return text;
}

TUserFile::TUserFile(std::string path, std::string kind, int version, std::string header,
                     TUserRecordCheck check)
    : path_(std::move(path)),
      kind_(std::move(kind)),
      version_(version),
      header_(std::move(header)),
      check_(std::move(check)) {}

// Returns the text the first time `key` is reported by this object and "" afterwards, so repeated
// saves do not repeat the same message.
std::string TUserFile::Once(const std::string& key, std::string text) {
  for (const std::string& done : reported_)
    if (done == key) return std::string();
  reported_.push_back(key);
  return text;
}

// Fills `records` from the file and returns a message, or "" when there is nothing to tell. A
// missing file is normal and gives no records. It may also set readOnly_ or rename a damaged file,
// so Save has to look at readOnly_ again afterwards.
std::string TUserFile::ReadInto(TUserRecords& records) {
  records.clear();
  std::error_code error;
  // Looks at the name itself without following a link, so a dangling link counts as present and is
  // then reported as unreadable.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_, error))) return {};
  std::string text;
  {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      if (fd >= 0) ::close(fd);
      readOnly_ = true;  // whatever stands there is not ours to replace
      return Once("unreadable", "The file \"" + path_ +
                                    "\" cannot be read; it is left as it is "
                                    "and changes are kept for this run only.");
    }
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
  }
  TUserFileText parsed = ParseUserFile(text, kind_, version_, check_);
  switch (parsed.Status) {
    case ufsOk:
      records = std::move(parsed.Records);
      return {};
    case ufsNewer:
      readOnly_ = true;
      return Once("newer", "The file \"" + path_ +
                               "\" was written by a newer version of the "
                               "program; it is left as it is and changes are "
                               "kept for this run only.");
    case ufsDamaged: {
      std::string aside;
      try {
        aside = KeepAside(path_, "damaged");
      } catch (const std::exception&) {
        readOnly_ = true;
        return Once("damaged", "The file \"" + path_ + "\" is damaged (" + parsed.Problem +
                                   ") and cannot be set aside; it is left as it is.");
      }
      // Not passed through Once: the damaged file has moved away, so a later report concerns a
      // different file.
      return "The file \"" + path_ + "\" was damaged (" + parsed.Problem + "). It was kept as \"" +
             aside + "\" and a new one is started.";
    }
    // ParseUserFile returns neither status; the cases complete the switch.
    case ufsMissing:
    case ufsUnreadable:
      break;
  }
  return {};
}

// Drops changes that were not saved.
std::string TUserFile::Load() {
  changes_.clear();
  return ReadInto(records_);
}

const TUserFields* TUserFile::Find(const std::string& key) const {
  const auto found = records_.find(key);
  return found == records_.end() ? nullptr : &found->second;
}

// Updates the visible records and also notes the change, which is what Save applies to the file.
void TUserFile::Set(const std::string& key, TUserFields fields) {
  records_[key] = fields;
  changes_[key] = std::move(fields);
}

void TUserFile::Erase(const std::string& key) {
  records_.erase(key);
  // An empty optional marks a removal. It is noted even when the key is not in records_, so a
  // record another process added under it goes too.
  changes_[key] = std::nullopt;
}

// Changes stay pending whenever the file is not written, so a later call can try again unless
// readOnly_ is set.
std::string TUserFile::Save() {
  if (changes_.empty() || readOnly_) return {};
  // The folder has to exist before the lock, whose file is created in it.
  if (!EnsureFolder(FolderOf(path_)))
    return Once("folder", "The folder of \"" + path_ +
                              "\" cannot be created; changes are kept "
                              "for this run only.");
  const TFileLock lock(path_);
  if (!lock.Locked())
    return Once("lock", "The file \"" + path_ + "\" is in use; changes are kept for now.");
  // Read under the lock: if the file now holds A and B and the pending changes set C and erase A,
  // B and C are written.
  TUserRecords merged;
  std::string report = ReadInto(merged);
  if (readOnly_) return report;
  for (const auto& [key, change] : changes_) {
    if (change)
      merged[key] = *change;
    else
      merged.erase(key);
  }
  try {
    AtomicReplaceFile(path_, FormatUserFile(kind_, version_, header_, merged));
  } catch (const std::exception& error) {
    const std::string text = Once("write", std::string(error.what()));
    return report.empty() ? text : report + "\n" + text;
  }
  // Only after the write succeeds does memory take over the merged records, including those from
  // other processes.
  records_ = std::move(merged);
  changes_.clear();
  return report;
}

}  // namespace vm
