// Word search in a plain UTF-8 text that is no part of a book (a note of the user's), by the
// query rules of the book search (SearchQueries.h): the words split as the word scanner splits a
// UTF-8 book's text, compared as a UTF-8 word index compares them (case and accents ignored, one
// "*" for any run of characters), phrases as adjacent words, an apostrophe or a hyphen checked
// in the text. A Strong's number of the query is looked for as a word ("H430").
//
//   std::vector<std::int32_t> words;
//   FindQueryInText(ParseSearchQuery("so loved"), "God so loved the world", &words);  // true
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/search/SearchQueries.h"

namespace vm {

// A word of a text: its compare text (as the scanner gives it), its number, and where it lies
// in the text (bytes Start up to End).
struct TTextWord {
  std::string Word;
  std::int32_t Number = 0;
  std::size_t Start = 0, End = 0;
};

// The words of a UTF-8 text in order, numbered from 0. Never fails (bad UTF-8 separates words).
std::vector<TTextWord> TextWords(std::string_view text);

// Whether the text holds every term of query (a valid one; false for an invalid one). words, when
// given, receives the numbers of every word a term matched, in order, each once.
bool FindQueryInText(const TSearchQuery& query, std::string_view text,
                     std::vector<std::int32_t>* words = nullptr);

// The text as HTML (HtmlEscape's escapes; a line break as "<br>") with the words numbered in
// `words` (ascending) each between on and off.
std::string MarkTextWords(std::string_view text, const std::vector<std::int32_t>& words,
                          std::string_view on, std::string_view off);

}  // namespace vm
