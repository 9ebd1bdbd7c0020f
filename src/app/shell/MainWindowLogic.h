// The main window as logic: start-up and shut-down, the configuration, the error page, the posted
// messages, the path from a typed reference to a positioned chapter page, previous/next chapter,
// the history and link interception. The wx frame owns one TMainWindowLogic, implements IMainWindow
// for it, routes its controls' events to the handlers below and drains the posted messages with
// CallAfter.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/library/LibraryManagers.h"
#include "app/shell/Browser.h"
#include "app/shell/Config.h"
#include "app/shell/Customisation.h"
#include "app/shell/ErrorPages.h"
#include "app/shell/FeatureHost.h"
#include "app/shell/LinkInterception.h"
#include "app/shell/MainWindow.h"
#include "app/shell/ShellFeature.h"
#include "common/locations/ScriptureLocations.h"
#include "common/reading/ReaderIntf.h"
#include "common/util/UIServices.h"

namespace vm {

class TFileManager;
class TJumpManager;

// The messages the window posts to itself, handled in the order posted.
inline constexpr int WM_SHOWINTRO = 1025;
inline constexpr int WM_SHOWSCRIPTURE = 1026;
inline constexpr int WM_SHOWHELP = 1027;
// A reference given as text (the command line, a second launch), read as if typed.
inline constexpr int WM_SHOWTYPED = 1028;

// Request kinds of WM_SHOWSCRIPTURE.
inline constexpr int srStartLocation = 0;
inline constexpr int srReference = 1;
inline constexpr int srRangeStart = 2;
// The place remembered from the last run: the reference is shown with the range the logic holds.
inline constexpr int srRestoredPlace = 3;

struct TShellMessage {
  int Msg = 0;
  int Kind = 0;       // WM_SHOWSCRIPTURE: the request kind
  TVerseRef Ref = 0;  // WM_SHOWSCRIPTURE: the reference
  friend bool operator==(const TShellMessage&, const TShellMessage&) = default;
};

// Whether the reader's answer `target` to a chapter step from a place in the chapter of `current`
// leads anywhere: a Bible book's reference in another chapter. At either end of the book the
// reader answers with a place in the current chapter (or the origin, 0): that is no step.
bool IsChapterStep(TVerseRef current, TVerseRef target);

// How the history list names an entry: a chapter page by its reference ("John 3:16"), any other
// page by its title, or its file name when it has none.
std::string HistoryCaption(const THistoryEntry& entry);

// The readers of this build: CreateBookReader, the reader's own page assembly and hits, and the
// volume of a set holding a position.
TReaderAccess DefaultReaderAccess();

// A wait for the browser given up because the window is closing: the work that waited ends
// without a word.
class EWindowClosing : public std::runtime_error {
 public:
  EWindowClosing() : std::runtime_error("The window is closing.") {}
};

// The window's states from creation on.
enum TMainWindowState { mwsCreated, mwsConfigured, mwsFailed, mwsReady, mwsClosed };

class TMainWindowLogic : public IFeatureHost {
 public:
  // `window` must outlive the logic; `ui` shows the library's boxes (may be null). The logic
  // takes the browser's BeforeNavigate, DocumentComplete, CommandStateChange and ShowContextMenu
  // events.
  TMainWindowLogic(IMainWindow& window, std::shared_ptr<IBrowser> browser,
                   std::shared_ptr<IUIServices> ui, TReaderAccess readers = DefaultReaderAccess());
  ~TMainWindowLogic();
  TMainWindowLogic(const TMainWindowLogic&) = delete;
  TMainWindowLogic& operator=(const TMainWindowLogic&) = delete;

  // ---- start-up and shut-down ----
  // The start-up sequence for the program at `programPath` (its folder holds the INI file,
  // Data/, Help/ and Library/). Ends in mwsReady with one message posted, or in mwsFailed with
  // the configuration error page. Errors (a library that fails to load) pass to the caller.
  // A reference on the command line (ParseReaderCommandLine) is shown as typed (WM_SHOWTYPED)
  // instead of the welcome page or the start location.
  void FormCreate(const std::string& programPath, std::vector<std::string> commandLine = {});
  // Closes the reader, frees the managers and deletes the page folder. Runs once; the
  // destructor calls it when the window did not.
  void FormDestroy();
  // Reads the configuration file and applies placement, Help > Contents and customisation.
  void ReadConfig();

  // ---- posted messages ----
  void PostMessage(const TShellMessage& message);
  // Posts WM_SHOWTYPED for `text`, which its handler gives to ShowTypedReference.
  void PostTypedReference(const std::string& text);
  // Handles every posted message in order, also those posted meanwhile. Reentrant: a handler
  // that pumps events may run it again for later messages.
  void ProcessPostedMessages();
  const std::deque<TShellMessage>& PendingMessages() const { return messages_; }

  // ---- handlers of the window's controls ----
  void HomeButtonClick() { PostMessage({WM_SHOWINTRO}); }
  void BackHistoryButtonClick() { browser_->GoBack(); }
  void ForwardHistoryButtonClick() { browser_->GoForward(); }
  // The places Back (direction < 0) or Forward leads to, nearest first, as their list shows them
  // (HistoryCaption).
  std::vector<std::string> HistoryCaptions(int direction);
  // Entry `index` (0 the nearest) of that list chosen: the history steps there at once.
  void HistoryItemClick(int direction, std::size_t index);
  void PrevButtonClick() { StepChapter(-1); }
  void NextButtonClick() { StepChapter(+1); }
  void HelpContentsMenuClick() { PostMessage({WM_SHOWHELP}); }
  void FileExitItemClick() { window_.CloseWindow(); }
  // Entry `index` (0 for Item1) of the publisher's menu: its address opens in the pane, or in a
  // separate browser window named by its target. Unknown indexes do nothing.
  void CustomMenuItemClick(std::size_t index);
  // The navigator's navigate event: parse its text and go there.
  void NavigatorNavigate();
  // `text` put into the navigator and gone to as if typed there (a reference from the command
  // line or from a second launch). Nothing before start-up is done or after it failed.
  void ShowTypedReference(const std::string& text);
  // The application's current hint changed: it goes to the status bar.
  void ApplicationEventsHint(const std::string& hint) { window_.SetStatusText(hint); }

  // ---- browser events (assigned to the browser by the constructor) ----
  // Link interception (InterceptLink, then the features' BeforeNavigate), then, when the navigation
  // goes ahead, the page bookkeeping: page events detached, chapter controls, caption, status bar
  // and navigator follow the target. A cancelled navigation leaves the page on show as it is.
  // Errors (a broken escape in a link) pass to the caller; through the browser's event they go to
  // the error box and the navigation is cancelled.
  void BrowserBeforeNavigate2(const std::string& url, bool& cancel);
  void BrowserDocumentComplete(const std::shared_ptr<IHTMLDocument>& document,
                               const std::string& url);
  void BrowserCommandStateChange(int command, bool enable);
  // The features hear of the request; the pane never shows a context menu (always true).
  bool BrowserShowContextMenu();
  // Before-navigate of a window opened by the publisher's menu, `document` the page on show in
  // it (null before its first): the same link interception as the pane, "run" links judged by
  // that page. No page bookkeeping of the pane. Errors pass to the caller.
  void TargetBeforeNavigate(const std::string& url, bool& cancel,
                            const std::shared_ptr<IHTMLDocument>& document);

  // ---- navigation ----
  // Opens the configured book on first use; shows "The specified book is not a Bible." when it
  // is missing or no Bible.
  void OpenBook() override;
  // Makes ref (verse 0 read as 1) the location; the navigator shows it.
  void SetLocation(TVerseRef ref) override;
  // Posts WM_SHOWSCRIPTURE (srRestoredPlace, ref).
  void RequestPlace(TVerseRef ref) override;
  // Positions the nearest existing place of ref; a book this Bible lacks gives the unlocated
  // reference page; no position at all ends silently.
  void GoToReference(TVerseRef ref);
  void ShowPosition(std::int32_t position) override;
  // Generates the page file of `page`, navigates to it and waits for it to load. The file is
  // named by the location, or `fileName` when given (a page assembled again in place).
  void LoadPage(std::int32_t page, const std::string& fileName = "");
  // The chapter page on show assembled again with the current options into its own file and
  // loaded in place (no history step), its reading place kept (the verse in the middle of the
  // view stays at its height); nothing when no chapter page of this run is on show.
  void ReloadShownPage() override;
  void SyncLocationToPosition(std::int32_t position);
  // Posts the previous (direction < 0) or next chapter; nothing at either end of the book.
  void StepChapter(int direction);
  // The chapter a step from `position` leads to (direction < 0: previous), 0 when there is none.
  TVerseRef ChapterStepTarget(std::int32_t position, int direction);
  // Pumps the browser's events until its document is complete. Raises EWindowClosing once
  // CloseRequested is set: the window waits for the work in progress before it closes.
  void WaitForBrowser() override;
  void ShowUnparsableReference(const std::string& text);
  void ShowUnlocatedReference(const std::string& text);

  // The reference of a selection in the chapter page on show that runs from the location of
  // position `first` to that of `last`: "John 3:16-17 (KJV)" (CopyReference). "" when no
  // chapter page is on show or a position is negative.
  std::string SelectionReference(std::int32_t first, std::int32_t last);
  // That selection's verses (EndRef 0 for one verse); an empty range where the reference is "".
  TBibleRange SelectionRange(std::int32_t first, std::int32_t last);

  // ---- configuration error page ----
  void ShowConfigError(const std::string& message);
  // Renders Data/error.html with the error state into the pane (no navigation, no history) and
  // resets the state. Raises std::runtime_error when the template cannot be read.
  void ShowErrorPage();
  void EnableChapterControls(bool enabled);

  // The page events of the current document and of its frames' documents: the Backspace key
  // steps back. Frames that cannot be reached (no window, another origin) are left out. Detach
  // ends every subscription; documents already gone are skipped.
  void AttachDocumentEvents();
  void DetachDocumentEvents();

  // ---- link interception ----
  // Decides where a navigation to `url` goes: private command links are cancelled and run
  // ("start", "verse", "run" from the user's click in a publisher's page only); "verse.asp"
  // links and any other address that is no plain HTTP link go to the jump manager once (of its
  // outside addresses only clicked http and https ones reach the desktop, other schemes are
  // cancelled); hosts of the book site are cancelled. Raises EUrlDecodeError for a broken escape
  // (a private link stays cancelled). A book link the jump manager shows as a chapter of this
  // book is cancelled.
  void InterceptLink(const std::string& url, bool& cancel);
  // The jump manager's book-link handler: a Bible link with a non-empty "ref" posts
  // WM_SHOWSCRIPTURE: srRangeStart with RangeStart..RangeEnd set when it names a verse or a range
  // (highlighted as a verse link's), else srReference with the parsed reference (0, the start
  // location, when it does not parse). Always 0.
  int OnBookLink(const TLibraryBook& book, const std::vector<std::string>& params);
  // The folders of the publisher's own pages, the only ones that run their own scripts and
  // whose "run" links are obeyed: Data/ and Help/ (none before start-up set the folders).
  std::vector<std::string> PublisherFolders() const;
  // The folders of the program's own pages, which the display options restyle in place: the
  // page folder, Data/ and Help/.
  std::vector<std::string> ProgramPageFolders() const override;
  // How "run" links start programs; tests replace it with a recorder.
  TProcessLauncher LaunchProcess = [](const std::vector<std::string>& argv) {
    return SpawnDetached(argv);
  };

  // ---- state, read by the window and by the tests ----
  // Set before FormCreate when the command line names a place to show first: the place
  // remembered from the last run is then not restored.
  bool StartReferenceGiven = false;
  TCustomisation Customisation;
  std::string ExeDir, DataDir, HelpDir;
  TErrorState Error;
  std::int32_t CurrentPosition = -1;
  std::int32_t SetIndex = -1;
  TBookID ShownBookID;
  TMainWindowState State = mwsCreated;
  // The window was asked to close while a handler was at work: waits end (EWindowClosing).
  bool CloseRequested = false;
  std::unique_ptr<TJumpManager> JumpManager;
  std::shared_ptr<TFileManager> FileManager;
  std::shared_ptr<IScanProgress> ScanProgress;  // handed to the library builder; may be null

  // ---- shell features ----
  // How the book is opened and its pages assembled.
  const TReaderAccess& Readers() const override { return readers_; }
  // Appends `feature` to the ordered list; its events come after those of the features added
  // before it. A feature added while an event runs hears from the next event on.
  void AddFeature(std::shared_ptr<IShellFeature> feature);
  const std::vector<std::shared_ptr<IShellFeature>>& Features() const { return features_; }

  IBrowser& Browser() override { return *browser_; }
  IMainWindow& Window() override { return window_; }
  // The caption of non-chapter pages: Config.Caption, or the application title when empty.
  std::string HomeCaption() const;

 private:
  void HandleMessage(const TShellMessage& message);
  void ShowScripture(int kind, TVerseRef ref);
  // Navigates to `path` when it is an existing file; false otherwise.
  bool NavigateToFile(const std::string& path);
  const TLibraryBook* ConfiguredBook() const;
  // A document loaded by a history step or a link: ShownPage and CurrentPosition follow the
  // chapter page it is (ShownPage 0 for any other page), so that a later reference or chapter
  // step starts from what is shown.
  void FollowShownDocument(const std::string& url);
  // Step 7 of before-navigate: the command of a private link.
  void RunPrivateLink(const TUrlParts& parts);
  // Classifies and dispatches through the jump manager; an outside address for the desktop may
  // stay in the pane only or be cancelled (OutsideAddressAction). True when the jump manager
  // showed the link in this book (OnBookLink posted its chapter): the address itself is then not
  // followed.
  bool HandLinkToJumpManager(const std::string& url, bool& cancel);
  // Prev and Next follow the ends of the book for the chapter page of `ref`.
  void EnableChapterSteps(TVerseRef ref);

  IMainWindow& window_;
  std::shared_ptr<IBrowser> browser_;
  std::shared_ptr<IUIServices> ui_;
  TReaderAccess readers_;
  std::deque<TShellMessage> messages_;
  std::deque<std::string> typed_;  // the texts of the WM_SHOWTYPED messages posted, in order
  bool loadingPage_ = false;       // LoadPage is waiting for its own page
  // The reading place a page assembled again takes at its document-complete, instead of the
  // location's verse being centred.
  std::optional<TReadingPlace> keptPlace_;
  bool bookLinkPosted_ = false;  // OnBookLink posted a chapter for the link being handled
  // While a window of the publisher's menu navigates: the page its links are in.
  const std::shared_ptr<IHTMLDocument>* linkOrigin_ = nullptr;
  struct TSink {
    std::weak_ptr<IHTMLDocument> Document;
    int Subscription = 0;
  };
  std::vector<TSink> documentSinks_;
  std::vector<std::shared_ptr<IShellFeature>> features_;
  // Raises one event on every feature, in order, over a copy of the list.
  template <class TEvent>
  void RaiseFeatures(TEvent event);
};

}  // namespace vm
