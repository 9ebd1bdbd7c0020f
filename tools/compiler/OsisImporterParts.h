// The OSIS importer's parts, shared by its source files: the OSIS book table and text helpers,
// and the streaming importer (TImporter) whose handlers OsisImporter.cpp and OsisElements.cpp
// define. Not for use outside the compiler.
#pragma once

#include <expat.h>
#include <fcntl.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <set>

#include "common/bookfiles/ParseUtils.h"
#include "common/scripture/BibleRefs.h"
#include "common/util/Encodings.h"
#include "common/util/HtmlText.h"
#include "compiler/IdxWriter.h"
#include "compiler/OsisImporter.h"
#include "compiler/Utf8Filter.h"

namespace vm::osisimport {

// OSIS book identifiers in book-number order (1-84); a few books have a second spelling below.
inline constexpr std::array<std::string_view, kBookCount> kOsisBooks = {
    "Gen",   "Exod",   "Lev",    "Num",    "Deut", "Josh",  "Judg",  "Ruth",  "1Sam",   "2Sam",
    "1Kgs",  "2Kgs",   "1Chr",   "2Chr",   "Ezra", "Neh",   "Esth",  "Job",   "Ps",     "Prov",
    "Eccl",  "Song",   "Isa",    "Jer",    "Lam",  "Ezek",  "Dan",   "Hos",   "Joel",   "Amos",
    "Obad",  "Jonah",  "Mic",    "Nah",    "Hab",  "Zeph",  "Hag",   "Zech",  "Mal",    "Matt",
    "Mark",  "Luke",   "John",   "Acts",   "Rom",  "1Cor",  "2Cor",  "Gal",   "Eph",    "Phil",
    "Col",   "1Thess", "2Thess", "1Tim",   "2Tim", "Titus", "Phlm",  "Heb",   "Jas",    "1Pet",
    "2Pet",  "1John",  "2John",  "3John",  "Jude", "Rev",   "Tob",   "Jdt",   "EsthGr", "Wis",
    "Sir",   "Bar",    "EpJer",  "PrAzar", "Sus",  "Bel",   "1Macc", "2Macc", "1Esd",   "PrMan",
    "AddPs", "3Macc",  "2Esd",   "4Macc"};

struct TAlias {
  std::string_view Name;
  int Book;
};
inline constexpr TAlias kAliases[] = {{"AddEsth", 69}, {"LetJer", 73}, {"Ps151", 81}, {"SirP", 71}};

inline constexpr int kBaruch = 72;
inline constexpr int kLetterOfJeremiah = 73;

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool IsAsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether UTF-8 text after a note begins a word of its own, which the note then keeps apart from
// the word before: a letter or digit, an opening bracket or curly quotation mark
// ("conceived,<note/>and"). Closing punctuation (".", ",", ")", a closing quotation mark) stays
// with the word before.
inline bool BeginsWord(std::string_view text) {
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (IsAsciiWordChar(text[0]) || c == '(' || c == '[') return true;
  if (c >= 0xC3 && c <= 0xDF) return true;  // a two-byte letter: Latin, Greek, Hebrew
  return text.starts_with("\xE2\x80\x9C") || text.starts_with("\xE2\x80\x98");
}

// Whether the last byte of text ends an opening bracket or quotation mark, after which no blank
// belongs.
inline bool EndsOpening(char last) {
  return last == '(' || last == '[' || last == '\x9C' || last == '\x98';
}

// A word of the divine name in capitals, as the name is printed: "Lord" is "LORD" like the other
// 6,500 places of the KJV; what follows an apostrophe keeps its case ("LORD's").
inline std::string DivineNameCapitals(std::string_view word) {
  std::string out(word);
  const std::size_t end = std::min(out.find('\''), out.find("\xE2\x80\x99"));
  for (std::size_t i = 0; i < out.size() && i < end; ++i)
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
  return out;
}

// "Gen.1.1" (optionally "Work:Gen.1.1") into book, chapter, verse; false when it is not one.
// Missing parts are 0. An unknown book gives book -1.
inline bool SplitOsisRef(std::string_view id, int& book, int& chapter, int& verse) {
  if (std::size_t colon = id.find(':'); colon != std::string_view::npos) id = id.substr(colon + 1);
  if (std::size_t bang = id.find('!'); bang != std::string_view::npos) id = id.substr(0, bang);
  book = chapter = verse = 0;
  std::size_t dot = id.find('.');
  std::string_view name = id.substr(0, dot);
  if (name.empty()) return false;
  book = OsisBookNumber(name);
  if (book == 0) book = -1;
  int* parts[2] = {&chapter, &verse};
  for (int k = 0; k < 2 && dot != std::string_view::npos; ++k) {
    std::size_t next = id.find('.', dot + 1);
    std::string_view field =
        id.substr(dot + 1, next == std::string_view::npos ? next : next - dot - 1);
    if (field.empty() || field.size() > 3 ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    *parts[k] = std::stoi(std::string(field));
    dot = next;
  }
  return dot == std::string_view::npos;
}

// The Letter of Jeremiah is chapter 6 of book 73, as the verse counts hold it: Baruch 6 and a
// book of its own (EpJer 1) both land there.
inline void PlaceLetterOfJeremiah(int& book, int& chapter) {
  if (book == kBaruch && chapter == 6)
    book = kLetterOfJeremiah;
  else if (book == kLetterOfJeremiah && chapter == 1)
    chapter = 6;
}

inline std::string CollapseBlanks(std::string_view s) {
  std::string out;
  bool blank = true;
  for (char c : s) {
    if (IsBlank(c)) {
      if (!blank) out += ' ';
      blank = true;
    } else {
      out += c;
      blank = false;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline std::string StrongsText(std::string_view token) {
  // "H0430" -> "H430"; "G2316a" stays; leading zeros go, a lone 0 stays.
  std::string out(1, static_cast<char>(std::toupper(static_cast<unsigned char>(token[0]))));
  std::size_t i = 1;
  while (i + 1 < token.size() && token[i] == '0' && token[i + 1] >= '0' && token[i + 1] <= '9') ++i;
  out.append(token.substr(i));
  return out;
}

inline bool IsStrongsToken(std::string_view t) {
  if (t.size() < 2 || (t[0] != 'H' && t[0] != 'G' && t[0] != 'h' && t[0] != 'g')) return false;
  std::size_t i = 1;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i == 1 || i - 1 > 5) return false;
  return i == t.size() || (i + 1 == t.size() && std::isalpha(static_cast<unsigned char>(t[i])));
}

// The deepest nesting of elements an input may have.
inline constexpr int kMaxOsisDepth = 256;
// The longest word the word index keeps whole, in letters, digits and apostrophes.
inline constexpr std::size_t kMaxWordLetters = 255;
// The longest piece of markup (a tag with its attributes, a comment, an instruction): the parser
// holds one whole, so a longer one is refused before it is read.
inline constexpr std::size_t kMaxMarkupBytes = std::size_t(1) << 20;
// The input is read and parsed in pieces of this size.
inline constexpr std::size_t kReadChunk = std::size_t(1) << 20;
// Text is handed on in pieces of about this size (cut at a blank), so that a long text holds
// no more than this in memory.
inline constexpr std::size_t kTextPiece = std::size_t(1) << 16;
// The words of a growing verse are counted each time it has grown by this much.
inline constexpr std::size_t kWordCountStep = std::size_t(1) << 16;
// How many invalid UTF-8 places are named; the rest are only counted.
inline constexpr std::size_t kMaxNamedWarnings = 10;

inline bool IsWordLetter(std::int32_t cp) {
  return cp < 0x80 ? (IsAsciiWordChar(static_cast<char>(cp)) || cp == '\'')
                   : cp <= 0xFFFF && IsWordCodePoint(cp);
}

// The words the index numbers in a piece of unit text that begins and ends at a blank.
inline std::int64_t CountIndexWords(std::string_view html, std::uint32_t switches) {
  TWordScanner scanner(switches);
  scanner.SetText(html);
  TStrongsRef strongs;
  scanner.StrongsRef = &strongs;
  const char* cursor = html.data();
  const char* end = html.data() + html.size();
  while (cursor < end && *cursor != '\0') {
    scanner.ScanWords(cursor, INT32_MAX);
    if (!scanner.FoundStrongs) break;
  }
  return scanner.WordNumber;
}

class TImporter {
 public:
  TImporter(const TOsisOptions& options, std::string source, IOsisSink& sink)
      : options_(options), source_(std::move(source)), sink_(sink) {
    parser_ = XML_ParserCreate("UTF-8");
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &TImporter::OnStart, &TImporter::OnEnd);
    XML_SetCharacterDataHandler(parser_, &TImporter::OnText);
    XML_SetCommentHandler(parser_, &TImporter::OnOther);
    XML_SetProcessingInstructionHandler(parser_, &TImporter::OnInstruction);
  }
  ~TImporter() { XML_ParserFree(parser_); }
  TImporter(const TImporter&) = delete;
  TImporter& operator=(const TImporter&) = delete;

  // Parses the input that read gives piece by piece (an empty piece at its end).
  template <class R>
  TOsisBible Run(R&& read) {
    for (;;) {
      std::string_view piece = read();
      const bool last = piece.empty();
      std::string_view bytes = filter_.Filter(piece, last, [&](const TUtf8Filter::TPlace& p) {
        const std::string place =
            source_ + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Column);
        if (options_.StrictUtf8) throw EOsisError(place + ": invalid UTF-8");
        if (bible_.InvalidUtf8++ < kMaxNamedWarnings)
          bible_.Warnings.push_back(place + ": invalid UTF-8, read as U+FFFD");
      });
      fed_ += bytes.size();
      if (XML_Parse(parser_, bytes.data(), static_cast<int>(bytes.size()), last) != XML_STATUS_OK) {
        if (error_) std::rethrow_exception(error_);
        throw EOsisError(Place() +
                         ": not well-formed XML: " + XML_ErrorString(XML_GetErrorCode(parser_)));
      }
      if (fed_ - consumed_ > kMaxMarkupBytes) {
        const TUtf8Filter::TPlace& p = filter_.LastMarkupStart();
        throw EOsisError(source_ + ":" + std::to_string(p.Line) + ":" + std::to_string(p.Column) +
                         ": " + MarkupTooLong());
      }
      if (last) break;
    }
    if (!sawRoot_) throw EOsisError(source_ + ": no root element");
    EndBook();
    return std::move(bible_);
  }

 private:
  // ---- Parser events -----------------------------------------------------------------------
  // A failure inside a handler stops the parser; Run rethrows it.

  template <class F>
  static void Guard(void* self, F&& f) {
    TImporter& t = *static_cast<TImporter*>(self);
    if (t.error_) return;
    try {
      f(t);
    } catch (...) {
      t.error_ = std::current_exception();
      XML_StopParser(t.parser_, XML_FALSE);
    }
  }
  // Notes how far the events reached; markup longer than the limit is refused here when the
  // parser held it whole, and in Run when it is still incomplete at the end of a piece.
  void Consumed();
  static std::string MarkupTooLong();
  static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes);
  static void OnEnd(void* self, const XML_Char*);
  static void OnText(void* self, const XML_Char* text, int length);
  static void OnOther(void* self, const XML_Char*) { static_cast<TImporter*>(self)->Consumed(); }
  static void OnInstruction(void* self, const XML_Char*, const XML_Char*);

  // "kjv.xml:12:7": the place of the event being handled (of the error after a failed parse).
  std::string Place() const;
  [[noreturn]] void Fail(const std::string& message) const {
    throw EOsisError(Place() + ": " + message);
  }

  static std::string_view Attribute(const XML_Char** attributes, std::string_view name);

  // ---- Elements ----------------------------------------------------------------------------

  // What the end of an element does.
  enum TEnd : std::uint8_t {
    eNothing,
    eSkipped,     // its content is not read
    eBook,        // a book element
    eChapter,     // a chapter element
    eVerse,       // a verse element
    eStrongs,     // a word: Data holds its lemma
    eJesus,       // the words of Jesus
    eClose,       // Data is written
    eWrap,        // an inline element: Data closes it
    eDivineName,  // an inline element in capitals
    eReference,   // a reference without osisRef: a link when its text names a passage
    eNote,        // a note: written whole at its end
    eHeader,      // the header, read for the work's title and rights
  };
  struct TFrame {
    TEnd End = eNothing;
    std::string Data;
    bool Pushed = false;
    std::uint64_t Serial = 0;
    std::string* Target = nullptr;
    std::size_t At = 0;
    std::string Text;  // eReference: the text read so far
  };

  void Start(const XML_Char* nameText, const XML_Char** attributes);

  void End();

  // An inline element: its open tag now, its close tag at its end (dropped when a verse ended
  // inside it; the verse end closed it).
  void Wrap(TFrame& frame, const std::string& open, const char* close);
  void Unwrap(const TFrame& frame);

  // A reference without osisRef becomes a link to the first passage its text names, when the
  // text stayed in one place (a verse that ends inside it keeps the text unlinked). The link
  // begins after the verse number, wherever the text wrote it.
  void EndReference(const TFrame& frame);

  void StrongsNumbers(std::string_view lemmas);

  // ---- The header --------------------------------------------------------------------------

  void HeaderStart(std::string_view name, const XML_Char** attributes, std::size_t level);
  void HeaderEnd(std::size_t level);
  std::size_t headerLevel() const { return 2; }

  // ---- Notes -------------------------------------------------------------------------------
  // A note's content is read for its text (the verse labels and notes inside left out) and,
  // for a cross reference, for the passages of its references.

  void NoteStart(std::string_view name, const XML_Char** attributes, std::size_t level);
  void NoteEnd(std::size_t level);

  // A note leaves the text as it is: a footnote becomes a marker whose title holds the note; a
  // cross reference becomes one "verse.asp" link per passage, which shows it on hover.
  void WriteNote();

  struct TNoteRef {
    std::string OsisRef;
    std::string Text;
  };

  TBibleRanges NoteRefRanges(const TNoteRef& ref) const;

  // The range of an osisRef ("Exod.30.12", "John.3.16-John.3.18").
  static TBibleRanges OsisRefRanges(std::string_view osisRef);

  // ---- Text --------------------------------------------------------------------------------

  void TextPiece(std::string_view text);

  // Hands the text read since the last element on. partial: only a part that ends at a blank
  // after something visible (the rest waits for more), so that long text is handled in pieces.
  void FlushText(bool partial = false);

  std::string TextPlace() const;

  // Refuses a run of letters longer than the word index keeps of a word; run is the run that
  // ends before text. Returns the run that text ends with.
  std::size_t CheckWordLength(std::string_view text, std::size_t run) const;

  void Text(std::string_view text, bool continued);

  // Counts the words of the open verse each time it has grown by kWordCountStep (the text
  // ends at a blank here, so each piece counts on its own), and refuses the verse as soon as
  // it holds more words than the index can number.
  void CountWords();

  // ---- Output targets ----------------------------------------------------------------------

  // Where markup goes now: the open verse, the text waiting for the next verse of the open
  // chapter, or nowhere (outside every chapter).
  std::string* Target();

  void Markup(std::string_view html);

  // Markup that belongs after the verse number (notes, inline elements).
  void InlineMarkup(std::string_view html);

  void WriteNumber();

  // ---- Structure ---------------------------------------------------------------------------

  void StartBook(std::string_view id);

  void EndBook();

  // Hands the chapter on: it is complete once another chapter or the book's end follows.
  void DeliverChapter();

  void StartChapter(std::string_view id);

  // Inside a chapter element its end mark only suspends it: text after the mark is left out,
  // but a verse of the same chapter that still follows opens it again.
  void ChapterEndMark();

  void EndChapter();

  static bool HasVisibleText(const std::string& html);

  void StartVerse(std::string_view ids);

  void EndVerse();

  void StartJesus();

  void EndJesus();

  static std::vector<std::string_view> Split(std::string_view s);

  TOsisOptions options_;
  std::string source_;
  IOsisSink& sink_;
  XML_Parser parser_ = nullptr;
  TUtf8Filter filter_;
  std::exception_ptr error_;
  std::uint64_t fed_ = 0, consumed_ = 0;
  TOsisBible bible_;
  std::vector<TFrame> frames_;
  bool sawRoot_ = false, sawText_ = false, sawHeader_ = false;
  int skip_ = 0;  // inside elements whose content is not read

  // The header.
  int header_ = 0;
  std::string workName_, workTitle_, workRights_;
  bool workTitleSeen_ = false, workRightsSeen_ = false, workChosen_ = false;
  std::string* headerText_ = nullptr;
  std::size_t headerTextLevel_ = 0;

  // The open note.
  int note_ = 0;
  int noteSkip_ = 0;  // inside a verse label or a note in the note: left out
  std::size_t noteLevel_ = 0;
  bool noteCrossReference_ = false;
  bool refOpen_ = false;
  std::string noteText_;
  std::vector<TNoteRef> noteRefs_;

  // Text read since the last element, and where it began.
  std::string text_;
  bool textContinued_ = false;
  std::size_t nextPiece_ = kTextPiece;  // the size at which text_ is handed on in part
  std::uint64_t textLine_ = 0, textColumn_ = 0;
  std::size_t wordRun_ = 0;  // letters of the word being written
  int references_ = 0;       // open references without osisRef

  bool inBook_ = false, inChapter_ = false, inVerse_ = false;
  bool chapterElement_ = false;     // the open chapter is an element (not milestones)
  bool suspended_ = false;          // its end mark was seen inside it
  bool chapterEndPending_ = false;  // its end mark was seen inside the open verse element
  bool verseElement_ = false;       // the open verse is an element (not milestones)
  std::string chapterSID_;
  TOsisBook book_;  // the open book (its chapters are handed on, not kept)
  int lastChapter_ = 0;
  TOsisChapter chapter_;  // the open chapter, until the next one or the book's end
  bool hasChapter_ = false;
  std::set<int> seenBooks_;
  TOsisVerse verse_;
  std::int64_t verseWords_ = 0;  // words counted in verse_.Html up to countedTo_
  std::size_t countedTo_ = 0;
  std::string chapterID_;
  std::string pending_;  // chapter text waiting for the next verse (headings, paragraph marks)
  bool preverse_ = false;
  bool numberWritten_ = false;
  std::size_t numberEnd_ = 0;  // where the verse number ends in verse_.Html
  bool justNumbered_ = false;  // nothing but the number written yet: blanks are dropped
  bool afterNote_ = false;
  char lastChar_ = ' ';
  int divineName_ = 0;  // inside the divine name: its words are written in capitals
  int jesusDepth_ = 0;
  int openJesus_ = 0;
  std::set<std::string> jesusMilestones_;
  std::uint64_t verseSerial_ = 0;
  std::vector<std::pair<std::uint64_t, const char*>> inlineCloses_;
};

}  // namespace vm::osisimport
