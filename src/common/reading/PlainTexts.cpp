#include "common/reading/PlainTexts.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include "common/bookfiles/ParseUtils.h"
#include "common/util/Encodings.h"
#include "common/util/StrUtils.h"

namespace vm {

namespace {

constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kPlain = "\x1b[0m";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of attribute name in a tag's text ("<span class=\"x\" ...>"), or "".
std::string_view Attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = 0; (at = tag.find(name, at)) != std::string_view::npos; at += name.size()) {
    if (at == 0 || !IsBlank(tag[at - 1])) continue;
    std::size_t p = at + name.size();
    if (p >= tag.size() || tag[p] != '=') continue;
    ++p;
    if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
      std::size_t end = tag.find(tag[p], p + 1);
      return end == std::string_view::npos ? tag.substr(p + 1) : tag.substr(p + 1, end - p - 1);
    }
    std::size_t end = p;
    while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>') ++end;
    return tag.substr(p, end - p);
  }
  return {};
}

// Whether the class list holds word.
bool HasClass(std::string_view classes, std::string_view word) {
  for (std::size_t at = 0; at < classes.size();) {
    while (at < classes.size() && IsBlank(classes[at])) ++at;
    std::size_t end = at;
    while (end < classes.size() && !IsBlank(classes[end])) ++end;
    if (classes.substr(at, end - at) == word) return true;
    at = end;
  }
  return false;
}

// Appends text to out with entities decoded; with collapse, blank runs (also one that goes on
// from the end of out) become one blank.
void AppendDecoded(std::string_view text, bool collapse, std::string& out) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // Ordinary bytes are copied in runs.
    // Bytes that end a run: "&" and, when blanks collapse, TAB, LF, CR and a blank that is not
    // a single blank after a word.
    static constexpr auto kStop = [] {
      std::array<std::uint8_t, 256> table{};
      table['&'] = 1;
      table['\t'] = table['\n'] = table['\r'] = 2;
      table[' '] = 3;
      return table;
    }();
    const char* q = p;
    for (; q < end; ++q) {
      std::uint8_t stop = kStop[static_cast<unsigned char>(*q)];
      if (stop == 0 || (stop >= 2 && !collapse)) continue;
      if (stop == 3 && q > p && q[-1] != ' ' && !(q + 1 < end && IsBlank(q[1]))) continue;
      break;
    }
    if (q > p) {
      out.append(p, q - p);
      p = q;
      continue;
    }
    if (*p == '&') {
      AppendDecodedEntity(text, p, out);
    } else if (collapse && IsBlank(*p)) {
      if (out.empty() || out.back() != ' ') out += ' ';
      ++p;
    } else {
      out += *p++;
    }
  }
}

std::string DecodeText(std::string_view text, bool collapse) {
  std::string out;
  AppendDecoded(text, collapse, out);
  return out;
}

// The reference a cross-reference link names: its ref= value, "+" and %XX decoded.
std::string LinkReference(std::string_view href) {
  std::size_t at = 0;
  for (; at + 4 <= href.size(); ++at)
    if (EqualsNoCase(href.substr(at, 4), "ref=")) break;
  if (at + 4 > href.size()) return DecodeText(href, false);
  std::string_view value = href.substr(at + 4);
  value = value.substr(0, value.find('&'));
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < value.size() &&
               std::isxdigit(static_cast<unsigned char>(value[i + 1])) &&
               std::isxdigit(static_cast<unsigned char>(value[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(value.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return DecodeText(out, false);
}

enum TElementRole : std::uint8_t { erNone, erSkip, erRed, erHeading, erCrossRefs };

struct TElement {
  std::string Name;
  TElementRole Role = erNone;
};

class TPieceReader {
 public:
  explicit TPieceReader(std::vector<TPlainPiece>& pieces) : pieces_(pieces) {}

  void Read(std::string_view html) {
    // The compiler writes each Strong's number as this element with text only: passed over
    // whole, without the element stack.
    static constexpr std::string_view kStrongs = "<span class=\"esstrongs\">";
    static constexpr std::string_view kSpanEnd = "</span>";
    std::size_t run = 0;
    for (std::size_t i = 0; i < html.size();) {
      const void* lt = std::memchr(html.data() + i, '<', html.size() - i);
      if (!lt) break;
      i = static_cast<const char*>(lt) - html.data();
      Text(html.substr(run, i - run));
      if (i + kStrongs.size() <= html.size() && html[i + 13] == 'e' &&
          std::memcmp(html.data() + i, kStrongs.data(), kStrongs.size()) == 0) {
        std::size_t content = i + kStrongs.size();
        std::size_t end = html.find('<', content);
        if (end != std::string_view::npos && html.compare(end, kSpanEnd.size(), kSpanEnd) == 0) {
          i = run = end + kSpanEnd.size();
          continue;
        }
      }
      std::size_t close = html.find('>', i);
      std::string_view tag =
          html.substr(i, close == std::string_view::npos ? html.npos : close - i + 1);
      i = close == std::string_view::npos ? html.size() : close + 1;
      run = i;
      Tag(tag);
    }
    Text(html.substr(run));
    FlushText();
    if (heading_) EndHeading();
  }

 private:
  void Text(std::string_view text) {
    if (text.empty() || skip_ > 0) return;
    if (heading_) {
      AppendDecoded(text, true, headingText_);
      return;
    }
    bool red = red_ > 0;
    if (!text_.empty() && red != textRed_) FlushText();
    textRed_ = red;
    AppendDecoded(text, true, text_);
  }

  void FlushText() {
    if (!text_.empty()) pieces_.push_back({ppText, std::move(text_), textRed_});
    text_.clear();
  }

  void Add(TPlainPieceKind kind, std::string text = {}) {
    FlushText();
    pieces_.push_back({kind, std::move(text), false});
  }

  void EndHeading() {
    heading_ = false;
    std::string text = std::move(headingText_);  // decoded, blanks collapsed
    headingText_.clear();
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos) return;
    Add(ppHeading, text.substr(b, text.find_last_not_of(' ') - b + 1));
  }

  void Tag(std::string_view tag) {
    if (tag.size() < 3 || tag[1] == '!' || tag[1] == '?') return;
    const bool closing = tag[1] == '/';
    std::size_t at = closing ? 2 : 1;
    std::size_t end = at;
    while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>' && tag[end] != '/') ++end;
    std::string& name = name_;
    name.assign(tag.substr(at, end - at));
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (closing) {
      Close(name);
      return;
    }
    if (name == "br") {
      if (skip_ == 0 && !heading_) Add(ppLine);
      return;
    }
    if (name == "img" || name == "hr" || name == "meta" || name == "link" || name == "input" ||
        name == "wbr" || tag[tag.size() - 2] == '/')
      return;
    // The class list, where the compiler writes it (first) without a search.
    std::string_view classes;
    if (tag.compare(end, 8, " class=\"") == 0) {
      std::size_t close = tag.find('"', end + 8);
      classes = tag.substr(end + 8, close == std::string_view::npos ? tag.npos : close - end - 8);
    } else {
      classes = Attribute(tag, "class");
    }
    TElementRole role = erNone;
    const bool inside = skip_ > 0 || heading_;
    if (name == "span" && HasClass(classes, "esstrongs")) {
      role = erSkip;
    } else if (name == "span" && HasClass(classes, "xref")) {
      role = erCrossRefs;
    } else if (name == "a" && crossRefs_ > 0) {
      if (skip_ == crossRefs_ && !heading_) Add(ppCrossRef, LinkReference(Attribute(tag, "href")));
      role = erSkip;
    } else if (name == "a" && HasClass(classes, "fn")) {
      if (!inside) Add(ppNote, DecodeText(Attribute(tag, "title"), true));
      role = erSkip;
    } else if (name == "span" && HasClass(classes, "versenum")) {
      if (!inside) Add(ppVerse, std::string(Attribute(tag, "data-n")));
      role = erSkip;
    } else if (name == "span" && HasClass(classes, "pb")) {
      if (!inside) Add(ppParagraph);
    } else if (name == "span" && HasClass(classes, "line")) {
      if (!inside) Add(ppLine);
    } else if (name == "span" && HasClass(classes, "JesusWords")) {
      role = erRed;
    } else if ((name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') ||
               (name == "div" && (HasClass(classes, "heading") || HasClass(classes, "speaker")))) {
      if (!inside) {
        FlushText();
        heading_ = true;
        role = erHeading;
      }
    } else if (name == "p" || name == "div") {
      if (!inside) Add(ppParagraph);
    } else if (name == "script" || name == "style" || name == "title") {
      role = erSkip;
    }
    if (role == erSkip || role == erCrossRefs) ++skip_;
    if (role == erCrossRefs) crossRefs_ = skip_;
    if (role == erRed) ++red_;
    stack_.push_back({name, role});
  }

  void Close(const std::string& name) {
    for (std::size_t k = stack_.size(); k-- > 0;) {
      if (stack_[k].Name != name) continue;
      while (stack_.size() > k) {
        TElementRole role = stack_.back().Role;
        if (role == erSkip || role == erCrossRefs) --skip_;
        if (role == erCrossRefs) crossRefs_ = 0;
        if (role == erRed) --red_;
        if (role == erHeading) EndHeading();
        stack_.pop_back();
      }
      return;
    }
  }

  std::vector<TPlainPiece>& pieces_;
  std::vector<TElement> stack_;
  int skip_ = 0, red_ = 0, crossRefs_ = 0;
  bool heading_ = false;
  std::string headingText_;
  std::string text_;
  bool textRed_ = false;
  std::string name_;  // the tag name being read, lower-cased
};

// Characters of text as a terminal shows them: UTF-8 lead bytes, colour escapes not counted.
std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      while (i < text.size() && text[i] != 'm') ++i;
      continue;
    }
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++width;
  }
  return width;
}

}  // namespace

void AppendPlainPieces(std::string_view html, bool utf8, std::vector<TPlainPiece>& pieces) {
  if (utf8) {
    TPieceReader(pieces).Read(html);
  } else {
    std::string converted = Windows1252ToUtf8(html);
    TPieceReader(pieces).Read(converted);
  }
}

void TPlainWriter::Heading(std::string_view text) {
  EndLine();
  if (wrote_) out_ += '\n';
  WriteLine(text, 0);
  paragraphBreak_ = false;
  paragraphOpen_ = false;
}

void TPlainWriter::Verse(int number, const std::vector<TPlainPiece>& pieces) {
  bool started = false;
  auto start = [&] {
    if (started) return;
    started = true;
    if (!layout_.Paragraphs) EndLine();
    if (number <= 0) return;
    std::string n = std::to_string(number);
    if (!layout_.Paragraphs) indent_ = n.size() + 1;
    Append(" " + n + " ", false);
  };
  for (const TPlainPiece& piece : pieces) {
    switch (piece.Kind) {
      case ppText:
        // Blanks between marks do not start the verse.
        if (piece.Text.find_first_not_of(' ') != std::string::npos) start();
        Append(piece.Text, piece.Red);
        break;
      case ppVerse:
        start();
        break;
      case ppHeading:
        if (layout_.Paragraphs) EndParagraph();
        EndLine();
        WriteLine(piece.Text, 0);
        break;
      case ppParagraph:
        if (layout_.Paragraphs)
          EndParagraph();
        else if (started)
          Append(" ", false);
        break;
      case ppLine:
        if (layout_.Paragraphs)
          EndLine();
        else if (started)
          Append(" ", false);
        break;
      case ppNote:
      case ppCrossRef:
        if (layout_.Notes) notes_.push_back((piece.Kind == ppNote ? "  * " : "  + ") + piece.Text);
        break;
    }
  }
  start();
  if (!layout_.Paragraphs) EndLine();
}

void TPlainWriter::Finish() { EndLine(); }

void TPlainWriter::Append(std::string_view text, bool red) {
  if (text.empty()) return;
  bool blankFirst = text.front() == ' ';
  std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) {
    pendingBlank_ = !line_.empty();
    return;
  }
  std::size_t e = text.find_last_not_of(' ');
  const bool blank = (blankFirst || pendingBlank_) && !line_.empty();
  pendingBlank_ = e + 1 < text.size();
  if (line_.empty() && paragraphBreak_) {
    out_ += '\n';
    paragraphBreak_ = false;
  }
  // The blank between two words goes outside the red words.
  red = red && layout_.Color;
  if (red != lineRed_ && !red) line_ += kPlain;
  if (blank) line_ += ' ';
  if (red != lineRed_ && red) line_ += kRed;
  lineRed_ = red;
  line_.append(text.substr(b, e - b + 1));
  paragraphOpen_ = true;
}

void TPlainWriter::EndLine() {
  pendingBlank_ = false;
  if (!line_.empty()) {
    if (lineRed_) line_ += kPlain;
    lineRed_ = false;
    WriteLine(line_, indent_);
    line_.clear();
  }
  indent_ = 0;
  for (const std::string& note : notes_) WriteLine(note, 4);
  notes_.clear();
}

void TPlainWriter::EndParagraph() {
  EndLine();
  if (paragraphOpen_) paragraphBreak_ = true;
  paragraphOpen_ = false;
}

void TPlainWriter::WriteLine(std::string_view line, std::size_t indent) {
  wrote_ = true;
  if (layout_.Width <= 0 || DisplayWidth(line) <= static_cast<std::size_t>(layout_.Width)) {
    out_.append(line);
    out_ += '\n';
    return;
  }
  const std::size_t width = static_cast<std::size_t>(layout_.Width);
  if (indent * 2 > width) indent = 0;
  std::size_t column = 0;
  for (std::size_t at = 0; at < line.size();) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    std::string_view word = line.substr(at, end - at);
    std::size_t w = DisplayWidth(word);
    if (column > indent && column + 1 + w > width) {
      out_ += '\n';
      out_.append(indent, ' ');
      column = indent;
    } else if (column > 0) {
      out_ += ' ';
      ++column;
    }
    out_.append(word);
    column += w;
    at = end + 1;
  }
  out_ += '\n';
}

}  // namespace vm
