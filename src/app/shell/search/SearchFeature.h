// Word search in the reader window: a query from the search box runs over the reader's book in
// slices, its results page is shown in the pane (and stays in the history), a click on a result
// opens the result's chapter with the hit words marked and centred, and F3 / Shift+F3 step to the
// next / previous result across chapters.
//
// The feature is one of the window logic's shell features (AddFeature): before-navigate gives it
// its "hvr://search/" links, page assembly its hits, document-complete its scroll requests. The
// wx frame only forwards the box's Enter, the range choice, the keys and the work timer.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/FeatureHost.h"
#include "app/shell/ShellFeature.h"
#include "app/shell/menu/PageMenu.h"
#include "app/shell/search/SearchPages.h"
#include "common/search/SearchJobs.h"

namespace vm {

// The choices of the range box, in order; the box also takes a typed range ("Matt-John").
inline constexpr std::string_view kSearchRangeChoices[] = {
    "Whole Bible", "Old Testament", "New Testament", "Deuterocanon", "Book on show"};

// The range a choice or a typed text names (ParseSearchRange besides the choices); "Book on
// show" is the book of `shown`, the whole Bible when no book is on show. False for anything else.
bool ResolveSearchRange(std::string_view text, TVerseRef shown, TSearchRange& range);

// The window's part of the feature.
class ISearchWindow {
 public:
  virtual ~ISearchWindow() = default;
  // Work is waiting: call TSearchFeature::RunWork soon, after the events already waiting.
  virtual void ScheduleSearchWork() = 0;
  // The query box shows text (a search started from elsewhere), without that counting as typing.
  virtual void ShowQuery(const std::string& /*text*/) {}
  // Searches for text as Enter in the query box does, over the range box's range.
  virtual void SearchFor(const std::string& /*text*/) {}
};

// The query a selection of the page is searched as: its words with the blanks between them
// collapsed, a phrase when it holds several ("so loved" -> "\"so loved\""); double quotes are
// dropped. Empty for a selection without a word or of more than 12 words.
std::string SelectionQuery(std::string_view selection);
// "Search for 'so loved'": the caption of the page menu's entry, the query cut after 30
// characters with "...".
std::string SelectionSearchCaption(std::string_view query);

class TSearchFeature : public IShellFeature {
 public:
  // How long one slice of work may run before the window gets its events again.
  static constexpr std::chrono::microseconds kSliceBudget{6000};

  // `logic` and `window` must outlive the feature; the caller adds it to logic (AddFeature).
  TSearchFeature(IFeatureHost& logic, ISearchWindow& window);
  TSearchFeature(const TSearchFeature&) = delete;
  TSearchFeature& operator=(const TSearchFeature&) = delete;

  // Enter in the search box: opens the book if needed, cancels a search still running and starts
  // this one over the range the range box names. A query or range that cannot be read shows a
  // results page with a plain message. Errors of the book's word index show as such a message.
  void Search(const std::string& text, const std::string& rangeText = "Whole Bible");
  // Typing in the query box: the search under way stops at once; the page on show stays.
  void Typing();
  // The query box's text, once the reader has stopped typing for kTypingDelay: searched as Enter
  // searches it, except that a query or range that cannot be read (yet) changes nothing, and
  // that its results page takes the place of the previous keystroke's in the history.
  void SearchTyped(const std::string& text, const std::string& rangeText = "Whole Bible");
  static constexpr std::chrono::milliseconds kTypingDelay{150};
  // "Find H430": the chapter on show again with the number's words marked (from its first
  // result in or after the chapter on), F3 stepping on through the whole Bible's results. A
  // number that finds nothing shows its results page.
  void FindStrongs(const std::string& number);
  // The page menu's entries of search: "Find H430" for a Strong's number shown beside the word
  // under the pointer, "Search for 'word'" for a selection.
  void AddPageMenuItems(const TPageMenuContext& context, std::vector<TPageMenuItem>& items);
  // One slice of work (searching, then showing what a click asked for); true while more waits.
  bool RunWork();
  // F3 / Shift+F3: the chapter of the next / previous result (the first / last when none is
  // shown yet), marked; nothing at either end.
  void NextHit() { StepHit(+1); }
  void PrevHit() { StepHit(-1); }

  // ---- IShellFeature ----
  // Takes the "hvr://search/" links (cancelled); acts on them only from the results page.
  void BeforeNavigate(const std::string& url, bool& cancel) override;
  // A page loaded for a result gets the results' hits on it.
  void PageAssembly(std::int32_t page) override;
  // A results page shown for a book's link scrolls to that book.
  void DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) override;

  // How the index of the reader's book is opened: OpenSearchIndex by default (a book's own index,
  // or a set's volumes read as one); tests replace it.
  std::function<std::shared_ptr<ISearchIndex>(IBookReader& reader)> OpenIndex;
  // The user's marks of the book on show, where they lie in it now; each search also looks in
  // their notes and lists those it finds apart from the verses. Empty: no notes are searched.
  std::function<std::vector<TMark>()> Marks;

  // ---- state, read by the window and the tests ----
  const TSearchJob* Job() const { return job_.get(); }
  // The notes the last search found.
  const std::vector<TNoteHit>& Notes() const { return notes_; }
  // The result whose chapter was last opened, -1 before any.
  std::int32_t CurrentHit() const { return current_; }
  // The results page file last written ("" before any).
  const std::string& ResultsFile() const { return resultsFile_; }

 private:
  // findFrom >= 0: the chapter of the first result from that position on is shown marked once
  // the search has finished (FindStrongs), not the results page.
  void Start(const std::string& text, const std::string& rangeText, bool typed,
             std::int32_t findFrom = -1);
  void ShowResults(std::int32_t page);
  // The queries "Did you mean" offers, once a search has found nothing.
  void Suggest();
  void ShowMessage(const std::string& text, const std::string& message);
  void WritePage(const std::string& html);
  void WriteFinishedCounts();
  void FillInShownCounts(IHTMLDocument& document);
  void ShowHit(std::int32_t index, bool replaceEntry);
  void StepHit(int direction);
  // The verses of the note-th note found, shown with their range highlighted.
  void ShowNote(std::int32_t note);
  // The pending centring on the hit shown last; true while it still waits for the page.
  bool CentreAfterLoad();
  bool HandleLink(const std::string& url);
  // Whether the pane's document is the page file `file` (ShowsResults: the results page).
  bool Shows(const std::string& file) const;
  bool ShowsResults() const;
  bool ShowsMarkedChapter() const;
  TSearchPage PageRequest() const;

  IFeatureHost& logic_;
  ISearchWindow& window_;
  std::shared_ptr<IBookReader> indexedReader_;
  std::shared_ptr<ISearchIndex> index_;
  std::unique_ptr<TSearchJob> job_;
  std::string queryText_;
  std::string rangeText_;
  std::int32_t serial_ = 0;
  bool replaceResults_ = false;  // the next page written takes the place of the page on show
  bool typedShown_ = false;      // the results page on show is a typed search's
  std::vector<std::string> suggestions_;
  std::vector<TNoteHit> notes_;
  bool suggested_ = false;
  std::int32_t findFrom_ = -1;  // FindStrongs: mark the first result from this position on
  bool findJob_ = false;        // the job is FindStrongs's: it shows no results page
  std::optional<std::pair<std::string, std::string>> pendingTyped_;  // text, range
  std::string resultsFile_;
  std::int32_t resultsPage_ = 0;
  bool resultsShown_ = false;   // the job's results page has been written
  bool countsFinal_ = false;    // ... with the counts of the finished job
  bool resultsLoaded_ = false;  // the results page's document-complete has come
  bool pageFinal_ = false;      // ... and the page on show has the final counts
  std::int32_t current_ = -1;
  TSearchLink pendingLink_;
  std::string pendingScroll_;       // an element of the next results page to scroll to the top
  std::int32_t loadingMarks_ = -1;  // the page being loaded with the results' hits
  std::int32_t markedPage_ = -1;    // the page last loaded with them
  std::string markedFile_;          // ... and its file
  bool working_ = false;
  std::string centreOn_;  // the hit anchor to centre once the page has positioned itself
  int centreTries_ = 0;
  static constexpr int kCentreTries = 500;
};

}  // namespace vm
