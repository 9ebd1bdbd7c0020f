/*
 * Sorts the program's arguments in one pass: recognised switches set flags, the first unknown
 * option fills an error text, and the other words are joined into a reference. Each word not taken
 * as an option goes through LauncherWord before it is appended, so launcher paths and typed words
 * end up in the same form. Nothing is printed and no reference is checked here; the caller acts on
 * the result.
 */
#include "app/shell/ReaderCommandLine.h"

#include <strings.h>

#include "app/links/UrlUtils.h"

namespace vm {

const char* const kReaderUsage =
    "usage: vellumark-reader [-nodups] [REFERENCE]\n"
    "\n"
    "Opens the reader window on the Bible that vellumark-reader.ini beside the program names,\n"
    "with the publisher's pages of Data/ and Help/ and the books of Library/ in the same folder.\n"
    "With a REFERENCE (\"John 3:16\", \"jn 3 16\", \"1 Cor 13:4-8\") the window opens there\n"
    "instead of the welcome page. When the reader already runs for this folder, it shows the\n"
    "reference in that window instead of opening a second one.\n"
    "\n"
    "options:\n"
    "  -nodups      drop duplicate book packages without showing a message\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n"
    "\n"
    "The command-line companion, vellumark, reads the same books without a window.\n";

namespace {

// A desktop launcher hands what the user gave as a file: "John 3:16" becomes
// "/home/me/John 3:16" or "file:///home/me/John%203:16". No reference holds a "/", so the last
// part of such a word is the reference given.
std::string LauncherWord(const std::string& arg) {
  std::string word = arg;
  if (word.rfind("file://", 0) == 0) {
    word = DecodePercentEscapes(word).substr(7);
  }
  if (!word.empty() && word[0] == '/') word = word.substr(word.find_last_of('/') + 1);
  return word;
}

}  // namespace

TReaderCommandLine ParseReaderCommandLine(const std::vector<std::string>& args) {
  TReaderCommandLine line;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
      continue;
    }
    // Tested before LauncherWord, which would cut "/NODUPS" down to the reference word "NODUPS".
    const bool switchForm = !arg.empty() && (arg[0] == '-' || arg[0] == '/');
    if (switchForm && strcasecmp(arg.c_str() + 1, "nodups") == 0) {
      line.NoDups = true;
      continue;
    }
    if (options && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--help" || arg == "-h") {
        line.Help = true;
      } else if (arg == "--version") {
        line.Version = true;
      } else if (line.Error.empty()) {
        // Only the first unknown option is kept, and the pass goes on, so a later --help still
        // sets its flag.
        line.Error = "unknown option '" + arg + "' (see vellumark-reader --help)";
      }
      continue;
    }
    const std::string word = LauncherWord(arg);
    if (word.empty()) continue;
    if (!line.Reference.empty()) line.Reference += ' ';
    line.Reference += word;
  }
  return line;
}

}  // namespace vm
