// Values crossing the script bridge of the web view adapter: JSON texts the page script returns
// and arguments the adapter writes into script calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// A parsed JSON value. Objects are not used by the page script and are refused.
struct TScriptValue {
  enum TKind { svNull, svBool, svNumber, svString, svArray };
  TKind Kind = svNull;
  bool Bool = false;
  double Number = 0;
  std::string String;  // UTF-8
  std::vector<TScriptValue> Items;

  // The number truncated towards zero and held to the int range; 0 for anything but a number
  // and for NaN.
  int Int() const;
};

// The deepest nesting of arrays ParseScriptValue accepts.
inline constexpr int kMaxScriptValueDepth = 64;

// Parses one JSON value (null, true, false, numbers, strings, arrays) filling the whole text,
// with nlohmann-json. Throws EBrowserError on malformed input (bytes that are not UTF-8 and
// escapes of lone surrogates among it), on objects and on arrays nested deeper than
// kMaxScriptValueDepth.
TScriptValue ParseScriptValue(std::string_view json);

// A page event as the page script posts it: [token, handler, kind, element, key code].
struct TPageMessage {
  std::string Token;
  int Handler = 0;
  int Kind = 0;  // 0..4 (the page event kinds), held to that range
  int Element = 0;
  int KeyCode = 0;
};
// The longest text a page may post as a message; a message is a few dozen bytes.
inline constexpr std::size_t kMaxPageMessageSize = 1024;

// Reads one posted message; false for anything that is not a five-item array (a page may post
// any text) and for any text longer than kMaxPageMessageSize.
bool ParsePageMessage(std::string_view text, TPageMessage& message);

// `text` as a JSON string literal, quotes included; usable as a JavaScript expression. Bytes that
// are not valid UTF-8 become U+FFFD. QuoteScriptString("a\"b") -> "\"a\\\"b\"".
std::string QuoteScriptString(std::string_view text);

// A JSON array text of the arguments, for a script call: ScriptArgs(3, "x") -> [3,"x"].
inline std::string ScriptArg(int value) { return std::to_string(value); }
inline std::string ScriptArg(std::string_view value) { return QuoteScriptString(value); }
inline std::string ScriptArg(const std::string& value) { return QuoteScriptString(value); }
inline std::string ScriptArg(const char* value) { return QuoteScriptString(value); }
// A JSON text written as it is (an array of numbers the caller formatted).
struct TScriptJson {
  std::string Text;
};
inline std::string ScriptArg(const TScriptJson& value) { return value.Text; }

template <typename... T>
std::string ScriptArgs(const T&... values) {
  std::string out = "[";
  ((out += ScriptArg(values), out += ','), ...);
  if (out.size() > 1) out.pop_back();
  return out + "]";
}

}  // namespace vm
