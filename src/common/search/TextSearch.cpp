#include "common/search/TextSearch.h"

#include <algorithm>
#include <cstdio>

#include "common/bookfiles/ParseUtils.h"
#include "common/bookfiles/ReadIdx.h"
#include "common/search/SearchJobs.h"
#include "common/util/HtmlText.h"

namespace vm {

namespace {

// The scanner reads a UTF-8 book's text with its entity rules; a plain text is given to it as
// HTML: the three markup characters escaped and every character from 128 up as a numeric entity,
// which the scanner reads as a UTF-8 book's. source[i] is the offset in the text of html[i].
struct TScanText {
  std::string Html;
  std::vector<std::size_t> Source;
};

// The code point of the UTF-8 sequence at text[i] and its length; a broken one is U+FFFD of one
// byte.
char32_t DecodeAt(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t n = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5) n = 0;
  char32_t code = n == 4 ? lead & 0x07 : n == 3 ? lead & 0x0F : lead & 0x1F;
  for (std::size_t k = 1; k < n; ++k) {
    if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
      n = 0;
      break;
    }
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (n == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || (n == 3 && code < 0x800) ||
      (n == 4 && code < 0x10000)) {
    length = 1;
    return 0xFFFD;
  }
  length = n;
  return code;
}

TScanText ScanText(std::string_view text) {
  TScanText scan;
  scan.Html.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t from = scan.Html.size();
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (c == 0) {
      scan.Html += ' ';  // the scanner stops at a NUL
    } else if (c < 0x80) {
      AppendHtmlEscaped(scan.Html, static_cast<char>(c), heText);
    } else {
      // The scanner's entities stop at U+FFFF: a character beyond it (and a broken byte) is read
      // as a blank between words.
      const char32_t code = DecodeAt(text, i, length);
      if (code == 0xFFFD || code > 0xFFFF) {
        scan.Html += ' ';
      } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "&#x%X;", static_cast<unsigned>(code));
        scan.Html += hex;
      }
    }
    scan.Source.insert(scan.Source.end(), scan.Html.size() - from, i);
    i += length;
  }
  scan.Source.push_back(text.size());
  return scan;
}

// The words of scan with their places in the HTML.
struct TScannedWord {
  TTextWord Word;
  std::size_t HtmlStart = 0, HtmlEnd = 0;
};

std::vector<TScannedWord> ScanWords(const TScanText& scan) {
  std::vector<TScannedWord> words;
  // A UTF-8 book's switches, outside a Bible: no Strong's numbers, no references.
  TWordScanner scanner(MakeWordScanSwitches(false, false, true, true));
  const std::string_view html = scan.Html;
  scanner.SetText(html);
  const char* cursor = html.data();
  const char* const end = html.data() + html.size();
  for (std::int32_t number = 0; cursor < end; ++number) {
    scanner.WordNumber = number;
    scanner.ScanWords(cursor, number);
    if (cursor >= end || scanner.WordNumber != number) break;
    const char* start = cursor;
    std::string word;
    ReadEntityWord(html, cursor, word);
    if (cursor == start) break;  // nothing read: no word after all
    // The reader passes over the entity that ends a word ("au&gt;"): the word ends before it.
    const std::size_t amp = std::string_view(start, cursor - start).rfind('&');
    if (amp != std::string_view::npos) {
      const char* entity = start + amp;
      if (!IsWordCodePoint(DecodeEntity(html, entity))) cursor = start + amp;
    }
    const auto htmlStart = static_cast<std::size_t>(start - html.data());
    const auto htmlEnd = static_cast<std::size_t>(cursor - html.data());
    words.push_back({{std::move(word), number, scan.Source[htmlStart], scan.Source[htmlEnd]},
                     htmlStart,
                     htmlEnd});
  }
  return words;
}

bool WordMatches(const TTextWord& word, const std::string& wanted) {
  return IdxWordMatches(word.Word, wanted, irUtf8);
}

// Adds the numbers of the words of every match of one reading of a term; true when any.
bool MatchReading(const TScanText& scan, const std::vector<TScannedWord>& words,
                  const TTermReading& reading, std::vector<std::int32_t>& found) {
  const auto& [wanted, joiners] = reading;
  if (wanted.empty() || wanted.size() > words.size()) return false;
  bool any = false;
  for (std::size_t s = 0; s + wanted.size() <= words.size(); ++s) {
    bool match = true;
    for (std::size_t i = 0; i < wanted.size() && match; ++i)
      match = WordMatches(words[s + i].Word, wanted[i]);
    for (std::size_t i = 0; i < joiners.size() && i + 1 < wanted.size() && match; ++i)
      if (joiners[i] != ' ') {
        const std::size_t from = words[s + i].HtmlStart, to = words[s + i + 1].HtmlStart;
        match = EndsInJoiner(std::string_view(scan.Html).substr(from, to - from), joiners[i], true);
      }
    if (!match) continue;
    any = true;
    for (std::size_t i = 0; i < wanted.size(); ++i) found.push_back(words[s + i].Word.Number);
  }
  return any;
}

}  // namespace

std::vector<TTextWord> TextWords(std::string_view text) {
  std::vector<TTextWord> words;
  for (TScannedWord& scanned : ScanWords(ScanText(text))) words.push_back(std::move(scanned.Word));
  return words;
}

bool FindQueryInText(const TSearchQuery& query, std::string_view text,
                     std::vector<std::int32_t>* words) {
  if (!query.IsValid()) return false;
  const TScanText scan = ScanText(text);
  const std::vector<TScannedWord> scanned = ScanWords(scan);
  std::vector<std::int32_t> found;
  for (const TSearchTerm& term : query.Terms) {
    bool any = false;
    if (term.Kind == stkStrongs) {
      any = MatchReading(scan, scanned, {term.Words, ""}, found);
    } else {
      for (const TTermReading& reading : TermReadings(term.Words, term.Joiners))
        any = MatchReading(scan, scanned, reading, found) || any;
    }
    if (!any) return false;
  }
  if (words) {
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    *words = std::move(found);
  }
  return true;
}

std::string MarkTextWords(std::string_view text, const std::vector<std::int32_t>& words,
                          std::string_view on, std::string_view off) {
  std::vector<TTextWord> all = TextWords(text);
  std::string out;
  const auto append = [&out](std::string_view part) {
    for (char c : part) {
      if (c == '\n')
        out += "<br>";
      else if (c != '\r')
        AppendHtmlEscaped(out, c, heAttribute);
    }
  };
  std::size_t at = 0;
  std::size_t next = 0;
  for (const TTextWord& word : all) {
    while (next < words.size() && words[next] < word.Number) ++next;
    if (next >= words.size()) break;
    if (words[next] != word.Number) continue;
    append(text.substr(at, word.Start - at));
    out += on;
    append(text.substr(word.Start, word.End - word.Start));
    out += off;
    at = word.End;
  }
  append(text.substr(at));
  return out;
}

}  // namespace vm
