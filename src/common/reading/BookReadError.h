// The error raised when a book's files cannot be read.
#pragma once

#include <stdexcept>
#include <string>

namespace vm {

// Input/output failures and undecodable or damaged book data. Code 2 is the format-version
// check (the book needs a newer program); other codes are listed where they are raised.
class EBookReadError : public std::runtime_error {
 public:
  EBookReadError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;
};

}  // namespace vm
