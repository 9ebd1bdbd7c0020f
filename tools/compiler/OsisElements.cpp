// The OSIS importer's element, text and structure handlers: verses, chapters and books as they
// complete, their markup and words.
#include "compiler/OsisImporterParts.h"

namespace vm::osisimport {

// Pushes one frame for every element, even a skipped one, so that End can pop one each time. The
// frame's End value records what the closing tag must do; elements that need nothing keep the
// default, and their text flows through. Books, chapters and verses come either as containers or
// as pairs of empty marks with sID and eID. A container sets its frame, while a mark acts at once
// and has its own content skipped.
void TImporter::Start(const XML_Char* nameText, const XML_Char** attributes) {
  // Text gathered so far belongs before this tag, so it must be written out before any state
  // changes.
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
  // Header, skipped content and notes each take over all nested elements, in this order of
  // precedence; End and TextPiece test them in the same order.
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

  // Elements nested in the skipped one return early above and never reach this, so only the frame
  // marked here lowers skip_ again.
  auto skipContent = [&] {
    frame.End = eSkipped;
    ++skip_;
  };
  // Only the first header directly inside osisText is read; others are skipped with their content.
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
    // Set after StartChapter, and empty for a container. An end mark has a non-empty eID, so it
    // cannot match an empty value by accident.
    chapterSID_ = std::string(sID);
    if (!sID.empty()) return skipContent();
    chapterElement_ = true;
    frame.End = eChapter;
    return;
  }
  if (name == "verse") {
    // The end mark's identifier is not compared: whatever verse is open ends, and with none open
    // EndVerse does nothing.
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
    // Outside a chapter there is no text to attach the note to.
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
    // Kept until the closing tag, because the Strong's numbers are written after the word they
    // belong to.
    frame.Data = std::string(Attribute(attributes, "lemma"));
    return;
  }
  if (name == "q") {
    const bool jesus = Attribute(attributes, "who") == "Jesus";
    if (!eID.empty()) {
      // An end mark need not say who speaks, so the sID values of the opened marks are remembered,
      // and an eID found among them ends the words of Jesus.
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
    // Between these marks text stays ahead of the verse number, as preverse_ holds back
    // WriteNumber. Once the number is written the start mark has no effect.
    if (sub == "x-preverse" && inVerse_) {
      if (!sID.empty() && !numberWritten_) preverse_ = true;
      if (!eID.empty()) preverse_ = false;
    }
    return skipContent();
  }
  if ((name == "div" && type == "x-p") || name == "p" || name == "lg") {
    // The break is put in where a paragraph starts, for a container or a start mark; an end mark
    // adds nothing.
    if (eID.empty()) Markup("<span class=\"pb\"></span>");
    if (!sID.empty() || !eID.empty()) return skipContent();
    return;
  }
  if (name == "l" || name == "item") {
    if (eID.empty()) {
      Markup("<span class=\"line\"></span>");
      std::string_view levelText = Attribute(attributes, "level");
      // One indent for any level other than 1, so levels 2 and 3 look the same.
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
    // Must follow Wrap, which sets End to eWrap. End lowers divineName_ for this value and then
    // falls through to Unwrap.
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
    // Remembers where the link would begin. The target, serial and offset let EndReference see
    // whether that place still exists, and Pushed here tells whether the verse number was already
    // written.
    frame.Target = Target();
    frame.Serial = verseSerial_;
    frame.At = frame.Target ? frame.Target->size() : 0;
    frame.Pushed = numberWritten_;
    ++references_;
    return;
  }
  // seg, foreign, name, rdg, catchWord, list, other divs: their text only
}

// Undoes what Start set up, using the frame on top of the stack. The text is flushed first, while
// the element's state, such as divineName_, still applies to it.
void TImporter::End() {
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
        // Carries out a chapter end mark that was met inside the verse element. It has to wait for
        // EndVerse, so that the whole verse is complete.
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

// Opens inline markup and plans its closing. Inside a verse the closing tag is also put on
// inlineCloses_, so that EndVerse can close the markup when the verse ends before the element
// does.
void TImporter::Wrap(TFrame& frame, const std::string& open, const char* close) {
  frame.End = eWrap;
  frame.Pushed = inVerse_;
  frame.Serial = verseSerial_;
  frame.Data = close;
  InlineMarkup(open);
  if (frame.Pushed) inlineCloses_.push_back({frame.Serial, close});
}

// Writes the closing tag unless EndVerse has already done so. EndVerse empties the stack and the
// next verse has a new serial, so a frame from an earlier verse finds no match and adds nothing.
void TImporter::Unwrap(const TFrame& frame) {
  if (!frame.Pushed) {
    Markup(frame.Data);
  } else if (inVerse_ && frame.Serial == verseSerial_ && !inlineCloses_.empty() &&
             inlineCloses_.back().first == frame.Serial) {
    inlineCloses_.pop_back();
    Markup(frame.Data);
  }
}

// Links a reference that has no osisRef, using the first passage found in its own text. The scan
// gets the current verse as context, or 0 outside a verse.
void TImporter::EndReference(const TFrame& frame) {
  TBibleRanges ranges;
  for (const TRefMatch& m :
       ScanBibleRefs(CollapseBlanks(frame.Text), 0, inVerse_ ? verse_.Ref : 0)) {
    ranges.push_back({m.StartRef, m.EndRef == m.StartRef ? 0 : m.EndRef});
    break;
  }
  // The link is dropped when output has moved elsewhere since the element began, for instance
  // because a verse started or ended inside it; the stored offset would then point into other
  // text.
  if (ranges.empty() || !frame.Target || frame.Target != Target() || frame.Serial != verseSerial_ ||
      frame.At > frame.Target->size())
    return;
  // If the number was written after the reference opened, the stored offset lies before it. Moving
  // to numberEnd_ keeps the number out of the link.
  std::size_t at = frame.At;
  if (frame.Target == &verse_.Html && !frame.Pushed && numberWritten_)
    at = std::max(at, numberEnd_);
  frame.Target->insert(at, "<a href=\"verse.asp?ref=" + VerseLinkRef(ranges[0]) + "\">");
  *frame.Target += "</a>";
}

void TImporter::StrongsNumbers(std::string_view lemmas) {
  for (std::string_view lemma : Split(lemmas)) {
    // A lemma attribute may list several entries divided by blanks; those without this
    // seven-letter prefix are passed over.
    if (lemma.substr(0, 7) != "strong:") continue;
    std::string_view token = lemma.substr(7);
    if (!IsStrongsToken(token)) continue;
    std::string number = StrongsText(token);
    InlineMarkup("<span class=\"esstrongs\"> &lt;" + number + "&gt;</span>");
    if (inVerse_) {
      bible_.HasStrongs = true;
      // The text shows a number every time it occurs, but the verse's list holds it once. Outside
      // a verse only the text gets it.
      if (std::find(verse_.Strongs.begin(), verse_.Strongs.end(), number) == verse_.Strongs.end())
        verse_.Strongs.push_back(number);
    }
  }
}

// The parser may hand over one run of text in several calls, even in the middle of a word, so the
// pieces are gathered in text_ until a tag or enough length triggers FlushText.
void TImporter::TextPiece(std::string_view text) {
  if (header_ > 0) {
    // Takes only text directly inside the wanted header element, cut off at kTextPiece bytes.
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
    // The place of the first piece is kept for messages, as the parser will have moved on when the
    // text is written. Expat counts columns from 0, hence the added 1.
    textLine_ = XML_GetCurrentLineNumber(parser_);
    textColumn_ = XML_GetCurrentColumnNumber(parser_) + 1;
  }
  text_.append(text);
  if (references_ > 0)
    for (TFrame& f : frames_)
      if (f.End == eReference) f.Text.append(text);
  if (text_.size() >= nextPiece_) FlushText(true);
}

// A full flush writes everything and resets the state. A partial one writes up to the last blank
// and keeps the rest, so that a word still arriving is not split.
void TImporter::FlushText(bool partial) {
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
  // No blank follows the first visible character, so the buffer ends in one unfinished word. The
  // returned run is not stored, because Text will count the same letters later.
  if (blank == std::string::npos || blank < visible) {
    CheckWordLength(text_, wordRun_);  // one long run: refused if it is a word
    return;
  }
  Text(std::string_view(text_).substr(0, blank + 1), textContinued_);
  // Marks the remainder as part of the same passage, so that Text counts ignored text once and not
  // once per piece.
  textContinued_ = true;
  text_.erase(0, blank + 1);
  nextPiece_ = std::max(kTextPiece, text_.size() + kTextPiece);
}

std::string TImporter::TextPlace() const {
  return source_ + ":" + std::to_string(textLine_) + ":" + std::to_string(textColumn_);
}

// Counts letters, not bytes, and starts from the run left by the previous text, so a word spread
// over several pieces is measured whole. With run 3, the text "ab c" goes 4, 5, 0, 1 and returns
// 1. Other encodings are not checked and return 0.
std::size_t TImporter::CheckWordLength(std::string_view text, std::size_t run) const {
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

// Writes text to the current target with each run of blanks reduced to one space. Text outside any
// chapter is not kept, only counted.
void TImporter::Text(std::string_view text, bool continued) {
  std::string* out = Target();
  bool visible = std::any_of(text.begin(), text.end(), [](char c) { return !IsBlank(c); });
  if (!out) {
    if (visible && !continued) {
      if (bible_.IgnoredPassages++ == 0) bible_.FirstIgnored = TextPlace();
    }
    return;
  }
  // Blanks alone do not start a verse or pending text.
  if (!visible && out->empty()) return;
  // Must come before CheckWordLength, as WriteNumber sets wordRun_ to 0: letters before the number
  // do not join those after it.
  if (visible && inVerse_ && !preverse_) WriteNumber();
  out = Target();
  const std::size_t run = CheckWordLength(text, wordRun_);
  for (std::size_t i = 0; i < text.size();) {
    if (IsBlank(text[i])) {
      // The blank is left out at the very start, after another blank and directly after the verse
      // number.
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
  // Counting waits for a trailing blank, so that no word is cut in two between one count and the
  // next.
  if (out == &verse_.Html && !verse_.Html.empty() && verse_.Html.back() == ' ') CountWords();
}

// Counts only the HTML added since the last count, and only once kWordCountStep bytes have
// gathered, so a long verse is not scanned again from the start. A shorter rest at the end of a
// verse is not counted here. The limit is 64767 + 1 words, since numbering starts at 0.
void TImporter::CountWords() {
  if (options_.WordSwitches == 0 || verse_.Html.size() < countedTo_ + kWordCountStep) return;
  verseWords_ +=
      CountIndexWords(std::string_view(verse_.Html).substr(countedTo_), options_.WordSwitches);
  countedTo_ = verse_.Html.size();
  if (verseWords_ > kMaxIdxWordNumber + 1)
    throw EOsisError(FormatVerseRef(verse_.Ref) + " has more than " +
                     std::to_string(kMaxIdxWordNumber + 1) +
                     " words, more than the word index can number in one verse");
}

std::string* TImporter::Target() {
  if (inVerse_) return &verse_.Html;
  // Text between verses waits in pending_: StartVerse puts it in front of the next verse, and
  // EndChapter adds it to the last one.
  if (inChapter_) return &pending_;
  return nullptr;
}

void TImporter::Markup(std::string_view html) {
  if (std::string* out = Target()) {
    *out += html;
    if (!html.empty()) wordRun_ = 0;
  }
}

void TImporter::InlineMarkup(std::string_view html) {
  // Writing the number first keeps it outside the markup about to open.
  if (inVerse_ && !preverse_) WriteNumber();
  Markup(html);
}

// Runs once per verse, at the first visible text or inline markup outside a preverse section, or
// at the latest in EndVerse. If words of Jesus are already running, their span opens here, after
// the number, because StartJesus holds it back until then.
void TImporter::WriteNumber() {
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

void TImporter::StartBook(std::string_view id) {
  EndBook();
  int book = OsisBookNumber(id);
  if (book == 0) Fail("unknown book identifier \"" + std::string(id) + "\"");
  inBook_ = true;
  book_ = TOsisBook{};
  book_.Book = book;
  book_.OsisID = std::string(id);
  // Zero means no chapter yet; StartChapter then checks whether the book has appeared before.
  lastChapter_ = 0;
}

void TImporter::EndBook() {
  // Ends the chapter before delivering it, since EndChapter may still add the open verse and
  // trailing text.
  EndChapter();
  DeliverChapter();
  inBook_ = false;
}

// A finished chapter is held until the next one starts or the book ends, because a suspended
// chapter can still gain verses.
void TImporter::DeliverChapter() {
  if (!hasChapter_) return;
  hasChapter_ = false;
  sink_.Chapter(book_, std::move(chapter_));
  chapter_ = TOsisChapter{};
}

void TImporter::StartChapter(std::string_view id) {
  EndChapter();
  int book, chapter, verse;
  if (!SplitOsisRef(id, book, chapter, verse) || chapter < 1 || chapter > 255 || verse != 0)
    Fail("\"" + std::string(id) + "\" is not a chapter identifier");
  if (book < 0) Fail("unknown book identifier in \"" + std::string(id) + "\"");
  if (!inBook_) {
    // A chapter without an enclosing book opens one from its own identifier: "Gen.1" starts "Gen".
    StartBook(id.substr(0, id.find('.')));
  } else if (OsisBookNumber(book_.OsisID) != book) {
    Fail("chapter " + std::string(id) + " outside its book " + book_.OsisID);
  }
  PlaceLetterOfJeremiah(book, chapter);
  if (book != book_.Book) {  // Baruch 6: the Letter of Jeremiah is a book of its own
    std::string osisID = book_.OsisID;
    EndBook();
    StartBook("EpJer");
    // Puts the file's own identifier back, so that the check above still accepts further chapters
    // of the same source book.
    book_.OsisID = osisID;
  }
  // Chapters must rise but may leave gaps.
  if (lastChapter_ >= chapter) Fail("chapter " + std::string(id) + " is out of order or repeated");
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

// Ends the chapter at an end mark. If the chapter's container element is still open, verses may
// follow in it, so the chapter is marked suspended and StartVerse can resume it. The flag is
// worked out first and set last because EndChapter clears both inChapter_ and suspended_.
void TImporter::ChapterEndMark() {
  bool suspend = chapterElement_ && inChapter_;
  EndChapter();
  suspended_ = suspend;
}

void TImporter::EndChapter() {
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
      // EndVerse leaves exactly one blank at the end of every verse, so size() - 1 is valid, and
      // the text goes in before that blank.
      html.insert(html.size() - 1, pending_);
    }
  }
  pending_.clear();
}

// Looks past tags, so pending text made up of breaks and blanks alone counts as empty.
bool TImporter::HasVisibleText(const std::string& html) {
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

// Opens a verse that may cover several references: "Gen.1.1 Gen.1.2" gives Ref the first and
// MoreRefs the second. Every identifier is checked before verse_ is replaced.
void TImporter::StartVerse(std::string_view ids) {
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
      // The previous verse may cover more references, so the highest of them counts. After a verse
      // for 3 and 4, another 4 is refused and 5 is accepted.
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
  // Headings and other text met before the verse come first in its HTML, ahead of the number.
  verse_.Html = std::move(pending_);
  pending_.clear();
  inVerse_ = true;
  numberWritten_ = false;
  justNumbered_ = false;
  preverse_ = false;
  afterNote_ = false;
  lastChar_ = ' ';
  // A new serial lets frames opened in an earlier verse see that their place is gone.
  ++verseSerial_;
  verseWords_ = 0;
  countedTo_ = 0;
}

// Completes the open verse and stores it. Even a verse without text gets its number; open inline
// markup is closed from the last opened back, then the spans for words of Jesus. jesusDepth_ is
// left alone, so speech that runs on opens a new span in the next verse.
void TImporter::EndVerse() {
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

void TImporter::StartJesus() {
  ++jesusDepth_;
  // Before the number is written only the depth is raised; WriteNumber then opens the span.
  if (inVerse_ && numberWritten_) {
    verse_.Html += "<span class=\"JesusWords\">";
    ++openJesus_;
  }
}

void TImporter::EndJesus() {
  if (jesusDepth_ > 0) --jesusDepth_;
  // Closes a span only if one is open in this verse, so an end that comes before the number writes
  // no stray tag.
  if (inVerse_ && openJesus_ > 0) {
    verse_.Html += "</span>";
    --openJesus_;
  }
}

// Splits at blanks and drops empty pieces, so a blank or empty string gives an empty list. The
// views point into s, which must outlive them.
std::vector<std::string_view> TImporter::Split(std::string_view s) {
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

}  // namespace vm::osisimport
