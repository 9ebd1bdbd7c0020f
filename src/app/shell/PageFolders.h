// The private page folder of a run, and the removal of the folders that runs which ended without
// shutting down (a crash, a kill) left behind. A folder is removed only when it is provably ours
// and dead: a real folder (no symbolic link) of our user, private to it, named like ours, holding
// our pid file whose process is gone.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vm {

// The page folders' names begin with this, then "-" and six letters or digits.
inline constexpr std::string_view kPageFolderPrefix = "Vellumark";
// The name of the pid file in every page folder.
inline constexpr std::string_view kPageFolderPidFile = "vellumark-reader.pid";

// Creates this run's page folder (CreatePrivateTempFolder(prefix), mode 0700) and writes the
// process id into its pid file. Returns the folder with a trailing "/"; raises
// std::runtime_error when either cannot be made.
std::string CreatePageFolder(std::string_view prefix);

// What the removal rule looks at for one entry of the temporary folder.
struct TPageFolderFacts {
  bool NameMatches = false;    // prefix + "-" + six characters of CreatePrivateTempFolder
  bool IsFolder = false;       // a folder itself, not a symbolic link to one
  bool OwnedByUs = false;      // the folder's owner is the effective user
  bool Private = false;        // no access for group or others
  bool PidFileOk = false;      // the pid file: a regular file (no link) owned by us
  pid_t Pid = 0;               // the process id it names; 0 when it names none
  bool ProcessAlive = false;   // a process of that id exists (ours or not)
  bool IsThisProcess = false;  // the id is this process's own
};

// Whether a folder with `facts` is a dead run's page folder that may be removed.
bool IsDeadPageFolder(const TPageFolderFacts& facts);

// Looks at `path` (an entry of the temporary folder) without following symbolic links.
TPageFolderFacts ExaminePageFolder(const std::string& path, std::string_view prefix);

// Removes every dead run's page folder (IsDeadPageFolder) directly under `tempFolder`, never
// following symbolic links; anything else is left as it is. Failures are ignored. Returns the
// number of folders removed.
int RemoveDeadPageFolders(const std::string& tempFolder, std::string_view prefix);

}  // namespace vm
