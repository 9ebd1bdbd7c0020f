#include "app/shell/wx/SingleInstance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/library/StandardPaths.h"

namespace vm {
namespace {

constexpr const char* kAppIdPrefix = "org.vellumark.Reader.i";
constexpr const char* kShowAction = "show-reference";
// A reference is a line of text; anything longer is no reference.
constexpr std::size_t kMaxReference = 4096;
// How long either side waits for the other's line.
constexpr int kLineWaitMs = 5000;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

struct TFd {
  int Fd = -1;
  explicit TFd(int fd) : Fd(fd) {}
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
  int Release() { return std::exchange(Fd, -1); }
};

bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads one line (without its newline) within `waitMs`; false on a timeout, an end before the
// newline or a line longer than a reference may be.
bool ReceiveLine(int fd, std::string& line, int waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  line.clear();
  char buffer[512];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    line.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = line.find('\n');
    if (end != std::string::npos) {
      line.resize(end);
      return true;
    }
    if (line.size() > kMaxReference) return false;
  }
}

bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// The folder of the socket: $XDG_RUNTIME_DIR when it is a folder of this user's, else a private
// folder of the user's under the temporary folder; empty when neither is safe to use.
std::string SocketFolder() {
  struct stat info {};
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime[0] == '/' && stat(runtime.c_str(), &info) == 0 &&
      S_ISDIR(info.st_mode) && info.st_uid == getuid())
    return runtime;
  const std::string folder = GetTempFolder() + "vellumark-reader-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);  // an existing one is checked like a new one
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return "";
  return folder;
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

bool SessionBusAvailable() {
  const std::string address = Env("DBUS_SESSION_BUS_ADDRESS");
  if (!address.empty()) return address.rfind("disabled:", 0) != 0;
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  struct stat info {};
  return !runtime.empty() && stat((runtime + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string InstanceKey(uid_t uid, const std::string& programFolder,
                        const std::string& runtimeFolder) {
  // FNV-1a over the three, each ended by a NUL.
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](std::string_view text) {
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    hash = (hash ^ 0u) * 1099511628211ull;
  };
  add(std::to_string(uid));
  add(programFolder);
  add(runtimeFolder);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

struct TSingleInstance::TState {
  GApplication* App = nullptr;
  int Listener = -1;
  guint Watch = 0;
  std::string SocketPath;
  ino_t SocketInode = 0;
  std::function<void(const std::string&)> Receiver;
  std::vector<std::string> Waiting;

  void Deliver(const std::string& reference) {
    if (Receiver)
      Receiver(reference);
    else
      Waiting.push_back(reference);
  }

  static void OnShowAction(GSimpleAction*, GVariant* parameter, gpointer data) {
    static_cast<TState*>(data)->Deliver(parameter ? g_variant_get_string(parameter, nullptr) : "");
  }

  static gboolean OnConnection(gint fd, GIOCondition, gpointer data) {
    TFd peer(accept4(fd, nullptr, nullptr, SOCK_CLOEXEC));
    if (peer.Fd < 0 || !PeerIsThisUser(peer.Fd)) return G_SOURCE_CONTINUE;
    std::string reference;
    if (ReceiveLine(peer.Fd, reference, kLineWaitMs) && SendAll(peer.Fd, "ok\n"))
      static_cast<TState*>(data)->Deliver(reference);
    return G_SOURCE_CONTINUE;
  }

  // Through GApplication: false when the bus cannot be used (the socket is tried instead);
  // `claimed` tells whether this process holds the name.
  bool ClaimOnBus(const std::string& key, const std::string& reference, bool& claimed) {
    const std::string id = kAppIdPrefix + key;
    GApplication* app = g_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    if (app == nullptr) return false;
    GSimpleAction* show = g_simple_action_new(kShowAction, G_VARIANT_TYPE_STRING);
    g_signal_connect(show, "activate", G_CALLBACK(&TState::OnShowAction), this);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(show));
    g_object_unref(show);
    GError* error = nullptr;
    if (!g_application_register(app, nullptr, &error)) {
      g_clear_error(&error);
      g_object_unref(app);
      return false;
    }
    claimed = !g_application_get_is_remote(app);
    if (claimed) {
      App = app;
      return true;
    }
    gchar* text = g_utf8_make_valid(reference.c_str(), static_cast<gssize>(reference.size()));
    g_action_group_activate_action(G_ACTION_GROUP(app), kShowAction, g_variant_new_string(text));
    g_free(text);
    if (GDBusConnection* bus = g_application_get_dbus_connection(app))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(app);
    return true;
  }

  // Through the socket: true when this process goes on to open its window.
  bool ClaimOnSocket(const std::string& key, const std::string& reference) {
    const std::string folder = SocketFolder();
    if (folder.empty()) return true;
    const std::string base = folder + "/vellumark-reader-" + key;
    sockaddr_un address;
    if (!SocketAddress(base + ".socket", address)) return true;
    // The lock makes "nobody answers, so this one listens" one step among launches at once.
    TFd lock(open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.Fd < 0) return true;
    while (flock(lock.Fd, LOCK_EX) != 0)
      if (errno != EINTR) return true;
    TFd peer(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (peer.Fd < 0) return true;
    if (connect(peer.Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      std::string answer;
      // A window that does not answer leaves this launch to open its own.
      return !(PeerIsThisUser(peer.Fd) && SendAll(peer.Fd, reference + "\n") &&
               ReceiveLine(peer.Fd, answer, kLineWaitMs) && answer == "ok");
    }
    // Nobody listens: a socket left by a run that never ended goes.
    unlink(address.sun_path);
    TFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (listener.Fd < 0 ||
        bind(listener.Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.Fd, 8) != 0)
      return true;
    struct stat info {};
    if (stat(address.sun_path, &info) == 0) SocketInode = info.st_ino;
    SocketPath = address.sun_path;
    Listener = listener.Release();
    Watch = g_unix_fd_add(Listener, G_IO_IN, &TState::OnConnection, this);
    return true;
  }

  ~TState() {
    if (Watch != 0) g_source_remove(Watch);
    if (Listener >= 0) {
      close(Listener);
      // Only the socket this run made: a later run may have replaced it.
      struct stat info {};
      if (stat(SocketPath.c_str(), &info) == 0 && info.st_ino == SocketInode)
        unlink(SocketPath.c_str());
    }
    if (App != nullptr) g_object_unref(App);
  }
};

TSingleInstance::TSingleInstance() : state_(std::make_unique<TState>()) {}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::Claim(const std::string& programFolder, const std::string& reference) {
  const std::string key = InstanceKey(getuid(), programFolder, Env("XDG_RUNTIME_DIR"));
  if (SessionBusAvailable()) {
    bool claimed = true;
    if (state_->ClaimOnBus(key, reference, claimed)) return claimed;
  }
  return state_->ClaimOnSocket(key, reference);
}

void TSingleInstance::SetReceiver(std::function<void(const std::string& reference)> receiver) {
  state_->Receiver = std::move(receiver);
  std::vector<std::string> waiting;
  waiting.swap(state_->Waiting);
  for (const std::string& reference : waiting) state_->Receiver(reference);
}

}  // namespace vm
