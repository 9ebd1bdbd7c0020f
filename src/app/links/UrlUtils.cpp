/*
 * Takes addresses apart, decodes queries and file paths, and starts an opener program for
 * addresses that have a host. CrackUrl is the centre: it peels scheme, authority and path off the
 * front of a shrinking view, and IsBookLink, HasHost and, through it, OpenExternal judge an
 * address by the parts it returns. ParseQuery turns an Extra text into a list, which
 * FindQueryValue and QueryValue then search. UrlDecode raises on a broken escape, while
 * DecodePercentEscapes, used by FileOfUrl, lets it through. The functions keep no state between
 * calls.
 */
#include "app/links/UrlUtils.h"

#include <cstring>

#include "common/util/Processes.h"
#include "common/util/StrUtils.h"

namespace vm {

namespace {

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 characters compare exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
    if (EqualsIgnoreCase(text.substr(i, word.size()), word)) return true;
  return false;
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whole names are compared, so "https" is not taken for "http" although that entry comes first.
int SchemeKind(std::string_view scheme) {
  static constexpr struct {
    std::string_view name;
    int kind;
  } kSchemes[] = {{"ftp", usFtp},   {"gopher", usGopher}, {"http", usHttp},    {"https", usHttps},
                  {"file", usFile}, {"news", usNews},     {"mailto", usMailto}};
  for (const auto& s : kSchemes)
    if (EqualsIgnoreCase(scheme, s.name)) return s.kind;
  return usUnknown;
}

// Length of a leading "scheme:" (without the colon), 0 when the text has none.
std::size_t SchemeLength(std::string_view url) {
  if (url.empty() || !IsAlpha(url[0])) return 0;
  std::size_t i = 1;
  while (i < url.size() &&
         (IsAlpha(url[i]) || IsDigit(url[i]) || url[i] == '+' || url[i] == '-' || url[i] == '.'))
    ++i;
  // The scan must stop on a colon: "verse.asp?ref=x:1" stops at "?" and so has no scheme.
  return (i < url.size() && url[i] == ':') ? i : 0;
}

// Splits "path?query#fragment" at the first "?" or "#".
void SplitPathAndExtra(std::string_view rest, TUrlParts& parts) {
  // Whichever mark comes first ends the path; a "?" after a "#" is just part of the fragment.
  std::size_t at = rest.find_first_of("?#");
  if (at == std::string_view::npos) at = rest.size();
  parts.Path.assign(rest.substr(0, at));
  parts.Extra.assign(rest.substr(at));
}

// The host of an authority "user:password@host:port".
std::string_view HostOfAuthority(std::string_view authority) {
  // The last "@" counts, so "u:p@x@h:80" still leaves "h:80" and then "h".
  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An IPv6 address holds colons itself, so it is cut at its bracket, which stays in the result,
  // and not at the first colon.
  if (!authority.empty() && authority[0] == '[') {  // "[::1]:8080"
    std::size_t close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

// File paths: "/C:/x" is a Windows drive path and loses its "/"; Linux paths stay absolute.
std::string FilePath(std::string_view path) {
  if (path.size() >= 3 && path[0] == '/' && IsAlpha(path[1]) && (path[2] == ':' || path[2] == '|'))
    path.remove_prefix(1);
  try {
    return UrlDecode(path);
  } catch (const EUrlDecodeError&) {
    return std::string(path);  // a stray "%" in a file name: keep the path as written
  }
}

}  // namespace

TUrlParts CrackUrl(std::string_view url) {
  TUrlParts parts;
  if (url.empty()) return parts;
  std::size_t schemeLength = SchemeLength(url);
  std::string_view rest = url;
  if (schemeLength > 0) {
    parts.Scheme.assign(url.substr(0, schemeLength));
    parts.Kind = SchemeKind(parts.Scheme);
    rest = url.substr(schemeLength + 1);
  }
  // Without "//" there is no authority: "mailto:a@b" keeps an empty Host and gets the Path "a@b".
  if (schemeLength > 0 && rest.substr(0, 2) == "//") {
    rest.remove_prefix(2);
    std::size_t end = rest.find_first_of("/?#");
    if (end == std::string_view::npos) end = rest.size();
    parts.Host.assign(HostOfAuthority(rest.substr(0, end)));
    rest.remove_prefix(end);
  }
  SplitPathAndExtra(rest, parts);
  // Decoding comes after the split, so "%3F" or "%23" in a file name becomes part of the path and
  // does not start a query or fragment.
  if (parts.Kind == usFile) parts.Path = FilePath(parts.Path);
  return parts;
}

bool IsBookLink(std::string_view url) {
  // Must stay a named local: segment is a view into it.
  std::string path = CrackUrl(url).Path;
  std::string_view segment = path;
  std::size_t slash = segment.rfind('/');
  if (slash != std::string_view::npos) segment.remove_prefix(slash + 1);
  return EqualsIgnoreCase(segment, "book.asp") || EqualsIgnoreCase(segment, "verse.asp");
}

void ParseQuery(std::string_view extra, std::vector<std::string>& list) {
  // With "?TocPath=a#b&x=1" the "#" is kept, giving "TocPath=a#b" and "x=1".
  if (!ContainsIgnoreCase(extra, "TocPath")) extra = extra.substr(0, extra.find('#'));
  if (!extra.empty() && extra[0] == '?') extra.remove_prefix(1);
  while (!extra.empty()) {
    std::size_t amp = extra.find('&');
    std::string_view piece = extra.substr(0, amp);
    // Pieces are decoded only after the split, so "%26" in a value does not separate entries. If
    // decoding raises, the entries already appended stay in list.
    if (!piece.empty()) list.push_back(UrlDecode(piece));
    if (amp == std::string_view::npos) break;
    extra.remove_prefix(amp + 1);
  }
}

bool FindQueryValue(const std::vector<std::string>& list, std::string_view name,
                    std::string& value) {
  for (const std::string& entry : list) {
    // Only the first "=" separates, so "ref=a=b" gives the value "a=b".
    std::size_t eq = entry.find('=');
    if (eq != std::string::npos && EqualsIgnoreCase(std::string_view(entry).substr(0, eq), name)) {
      value = entry.substr(eq + 1);
      return true;
    }
  }
  return false;
}

std::string QueryValue(const std::vector<std::string>& list, std::string_view name) {
  std::string value;
  // The result can be ignored because value is left untouched, and so empty, when the name is
  // absent.
  FindQueryValue(list, name, value);
  return value;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else if (i + 1 < text.size() && text[i + 1] == '%') {
      // Tested before the length check, so "%%" at the very end of the text is accepted too;
      // "%%41" gives "%41".
      out += '%';
      ++i;
    } else if (i + 2 >= text.size()) {
      throw EUrlDecodeError("Error decoding URL style (%XX) encoded string at position " +
                            std::to_string(i + 1));
    } else {
      int hi = HexDigitValue(text[i + 1]);
      int lo = HexDigitValue(text[i + 2]);
      if (hi < 0 || lo < 0)
        throw EUrlDecodeError("Invalid URL encoded character (" + std::string(text.substr(i, 3)) +
                              ") at position " + std::to_string(i + 1));
      // For "%2C" this is 2 * 16 + 12 = 44, a comma. Each escape yields one byte, so a UTF-8
      // character written as several escapes is put together byte by byte.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
  }
  return out;
}

std::string DecodePercentEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A high of -1 also covers a "%" too near the end, which keeps the read of text[i + 2] below
    // within bounds. "%%" has no meaning of its own here: "%%41" gives "%A", unlike in UrlDecode.
    const int high = text[i] == '%' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
    if (low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool HasHost(std::string_view url) { return !CrackUrl(url).Host.empty(); }

bool OpenExternal(std::string_view url, IUIServices& ui) {
  return OpenExternal(url, ui, "xdg-open");
}

bool OpenExternal(std::string_view url, IUIServices& ui, const std::string& opener) {
  // The host test also turns away addresses such as "mailto:a@b" before a process is started.
  if (!HasHost(url)) return false;
  std::string address(url);
  int error = 0;
  if (!SpawnDetached({opener, address}, &error))
    ui.ShowError("Could not open " + address + ": " + std::strerror(error));
  return true;
}

std::string FileOfUrl(std::string url) {
  // The fragment is cut before decoding, so a "%23" in the file name survives as "#".
  url = url.substr(0, url.find('#'));
  if (url.starts_with("file://")) url = url.substr(7);
  return DecodePercentEscapes(url);
}

}  // namespace vm
