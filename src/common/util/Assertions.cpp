#include "common/util/Assertions.h"

namespace vm {

namespace {
std::string FormatAssertion(const std::string& message, const std::string& unit, int line) {
  return message + " (" + unit + ", line " + std::to_string(line) + ")";
}
}  // namespace

EAssertionFailed::EAssertionFailed(std::string message, std::string unit, int line)
    : std::logic_error(FormatAssertion(message, unit, line)),
      message_(std::move(message)),
      unit_(std::move(unit)),
      line_(line) {}

std::string UnitOfFile(std::string_view file) {
  // Keep the part from the subsystem folder on ("common/..." or "app/..."), whatever prefix the
  // compiler left in front of it.
  for (std::string_view root : {"common/", "app/", "tools/"}) {
    auto at = file.rfind(std::string("src/").append(root));
    if (at != std::string_view::npos) {
      file.remove_prefix(at + 4);
      break;
    }
  }
  auto slash = file.find_last_of('/');
  auto dot = file.find_last_of('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
    file = file.substr(0, dot);
  return std::string(file);
}

void AssertionFailure(std::string_view message, std::string_view file, int line) {
  throw EAssertionFailed(std::string(message), UnitOfFile(file), line);
}

}  // namespace vm
