#include "compiler/OsisImporter.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "common/bookfiles/ParseUtils.h"
#include "common/scripture/BibleRefs.h"
#include "common/util/Encodings.h"
#include "common/util/HtmlText.h"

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

class TImporter {
 public:
  TImporter(std::string_view xml, const TOsisOptions& options, std::string source)
      : xml_(xml), options_(options), source_(std::move(source)) {}

  TOsisBible Run() {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(
        xml_.data(), xml_.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!parsed) Fail(parsed.offset, std::string("not well-formed XML: ") + parsed.description());
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "osis") != 0)
      Fail(root.offset_debug(), "the root element is not osis");
    RequireDepth(root);
    ReadHeader(root);
    Walk(root);
    EndBook();
    std::sort(bible_.Books.begin(), bible_.Books.end(),
              [](const TOsisBook& a, const TOsisBook& b) { return a.Book < b.Book; });
    for (std::size_t i = 1; i < bible_.Books.size(); ++i)
      if (bible_.Books[i].Book == bible_.Books[i - 1].Book)
        throw EOsisError(source_ + ": book " + bible_.Books[i].OsisID + " appears twice");
    return std::move(bible_);
  }

 private:
  // The walk below recurses once per level of elements: a document nested deeper than any
  // Bible is refused up front, with the place of its first element that is too deep.
  void RequireDepth(pugi::xml_node root) const {
    int depth = 0;
    for (pugi::xml_node node = root; node;) {
      if (pugi::xml_node child = node.first_child()) {
        node = child;
        if (++depth > kMaxOsisDepth)
          Fail(node,
               "elements are nested more than " + std::to_string(kMaxOsisDepth) + " levels deep");
        continue;
      }
      while (node && node != root && !node.next_sibling()) {
        node = node.parent();
        --depth;
      }
      if (!node || node == root) break;
      node = node.next_sibling();
    }
  }

  [[noreturn]] void Fail(std::ptrdiff_t offset, const std::string& message) const {
    throw EOsisError(Place(offset) + ": " + message);
  }

  // "kjv.xml:12:7" for a byte offset into the input.
  std::string Place(std::ptrdiff_t offset) const {
    std::size_t at = offset < 0 ? 0 : std::min<std::size_t>(offset, xml_.size());
    std::size_t line = 1 + std::count(xml_.begin(), xml_.begin() + at, '\n');
    std::size_t lineStart = at == 0 ? std::string_view::npos : xml_.rfind('\n', at - 1);
    std::size_t column = lineStart == std::string_view::npos ? at + 1 : at - lineStart;
    return source_ + ":" + std::to_string(line) + ":" + std::to_string(column);
  }
  // offset_debug points at the element name; the place named is its "<".
  [[noreturn]] void Fail(pugi::xml_node node, const std::string& message) const {
    std::ptrdiff_t offset = node.offset_debug();
    if (offset > 0 && xml_[offset - 1] == '<') --offset;
    Fail(offset, message);
  }

  void ReadHeader(pugi::xml_node root) {
    pugi::xml_node text = root.child("osisText");
    bible_.Work = text.attribute("osisIDWork").value();
    pugi::xml_node header = text.child("header");
    for (pugi::xml_node work : header.children("work")) {
      if (!bible_.Work.empty() && bible_.Work != work.attribute("osisWork").value()) continue;
      bible_.Title = CollapseBlanks(work.child("title").text().get());
      bible_.Rights = CollapseBlanks(work.child("rights").text().get());
      break;
    }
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
    if (std::string* out = Target()) *out += html;
  }

  // Markup that belongs after the verse number (notes, inline elements).
  void InlineMarkup(std::string_view html) {
    if (inVerse_ && !preverse_) WriteNumber();
    Markup(html);
  }

  void Text(std::string_view text, pugi::xml_node node) {
    std::string* out = Target();
    bool visible = std::any_of(text.begin(), text.end(), [](char c) { return !IsBlank(c); });
    if (!out) {
      if (visible) {
        if (bible_.IgnoredPassages++ == 0) bible_.FirstIgnored = Place(node.offset_debug());
      }
      return;
    }
    if (!visible && out->empty()) return;
    if (visible && inVerse_ && !preverse_) WriteNumber();
    out = Target();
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
  }

  // ---- Structure ---------------------------------------------------------------------------

  void StartBook(pugi::xml_node node, std::string_view id) {
    EndBook();
    int book = OsisBookNumber(id);
    if (book == 0) Fail(node, "unknown book identifier \"" + std::string(id) + "\"");
    inBook_ = true;
    book_ = TOsisBook{};
    book_.Book = book;
    book_.OsisID = std::string(id);
  }

  void EndBook() {
    EndChapter();
    if (inBook_ && !book_.Chapters.empty()) bible_.Books.push_back(std::move(book_));
    inBook_ = false;
  }

  void StartChapter(pugi::xml_node node, std::string_view id) {
    EndChapter();
    int book, chapter, verse;
    if (!SplitOsisRef(id, book, chapter, verse) || chapter < 1 || chapter > 255 || verse != 0)
      Fail(node, "\"" + std::string(id) + "\" is not a chapter identifier");
    if (book < 0) Fail(node, "unknown book identifier in \"" + std::string(id) + "\"");
    if (!inBook_) {
      StartBook(node, id.substr(0, id.find('.')));
    } else if (OsisBookNumber(book_.OsisID) != book) {
      Fail(node, "chapter " + std::string(id) + " outside its book " + book_.OsisID);
    }
    PlaceLetterOfJeremiah(book, chapter);
    if (book != book_.Book) {  // Baruch 6: the Letter of Jeremiah is a book of its own
      std::string osisID = book_.OsisID;
      EndBook();
      StartBook(node, "EpJer");
      book_.OsisID = osisID;
    }
    if (!book_.Chapters.empty() && book_.Chapters.back().Chapter >= chapter)
      Fail(node, "chapter " + std::string(id) + " is out of order or repeated");
    book_.Chapters.push_back(TOsisChapter{chapter, {}});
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
    TOsisChapter& chapter = book_.Chapters.back();
    if (HasVisibleText(pending_)) {
      if (chapter.Verses.empty()) {
        ++bible_.IgnoredPassages;
      } else {
        std::string& html = chapter.Verses.back().Html;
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

  void StartVerse(pugi::xml_node node, std::string_view ids) {
    EndVerse();
    std::vector<TVerseRef> refs;
    std::istringstream words{std::string(ids)};
    for (std::string id; words >> id;) {
      int book, chapter, verse;
      if (!SplitOsisRef(id, book, chapter, verse) || chapter < 1 || chapter > 255 || verse < 1 ||
          verse > 255)
        Fail(node, "\"" + id + "\" is not a verse identifier");
      if (book < 0) Fail(node, "unknown book identifier in \"" + id + "\"");
      if (!inChapter_ && suspended_) inChapter_ = true;
      if (!inChapter_) Fail(node, "verse " + id + " outside any chapter");
      PlaceLetterOfJeremiah(book, chapter);
      if (book != book_.Book || chapter != book_.Chapters.back().Chapter)
        Fail(node, "verse " + id + " outside its chapter " + chapterID_);
      TVerseRef ref = MakeVerseRef(book, chapter, verse);
      TVerseRef last =
          refs.empty()
              ? (book_.Chapters.back().Verses.empty() ? 0 : book_.Chapters.back().Verses.back().Ref)
              : refs.back();
      if (!book_.Chapters.back().Verses.empty() || !refs.empty()) {
        for (TVerseRef r : book_.Chapters.back().Verses.empty()
                               ? std::vector<TVerseRef>{}
                               : book_.Chapters.back().Verses.back().MoreRefs)
          last = std::max(last, r);
        if (ref <= last) Fail(node, "verse " + id + " is out of order or repeated");
      }
      refs.push_back(ref);
    }
    if (refs.empty()) Fail(node, "a verse without an identifier");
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
    book_.Chapters.back().Verses.push_back(std::move(verse_));
  }

  // ---- Elements ----------------------------------------------------------------------------

  void Walk(pugi::xml_node parent) {
    for (pugi::xml_node node : parent.children()) {
      switch (node.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
          Text(node.value(), node);
          break;
        case pugi::node_element:
          Element(node);
          break;
        default:
          break;
      }
    }
  }

  // An inline element: its open tag, its children, its close tag (dropped when a verse ended
  // inside it; the verse end closed it).
  void Wrap(pugi::xml_node node, const char* open, const char* close) {
    bool pushed = inVerse_;
    std::uint64_t serial = verseSerial_;
    InlineMarkup(open);
    if (pushed) inlineCloses_.push_back({serial, close});
    Walk(node);
    if (!pushed) {
      Markup(close);
    } else if (inVerse_ && serial == verseSerial_ && !inlineCloses_.empty() &&
               inlineCloses_.back().first == serial) {
      inlineCloses_.pop_back();
      Markup(close);
    }
  }

  void Element(pugi::xml_node node) {
    std::string_view name = node.name();
    std::string_view type = node.attribute("type").value();
    std::string_view sID = node.attribute("sID").value();
    std::string_view eID = node.attribute("eID").value();
    std::string_view osisID = node.attribute("osisID").value();

    if (name == "header") return;
    if (name == "div" && type == "book") {
      if (!eID.empty()) {
        EndBook();
        return;
      }
      StartBook(node, osisID);
      if (sID.empty()) {
        Walk(node);
        EndBook();
      }
      return;
    }
    if (name == "chapter") {
      if (!eID.empty()) {
        // An end mark of another chapter is stray. Inside a verse element the chapter ends with
        // the verse (text after the mark, such as a colophon, stays with the verse).
        if (!inChapter_ || (eID != chapterID_ && eID != chapterSID_)) return;
        if (inVerse_ && verseElement_) {
          chapterEndPending_ = true;
          return;
        }
        ChapterEndMark();
        return;
      }
      StartChapter(node, osisID);
      chapterSID_ = std::string(sID);
      if (sID.empty()) {
        chapterElement_ = true;
        Walk(node);
        EndChapter();
        chapterElement_ = false;
      }
      return;
    }
    if (name == "verse") {
      if (!eID.empty()) {
        EndVerse();
        return;
      }
      StartVerse(node, osisID);
      if (sID.empty()) {
        verseElement_ = true;
        Walk(node);
        EndVerse();
        verseElement_ = false;
        if (chapterEndPending_) ChapterEndMark();
      }
      return;
    }
    if (name == "note") {
      Note(node, type);
      return;
    }
    if (name == "w") {
      Walk(node);
      for (std::string_view lemma : Split(node.attribute("lemma").value())) {
        if (lemma.substr(0, 7) != "strong:") continue;
        std::string_view token = lemma.substr(7);
        if (!IsStrongsToken(token)) continue;
        std::string number = StrongsText(token);
        InlineMarkup("<span class=\"esstrongs\"> &lt;" + number + "&gt;</span>");
        if (inVerse_) {
          bible_.HasStrongs = true;
          if (std::find(verse_.Strongs.begin(), verse_.Strongs.end(), number) ==
              verse_.Strongs.end())
            verse_.Strongs.push_back(number);
        }
      }
      return;
    }
    if (name == "q") {
      bool jesus = std::string_view(node.attribute("who").value()) == "Jesus";
      if (!eID.empty()) {
        if (jesusMilestones_.erase(std::string(eID))) EndJesus();
        return;
      }
      if (!jesus) {
        Walk(node);
        return;
      }
      bible_.HasRedWords = true;
      StartJesus();
      if (!sID.empty()) {
        jesusMilestones_.insert(std::string(sID));
        return;
      }
      Walk(node);
      EndJesus();
      return;
    }
    if (name == "div" && type == "x-milestone") {
      std::string_view sub = node.attribute("subType").value();
      if (sub == "x-preverse" && inVerse_) {
        if (!sID.empty() && !numberWritten_) preverse_ = true;
        if (!eID.empty()) preverse_ = false;
      }
      return;
    }
    if ((name == "div" && type == "x-p") || name == "p" || name == "lg") {
      if (eID.empty()) Markup("<span class=\"pb\"></span>");
      if (sID.empty() && eID.empty()) Walk(node);
      return;
    }
    if (name == "l" || name == "item") {
      if (eID.empty()) {
        Markup("<span class=\"line\"></span>");
        std::string_view level = node.attribute("level").value();
        if (!level.empty() && level != "1") Markup("<span class=\"indent\"></span>");
      }
      if (sID.empty() && eID.empty()) Walk(node);
      return;
    }
    if (name == "lb") {
      Markup("<span class=\"line\"></span>");
      return;
    }
    if (name == "milestone") return;
    if (name == "title") {
      if (!sID.empty() || !eID.empty()) return;
      Markup(type == "psalm" ? "<div class=\"heading psalm\">" : "<div class=\"heading\">");
      Walk(node);
      Markup("</div>");
      return;
    }
    if (name == "speaker") {
      Markup("<div class=\"speaker\">");
      Walk(node);
      Markup("</div>");
      return;
    }
    if (name == "transChange") return Wrap(node, "<span class=\"added\">", "</span>");
    if (name == "divineName") {
      ++divineName_;
      Wrap(node, "<span class=\"divineName\">", "</span>");
      --divineName_;
      return;
    }
    if (name == "hi") {
      if (type == "italic") return Wrap(node, "<i>", "</i>");
      if (type == "bold") return Wrap(node, "<b>", "</b>");
      if (type == "small-caps") return Wrap(node, "<span class=\"divineName\">", "</span>");
    }
    if (name == "reference") {
      TBibleRanges ranges = ReferenceRanges(node);
      if (ranges.empty()) return Walk(node);
      std::string open = "<a href=\"verse.asp?ref=" + VerseLinkRef(ranges[0]) + "\">";
      return Wrap(node, open.c_str(), "</a>");
    }
    Walk(node);  // seg, foreign, name, rdg, catchWord, list, other divs: their text only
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

  // The ranges a reference names: its osisRef ("Exod.30.12", "John.3.16-John.3.18") or,
  // without one, every reference the parser finds in its text.
  TBibleRanges ReferenceRanges(pugi::xml_node reference) const {
    TBibleRanges ranges;
    std::string_view osisRef = reference.attribute("osisRef").value();
    if (!osisRef.empty()) {
      std::size_t dash = osisRef.find('-');
      TVerseRef ends[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        std::string_view part =
            k == 0
                ? osisRef.substr(0, dash)
                : (dash == std::string_view::npos ? std::string_view() : osisRef.substr(dash + 1));
        int book, chapter, verse;
        if (part.empty() || !SplitOsisRef(part, book, chapter, verse) || book <= 0 ||
            chapter > 255 || verse > 255)
          continue;
        PlaceLetterOfJeremiah(book, chapter);
        ends[k] = MakeVerseRef(book, chapter, verse);
      }
      if (ends[0] != 0) ranges.push_back({ends[0], ends[1] == ends[0] ? 0 : ends[1]});
      return ranges;
    }
    std::string text = CollapseBlanks(ChildText(reference));
    for (const TRefMatch& m : ScanBibleRefs(text, 0, inVerse_ ? verse_.Ref : 0))
      ranges.push_back({m.StartRef, m.EndRef == m.StartRef ? 0 : m.EndRef});
    return ranges;
  }

  // The plain text below node, leaving out the verse labels (annotateRef) at the start of notes.
  static std::string ChildText(pugi::xml_node node) {
    std::string out;
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        out += child.value();
      } else if (child.type() == pugi::node_element) {
        if (std::strcmp(child.name(), "reference") == 0 &&
            std::string_view(child.attribute("type").value()) == "annotateRef")
          continue;
        if (std::strcmp(child.name(), "note") == 0) continue;
        out += ChildText(child);
      }
    }
    return out;
  }

  // A note leaves the text as it is: a footnote becomes a marker whose title holds the note; a
  // cross reference becomes one "verse.asp" link per passage, which shows it on hover.
  void Note(pugi::xml_node node, std::string_view type) {
    if (!Target()) return;
    std::string html;
    if (type == "crossReference") {
      for (pugi::xml_node ref : node.children("reference")) {
        if (std::string_view(ref.attribute("type").value()) == "annotateRef") continue;
        for (const TBibleRange& range : ReferenceRanges(ref)) {
          html += "<a href=\"verse.asp?ref=" + VerseLinkRef(range) + "\">";
          AppendHtmlText(html, "\xE2\x80\xA0", options_.Encoding);  // dagger
          html += "</a>";
        }
      }
      if (!html.empty()) html = "<span class=\"xref\">" + html + "</span>";
    }
    if (html.empty()) {
      std::string text = CollapseBlanks(ChildText(node));
      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      if (text.empty()) return;
      html = "<a class=\"fn\" title=\"";
      AppendHtmlText(html, text, options_.Encoding, true);
      html += "\">*</a>";
    }
    InlineMarkup(html);
    afterNote_ = true;
  }

  std::string_view xml_;
  TOsisOptions options_;
  std::string source_;
  TOsisBible bible_;

  bool inBook_ = false, inChapter_ = false, inVerse_ = false;
  bool chapterElement_ = false;     // the open chapter is an element (not milestones)
  bool suspended_ = false;          // its end mark was seen inside it
  bool chapterEndPending_ = false;  // its end mark was seen inside the open verse element
  bool verseElement_ = false;       // the open verse is an element (not milestones)
  std::string chapterSID_;
  TOsisBook book_;
  TOsisVerse verse_;
  std::string chapterID_;
  std::string pending_;  // chapter text waiting for the next verse (headings, paragraph marks)
  bool preverse_ = false;
  bool numberWritten_ = false;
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

TOsisBible ImportOsis(std::string_view xml, const TOsisOptions& options,
                      const std::string& sourceName) {
  return TImporter(xml, options, sourceName).Run();
}

TOsisBible ImportOsisFile(const std::string& path, const TOsisOptions& options) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) throw EOsisError(path + ": cannot read the file");
  std::string xml(static_cast<std::size_t>(file.tellg()), '\0');
  file.seekg(0);
  file.read(xml.data(), static_cast<std::streamsize>(xml.size()));
  if (!file) throw EOsisError(path + ": cannot read the file");
  return ImportOsis(xml, options, path);
}

}  // namespace vm
