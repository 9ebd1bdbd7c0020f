/*
 * Turns command-line arguments into options, words and packed scripture references. SplitArgs
 * comes first, and its error field must be checked before the rest is used; the remaining words
 * then go to JoinAsWindows1252 as one text or to ParseRefArgument one by one. Text is converted
 * from UTF-8 to Windows-1252 before it is parsed as a reference.
 */
#include "vellumark/ScriptureArgs.h"

#include <algorithm>
#include <cstdio>

#include "common/scripture/BibleRefs.h"
#include "common/util/Encodings.h"

namespace vm::cli {

std::string JoinAsWindows1252(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& w : words) {
    if (!joined.empty()) joined.push_back(' ');
    joined += w;
  }
  return Utf8ToWindows1252(joined);
}

std::optional<TVerseRef> ParseRefArgument(const std::string& arg) {
  if (arg.size() > 2 && arg[0] == '0' && (arg[1] == 'x' || arg[1] == 'X')) {
    // Ten characters are the prefix and eight digits, which is 32 bits.
    if (arg.size() > 10) return std::nullopt;
    TVerseRef value = 0;
    for (std::size_t i = 2; i < arg.size(); ++i) {
      char c = arg[i];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return std::nullopt;
      // For "0x2B0310" value grows from 0x2 to 0x2B to 0x2B0 and so on. The book number is not
      // checked here; RunFormat does that itself.
      value = value * 16 + TVerseRef(digit);
    }
    return value;
  }
  TVerseRef ref = StrToVerseRef(Utf8ToWindows1252(arg));
  if (ref == NullVerseRef) return std::nullopt;
  return ref;
}

std::string HexRef(TVerseRef ref) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", ref);
  return buf;
}

const std::string* ParsedArgs::Get(const std::string& name) const {
  // The first match wins when an option is repeated. The pointer refers into options, so it holds
  // only while they are unchanged.
  for (const auto& [key, value] : options)
    if (key == name) return &value;
  return nullptr;
}

ParsedArgs SplitArgs(const std::vector<std::string>& args,
                     const std::vector<std::string>& withValue,
                     const std::vector<std::string>& flags) {
  ParsedArgs parsed;
  auto contains = [](const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
  };
  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An argument with a single dash counts as a word, which lets a number such as "-12" through.
    if (optionsDone || a.size() < 3 || a.compare(0, 2, "--") != 0) {
      parsed.words.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsDone = true;
      continue;
    }
    std::string name = a, value;
    bool hasValue = false;
    if (auto eq = a.find('='); eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      hasValue = true;
    }
    // A flag written as "--name=value" does not match here and ends as an unknown option, unless
    // withValue lists it too.
    if (contains(flags, name) && !hasValue) {
      parsed.options.emplace_back(name, "");
    } else if (contains(withValue, name)) {
      if (!hasValue) {
        if (i + 1 >= args.size()) {
          parsed.error = "option " + name + " needs a value";
          return parsed;
        }
        // The next argument is taken as it stands, even when it begins with "--".
        value = args[++i];
      }
      parsed.options.emplace_back(name, value);
    } else {
      parsed.error = "unknown option " + a;
      return parsed;
    }
  }
  return parsed;
}

}  // namespace vm::cli
