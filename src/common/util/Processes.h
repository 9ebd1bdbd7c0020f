// Starting other programs: never through a shell, never waited for.
#pragma once

#include <string>
#include <vector>

namespace vm {

// Starts argv[0] (a path, or a bare name looked up in PATH) with argv[1..] as its arguments,
// without a shell and without waiting for it; the child starts with default signal handling and
// is reaped by a detached thread. False when it could not be started, with the errno value in
// *error when given.
bool SpawnDetached(const std::vector<std::string>& argv, int* error = nullptr);

}  // namespace vm
