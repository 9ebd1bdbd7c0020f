// Mapped book files: one descriptor per path for the whole process, one read-only view per reader.
// Readers reach files only through IFileOpener; the process-wide TFileManager counts the uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// Raised when a data file cannot be opened. what() is
// "Error trying to access PATH.\r\nThe message was: SYSTEM TEXT".
class EFileAccessError : public std::runtime_error {
 public:
  explicit EFileAccessError(const std::string& message) : std::runtime_error(message) {}
};

// One opened path, owned by TFileManager: the descriptor, the 32-bit size and the use count.
class TFileObject {
 public:
  // Opens FileName read-only; throws EFileAccessError with the system's text for the error.
  explicit TFileObject(const std::string& fileName);
  ~TFileObject();
  TFileObject(const TFileObject&) = delete;
  TFileObject& operator=(const TFileObject&) = delete;

  const std::string& FileName() const { return fileName_; }
  // FileName with every backslash replaced by "@"; the key that views are made from.
  const std::string& MappingName() const { return mappingName_; }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(size_); }  // low 32 bits
  std::uint64_t FullSize() const { return size_; }
  int FileHandle() const { return fd_; }
  std::uint32_t UseCount = 0;

 private:
  std::string fileName_;
  std::string mappingName_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// A read-only view of a whole file. Memory() is null when the file could not be mapped (for
// instance an empty file). The view stays valid after the file has been closed in the manager.
class TMemoryMappedObject {
 public:
  // Maps `size` bytes of descriptor `fd` (PROT_READ, MAP_SHARED); no error is raised on failure.
  TMemoryMappedObject(std::string mappingName, int fd, std::uint64_t size);
  // A view over a private copy of bytes, in an allocation of exactly their size (in-memory
  // books and tests; an empty copy has a null Memory()).
  TMemoryMappedObject(std::string mappingName, std::string_view bytes);
  ~TMemoryMappedObject();
  TMemoryMappedObject(const TMemoryMappedObject&) = delete;
  TMemoryMappedObject& operator=(const TMemoryMappedObject&) = delete;

  const std::uint8_t* Memory() const { return memory_; }
  // Number of readable bytes at Memory() (0 when Memory() is null).
  std::size_t Size() const { return memory_ ? size_ : 0; }

 private:
  std::string mappingName_;
  const std::uint8_t* memory_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::unique_ptr<std::uint8_t[]> copy_;
};

// The process-wide list of open files. Every operation takes the lock for its whole duration.
class TFileManager {
 public:
  TFileManager() = default;
  // Closes every file still open, whatever its use count.
  ~TFileManager();
  TFileManager(const TFileManager&) = delete;
  TFileManager& operator=(const TFileManager&) = delete;

  // The mapping name of an open path (compared ignoring ASCII case), or "" when not open.
  std::string GetMappingName(const std::string& fileName);
  // Registers one use of FileName, opening it on first use; throws EFileAccessError (nothing
  // is then added).
  void OpenFile(const std::string& fileName);
  // Drops one use; the file is closed when none remain. A path that is not open is ignored.
  void CloseFile(const std::string& fileName);
  // The 32-bit size of an open path, or -1 when it is not open.
  std::int32_t GetFileSize(const std::string& fileName);
  // A new view of an open path (null Memory when it cannot be mapped); nullptr when not open.
  std::unique_ptr<TMemoryMappedObject> MapView(const std::string& fileName);
  // Number of distinct paths open; the use count of a path (0 when not open).
  std::size_t OpenCount();
  std::uint32_t UseCount(const std::string& fileName);

 private:
  TFileObject* FindFile(const std::string& fileName);  // lock held by the caller

  std::mutex lock_;
  std::vector<std::unique_ptr<TFileObject>> files_;
};

// The manager that GetFileOpener binds to; created on first use, lives as long as any opener.
std::shared_ptr<TFileManager> ProcessFileManager();

// How readers open and map their data files.
class IFileOpener {
 public:
  virtual ~IFileOpener() = default;
  // Registers a use of FileName and returns a new view of it, owned by the caller; throws
  // EFileAccessError when the file cannot be opened.
  virtual std::unique_ptr<TMemoryMappedObject> Open(const std::string& fileName) = 0;
  // Drops the use registered by Open; call it before destroying the view.
  virtual void Close(const std::string& fileName) = 0;
  // The 32-bit size of an open path, or -1 when it is not open.
  virtual std::int32_t GetFileSize(const std::string& fileName) = 0;
};

class TFileOpener : public IFileOpener {
 public:
  explicit TFileOpener(std::shared_ptr<TFileManager> manager) : manager_(std::move(manager)) {}
  std::unique_ptr<TMemoryMappedObject> Open(const std::string& fileName) override;
  void Close(const std::string& fileName) override;
  std::int32_t GetFileSize(const std::string& fileName) override;

 private:
  std::shared_ptr<TFileManager> manager_;
};

// A new opener bound to the process-wide manager.
std::shared_ptr<IFileOpener> GetFileOpener();

}  // namespace vm
