/*
 * Reads INI text into sections of key and value pairs and answers lookups on them. FromText lets
 * inih walk the lines, but ReadLine first rewrites each one so that inih sees only escaped names
 * and a number standing for the value. The handler turns these back into the real texts and passes
 * them to Add, which stores the entry. The Read methods then search those sections, ignoring ASCII
 * case, and fall back to the caller's default.
 */
#include "common/util/IniFiles.h"

#include <ini.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace vm {

namespace {

// "\r" counts as a blank, so lines ending in CR LF lose it; "\n" need not, as ReadLine has already
// cut there.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// The value as the profile rules read it: trimmed, one pair of matching quotes removed, cut to
// kIniMaxValueLength characters.
std::string ProfileValue(std::string_view raw) {
  std::string_view v = Trim(raw);
  // The length test keeps a single quote character from serving as both opening and closing quote.
  // Blanks inside the quotes survive, since trimming came first.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  // Cut after the quotes are gone, so they do not count towards the limit.
  if (v.size() > kIniMaxValueLength) v = v.substr(0, kIniMaxValueLength);
  return std::string(v);
}

// inih tokenises the file into sections and entries. The system build of inih cuts lines at 200
// bytes, ends values at " ;" comments, splits keys at ":" and joins indented lines to the
// previous value, none of which the profile rules do. So the line reader below hands inih each
// line with its leading blanks removed, the names escaped and the value replaced by a handle
// into `values`; the handler turns the handles back into the raw text.
struct TParseState {
  // The caller's text, not a copy. The views in `values` point into it, so it must outlive the
  // parse.
  std::string_view text;
  std::size_t pos = 0;
  std::vector<std::string_view> values;
  std::string line;  // the line being handed to inih
};

constexpr std::size_t kMaxNameBytes = 150;  // escaped name bytes passed to inih per line

// Writes the characters that mean something to inih as "%" and two hex digits: "a:b" becomes
// "a%3Ab". "%" is escaped too, or UnescapeName could not tell a real one from an escape.
std::string EscapeName(std::string_view name) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    // Tested before each character, so an escape is never cut in half; the result may reach 152
    // bytes.
    if (out.size() >= kMaxNameBytes) break;
    if (c == '%' || c == ':' || c == ';' || c == '=' || c == '[' || c == ']' || c == '#') {
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 15];
      out += kHex[static_cast<unsigned char>(c) & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeName(std::string_view name) {
  // Handles upper-case digits only, which is what EscapeName writes.
  auto hex = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size()) {
      out += static_cast<char>(hex(name[i + 1]) * 16 + hex(name[i + 2]));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

// Reader for inih with the contract of fgets: one line per call, ended by "\n" and a zero byte,
// and null at the end of the text. As the first entry, the line "Name = a ; b" reaches inih as
// "Name=0", while values[0] keeps " a ; b".
char* ReadLine(char* str, int num, void* stream) {
  auto& st = *static_cast<TParseState*>(stream);
  if (st.pos >= st.text.size()) return nullptr;
  std::size_t end = st.text.find('\n', st.pos);
  if (end == std::string_view::npos) end = st.text.size();
  std::string_view raw = st.text.substr(st.pos, end - st.pos);
  // After a last line without "\n" this is one past the size, which the ">=" test above allows
  // for.
  st.pos = end + 1;

  std::string_view line = Trim(raw);
  st.line.clear();
  // Such a line still goes out as an empty one, because returning null would end the parse.
  if (line.empty() || line.front() == ';' || line.front() == '#') {
    // blank or comment: nothing for inih
  } else if (line.front() == '[') {
    std::size_t close = line.find(']');
    // Without a "]" the line is dropped and the section before it stays in force.
    if (close != std::string_view::npos)
      st.line = "[" + EscapeName(Trim(line.substr(1, close - 1))) + "]";
  } else if (std::size_t eq = line.find('='); eq != std::string_view::npos) {
    std::string key = EscapeName(Trim(line.substr(0, eq)));
    if (!key.empty()) {
      // Only the first "=" divides, so "a=b=c" has the value "b=c".
      std::string_view value = raw.substr(raw.find('=') + 1);
      // The handle is the index the value is about to get, so it must be taken before push_back.
      st.line = key + "=" + std::to_string(st.values.size());
      st.values.push_back(value);
    }
  }
  // A line without "=" is no entry under the profile rules.
  std::size_t n = std::min(st.line.size(), static_cast<std::size_t>(num - 2));
  // Two bytes of the buffer stay free for the "\n" and the zero byte.
  st.line.copy(str, n);
  str[n] = '\n';
  str[n + 1] = '\0';
  return str;
}

}  // namespace

// Reads an optional sign, then decimal digits or hex ones after "0x" or "$"; the whole text must
// fit the form. On failure value is left untouched.
bool IniStrToInt(std::string_view text, std::int32_t& value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  }
  // Refuses a bare sign or prefix and a second sign: "-", "0x", "--5".
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  std::uint64_t magnitude = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, magnitude, base);
  if (ec != std::errc() || ptr != end) return false;
  std::int64_t result;
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFull) return false;
    // Hex digits give a 32-bit pattern, so "0xFFFFFFFF" is -1 and "-0xFFFFFFFF" is 1.
    result = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    if (negative) result = -result;
    if (result > INT32_MAX) return false;  // -$80000000
  } else {
    // Lets 2147483648 through for the sake of "-2147483648"; the positive one is refused below.
    if (magnitude > 0x80000000ull) return false;
    result =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (result > INT32_MAX) return false;
  }
  value = static_cast<std::int32_t>(result);
  return true;
}

TIniFile TIniFile::Load(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    throw std::runtime_error("The file \"" + path + "\" cannot be read: it is a folder");
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty object, so lookups return their defaults.
  if (!in) return TIniFile();
  std::string text;
  try {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    throw std::runtime_error("The file \"" + path + "\" cannot be read: " + std::strerror(errno));
  }
  return FromText(text);
}

TIniFile TIniFile::FromText(std::string_view text) {
  // A byte order mark left in place would hide a "[" or a comment sign at the start of the first
  // line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  TIniFile ini;
  TParseState st;
  st.text = text;
  struct TUser {
    TIniFile* ini;
    TParseState* st;
  } user{&ini, &st};
  auto handler = [](void* u, const char* section, const char* name, const char* value) -> int {
    auto& usr = *static_cast<TUser*>(u);
    std::size_t index = std::stoul(value);
    usr.ini->Add(UnescapeName(section), UnescapeName(name), usr.st->values.at(index));
    // inih takes zero from a handler as an error.
    return 1;
  };
  ini_parse_stream(&ReadLine, &st, handler, &user);
  return ini;
}

// A section that appears twice, even in different case, is merged into the first one.
void TIniFile::Add(std::string_view section, std::string_view key, std::string_view rawValue) {
  const TSection* found = FindSection(section);
  TSection* s = const_cast<TSection*>(found);
  if (!s) {
    sections_.push_back(TSection{std::string(section), {}});
    // Taken after push_back, which may move the sections in memory.
    s = &sections_.back();
  }
  for (const TEntry& e : s->Entries)
    if (SameName(e.Key, key)) return;  // the first occurrence wins
  s->Entries.push_back(TEntry{std::string(key), ProfileValue(rawValue)});
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
  for (const TSection& s : sections_)
    if (SameName(s.Name, name)) return &s;
  return nullptr;
}

const TIniFile::TEntry* TIniFile::FindEntry(std::string_view section, std::string_view key) const {
  const TSection* s = FindSection(section);
  if (!s) return nullptr;
  for (const TEntry& e : s->Entries)
    if (SameName(e.Key, key)) return &e;
  return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& def) const {
  const TEntry* e = FindEntry(section, key);
  // A key present with an empty value gives the empty text, not def.
  return e ? e->Value : def;
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t def) const {
  const TEntry* e = FindEntry(section, key);
  std::int32_t value = def;
  // A value that is no valid integer counts as absent and gives def.
  if (e && IniStrToInt(e->Value, value)) return value;
  return def;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  // Any number but 0 is true. A word such as "yes" is no number and gives def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
  return FindEntry(section, key) != nullptr;
}

// Names come in order of first appearance, spelled as they were there. A header without entries is
// not listed, since Add creates a section only to put an entry in it.
std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const TSection& s : sections_) names.push_back(s.Name);
  return names;
}

// An unknown section gives an empty list.
std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  if (const TSection* s = FindSection(section))
    for (const TEntry& e : s->Entries) keys.push_back(e.Key);
  return keys;
}

}  // namespace vm
