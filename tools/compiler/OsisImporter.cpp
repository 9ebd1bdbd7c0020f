#include "compiler/OsisImporter.h"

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
#include "compiler/Utf8Filter.h"

namespace vm {

namespace {

// OSIS book identifiers in book-number order (1-84); a few books have a second spelling below.
constexpr std::array<std::string_view, kBookCount> kOsisBooks = {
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
constexpr TAlias kAliases[] = {{"AddEsth", 69}, {"LetJer", 73}, {"Ps151", 81}, {"SirP", 71}};

constexpr int kBaruch = 72;
constexpr int kLetterOfJeremiah = 73;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsAsciiWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether UTF-8 text after a note begins a word of its own, which the note then keeps apart from
// the word before: a letter or digit, an opening bracket or curly quotation mark
// ("conceived,<note/>and"). Closing punctuation (".", ",", ")", a closing quotation mark) stays
// with the word before.
bool BeginsWord(std::string_view text) {
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (IsAsciiWordChar(text[0]) || c == '(' || c == '[') return true;
  if (c >= 0xC3 && c <= 0xDF) return true;  // a two-byte letter: Latin, Greek, Hebrew
  return text.starts_with("\xE2\x80\x9C") || text.starts_with("\xE2\x80\x98");
}

// Whether the last byte of text ends an opening bracket or quotation mark, after which no blank
// belongs.
bool EndsOpening(char last) {
  return last == '(' || last == '[' || last == '\x9C' || last == '\x98';
}

// A word of the divine name in capitals, as the name is printed: "Lord" is "LORD" like the other
// 6,500 places of the KJV; what follows an apostrophe keeps its case ("LORD's").
std::string DivineNameCapitals(std::string_view word) {
  std::string out(word);
  const std::size_t end = std::min(out.find('\''), out.find("\xE2\x80\x99"));
  for (std::size_t i = 0; i < out.size() && i < end; ++i)
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
  return out;
}

// "Gen.1.1" (optionally "Work:Gen.1.1") into book, chapter, verse; false when it is not one.
// Missing parts are 0. An unknown book gives book -1.
bool SplitOsisRef(std::string_view id, int& book, int& chapter, int& verse) {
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
void PlaceLetterOfJeremiah(int& book, int& chapter) {
  if (book == kBaruch && chapter == 6)
    book = kLetterOfJeremiah;
  else if (book == kLetterOfJeremiah && chapter == 1)
    chapter = 6;
}

std::string CollapseBlanks(std::string_view s) {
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

std::string StrongsText(std::string_view token) {
  // "H0430" -> "H430"; "G2316a" stays; leading zeros go, a lone 0 stays.
  std::string out(1, static_cast<char>(std::toupper(static_cast<unsigned char>(token[0]))));
  std::size_t i = 1;
  while (i + 1 < token.size() && token[i] == '0' && token[i + 1] >= '0' && token[i + 1] <= '9') ++i;
  out.append(token.substr(i));
  return out;
}

bool IsStrongsToken(std::string_view t) {
  if (t.size() < 2 || (t[0] != 'H' && t[0] != 'G' && t[0] != 'h' && t[0] != 'g')) return false;
  std::size_t i = 1;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i == 1 || i - 1 > 5) return false;
  return i == t.size() || (i + 1 == t.size() && std::isalpha(static_cast<unsigned char>(t[i])));
}

// The deepest nesting of elements an input may have.
constexpr int kMaxOsisDepth = 256;
// The longest word the word index keeps whole, in letters, digits and apostrophes.
constexpr std::size_t kMaxWordLetters = 255;
// The longest piece of markup (a tag with its attributes, a comment, an instruction): the parser
// holds one whole, so a longer one is refused before it is read.
constexpr std::size_t kMaxMarkupBytes = std::size_t(1) << 20;
// The input is read and parsed in pieces of this size.
constexpr std::size_t kReadChunk = std::size_t(1) << 20;
// Text is handed on in pieces of about this size (cut at a blank), so that a long text holds
// no more than this in memory.
constexpr std::size_t kTextPiece = std::size_t(1) << 16;
// The words of a growing verse are counted each time it has grown by this much.
constexpr std::size_t kWordCountStep = std::size_t(1) << 16;
// How many invalid UTF-8 places are named; the rest are only counted.
constexpr std::size_t kMaxNamedWarnings = 10;

bool IsWordLetter(std::int32_t cp) {
  return cp < 0x80 ? (IsAsciiWordChar(static_cast<char>(cp)) || cp == '\'')
                   : cp <= 0xFFFF && IsWordCodePoint(cp);
}

// The words the index numbers in a piece of unit text that begins and ends at a blank.
std::int64_t CountIndexWords(std::string_view html, std::uint32_t switches) {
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
  void Consumed() {
    const auto count = static_cast<std::uint64_t>(XML_GetCurrentByteCount(parser_));
    consumed_ = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser_)) + count;
    if (count > kMaxMarkupBytes) Fail(MarkupTooLong());
  }
  static std::string MarkupTooLong() {
    return "markup (a tag with its attributes, a comment) longer than " +
           std::to_string(kMaxMarkupBytes) + " bytes";
  }
  static void OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    Guard(self, [&](TImporter& t) {
      t.Consumed();
      t.Start(name, attributes);
    });
  }
  static void OnEnd(void* self, const XML_Char*) {
    Guard(self, [&](TImporter& t) {
      t.Consumed();
      t.End();
    });
  }
  static void OnText(void* self, const XML_Char* text, int length) {
    Guard(self, [&](TImporter& t) {
      t.Consumed();
      t.TextPiece(std::string_view(text, static_cast<std::size_t>(length)));
    });
  }
  static void OnOther(void* self, const XML_Char*) { static_cast<TImporter*>(self)->Consumed(); }
  static void OnInstruction(void* self, const XML_Char*, const XML_Char*) {
    static_cast<TImporter*>(self)->Consumed();
  }

  // "kjv.xml:12:7": the place of the event being handled (of the error after a failed parse).
  std::string Place() const {
    return source_ + ":" + std::to_string(XML_GetCurrentLineNumber(parser_)) + ":" +
           std::to_string(XML_GetCurrentColumnNumber(parser_) + 1);
  }
  [[noreturn]] void Fail(const std::string& message) const {
    throw EOsisError(Place() + ": " + message);
  }

  static std::string_view Attribute(const XML_Char** attributes, std::string_view name) {
    for (const XML_Char** a = attributes; *a; a += 2)
      if (name == a[0]) return a[1];
    return {};
  }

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

  void Start(const XML_Char* nameText, const XML_Char** attributes) {
    FlushText();
    const std::size_t level = frames_.size();
    if (level > static_cast<std::size_t>(kMaxOsisDepth))
      Fail("elements are nested more than " + std::to_string(kMaxOsisDepth) + " levels deep");
    TFrame& frame = frames_.emplace_back();
    std::string_view name = nameText;
    if (level == 0) {
      sawRoot_ = true;
      if (name != "osis") Fail("the root element is not osis");
    }
    if (header_ > 0) return HeaderStart(name, attributes, level);
    if (skip_ > 0) return;
    if (note_ > 0) return NoteStart(name, attributes, level);
    if (level == 1 && name == "osisText" && !sawText_) {
      sawText_ = true;
      bible_.Work = std::string(Attribute(attributes, "osisIDWork"));
      sink_.WorkNamed(bible_.Work);
    }
    std::string_view type = Attribute(attributes, "type");
    std::string_view sID = Attribute(attributes, "sID");
    std::string_view eID = Attribute(attributes, "eID");
    std::string_view osisID = Attribute(attributes, "osisID");

    auto skipContent = [&] {
      frame.End = eSkipped;
      ++skip_;
    };
    if (name == "header") {
      if (level == 2 && !sawHeader_ && sawText_) {
        sawHeader_ = true;
        frame.End = eHeader;
        header_ = 1;
        return;
      }
      return skipContent();
    }
    if (name == "div" && type == "book") {
      if (!eID.empty()) {
        EndBook();
        return skipContent();
      }
      StartBook(osisID);
      if (!sID.empty()) return skipContent();
      frame.End = eBook;
      return;
    }
    if (name == "chapter") {
      if (!eID.empty()) {
        // An end mark of another chapter is stray. Inside a verse element the chapter ends with
        // the verse (text after the mark, such as a colophon, stays with the verse).
        if (inChapter_ && (eID == chapterID_ || eID == chapterSID_)) {
          if (inVerse_ && verseElement_)
            chapterEndPending_ = true;
          else
            ChapterEndMark();
        }
        return skipContent();
      }
      StartChapter(osisID);
      chapterSID_ = std::string(sID);
      if (!sID.empty()) return skipContent();
      chapterElement_ = true;
      frame.End = eChapter;
      return;
    }
    if (name == "verse") {
      if (!eID.empty()) {
        EndVerse();
        return skipContent();
      }
      StartVerse(osisID);
      if (!sID.empty()) return skipContent();
      verseElement_ = true;
      frame.End = eVerse;
      return;
    }
    if (name == "note") {
      if (!Target()) return skipContent();
      frame.End = eNote;
      note_ = 1;
      noteCrossReference_ = type == "crossReference";
      noteText_.clear();
      noteRefs_.clear();
      noteSkip_ = 0;
      noteLevel_ = level;
      refOpen_ = false;
      return;
    }
    if (name == "w") {
      frame.End = eStrongs;
      frame.Data = std::string(Attribute(attributes, "lemma"));
      return;
    }
    if (name == "q") {
      const bool jesus = Attribute(attributes, "who") == "Jesus";
      if (!eID.empty()) {
        if (jesusMilestones_.erase(std::string(eID))) EndJesus();
        return skipContent();
      }
      if (!jesus) return;
      bible_.HasRedWords = true;
      StartJesus();
      if (!sID.empty()) {
        jesusMilestones_.insert(std::string(sID));
        return skipContent();
      }
      frame.End = eJesus;
      return;
    }
    if (name == "div" && type == "x-milestone") {
      std::string_view sub = Attribute(attributes, "subType");
      if (sub == "x-preverse" && inVerse_) {
        if (!sID.empty() && !numberWritten_) preverse_ = true;
        if (!eID.empty()) preverse_ = false;
      }
      return skipContent();
    }
    if ((name == "div" && type == "x-p") || name == "p" || name == "lg") {
      if (eID.empty()) Markup("<span class=\"pb\"></span>");
      if (!sID.empty() || !eID.empty()) return skipContent();
      return;
    }
    if (name == "l" || name == "item") {
      if (eID.empty()) {
        Markup("<span class=\"line\"></span>");
        std::string_view levelText = Attribute(attributes, "level");
        if (!levelText.empty() && levelText != "1") Markup("<span class=\"indent\"></span>");
      }
      if (!sID.empty() || !eID.empty()) return skipContent();
      return;
    }
    if (name == "lb") {
      Markup("<span class=\"line\"></span>");
      return skipContent();
    }
    if (name == "milestone") return skipContent();
    if (name == "title") {
      if (!sID.empty() || !eID.empty()) return skipContent();
      Markup(type == "psalm" ? "<div class=\"heading psalm\">" : "<div class=\"heading\">");
      frame.End = eClose;
      frame.Data = "</div>";
      return;
    }
    if (name == "speaker") {
      Markup("<div class=\"speaker\">");
      frame.End = eClose;
      frame.Data = "</div>";
      return;
    }
    if (name == "transChange") return Wrap(frame, "<span class=\"added\">", "</span>");
    if (name == "divineName") {
      ++divineName_;
      Wrap(frame, "<span class=\"divineName\">", "</span>");
      frame.End = eDivineName;
      return;
    }
    if (name == "hi") {
      if (type == "italic") return Wrap(frame, "<i>", "</i>");
      if (type == "bold") return Wrap(frame, "<b>", "</b>");
      if (type == "small-caps") return Wrap(frame, "<span class=\"divineName\">", "</span>");
    }
    if (name == "reference") {
      std::string_view osisRef = Attribute(attributes, "osisRef");
      if (!osisRef.empty()) {
        TBibleRanges ranges = OsisRefRanges(osisRef);
        if (ranges.empty()) return;
        return Wrap(frame, "<a href=\"verse.asp?ref=" + VerseLinkRef(ranges[0]) + "\">", "</a>");
      }
      // The passage is named by the text that follows: the link is put in at the end.
      frame.End = eReference;
      frame.Target = Target();
      frame.Serial = verseSerial_;
      frame.At = frame.Target ? frame.Target->size() : 0;
      frame.Pushed = numberWritten_;
      ++references_;
      return;
    }
    // seg, foreign, name, rdg, catchWord, list, other divs: their text only
  }

  void End() {
    FlushText();
    TFrame& frame = frames_.back();
    const std::size_t level = frames_.size() - 1;
    if (header_ > 0) {
      HeaderEnd(level);
    } else if (skip_ > 0) {
      if (frame.End == eSkipped) --skip_;
    } else if (note_ > 0) {
      NoteEnd(level);
    } else {
      switch (frame.End) {
        case eBook:
          EndBook();
          break;
        case eChapter:
          EndChapter();
          chapterElement_ = false;
          break;
        case eVerse:
          EndVerse();
          verseElement_ = false;
          if (chapterEndPending_) ChapterEndMark();
          break;
        case eStrongs:
          StrongsNumbers(frame.Data);
          break;
        case eJesus:
          EndJesus();
          break;
        case eClose:
          Markup(frame.Data);
          break;
        case eDivineName:
          --divineName_;
          [[fallthrough]];
        case eWrap:
          Unwrap(frame);
          break;
        case eReference:
          --references_;
          EndReference(frame);
          break;
        default:
          break;
      }
    }
    frames_.pop_back();
  }

  // An inline element: its open tag now, its close tag at its end (dropped when a verse ended
  // inside it; the verse end closed it).
  void Wrap(TFrame& frame, const std::string& open, const char* close) {
    frame.End = eWrap;
    frame.Pushed = inVerse_;
    frame.Serial = verseSerial_;
    frame.Data = close;
    InlineMarkup(open);
    if (frame.Pushed) inlineCloses_.push_back({frame.Serial, close});
  }
  void Unwrap(const TFrame& frame) {
    if (!frame.Pushed) {
      Markup(frame.Data);
    } else if (inVerse_ && frame.Serial == verseSerial_ && !inlineCloses_.empty() &&
               inlineCloses_.back().first == frame.Serial) {
      inlineCloses_.pop_back();
      Markup(frame.Data);
    }
  }

  // A reference without osisRef becomes a link to the first passage its text names, when the
  // text stayed in one place (a verse that ends inside it keeps the text unlinked). The link
  // begins after the verse number, wherever the text wrote it.
  void EndReference(const TFrame& frame) {
    TBibleRanges ranges;
    for (const TRefMatch& m :
         ScanBibleRefs(CollapseBlanks(frame.Text), 0, inVerse_ ? verse_.Ref : 0)) {
      ranges.push_back({m.StartRef, m.EndRef == m.StartRef ? 0 : m.EndRef});
      break;
    }
    if (ranges.empty() || !frame.Target || frame.Target != Target() ||
        frame.Serial != verseSerial_ || frame.At > frame.Target->size())
      return;
    std::size_t at = frame.At;
    if (frame.Target == &verse_.Html && !frame.Pushed && numberWritten_)
      at = std::max(at, numberEnd_);
    frame.Target->insert(at, "<a href=\"verse.asp?ref=" + VerseLinkRef(ranges[0]) + "\">");
    *frame.Target += "</a>";
  }

  void StrongsNumbers(std::string_view lemmas) {
    for (std::string_view lemma : Split(lemmas)) {
      if (lemma.substr(0, 7) != "strong:") continue;
      std::string_view token = lemma.substr(7);
      if (!IsStrongsToken(token)) continue;
      std::string number = StrongsText(token);
      InlineMarkup("<span class=\"esstrongs\"> &lt;" + number + "&gt;</span>");
      if (inVerse_) {
        bible_.HasStrongs = true;
        if (std::find(verse_.Strongs.begin(), verse_.Strongs.end(), number) == verse_.Strongs.end())
          verse_.Strongs.push_back(number);
      }
    }
  }

  // ---- The header --------------------------------------------------------------------------

  void HeaderStart(std::string_view name, const XML_Char** attributes, std::size_t level) {
    const std::size_t depth = level - headerLevel();
    if (depth == 1 && name == "work") {
      workName_ = std::string(Attribute(attributes, "osisWork"));
      workTitle_.clear();
      workRights_.clear();
      workTitleSeen_ = workRightsSeen_ = false;
    }
    headerText_ = nullptr;
    if (depth == 2 && name == "title" && !workTitleSeen_) {
      workTitleSeen_ = true;
      headerText_ = &workTitle_;
    } else if (depth == 2 && name == "rights" && !workRightsSeen_) {
      workRightsSeen_ = true;
      headerText_ = &workRights_;
    }
    headerTextLevel_ = level;
  }
  void HeaderEnd(std::size_t level) {
    const std::size_t depth = level - headerLevel();
    if (depth == 0) {
      header_ = 0;
    } else if (depth == 1 && !workChosen_ && (bible_.Work.empty() || bible_.Work == workName_)) {
      workChosen_ = true;
      bible_.Title = CollapseBlanks(workTitle_);
      bible_.Rights = CollapseBlanks(workRights_);
    }
    headerText_ = nullptr;
  }
  std::size_t headerLevel() const { return 2; }

  // ---- Notes -------------------------------------------------------------------------------
  // A note's content is read for its text (the verse labels and notes inside left out) and,
  // for a cross reference, for the passages of its references.

  void NoteStart(std::string_view name, const XML_Char** attributes, std::size_t level) {
    if (noteSkip_ > 0) {
      ++noteSkip_;
      return;
    }
    const bool label = name == "reference" && Attribute(attributes, "type") == "annotateRef";
    if (label || name == "note") {
      noteSkip_ = 1;
      return;
    }
    if (level == noteLevel_ + 1 && name == "reference") {
      noteRefs_.push_back({std::string(Attribute(attributes, "osisRef")), ""});
      refOpen_ = true;
    }
  }
  void NoteEnd(std::size_t level) {
    if (noteSkip_ > 0) {
      --noteSkip_;
      return;
    }
    if (level == noteLevel_ + 1) refOpen_ = false;
    if (level != noteLevel_) return;
    note_ = 0;
    WriteNote();
  }

  // A note leaves the text as it is: a footnote becomes a marker whose title holds the note; a
  // cross reference becomes one "verse.asp" link per passage, which shows it on hover.
  void WriteNote() {
    if (!Target()) return;
    std::string html;
    if (noteCrossReference_) {
      for (const TNoteRef& ref : noteRefs_) {
        for (const TBibleRange& range : NoteRefRanges(ref)) {
          html += "<a href=\"verse.asp?ref=" + VerseLinkRef(range) + "\">";
          AppendHtmlText(html, "\xE2\x80\xA0", options_.Encoding);  // dagger
          html += "</a>";
        }
      }
      if (!html.empty()) html = "<span class=\"xref\">" + html + "</span>";
    }
    if (html.empty()) {
      std::string text = CollapseBlanks(noteText_);
      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      if (text.empty()) return;
      html = "<a class=\"fn\" title=\"";
      AppendHtmlText(html, text, options_.Encoding, true);
      html += "\">*</a>";
    }
    InlineMarkup(html);
    afterNote_ = true;
    wordRun_ = 0;
  }

  struct TNoteRef {
    std::string OsisRef;
    std::string Text;
  };

  TBibleRanges NoteRefRanges(const TNoteRef& ref) const {
    if (!ref.OsisRef.empty()) return OsisRefRanges(ref.OsisRef);
    TBibleRanges ranges;
    for (const TRefMatch& m : ScanBibleRefs(CollapseBlanks(ref.Text), 0, inVerse_ ? verse_.Ref : 0))
      ranges.push_back({m.StartRef, m.EndRef == m.StartRef ? 0 : m.EndRef});
    return ranges;
  }

  // The range of an osisRef ("Exod.30.12", "John.3.16-John.3.18").
  static TBibleRanges OsisRefRanges(std::string_view osisRef) {
    TBibleRanges ranges;
    std::size_t dash = osisRef.find('-');
    TVerseRef ends[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      std::string_view part =
          k == 0 ? osisRef.substr(0, dash)
                 : (dash == std::string_view::npos ? std::string_view() : osisRef.substr(dash + 1));
      int book, chapter, verse;
      if (part.empty() || !SplitOsisRef(part, book, chapter, verse) || book <= 0 || chapter > 255 ||
          verse > 255)
        continue;
      PlaceLetterOfJeremiah(book, chapter);
      ends[k] = MakeVerseRef(book, chapter, verse);
    }
    if (ends[0] != 0) ranges.push_back({ends[0], ends[1] == ends[0] ? 0 : ends[1]});
    return ranges;
  }

  // ---- Text --------------------------------------------------------------------------------

  void TextPiece(std::string_view text) {
    if (header_ > 0) {
      if (headerText_ && frames_.size() - 1 == headerTextLevel_ && headerText_->size() < kTextPiece)
        headerText_->append(text.substr(0, kTextPiece - headerText_->size()));
      return;
    }
    if (skip_ > 0 || frames_.empty()) return;
    if (note_ > 0) {
      if (noteSkip_ == 0) {
        noteText_.append(text);
        if (refOpen_) noteRefs_.back().Text.append(text);
      }
      return;
    }
    if (text_.empty()) {
      textLine_ = XML_GetCurrentLineNumber(parser_);
      textColumn_ = XML_GetCurrentColumnNumber(parser_) + 1;
    }
    text_.append(text);
    if (references_ > 0)
      for (TFrame& f : frames_)
        if (f.End == eReference) f.Text.append(text);
    if (text_.size() >= nextPiece_) FlushText(true);
  }

  // Hands the text read since the last element on. partial: only a part that ends at a blank
  // after something visible (the rest waits for more), so that long text is handled in pieces.
  void FlushText(bool partial = false) {
    if (text_.empty()) return;
    if (!partial) {
      Text(text_, textContinued_);
      text_.clear();
      textContinued_ = false;
      nextPiece_ = kTextPiece;
      return;
    }
    // Text that cannot be cut yet is looked at again when it has doubled, so that a long run
    // costs time in proportion to its length.
    nextPiece_ = std::max(kTextPiece, 2 * text_.size());
    const std::size_t visible = text_.find_first_not_of(" \t\n\r");
    if (visible == std::string::npos) {
      text_.resize(1);  // blanks count as one
      return;
    }
    const std::size_t blank = text_.find_last_of(" \t\n\r");
    if (blank == std::string::npos || blank < visible) {
      CheckWordLength(text_, wordRun_);  // one long run: refused if it is a word
      return;
    }
    Text(std::string_view(text_).substr(0, blank + 1), textContinued_);
    textContinued_ = true;
    text_.erase(0, blank + 1);
    nextPiece_ = std::max(kTextPiece, text_.size() + kTextPiece);
  }

  std::string TextPlace() const {
    return source_ + ":" + std::to_string(textLine_) + ":" + std::to_string(textColumn_);
  }

  // Refuses a run of letters longer than the word index keeps of a word; run is the run that
  // ends before text. Returns the run that text ends with.
  std::size_t CheckWordLength(std::string_view text, std::size_t run) const {
    if (options_.Encoding != oeUtf8) return 0;
    for (std::size_t i = 0; i < text.size();) {
      UChar32 cp = static_cast<unsigned char>(text[i]);
      if (cp < 0x80) {
        ++i;
      } else {
        std::int32_t at = static_cast<std::int32_t>(i);
        U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), cp);
        i = static_cast<std::size_t>(at);
      }
      run = IsWordLetter(cp) ? run + 1 : 0;
      if (run > kMaxWordLetters)
        throw EOsisError(TextPlace() + ": a word of more than " + std::to_string(kMaxWordLetters) +
                         " letters, more than the word index keeps of a word");
    }
    return run;
  }

  void Text(std::string_view text, bool continued) {
    std::string* out = Target();
    bool visible = std::any_of(text.begin(), text.end(), [](char c) { return !IsBlank(c); });
    if (!out) {
      if (visible && !continued) {
        if (bible_.IgnoredPassages++ == 0) bible_.FirstIgnored = TextPlace();
      }
      return;
    }
    if (!visible && out->empty()) return;
    if (visible && inVerse_ && !preverse_) WriteNumber();
    out = Target();
    const std::size_t run = CheckWordLength(text, wordRun_);
    for (std::size_t i = 0; i < text.size();) {
      if (IsBlank(text[i])) {
        if (!out->empty() && out->back() != ' ' && !(inVerse_ && justNumbered_)) *out += ' ';
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < text.size() && !IsBlank(text[j])) ++j;
      // A note between two words still separates them.
      if (afterNote_ && !IsBlank(lastChar_) && !EndsOpening(lastChar_) &&
          BeginsWord(text.substr(i)) && out->back() != ' ')
        *out += ' ';
      std::string_view word = text.substr(i, j - i);
      if (divineName_ > 0)
        AppendHtmlText(*out, DivineNameCapitals(word), options_.Encoding);
      else
        AppendHtmlText(*out, word, options_.Encoding);
      lastChar_ = text[j - 1];
      afterNote_ = false;
      justNumbered_ = false;
      i = j;
    }
    wordRun_ = run;  // a word may go on in the next text
    if (out == &verse_.Html && !verse_.Html.empty() && verse_.Html.back() == ' ') CountWords();
  }

  // Counts the words of the open verse each time it has grown by kWordCountStep (the text
  // ends at a blank here, so each piece counts on its own), and refuses the verse as soon as
  // it holds more words than the index can number.
  void CountWords() {
    if (options_.WordSwitches == 0 || verse_.Html.size() < countedTo_ + kWordCountStep) return;
    verseWords_ +=
        CountIndexWords(std::string_view(verse_.Html).substr(countedTo_), options_.WordSwitches);
    countedTo_ = verse_.Html.size();
    if (verseWords_ > kMaxIdxWordNumber + 1)
      throw EOsisError(FormatVerseRef(verse_.Ref) + " has more than " +
                       std::to_string(kMaxIdxWordNumber + 1) +
                       " words, more than the word index can number in one verse");
  }

  // ---- Output targets ----------------------------------------------------------------------

  // Where markup goes now: the open verse, the text waiting for the next verse of the open
  // chapter, or nowhere (outside every chapter).
  std::string* Target() {
    if (inVerse_) return &verse_.Html;
    if (inChapter_) return &pending_;
    return nullptr;
  }

  void Markup(std::string_view html) {
    if (std::string* out = Target()) {
      *out += html;
      if (!html.empty()) wordRun_ = 0;
    }
  }

  // Markup that belongs after the verse number (notes, inline elements).
  void InlineMarkup(std::string_view html) {
    if (inVerse_ && !preverse_) WriteNumber();
    Markup(html);
  }

  void WriteNumber() {
    if (numberWritten_) return;
    numberWritten_ = true;
    justNumbered_ = true;
    verse_.Html += "<span class=\"vb\"></span><span class=\"versenum\" data-n=\"" +
                   std::to_string(RefVerse(verse_.Ref)) + "\"></span>";
    if (jesusDepth_ > 0) {
      verse_.Html += "<span class=\"JesusWords\">";
      ++openJesus_;
    }
    numberEnd_ = verse_.Html.size();
    wordRun_ = 0;
  }

  // ---- Structure ---------------------------------------------------------------------------

  void StartBook(std::string_view id) {
    EndBook();
    int book = OsisBookNumber(id);
    if (book == 0) Fail("unknown book identifier \"" + std::string(id) + "\"");
    inBook_ = true;
    book_ = TOsisBook{};
    book_.Book = book;
    book_.OsisID = std::string(id);
    lastChapter_ = 0;
  }

  void EndBook() {
    EndChapter();
    DeliverChapter();
    inBook_ = false;
  }

  // Hands the chapter on: it is complete once another chapter or the book's end follows.
  void DeliverChapter() {
    if (!hasChapter_) return;
    hasChapter_ = false;
    sink_.Chapter(book_, std::move(chapter_));
    chapter_ = TOsisChapter{};
  }

  void StartChapter(std::string_view id) {
    EndChapter();
    int book, chapter, verse;
    if (!SplitOsisRef(id, book, chapter, verse) || chapter < 1 || chapter > 255 || verse != 0)
      Fail("\"" + std::string(id) + "\" is not a chapter identifier");
    if (book < 0) Fail("unknown book identifier in \"" + std::string(id) + "\"");
    if (!inBook_) {
      StartBook(id.substr(0, id.find('.')));
    } else if (OsisBookNumber(book_.OsisID) != book) {
      Fail("chapter " + std::string(id) + " outside its book " + book_.OsisID);
    }
    PlaceLetterOfJeremiah(book, chapter);
    if (book != book_.Book) {  // Baruch 6: the Letter of Jeremiah is a book of its own
      std::string osisID = book_.OsisID;
      EndBook();
      StartBook("EpJer");
      book_.OsisID = osisID;
    }
    if (lastChapter_ >= chapter)
      Fail("chapter " + std::string(id) + " is out of order or repeated");
    if (lastChapter_ == 0) {
      if (!seenBooks_.insert(book_.Book).second)
        throw EOsisError(source_ + ": book " + book_.OsisID + " appears twice");
    }
    DeliverChapter();
    chapter_ = TOsisChapter{chapter, {}};
    hasChapter_ = true;
    lastChapter_ = chapter;
    chapterID_ = std::string(id);
    inChapter_ = true;
    suspended_ = false;
    pending_.clear();
  }

  // Inside a chapter element its end mark only suspends it: text after the mark is left out,
  // but a verse of the same chapter that still follows opens it again.
  void ChapterEndMark() {
    bool suspend = chapterElement_ && inChapter_;
    EndChapter();
    suspended_ = suspend;
  }

  void EndChapter() {
    EndVerse();
    suspended_ = false;
    chapterEndPending_ = false;
    if (!inChapter_) return;
    inChapter_ = false;
    // Text after the last verse of a chapter stays with that verse.
    if (HasVisibleText(pending_)) {
      if (chapter_.Verses.empty()) {
        ++bible_.IgnoredPassages;
      } else {
        std::string& html = chapter_.Verses.back().Html;
        html.insert(html.size() - 1, pending_);
      }
    }
    pending_.clear();
  }

  static bool HasVisibleText(const std::string& html) {
    bool inTag = false;
    for (char c : html) {
      if (c == '<')
        inTag = true;
      else if (c == '>')
        inTag = false;
      else if (!inTag && !IsBlank(c))
        return true;
    }
    return false;
  }

  void StartVerse(std::string_view ids) {
    EndVerse();
    std::vector<TVerseRef> refs;
    for (std::string_view idView : Split(ids)) {
      const std::string id(idView);
      int book, chapter, verse;
      if (!SplitOsisRef(id, book, chapter, verse) || chapter < 1 || chapter > 255 || verse < 1 ||
          verse > 255)
        Fail("\"" + id + "\" is not a verse identifier");
      if (book < 0) Fail("unknown book identifier in \"" + id + "\"");
      if (!inChapter_ && suspended_) inChapter_ = true;
      if (!inChapter_) Fail("verse " + id + " outside any chapter");
      PlaceLetterOfJeremiah(book, chapter);
      if (book != book_.Book || chapter != chapter_.Chapter)
        Fail("verse " + id + " outside its chapter " + chapterID_);
      TVerseRef ref = MakeVerseRef(book, chapter, verse);
      TVerseRef last =
          refs.empty() ? (chapter_.Verses.empty() ? 0 : chapter_.Verses.back().Ref) : refs.back();
      if (!chapter_.Verses.empty() || !refs.empty()) {
        if (!chapter_.Verses.empty())
          for (TVerseRef r : chapter_.Verses.back().MoreRefs) last = std::max(last, r);
        if (ref <= last) Fail("verse " + id + " is out of order or repeated");
      }
      refs.push_back(ref);
    }
    if (refs.empty()) Fail("a verse without an identifier");
    verse_ = TOsisVerse{};
    verse_.Ref = refs[0];
    verse_.MoreRefs.assign(refs.begin() + 1, refs.end());
    verse_.Html = std::move(pending_);
    pending_.clear();
    inVerse_ = true;
    numberWritten_ = false;
    justNumbered_ = false;
    preverse_ = false;
    afterNote_ = false;
    lastChar_ = ' ';
    ++verseSerial_;
    verseWords_ = 0;
    countedTo_ = 0;
  }

  void EndVerse() {
    if (!inVerse_) return;
    WriteNumber();
    while (!inlineCloses_.empty()) {
      verse_.Html += inlineCloses_.back().second;
      inlineCloses_.pop_back();
    }
    for (; openJesus_ > 0; --openJesus_) verse_.Html += "</span>";
    while (!verse_.Html.empty() && verse_.Html.back() == ' ') verse_.Html.pop_back();
    verse_.Html += ' ';
    inVerse_ = false;
    ++bible_.VerseCount;
    chapter_.Verses.push_back(std::move(verse_));
  }

  void StartJesus() {
    ++jesusDepth_;
    if (inVerse_ && numberWritten_) {
      verse_.Html += "<span class=\"JesusWords\">";
      ++openJesus_;
    }
  }

  void EndJesus() {
    if (jesusDepth_ > 0) --jesusDepth_;
    if (inVerse_ && openJesus_ > 0) {
      verse_.Html += "</span>";
      --openJesus_;
    }
  }

  static std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && IsBlank(s[i])) ++i;
      std::size_t j = i;
      while (j < s.size() && !IsBlank(s[j])) ++j;
      if (j > i) out.push_back(s.substr(i, j - i));
      i = j;
    }
    return out;
  }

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

// Gathers the chapters handed on into books, as ImportOsis returns them.
class TCollectingSink : public IOsisSink {
 public:
  std::vector<TOsisBook> Books;
  void Chapter(const TOsisBook& book, TOsisChapter&& chapter) override {
    if (Books.empty() || Books.back().Book != book.Book)
      Books.push_back(TOsisBook{book.Book, book.OsisID, {}});
    Books.back().Chapters.push_back(std::move(chapter));
  }
};

}  // namespace

int OsisBookNumber(std::string_view osisID) {
  for (std::size_t i = 0; i < kOsisBooks.size(); ++i)
    if (kOsisBooks[i] == osisID) return static_cast<int>(i) + 1;
  for (const TAlias& a : kAliases)
    if (a.Name == osisID) return a.Book;
  return 0;
}

void AppendHtmlText(std::string& out, std::string_view utf8, TOsisEncoding encoding, bool quote) {
  for (std::size_t i = 0; i < utf8.size();) {
    char c = utf8[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      ++i;
      AppendHtmlEscaped(out, c, quote ? heAttribute : heText);
      continue;
    }
    UChar32 cp;
    std::int32_t at = static_cast<std::int32_t>(i);
    U8_NEXT(utf8.data(), at, static_cast<std::int32_t>(utf8.size()), cp);
    i = static_cast<std::size_t>(at);
    if (cp < 0) cp = 0xFFFD;  // an invalid sequence
    if (encoding == oeWindows1252) {
      if (int b = Windows1252FromCodePoint(static_cast<char32_t>(cp)); b >= 0)
        out += static_cast<char>(b);
      else
        out += "&#" + std::to_string(cp) + ";";
    } else if (cp <= 0xFFFF && IsWordCodePoint(cp)) {
      out += "&#" + std::to_string(cp) + ";";
    } else {
      char bytes[U8_MAX_LENGTH];
      std::int32_t length = 0;
      [[maybe_unused]] UBool error = false;
      U8_APPEND(bytes, length, U8_MAX_LENGTH, cp, error);
      out.append(bytes, static_cast<std::size_t>(length));
    }
  }
}

std::string VerseLinkRef(const TBibleRange& range) {
  std::string text = FormatVerseRange(range, bnsAbbrev);
  std::string out;
  for (char c : text) {
    if (IsAsciiWordChar(c) || c == ':' || c == '-' || c == '.') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      static const char* hex = "0123456789ABCDEF";
      out += '%';
      out += hex[(static_cast<unsigned char>(c) >> 4) & 15];
      out += hex[static_cast<unsigned char>(c) & 15];
    }
  }
  return out;
}

TOsisBible ReadOsis(std::string_view xml, const TOsisOptions& options,
                    const std::string& sourceName, IOsisSink& sink) {
  std::size_t at = 0;
  return TImporter(options, sourceName, sink).Run([&] {
    std::string_view piece = xml.substr(at, std::min(kReadChunk, xml.size() - at));
    at += piece.size();
    return piece;
  });
}

TOsisBible ReadOsisFile(const std::string& path, const TOsisOptions& options, IOsisSink& sink) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EOsisError(path + ": cannot read the file: " + std::strerror(errno));
  struct TClose {
    int Fd;
    ~TClose() { ::close(Fd); }
  } closer{fd};
  std::string buffer(kReadChunk, '\0');
  return TImporter(options, path, sink).Run([&] {
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n >= 0) return std::string_view(buffer.data(), static_cast<std::size_t>(n));
      if (errno != EINTR)
        throw EOsisError(path + ": cannot read the file: " + std::strerror(errno));
    }
  });
}

namespace {
TOsisBible Collected(TOsisBible bible, TCollectingSink& sink) {
  bible.Books = std::move(sink.Books);
  std::stable_sort(bible.Books.begin(), bible.Books.end(),
                   [](const TOsisBook& a, const TOsisBook& b) { return a.Book < b.Book; });
  return bible;
}
}  // namespace

TOsisBible ImportOsis(std::string_view xml, const TOsisOptions& options,
                      const std::string& sourceName) {
  TCollectingSink sink;
  return Collected(ReadOsis(xml, options, sourceName, sink), sink);
}

TOsisBible ImportOsisFile(const std::string& path, const TOsisOptions& options) {
  TCollectingSink sink;
  return Collected(ReadOsisFile(path, options, sink), sink);
}

}  // namespace vm
