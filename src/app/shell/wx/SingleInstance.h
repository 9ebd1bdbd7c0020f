// One reader window per user and program folder. The first launch claims the folder's instance;
// a later one hands its reference to that window and exits before it scans the library or makes
// a page folder. Through GApplication on the session bus where one runs, else through a socket
// in $XDG_RUNTIME_DIR (or a private folder of the user's under the temporary folder): without
// a bus nothing is started to find one (no dbus-launch).
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

namespace vm {

// Whether a session bus can be found without starting one: DBUS_SESSION_BUS_ADDRESS is set, or
// $XDG_RUNTIME_DIR/bus exists.
bool SessionBusAvailable();

// The instance's name for `uid`, the program folder and the runtime folder
// ($XDG_RUNTIME_DIR, empty when unset): 16 hex digits, the same for the same three.
std::string InstanceKey(uid_t uid, const std::string& programFolder,
                        const std::string& runtimeFolder);

class TSingleInstance {
 public:
  TSingleInstance();
  ~TSingleInstance();  // gives the claim up (the bus name, the socket)
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Claims the instance of `programFolder`, or hands `reference` (may be empty: the window only
  // comes to the front) to the process that holds it. True when this process holds the claim
  // now and opens its own window; false when another took the reference (the caller exits).
  // A claim that cannot be made (no folder for the socket, a bus that refuses) gives true.
  bool Claim(const std::string& programFolder, const std::string& reference);

  // Where later launches' references go, on the user-interface thread from the event loop;
  // those that arrive before a receiver is set wait for it.
  void SetReceiver(std::function<void(const std::string& reference)> receiver);

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace vm
