/*
 * Turns the text of a search into a list of terms, and such a list back into text.
 * ParseSearchQuery walks from quotation mark to quotation mark: SplitWords cuts each stretch into
 * words, ParseStrongsTerm picks the Strong's numbers out of the unquoted ones, and the rest become
 * word or phrase terms in the order typed. A failed check empties the terms and leaves a sentence
 * for the user, so a parsed query holds terms or an error, never both.
 */
#include "common/search/SearchQueries.h"

#include <cctype>

namespace vm {

namespace {

constexpr std::string_view kMsgEmpty = "Type a word to search for.";
// Ends in an open quotation mark, which ParseSearchQuery closes after the text it appends.
constexpr std::string_view kMsgNoWord = "There is no word to search for in \"";
constexpr std::string_view kMsgOpenQuote = "A phrase needs a closing quotation mark: ";
constexpr std::string_view kMsgTwoStars = "A word may hold one \"*\" only: ";

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// U+2018 and U+2019, the typographic apostrophes, in UTF-8.
bool IsCurlyApostrophe(std::string_view text, std::size_t i) {
  return text.compare(i, 3, "\xE2\x80\x98") == 0 || text.compare(i, 3, "\xE2\x80\x99") == 0;
}

// A word character of the query: ASCII letters and digits, the apostrophe, "*", and every byte
// of a non-ASCII character (the index decides what it makes of those).
bool IsWordByte(char c) {
  return IsAsciiAlnum(c) || c == '\'' || c == '*' || static_cast<unsigned char>(c) >= 0x80;
}

// The words of text, split at every other character; "1,000" stays whole.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  auto finish = [&] {
    // A word of apostrophes alone finds nothing here and is dropped; otherwise only the outer ones
    // go, so "'don't'" gives "don't".
    const std::size_t first = word.find_first_not_of('\'');
    if (first != std::string::npos) {
      const std::size_t last = word.find_last_not_of('\'');
      words.push_back(word.substr(first, last - first + 1));
    }
    word.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // Must come before IsWordByte, which would take the three bytes as they are because each is
    // 0x80 or above.
    if (IsCurlyApostrophe(text, i)) {
      word += '\'';
      i += 3;
    } else if (IsWordByte(c)) {
      word += c;
      ++i;
    } else if (c == ',' && !word.empty() && IsAsciiDigit(word.back()) && i + 3 < text.size() &&
               IsAsciiDigit(text[i + 1]) && IsAsciiDigit(text[i + 2]) &&
               IsAsciiDigit(text[i + 3])) {
      // The comma joins only between a digit and three more digits: "1,000,000" grows by two such
      // groups, while "1,00" falls apart into "1" and "00".
      word.append(text.substr(i, 4));
      i += 4;
    } else {
      finish();
      ++i;
    }
  }
  finish();
  return words;
}

}  // namespace

// Writes number only once the whole word has passed, so a caller's string is unchanged on false.
// "h0430" gives "H430" and "G3056A" gives "G3056a".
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
    if (i + 1 != word.size() || suffix < 'a' || suffix > 'f') return false;
  }
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // Counted after the leading zeros are gone, so "H000430" still passes.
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
    for (std::string& word : SplitWords(loose)) {
      TSearchTerm term;
      std::string number;
      if (ParseStrongsTerm(word, number)) {
        term.Kind = stkStrongs;
        term.Words.push_back(number);
      } else {
        term.Words.push_back(std::move(word));
      }
      query.Terms.push_back(std::move(term));
    }
    // Remembers text that gave no word, so that "?" and an empty box get different messages.
    if (loose.find_first_not_of(" \t\r\n") != std::string_view::npos) anyText = true;
    if (quote == std::string_view::npos) break;
    const std::size_t close = text.find('"', quote + 1);
    if (close == std::string_view::npos)
      return fail(std::string(kMsgOpenQuote) + std::string(text.substr(quote)));
    const std::string_view inside = text.substr(quote + 1, close - quote - 1);
    if (inside.find_first_not_of(" \t\r\n") != std::string_view::npos) anyText = true;
    std::vector<std::string> words = SplitWords(inside);
    // A quoted number stays a plain word, since ParseStrongsTerm is not asked here. Moving words
    // out leaves it empty, so the next test cannot add a second term.
    if (words.size() == 1) query.Terms.push_back({stkWord, std::move(words)});
    if (words.size() > 1) query.Terms.push_back({stkPhrase, std::move(words)});
    i = close + 1;
  }
  // First and last star differ only when there are two or more; with none, both searches give
  // npos.
  for (const TSearchTerm& term : query.Terms)
    for (const std::string& word : term.Words)
      if (word.find('*') != word.rfind('*')) return fail(std::string(kMsgTwoStars) + word);
  if (query.Terms.empty()) {
    if (!anyText) return fail(std::string(kMsgEmpty));
    std::string shown(text);
    const std::size_t a = shown.find_first_not_of(" \t\r\n");
    // anyText being set means a non-blank character exists, so a is a valid index.
    shown = shown.substr(a, shown.find_last_not_of(" \t\r\n") - a + 1);
    return fail(std::string(kMsgNoWord) + shown + "\".");
  }
  return query;
}

// Writes the stored forms, not the text typed: "h0430,faith" reads back as "H430 faith". A query
// that failed to parse has no terms and gives an empty string.
std::string FormatSearchQuery(const TSearchQuery& query) {
  std::string out;
  for (const TSearchTerm& term : query.Terms) {
    if (!out.empty()) out += ' ';
    if (term.Kind == stkPhrase) out += '"';
    for (std::size_t w = 0; w < term.Words.size(); ++w) {
      if (w) out += ' ';
      out += term.Words[w];
    }
    if (term.Kind == stkPhrase) out += '"';
  }
  return out;
}

}  // namespace vm
