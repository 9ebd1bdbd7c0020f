// The user's own files: the XDG folders they live in, and versioned plain-text record files that
// are written atomically, set aside when damaged, left alone when written by a newer program, and
// merged record by record when two processes of the same user write the same file.
//
//   TUserFile bookmarks(UserDataHome() + UserBookFileStem(id, "KJV") + ".bookmarks",
//                       "bookmarks", 1, "# One bookmark a line.");
//   std::string report = bookmarks.Load();            // "" unless damaged / newer / unreadable
//   bookmarks.Set("b1", {"Jn 3:16", "", "For God"});   // one record: key and fields
//   report = bookmarks.Save();                         // lock, re-read, merge, replace
//
// File layout (UTF-8, "\n" line ends):
//   line 1        "vellumark-reader KIND VERSION"
//   "#" lines     comments, ignored (the header text passed to TUserFile is written after line 1)
//   other lines   one record: its key, then its fields, separated by tabs; a tab, a line break
//                 and a backslash inside a field are written \t, \n and \\.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/util/BookTypes.h"

namespace vm {

// $XDG_STATE_HOME/vellumark/ (an absolute $XDG_STATE_HOME only), by default
// $HOME/.local/state/vellumark/: the place and display options. Never creates folders.
std::string UserStateFolder();
// $XDG_DATA_HOME/vellumark/ (an absolute $XDG_DATA_HOME only), by default
// $HOME/.local/share/vellumark/: bookmarks, highlights, notes. Never creates folders.
std::string UserDataHome();

// The name (without extension) of a book's user files: the book id and the book's short name,
// which two publishers using the same id rarely share; characters other than letters, digits,
// "-", "_" and "." are written as "%XX": ({1, 1}, "KJV") -> "1-1-KJV", ({2, 7}, "My Bible") ->
// "2-7-My%20Bible".
std::string UserBookFileStem(const TBookID& id, std::string_view shortName);

// Replaces `path` with a file holding exactly `text` (mode 0600): the text goes to a temporary
// file beside it, is flushed to the disk (fsync), and the temporary file takes the name; the
// folder is flushed too. A reader never sees a half-written file and a crash leaves the old or the
// new one whole. Raises std::runtime_error "Cannot write file \"PATH\". REASON"; nothing is left
// behind on failure.
void AtomicReplaceFile(const std::string& path, std::string_view text);

// Moves `path` out of the way under a name that says why and when:
// "PATH.damaged-20270101T224500" (a counter is added when that name is taken). Returns the new
// path; raises std::runtime_error when the file cannot be renamed (it then stays as it was).
std::string KeepAside(const std::string& path, std::string_view why);

// An exclusive advisory lock (flock) on "PATH.lock" beside a user file, held for the object's
// life. Waits at most `wait` for another holder to let go: a stuck process never hangs the
// window. Locked() is false when the lock could not be had (the folder missing, the wait over).
class TFileLock {
 public:
  explicit TFileLock(const std::string& path,
                     std::chrono::milliseconds wait = std::chrono::milliseconds(3000));
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  bool Locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// A record's fields after its key.
using TUserFields = std::vector<std::string>;
// The records of a user file by key.
using TUserRecords = std::map<std::string, TUserFields>;

enum TUserFileStatus {
  ufsMissing,     // no file: no records
  ufsOk,          // read
  ufsDamaged,     // not a file of this kind, a record that does not parse or fails the check
  ufsNewer,       // written by a newer program (a higher version)
  ufsUnreadable,  // exists but cannot be read (permissions, a folder)
};

struct TUserFileText {
  TUserFileStatus Status = ufsMissing;
  int Version = 0;       // of the file read
  TUserRecords Records;  // ufsOk only
  std::string Problem;   // ufsDamaged: what and on which line ("line 3: ...")
};

// Whether a record's fields are what this kind of file holds; a false answer makes the file
// damaged.
using TUserRecordCheck = std::function<bool(const std::string& key, const TUserFields& fields)>;

// Reads the text of a user file of `kind` whose version this program writes is `version`.
// Versions 1..version are read; a higher one is ufsNewer. Never raises.
TUserFileText ParseUserFile(std::string_view text, std::string_view kind, int version,
                            const TUserRecordCheck& check = {});
// The text of a user file: its first line, `header` (comment lines, each starting with "#"), then
// one line per record in key order.
std::string FormatUserFile(std::string_view kind, int version, std::string_view header,
                           const TUserRecords& records);
// One field as written in a record line (\t, \n, \\ escaped; a carriage return as \r).
std::string EscapeUserField(std::string_view field);
// Splits a record line (without its line break) at its tabs and undoes the escapes; false for a
// broken escape or a bare carriage return or NUL.
bool SplitUserRecord(std::string_view line, std::vector<std::string>& fields);

// One user file in memory and the changes made to it since it was last read. Save writes only
// what changed, record by record, over what the file holds at that moment, so that two processes
// writing the same file lose nothing of each other's (the last writer of one record wins).
//
// A damaged file is set aside (KeepAside "damaged") at Load or Save and a new one started; a
// newer file is never written: the changes then live in memory for this run. Each of these is
// reported once per object through the text Load and Save return.
class TUserFile {
 public:
  TUserFile(std::string path, std::string kind, int version, std::string header = "",
            TUserRecordCheck check = {});

  // Reads the file. Returns a report for the user ("" when there is none to give).
  std::string Load();
  // Locks, reads the file again, applies this object's changes onto it, replaces it atomically
  // (creating its folder, mode 0700) and unlocks; Records() then holds the merged records. Nothing
  // is written when nothing changed. Returns a report ("" when it went well or the problem was
  // reported before).
  std::string Save();

  const TUserRecords& Records() const { return records_; }
  const TUserFields* Find(const std::string& key) const;
  // Sets or removes one record (a change that Save carries to the file).
  void Set(const std::string& key, TUserFields fields);
  void Erase(const std::string& key);
  bool HasChanges() const { return !changes_.empty(); }
  // A newer program's file: this object never writes it.
  bool ReadOnly() const { return readOnly_; }

 private:
  // Reads the file into `records`; returns a report. Sets readOnly_ for a newer file.
  std::string ReadInto(TUserRecords& records);
  std::string Once(const std::string& key, std::string text);

  std::string path_, kind_;
  int version_;
  std::string header_;
  TUserRecordCheck check_;
  TUserRecords records_;
  std::map<std::string, std::optional<TUserFields>> changes_;
  bool readOnly_ = false;
  std::vector<std::string> reported_;
};

}  // namespace vm
