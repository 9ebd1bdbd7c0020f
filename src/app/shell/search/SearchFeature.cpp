#include "app/shell/search/SearchFeature.h"

#include <algorithm>
#include <filesystem>

#include "app/BookReading/SetReaders.h"
#include "app/BookReading/SetSearchIndex.h"
#include "app/library/StandardPaths.h"
#include "app/links/UrlUtils.h"
#include "app/shell/LinkInterception.h"
#include "app/shell/PageFiles.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/util/HtmlText.h"
#include "common/util/StrUtils.h"
#include "common/util/Unicode.h"

namespace vm {

namespace {

// The anchor of a hit word in the page that shows it: a set's volume numbers the positions of
// its pages as its own.
std::string HitAnchorOnPage(IBookReader& reader, const TSearchWord& word) {
  auto* set = dynamic_cast<ISetReader*>(&reader);
  return HitAnchorName(set ? set->LocalPosition(word.Position) : word.Position, word.WordIndex);
}

}  // namespace

std::string SelectionQuery(std::string_view selection) {
  std::string words;
  int count = 0;
  bool blank = true;
  for (char c : selection) {
    if (c == '"') continue;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      blank = true;
      continue;
    }
    if (blank) {
      if (!words.empty()) words += ' ';
      ++count;
    }
    words += c;
    blank = false;
  }
  if (count == 0 || count > 12 || !ParseSearchQuery(words).IsValid()) return {};
  return count > 1 ? "\"" + words + "\"" : words;
}

std::string SelectionSearchCaption(std::string_view query) {
  std::string text(query);
  if (text.size() > 1 && text.front() == '"') text = text.substr(1, text.size() - 2);
  const std::u32string chars = Utf8ToUtf32(text);
  if (chars.size() > 30) text = Utf32ToUtf8(chars.substr(0, 30)) + "...";
  return "Search for '" + text + "'";
}

bool ResolveSearchRange(std::string_view text, TVerseRef shown, TSearchRange& range) {
  static constexpr TSearchRange kRanges[] = {kWholeBible, kOldTestament, kNewTestament,
                                             kDeuterocanon};
  for (std::size_t i = 0; i < std::size(kRanges); ++i) {
    if (EqualsNoCase(text, kSearchRangeChoices[i])) {
      range = kRanges[i];
      return true;
    }
  }
  if (EqualsNoCase(text, kSearchRangeChoices[4])) {
    const int book = static_cast<int>(RefBook(shown));
    range = book >= 1 && book <= 84 ? TSearchRange{book, book} : kWholeBible;
    return true;
  }
  return ParseSearchRange(text, range);
}

TSearchFeature::TSearchFeature(IFeatureHost& logic, ISearchWindow& window)
    : logic_(logic), window_(window) {
  OpenIndex = [](IBookReader& reader) { return OpenSearchIndex(reader, GetFileOpener()); };
}

void TSearchFeature::BeforeNavigate(const std::string& url, bool& cancel) {
  if (HandleLink(url)) cancel = true;
}

void TSearchFeature::PageAssembly(std::int32_t page) {
  if (page != loadingMarks_ || !job_ || !logic_.Reader) return;
  TOccurrenceList hits(logic_.Reader->GetBookID());
  AddPageHits(*logic_.Reader, job_->Verses(), page, hits);
  logic_.Reader->SetHits(&hits);
}

void TSearchFeature::DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) {
  // Most pages are no results page: they cost no look at the document.
  const bool fillIn = resultsShown_ && !pageFinal_;
  if (pendingScroll_.empty() && !fillIn) return;
  try {
    if (FileOfUrl(document->URL()) != resultsFile_) return;
  } catch (const EBrowserError&) {
    return;  // replaced already
  }
  resultsLoaded_ = true;
  if (fillIn && countsFinal_) FillInShownCounts(*document);
  if (pendingScroll_.empty()) return;
  const std::string name = std::exchange(pendingScroll_, std::string());
  if (std::shared_ptr<IHTMLElement> element = document->GetElement(name))
    if (std::shared_ptr<IHTMLWindow> view = document->Window())
      view->ScrollBy(0, element->BoundingRect().Top);
}

// ---- searching ----

void TSearchFeature::Search(const std::string& text, const std::string& rangeText) {
  Start(text, rangeText, false);
}

void TSearchFeature::Typing() {
  // Inside a slice of work (a page load pumps the events), the job stays until the slice ends.
  if (!working_) job_.reset();
}

void TSearchFeature::SearchTyped(const std::string& text, const std::string& rangeText) {
  if (working_) {
    // Not from inside a slice of work: the next slice starts it.
    pendingTyped_ = {{text, rangeText}};
    window_.ScheduleSearchWork();
    return;
  }
  Start(text, rangeText, true);
}

void TSearchFeature::FindStrongs(const std::string& number) {
  logic_.OpenBook();
  if (!logic_.Reader) return;
  const std::int32_t page = logic_.ShownPage;
  const std::int32_t from = page >= 1 && page < logic_.Reader->GetBlockCount()
                                ? logic_.Reader->FirstPositionOfPage(page)
                                : 0;
  Start(number, std::string(kSearchRangeChoices[0]), false, from);
}

void TSearchFeature::AddPageMenuItems(const TPageMenuContext& context,
                                      std::vector<TPageMenuItem>& items) {
  std::string number;
  if (!context.StrongsNumber.empty() && ParseStrongsTerm(context.StrongsNumber, number))
    items.push_back({"Find " + number, [this, number] {
                       window_.ShowQuery(number);
                       FindStrongs(number);
                     }});
  const std::string query = SelectionQuery(context.Selection);
  if (!query.empty())
    items.push_back({SelectionSearchCaption(query), [this, query] { window_.SearchFor(query); }});
}

void TSearchFeature::Start(const std::string& text, const std::string& rangeText, bool typed,
                           std::int32_t findFrom) {
  TSearchQuery query = ParseSearchQuery(text);
  TSearchRange range;
  const bool rangeRead =
      ResolveSearchRange(rangeText, logic_.Location ? logic_.Location->Location : 0, range);
  // Half a query is no reason to replace what is on show.
  if (typed && (!query.IsValid() || !rangeRead)) return;
  // Each keystroke's results page takes the place of the last one's, and so does Enter's after
  // typing: the typed searches leave one history entry.
  replaceResults_ = typedShown_ && ShowsResults();
  typedShown_ = typed;
  job_.reset();  // a search still running is cancelled
  pendingLink_ = {};
  current_ = -1;
  centreOn_.clear();
  markedPage_ = -1;
  markedFile_.clear();
  suggestions_.clear();
  suggested_ = false;
  notes_.clear();
  findFrom_ = findFrom;
  findJob_ = findFrom >= 0;
  queryText_ = text;
  rangeText_ = rangeText;
  logic_.OpenBook();
  if (!logic_.Reader) return;
  if (!query.IsValid()) return ShowMessage(text, query.Error);
  if (!rangeRead)
    return ShowMessage(text, "\"" + rangeText +
                                 "\" names no part of the Bible to search: choose one of the "
                                 "list, or type a book or two books joined by \"-\".");
  if (indexedReader_ != logic_.Reader) {
    index_.reset();
    try {
      index_ = OpenIndex(*logic_.Reader);
    } catch (const std::exception& error) {
      return ShowMessage(text, std::string("This book cannot be searched: ") + error.what());
    }
    indexedReader_ = logic_.Reader;
  }
  // The notes are few and in memory: searched at once.
  if (Marks && findFrom < 0) notes_ = SearchNotes(Marks(), query, range);
  logic_.Reader->SetSearchTermHiLiteOn(std::string(kSearchHitOn));
  logic_.Reader->SetSearchTermHiLiteOff(std::string(kSearchHitOff));
  job_ = std::make_unique<TSearchJob>(logic_.Reader, index_, std::move(query), range);
  resultsShown_ = false;
  countsFinal_ = pageFinal_ = resultsLoaded_ = false;
  if (RunWork()) window_.ScheduleSearchWork();
}

bool TSearchFeature::RunWork() {
  if (working_) return true;  // a page load inside a slice pumps events; come back later
  if (pendingTyped_) {
    const auto [text, range] = *std::exchange(pendingTyped_, std::nullopt);
    Start(text, range, true);
    return job_ && !job_->Finished();
  }
  working_ = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{working_};
  if (job_ && !job_->Finished()) {
    try {
      // Until the first page is shown, the slice ends as soon as it has a page of verses.
      job_->RunFor(kSliceBudget, resultsShown_ ? SIZE_MAX : kSearchVersesPerPage);
    } catch (const std::exception& error) {
      job_.reset();
      ShowMessage(queryText_, std::string("This book cannot be searched: ") + error.what());
      return false;
    }
  }
  if (job_ && findJob_) {
    // Find H430: the chapter, once the whole Bible's results are in; no results page.
    if (job_->Finished() && findFrom_ >= 0) {
      const std::int32_t from = std::exchange(findFrom_, -1);
      const std::vector<TSearchVerse>& verses = job_->Verses();
      if (verses.empty()) {
        ShowResults(0);
      } else {
        const auto it = std::lower_bound(
            verses.begin(), verses.end(), from,
            [](const TSearchVerse& v, std::int32_t p) { return v.LastPosition < p; });
        ShowHit(it == verses.end() ? 0 : static_cast<std::int32_t>(it - verses.begin()), false);
      }
    }
  } else if (job_) {
    const bool firstScreen =
        job_->Finished() || job_->Verses().size() >= static_cast<std::size_t>(kSearchVersesPerPage);
    if (!resultsShown_ && firstScreen) {
      ShowResults(0);
    } else if (resultsShown_ && job_->Finished() && !countsFinal_) {
      WriteFinishedCounts();
    }
  }
  if (const TSearchLink link = std::exchange(pendingLink_, TSearchLink{}); link.Kind != slkNone) {
    switch (link.Kind) {
      case slkHit:
        ShowHit(link.Number, false);
        break;
      case slkPage:
        ShowResults(link.Number);
        break;
      case slkBook:
        if (job_) {
          const std::vector<TSearchVerse>& verses = job_->Verses();
          const auto it = std::find_if(verses.begin(), verses.end(), [&](const TSearchVerse& v) {
            return static_cast<std::int32_t>(RefBook(v.Range.StartRef)) == link.Number;
          });
          if (it != verses.end()) {
            pendingScroll_ = "vmBook" + std::to_string(link.Number);
            ShowResults(static_cast<std::int32_t>(it - verses.begin()) / kSearchVersesPerPage);
          }
        }
        break;
      case slkSuggestion:
        if (link.Number < static_cast<std::int32_t>(suggestions_.size())) {
          const std::string text = suggestions_[static_cast<std::size_t>(link.Number)];
          window_.ShowQuery(text);
          Start(text, rangeText_, false);
          if (job_ && !job_->Finished()) window_.ScheduleSearchWork();
        }
        break;
      case slkNote:
        ShowNote(link.Number);
        break;
      case slkNone:
        break;
    }
  }
  const bool centring = CentreAfterLoad();
  return centring || (job_ && !job_->Finished());
}

// ---- the results page ----

TSearchPage TSearchFeature::PageRequest() const {
  TSearchPage page;
  page.QueryText = queryText_;
  if (job_) {
    page.Range = job_->Range();
    page.Verses = &job_->Verses();
    page.Finished = job_->Finished();
  }
  page.Page = resultsPage_;
  page.Suggestions = suggestions_;
  page.Notes = &notes_;
  return page;
}

void TSearchFeature::Suggest() {
  if (suggested_ || !job_ || !job_->Finished() || !job_->Verses().empty() || !index_) return;
  suggested_ = true;
  try {
    suggestions_ = SuggestQueries(*index_, job_->Query());
  } catch (const std::exception&) {
    suggestions_.clear();  // a damaged index offers nothing; its search said so already
  }
}

void TSearchFeature::ShowResults(std::int32_t page) {
  if (!job_ || !logic_.Reader) return;
  resultsPage_ = std::clamp(page, 0, SearchPageCount(job_->Verses().size()) - 1);
  resultsShown_ = true;
  resultsLoaded_ = false;
  countsFinal_ = pageFinal_ = job_->Finished();
  Suggest();
  WritePage(BuildSearchPage(*logic_.Reader, PageRequest()));
}

void TSearchFeature::ShowMessage(const std::string& text, const std::string& message) {
  if (!logic_.Reader) return;
  TSearchPage page;
  page.QueryText = text;
  page.Message = message;
  WritePage(BuildSearchPage(*logic_.Reader, page));
}

void TSearchFeature::WritePage(const std::string& html) {
  if (logic_.PageDir.empty())
    throw std::runtime_error("The folder for pages could not be created.");
  resultsFile_ = logic_.PageDir + SearchPageFileName(++serial_);
  WriteTextFile(resultsFile_, html);
  if (std::exchange(replaceResults_, false))
    logic_.Browser().NavigateReplacing(resultsFile_);
  else
    logic_.Browser().Navigate(resultsFile_);
}

// A search shown before it finished: the file gets the final counts, so that Back shows them,
// and so does the page on show once it has loaded (until then its document-complete does it).
// The file may be being read for that very page: it is replaced, never rewritten in place.
void TSearchFeature::WriteFinishedCounts() {
  countsFinal_ = true;
  ReplaceTextFile(resultsFile_, BuildSearchPage(*logic_.Reader, PageRequest()));
  if (!resultsLoaded_ || !ShowsResults()) return;
  if (std::shared_ptr<IHTMLDocument> document = logic_.Browser().Document())
    FillInShownCounts(*document);
}

void TSearchFeature::FillInShownCounts(IHTMLDocument& document) {
  pageFinal_ = true;
  for (const TSearchPageUpdate& update : SearchPageUpdates(PageRequest()))
    if (std::shared_ptr<IHTMLElement> element = document.GetElement(update.Id))
      element->SetInnerHTML(update.Html);
}

bool TSearchFeature::Shows(const std::string& file) const {
  std::shared_ptr<IHTMLDocument> document = logic_.Browser().Document();
  if (!document || file.empty()) return false;
  try {
    return FileOfUrl(document->URL()) == file;
  } catch (const EBrowserError&) {
    return false;  // the document is being replaced
  }
}

bool TSearchFeature::ShowsResults() const { return Shows(resultsFile_); }

bool TSearchFeature::ShowsMarkedChapter() const { return Shows(markedFile_); }

// ---- from a result to its chapter ----

bool TSearchFeature::HandleLink(const std::string& url) {
  const TUrlParts parts = CrackUrl(url);
  if (!IsPrivateLink(parts) || PrivateLinkCommand(parts) != kCommandSearch) return false;
  // Only the results page itself asks for results.
  if (!ShowsResults()) return true;
  pendingLink_ = ParseSearchLink(PrivateLinkArgument(parts));
  if (pendingLink_.Kind != slkNone) window_.ScheduleSearchWork();
  return true;
}

void TSearchFeature::ShowHit(std::int32_t index, bool replaceEntry) {
  if (!job_ || !logic_.Reader || index < 0 ||
      index >= static_cast<std::int32_t>(job_->Verses().size()))
    return;
  current_ = index;
  const TSearchVerse verse = job_->Verses()[static_cast<std::size_t>(index)];
  IBookReader& reader = *logic_.Reader;
  const std::int32_t page = reader.PageOfPosition(verse.Position);
  // The page is assembled again with the hits unless the marked page is on show. Stepping on
  // from a marked chapter to another one takes its place in the history, so that Back returns
  // to the results.
  const bool onMarked = ShowsMarkedChapter();
  if (page != markedPage_ || !onMarked) logic_.ShownPage = -1;
  logic_.ReplaceHistoryEntry = replaceEntry && onMarked && logic_.ShownPage == -1;
  loadingMarks_ = page;
  struct TReset {
    TSearchFeature& Feature;
    ~TReset() {
      Feature.loadingMarks_ = -1;
      Feature.logic_.ReplaceHistoryEntry = false;
    }
  } reset{*this};
  logic_.SetLocation(verse.Range.StartRef);
  logic_.ShowPosition(verse.Position);
  std::shared_ptr<IHTMLDocument> document = logic_.Browser().Document();
  if (document && logic_.ShownPage == page) {
    markedFile_ = FileOfUrl(document->URL());
    markedPage_ = page;
  }
  if (verse.Words.empty()) return;
  // Centred now, and again once the page's own positioning after its document-complete has run
  // (the engine may deliver that completion after the load has returned).
  centreOn_ = HitAnchorOnPage(reader, verse.Words.front());
  centreTries_ = kCentreTries;
  CenterVerse(document, centreOn_, std::string());
  window_.ScheduleSearchWork();
}

bool TSearchFeature::CentreAfterLoad() {
  if (centreOn_.empty()) return false;
  const bool ready = logic_.Browser().ReadyState() == READYSTATE_COMPLETE &&
                     logic_.PositionedAfterLoad && ShowsMarkedChapter();
  if (!ready && --centreTries_ > 0) return true;
  if (ready) CenterVerse(logic_.Browser().Document(), centreOn_, std::string());
  centreOn_.clear();
  return false;
}

void TSearchFeature::StepHit(int direction) {
  if (!job_) return;
  const auto count = static_cast<std::int32_t>(job_->Verses().size());
  if (count == 0) return;
  const std::int32_t next = current_ < 0 ? (direction > 0 ? 0 : count - 1) : current_ + direction;
  if (next < 0 || next >= count) return;
  ShowHit(next, current_ >= 0);
}

void TSearchFeature::ShowNote(std::int32_t note) {
  if (note < 0 || note >= static_cast<std::int32_t>(notes_.size())) return;
  const TBibleRange range = notes_[static_cast<std::size_t>(note)].Range;
  if (range.StartRef == 0) return;
  logic_.RangeStart = range.EndRef != 0 ? range.StartRef : 0;
  logic_.RangeEnd = range.EndRef;
  logic_.RequestPlace(range.StartRef);
}

}  // namespace vm
