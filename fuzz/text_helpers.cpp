// Fuzzes the text helpers, the URL helpers and the plain-text reader over arbitrary bytes, and
// checks the sorted record array against a std::multiset model. The input is copied into an
// exact-size heap block (no terminating zero) so that any read past the end is caught by
// AddressSanitizer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/links/UrlUtils.h"
#include "common/reading/PlainTexts.h"
#include "common/util/Arrays.h"
#include "common/util/HtmlText.h"
#include "common/util/StrUtils.h"

namespace {

// Aborts in every build, where an assert would vanish under NDEBUG; libFuzzer then reports the
// input as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

// The selector picks a pattern of 1 to 4 bytes from the text's own start, so matches are common,
// and a start from -8 to 7. Selector 27 gives 27 % 4 + 1 = 4 bytes and 27 % 16 - 8 = 3.
void FuzzText(std::string_view text, std::uint8_t selector) {
  std::string_view pattern = text.substr(0, 1 + selector % 4);
  int start = static_cast<int>(selector % 16) - 8;
  // Positions count from 1 and 0 means not found. A match of 2 bytes in a text of 5 may start at 4
  // at the latest, as 4 + 2 - 1 = 5.
  int at = vm::ScanForward(text, pattern, start);
  Check(at == 0 || (at >= 1 && static_cast<std::size_t>(at) + pattern.size() - 1 <= text.size()));
  at = vm::ScanBackward(text, pattern, start * 7);
  Check(at == 0 || static_cast<std::size_t>(at) + pattern.size() - 1 <= text.size());

  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (p < end && vm::SkipToVisibleText(p, end)) {
    Check(p >= text.data() && p < end);
    // Steps past the character just found; without it the next call could stop at the same place
    // for ever.
    ++p;
  }

  // index becomes 0 once the fields are used up. The guard allows size + 1 calls, so an index that
  // stops advancing fails the check below instead of hanging.
  int index = 1;
  for (int guard = 0; index != 0 && guard <= static_cast<int>(text.size()); ++guard)
    vm::ParseNonEmptyField(text, ",;", index);
  Check(index == 0);

  std::string result;
  int from = 1;
  while (from != 0) {
    int before = from;
    vm::FetchBetween(text, "<", ">", result, from);
    Check(from == 0 || from > before);
  }

  vm::TUrlParts parts = vm::CrackUrl(text);
  Check(parts.Host.size() + parts.Extra.size() <= text.size());
  vm::IsBookLink(text);
  // A malformed escape is a normal outcome and ends this block, so ParseQuery runs just on text
  // that UrlDecode accepts.
  try {
    std::string decoded = vm::UrlDecode(text);
    Check(decoded.size() <= text.size());
    std::vector<std::string> list;
    vm::ParseQuery(text, list);
    for (const std::string& entry : list) Check(!entry.empty());
  } catch (const vm::EUrlDecodeError&) {
  }
}

// The plain-text reader with and without the listing's options: reading up to the next anchor
// gives what reading the text cut there gives; an 8-bit reading ends too.
void FuzzPlainPieces(std::string_view text, std::uint8_t selector) {
  const vm::TPlainReadOptions options{.CrossRefMarkers = (selector & 1) != 0,
                                      .DropStrongsText = (selector & 2) != 0};
  // Two readers with equal options, because the results are spans, which own no pieces: a second
  // reading on the same reader could disturb the first result before the comparison.
  vm::TPlainPieceReader whole(options), cut(options);
  std::size_t length = 0;
  std::span<const vm::TPlainPiece> read = whole.ReadUntil(text, "<a name=\"essm\" id=\"es", length);
  Check(length <= text.size());
  std::span<const vm::TPlainPiece> want = cut.Read(text.substr(0, length), true);
  Check(read.size() == want.size());
  for (std::size_t k = 0; k < read.size(); ++k)
    Check(read[k].Kind == want[k].Kind && read[k].Text == want[k].Text &&
          read[k].Red == want[k].Red);
  cut.Read(text, false);
}

int CompareBytes(const std::uint16_t& a, const std::uint16_t& b) { return a < b ? -1 : a > b; }

// Two bytes make one operation: the first modulo 32 is the value, kept small so that duplicates
// are frequent, and the top bit of the second means remove. Bytes 0x21 0x80 remove the value 1. An
// odd last byte is ignored.
void FuzzArray(std::string_view ops, vm::TDuplicates duplicates) {
  vm::TTypedArray<std::uint16_t> array(0, CompareBytes, duplicates);
  std::multiset<std::uint16_t> model;
  for (std::size_t i = 0; i + 1 < ops.size(); i += 2) {
    auto value = static_cast<std::uint16_t>(static_cast<unsigned char>(ops[i]) % 32);
    bool remove = (static_cast<unsigned char>(ops[i + 1]) & 0x80) != 0;
    if (remove) {
      std::int32_t index = array.IndexOf(value);
      Check((index >= 0) == (model.count(value) > 0));
      if (index >= 0) {
        array.Delete(index);
        // Erases one copy through the iterator, matching Delete; erase(value) would drop every
        // duplicate at once.
        model.erase(model.find(value));
      }
      continue;
    }
    bool present = model.count(value) > 0;
    try {
      bool added = array.Add(value);
      Check(added == (!present || duplicates == vm::dupAccept));
      if (added) model.insert(value);
    } catch (const vm::EArrayError&) {
      Check(present && duplicates == vm::dupError);
    }
  }
  Check(static_cast<std::size_t>(array.Count()) == model.size());
  std::int32_t i = 0;
  // The multiset iterates in ascending order, so this checks the array's sorting as well as its
  // contents.
  for (std::uint16_t v : model) Check(array.Get(i++) == v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint8_t selector = data[0];
  std::unique_ptr<char[]> copy(new char[size - 1]);
  std::memcpy(copy.get(), data + 1, size - 1);
  std::string_view text(copy.get(), size - 1);
  if (selector & 0x80)
    FuzzArray(text, static_cast<vm::TDuplicates>(selector % 3));
  else
    FuzzText(text, selector);
  FuzzPlainPieces(text, selector);
  return 0;
}
