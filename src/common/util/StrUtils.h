// String routines over byte strings. Positions are 1-based like the texts they come from; 0 means
// "none" (not found, no further field). Letter case is ASCII only.
#pragma once

#include <string>
#include <string_view>

namespace vm {

// Deletes every byte of s that is one of chars, in place; returns the new length.
// RemoveChars(s = "a b c", " ") -> 3, s == "abc".
int RemoveChars(std::string& s, std::string_view chars);

// The field of s from position index (1-based) up to the next byte that is one of delimiters.
// index moves past that delimiter, or becomes 0 after the last field; an index below 1 or past
// the end gives "" and index 0. ParseField("a,b", ",", i = 1) -> "a", i == 3.
std::string ParseField(std::string_view s, std::string_view delimiters, int& index);
// As ParseField, but delimiters found at index are skipped first, so empty fields are passed
// over: ParseNonEmptyField(",,a", ",", i = 1) -> "a".
std::string ParseNonEmptyField(std::string_view s, std::string_view delimiters, int& index);

// s with the ASCII letters A-Z in lower case, every other byte kept: AsciiLower("Rev. 1") is
// "rev. 1".
std::string AsciiLower(std::string_view s);

// The value of a hexadecimal digit: HexDigitValue('b') -> 11; -1 for any other character.
int HexDigitValue(char c);

// True when s is not empty and every byte of it is one of chars.
bool IsAllOf(std::string_view s, std::string_view chars);

// 1-based position of the first occurrence of pattern (1..256 bytes) that starts at or after
// position |start| (below 1 counts as 1); 0 when there is none. A negative start ignores ASCII
// letter case. ScanForward("abcabc", "c", 4) -> 6.
int ScanForward(std::string_view text, std::string_view pattern, int start);

// 1-based position of the last occurrence of pattern (1..256 bytes) that ends at or before
// position |start| (past the end counts as the end); "?" in the pattern matches any byte; a
// negative start ignores ASCII letter case. 0 when there is none.
int ScanBackward(std::string_view text, std::string_view pattern, int start);

// Searches startMarker (case-sensitive) from position from (1-based). When it is found and
// endMarker follows it, result is the text between them and from moves past endMarker;
// otherwise result is "" and from becomes 0 (also for from below 1).
void FetchBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                  std::string& result, int& from);

// True when a and b are equal without regard to ASCII letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// "file:///a%20b/" for the folder "/a b/": the address of a local path, every byte outside the
// unreserved set and "/" percent-encoded.
std::string FileURLOfPath(std::string_view path);

}  // namespace vm
