// INI files read with the private-profile rules: section and key names match without regard to
// (ASCII) case, a value loses its surrounding blanks and one pair of matching quotes, at most
// 2047 characters of a value are read, and the first occurrence of a key wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// Longest value text read; the rest of a longer value is dropped.
inline constexpr std::size_t kIniMaxValueLength = 2047;

// Parses a profile integer: optional sign, then decimal digits or hexadecimal digits after "0x"
// or "$" ("$1F" -> 31). Hexadecimal takes 32 bits and wraps ("$FFFFFFFF" -> -1). False for
// anything else, blanks and the empty text included; `value` is then unchanged.
bool IniStrToInt(std::string_view text, std::int32_t& value);

// One INI file loaded into memory. Immutable after loading; copyable.
class TIniFile {
 public:
  // An empty file: every read gives its default.
  TIniFile() = default;

  // Loads `path`. A missing or unreadable file reads as an empty one (no error); a folder, or a
  // read that fails part-way, raises std::runtime_error naming the file and what is wrong.
  static TIniFile Load(const std::string& path);
  // Parses INI text held in memory.
  static TIniFile FromText(std::string_view text);

  // The value of `key` in `section`, or `def` when the key is absent. A key present with an
  // empty value gives "".
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& def) const;
  // The value as IniStrToInt reads it; `def` when absent or not an integer.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
  // ReadInteger(section, key, def ? 1 : 0) != 0: "0" is false, any other integer true.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  bool ValueExists(std::string_view section, std::string_view key) const;
  // Section names in file order, spelled as in the first occurrence.
  std::vector<std::string> ReadSections() const;
  // Key names of `section` in file order; empty when the section is absent.
  std::vector<std::string> ReadSection(std::string_view section) const;

 private:
  struct TEntry {
    std::string Key;
    std::string Value;
  };
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
  };
  const TSection* FindSection(std::string_view name) const;
  const TEntry* FindEntry(std::string_view section, std::string_view key) const;
  void Add(std::string_view section, std::string_view key, std::string_view rawValue);

  std::vector<TSection> sections_;
};

}  // namespace vm
