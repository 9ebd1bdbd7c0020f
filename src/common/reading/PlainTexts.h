// Book text for people: the HTML of a unit (a verse) as pieces of plain text, and the lines a
// terminal or a file gets from them, one verse a line or in paragraphs.
//
//   TPlainPieceReader reader;
//   TPlainWriter writer({}, out);
//   writer.Heading("John");
//   writer.Verse(16, reader.Read(unitHtml, true));   // "16 For God so loved the world, ..."
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

enum TPlainPieceKind : std::uint8_t {
  ppText,       // words; blanks already collapsed to one
  ppHeading,    // a heading of the book's own (h1-h6, div.heading, div.speaker)
  ppVerse,      // where a verse number stands (span.versenum); Text is its number
  ppParagraph,  // a paragraph mark (span.pb, p, div)
  ppLine,       // a line of poetry or a line break (span.line, br)
  ppNote,       // a note (a.fn): Text is the note, its marker is not kept
  ppCrossRef,   // a cross-reference (a link inside span.xref): Text is its reference
};

struct TPlainPiece {
  TPlainPieceKind Kind = ppText;
  std::string Text;  // UTF-8
  bool Red = false;  // ppText among the words of Jesus (span.JesusWords)
};

// What a reader keeps beyond the pieces' own rules.
struct TPlainReadOptions {
  // A cross-reference's marker (the text of its link, "\u2020") read as text where it stands,
  // after its ppCrossRef piece, as a page shows it.
  bool CrossRefMarkers = false;
  // Strong's numbers written as text outside their spans ("&lt;H430&gt;", "(H430)", "[H430]")
  // left out with the character before them, as the reader's excerpts leave them out
  // (AppendWithoutStrongs).
  bool DropStrongsText = false;
};

// Reads the pieces of one unit's HTML after another, reusing its storage: a whole book goes
// through one reader without an allocation per unit.
class TPlainPieceReader {
 public:
  TPlainPieceReader() = default;
  explicit TPlainPieceReader(TPlainReadOptions options) : options_(options) {}

  // The pieces of html (UTF-8, else Windows-1252): tags dropped, entities decoded, Strong's
  // numbers (span.esstrongs) and note and cross-reference markers left out, layout marks and
  // headings as pieces of their own. Unclosed elements end with the text. Valid until the next
  // Read.
  std::span<const TPlainPiece> Read(std::string_view html, bool utf8);
  // The pieces of the UTF-8 unit at the start of html that ends before the first occurrence of
  // end (which starts with "<"), or with html; its length in length.
  std::span<const TPlainPiece> ReadUntil(std::string_view html, std::string_view end,
                                         std::size_t& length);

  // An element that is open, by name: the names the pieces depend on have a kind of their own,
  // any other keeps its lower-cased name.
  struct TElement {
    std::uint8_t Name = 0;
    std::uint8_t Role = 0;
    std::string Other;
  };

 private:
  void Start();
  // Reads html up to the first stop (none when empty); returns the length read.
  std::size_t ReadUtf8(std::string_view html, std::string_view stop);
  // Under DropStrongsText, reads html (the unit read last) again without its Strong's numbers
  // written as text, when its pieces may show one.
  void DropStrongsText(std::string_view html);
  // Takes the text from p up to the next "<" or end; returns where it stopped.
  const char* Text(const char* p, const char* end);
  void Tag(std::string_view tag);
  void Close(std::uint8_t name, std::string_view other);
  TPlainPiece& Add(TPlainPieceKind kind);
  void FlushText();
  void EndHeading();

  std::vector<TPlainPiece> pieces_;  // the first count_ are this unit's; the rest keep capacity
  std::size_t count_ = 0;
  // The text piece being written: its first textLength_ bytes (the string is a buffer).
  std::string text_;
  std::size_t textLength_ = 0;
  bool textRed_ = false;
  std::vector<TElement> stack_;
  std::size_t depth_ = 0;  // open elements: the first depth_ of stack_
  int skip_ = 0, red_ = 0, crossRefs_ = 0;
  bool heading_ = false;
  bool passStrongs_ = true;  // Text passes over Strong's numbers
  std::string headingText_;  // a buffer as text_ is
  std::size_t headingLength_ = 0;
  std::string converted_;  // a Windows-1252 unit in UTF-8
  std::string stripped_;   // a unit without its Strong's numbers written as text
  TPlainReadOptions options_;
};

// Appends the pieces of html as TPlainPieceReader::Read gives them.
void AppendPlainPieces(std::string_view html, bool utf8, std::vector<TPlainPiece>& pieces);

struct TPlainLayout {
  bool Paragraphs = false;  // verses run on; paragraph and poetry marks break the lines
  int Width = 0;            // wrap lines to this many characters; 0: no wrapping
  bool Color = false;       // the words of Jesus in red (ANSI escapes)
  bool Notes = false;       // each verse's notes and cross-references on lines after it
};

// Lays out headings and verses as lines appended to out (UTF-8, "\n" line ends).
//   verses:     "16 For God so loved ...", a verse's own headings on lines before it;
//   paragraphs: "1 In the beginning ... 2 And the earth ...", a blank line between paragraphs.
// Notes follow the line of their verse (in paragraphs: of their paragraph) as "  * TEXT".
class TPlainWriter {
 public:
  TPlainWriter(TPlainLayout layout, std::string& out) : layout_(layout), out_(out) {}
  // A heading line (book or chapter), after a blank line unless it is the first line.
  void Heading(std::string_view text);
  // A verse: its number (0: none shown) and pieces.
  void Verse(int number, std::span<const TPlainPiece> pieces);
  // The verses of a range's HTML (several verse numbers in one text, as a range's text or a
  // pop-up's holds them), each verse from its verse-number element on; text before the first
  // number belongs to no numbered verse.
  void Verses(std::string_view html, bool utf8);
  // Ends the open line; call once after the last verse.
  void Finish();

 private:
  void Append(std::string_view text, bool red);
  void EndLine();
  void EndParagraph();
  void WriteLine(std::string_view line, std::size_t indent);

  TPlainLayout layout_;
  std::string& out_;
  std::string line_;             // the open line, colour escapes included
  bool lineRed_ = false;         // whether line_ ends inside red text
  std::size_t indent_ = 0;       // continuation indent of the open line
  bool wrote_ = false;           // a line was written
  bool pendingBlank_ = false;    // a blank is owed before the next word of the open line
  bool paragraphOpen_ = false;   // words were written since the last paragraph mark
  bool paragraphBreak_ = false;  // a blank line is owed before the next line
  std::vector<std::string> notes_;
};

}  // namespace vm
