/*
 * Gives a process its own temporary folder, marked with its process id, and clears away folders
 * whose process has ended. The clean-up filters a directory by name, gathers facts about each
 * candidate, and deletes only where all the facts agree. The pid file links the two halves: a
 * folder without a readable one is kept.
 */
#include "app/shell/PageFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "app/library/StandardPaths.h"

namespace vm {

namespace {

constexpr std::size_t kSuffixLength = 6;  // the "XXXXXX" of mkdtemp

bool NameMatches(std::string_view name, std::string_view prefix) {
  // The 1 is the hyphen: prefix "ab" needs 2 + 1 + 6 = 9 characters. Checking the length first
  // keeps the index below in range.
  if (name.size() != prefix.size() + 1 + kSuffixLength) return false;
  if (name.substr(0, prefix.size()) != prefix || name[prefix.size()] != '-') return false;
  for (char c : name.substr(prefix.size() + 1)) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) return false;
  }
  return true;
}

// The process id of a pid file's text: decimal digits, an optional line end; 0 otherwise.
pid_t ParsePid(const std::string& text) {
  std::string digits = text;
  if (!digits.empty() && digits.back() == '\n') digits.pop_back();
  // Nine digits at most, 999999999, fit a 32-bit id, so the conversion cannot overflow. A lone
  // line end is empty by now and gives 0.
  if (digits.empty() || digits.size() > 9) return 0;
  for (char c : digits)
    if (c < '0' || c > '9') return 0;
  return static_cast<pid_t>(std::strtol(digits.c_str(), nullptr, 10));
}

// Reads a small file without following a link in its last component; false when it is no
// regular file of `owner`.
bool ReadOwnFile(const std::string& path, uid_t owner, std::string& text) {
  // O_NONBLOCK keeps the open from hanging on a FIFO. The checks then use the descriptor, so they
  // describe the very file that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok =
      ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == owner && info.st_size < 64;
  if (ok) {
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ok = n >= 0;
    if (ok) text.assign(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::string CreatePageFolder(std::string_view prefix) {
  const std::string folder = CreatePrivateTempFolder(prefix);
  try {
    WriteTextFile(folder + std::string(kPageFolderPidFile), std::to_string(::getpid()) + "\n");
  } catch (...) {
    // Without its pid file the folder would never count as dead, so no later clean-up would remove
    // it.
    DeleteFolderTree(folder);
    throw;
  }
  return folder;
}

bool IsDeadPageFolder(const TPageFolderFacts& f) {
  return f.NameMatches && f.IsFolder && f.OwnedByUs && f.Private && f.PidFileOk && f.Pid > 0 &&
         !f.ProcessAlive && !f.IsThisProcess;
}

TPageFolderFacts ExaminePageFolder(const std::string& path, std::string_view prefix) {
  TPageFolderFacts facts;
  const std::size_t slash = path.find_last_of('/');
  facts.NameMatches = NameMatches(
      slash == std::string::npos ? path : std::string_view(path).substr(slash + 1), prefix);
  struct stat info {};
  // lstat does not follow a link, so a link to a folder fails the IsFolder test.
  if (::lstat(path.c_str(), &info) != 0) return facts;
  const uid_t us = ::geteuid();
  facts.IsFolder = S_ISDIR(info.st_mode);
  facts.OwnedByUs = info.st_uid == us;
  facts.Private = (info.st_mode & 077) == 0;
  if (!facts.IsFolder) return facts;
  std::string text;
  facts.PidFileOk = ReadOwnFile(path + "/" + std::string(kPageFolderPidFile), us, text);
  if (!facts.PidFileOk) return facts;
  facts.Pid = ParsePid(text);
  // kill treats 0 and negative ids as process groups, so only a positive id may reach it. An id
  // since reused by another process counts as alive, and the folder stays.
  if (facts.Pid <= 0) return facts;
  facts.IsThisProcess = facts.Pid == ::getpid();
  // EPERM: a process of another user has the id; it is alive.
  facts.ProcessAlive = ::kill(facts.Pid, 0) == 0 || errno == EPERM;
  return facts;
}

int RemoveDeadPageFolders(const std::string& tempFolder, std::string_view prefix) {
  // Deletion waits until the directory is closed, so its entries do not change while being read.
  std::vector<std::string> dead;
  if (DIR* dir = ::opendir(tempFolder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (!NameMatches(entry->d_name, prefix)) continue;
      std::string path = tempFolder;
      if (path.empty() || path.back() != '/') path += '/';
      path += entry->d_name;
      if (IsDeadPageFolder(ExaminePageFolder(path, prefix))) dead.push_back(std::move(path));
    }
    ::closedir(dir);
  }
  for (const std::string& folder : dead) DeleteFolderTree(folder);
  return static_cast<int>(dead.size());
}

}  // namespace vm
