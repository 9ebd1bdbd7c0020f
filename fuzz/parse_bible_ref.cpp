// libFuzzer target: ParseBibleRef (and the typed reading over it) over arbitrary bytes and
// options.
// Input: two bytes of options, one byte choosing the start offset, then the text. The text is
// copied into an allocation of its exact size, so any read before or after it trips ASan.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "common/scripture/BibleRefs.h"
#include "common/scripture/TypedRefs.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  auto options = vm::TRefParseOptions(data[0] | (data[1] << 8));
  std::size_t len = size - 3;
  std::unique_ptr<char[]> copy(new char[len ? len : 1]);
  for (std::size_t i = 0; i < len; ++i) copy[i] = char(data[3 + i]);
  std::string_view text(copy.get(), len);
  std::size_t start = len ? data[2] % (len + 1) : 0;

  // A continuation chain from the chosen start, as a page scanner runs it.
  vm::TBibleRef ref;
  ref.StartRef = vm::MakeVerseRef(43, 3, 16);
  for (int calls = 0; start < len && calls < 10000; ++calls) {
    bool found = vm::ParseBibleRef(text, start, ref, options);
    Check(ref.MatchStart >= text.data() && ref.MatchStart <= text.data() + len);
    Check(ref.MatchLen >= 0 && ref.MatchLen <= text.data() + len - ref.MatchStart);
    if (found) {
      Check(ref.MatchLen > 0);
      Check(!vm::IsNotBibleBook(ref.StartRef));
      // No impossible range: no end before the start, no chapter beyond the book's last.
      Check(vm::RefChapter(ref.StartRef) <= vm::GetChapterCount(vm::RefBook(ref.StartRef)));
      if (ref.EndRef != 0) {
        Check(vm::CompareVerseRefs(ref.EndRef, ref.StartRef) >= 0);
        Check(vm::RefChapter(ref.EndRef) <= vm::GetChapterCount(vm::RefBook(ref.EndRef)));
      }
      (void)vm::FormatVerseRange({ref.StartRef, ref.EndRef}, vm::bnsFull);
    }
    std::size_t next = std::size_t(ref.MatchStart - text.data()) + std::size_t(ref.MatchLen);
    start = next > start ? next : start + 1;
  }
  for (const vm::TRefMatch& m : vm::ScanBibleRefs(text, options)) Check(m.Offset + m.Length <= len);
  vm::TBibleRange range;
  vm::FindBibleRefInText(text, 0, (data[2] & 1) != 0, range);
  (void)vm::StrToVerseRef(text, vm::MakeVerseRef(1, 1, 1));
  (void)vm::TypedVerseRef(text, vm::MakeVerseRef(1, 1, 1));
  return 0;
}
