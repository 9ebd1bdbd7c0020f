// vellumark_docs man|bash OUTPUT: writes the manual page vellumark(1) or the bash completion of
// the vellumark tool, both made from its command table. Used by the build, not installed.
#include <cstdio>
#include <fstream>
#include <string>

#include "Version.h"
#include "vellumark/CommandLine.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::string(argv[1]) != "man" && std::string(argv[1]) != "bash")) {
    std::fputs("usage: vellumark_docs man|bash OUTPUT\n", stderr);
    return 2;
  }
  const std::string text =
      std::string(argv[1]) == "man" ? vm::cli::ManualPage(VM_VERSION) : vm::cli::BashCompletion();
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "vellumark_docs: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
