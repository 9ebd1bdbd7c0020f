#include "vellumark/PlainText.h"

#include "common/bookfiles/ParseUtils.h"
#include "common/util/Encodings.h"

namespace vm::cli {

namespace {

// The number a verse-number element carries (<span class="versenum" data-n="16">), or "".
std::string_view VerseNumberOf(std::string_view tag) {
  if (tag.find("class=\"versenum\"") == std::string_view::npos) return {};
  std::size_t at = tag.find("data-n=\"");
  if (at == std::string_view::npos) return {};
  at += 8;
  std::size_t end = tag.find('"', at);
  return end == std::string_view::npos ? std::string_view() : tag.substr(at, end - at);
}

// The name of an opening or closing tag ("a", "/a", "span").
std::string_view TagName(std::string_view tag) {
  std::size_t end = 1;
  while (end < tag.size() && tag[end] != ' ' && tag[end] != '>' && tag[end] != '\t') ++end;
  // The slash of a closing tag stays in the name, which is how the note scan tells "/a" from "a".
  return tag.substr(1, end - 1);
}

}  // namespace

std::string PlainText(std::string_view html, bool utf8, TPlainTextOptions options) {
  std::string converted;
  if (!utf8) converted = Windows1252ToUtf8(html);
  const std::string_view text = utf8 ? html : std::string_view(converted);
  std::string out;
  out.reserve(text.size());
  const char* p = text.data();
  const char* end = p + text.size();
  std::string note;  // the name of the open note marker's tag, "" outside one
  while (p < end) {
    if (*p == '<') {
      const char* start = p;
      while (p < end && *p != '>') ++p;
      if (p < end) ++p;
      const std::string_view tag(start, p - start);
      if (!note.empty()) {
        if (TagName(tag) == "/" + note) note.clear();
        continue;
      }
      if (!options.NoteMarkers && tag.find("class=\"fn\"") != std::string_view::npos &&
          !tag.ends_with("/>")) {
        note = TagName(tag);
        continue;
      }
      std::string_view number = VerseNumberOf(tag);
      if (options.VerseNumbers && !number.empty()) {
        out += number;
        out += ' ';
      }
    } else if (!note.empty()) {
      ++p;
    } else if (*p == '&') {
      AppendDecodedEntity(text, p, out);
    } else {
      // A run of text up to the next tag or entity.
      const char* stop = p + 1;
      while (stop < end && *stop != '<' && *stop != '&') ++stop;
      out.append(p, stop);
      p = stop;
    }
  }
  return out;
}

}  // namespace vm::cli
