// Page assembly: the complete HTML document of a book page (head block parts, the reader's own
// head material, the page block, search hits marked word by word) and the HTML of scripture
// ranges and occurrence lists (pop-ups, search excerpts, user highlights).
//
//   TPageAssembler pages(dat, map, cache, scanner, state, bookID);
//   pages.Settings.BaseTag = "<base href=\"file:///books/\">\r\n";
//   std::string html = pages.GetPage(page, "", "");
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookfiles/BlockCache.h"
#include "common/bookfiles/BookFormat.h"
#include "common/bookfiles/ParseUtils.h"
#include "common/bookfiles/ReadIdx.h"
#include "common/reading/BookLookups.h"
#include "common/reading/ReaderState.h"
#include "common/util/GlobalTypes.h"

namespace vm {

// The fixed texts of a page.
inline constexpr std::string_view kParagraphLayoutLink =
    "<link rel=\"stylesheet\" href=\"Linked\\paragraph.css\" type=\"text/css\">\r\n";
inline constexpr std::string_view kVerseLayoutLink =
    "<link rel=\"stylesheet\" href=\"Linked\\verse.css\" type=\"text/css\">\r\n";
inline constexpr std::string_view kHideStyle = "<style>.esHide{display:none}</style>\r\n";
inline constexpr std::string_view kPlainJesusWordsStyle =
    "<style> .JesusWords {color:windowtext ! important;} </style>\r\n";
inline constexpr std::string_view kStrongsShownStyle =
    "<style>.esstrongs{color:green ! important; font-size: .9em ! important; font-family: "
    "Courier New ! important; text-decoration:none ! important;} .esstrongs:hover {color:blue ! "
    "important;};</style>\r\n";
inline constexpr std::string_view kStrongsHiddenStyle =
    "<style>.esstrongs{display:none ! important;}</style>\r\n";
inline constexpr std::string_view kHitStyle =
    "<style TYPE=\"text/css\">.esst {color:purple; font-weight:bold}</style>";
inline constexpr std::string_view kHeadEnd = "</head>\r\n";
inline constexpr std::string_view kPageEnd = "\r\n</body></html>";

// Where the note picture is shipped, relative to the program folder.
inline constexpr std::string_view kNoteImageFile = "images/note.svg";
// The file:// address of the note picture under programFolder (trailing "/" optional), its path
// percent-encoded: NoteImageURL("/opt/r/") -> "file:///opt/r/images/note.svg".
std::string NoteImageURL(std::string_view programFolder);

// The word scanner's four switches for a book when no word index is consulted: IsBible,
// ApostropheRule (compiled before 3.0.5.0), EntityWords (UTF-8 text), NewWordRule (after
// 3.8.4.62). The reader refines ApostropheRule through the book's word index.
std::uint32_t BookWordScanSwitches(const TDatFile& dat);

// What the reader supplies besides the book's files and the state.
struct TPageSettings {
  // "<base href=\"URL\">\r\n" or empty; written after head part 1.
  std::string BaseTag;
  // Inserted into stylesheet links after href=" (the layout link always, the head block's
  // links when AbsoluteStyleLinks).
  std::string StyleLinkPrefix;
  bool AbsoluteStyleLinks = false;
  // The address of the note picture (see NoteImageURL).
  std::string NoteImageURL;
};

// Assembles pages and texts of one open book. The files, cache and scanner are the reader's and
// must outlive the assembler; make a new one (or call Reset) whenever the book is reopened. One
// thread at a time. Block read failures (EBookReadError) propagate; programming errors are
// assertions (EAssertionFailed).
class TPageAssembler {
 public:
  // bookID is the identifier the reader chose at open; configureScanner, when given, is called
  // before each text operation (the reader derives the scanner's switches there).
  TPageAssembler(const TDatFile& dat, const TMapFile& map, TBlockCache& cache,
                 TWordScanner& scanner, std::shared_ptr<IBookReaderState> state, TBookID bookID,
                 std::function<void()> configureScanner = {});
  ~TPageAssembler();

  TPageSettings Settings;

  // The buffer size the caller-buffer GetPage form is usually given, NUL included. An estimate
  // kept for callers that size buffers from it: a page can need more (see GetPage).
  // Asserts "Reader.SearchTermHiLiteOn not set" / "...Off not set" when hits exist without them.
  std::int32_t GetPageSize(std::int32_t page, std::string_view extraHead,
                           std::string_view bodyAttributes);
  // The complete HTML page of Page (a page block, else the assertion "A head block was requested
  // for a BlockPage"). BodyAttributes is not used. The exact text, whatever GetPageSize said.
  std::string GetPage(std::int32_t page, std::string_view bodyAttributes,
                      std::string_view extraHead);
  // Caller-buffer form: writes the page and a NUL when length + 1 <= buffer.size() and returns
  // the length; otherwise writes nothing and returns -(length + 1), the size it needs.
  std::int32_t GetPage(std::int32_t page, std::span<char> buffer, std::string_view bodyAttributes,
                       std::string_view extraHead);
  // Appends BaseTag, the layout link, the hide style and head part 2 of HeadBlock (its
  // stylesheet links rewritten when AbsoluteStyleLinks); returns the number of bytes appended.
  std::int32_t WriteHeadMiddle(std::int32_t headBlock, TFastAppendString& dest);
  // Appends the body of Page: BuildText of the hits when the state's first and last hit lie on
  // Page, else the page block unchanged. Returns the number of bytes appended.
  std::int32_t WritePageBody(std::int32_t page, TFastAppendString& dest);
  // The head of Page as the body tag's attributes end it (">\r\n"), with the head material
  // before "<body". Asserts "Missing <body> tag in headbock:N" when there is no "<body".
  void BuildPageHead(std::int32_t page, std::string_view extraHead, std::string& html,
                     std::string_view bodyAttributes);
  // The text between the occurrences of List (sorted), hits, highlights and notes marked;
  // WholePages: the whole page holding all of them (else the assertion "Assertion failure").
  // May set List.ContextMismatch. An empty list gives an empty text.
  void BuildText(TOccurrenceList& list, bool wholePages, std::string& html, bool keepLinks);
  // The text of a scripture range, cut at the end of the start's page; empty when the start
  // reference is not in the book.
  void GetRangeTextEx(const TBibleRange& range, bool wholePages, std::string& html, bool keepLinks);
  // GetRangeTextEx(range, false, html, true).
  void GetRangeText(const TBibleRange& range, std::string& html);
  // The text of every location overlapping Range, each after the book anchor
  // <A name="esBookID" id="bp7-42"></A>.
  void GetRangeTextWithIDs(const TBibleRange& range, std::string& html);

 private:
  struct THeadParts {
    std::string_view Part1, Part2, Part3;
  };
  struct TTextRun;
  class TAnchorIndex;
  // The anchor index of page's text in block: the one kept from the last call when it was
  // built over the same bytes, so listing the verses of one chapter walks the chapter once.
  const TAnchorIndex& AnchorsOf(std::int32_t page, std::string_view block);

  std::string_view ReadBlock(std::int32_t block);
  // The page of a verse's position; the ".map" file is damaged when it lies on no page.
  std::int32_t RequireVersePage(std::int32_t position) const;
  THeadParts HeadParts(std::int32_t headBlock);
  const std::string& LayoutLink();
  bool IsBible() const { return dat_.BookType() == btBible; }
  bool HasHits();
  void ConfigureScanner();
  void AssemblePage(std::int32_t page, std::string_view extraHead);
  void AppendStyleLinksRewritten(TFastAppendString& out, std::string_view text) const;
  // BuildText into text_, then the link and Strong's passes appended to dest.
  void BuildTextTo(TOccurrenceList& list, bool wholePages, bool keepLinks, TFastAppendString& dest);
  void BuildTextCore(TOccurrenceList& list, bool wholePages, bool keepLinks);
  bool SentenceExcerptsApply(std::int32_t position, bool keepLinks) const;

  const TDatFile& dat_;
  const TMapFile& map_;
  TBookLookups lookups_;
  TBlockCache& cache_;
  TWordScanner& scanner_;
  std::shared_ptr<IBookReaderState> state_;
  TBookID bookID_;
  std::function<void()> configureScanner_;

  std::int32_t headBlock_ = -1;  // the head block held in headCopy_ (compressed books)
  std::string headCopy_;
  std::string layoutLink_;
  TFastAppendString page_{1 << 14};
  TFastAppendString text_{1024};
  TFastAppendString post_{1024};
  std::vector<TOccurrence> occurrences_;
  std::string word_;
  std::unique_ptr<TAnchorIndex> anchors_;
  std::int32_t anchorsPage_ = -1;
  std::string_view anchorsBlock_;
};

// Excerpt pass: every <a ...> and </a> tag (the single letter a or A as the tag name) becomes a
// z tag with the same attributes, so the browser shows no link. <abbr> stays.
void NeutralizeLinks(std::string_view html, TFastAppendString& dest);
// Appends html without the Strong's numbers the scanner's recogniser finds outside tags, each
// with the one character before it unless that character ends a tag.
void AppendWithoutStrongs(std::string_view html, TFastAppendString& dest);

}  // namespace vm
