/*
 * Runs a command's body on one opened book and turns usage errors and standard exceptions into
 * exit codes. RunReaderCommand forwards to RunBookCommand, which resolves BOOK, opens the reader
 * and calls the body inside one try block. The other functions serve such bodies: they get from a
 * reader that may be a set to the single volume concerned, parse numbers, print lines and find
 * units in a page's HTML.
 */
#include "vellumark/ReaderCommands.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/BookReading/SetReaders.h"
#include "vellumark/BookArgs.h"

namespace vm::cli {

int RunReaderCommand(const Command& command, ParsedArgs& parsed, const TReaderCommandBody& body) {
  return RunBookCommand(command, parsed,
                        [&body](IBookReader& reader, ParsedArgs& args, const TBookArgument&) {
                          return body(reader, args);
                        });
}

int RunBookCommand(const Command& command, ParsedArgs& parsed, const TBookCommandBody& body) {
  try {
    TBookArgument book;
    std::string error;
    if (!ResolveBookArgument(parsed, book, error)) return UsageError(command, error);
    std::shared_ptr<IBookReader> reader = OpenBookArgument(book);
    return body(*reader, parsed, book);
  } catch (const EUsage& usage) {
    // EUsage doesn't derive from std::exception, so the last handler would not catch it.
    return UsageError(command, usage.Message);
  } catch (const EReversedRange& reversed) {
    return UsageError(command, reversed.Message);
  } catch (const std::exception& e) {
    // Pushes out what the body has already printed, so that it comes before the error message when
    // both streams go to one place.
    std::fflush(stdout);
    std::fprintf(stderr, "vellumark: %s\n", e.what());
    return kExitFailure;
  }
}

// For a set, position is rewritten to the volume's own, so a caller that still needs the set's
// position must copy it first. A reader that is neither a set nor a TBookReader makes the
// reference cast throw std::bad_cast.
TBookReader& BookAtPosition(IBookReader& reader, std::int32_t& position) {
  if (auto* set = dynamic_cast<TSetReader*>(&reader)) {
    std::int32_t v = set->Volumes().PositionToVolume(position);
    return set->Volumes().GetVolumeReader(v);
  }
  return dynamic_cast<TBookReader&>(reader);
}

TBookReader& BookOfPage(IBookReader& reader, std::int32_t& page) {
  if (auto* set = dynamic_cast<TSetReader*>(&reader)) {
    std::int32_t v = set->Volumes().PageToVolume(page);
    return set->Volumes().GetVolumeReader(v);
  }
  return dynamic_cast<TBookReader&>(reader);
}

TBookReader& BookOfTOCItem(IBookReader& reader, std::int32_t& item) {
  if (auto* set = dynamic_cast<TSetReader*>(&reader)) {
    std::int32_t v = set->Volumes().TOCItemToVolume(item);
    return set->Volumes().GetVolumeReader(v);
  }
  return dynamic_cast<TBookReader&>(reader);
}

TBookReader& BookOfPointer(IBookReader& reader, const void* p) {
  if (auto* set = dynamic_cast<TSetReader*>(&reader))
    return set->Volumes().GetVolumeReader(set->Volumes().VolIndexFromPointer(p));
  return dynamic_cast<TBookReader&>(reader);
}

void ForEachBook(IBookReader& reader,
                 const std::function<void(TBookReader& book, std::int32_t firstPosition)>& f) {
  if (auto* set = dynamic_cast<TSetReader*>(&reader)) {
    TSetVolumeMgr& volumes = set->Volumes();
    for (std::int32_t v = 0; v < volumes.VolumeCount(); ++v)
      f(volumes.GetVolumeReader(v), volumes.VolumeAt(v).FirstPosition);
    return;
  }
  f(dynamic_cast<TBookReader&>(reader), 0);
}

bool ParseNumberArgument(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // "12x" stops before the end and an out-of-range number sets ec, so both give false; value may
  // still have been written, as 12 is for "12x".
  return !text.empty() && ec == std::errc() && ptr == end;
}

void PrintLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

std::size_t FindInText(std::string_view text, std::string_view pattern, std::size_t from) {
  // Keeps the unsigned text.size() - from below from wrapping round.
  if (from > text.size()) return std::string_view::npos;
  const void* found =
      ::memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
  return found ? static_cast<const char*>(found) - text.data() : std::string_view::npos;
}

// searchFrom must not exceed block.size(), or substr throws. The result lies just past the anchor:
// position 12 makes a 29-byte pattern, so an anchor found at 100 gives 129.
std::size_t FindUnitStart(std::string_view block, std::size_t searchFrom, std::int32_t position) {
  char anchor[64];
  std::memcpy(anchor, kUnitAnchorStart.data(), kUnitAnchorStart.size());
  char* end = std::to_chars(anchor + kUnitAnchorStart.size(), anchor + sizeof anchor, position).ptr;
  // The closing quote ends the number, so the anchor of 12 can't match that of 120.
  std::memcpy(end, "\"></a>", 6);
  const std::string_view pattern(anchor, end + 6 - anchor);
  std::size_t at = block.substr(searchFrom, pattern.size()) == pattern
                       ? searchFrom
                       : FindInText(block, pattern, searchFrom);
  if (at == std::string_view::npos) at = FindInText(block, pattern, 0);
  return at == std::string_view::npos ? at : at + pattern.size();
}

}  // namespace vm::cli
