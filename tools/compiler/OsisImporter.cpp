/*
 * Feeds OSIS text to an Expat parser in pieces, turns the events into page HTML and hands finished
 * chapters to a sink. The static On... callbacks recover the importer from their first argument,
 * update the byte position and pass the event on to its state. Header elements yield title and
 * rights, and a note is gathered until it closes and then written as one piece of markup. ReadOsis
 * and ReadOsisFile differ only in where the next piece comes from. The Import... functions run
 * them with a sink that collects everything in memory, then sort the books.
 */
#include "compiler/OsisImporter.h"

#include "compiler/OsisImporterParts.h"

namespace vm {

namespace osisimport {

// Sets consumed_ to the offset just past the current event: an event at byte 100 that is 20 bytes
// long gives 120. Markup of exactly kMaxMarkupBytes still passes.
void TImporter::Consumed() {
  const auto count = static_cast<std::uint64_t>(XML_GetCurrentByteCount(parser_));
  consumed_ = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser_)) + count;
  if (count > kMaxMarkupBytes) Fail(MarkupTooLong());
}

std::string TImporter::MarkupTooLong() {
  return "markup (a tag with its attributes, a comment) longer than " +
         std::to_string(kMaxMarkupBytes) + " bytes";
}

void TImporter::OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
  Guard(self, [&](TImporter& t) {
    t.Consumed();
    t.Start(name, attributes);
  });
}

void TImporter::OnEnd(void* self, const XML_Char*) {
  Guard(self, [&](TImporter& t) {
    t.Consumed();
    t.End();
  });
}

void TImporter::OnText(void* self, const XML_Char* text, int length) {
  Guard(self, [&](TImporter& t) {
    t.Consumed();
    t.TextPiece(std::string_view(text, static_cast<std::size_t>(length)));
  });
}

void TImporter::OnInstruction(void* self, const XML_Char*, const XML_Char*) {
  static_cast<TImporter*>(self)->Consumed();
}

std::string TImporter::Place() const {
  return source_ + ":" + std::to_string(XML_GetCurrentLineNumber(parser_)) + ":" +
         std::to_string(XML_GetCurrentColumnNumber(parser_) + 1);
}

// Expat passes names and values alternately, ended by a null pointer, hence the step of 2. The
// view points into the parser's memory, so a caller that keeps the value past the callback must
// copy it. A missing attribute and an empty one both come back empty.
std::string_view TImporter::Attribute(const XML_Char** attributes, std::string_view name) {
  for (const XML_Char** a = attributes; *a; a += 2)
    if (name == a[0]) return a[1];
  return {};
}

// Depth is counted from the header element: 1 for its children, 2 for theirs. A new work clears
// what the previous one gathered. Only the first title and the first rights of a work get a target
// string; for other elements headerText_ stays null.
void TImporter::HeaderStart(std::string_view name, const XML_Char** attributes, std::size_t level) {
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

// The first acceptable candidate wins and workChosen_ locks it. With Work "KJV" and works named
// "Notes" and then "KJV", the first is passed over and the second supplies title and rights; with
// Work empty, "Notes" would be taken.
void TImporter::HeaderEnd(std::size_t level) {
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

void TImporter::NoteStart(std::string_view name, const XML_Char** attributes, std::size_t level) {
  // noteSkip_ is the depth inside a skipped element. A nested note sets it to 1, a tag within that
  // raises it to 2, and the two end tags bring it back to 0, where normal handling resumes.
  if (noteSkip_ > 0) {
    ++noteSkip_;
    return;
  }
  const bool label = name == "reference" && Attribute(attributes, "type") == "annotateRef";
  if (label || name == "note") {
    noteSkip_ = 1;
    return;
  }
  // Only a reference directly under the note opens an entry; deeper ones do not.
  if (level == noteLevel_ + 1 && name == "reference") {
    noteRefs_.push_back({std::string(Attribute(attributes, "osisRef")), ""});
    refOpen_ = true;
  }
}

void TImporter::NoteEnd(std::size_t level) {
  // This must come before the level tests, so that every start counted in NoteStart is matched by
  // one end.
  if (noteSkip_ > 0) {
    --noteSkip_;
    return;
  }
  if (level == noteLevel_ + 1) refOpen_ = false;
  if (level != noteLevel_) return;
  note_ = 0;
  WriteNote();
}

// A cross-reference note becomes one dagger link per range. If none of its references resolves,
// html stays empty and the note falls back to a footnote holding its text; a note with only blanks
// writes nothing.
void TImporter::WriteNote() {
  if (!Target()) return;
  std::string html;
  if (noteCrossReference_) {
    for (const TNoteRef& ref : noteRefs_) {
      for (const TBibleRange& range : NoteRefRanges(ref)) {
        // VerseLinkRef has already percent-encoded the value, so it goes into the attribute
        // without further escaping.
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

// The osisRef attribute takes precedence over the visible text, even when it yields no range. When
// the text is scanned, the current verse is given as context, or 0 outside a verse.
TBibleRanges TImporter::NoteRefRanges(const TNoteRef& ref) const {
  if (!ref.OsisRef.empty()) return OsisRefRanges(ref.OsisRef);
  TBibleRanges ranges;
  for (const TRefMatch& m : ScanBibleRefs(CollapseBlanks(ref.Text), 0, inVerse_ ? verse_.Ref : 0))
    ranges.push_back({m.StartRef, m.EndRef == m.StartRef ? 0 : m.EndRef});
  return ranges;
}

// Returns at most one range. "Gen.1.1-Gen.1.3" gives both ends; without a dash, or with a second
// end that does not resolve or equals the first, the end is 0. If the first end does not resolve,
// the result is empty.
TBibleRanges TImporter::OsisRefRanges(std::string_view osisRef) {
  TBibleRanges ranges;
  std::size_t dash = osisRef.find('-');
  TVerseRef ends[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    std::string_view part =
        k == 0 ? osisRef.substr(0, dash)
               : (dash == std::string_view::npos ? std::string_view() : osisRef.substr(dash + 1));
    int book, chapter, verse;
    // Chapter and verse are held to 255 before they are packed into a reference.
    if (part.empty() || !SplitOsisRef(part, book, chapter, verse) || book <= 0 || chapter > 255 ||
        verse > 255)
      continue;
    PlaceLetterOfJeremiah(book, chapter);
    ends[k] = MakeVerseRef(book, chapter, verse);
  }
  if (ends[0] != 0) ranges.push_back({ends[0], ends[1] == ends[0] ? 0 : ends[1]});
  return ranges;
}

}  // namespace osisimport

using namespace osisimport;

namespace {

// Gathers the chapters handed on into books, as ImportOsis returns them.
class TCollectingSink : public IOsisSink {
 public:
  std::vector<TOsisBook> Books;
  void Chapter(const TOsisBook& book, TOsisChapter&& chapter) override {
    // Comparing with the last book is enough while a book's chapters arrive together; a book that
    // came back after another would get a second entry.
    if (Books.empty() || Books.back().Book != book.Book)
      Books.push_back(TOsisBook{book.Book, book.OsisID, {}});
    Books.back().Chapters.push_back(std::move(chapter));
  }
};

}  // namespace

// Table position plus one is the book number, so the order of kOsisBooks must not change. Aliases
// are tried only afterwards.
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
    // U8_NEXT moves past at least one byte even on invalid input, so the loop always advances, and
    // it reports the error as a negative code point.
    U8_NEXT(utf8.data(), at, static_cast<std::int32_t>(utf8.size()), cp);
    i = static_cast<std::size_t>(at);
    if (cp < 0) cp = 0xFFFD;  // an invalid sequence
    // For é (U+00E9), Windows-1252 output is the single byte E9, while UTF-8 output is "&#233;" if
    // it counts as a word character. A character with no Windows-1252 byte becomes an entity too.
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

// A blank becomes "+", and other characters outside the permitted set become two hex digits: a
// comma (2C) gives "%2C".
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
  // Once the text is used up, the piece is empty.
  return TImporter(options, sourceName, sink).Run([&] {
    std::string_view piece = xml.substr(at, std::min(kReadChunk, xml.size() - at));
    at += piece.size();
    return piece;
  });
}

TOsisBible ReadOsisFile(const std::string& path, const TOsisOptions& options, IOsisSink& sink) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EOsisError(path + ": cannot read the file: " + std::strerror(errno));
  // Closes the descriptor on every way out, including an exception from the parse.
  struct TClose {
    int Fd;
    ~TClose() { ::close(Fd); }
  } closer{fd};
  std::string buffer(kReadChunk, '\0');
  return TImporter(options, path, sink).Run([&] {
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      // The view refers to buffer, which the next read overwrites, so each piece must be used up
      // before another is requested. At end of file it is empty. A read interrupted by a signal is
      // retried.
      if (n >= 0) return std::string_view(buffer.data(), static_cast<std::size_t>(n));
      if (errno != EINTR)
        throw EOsisError(path + ": cannot read the file: " + std::strerror(errno));
    }
  });
}

namespace {
// The sink is taken by reference and read only in the body, when the parse that produced the first
// argument has finished filling it. Its books are moved out, leaving nothing to reuse.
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
