/*
 * Builds the anchor tags and escaped text of HTML pages, and steps over blanks and markup to the
 * next visible character. The string-returning anchor functions run the Append ones on a small
 * buffer, so both forms give the same bytes. Both overloads of SkipToVisibleText share one
 * scanner, which an end pointer bounds or not. No state is kept between calls.
 */
#include "common/util/HtmlText.h"

namespace vm {

std::string PositionAnchorName(std::int32_t position) { return "es" + std::to_string(position); }

std::string PositionAnchor(std::int32_t position) {
  // 48 bytes hold the longest result without growing: 27 bytes of markup and up to 11 for the
  // number.
  TFastAppendString out(48);
  AppendPositionAnchor(out, position);
  return out.GetText();
}

void AppendPositionAnchor(TFastAppendString& out, std::int32_t position) {
  // The id must stay the same text as PositionAnchorName, which builds it separately; a link to
  // that name finds its target only while both agree.
  out.Append("<a name=\"essm\" id=\"es");
  out.AppendInt(position);
  out.Append("\"></a>");
}

std::string HitAnchorName(std::int32_t position, std::int32_t wordIndex) {
  return std::to_string(position) + "x" + std::to_string(wordIndex);
}

std::string HitAnchor(std::int32_t position, std::int32_t wordIndex) {
  TFastAppendString out(48);
  AppendHitAnchor(out, position, wordIndex);
  return out.GetText();
}

void AppendHitAnchor(TFastAppendString& out, std::int32_t position, std::int32_t wordIndex) {
  out.Append("<a id=essa name=");
  out.AppendInt(position);
  out.Append('x');
  out.AppendInt(wordIndex);
  out.Append("></a>");
}

namespace {

// end == nullptr: the text ends at its zero byte only.
inline bool AtEnd(const char* q, const char* end) { return q == end || *q == '\0'; }

// Text that ends inside the entity is no match, so "&nbs" at the end counts as a lone "&".
bool StartsWithNbsp(const char* q, const char* end) {
  static constexpr char kNbsp[] = "&nbsp;";
  for (const char* n = kNbsp; *n != '\0'; ++n, ++q) {
    if (AtEnd(q, end)) return false;
    char c = *q;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *n) return false;
  }
  return true;
}

// Works on the copy q and writes p back at every exit. For "<br> Hi" p ends on the "H".
bool Skip(const char*& p, const char* end) {
  const char* q = p;
  for (;;) {
    if (AtEnd(q, end)) break;
    char c = *q;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++q;
    } else if (c == '<') {
      while (!AtEnd(q, end) && *q != '>') ++q;
      // A tag that is never closed swallows the rest of the text, and the result is false.
      if (AtEnd(q, end)) break;
      ++q;
    } else if (c == '&') {
      if (StartsWithNbsp(q, end)) {
        p = q;
        return true;
      }
      ++q;
    } else {
      p = q;
      return true;
    }
  }
  p = q;
  return false;
}

}  // namespace

bool SkipToVisibleText(const char*& p, const char* end) {
  // A null end must be refused here: Skip would take it as "no bound" and read on to a zero byte.
  if (p == nullptr || end == nullptr || p >= end) return false;
  return Skip(p, end);
}

bool SkipToVisibleText(const char*& p) {
  if (p == nullptr) return false;
  return Skip(p, nullptr);
}

void AppendHtmlEscaped(std::string& out, char c, THtmlEscapeMode mode) {
  switch (c) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      if (mode == heAttribute) {
        out += "&quot;";
        return;
      }
      break;
    case '\'':
      if (mode == heAttribute) {
        out += "&#39;";
        return;
      }
      break;
    default:
      break;
  }
  out += c;
}

void AppendHtmlEscaped(std::string& out, std::string_view text, THtmlEscapeMode mode) {
  out.reserve(out.size() + text.size());
  for (char c : text) AppendHtmlEscaped(out, c, mode);
}

std::string HtmlEscape(std::string_view text, THtmlEscapeMode mode) {
  std::string out;
  AppendHtmlEscaped(out, text, mode);
  return out;
}

}  // namespace vm
