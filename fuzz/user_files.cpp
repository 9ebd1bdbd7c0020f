// The user's record files from arbitrary bytes: the place and bookmarks files as the reader reads
// them. A file that reads as good is written back and reads the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/library/UserFiles.h"
#include "app/shell/memory/Bookmarks.h"
#include "app/shell/memory/ReaderMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vm;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const struct {
    std::string_view Kind;
    TUserRecordCheck Check;
  } kinds[] = {{kPlaceFileKind, IsPlaceRecord}, {kBookmarksFileKind, IsBookmarkRecord}};
  for (const auto& kind : kinds) {
    const TUserFileText parsed = ParseUserFile(text, kind.Kind, 1, kind.Check);
    if (parsed.Status != ufsOk) continue;
    const std::string written = FormatUserFile(kind.Kind, 1, "# comment\n", parsed.Records);
    const TUserFileText again = ParseUserFile(written, kind.Kind, 1, kind.Check);
    if (again.Status != ufsOk || again.Records != parsed.Records) __builtin_trap();
  }
  return 0;
}
