// The OSIS importer: reads an OSIS XML Bible in one pass and turns every verse into the page
// HTML of the compiled book (verse numbers, words of Jesus, Strong's numbers, paragraph and line
// marks, headings, footnotes and cross references), in the book's encoding.
//
//   TOsisBible bible = ImportOsisFile("kjv.xml", {});
//   bible.Books[0].Chapters[0].Verses[0].Html   // the text of Genesis 1:1 after its anchor
//
// The page markup is written up in docs/osis-compiler.md.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/scripture/BibleUtils.h"

namespace vm {

// Bad input: the message names the place, "kjv.xml:12:7: unknown book identifier "Foo"".
class EOsisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TOsisEncoding { oeUtf8, oeWindows1252 };

struct TOsisOptions {
  TOsisEncoding Encoding = oeUtf8;
  // The word-scanner switches of the book. When set, a verse with more words than the word
  // index can number is refused while it is read, before it is held whole.
  std::uint32_t WordSwitches = 0;
  bool StrictUtf8 = false;  // invalid UTF-8 is an error, not a warning
};

struct TOsisVerse {
  TVerseRef Ref = 0;
  std::vector<TVerseRef> MoreRefs;   // further verses of a combined verse ("Gen.1.1 Gen.1.2")
  std::string Html;                  // the unit's text; the anchor is not included
  std::vector<std::string> Strongs;  // "H430", "G2316", each once, in order of appearance
};

struct TOsisChapter {
  int Chapter = 0;
  std::vector<TOsisVerse> Verses;
};

struct TOsisBook {
  int Book = 0;  // 1-84
  std::string OsisID;
  std::vector<TOsisChapter> Chapters;
};

struct TOsisBible {
  std::string Title;  // the header's work title, or ""
  std::string Work;   // osisIDWork, or ""
  std::string Rights;
  std::vector<TOsisBook> Books;  // ascending by book number
  bool HasRedWords = false;
  bool HasStrongs = false;
  std::size_t VerseCount = 0;
  std::size_t IgnoredPassages = 0;    // pieces of text found outside every chapter, left out
  std::string FirstIgnored;           // the place of the first of them, "kjv.xml:12:7"
  std::size_t InvalidUtf8 = 0;        // invalid UTF-8 sequences, read as U+FFFD
  std::vector<std::string> Warnings;  // the places of the first ten of them
};

// Receives the chapters as the importer completes them, in the order of the input.
class IOsisSink {
 public:
  virtual ~IOsisSink() = default;
  // The work's identifier (osisIDWork), read before any chapter.
  virtual void WorkNamed(const std::string& work) { (void)work; }
  // A chapter of book (its Chapters empty), complete; also a chapter without verses.
  virtual void Chapter(const TOsisBook& book, TOsisChapter&& chapter) = 0;
};

// The book number (1-84) of an OSIS book identifier ("Gen" -> 1, "EpJer" -> 73), or 0.
int OsisBookNumber(std::string_view osisID);

// Reads OSIS text piece by piece and hands each chapter to sink as soon as it is complete, so
// that memory grows with the largest chapter, not with the input. Returns what the input says
// beside the chapters (Books left empty). sourceName names the input in messages. Throws
// EOsisError for XML that is not well-formed, an unknown book identifier, a verse outside its
// chapter, a verse or chapter out of order or repeated, a book repeated, elements nested more
// than 256 levels deep, markup (a tag with its attributes, a comment) longer than 1 MiB, a
// word of more than 255 letters in a UTF-8 book, a verse of more words than the index can
// number (with options.WordSwitches) and invalid UTF-8 (with options.StrictUtf8).
TOsisBible ReadOsis(std::string_view xml, const TOsisOptions& options,
                    const std::string& sourceName, IOsisSink& sink);
// The same for the file at path; EOsisError also when it cannot be read.
TOsisBible ReadOsisFile(const std::string& path, const TOsisOptions& options, IOsisSink& sink);

// Imports OSIS text whole, books sorted by number (for tests and small inputs).
TOsisBible ImportOsis(std::string_view xml, const TOsisOptions& options,
                      const std::string& sourceName);
// Reads the file at path and imports it; EOsisError also when the file cannot be read.
TOsisBible ImportOsisFile(const std::string& path, const TOsisOptions& options);

// Appends UTF-8 text as HTML in the book's encoding: &, <, > (and " ' when quote) escaped. In UTF-8
// a letter, mark or digit beyond ASCII becomes a numeric entity (so the word scanner sees it),
// anything else stays UTF-8; in Windows-1252 a character is its byte, or an entity without one.
void AppendHtmlText(std::string& out, std::string_view utf8, TOsisEncoding encoding,
                    bool quote = false);

// The query value of a "verse.asp" link for a range: "Exodus+30:12", "John+3:16-18".
std::string VerseLinkRef(const TBibleRange& range);

}  // namespace vm
