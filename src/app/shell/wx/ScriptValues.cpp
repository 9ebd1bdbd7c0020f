/*
 * Reads the JSON text that page scripts return into TScriptValue trees, and writes text back out
 * as quoted script strings. TParser is a recursive descent reader: Value picks a branch by the
 * next character and calls itself for array items. Its methods share the position pos_, and each
 * leaves it just past what it consumed, so the next can carry on from there. Malformed input
 * throws EBrowserError with that position; ParsePageMessage turns the exception into false.
 */
#include "app/shell/wx/ScriptValues.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/shell/Browser.h"
#include "common/util/Unicode.h"

namespace vm {

namespace {

void AppendUtf8(std::string& out, char32_t cp) { out += Utf32ToUtf8(std::u32string_view(&cp, 1)); }

// Holds only a view, so the caller's text must outlive the parser. ParseScriptValue meets this by
// parsing within a single expression.
class TParser {
 public:
  explicit TParser(std::string_view text) : text_(text) {}

  TScriptValue Document() {
    TScriptValue v = Value();
    Blanks();
    // Value stops after one complete value, so this check is what refuses input such as "1 2".
    if (pos_ != text_.size()) Fail("text after the value");
    return v;
  }

 private:
  [[noreturn]] void Fail(const char* what) {
    throw EBrowserError(std::string("Malformed script result (") + what + " at " +
                        std::to_string(pos_) + ")");
  }

  void Blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // Moves pos_ only on a match, which lets Value try one word after another. Near the end substr
  // yields a shorter piece, which simply compares unequal. What follows the word is left to the
  // caller: "nullx" matches here and fails in Document.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  TScriptValue Value() {
    Blanks();
    if (pos_ >= text_.size()) Fail("end of text");
    TScriptValue v;
    const char c = text_[pos_];
    if (c == '"') {
      v.Kind = TScriptValue::svString;
      v.String = String();
    } else if (c == '[') {
      // depth_ counts the arrays open at this moment and bounds the recursion, so hostile nesting
      // cannot exhaust the stack. Both ways out of the branch lower it again: "[[1],[2]]" reaches
      // 2, not 3.
      if (++depth_ > kMaxScriptValueDepth) Fail("arrays nested too deeply");
      v.Kind = TScriptValue::svArray;
      ++pos_;
      Blanks();
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        --depth_;
        return v;
      }
      for (;;) {
        // A value is required after each comma, so "[1,]" fails inside this call on the closing
        // bracket.
        v.Items.push_back(Value());
        Blanks();
        if (pos_ >= text_.size()) Fail("unterminated array");
        if (text_[pos_] == ']') {
          ++pos_;
          --depth_;
          break;
        }
        if (text_[pos_] != ',') Fail("expected , or ]");
        ++pos_;
      }
    } else if (Literal("null")) {
    } else if (Literal("true")) {
      v.Kind = TScriptValue::svBool;
      v.Bool = true;
    } else if (Literal("false")) {
      v.Kind = TScriptValue::svBool;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      // The number runs to the next comma, bracket or blank, or to the end of the text when none
      // follows. It is copied because strtod needs a terminated string, and strtod must use up the
      // whole copy: "12x" is refused.
      const std::string digits(text_.substr(pos_, text_.find_first_of(",] \t\r\n", pos_) - pos_));
      char* end = nullptr;
      v.Kind = TScriptValue::svNumber;
      v.Number = std::strtod(digits.c_str(), &end);
      if (end != digits.c_str() + digits.size()) Fail("bad number");
      pos_ += digits.size();
    } else {
      Fail("unexpected character");
    }
    return v;
  }

  unsigned Hex4() {
    // Checked once for all four digits, so the loop can read without testing the end.
    if (pos_ + 4 > text_.size()) Fail("short \\u escape");
    unsigned cp = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[pos_++];
      cp <<= 4;
      if (h >= '0' && h <= '9')
        cp |= h - '0';
      else if (h >= 'a' && h <= 'f')
        cp |= h - 'a' + 10;
      else if (h >= 'A' && h <= 'F')
        cp |= h - 'A' + 10;
      else
        Fail("bad \\u escape");
    }
    return cp;
  }

  std::string String() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned cp = Hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            const unsigned low = Hex4();
            if (low >= 0xDC00 && low <= 0xDFFF)
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            else
              cp = 0xFFFD;
          } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

int TScriptValue::Int() const {
  // NaN needs its own test because it compares false with both limits below. The limits are tested
  // before the cast since converting an out-of-range double to int is undefined.
  if (Kind != svNumber || std::isnan(Number)) return 0;
  if (Number >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (Number <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(Number);
}

TScriptValue ParseScriptValue(std::string_view json) { return TParser(json).Document(); }

bool ParsePageMessage(std::string_view text, TPageMessage& message) {
  TScriptValue v;
  try {
    v = ParseScriptValue(text);
  } catch (const EBrowserError&) {
    return false;
  }
  // `message` is untouched whenever the result is false. Beyond the count of five, item types are
  // not checked: an item of another type reads as an empty string or 0. So ["t",3,9,null,13] is
  // accepted with Kind 4 and Element 0.
  if (v.Kind != TScriptValue::svArray || v.Items.size() != 5) return false;
  message.Token = v.Items[0].String;
  message.Handler = v.Items[1].Int();
  message.Kind = std::clamp(v.Items[2].Int(), 0, 4);
  message.Element = v.Items[3].Int();
  message.KeyCode = v.Items[4].Int();
  return true;
}

std::string QuoteScriptString(std::string_view text) {
  static const char* const kHex = "0123456789abcdef";
  std::string out = "\"";
  // Works on code points rather than bytes, so that the line separators, three bytes each in
  // UTF-8, can be matched as single cases.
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
