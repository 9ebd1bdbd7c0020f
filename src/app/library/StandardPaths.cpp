/*
 * Works out folder paths that end in a slash, so a file name can be appended directly, and does
 * small file operations on such paths. The folder lookups create nothing; that is left to
 * EnsureFolder and CreatePrivateTempFolder. Both text writers share one write loop but differ in
 * how the file gets its content: WriteTextFile truncates it in place, while ReplaceTextFile
 * renames a finished copy over it.
 */
#include "app/library/StandardPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace vm {

namespace {
std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}
}  // namespace

std::string ProgramFolder() {
  static const std::string folder = [] {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the current directory is used, so the result is never empty.
    if (ec) return std::string("./");
    return WithSlash(exe.parent_path().string());
  }();
  return folder;
}

std::string StandardFolder(TStandardFolderKind kind) {
  return kind == sfUserData ? UserDataFolder(ProgramFolder()) : std::string();
}

std::string UserDataFolder(const std::string& programFolder) {
  if (!programFolder.empty() && access(programFolder.c_str(), W_OK) == 0)
    return WithSlash(programFolder);
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return WithSlash(dataHome) + "vellumark/";
  const char* home = std::getenv("HOME");
  // With HOME unset or empty the result is "/.local/share/vellumark/".
  return WithSlash(home && *home ? home : "/") + ".local/share/vellumark/";
}

bool EnsureFolder(const std::string& folder) {
  std::string path;
  std::size_t start = 0;
  // Creates each prefix in turn: "/a/b/" gives "", "/a" and "/a/b". The empty one before the
  // leading slash is skipped, and EEXIST lets existing folders pass.
  while (start < folder.size()) {
    std::size_t slash = folder.find('/', start);
    if (slash == std::string::npos) slash = folder.size();
    path = folder.substr(0, slash);
    start = slash + 1;
    if (path.empty()) continue;
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  return lstat(WithSlash(folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string StandardFilePath(TStandardFolderKind kind, std::string_view fileName) {
  return StandardFolder(kind) + std::string(fileName);
}

std::string GetTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return WithSlash(tmp && *tmp ? tmp : "/tmp");
}

std::string CreatePrivateTempFolder(std::string_view prefix) {
  std::string pattern = GetTempFolder() + std::string(prefix) + "-XXXXXX";
  // The X characters are replaced inside pattern itself, so afterwards it holds the real folder
  // name.
  if (!mkdtemp(pattern.data()))  // mkdtemp creates the folder with mode 0700
    throw std::runtime_error("Cannot create folder \"" + pattern + "\". " + std::strerror(errno));
  return WithSlash(pattern);
}

void DeleteFolderTree(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);  // removes links themselves, never their targets
}

std::string FileBaseName(std::string_view path) {
  std::size_t sep = path.find_last_of("/\\:");
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  // Without a dot, find gives npos and the whole name is kept; a name that starts with a dot, such
  // as ".cache", gives "".
  return std::string(name.substr(0, name.find('.')));
}

namespace {

// Writes all of text to fd and closes it; false with errno's value in error when it fails.
bool WriteAllAndClose(int fd, std::string_view text, int& error) {
  bool ok = true;
  // write may take only part of the text, so done advances by what was accepted. An interrupted
  // call is repeated from the same place, and empty text skips the loop.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Some write errors are reported only by close, so its result counts too, but an earlier write
  // error is kept as the cause.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  return ok;
}

}  // namespace

void WriteTextFile(const std::string& path, std::string_view text) {
  // O_NOFOLLOW: a link planted at path is refused rather than written through.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Saved at once, because building the message could change errno.
    const int error = errno;
    throw std::runtime_error("Cannot create file \"" + path + "\". " +
                             (error == ELOOP ? "It is a symbolic link" : std::strerror(error)));
  }
  int error = 0;
  if (!WriteAllAndClose(fd, text, error))
    throw std::runtime_error("Cannot write file \"" + path + "\". " + std::strerror(error));
}

void ReplaceTextFile(const std::string& path, std::string_view text) {
  // The temporary file is placed in the target's own folder because rename cannot move a file
  // between file systems.
  const std::filesystem::path target(path);
  std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw std::runtime_error("Cannot create file \"" + path + "\". " + std::strerror(error));
  }
  int error = 0;
  if (!WriteAllAndClose(fd, text, error)) {
    ::unlink(temporary.c_str());
    throw std::runtime_error("Cannot write file \"" + path + "\". " + std::strerror(error));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    // Saved before unlink, which may overwrite errno.
    error = errno;
    ::unlink(temporary.c_str());
    throw std::runtime_error("Cannot write file \"" + path + "\". " + std::strerror(error));
  }
}

}  // namespace vm
