// The word scanner over arbitrary text, in counting and marker mode, with every switch
// combination and reference and Strong's detection on: it must never read outside the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/scripture/BibleRefs.h"
#include "common/bookfiles/ParseUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const std::size_t n = size - 1;
  // Exactly the text bytes, not NUL-terminated: the scanner must stop at the end of its text.
  std::unique_ptr<char[]> text(new char[n]);
  std::memcpy(text.get(), data + 1, n);
  const std::string_view view(text.get(), n);

  vm::TWordScanner scanner(vm::MakeWordScanSwitches(flags & 1, flags & 2, flags & 4, false));
  scanner.SetText(view);
  vm::TBibleRef ref;
  vm::TStrongsRef strongs;
  if (flags & 8) scanner.BibleRef = &ref;
  if (flags & 16) scanner.StrongsRef = &strongs;
  scanner.RefOptions = (flags & 32) ? (vm::roParentheses | vm::roStrict) : vm::kFindRefOptions;
  std::size_t reported = 0;
  scanner.OnWord = [&](const std::string& word, std::int32_t) { reported += word.size(); };
  const bool marker = flags & 64;
  const std::int32_t target = marker ? -1 : (flags & 128 ? 5 : 1 << 30);
  const char* cursor = view.data();
  const char* end = view.data() + n;
  for (int rounds = 0; cursor < end && rounds < 100000; ++rounds) {
    const char* before = cursor;
    scanner.ScanWords(cursor, target);
    if (cursor == before) ++cursor;  // stopped at "<" in marker mode, or at the target word
    if (cursor > end) __builtin_trap();
  }
  const char* p = view.data();
  vm::SkipNonWord(view, p);
  std::string word;
  vm::ReadEntityWord(view, p, word);
  vm::NumberWords(view, scanner.GetSwitches());
  return 0;
}
