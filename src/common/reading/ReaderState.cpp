#include "common/reading/ReaderState.h"

#include <cstdio>

namespace vm {

TColor DefaultSystemColor(int index) {
  // 0x00BBGGRR values of a light desktop theme, by system colour index.
  static constexpr TColor kColors[] = {
      0x00C8C8C8,  // 0 scroll bar
      0x00A56E3A,  // 1 background
      0x00D1B499,  // 2 active caption
      0x00DBCDBF,  // 3 inactive caption
      0x00F0F0F0,  // 4 menu
      0x00FFFFFF,  // 5 window
      0x00646464,  // 6 window frame
      0x00000000,  // 7 menu text
      0x00000000,  // 8 window text
      0x00000000,  // 9 caption text
      0x00B4B4B4,  // 10 active border
      0x00FCF7F4,  // 11 inactive border
      0x00ABABAB,  // 12 application workspace
      0x00D77800,  // 13 highlight
      0x00FFFFFF,  // 14 highlight text
      0x00F0F0F0,  // 15 button face
      0x00A0A0A0,  // 16 button shadow
      0x006D6D6D,  // 17 grey text
      0x00000000,  // 18 button text
      0x00000000,  // 19 inactive caption text
      0x00FFFFFF,  // 20 button highlight
      0x00696969,  // 21 3-D dark shadow
      0x00E3E3E3,  // 22 3-D light
      0x00000000,  // 23 tooltip text
      0x00E1FFFF,  // 24 tooltip background
  };
  if (index < 0 || index >= static_cast<int>(std::size(kColors))) return 0;
  return kColors[index];
}

std::string FormatHighlightColor(TColor color, const TSystemColorResolver& resolver) {
  if ((color & 0xFF000000u) == kSystemColorFlag) {
    int index = static_cast<int>(color & 0xFF);
    color = resolver ? resolver(index) : DefaultSystemColor(index);
  }
  unsigned rgb = ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
  char text[16];
  std::snprintf(text, sizeof text, "#%6.6x", rgb);
  return text;
}

std::unique_ptr<TOccurrenceList> CopyOccurrenceList(const TOccurrenceList& list) {
  auto copy = std::make_unique<TOccurrenceList>(list.BookID);
  copy->ContextMismatch = list.ContextMismatch;
  copy->AddList(list);
  return copy;
}

void TBookReaderState::SetSearchWords(std::string_view text) {
  searchWords_.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    searchWords_.emplace_back(text.substr(start, end - start));
    start = end;
    if (start < text.size() && text[start] == '\r') ++start;
    if (start < text.size() && text[start] == '\n') ++start;
  }
}

void TBookReaderState::SetHits(const TOccurrenceList* list) {
  if (list && list->GetCount() > 0)
    hits_ = CopyOccurrenceList(*list);
  else
    hits_.reset();
}

void TBookReaderState::SetHighlightColors(std::span<const TColor> colors) {
  highlightColors_.clear();
  highlightColors_.reserve(colors.size());
  for (TColor c : colors) highlightColors_.push_back(FormatHighlightColor(c, resolver_));
}

}  // namespace vm
