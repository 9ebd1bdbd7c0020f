// The query language of word search: what the search box and `vellumark search` accept.
//
//   love            one word, compared as the book's word index compares (case-insensitive)
//   love*  *eth     the index's own wildcard: one "*" stands for any run of characters
//   faith hope      several words: every verse that holds all of them
//   "in the beginning"   a phrase: the words adjacent and in order inside one verse
//   H430  G26       a Strong's number, found through the book's Strong's records
//   king's          a word with an apostrophe: the stored word "king's", or "king" and "s"
//                   adjacent and joined by an apostrophe in the text ("king\u2019s")
//   twenty-five     a hyphenated word: its parts adjacent and joined by a hyphen in the text
//
// Words are made of letters, digits and apostrophes as the word scanner reads them; any other
// character separates words, and a hyphen between two word characters joins them. Leading and
// trailing apostrophes are dropped ("saints'" is "saints"), a typographic apostrophe reads as
// "'", and "1,000" stays one word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vm {

enum TSearchTermKind { stkWord, stkPhrase, stkStrongs };

struct TSearchTerm {
  TSearchTermKind Kind = stkWord;
  // stkWord: one word (may hold one "*"); stkPhrase: its words in order (at least two);
  // stkStrongs: the number as "H430" or "G3056a" (upper-case letter, no leading zeros).
  std::vector<std::string> Words;
  // stkPhrase: what joins Words[i] and Words[i + 1] in the text, one character each: ' ' for
  // anything (the words adjacent), '-' for a hyphen. Empty, or Words.size() - 1 long.
  std::string Joiners;
  friend bool operator==(const TSearchTerm&, const TSearchTerm&) = default;
};

struct TSearchQuery {
  // Every verse found holds all of the terms. Empty when Error is set.
  std::vector<TSearchTerm> Terms;
  // Set when the text is no query: a plain sentence for the user ("Type a word to search for.").
  std::string Error;
  bool IsValid() const { return Error.empty() && !Terms.empty(); }
};

// Parses UTF-8 query text. Never fails: an empty or unparsable text gives a query whose Error
// says why. A quoted run of one word is that word; an empty "" is ignored.
TSearchQuery ParseSearchQuery(std::string_view text);

// Whether word is a Strong's number ("H430", "g26", "G3056a", "H0430"); number receives its
// normal form ("H430", "G3056a").
bool ParseStrongsTerm(std::string_view word, std::string& number);

// The query as it reads back: terms joined by blanks, phrases in double quotes, a hyphenated
// word as typed ("twenty-five").
std::string FormatSearchQuery(const TSearchQuery& query);

}  // namespace vm
