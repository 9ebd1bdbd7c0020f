/*
 * Keeps one shared descriptor per open path and gives each reader its own mapping of it.
 * TFileOpener::Open first registers a use with the manager, then asks it for a view; each Open
 * needs a matching Close, and the last one closes the descriptor. A file that cannot be opened
 * throws, while one that cannot be mapped yields a view with null memory.
 */
#include "common/bookfiles/FileOpeners.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vm {

namespace {

// Folds only A to Z, independent of the locale; other bytes must match exactly. "Kjv.DAT" equals
// "kjv.dat", and both then share the file opened first.
bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

[[noreturn]] void ThrowAccessError(const std::string& fileName, int code) {
  std::string text = code == 0 ? std::string("Unspecified error") : std::strerror(code);
  throw EFileAccessError("Error trying to access " + fileName + ".\r\nThe message was: " + text);
}

}  // namespace

TFileObject::TFileObject(const std::string& fileName) : fileName_(fileName) {
  mappingName_ = fileName;
  std::replace(mappingName_.begin(), mappingName_.end(), '\\', '@');
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) ThrowAccessError(fileName, errno);
  struct stat st {};
  int code = 0;
  // Opening a directory read-only succeeds on POSIX systems, so it is refused here. The error is
  // kept in code because close may overwrite errno.
  if (::fstat(fd_, &st) != 0)
    code = errno;
  else if (S_ISDIR(st.st_mode))
    code = EISDIR;
  if (code != 0) {
    ::close(fd_);
    // The descriptor was closed by hand just before, since a constructor that throws does not run
    // its own destructor.
    ThrowAccessError(fileName, code);
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
}

TFileObject::~TFileObject() {
  if (fd_ >= 0) ::close(fd_);
}

TMemoryMappedObject::TMemoryMappedObject(std::string mappingName, int fd, std::uint64_t size)
    : mappingName_(std::move(mappingName)) {
  // mmap rejects a length of 0, and a size beyond size_t would be cut short by the cast below.
  // Returning early leaves the memory null and mapped_ false, so the destructor unmaps nothing.
  if (fd < 0 || size == 0 || size > SIZE_MAX) return;
  // The mapping holds its own reference to the file, which is why it outlasts the descriptor.
  void* p = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return;
  memory_ = static_cast<const std::uint8_t*>(p);
  size_ = static_cast<std::size_t>(size);
  mapped_ = true;
}

TMemoryMappedObject::TMemoryMappedObject(std::string mappingName, std::string_view bytes)
    : mappingName_(std::move(mappingName)) {
  if (bytes.empty()) return;
  // mapped_ stays false on this path, so copy_ alone frees the bytes.
  copy_.reset(new std::uint8_t[bytes.size()]);
  std::memcpy(copy_.get(), bytes.data(), bytes.size());
  memory_ = copy_.get();
  size_ = bytes.size();
}

TMemoryMappedObject::~TMemoryMappedObject() {
  if (mapped_) ::munmap(const_cast<std::uint8_t*>(memory_), size_);
}

TFileManager::~TFileManager() {
  std::lock_guard<std::mutex> guard(lock_);
  files_.clear();
}

// Methods that hold lock_ must use this rather than the public ones: std::mutex is not recursive,
// and a nested call would deadlock.
TFileObject* TFileManager::FindFile(const std::string& fileName) {
  for (auto& f : files_)
    if (SameFileName(f->FileName(), fileName)) return f.get();
  return nullptr;
}

std::string TFileManager::GetMappingName(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(lock_);
  TFileObject* f = FindFile(fileName);
  return f ? f->MappingName() : std::string();
}

void TFileManager::OpenFile(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(lock_);
  TFileObject* f = FindFile(fileName);
  if (!f) {
    // The file is opened before the list grows, so a throwing constructor leaves the list
    // unchanged.
    files_.push_back(std::make_unique<TFileObject>(fileName));
    f = files_.back().get();
  }
  ++f->UseCount;
}

void TFileManager::CloseFile(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    if (!SameFileName((*it)->FileName(), fileName)) continue;
    // A listed file has at least one use, so the decrement cannot wrap. The erase invalidates the
    // iterator, hence the return right after it.
    if (--(*it)->UseCount == 0) files_.erase(it);
    return;
  }
}

std::int32_t TFileManager::GetFileSize(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(lock_);
  TFileObject* f = FindFile(fileName);
  // Only the low 32 bits are reported: 4 GiB plus 10 bytes gives 10. MapView uses the full size.
  return f ? static_cast<std::int32_t>(f->Size()) : -1;
}

std::unique_ptr<TMemoryMappedObject> TFileManager::MapView(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(lock_);
  TFileObject* f = FindFile(fileName);
  if (!f) return nullptr;
  return std::make_unique<TMemoryMappedObject>(f->MappingName(), f->FileHandle(), f->FullSize());
}

std::size_t TFileManager::OpenCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return files_.size();
}

std::uint32_t TFileManager::UseCount(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(lock_);
  TFileObject* f = FindFile(fileName);
  return f ? f->UseCount : 0;
}

std::shared_ptr<TFileManager> ProcessFileManager() {
  // Each opener holds a copy of this pointer, so the manager survives the static's destruction
  // while an opener remains.
  static std::shared_ptr<TFileManager> manager = std::make_shared<TFileManager>();
  return manager;
}

std::unique_ptr<TMemoryMappedObject> TFileOpener::Open(const std::string& fileName) {
  manager_->OpenFile(fileName);
  // The lock is released between the two calls, so a Close elsewhere could remove the file first.
  // The descriptor of -1 below then gives an empty view, and callers do not receive a null
  // pointer.
  auto view = manager_->MapView(fileName);
  if (!view)
    view = std::make_unique<TMemoryMappedObject>(manager_->GetMappingName(fileName), -1, 0);
  return view;
}

void TFileOpener::Close(const std::string& fileName) { manager_->CloseFile(fileName); }

std::int32_t TFileOpener::GetFileSize(const std::string& fileName) {
  return manager_->GetFileSize(fileName);
}

std::shared_ptr<IFileOpener> GetFileOpener() {
  // Openers are separate objects, but use counts are shared because all made here have the same
  // manager.
  return std::make_shared<TFileOpener>(ProcessFileManager());
}

}  // namespace vm
