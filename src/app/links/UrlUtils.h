// URL helpers shared by link handling: splitting an address into its parts, recognising book and
// verse links, query entries, URL decoding and handing an address to the system's opener.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/util/UIServices.h"

namespace vm {

// Scheme kinds as the URL splitter numbers them. Only usUnknown, usHttp and usFile change what
// the program does.
enum TUrlScheme : int {
  usUnknown = -1,  // any other scheme, e.g. the private "hvr" links; also no scheme at all
  usFtp = 1,
  usGopher = 2,
  usHttp = 3,
  usHttps = 4,
  usFile = 5,
  usNews = 6,
  usMailto = 7,
};

// The parts of an address. Parts that an address does not have are empty.
struct TUrlParts {
  int Kind = usUnknown;
  std::string Scheme;  // as written: "hvr", "HTTP"
  std::string Host;    // without user, password and port: "www.example.org"
  std::string Path;    // from the first "/" after the host up to the query: "/a/verse.asp"
  std::string Extra;   // the query with its "?" and the fragment with its "#": "?ref=x#top"
  friend bool operator==(const TUrlParts&, const TUrlParts&) = default;
};

// Splits url. "http://u@h:80/p/q.htm?a=1#f" -> {3, "http", "h", "/p/q.htm", "?a=1#f"}.
// An address without a scheme ("verse.asp?ref=x") has kind -1, no host, and path and extra.
// For file addresses the path is URL-decoded ("file:///a%20b" -> "/a b"); a Windows drive path
// loses its leading "/" ("file:///C:/x" -> "C:/x").
TUrlParts CrackUrl(std::string_view url);

// True when the last segment of the path is "book.asp" or "verse.asp" (any case), any host.
bool IsBookLink(std::string_view url);

// Appends the entries of a query ("?a=1&b=2#f") to list, URL-decoded, empty pieces skipped.
// The fragment is dropped unless the query holds a "TocPath" entry (any case), whose value it
// is part of. Raises EUrlDecodeError like UrlDecode.
void ParseQuery(std::string_view extra, std::vector<std::string>& list);

// Looks up name (any case) among "name=value" entries: true and value of the first entry with
// that name; false when none. Entries without "=" have no name and are never found.
bool FindQueryValue(const std::vector<std::string>& list, std::string_view name,
                    std::string& value);
// The value of FindQueryValue, "" when absent.
std::string QueryValue(const std::vector<std::string>& list, std::string_view name);

// Raised by UrlDecode for a broken escape.
class EUrlDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "+" -> blank, "%%" -> "%", "%2C" -> ",". Positions in errors are 1-based:
// "Error decoding URL style (%XX) encoded string at position 3" for a "%" with fewer than two
// characters after it, "Invalid URL encoded character (%G1) at position 3" for non-hex digits.
std::string UrlDecode(std::string_view text);
// %XX escapes decoded where they are escapes, every other byte kept as it is (a stray "%", a "+"):
// DecodePercentEscapes("b%20c%zz") -> "b c%zz". For addresses the program made itself.
std::string DecodePercentEscapes(std::string_view text);

// The file a document's address names ("file:///a/b%20c.html#x" -> "/a/b c.html"); an escape
// that is none stays as it is.
std::string FileOfUrl(std::string url);

// True when CrackUrl(url) has a host.
bool HasHost(std::string_view url);

// Hands an address with a host to the system's opener ("xdg-open"), started without a shell
// with the address as its one argument. False (nothing done) without a host; otherwise true,
// a failure to start the opener being reported through ui.ShowError.
bool OpenExternal(std::string_view url, IUIServices& ui);
// The same with another opener program (a name looked up in PATH, or a path).
bool OpenExternal(std::string_view url, IUIServices& ui, const std::string& opener);

}  // namespace vm
