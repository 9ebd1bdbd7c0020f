/*
 * Decides whether output gets colour and a pager, and carries out the paging by swapping stdout
 * for a cookie stream. StartPaging installs that stream. CookieWrite then holds the text and
 * counts the rows it takes; once the screen would overflow, StartPager spawns the command and
 * Forward passes on the held text and later writes. FinishPaging puts the old stdout back and
 * prints what is still held or waits for the pager. All of this shares the one TPaging behind
 * gPaging, and text still held is not printed unless FinishPaging is called.
 */
#include "vellumark/TerminalOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern char** environ;

namespace vm::cli {

TColorWhen ColorOption(const ParsedArgs& args) {
  // The later of --color and --no-color wins.
  TColorWhen when = TColorWhen::Auto;
  for (const auto& [name, value] : args.options) {
    if (name == "--no-color") when = TColorWhen::Never;
    if (name == "--color")
      when = value == "always"  ? TColorWhen::Always
             : value == "never" ? TColorWhen::Never
                                : TColorWhen::Auto;
  }
  return when;
}

bool ColorWanted(TColorWhen when, bool terminal, const char* noColor, const char* term) {
  if (when != TColorWhen::Auto) return when == TColorWhen::Always;
  // Each null test comes before the dereference it guards.
  return terminal && (noColor == nullptr || *noColor == '\0') && term != nullptr &&
         std::string_view(term) != "dumb" && *term != '\0';
}

std::string PagerCommand(bool terminal, bool noPager, const char* pager, bool lessInstalled) {
  if (!terminal || noPager) return {};
  // A PAGER that is set never falls back to less. Blanks around it are cut first, so " cat " means
  // none as well, while "cat -n" is run.
  if (pager != nullptr) {
    std::string_view p(pager);
    while (!p.empty() && (p.front() == ' ' || p.front() == '\t')) p.remove_prefix(1);
    while (!p.empty() && (p.back() == ' ' || p.back() == '\t')) p.remove_suffix(1);
    if (p.empty() || p == "cat") return {};
    return std::string(p);
  }
  return lessInstalled ? "less -FRX" : "";
}

bool InPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/bin:/bin";
  while (true) {
    std::size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    // An empty element, as in "/bin::/usr/bin", stands for the current folder.
    if (folder.empty()) folder = ".";
    folder.push_back('/');
    folder.append(name);
    if (::access(folder.c_str(), X_OK) == 0) return true;
    // This test must precede the cut below: npos + 1 wraps to 0, nothing would be removed, and the
    // loop would not end.
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

void TerminalSize(int& rows, int& columns) {
  rows = 0;
  columns = 0;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  // The ioctl can succeed and still report 0, so each dimension falls back separately. atoi gives
  // 0 for text that is no number, which the defaults below catch.
  if (rows <= 0)
    if (const char* lines = std::getenv("LINES")) rows = std::atoi(lines);
  if (columns <= 0)
    if (const char* cols = std::getenv("COLUMNS")) columns = std::atoi(cols);
  if (rows <= 0) rows = 24;
  if (columns <= 0) columns = 80;
}

namespace {

// Text is held while Direct is false and Pager is not positive. StartPager ends that state by
// setting exactly one of the two. StartPaging keeps Rows at 2 or more and Columns at 1 or more, so
// the divisions by Columns have no zero divisor.
struct TPaging {
  std::string Command;
  int Rows = 24, Columns = 80;
  std::string Held;
  int UsedRows = 0;     // full lines held, each counted in the rows it wraps to
  int LineColumns = 0;  // characters of the line being held
  bool Escape = false;  // inside an ANSI escape sequence (no columns)
  bool Direct = false;  // the pager could not be started: write to the terminal
  pid_t Pager = -1;
  int Pipe = -1;
  FILE* Stream = nullptr;
  FILE* Terminal = nullptr;
};

TPaging* gPaging = nullptr;

// write may take only part of the data, so the loop goes on from where it stopped. failed is set
// but not cleared here; the caller starts it at false.
void WriteAll(int fd, const char* data, std::size_t size, bool& failed) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = true;
      return;
    }
    data += n;
    size -= std::size_t(n);
  }
}

// The pipe is closed before the wait, because the pager sees the end of its input only then; the
// other order could block both processes.
void WaitForPager(TPaging& p) {
  if (p.Pipe >= 0) ::close(p.Pipe);
  p.Pipe = -1;
  if (p.Pager > 0) {
    int status = 0;
    while (::waitpid(p.Pager, &status, 0) < 0 && errno == EINTR) {
    }
  }
  p.Pager = -1;
}

// Starts the pager with the held output; on failure the output goes to the terminal.
void StartPager(TPaging& p) {
  int fds[2];
  // O_CLOEXEC keeps the pager from inheriting the write end, which would hide the end of input
  // from it. The copy that dup2 makes on standard input stays open.
  if (::pipe2(fds, O_CLOEXEC) == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (!std::getenv("LESS")) env.emplace_back("LESS=FRX");
    if (!std::getenv("LV")) env.emplace_back("LV=-c");
    // The pointers are taken once env is complete, since adding a string could move the others.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string shell = "/bin/sh", dashC = "-c";
    char* argv[] = {shell.data(), dashC.data(), p.Command.data(), nullptr};
    pid_t pid = -1;
    int failed = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (failed == 0) {
      p.Pager = pid;
      p.Pipe = fds[1];
      // A pager that quits early makes writes fail with EPIPE instead of a signal; Ctrl-C is the
      // pager's while it runs.
      ::signal(SIGPIPE, SIG_IGN);
      ::signal(SIGINT, SIG_IGN);
      ::signal(SIGQUIT, SIG_IGN);
    } else {
      ::close(fds[1]);
    }
  }
  // Covers a failed pipe as well as a failed spawn.
  if (p.Pager < 0) p.Direct = true;
}

// Leaves with _exit because exit would flush the very stream whose write is under way. A failed
// write straight to the terminal is ignored.
void Forward(TPaging& p, const char* data, std::size_t size) {
  bool failed = false;
  WriteAll(p.Direct ? STDOUT_FILENO : p.Pipe, data, size, failed);
  if (failed && !p.Direct) {
    // The reader quit the pager: the rest is not wanted.
    WaitForPager(p);
    ::_exit(kExitOk);
  }
}

ssize_t CookieWrite(void* cookie, const char* data, std::size_t size) {
  TPaging& p = *static_cast<TPaging*>(cookie);
  if (p.Direct || p.Pager > 0) {
    Forward(p, data, size);
    return ssize_t(size);
  }
  p.Held.append(data, size);
  // A write can end anywhere, even inside an escape sequence or a line, so Escape and LineColumns
  // carry over to the next call.
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (p.Escape) {
      // A byte from 0x40 to 0x7E ends the sequence, except '[', which opens it: ESC [ 3 1 m ends
      // at the m.
      p.Escape = !(c >= 0x40 && c <= 0x7E && c != '[');
    } else if (c == 0x1B) {
      p.Escape = true;
    } else if (c == '\n') {
      // Rounded up: with 80 columns, 80 characters take 1 row and 81 take 2. An empty line still
      // takes 1.
      p.UsedRows += p.LineColumns == 0 ? 1 : (p.LineColumns + p.Columns - 1) / p.Columns;
      p.LineColumns = 0;
    } else if ((c & 0xC0) != 0x80) {
      // UTF-8 continuation bytes do not get here, so a multibyte character counts once. A tab
      // moves to the next multiple of 8: from column 3 it adds 5.
      p.LineColumns += c == '\t' ? 8 - p.LineColumns % 8 : 1;
    }
  }
  const int pending = (p.LineColumns + p.Columns - 1) / p.Columns;
  // With 24 rows, 23 can be held; the 24th starts the pager.
  if (p.UsedRows + pending > p.Rows - 1) {
    StartPager(p);
    // Held already contains the data of this call, so forwarding it sends everything once.
    std::string held = std::move(p.Held);
    p.Held.clear();
    Forward(p, held.data(), held.size());
  }
  return ssize_t(size);
}

}  // namespace

void StartPaging(const std::string& command, int rows, int columns) {
  if (command.empty() || gPaging) return;
  auto* p = new TPaging;
  p->Command = command;
  p->Rows = rows > 1 ? rows : 24;
  p->Columns = columns > 0 ? columns : 80;
  cookie_io_functions_t functions{};
  functions.write = CookieWrite;
  FILE* stream = ::fopencookie(p, "w", functions);
  if (!stream) {
    delete p;
    return;
  }
  std::setvbuf(stream, nullptr, _IOFBF, 1 << 16);
  // Text already buffered in the old stdout must reach the terminal ahead of anything held.
  std::fflush(stdout);
  p->Stream = stream;
  p->Terminal = stdout;
  stdout = stream;
  gPaging = p;
}

void FinishPaging() {
  TPaging* p = gPaging;
  if (!p) return;
  // This flush runs CookieWrite, which may start the pager only now, so Pager and Held are
  // examined afterwards.
  std::fflush(p->Stream);
  stdout = p->Terminal;
  // The stream's cookie is p, so it is closed before p is deleted.
  std::fclose(p->Stream);
  if (p->Pager > 0) {
    WaitForPager(*p);
  } else if (!p->Held.empty()) {
    bool failed = false;
    WriteAll(STDOUT_FILENO, p->Held.data(), p->Held.size(), failed);
  }
  gPaging = nullptr;
  delete p;
}

}  // namespace vm::cli
