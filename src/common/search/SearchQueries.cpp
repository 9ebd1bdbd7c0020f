/*
 * Turns typed query text into a list of terms and writes such a list back as text. Parsing
 * alternates between text outside quotation marks and text inside them; both go through one
 * splitter, which yields entries made of hyphen-joined parts. Outside quotes an entry becomes a
 * word, a Strong's number or a hyphen-joined phrase; inside, the entries run together into a
 * single phrase. The star rules are checked once the terms are complete, and a failure at any
 * stage leaves a query with a message and no terms.
 */
#include "common/search/SearchQueries.h"

#include <cctype>

namespace vm {

namespace {

constexpr std::string_view kMsgEmpty = "Type a word to search for.";
// Ends in an opening quotation mark, which ParseSearchQuery closes after appending the trimmed
// text.
constexpr std::string_view kMsgNoWord = "There is no word to search for in \"";
constexpr std::string_view kMsgOpenQuote = "A phrase needs a closing quotation mark: ";
constexpr std::string_view kMsgTwoStars = "A word may hold one \"*\" only: ";
constexpr std::string_view kMsgLoneStar = "A \"*\" needs a letter or digit beside it: ";

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// U+2018 and U+2019, the typographic apostrophes, in UTF-8.
bool IsCurlyApostrophe(std::string_view text, std::size_t i) {
  // compare cuts the length at the end of text, so a truncated sequence is merely unequal; i must
  // not exceed text.size().
  return text.compare(i, 3, "\xE2\x80\x98") == 0 || text.compare(i, 3, "\xE2\x80\x99") == 0;
}

// U+2010 and U+2011 (hyphen, non-breaking hyphen) in UTF-8, or "-": its length, else 0.
std::size_t HyphenAt(std::string_view text, std::size_t i) {
  if (text[i] == '-') return 1;
  if (text.compare(i, 3, "\xE2\x80\x90") == 0 || text.compare(i, 3, "\xE2\x80\x91") == 0) return 3;
  return 0;
}

// A word character of the query: ASCII letters and digits, the apostrophe, "*", and every byte
// of a non-ASCII character (the index decides what it makes of those).
bool IsWordByte(char c) {
  return IsAsciiAlnum(c) || c == '\'' || c == '*' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether a word may go on at i after a hyphen: a word character that is no apostrophe.
bool ContinuesWord(std::string_view text, std::size_t i) {
  // The bounds test has to come first, because HyphenAt reads text[i] unchecked.
  return i < text.size() && !IsCurlyApostrophe(text, i) && HyphenAt(text, i) == 0 &&
         text[i] != '\'' && IsWordByte(text[i]);
}

// The words of text, split at every other character; "1,000" stays whole. Words joined by a
// hyphen ("twenty-five") are the parts of one entry.
std::vector<std::vector<std::string>> SplitWords(std::string_view text) {
  std::vector<std::vector<std::string>> words;
  std::vector<std::string> parts;
  std::string word;
  auto endPart = [&] {
    // Trims apostrophes at both ends, so "'tis'" gives "tis"; a run of nothing but apostrophes
    // adds no part.
    const std::size_t first = word.find_first_not_of('\'');
    if (first != std::string::npos) {
      const std::size_t last = word.find_last_not_of('\'');
      parts.push_back(word.substr(first, last - first + 1));
    }
    word.clear();
  };
  auto endWord = [&] {
    endPart();
    if (!parts.empty()) words.push_back(std::move(parts));
    parts.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // Hyphens and curly apostrophes are tested before IsWordByte, which accepts their non-ASCII
    // bytes and would absorb them into the word.
    if (const std::size_t hyphen = HyphenAt(text, i)) {
      // Ending only the part keeps the entry open: "twenty-five" gives one entry of two parts. In
      // "a--b" the first hyphen is followed by another, so the entry ends and "a" and "b" stand
      // apart.
      if (!word.empty() && word.back() != '\'' && ContinuesWord(text, i + hyphen))
        endPart();
      else
        endWord();
      i += hyphen;
    } else if (IsCurlyApostrophe(text, i)) {
      word += '\'';
      i += 3;
    } else if (IsWordByte(c)) {
      word += c;
      ++i;
    } else if (c == ',' && !word.empty() && IsAsciiDigit(word.back()) && i + 3 < text.size() &&
               IsAsciiDigit(text[i + 1]) && IsAsciiDigit(text[i + 2]) &&
               IsAsciiDigit(text[i + 3])) {
      word.append(text.substr(i, 4));
      i += 4;
    } else {
      endWord();
      ++i;
    }
  }
  endWord();
  return words;
}

}  // namespace

bool ParseStrongsTerm(std::string_view word, std::string& number) {
  if (word.size() < 2) return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (letter != 'G' && letter != 'H') return false;
  std::size_t i = 1;
  while (i < word.size() && IsAsciiDigit(word[i])) ++i;
  if (i == 1) return false;
  std::string_view digits = word.substr(1, i - 1);
  char suffix = 0;
  if (i < word.size()) {
    suffix = static_cast<char>(std::tolower(static_cast<unsigned char>(word[i])));
    // A suffix must be the last character, so "G3056ab" is an ordinary word.
    if (i + 1 != word.size() || suffix < 'a' || suffix > 'f') return false;
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // Counted after leading zeros are dropped, so "H000430" passes as "H430". Up to here number is
  // untouched, so a false result leaves it as it was.
  if (digits.size() > 5) return false;
  number.assign(1, letter).append(digits);
  if (suffix) number += suffix;
  return true;
}

TSearchQuery ParseSearchQuery(std::string_view text) {
  TSearchQuery query;
  auto fail = [&query](std::string message) {
    query.Terms.clear();
    query.Error = std::move(message);
    return query;
  };
  bool anyText = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t quote = text.find('"', i);
    const std::string_view loose =
        text.substr(i, quote == std::string_view::npos ? text.npos : quote - i);
    for (std::vector<std::string>& parts : SplitWords(loose)) {
      TSearchTerm term;
      std::string number;
      // Tested before the Strong's form, so "H430-G26" is a phrase of two words and not two
      // numbers.
      if (parts.size() > 1) {
        term.Kind = stkPhrase;
        term.Joiners.assign(parts.size() - 1, '-');
        term.Words = std::move(parts);
      } else if (ParseStrongsTerm(parts[0], number)) {
        term.Kind = stkStrongs;
        term.Words.push_back(number);
      } else {
        term.Words.push_back(std::move(parts[0]));
      }
      query.Terms.push_back(std::move(term));
    }
    // Separates blank input from input with no usable word: "..." sets this and is quoted back in
    // the message, while blanks or an empty pair of quotes get the plain prompt.
    if (loose.find_first_not_of(" \t\r\n") != std::string_view::npos) anyText = true;
    if (quote == std::string_view::npos) break;
    const std::size_t close = text.find('"', quote + 1);
    if (close == std::string_view::npos)
      return fail(std::string(kMsgOpenQuote) + std::string(text.substr(quote)));
    const std::string_view inside = text.substr(quote + 1, close - quote - 1);
    if (inside.find_first_not_of(" \t\r\n") != std::string_view::npos) anyText = true;
    TSearchTerm phrase{stkPhrase, {}, {}};
    for (std::vector<std::string>& parts : SplitWords(inside))
      for (std::size_t p = 0; p < parts.size(); ++p) {
        // Adding a joiner only when a word precedes keeps Joiners one shorter than Words. For "the
        // twenty-five men" in quotes the joiners are blank, hyphen, blank.
        if (!phrase.Words.empty()) phrase.Joiners += p == 0 ? ' ' : '-';
        phrase.Words.push_back(std::move(parts[p]));
      }
    // ParseStrongsTerm is not asked here, so a quoted "H430" is searched as a word.
    if (phrase.Words.size() == 1) query.Terms.push_back({stkWord, std::move(phrase.Words), {}});
    if (phrase.Words.size() > 1) query.Terms.push_back(std::move(phrase));
    i = close + 1;
  }
  for (const TSearchTerm& term : query.Terms)
    for (const std::string& word : term.Words) {
      // With no star both searches return npos and agree. The message is built before fail clears
      // the terms, which matters because word refers into them.
      if (word.find('*') != word.rfind('*')) return fail(std::string(kMsgTwoStars) + word);
      if (word.find_first_not_of("*'") == std::string::npos)
        return fail(std::string(kMsgLoneStar) + word);
    }
  if (query.Terms.empty()) {
    if (!anyText) return fail(std::string(kMsgEmpty));
    std::string shown(text);
    // anyText guarantees a character that is not blank, so both searches succeed.
    const std::size_t a = shown.find_first_not_of(" \t\r\n");
    shown = shown.substr(a, shown.find_last_not_of(" \t\r\n") - a + 1);
    return fail(std::string(kMsgNoWord) + shown + "\".");
  }
  return query;
}

std::string FormatSearchQuery(const TSearchQuery& query) {
  std::string out;
  for (const TSearchTerm& term : query.Terms) {
    if (!out.empty()) out += ' ';
    // A hyphenated word reads back as typed; a phrase in quotes.
    const bool quoted =
        term.Kind == stkPhrase && term.Joiners.find_first_not_of('-') != std::string::npos;
    if (quoted) out += '"';
    for (std::size_t w = 0; w < term.Words.size(); ++w) {
      if (w) out += w - 1 < term.Joiners.size() ? term.Joiners[w - 1] : ' ';
      out += term.Words[w];
    }
    if (quoted) out += '"';
  }
  return out;
}

}  // namespace vm
