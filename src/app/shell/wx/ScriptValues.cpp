/*
 * Turns JSON text into TScriptValue trees, reads page messages out of them and quotes text as
 * script string literals. ParseScriptValue drives a TValueBuilder through the parser's events; the
 * builder keeps the first error, and Result throws it as EBrowserError once parsing has stopped.
 * ParsePageMessage uses the same parse but answers false in place of that exception.
 */
#include "app/shell/wx/ScriptValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/Browser.h"
#include "common/util/Unicode.h"

namespace vm {

namespace {

void AppendUtf8(std::string& out, char32_t cp) { out += Utf32ToUtf8(std::u32string_view(&cp, 1)); }

// Builds a TScriptValue from nlohmann-json's SAX events: arrays no deeper than
// kMaxScriptValueDepth, objects refused. Each handler returns false to stop the parse.
class TValueBuilder {
 public:
  using json = nlohmann::json;

  bool null() { return Put(TScriptValue{}); }
  bool boolean(bool value) {
    TScriptValue v;
    v.Kind = TScriptValue::svBool;
    v.Bool = value;
    return Put(std::move(v));
  }
  // Every number is kept as a double, so integers beyond 2^53 may be rounded: 9007199254740993
  // becomes 9007199254740992.
  bool number_integer(json::number_integer_t value) { return Number(static_cast<double>(value)); }
  bool number_unsigned(json::number_unsigned_t value) { return Number(static_cast<double>(value)); }
  bool number_float(json::number_float_t value, const json::string_t&) { return Number(value); }
  bool string(json::string_t& value) {
    TScriptValue v;
    v.Kind = TScriptValue::svString;
    v.String = std::move(value);
    return Put(std::move(v));
  }
  bool binary(json::binary_t&) { return Refuse("binary value"); }
  // Refusing here ends the parse, so key and end_object are there only because the SAX interface
  // requires them.
  bool start_object(std::size_t) { return Refuse("object"); }
  bool key(json::string_t&) { return Refuse("object"); }
  bool end_object() { return Refuse("object"); }
  bool start_array(std::size_t) {
    // Counts the arrays already open before adding one: with a limit of 2, the third bracket of
    // "[[[" is refused.
    if (open_.size() >= static_cast<std::size_t>(kMaxScriptValueDepth))
      return Refuse("arrays nested too deeply");
    TScriptValue v;
    v.Kind = TScriptValue::svArray;
    open_.push_back(std::move(v));
    return true;
  }
  // The array is taken off the stack before Put, so that it lands in its parent. In "[1,[2]]" the
  // inner array joins the outer one's items, then the outer one finds the stack empty and becomes
  // the result.
  bool end_array() {
    TScriptValue v = std::move(open_.back());
    open_.pop_back();
    return Put(std::move(v));
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    return Refuse(error.what());
  }

  TScriptValue Result() {
    // Both tests count: "1 2" sets done_ with its first value and only then fails. The result is
    // moved out, so call this once.
    if (!error_.empty() || !done_) Fail(error_.empty() ? "no value" : error_);
    return std::move(result_);
  }

 private:
  bool Number(double value) {
    TScriptValue v;
    v.Kind = TScriptValue::svNumber;
    v.Number = value;
    return Put(std::move(v));
  }
  bool Put(TScriptValue v) {
    if (open_.empty()) {
      result_ = std::move(v);
      done_ = true;
    } else {
      open_.back().Items.push_back(std::move(v));
    }
    return true;
  }
  bool Refuse(const std::string& what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  [[noreturn]] static void Fail(const std::string& what) {
    throw EBrowserError("Malformed script result (" + what + ")");
  }

  std::vector<TScriptValue> open_;  // the arrays being read, outermost first
  TScriptValue result_;
  bool done_ = false;
  std::string error_;
};

}  // namespace

// Fractions are cut towards zero (2.9 gives 2, -2.9 gives -2). The limits are tested before the
// cast because converting a double outside int's range is undefined; 3e9 gives INT_MAX.
int TScriptValue::Int() const {
  if (Kind != svNumber || std::isnan(Number)) return 0;
  if (Number >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (Number <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(Number);
}

TScriptValue ParseScriptValue(std::string_view json) {
  TValueBuilder builder;
  // Strict: one value filling the text, no comments.
  nlohmann::json::sax_parse(json.begin(), json.end(), &builder,
                            nlohmann::json::input_format_t::json, true, false);
  return builder.Result();
}

// The message is written only after every check has passed, so a false return leaves it untouched.
bool ParsePageMessage(std::string_view text, TPageMessage& message) {
  if (text.size() > kMaxPageMessageSize) return false;
  TScriptValue v;
  try {
    v = ParseScriptValue(text);
  } catch (const EBrowserError&) {
    return false;
  }
  if (v.Kind != TScriptValue::svArray || v.Items.size() != 5) return false;
  // Element types are not checked: ["t",7,9,2.5,null] gives Token "t", Handler 7, Kind 4 by the
  // clamp, Element 2 and KeyCode 0.
  message.Token = v.Items[0].String;
  message.Handler = v.Items[1].Int();
  message.Kind = std::clamp(v.Items[2].Int(), 0, 4);
  message.Element = v.Items[3].Int();
  message.KeyCode = v.Items[4].Int();
  return true;
}

// The result includes its surrounding quotes, so callers add none.
std::string QuoteScriptString(std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  std::string out = "\"";
  for (char32_t c : Utf8ToUtf32(text)) {  // malformed bytes decode to U+FFFD
    switch (c) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\t':
        out += "\\t";
        break;
      // U+2028 and U+2029 end lines in older JavaScript; U+FFFD is kept visible as an escape.
      case U'\u2028':
        out += "\\u2028";
        break;
      case U'\u2029':
        out += "\\u2029";
        break;
      case U'\uFFFD':
        out += "\\ufffd";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          AppendUtf8(out, c);
        }
    }
  }
  return out + "\"";
}

}  // namespace vm
