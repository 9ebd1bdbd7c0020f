// Running the built vellumark tool, or any command, from a test: header-only, for any test
// binary.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vm::test {

// The built tool: VM_BUILD_DIR/bin/vellumark, else bin/ beside the test binary's folder.
inline std::string VellumarkPath() {
  if (const char* build = std::getenv("VM_BUILD_DIR")) return std::string(build) + "/bin/vellumark";
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (self.parent_path().parent_path() / "bin" / "vellumark").string();
}

struct TToolRun {
  std::string out;  // stdout; the tool's stderr is discarded unless asked for
  int status = -1;  // exit code, -1 when the command did not exit normally
};

// Runs `command` with the shell and reads its standard output (a "2>&1" in it adds stderr).
inline TToolRun RunCommand(const std::string& command) {
  TToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) run.out.append(buf, n);
  int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Runs `vellumark ARGS`; ARGS is shell-quoted by the caller. With withErrors, stderr is read
// into `out` too.
inline TToolRun RunVellumark(const std::string& args, bool withErrors = false) {
  return RunCommand("'" + VellumarkPath() + "' " + args + (withErrors ? " 2>&1" : " 2>/dev/null"));
}

}  // namespace vm::test
