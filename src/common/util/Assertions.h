// Programming errors: assertion failures raised as exceptions.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vm {

// Raised when an internal consistency check fails. what() is
// "message (unit, line N)", e.g. "Book out of range (common/scripture/BibleUtils, line 120)".
class EAssertionFailed : public std::logic_error {
 public:
  EAssertionFailed(std::string message, std::string unit, int line);
  const std::string& Message() const { return message_; }
  const std::string& Unit() const { return unit_; }
  int Line() const { return line_; }

 private:
  std::string message_;
  std::string unit_;
  int line_;
};

// Throws EAssertionFailed. `file` is a source path as __FILE__ gives it; the unit is that path
// relative to src/ without its extension.
[[noreturn]] void AssertionFailure(std::string_view message, std::string_view file, int line);

// The source unit cited for `file`: "common/util/Arrays.cpp" -> "common/util/Arrays".
std::string UnitOfFile(std::string_view file);

}  // namespace vm

// VM_ASSERT(cond, "Book out of range"): throws EAssertionFailed citing this unit and line.
#define VM_ASSERT(cond, message)                                     \
  do {                                                               \
    if (!(cond)) ::vm::AssertionFailure((message), __FILE__, __LINE__); \
  } while (0)

// Unconditional failure, for unreachable branches and case statements.
#define VM_FAIL(message) ::vm::AssertionFailure((message), __FILE__, __LINE__)
