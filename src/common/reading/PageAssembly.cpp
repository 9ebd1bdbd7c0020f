/*
 * Builds the HTML of a book page from stored blocks, and extracts the text of verse ranges and
 * search hits. A page is the head block's three parts with settings and styles put between them,
 * then the page block, copied as stored or rebuilt with hit marks. BuildTextCore does the
 * rebuilding: it walks the positions, finds their anchors through TAnchorIndex and writes marks
 * where occurrences fall; BuildTextTo then filters links and Strong's numbers. Buffers, head copy,
 * anchor index and word scanner are members shared between calls, so a later call overwrites what
 * an earlier one left there.
 */
#include "common/reading/PageAssembly.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/bookfiles/StrongsTypes.h"
#include "common/reading/Readers.h"
#include "common/util/Assertions.h"
#include "common/util/HtmlText.h"
#include "common/util/StrUtils.h"

namespace vm {

namespace {

constexpr std::string_view kStylesheetLinkStart = "<link rel=\"stylesheet\"";
constexpr std::string_view kHrefQuote = "href=\"";
constexpr std::string_view kBodyStart = "<body";
// The colour and the closing quote and bracket are appended by BuildTextCore, so this must end
// right after the colon.
constexpr std::string_view kHighlightStart = "<u style=\"text-decoration:none;BACKGROUND-COLOR:";
constexpr std::string_view kHighlightEnd = "</u>";
constexpr std::string_view kNoteStart = "<IMG class=pointer id=VerseHasNotesID alt=";
constexpr std::string_view kNoteMiddle =
    " title=\"Click to view note for this verse\" style=\"CURSOR: hand\" src=\"";
constexpr std::string_view kExcerptGap = " <b>...</b> ";
// Every unit anchor starts so; the decimal position and "\"></a>" follow.
constexpr std::string_view kUnitAnchorStart = "<a name=\"essm\" id=\"es";
// Bytes GetPage writes that BuildPageHead does not, and the hit style, as the estimate counts
// them; the head block's parts 2 and 3 are counted 8 bytes longer than they are.
constexpr std::int32_t kFixedTextEstimate = 15;
constexpr std::int32_t kHitStyleEstimate = 69;
constexpr std::int32_t kHeadOvercount = 8;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// First occurrence of a lower-case ASCII pattern in text at or after from, ASCII case ignored.
std::size_t FindNoCase(std::string_view text, std::string_view pattern, std::size_t from = 0) {
  if (pattern.empty() || text.size() < pattern.size()) return std::string_view::npos;
  const char first = pattern[0];
  const char firstUpper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 32) : first;
  // The subtraction cannot wrap, because a text shorter than the pattern has already returned. A
  // from beyond last skips the loop and gives npos.
  const std::size_t last = text.size() - pattern.size();
  for (std::size_t i = from; i <= last; ++i) {
    char c = text[i];
    if (c != first && c != firstUpper) continue;
    std::size_t k = 1;
    while (k < pattern.size() && LowerAscii(text[i + k]) == pattern[k]) ++k;
    if (k == pattern.size()) return i;
  }
  return std::string_view::npos;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The unit anchor of a position into buffer (no allocation); returns its length.
std::size_t FormatAnchor(char* buffer, std::int32_t position) {
  // The buffer gets no terminating zero. The longest anchor is 21 bytes of start, 11 of sign and
  // digits and 6 of end, 38 in all, so the caller's buffer must hold at least that.
  static constexpr std::string_view kEnd = "\"></a>";
  std::memcpy(buffer, kUnitAnchorStart.data(), kUnitAnchorStart.size());
  std::size_t n = kUnitAnchorStart.size();
  char digits[12];
  int d = 0;
  std::uint32_t v = static_cast<std::uint32_t>(position);
  if (position < 0) {
    buffer[n++] = '-';
    // Negating as unsigned also works for INT32_MIN, which has no positive int32 counterpart. For
    // -12, v is 4294967284 and becomes 12.
    v = 0u - v;
  }
  // The body runs at least once, so position 0 still gets its digit. Digits come out lowest first
  // and are written back in reverse.
  do {
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (d > 0) buffer[n++] = digits[--d];
  std::memcpy(buffer + n, kEnd.data(), kEnd.size());
  return n + kEnd.size();
}

// Where the unit whose text starts at from ends: at the next unit anchor, else the block's end.
const char* UnitEnd(std::string_view block, const char* from) {
  const char* end = block.data() + block.size();
  // The caller's from must lie inside the block or at its end, since the length searched is their
  // difference.
  const void* found = ::memmem(from, end - from, kUnitAnchorStart.data(), kUnitAnchorStart.size());
  return found ? static_cast<const char*>(found) : end;
}

}  // namespace

// Where each position's anchor ends in one page's text, found in one pass over the page: a walk
// over the page's positions looks each up instead of searching the whole page for each, which
// on a damaged page of many positions and few anchors took minutes.
class TPageAssembler::TAnchorIndex {
 public:
  void Build(std::string_view block) {
    // Must stay the same text as kUnitAnchorStart, because each candidate is checked against what
    // FormatAnchor writes.
    static constexpr std::string_view kStart = "<a name=\"essm\" id=\"es";
    entries_.clear();
    const char* begin = block.data();
    const char* end = begin + block.size();
    char anchor[64];
    for (const char* at = begin; at < end;) {
      // memmem: HTML is full of "<", which makes a first-character search slow.
      at = static_cast<const char*>(::memmem(at, end - at, kStart.data(), kStart.size()));
      if (!at) break;
      const char* p = at + kStart.size();
      const bool negative = p < end && *p == '-';
      if (negative) ++p;
      std::int64_t value = 0;
      int digits = 0;
      // Reads at most 11 digits, so the 64-bit value cannot overflow. An 11th digit makes the
      // count fail the test below, and the number is dropped rather than cut short.
      for (; p < end && *p >= '0' && *p <= '9' && digits <= 10; ++p, ++digits)
        value = value * 10 + (*p - '0');
      if (negative) value = -value;
      if (digits > 0 && digits <= 10 && value >= INT32_MIN && value <= INT32_MAX) {
        // Only the anchor exactly as written for that position counts.
        const auto position = static_cast<std::int32_t>(value);
        // Formatting the number again rejects other spellings: an id of es007 reads as 7, but es7
        // is what gets compared, so it does not match.
        const std::size_t length = FormatAnchor(anchor, position);
        if (static_cast<std::size_t>(end - at) >= length && std::memcmp(at, anchor, length) == 0)
          entries_.push_back({position, at + length});
      }
      // Steps past the start text only, so an anchor that was rejected cannot hide a good one that
      // follows closely.
      at += kStart.size();
    }
    // The first anchor of a position wins, as a search from the page start would find it.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const TEntry& a, const TEntry& b) { return a.Position < b.Position; });
  }
  // Just past the first anchor of position in the page; nullptr when it has none.
  const char* Find(std::int32_t position) const {
    // lower_bound lands on the first of equal positions, which the stable sort left in page order.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), position,
                               [](const TEntry& e, std::int32_t p) { return e.Position < p; });
    return it != entries_.end() && it->Position == position ? it->After : nullptr;
  }

 private:
  struct TEntry {
    std::int32_t Position;
    // Points into the block given to Build, so an entry is good only while those bytes stay in
    // place.
    const char* After;
  };
  std::vector<TEntry> entries_;
};

// A slash is added only when the folder does not end in one. An empty folder gets one too, which
// makes the path start at the root.
std::string NoteImageURL(std::string_view programFolder) {
  std::string path(programFolder);
  if (path.empty() || path.back() != '/') path += '/';
  path += kNoteImageFile;
  return FileURLOfPath(path);
}

std::uint32_t BookWordScanSwitches(const TDatFile& dat) {
  TCompilerVersion v = dat.Version();
  bool apostropheRule = v.OlderThan(TCompilerVersion::Make(3, 0, 5, 0));
  bool newWordRule = TCompilerVersion::Make(3, 8, 4, 62).OlderThan(v);
  return MakeWordScanSwitches(dat.BookType() == btBible, apostropheRule, dat.IsUtf8(), newWordRule);
}

// Turns the name of each a tag into z, so that the browser sees an unknown element and shows its
// content without a link. An opening "<a href=..." becomes "<z href=..." and "</a>" becomes
// "</z>"; the length stays the same. Text between changes is copied in runs that begin at run.
void NeutralizeLinks(std::string_view html, TFastAppendString& dest) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const void* tag = std::memchr(html.data() + i, '<', html.size() - i);
    if (!tag) break;
    i = static_cast<std::size_t>(static_cast<const char*>(tag) - html.data());
    std::size_t name = i + 1;
    if (name < html.size() && html[name] == '/') ++name;
    if (name >= html.size() || (html[name] != 'a' && html[name] != 'A')) continue;
    // A letter after the a means a longer tag name such as abbr, which stays as it is.
    if (name + 1 < html.size() && IsAsciiLetter(html[name + 1])) continue;
    dest.Append(html.substr(run, name - run));
    dest.Append('z');
    run = name + 1;
  }
  dest.Append(html.substr(run));
}

namespace {

// A cheap test before the recogniser: an opening delimiter, G, g, H or h, and a digit.
bool MayStartStrongs(const char* p, const char* end) {
  // The caller must pass p below end, as the first byte is read unchecked. The escaped form of the
  // opening angle bracket counts as a delimiter as well.
  const char* letter;
  if (*p == '(' || *p == '[')
    letter = p + 1;
  else if (*p == '&' && end - p > 3 && p[1] == 'l' && p[2] == 't' && p[3] == ';')
    letter = p + 4;
  else
    return false;
  // Both the letter and the digit after it must exist before they are read; this also covers an
  // entity that ends exactly at the end of the text.
  if (end - letter < 2) return false;
  char c = *letter;
  return (c == 'G' || c == 'g' || c == 'H' || c == 'h') && letter[1] >= '0' && letter[1] <= '9';
}

}  // namespace

// Copies html in runs and leaves out what MatchStrongsAt recognises. Bytes from run up to p are
// kept but not yet written, so each match first writes that run and then restarts it behind the
// number.
void AppendWithoutStrongs(std::string_view html, TFastAppendString& dest) {
  const char* begin = html.data();
  const char* end = begin + html.size();
  const char* run = begin;
  TStrongsRef ref;
  // The bytes that can start a tag or a Strong's number.
  static constexpr auto kSpecial = [] {
    std::array<bool, 256> table{};
    table['<'] = table['&'] = table['('] = table['['] = true;
    return table;
  }();
  for (const char* p = begin; p < end;) {
    if (!kSpecial[static_cast<unsigned char>(*p)]) {
      ++p;
      continue;
    }
    char c = *p;
    if (c == '<') {
      const char* close = static_cast<const char*>(std::memchr(p, '>', end - p));
      // Tags are stepped over whole, so a number inside an attribute value stays. A tag without a
      // closing bracket takes the rest of the text with it.
      p = close ? close + 1 : end;
      continue;
    }
    if (MayStartStrongs(p, end)) {
      // If "(G123)" is matched in "word (G123) next", the run is written up to "word", the space
      // before the bracket goes with the number, and the next run begins at " next". The result
      // has a single space.
      std::size_t length = MatchStrongsAt(html, p, ref);
      if (length != 0) {
        // The character before the number goes with it, unless it closes a tag or was already
        // taken by the previous number.
        const char* keepEnd = (p > run && p[-1] != '>') ? p - 1 : p;
        dest.AppendRange(run, keepEnd);
        p += length;
        run = p;
        continue;
      }
    }
    ++p;
  }
  dest.AppendRange(run, end);
}

TPageAssembler::TPageAssembler(const TDatFile& dat, const TMapFile& map, TBlockCache& cache,
                               TWordScanner& scanner, std::shared_ptr<IBookReaderState> state,
                               TBookID bookID, std::function<void()> configureScanner)
    : dat_(dat),
      map_(map),
      lookups_(map),
      cache_(cache),
      scanner_(scanner),
      state_(std::move(state)),
      bookID_(bookID),
      configureScanner_(std::move(configureScanner)) {
  // The methods below dereference state_ without testing it, so a null state has to be stopped
  // here.
  VM_ASSERT(state_ != nullptr, "Assertion failure");
}

// Defined in this source file because TAnchorIndex is complete only here, and deleting the index
// needs the complete type.
TPageAssembler::~TPageAssembler() = default;

// Returns the index of the page, rebuilding it only when the page or its bytes have changed. The
// entries point into block, so a block at another address or of another size cannot use the old
// index. The reference stays meaningful until a call for a different page.
const TPageAssembler::TAnchorIndex& TPageAssembler::AnchorsOf(std::int32_t page,
                                                              std::string_view block) {
  if (!anchors_) anchors_ = std::make_unique<TAnchorIndex>();
  if (anchorsPage_ != page || anchorsBlock_.data() != block.data() ||
      anchorsBlock_.size() != block.size()) {
    // Marked invalid first: if Build throws halfway, the partial index is not taken for a finished
    // one at the next call.
    anchorsPage_ = -1;
    anchors_->Build(block);
    anchorsPage_ = page;
    anchorsBlock_ = block;
  }
  return *anchors_;
}

void TPageAssembler::ConfigureScanner() {
  if (configureScanner_) configureScanner_();
}

// For a compressed book the view points into the cache, which holds one block, so reading another
// block ends its use. Callers that need two blocks at once must copy the first, as HeadParts does.
std::string_view TPageAssembler::ReadBlock(std::int32_t block) {
  if (dat_.Compressed()) return cache_.GetBlock(block);
  TStoredBlock stored = dat_.StoredBlock(block);
  return {reinterpret_cast<const char*>(stored.Data), stored.Size};
}

// A head block starts with two 32-bit offsets, a and b, counted from the block's start. Part 1
// runs from byte 8 to a, part 2 from a to b, part 3 from b to the end. With a = 100 and b = 300 in
// a block of 500 bytes the parts are 92, 200 and 200 bytes long.
TPageAssembler::THeadParts TPageAssembler::HeadParts(std::int32_t headBlock) {
  std::string_view bytes;
  if (dat_.Compressed()) {
    // The cache holds one block and the page block follows: keep the head's own copy.
    if (headBlock_ != headBlock) {
      // Cleared before the read, so that a failure in reading or copying does not leave the old
      // number standing for a changed copy.
      headBlock_ = -1;
      headCopy_.assign(ReadBlock(headBlock));
      headBlock_ = headBlock;
    }
    bytes = headCopy_;
  } else {
    bytes = ReadBlock(headBlock);
  }
  std::uint32_t a =
      bytes.size() >= 8 ? LoadU32(reinterpret_cast<const std::uint8_t*>(bytes.data())) : 0;
  std::uint32_t b =
      bytes.size() >= 8 ? LoadU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 4) : 0;
  // Must come before the parts are cut: with a below 8 the unsigned a - 8 would wrap. Empty parts
  // are allowed, as equal offsets pass.
  if (bytes.size() < 8 || a < 8 || a > b || b > bytes.size())
    dat_.Bytes().Damaged("head block " + std::to_string(headBlock) +
                         " has part offsets outside the block");
  return {bytes.substr(8, a - 8), bytes.substr(a, b - a), bytes.substr(b)};
}

// Gives the stylesheet link for paragraph or verse layout, and an empty string for a book that is
// not a Bible. The result is a member that the next call overwrites, so append it before calling
// again.
const std::string& TPageAssembler::LayoutLink() {
  layoutLink_.clear();
  if (!IsBible()) return layoutLink_;
  layoutLink_ = state_->GetParagraphMode() ? kParagraphLayoutLink : kVerseLayoutLink;
  // The prefix goes right behind the opening quote of the href: with prefix "p/", href="x.css"
  // becomes href="p/x.css".
  if (!Settings.StyleLinkPrefix.empty()) {
    std::size_t at = FindNoCase(layoutLink_, kHrefQuote);
    if (at != std::string::npos)
      layoutLink_.insert(at + kHrefQuote.size(), Settings.StyleLinkPrefix);
  }
  return layoutLink_;
}

bool TPageAssembler::HasHits() {
  TOccurrenceList* hits = state_->GetHits();
  return hits && hits->GetCount() > 0;
}

// Copies text and inserts the prefix into the href of each stylesheet link. The URL itself is not
// copied at once: from is left just behind the quote, and the next round or the final append
// brings it along.
void TPageAssembler::AppendStyleLinksRewritten(TFastAppendString& out,
                                               std::string_view text) const {
  std::size_t from = 0;
  for (;;) {
    std::size_t link = FindNoCase(text, kStylesheetLinkStart, from);
    if (link == std::string_view::npos) break;
    std::size_t tagEnd = text.find('>', link);
    if (tagEnd == std::string_view::npos) tagEnd = text.size();
    // The href is sought inside this tag only, so a link without one does not borrow the href of a
    // later tag.
    std::string_view tag = text.substr(link, tagEnd - link);
    std::size_t href = FindNoCase(tag, kHrefQuote);
    if (href == std::string_view::npos) {
      out.Append(text.substr(from, tagEnd - from));
      // Moving to the end of the tag keeps the loop advancing; otherwise the same link would be
      // found again.
      from = tagEnd;
      continue;
    }
    std::size_t afterQuote = link + href + kHrefQuote.size();
    out.Append(text.substr(from, afterQuote - from));
    out.Append(Settings.StyleLinkPrefix);
    from = afterQuote;
  }
  out.Append(text.substr(from));
}

// The base tag comes before the stylesheet links, because browsers resolve relative links by it.
// Returns the number of bytes appended.
std::int32_t TPageAssembler::WriteHeadMiddle(std::int32_t headBlock, TFastAppendString& dest) {
  std::size_t before = dest.Length();
  THeadParts parts = HeadParts(headBlock);
  dest.Append(Settings.BaseTag);
  dest.Append(LayoutLink());
  dest.Append(kHideStyle);
  if (Settings.AbsoluteStyleLinks)
    AppendStyleLinksRewritten(dest, parts.Part2);
  else
    dest.Append(parts.Part2);
  return static_cast<std::int32_t>(dest.Length() - before);
}

// Rebuilds the page with hit marks only when the first and the last hit both lie on it. If the
// first is on page 5 and the last on page 7, each page gets its block exactly as stored. Returns
// the number of bytes appended.
std::int32_t TPageAssembler::WritePageBody(std::int32_t page, TFastAppendString& dest) {
  std::size_t before = dest.Length();
  TOccurrenceList* hits = state_->GetHits();
  if (hits && hits->GetCount() > 0 && lookups_.PageOfPosition(hits->GetItem(0)->Position) == page &&
      lookups_.PageOfPosition(hits->GetItem(hits->GetCount() - 1)->Position) == page) {
    BuildTextTo(*hits, true, false, dest);
  } else {
    dest.Append(ReadBlock(page));
  }
  return static_cast<std::int32_t>(dest.Length() - before);
}

// Leaves the finished page in page_, from which both GetPage forms copy. The views in parts stay
// usable across WriteHeadMiddle, because that call asks for the same head block again.
void TPageAssembler::AssemblePage(std::int32_t page, std::string_view extraHead) {
  std::int32_t head = dat_.HeadOfPage(page);
  VM_ASSERT(head != page, "A head block was requested for a BlockPage");
  TFastAppendString& out = page_;
  out.Reset();
  THeadParts parts = HeadParts(head);
  out.Append(parts.Part1);
  WriteHeadMiddle(head, out);
  if (HasHits()) out.Append(kHitStyle);
  out.Append(extraHead);
  if (!state_->GetRedLetters()) out.Append(kPlainJesusWordsStyle);
  out.Append((state_->GetShowStrongs() || !IsBible()) ? kStrongsShownStyle : kStrongsHiddenStyle);
  out.Append(kHeadEnd);
  out.Append(parts.Part3);
  // Part 3 leaves the body tag open, and this closes it. BuildPageHead relies on the same thing to
  // add attributes.
  out.Append('>');
  WritePageBody(page, out);
  out.Append(kPageEnd);
}

std::string TPageAssembler::GetPage(std::int32_t page, std::string_view,
                                    std::string_view extraHead) {
  AssemblePage(page, extraHead);
  return std::string(page_.View());
}

// Returns the page's length without the terminating zero. If the buffer is too small it is left
// untouched, and the result is minus the size needed: a page of 1000 bytes gives -1001 for a
// buffer of 1000 and 1000 for a buffer of 1001.
std::int32_t TPageAssembler::GetPage(std::int32_t page, std::span<char> buffer, std::string_view,
                                     std::string_view extraHead) {
  AssemblePage(page, extraHead);
  std::string_view text = page_.View();
  auto length = static_cast<std::int32_t>(text.size());
  if (buffer.size() < text.size() + 1) return -(length + 1);
  std::memcpy(buffer.data(), text.data(), text.size());
  buffer[text.size()] = '\0';
  return length;
}

// Builds the head up to and including the body tag, replacing the content of html. Parts 2 and 3
// are joined first, because the body tag is sought across both; styles, layout link and extraHead
// go just before it.
void TPageAssembler::BuildPageHead(std::int32_t page, std::string_view extraHead, std::string& html,
                                   std::string_view bodyAttributes) {
  THeadParts parts = HeadParts(dat_.HeadOfPage(page));
  TFastAppendString rest(parts.Part2.size() + parts.Part3.size() + 64);
  if (Settings.AbsoluteStyleLinks) {
    AppendStyleLinksRewritten(rest, parts.Part2);
    AppendStyleLinksRewritten(rest, parts.Part3);
  } else {
    rest.Append(parts.Part2);
    rest.Append(parts.Part3);
  }
  std::string_view tail = rest.View();
  std::size_t body = FindNoCase(tail, kBodyStart);
  VM_ASSERT(body != std::string_view::npos,
            "Missing <body> tag in headbock:" + std::to_string(page));
  html.clear();
  html.append(parts.Part1);
  html.append(Settings.BaseTag);
  html.append(tail.substr(0, body));
  html.append((state_->GetShowStrongs() || !IsBible()) ? kStrongsShownStyle : kStrongsHiddenStyle);
  if (!state_->GetRedLetters()) html.append(kPlainJesusWordsStyle);
  html.append(LayoutLink());
  html.append(kHideStyle);
  html.append(extraHead);
  html.append(tail.substr(body));
  // The joined text ends inside the open body tag, so the attributes land in it before the bracket
  // below closes it.
  if (!bodyAttributes.empty()) {
    html += ' ';
    html.append(bodyAttributes);
  }
  html.append(">\r\n");
}

// Gives an estimate without assembling the page: the head is really built and measured, the body
// is taken from the stored block's size, and the rest comes from constants and the number of hits.
std::int32_t TPageAssembler::GetPageSize(std::int32_t page, std::string_view extraHead,
                                         std::string_view bodyAttributes) {
  std::string head;
  BuildPageHead(page, extraHead, head, bodyAttributes);
  std::int64_t size =
      static_cast<std::int64_t>(head.size()) + kHeadOvercount + dat_.StoredBlock(page).Size;
  TOccurrenceList* hits = state_->GetHits();
  if (!hits || hits->GetCount() == 0) return static_cast<std::int32_t>(size + kFixedTextEstimate);
  std::string on = state_->GetSearchTermHiLiteOn();
  std::string off = state_->GetSearchTermHiLiteOff();
  VM_ASSERT(!on.empty(), "Reader.SearchTermHiLiteOn not set");
  VM_ASSERT(!off.empty(), "Reader.SearchTermHiLiteOff not set");
  // Each hit is charged with the marks around it and an anchor with large sample numbers. If on,
  // anchor and off were 20, 30 and 7 bytes, ten hits would add 570.
  std::int64_t perHit = static_cast<std::int64_t>(on.size()) + HitAnchor(99999, 999).size() +
                        static_cast<std::int64_t>(off.size());
  return static_cast<std::int32_t>(size + kFixedTextEstimate + kHitStyleEstimate +
                                   hits->GetCount() * perHit);
}

// Tells whether a unit is shown as sentences around its hits instead of in full. In a Bible this
// holds only where bits 16 to 23 of the location's start reference are zero, so 0x01020304, with
// 0x02 there, is shown in full. A commentary is shown in full when links are kept; other types use
// excerpts.
bool TPageAssembler::SentenceExcerptsApply(std::int32_t position, bool keepLinks) const {
  std::uint8_t type = dat_.BookType();
  if (type == btBible) {
    std::int32_t at = position;
    TBibleRange range;
    lookups_.GetLocation(at, false, range);
    return ((range.StartRef >> 16) & 0xFF) == 0;
  }
  return !(type == btCommentary && keepLinks);
}

// The text of one page block being copied: the cursor, the pending start and the flushes.
struct TPageAssembler::TTextRun {
  TFastAppendString& Out;
  // Cursor and Pending point into this block, so pending text has to be flushed before another
  // block takes its place.
  std::string_view Block;
  const char* Cursor = nullptr;
  const char* Pending = nullptr;  // nullptr: text up to the cursor is skipped
  std::size_t ExcerptMark = 0;    // Out's length when the open excerpt began

  const char* End() const { return Block.data() + Block.size(); }
  void Flush() {
    if (!Pending) return;
    if (Cursor > Pending) Out.AppendRange(Pending, Cursor);
    // When the cursor has fallen behind the pending start, the start stays where it is, so that
    // text already written is not written twice.
    if (Cursor >= Pending) Pending = Cursor;
  }
  // Appends the open excerpt: from the pending start to the end of its sentence (and the
  // closing punctuation after it), then the gap mark when more occurrences follow.
  void CloseExcerpt(bool more) {
    if (!Pending) return;
    const char* p = Pending;
    const char* end = End();
    while (p < end && !IsSentenceBreak(Block, p)) {
      // A tag is stepped over whole, so a full stop in an attribute value does not end the
      // excerpt.
      if (*p == '<') {
        const char* close = static_cast<const char*>(std::memchr(p, '>', end - p));
        p = close ? close + 1 : end;
      } else {
        ++p;
      }
    }
    while (p < end && std::strchr("!\"'.?", *p) && *p != '\0') ++p;
    Out.AppendRange(Pending, p);
    // An excerpt that showed nothing gets no gap mark.
    if (more && Out.Length() > ExcerptMark) Out.Append(kExcerptGap);
    // Nothing is pending now, so the text up to the next excerpt or anchor is skipped.
    Pending = nullptr;
  }
};

namespace {

// Whether the highlight context of occ matches the text at cursor: forward from the cursor for
// a start (kind 0), backward from the character before it for an end (kind 2), also tried 1, -1,
// 2, -2 ... 8, -8 characters away.
bool ContextMatches(const TOccurrence& occ, std::string_view block, const char* cursor,
                    bool forward) {
  // Data[0] is the context's length and its characters follow. A length of 0 matches nothing and
  // gives false.
  int length = std::min<int>(occ.Data[0], 8);
  const char* context = reinterpret_cast<const char*>(occ.Data + 1);
  const char* begin = block.data();
  const char* end = begin + block.size();
  for (int step = 0; step <= 16; ++step) {
    // Steps 0, 1, 2, 3, 4 give the offsets 0, 1, -1, 2, -2, and step 16 gives -8, so the nearest
    // places are tried first.
    int offset = (step + 1) / 2 * (step % 2 == 1 ? 1 : -1);
    int matched = 0;
    for (int i = 0; i < length; ++i) {
      char want = forward ? context[i] : context[length - 1 - i];
      std::ptrdiff_t at = (cursor - begin) + offset + (forward ? i : -1 - i);
      if (at < 0 || at >= end - begin) break;
      char have = begin[at];
      // Markup characters end the comparison, so it does not run on through tags or entities.
      if (have == '&' || have == ';' || have == '<' || have == '>' || have != want) break;
      ++matched;
    }
    // One equal character is enough; the test tells a shifted text from a matching one only
    // roughly.
    if (matched > 0) return true;
  }
  return false;
}

}  // namespace

// Walks the positions from start to end and writes the text with its marks to text_. The
// occurrences must be in order of position: k advances only when its occurrence lies at j, so one
// that lies behind j would hold back all after it. An empty list leaves text_ empty.
void TPageAssembler::BuildTextCore(TOccurrenceList& list, bool wholePages, bool keepLinks) {
  ConfigureScanner();
  // Page assembly counts words only: no reference or Strong's reports, no word listener.
  scanner_.BibleRef = nullptr;
  scanner_.StrongsRef = nullptr;
  scanner_.OnWord = nullptr;
  TFastAppendString& out = text_;
  out.Reset();
  occurrences_.clear();
  for (std::int32_t i = 0; i < list.GetCount(); ++i) occurrences_.push_back(*list.GetItem(i));
  const std::size_t count = occurrences_.size();
  if (count == 0) return;

  std::int32_t start, end;
  if (wholePages) {
    std::int32_t page = lookups_.PageOfPosition(occurrences_.front().Position);
    VM_ASSERT(page == lookups_.PageOfPosition(occurrences_.back().Position), "Assertion failure");
    start = lookups_.FirstPositionOfPage(page);
    // One past the last position. The walk still visits end, so that the cursor reaches the place
    // where the last unit's text stops.
    end = lookups_.LastPositionOfPage(page) + 1;
  } else {
    start = occurrences_.front().Position;
    end = occurrences_.back().Position + 1;
  }

  const bool utf8 = dat_.IsUtf8();
  const std::string hiLiteOn = state_->GetSearchTermHiLiteOn();
  const std::string hiLiteOff = state_->GetSearchTermHiLiteOff();
  const TStringArray colors = state_->GetHighlightColors();
  auto movePastWord = [&](const char*& cursor, std::string_view block) {
    if (utf8)
      ReadEntityWord(block, cursor, word_);
    else
      ReadWord(block, cursor, scanner_.ApostropheRule);
  };

  TTextRun run{out, {}};
  std::int32_t currentPage = -1;
  std::size_t k = 0;
  bool lastExcerpted = false;
  bool startContextMatched = true;
  const TAnchorIndex* anchors = nullptr;
  for (std::int32_t j = start; j <= end;) {
    // Negative positions are none (a damaged index can give them): nothing to read there.
    if (j < 0) {
      if (end < 0) break;
      j = 0;
      while (k < count && occurrences_[k].Position < 0) ++k;
      continue;
    }
    // The round at end stays on the current page. For a page with positions 10 to 14, end is 15;
    // no anchor for 15 is found there, so the cursor goes to the block's end and the last unit is
    // copied completely.
    if (j != end || currentPage < 0) {
      std::int32_t page = lookups_.PageOfPosition(j);
      if (page >= dat_.BlockCount()) break;  // beyond the last page: nothing to read
      if (page != currentPage) {
        // A unit ends with its page: pending text runs to the end of the old block.
        if (currentPage >= 0 && run.Pending) {
          run.Cursor = run.End();
          run.Flush();
          run.Pending = nullptr;
        }
        // The old block's pending text must be out by now, because in a compressed book this read
        // can replace the bytes it points to.
        run.Block = ReadBlock(page);
        // Each position has an anchor in its page's text: a page claiming more positions than
        // it has bytes is damage, and walking them would take minutes.
        const std::int64_t first = page >= 1 ? lookups_.FirstPositionOfPage(page) : 1;
        if (std::int64_t(map_.LastPosition(page)) - first >= std::int64_t(run.Block.size()))
          dat_.Bytes().Damaged("page " + std::to_string(page) +
                               " has more positions than bytes of text");
        scanner_.SetText(run.Block);
        anchors = &AnchorsOf(page, run.Block);
        currentPage = page;
        // A whole page is copied from its first byte, whatever lies before the first anchor.
        if (wholePages) run.Pending = run.Block.data();
      }
    }
    const char* found = anchors ? anchors->Find(j) : nullptr;
    // A position without an anchor puts the cursor at the end of the block and opens no new
    // pending text.
    run.Cursor = found ? found : run.End();
    if (found && !run.Pending) {
      run.Pending = run.Cursor;
      run.ExcerptMark = out.Length();
    }
    // The unit's words end at the next unit's anchor: a unit without words (a verse the
    // translation leaves out) never marks or takes a word of the unit after it.
    const char* unitEnd = nullptr;
    // Runs a cursor move and pulls the cursor back if it crossed into the next unit. The unit's
    // end is looked up at the first such move, so units without occurrences cost no search.
    auto bounded = [&](auto&& move) {
      if (!unitEnd) unitEnd = UnitEnd(run.Block, run.Cursor);
      const char* before = run.Cursor;
      move();
      if (before <= unitEnd && run.Cursor > unitEnd) run.Cursor = unitEnd;
    };
    scanner_.WordNumber = 0;
    bool wordEmitted = false;
    const bool excerpted = !wholePages && j != end && SentenceExcerptsApply(j, keepLinks);

    const TOccurrence* previous = nullptr;
    for (; k < count && occurrences_[k].Position == j; ++k) {
      const TOccurrence& occ = occurrences_[k];
      // One word can carry several occurrences, such as a highlight start and a hit. Only the
      // first of them moves the scanner; the others act where the cursor already stands.
      bool newWord =
          !previous || occ.WordIndex != previous->WordIndex || occ.Position != previous->Position;
      const char* sentenceStart = nullptr;
      if (newWord) {
        if (wordEmitted) {
          // The written word was passed without the scanner, so it is counted here to keep
          // WordNumber in step with the cursor.
          ++scanner_.WordNumber;
          wordEmitted = false;
        }
        // With links kept no word is sought: marks go at the start of the unit, and no excerpt
        // begins at a later sentence.
        if (!keepLinks) {
          scanner_.ScanWords(run.Cursor, occ.WordIndex);
          sentenceStart = scanner_.SentenceStart;
        }
      }
      // A hit in a later sentence closes the open excerpt and starts a new one. If a unit's first
      // hit is in its third sentence, the excerpt opened at the anchor gives the first sentence,
      // then the gap mark, then the third. A hit in the same sentence has its start behind Pending
      // and continues the excerpt.
      if (excerpted && sentenceStart && sentenceStart <= run.Cursor &&
          (!run.Pending || sentenceStart > run.Pending)) {
        run.CloseExcerpt(true);
        run.Pending = sentenceStart;
        run.ExcerptMark = out.Length();
      }
      if (wholePages && occ.Kind == 1) {
        bounded([&] { SkipNonWord(run.Block, run.Cursor); });
        run.Flush();
        AppendHitAnchor(out, occ.Position, occ.WordIndex);
      }
      // Text up to the cursor has to be written before any mark, or the mark would stand ahead of
      // it.
      run.Flush();
      // Kind 0 opens a highlight, 1 marks a hit, 2 closes a highlight and 4 adds the note image.
      // Other kinds write nothing themselves, but still help to set the range that is copied.
      switch (occ.Kind) {
        case 0: {
          bounded([&] { SkipNonWord(run.Block, run.Cursor); });
          run.Flush();
          out.Append(kHighlightStart);
          // An index outside the colour list leaves the colour empty, so the tag stays well formed
          // and its closing tag still matches.
          if (occ.Index >= 0 && static_cast<std::size_t>(occ.Index) < colors.size())
            out.Append(colors[static_cast<std::size_t>(occ.Index)]);
          out.Append("\">");
          startContextMatched = ContextMatches(occ, run.Block, run.Cursor, true);
          break;
        }
        case 1: {
          VM_ASSERT(newWord || !wordEmitted, "Assertion failure");
          bounded([&] { SkipNonWord(run.Block, run.Cursor); });
          run.Flush();
          wordEmitted = true;
          if (run.Cursor == unitEnd) break;  // no word to mark
          out.Append(hiLiteOn);
          bounded([&] { movePastWord(run.Cursor, run.Block); });
          run.Flush();
          out.Append(hiLiteOff);
          break;
        }
        case 2: {
          // The highlight must close behind its last word. If a hit on the same word was already
          // written, the cursor is past it and must not move again.
          if (!wordEmitted) {
            bounded([&] {
              SkipNonWord(run.Block, run.Cursor);
              movePastWord(run.Cursor, run.Block);
            });
            run.Flush();
            wordEmitted = true;
          }
          // Reported only when both the start and the end context fail, so one edge that still
          // fits is enough. The flag is only ever set here, not cleared.
          if (!startContextMatched && !ContextMatches(occ, run.Block, run.Cursor, false))
            list.ContextMismatch = true;
          out.Append(kHighlightEnd);
          break;
        }
        case 4: {
          out.Append(kNoteStart);
          out.AppendInt(occ.Position);
          out.Append(kNoteMiddle);
          out.Append(Settings.NoteImageURL);
          out.Append("\">");
          break;
        }
        default:
          break;
      }
      previous = &occ;
    }
    if (excerpted) run.CloseExcerpt(k < count);
    if (j == end) break;
    lastExcerpted = excerpted;
    if (wholePages || excerpted) {
      // Units without occurrences need no visit here: after position 12 with the next occurrence
      // at 40, j goes to 40, and with none left it goes to end. The maximum guarantees progress.
      // In the other branch every unit in the range is visited, so its page is loaded and copied
      // too.
      std::int32_t next = k < count ? occurrences_[k].Position : end;
      j = std::max(next, j + 1);
    } else {
      ++j;
    }
  }
  // Excerpts were already closed at their sentence ends; in the other modes the text since the
  // last mark is still pending.
  if (wholePages || !lastExcerpted) run.Flush();
}

// Appends the built text to dest after the filters. Because text_ and post_ are reset on the way,
// dest must be neither of them.
void TPageAssembler::BuildTextTo(TOccurrenceList& list, bool wholePages, bool keepLinks,
                                 TFastAppendString& dest) {
  BuildTextCore(list, wholePages, keepLinks);
  std::string_view text = text_.View();
  // Links are disabled only in extracts whose caller did not ask to keep them; a whole page keeps
  // its links.
  const bool neutralize = !wholePages && !keepLinks;
  const bool stripStrongs = IsBible() && !state_->GetShowStrongs();
  if (neutralize && stripStrongs) {
    post_.Reset();
    NeutralizeLinks(text, post_);
    AppendWithoutStrongs(post_.View(), dest);
  } else if (neutralize) {
    NeutralizeLinks(text, dest);
  } else if (stripStrongs) {
    AppendWithoutStrongs(text, dest);
  } else {
    dest.Append(text);
  }
}

void TPageAssembler::BuildText(TOccurrenceList& list, bool wholePages, std::string& html,
                               bool keepLinks) {
  TFastAppendString out(1024);
  BuildTextTo(list, wholePages, keepLinks, out);
  html.assign(out.View());
}

std::int32_t TPageAssembler::RequireVersePage(std::int32_t position) const {
  const std::int32_t page = lookups_.PageOfPosition(position);
  // Pages of verses run from 1 to BlockCount() - 1, so block 0 is refused as well.
  if (page < 1 || page >= dat_.BlockCount())
    map_.Bytes().Damaged("the position " + std::to_string(position) +
                         " of a verse lies on no page");
  return page;
}

// Describes the range by one or two occurrences and lets BuildText copy what lies between. A start
// reference that is not found leaves html empty.
void TPageAssembler::GetRangeTextEx(const TBibleRange& range, bool wholePages, std::string& html,
                                    bool keepLinks) {
  ConfigureScanner();
  html.clear();
  std::int32_t startPosition = -1;
  if (!lookups_.FindPosition(range.StartRef, startPosition)) return;
  const std::int32_t startPage = RequireVersePage(startPosition);
  TOccurrenceList list(bookID_);
  list.AddOccurrence(startPosition, 0, 1);
  std::int32_t endPosition = startPosition;
  // Zero in bits 16 to 23 of EndRef means that no end was given, and the range is the start's
  // location alone.
  if (((range.EndRef >> 16) & 0xFF) != 0) {
    std::int32_t found = -1;
    // An end the book does not have, or one before the start, leaves the start's location.
    if (lookups_.FindPosition(range.EndRef, found) && found > startPosition) {
      // A range is cut at the end of its first page. If page 4 ends with position 120 and the end
      // was found at 130 on page 5, endPosition becomes 120.
      endPosition = lookups_.PageOfPosition(found) == startPage
                        ? found
                        : lookups_.LastPositionOfPage(startPage);
    }
  }
  std::int32_t locationEnd = lookups_.GetLocationEnd(endPosition);
  // This second entry makes the copying go on to the end of the location; without it only the
  // start's own unit would be copied.
  if (locationEnd != startPosition && locationEnd > startPosition)
    list.AddOccurrence(locationEnd, 0, 5);
  BuildText(list, wholePages, html, keepLinks);
}

void TPageAssembler::GetRangeText(const TBibleRange& range, std::string& html) {
  GetRangeTextEx(range, false, html, true);
}

void TPageAssembler::GetRangeTextWithIDs(const TBibleRange& range, std::string& html) {
  html.clear();
  std::vector<std::int32_t> positions;
  lookups_.GetRangesPositions({range}, positions, false);
  // Sorted so that the text comes out in book order, whatever order the lookup gave.
  std::sort(positions.begin(), positions.end());
  TFastAppendString out(1024);
  for (std::int32_t position : positions) {
    out.Append("<A name=\"esBookID\" id=\"bp");
    out.AppendInt(bookID_.PublisherID);
    out.Append('-');
    out.AppendInt(bookID_.BookNumber);
    out.Append("\"></A>");
    // Called for its check alone: a position that lies on no page is reported before any text is
    // built from it.
    RequireVersePage(position);
    TOccurrenceList list(bookID_);
    list.AddOccurrence(position, 0, 5);
    std::int32_t locationEnd = lookups_.GetLocationEnd(position);
    if (locationEnd >= position) list.AddOccurrence(locationEnd, 0, 5);
    BuildTextTo(list, false, true, out);
  }
  html.assign(out.View());
}

}  // namespace vm
