// The reader's command line: `vellumark-reader [-nodups] [REFERENCE]`. The switch "nodups" (after
// "-" or "/", any letter case) is the library's; the other words, joined by single spaces, are a
// reference the window opens at as if typed into the navigator; "--" ends the options. A word
// that is an absolute path or a file: URI is what a desktop launcher made of a word given to it
// (the desktop entry's %u): its last part is the word.
#pragma once

#include <string>
#include <vector>

namespace vm {

struct TReaderCommandLine {
  bool Help = false;      // --help or -h: print the usage and exit
  bool Version = false;   // --version: print the version and exit
  bool NoDups = false;    // -nodups, /NODUPS, ...
  std::string Reference;  // "John 3:16" from ["John", "3:16"] or ["John 3:16"]; empty when none
  // A one-line message for an option the reader does not take ("unknown option '--bogus'"),
  // empty when the command line is good. The program prints it and exits with code 2.
  std::string Error;
};

// Reads the arguments after the program name. Never throws.
TReaderCommandLine ParseReaderCommandLine(const std::vector<std::string>& args);

// The text --help prints.
extern const char* const kReaderUsage;

}  // namespace vm
