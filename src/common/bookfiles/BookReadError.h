// The error raised when a book's files cannot be read.
#pragma once

#include <stdexcept>
#include <string>

namespace vm {

// Input/output failures and undecodable or damaged book data, with a code saying which.
class EBookReadError : public std::runtime_error {
 public:
  EBookReadError(int code, const std::string& message) : std::runtime_error(message), Code(code) {}
  int Code;
};

// The book needs a newer program (FormatVersion greater than 5).
inline constexpr int kBookReadNeedsUpdate = 2;
// A ".dat" or ".map" file is truncated or holds an offset, count or length outside the file;
// the message names the file and what is wrong.
inline constexpr int kBookReadDamaged = 3;
// zlib reported an error while inflating a block; the message names the file, the block and
// zlib's reason.
inline constexpr int kBookReadInflateError = 4;
// A block's stream did not end within its Size; the message names the file and the block and
// ends "(ZLib error: target buffer may be too small)".
inline constexpr int kBookReadInflateIncomplete = 5;

}  // namespace vm
