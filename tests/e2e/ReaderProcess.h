// The reader program run as a process of its own by a test: in a folder of the test's that holds
// its HOME, XDG_RUNTIME_DIR and TMPDIR (nothing of one test reaches another, nor the user's own
// session), optionally under a session bus of its own (dbus-run-session); its standard error
// read, its end awaited, and every process it left behind found by a mark in their environment.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"

extern char** environ;

namespace vm::e2e {

class TReaderProcess {
 public:
  // `busMode`: run the program under dbus-run-session (a session bus of its own); otherwise no
  // session bus is in its environment at all.
  explicit TReaderProcess(bool busMode = false)
      : root_(test::MakeTempFolder("vm-reader-run-")), bus_(busMode) {
    for (const char* name : {"home", "run", "tmp", "bin"})
      std::filesystem::create_directory(root_ / name);
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // GLib starts a bus of its own through dbus-launch when it finds none: a stand-in on the
    // PATH records each attempt.
    const std::filesystem::path launcher = root_ / "bin" / "dbus-launch";
    std::ofstream(launcher) << "#!/bin/sh\necho \"$@\" >> '"
                            << (root_ / "dbus-launch-calls").string() << "'\nexit 1\n";
    std::filesystem::permissions(launcher, std::filesystem::perms::owner_all);
  }

  ~TReaderProcess() {
    for (pid_t pid : Leftovers()) kill(pid, SIGKILL);
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    test::RemoveFolder(root_);
  }

  std::filesystem::path Home() const { return root_ / "home"; }
  std::filesystem::path Runtime() const { return root_ / "run"; }
  std::filesystem::path Temp() const { return root_ / "tmp"; }
  // A folder at the front of the run's PATH.
  std::filesystem::path Bin() const { return root_ / "bin"; }
  // The times GLib tried to start a session bus (dbus-launch) for this run's programs.
  std::string BusLaunches() const { return test::ReadFile(root_ / "dbus-launch-calls"); }

  // The environment of this run's programs: the test's own without its HOME, XDG_*, TMPDIR,
  // session bus, accessibility and VM_* settings (the program makes its own choices there), with
  // this run's folders, its mark and `extra` ("NAME=value").
  std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name == "HOME" || name == "TMPDIR" || name == "PATH" || name.rfind("XDG_", 0) == 0 ||
          name.rfind("DBUS_", 0) == 0 || name.rfind("VM_", 0) == 0 || name == "NO_AT_BRIDGE")
        continue;
      env.push_back(entry);
    }
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + (root_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    env.push_back("HOME=" + Home().string());
    env.push_back("XDG_RUNTIME_DIR=" + Runtime().string());
    env.push_back("TMPDIR=" + Temp().string());
    env.push_back(Mark());
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
  }

  // Starts `exe` with `args` (under dbus-run-session in bus mode), its standard error read by
  // Output/WaitForOutput. VM_STARTUP_TRACE=1 is set: the first chapter's line tells when the
  // window is up.
  void Start(const std::filesystem::path& exe, const std::vector<std::string>& args = {},
             const std::vector<std::string>& extra = {}) {
    exe_ = exe;
    std::vector<std::string> argv;
    if (bus_) argv = {"dbus-run-session", "--"};
    argv.push_back(exe.string());
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = Environment(extra);
    env.push_back("VM_STARTUP_TRACE=1");
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_ = Spawn(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    out_ = pipeFds[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
  }

  // Runs `exe` with `args` in this run's environment (plus `extra`) to its end, up to
  // `timeoutMs`; its exit code, or -1 when it was killed or did not end. Standard output and
  // standard error go to `output`.
  int RunToEnd(const std::filesystem::path& exe, const std::vector<std::string>& args,
               const std::vector<std::string>& extra, std::string& output, int timeoutMs = 20000) {
    std::vector<std::string> argv{exe.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    const pid_t pid = Spawn(argv, Environment(extra), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    // Read as it comes: a program it started may hold the pipe open after it ended.
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    char buffer[512];
    auto drain = [&] {
      for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    };
    int status = -1;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
      drain();
      if (Clock::now() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    drain();
    close(pipeFds[0]);
    return pid > 0 && status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What the program wrote to standard error so far.
  const std::string& Output() {
    char buffer[4096];
    for (ssize_t n; out_ >= 0 && (n = read(out_, buffer, sizeof buffer)) > 0;)
      output_.append(buffer, static_cast<std::size_t>(n));
    return output_;
  }

  // Waits until standard error holds `text`; false after `timeoutMs` or when the program ended.
  bool WaitForOutput(const std::string& text, int timeoutMs = 30000) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Output().find(text) == std::string::npos) {
      if (Clock::now() > end || out_ < 0) return false;
      pollfd ready{out_, POLLIN, 0};
      if (poll(&ready, 1, 100) > 0 && (ready.revents & POLLHUP) && !(ready.revents & POLLIN))
        return Output().find(text) != std::string::npos;
    }
    return true;
  }

  // The reader's own process (inside dbus-run-session in bus mode); -1 when none runs.
  pid_t ReaderPid() const {
    if (!bus_) return ended_ ? -1 : pid_;
    return ProcessOf(exe_);
  }

  // The process of this run running the program `program`; -1 when there is none.
  pid_t ProcessOf(const std::filesystem::path& program) const {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::canonical(program, error);
    for (pid_t pid : Leftovers()) {
      const std::filesystem::path self =
          std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
      if (!error && self == exe) return pid;
    }
    return -1;
  }

  // Waits until the reader's processor time has stood still for a while (an idle window, its
  // event loop asleep in poll); false after `timeoutMs`.
  bool WaitUntilIdle(int timeoutMs = 60000) const {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    long long last = -1;
    int still = 0;
    while (still < 4) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const long long now = CpuTicks(ReaderPid());
      still = now >= 0 && now == last ? still + 1 : 0;
      last = now;
    }
    return true;
  }

  // The reader's session bus (bus mode): its DBUS_SESSION_BUS_ADDRESS entry, for a second launch.
  std::string BusAddressEntry() const {
    const pid_t pid = ReaderPid();
    if (pid <= 0) return "";
    std::istringstream env(test::ReadFile("/proc/" + std::to_string(pid) + "/environ"));
    for (std::string entry; std::getline(env, entry, '\0');)
      if (entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0) return entry;
    return "";
  }

  // Waits up to `timeoutMs` for the started process to end; true with its exit code in `code`
  // (-1 when a signal ended it).
  bool WaitForEnd(int timeoutMs, int& code) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > end) return false;
      Output();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ended_ = true;
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }

  // The processes still running whose environment carries this run's mark: WebKit's processes,
  // a bus and its daemons, whatever the program started, wherever they were re-parented.
  std::vector<pid_t> Leftovers() const {
    std::vector<pid_t> found;
    const std::string mark = Mark();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = std::stoi(name);
      if (pid == getpid()) continue;
      std::istringstream env(test::ReadFile(entry.path() / "environ"));
      for (std::string item; std::getline(env, item, '\0');)
        if (item == mark) {
          found.push_back(pid);
          break;
        }
    }
    return found;
  }

  // The command lines of Leftovers, for a failure's message.
  std::string LeftoverNames() const {
    std::string names;
    for (pid_t pid : Leftovers()) {
      std::string line = test::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
      for (char& c : line)
        if (c == '\0') c = ' ';
      names += std::to_string(pid) + " " + line + "\n";
    }
    return names;
  }

  // Waits up to `timeoutMs` for every process of this run to be gone (a child ends a moment
  // after its parent); true when none is left.
  bool WaitForNoLeftovers(int timeoutMs = 5000) const {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!Leftovers().empty()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // The files under HOME (relative paths), folders left out.
  std::vector<std::string> HomeFiles() const {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Home(), error))
      if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(Home()).string());
    return files;
  }

 private:
  using Clock = std::chrono::steady_clock;

  std::string Mark() const { return "VM_TEST_RUN=" + root_.string(); }

  // User and system time of `pid` in clock ticks; -1 when it cannot be read.
  static long long CpuTicks(pid_t pid) {
    if (pid <= 0) return -1;
    const std::string stat = test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 13; ++i) fields >> field;  // state .. cmajflt
    if (!(fields >> utime >> stime)) return -1;
    return utime + stime;
  }

  static pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     posix_spawn_file_actions_t* actions) {
    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv, envp;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
  }

  std::filesystem::path root_;
  bool bus_;
  std::filesystem::path exe_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int out_ = -1;
  std::string output_;
};

}  // namespace vm::e2e
