#include "vellumark/ReaderCommands.h"

#include <charconv>
#include <cstdio>
#include <exception>

#include "vellumark/BookArgs.h"

namespace vm::cli {

int RunReaderCommand(const Command& command, const std::vector<std::string>& args,
                     const std::vector<std::string>& withValue,
                     const std::vector<std::string>& flags, const TReaderCommandBody& body) {
  std::vector<std::string> options = kBookOptions;
  options.insert(options.end(), withValue.begin(), withValue.end());
  ParsedArgs parsed = SplitArgs(args, options, flags);
  if (!parsed.error.empty()) return UsageError(command, parsed.error);
  try {
    TBookArgument book;
    std::string error;
    if (!ResolveBookArgument(parsed, book, error)) return UsageError(command, error);
    TBookReader reader;
    reader.Open(book.FileName, GetFileOpener(), book.BookID);
    return body(reader, parsed);
  } catch (const EUsage& usage) {
    return UsageError(command, usage.Message);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellumark: %s\n", e.what());
    return kExitFailure;
  }
}

bool ParseNumberArgument(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

void PrintLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace vm::cli
