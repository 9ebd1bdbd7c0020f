// Standard folders of the installation and a few small file operations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vm {

// Folder kinds 0..20; the only one in use is UserData: the program folder, or the user's data
// folder when the program folder is not writable (an installed program).
enum TStandardFolderKind : std::uint8_t {
  sfUserData = 0,
};

// The folder of the running executable (from /proc/self/exe) with a trailing "/". Determined on
// first use and kept for the life of the process.
std::string ProgramFolder();

// The folder of `kind` with a trailing "/": UserDataFolder(ProgramFolder()) for sfUserData, ""
// for kinds not in use. Never fails and never creates folders.
std::string StandardFolder(TStandardFolderKind kind);

// Where files of the installation's user go: `programFolder` itself when this user may write
// there, else $XDG_DATA_HOME/vellumark/ (an absolute $XDG_DATA_HOME only), by default
// $HOME/.local/share/vellumark/. Never creates folders.
std::string UserDataFolder(const std::string& programFolder);

// Creates `folder` and any missing parents with mode 0700 (no link is followed at the last step);
// true when it exists as a folder afterwards.
bool EnsureFolder(const std::string& folder);

// StandardFolder(kind) + fileName, nothing inserted: (sfUserData, "duplicatebooks.txt") ->
// "<program folder>/duplicatebooks.txt".
std::string StandardFilePath(TStandardFolderKind kind, std::string_view fileName);

// The system's folder for temporary files with a trailing "/": $TMPDIR when set and not empty,
// else "/tmp/".
std::string GetTempFolder();

// Creates a new private folder (mode 0700) under GetTempFolder() named `prefix` plus a unique
// suffix ("Vellumark-a1B2c3/"); returns it with a trailing "/". Raises std::runtime_error on
// failure.
std::string CreatePrivateTempFolder(std::string_view prefix);

// Removes `folder` and everything in it without following symbolic links; failures are ignored.
void DeleteFolderTree(const std::string& folder);

// The file name without folder and without everything from its first "." on:
// "/books/mybible.old.hbp" -> "mybible". Folders end at "/", "\" or ":".
std::string FileBaseName(std::string_view path);

// Creates `path` (replacing any file) holding exactly the bytes of `text`; a symbolic link at
// `path` is not followed but refused. Raises std::runtime_error "Cannot create file \"PATH\".
// REASON" when it cannot be written.
void WriteTextFile(const std::string& path, std::string_view text);
// WriteTextFile for a file that may be being read: the text goes to a new file beside `path`
// that then takes its name, so a reader holding the old file reads it whole. Raises as
// WriteTextFile does; nothing is left behind on failure.
void ReplaceTextFile(const std::string& path, std::string_view text);

}  // namespace vm
