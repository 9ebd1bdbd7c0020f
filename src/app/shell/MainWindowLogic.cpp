#include "app/shell/MainWindowLogic.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "app/BookReading/LibraryReaders.h"
#include "app/BookReading/SetReaders.h"
#include "app/library/LibraryScanners.h"
#include "app/library/StandardPaths.h"
#include "app/links/JumpManager.h"
#include "app/links/UrlUtils.h"
#include "app/shell/CopyText.h"
#include "app/shell/PageFiles.h"
#include "app/shell/PageFolders.h"
#include "app/shell/ReaderCommandLine.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleRefs.h"
#include "common/scripture/TypedRefs.h"
#include "common/util/Assertions.h"
#include "common/util/Encodings.h"
#include "common/util/StrUtils.h"

namespace vm {

namespace {

// How long WaitForBrowser waits for a document that never completes before it gives up.
constexpr std::chrono::seconds kBrowserWaitLimit{30};

constexpr int kBackspaceKey = 8;

// The error_code overload makes a path that cannot be examined count as no file instead of
// raising. A folder is no file either.
bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Keeps the trailing slash, so callers can append a name directly: "/opt/app/prog" gives
// "/opt/app/", and a bare "prog" gives "./".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file \"" + path + "\"");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Verse 0 (a whole chapter) is read as verse 1.
TVerseRef WithVerse(TVerseRef ref) { return RefVerse(ref) == 0 ? (ref | 1u) : ref; }

}  // namespace

// A target that differs from the current place only in its verse is no step, nor is one outside
// the books of the Bible. ChapterStepTarget relies on this to tell a real move from a scroll that
// stayed in the chapter.
bool IsChapterStep(TVerseRef current, TVerseRef target) {
  if (IsNotBibleBook(target)) return false;
  return RefBook(target) != RefBook(current) || RefChapter(target) != RefChapter(current);
}

std::string HistoryCaption(const THistoryEntry& entry) {
  const TVerseRef ref = RefFromPageFileName(entry.Url);
  if (RefChapter(ref) > 0) return FormatVerseRef(ref, bnsFull);
  if (!entry.Title.empty()) return entry.Title;
  const std::string file = entry.Url.substr(0, entry.Url.find_first_of("#?"));
  const std::size_t slash = file.find_last_of('/');
  return slash == std::string::npos || slash + 1 == file.size() ? entry.Url
                                                                : file.substr(slash + 1);
}

// Binds each entry to the reader's own method. The main window calls readers through this table
// only for creation, page assembly, hits and the book of a position; everything else goes to the
// reader directly.
TReaderAccess DefaultReaderAccess() {
  TReaderAccess access;
  access.CreateReader = [](const TLibraryBook& book, TLibraryManager& library) {
    return CreateBookReader(book, library);
  };
  access.GetPageSize = [](IBookReader& reader, std::int32_t page, const std::string& extraHead,
                          const std::string& bodyAttributes) {
    return reader.GetPageSize(page, extraHead, bodyAttributes);
  };
  // GetPage takes the body attributes before the extra head, while GetPageSize takes them the
  // other way round. Both are strings, so a swap would compile without a word.
  access.GetPage = [](IBookReader& reader, std::int32_t page, std::span<char> buffer,
                      const std::string& bodyAttributes, const std::string& extraHead) {
    return reader.GetPage(page, buffer, bodyAttributes, extraHead);
  };
  access.ClearHits = [](IBookReader& reader) { reader.SetHits(nullptr); };
  // Only a set reader spans several books; for any other reader the position is ignored and its
  // own book is the answer.
  access.BookOfPosition = [](IBookReader& reader, std::int32_t position) {
    auto* set = dynamic_cast<ISetReader*>(&reader);
    return set ? set->BookOfPosition(position) : reader.GetBookID();
  };
  return access;
}

TMainWindowLogic::TMainWindowLogic(IMainWindow& window, std::shared_ptr<IBrowser> browser,
                                   std::shared_ptr<IUIServices> ui, TReaderAccess readers)
    : window_(window),
      browser_(std::move(browser)),
      ui_(std::move(ui)),
      readers_(std::move(readers)) {
  VM_ASSERT(browser_ != nullptr, "The main window needs a browser");
  TBrowserEvents& events = browser_->Events();
  events.BeforeNavigate = [this](const std::string& url, bool& cancel) {
    try {
      BrowserBeforeNavigate2(url, cancel);
    } catch (const EWindowClosing&) {
      cancel = true;
      throw;
    } catch (const std::exception& error) {
      // A link that cannot be decoded is not followed.
      cancel = true;
      if (!ui_) throw;
      ui_->ShowError(error.what());
    }
  };
  events.DocumentComplete = [this](const std::shared_ptr<IHTMLDocument>& document,
                                   const std::string& url) {
    BrowserDocumentComplete(document, url);
  };
  events.CommandStateChange = [this](int command, bool enable) {
    BrowserCommandStateChange(command, enable);
  };
  events.ShowContextMenu = [this] { return BrowserShowContextMenu(); };
  events.TargetBeforeNavigate = [this](const std::string& url, bool& cancel,
                                       const std::shared_ptr<IHTMLDocument>& document) {
    try {
      TargetBeforeNavigate(url, cancel, document);
    } catch (const EWindowClosing&) {
      cancel = true;
      throw;
    } catch (const std::exception& error) {
      cancel = true;
      if (!ui_) throw;
      ui_->ShowError(error.what());
    }
  };
}

// Calls `event` with each feature in the order of registration. The copied list also keeps the
// features alive during the walk; one added meanwhile hears the next event first. An exception
// from a feature ends the walk.
template <class TEvent>
void TMainWindowLogic::RaiseFeatures(TEvent event) {
  // A feature may add another while it runs: the list walked is the one of the event's start.
  const std::vector<std::shared_ptr<IShellFeature>> features = features_;
  for (const std::shared_ptr<IShellFeature>& feature : features) event(*feature);
}

// Past events are not replayed: a feature added after FormCreate has raised Started does not
// receive it.
void TMainWindowLogic::AddFeature(std::shared_ptr<IShellFeature> feature) {
  VM_ASSERT(feature != nullptr, "A shell feature cannot be null");
  features_.push_back(std::move(feature));
}

// The browser is shared and may outlive the window, so its handlers go first; FormDestroy, which
// still talks to the page, then cannot call back through them into a half-destroyed object.
TMainWindowLogic::~TMainWindowLogic() {
  TBrowserEvents& events = browser_->Events();
  events.BeforeNavigate = nullptr;
  events.DocumentComplete = nullptr;
  events.CommandStateChange = nullptr;
  events.ShowContextMenu = nullptr;
  events.TargetBeforeNavigate = nullptr;
  if (State != mwsClosed) {
    try {
      FormDestroy();
    } catch (...) {
      // Shut-down of a window being destroyed reports nothing.
    }
  }
}

// ---- start-up and shut-down ----

void TMainWindowLogic::FormCreate(const std::string& programPath,
                                  std::vector<std::string> commandLine) {
  // 1. A document before any page is loaded.
  browser_->Navigate("about:blank");
  // 2. Folders; the page folder is private to this run.
  ExeDir = FolderOf(programPath);
  DataDir = ExeDir + "Data/";
  HelpDir = ExeDir + "Help/";
  ConfigPath = ConfigFileName(programPath);
  // Folders that runs which never shut down left behind go first; only provably dead ones.
  RemoveDeadPageFolders(GetTempFolder(), kPageFolderPrefix);
  try {
    PageDir = CreatePageFolder(kPageFolderPrefix);
  } catch (const std::exception&) {
    PageDir.clear();  // LoadPage reports the missing folder when the first chapter is shown
  }
  // 3-5.
  IsUKLocale = UserLocaleIsUK();
  ReadConfig();
  State = mwsConfigured;
  if (!Config.Caption.empty()) window_.SetCaption(Config.Caption);
  // 6-7. The book identifier and the about page.
  if (!IsValidBookID(Config.BookID)) {
    ShowConfigError(kMsgInvalidBookID);
    State = mwsFailed;
    return;
  }
  if (!IsFile(DataDir + Config.About)) {
    ShowConfigError(kMsgNoAboutPage);
    State = mwsFailed;
    return;
  }
  // 8-9. The file manager and the library.
  // A library with many damaged packages or duplicates gives one box of each kind, not one box
  // per package before the first page.
  FileManager = ProcessFileManager();
  auto libraryBoxes = std::make_shared<TGatheringUIServices>(ui_);
  Library = std::make_unique<TLibraryManager>(std::make_shared<TPathSupplier>(ExeDir), libraryBoxes,
                                              commandLine);
  {
    struct TShowGathered {
      TGatheringUIServices& Boxes;
      ~TShowGathered() {
        try {
          Boxes.Flush();
        } catch (...) {
          // The load's own error goes on to the caller.
        }
      }
    } show{*libraryBoxes};
    Library->Load(std::make_shared<TLibraryBuilder>(libraryBoxes, ScanProgress), 0);
  }
  // 10. The configured book.
  if (!ConfiguredBook()) {
    ShowConfigError(kMsgBookNotInstalled);
    State = mwsFailed;
    return;
  }
  // 11-12. The navigator and the first page: a reference given on the command line, else the
  // place the user left, when it is remembered, else the welcome page or the start location.
  window_.Navigator()->SetText(FormatVerseRef(Config.StartLoc, bnsShort));
  const std::string typed = ParseReaderCommandLine(commandLine).Reference;
  if (!typed.empty()) StartReferenceGiven = true;
  bool restored = false;
  if (!StartReferenceGiven)
    RaiseFeatures([&](IShellFeature& f) { restored = restored || f.ShowsFirstPage(); });
  if (!Config.Intro.empty()) {
    EnableChapterControls(false);
    if (!restored && typed.empty()) PostMessage({WM_SHOWINTRO});
  } else {
    window_.HideHomeButton();
    if (!restored && typed.empty()) PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
  }
  if (!typed.empty()) PostTypedReference(typed);
  // 13. Pop-up manager, jump manager, toolbar.
  RaiseFeatures([](IShellFeature& f) { f.Started(); });
  JumpManager =
      CreateJumpManager(*Library, ui_, [this](const TLibraryBook& book, const TJumpParams& params) {
        return OnBookLink(book, params);
      });
  if (Config.HideRedWordsButton) window_.HideRedWordsButton();
  State = mwsReady;
}

// Applies the settings to the window as it reads them. The window's present size goes into the
// reading, and the resulting placement is passed through PlaceWindow with the work area before it
// is applied.
void TMainWindowLogic::ReadConfig() {
  const TIniFile ini = TIniFile::Load(ConfigPath);
  TConfigResult result =
      ReadConfigFile(ini, HelpDir, kAppTitle, window_.CurrentWidth(), window_.CurrentHeight());
  Config = std::move(result.Config);
  window_.SetHelpContentsVisible(result.HelpContentsVisible);
  window_.ApplyPlacement(PlaceWindow(result.Placement, window_.WorkArea()));
  Customisation = ReadCustomisation(ini, DataDir);
  window_.ApplyCustomisation(Customisation);
}

void TMainWindowLogic::FormDestroy() {
  if (State == mwsClosed) return;
  // What the features keep for the next run is written while the book is still open.
  if (State != mwsCreated) RaiseFeatures([](IShellFeature& f) { f.Stopping(); });
  State = mwsClosed;
  messages_.clear();
  typed_.clear();
  if (Reader) {
    Reader->Close();
    Reader.reset();
  }
  DetachDocumentEvents();
  JumpManager.reset();
  Library.reset();
  Location.reset();
  FileManager.reset();
  if (!PageDir.empty()) DeleteFolderTree(PageDir);
}

// ---- posted messages ----

void TMainWindowLogic::PostMessage(const TShellMessage& message) {
  // Only queues the message and notifies the window; the work is done in ProcessPostedMessages. A
  // link handler can thus ask for a page without starting a navigation itself.
  messages_.push_back(message);
  window_.MessagePosted();
}

void TMainWindowLogic::PostTypedReference(const std::string& text) {
  typed_.push_back(text);
  PostMessage({WM_SHOWTYPED});
}

// The message leaves the queue before it is handled, so a nested call does not handle it twice.
// One posted by a handler, such as the fallback of WM_SHOWINTRO, is handled in the same loop,
// behind those already waiting.
void TMainWindowLogic::ProcessPostedMessages() {
  while (!messages_.empty() && State != mwsClosed) {
    const TShellMessage message = messages_.front();
    messages_.pop_front();
    HandleMessage(message);
  }
}

void TMainWindowLogic::HandleMessage(const TShellMessage& message) {
  switch (message.Msg) {
    case WM_SHOWINTRO:
      if (!NavigateToFile(DataDir + Config.Intro))
        PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
      break;
    case WM_SHOWHELP:
      if (!NavigateToFile(HelpDir + Config.Help))
        PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
      break;
    case WM_SHOWSCRIPTURE:
      ShowScripture(message.Kind, message.Ref);
      break;
    case WM_SHOWTYPED:
      if (!typed_.empty()) {
        const std::string text = std::move(typed_.front());
        typed_.pop_front();
        ShowTypedReference(text);
      }
      break;
    default:
      break;
  }
}

// False leaves the page on show untouched, and the caller posts the start location instead. An
// empty file name yields the folder itself, which counts as missing too.
bool TMainWindowLogic::NavigateToFile(const std::string& path) {
  if (!IsFile(path)) return false;
  browser_->Navigate(path);
  return true;
}

void TMainWindowLogic::ShowScripture(int kind, TVerseRef ref) {
  OpenBook();
  if (!Reader) return;
  SetLocation(Config.StartLoc);
  CurrentPosition = -1;
  ShownPage = -1;
  // Only a verse link's range and the remembered one are shown.
  if (kind != srRangeStart && kind != srRestoredPlace) RangeStart = RangeEnd = 0;
  if ((kind == srReference || kind == srRestoredPlace) && ref > 0) SetLocation(ref);
  if (kind == srRangeStart && ref > 0) SetLocation(RangeStart);
  GoToReference(Location->Location);
}

std::vector<std::string> TMainWindowLogic::HistoryCaptions(int direction) {
  std::vector<std::string> captions;
  for (const THistoryEntry& entry : browser_->HistoryList(direction))
    captions.push_back(HistoryCaption(entry));
  return captions;
}

void TMainWindowLogic::HistoryItemClick(int direction, std::size_t index) {
  if (index >= browser_->HistoryList(direction).size()) return;
  const int steps = static_cast<int>(index) + 1;
  browser_->GoToHistory(direction < 0 ? -steps : steps);
}

// ---- browser events ----

void TMainWindowLogic::BrowserBeforeNavigate2(const std::string& url, bool& cancel) {
  // An empty frame of the page on show (the scripture pop-up's layer, a page's own empty frames)
  // is no navigation of the pane: its page events, controls and pop-up stay as they are.
  if (url == "about:blank" && !browser_->CurrentNavigation().FromProgram && browser_->Document())
    return;
  InterceptLink(url, cancel);
  // Features hear cancelled navigations too, and may cancel one themselves, so the test of
  // `cancel` has to follow.
  RaiseFeatures([&](IShellFeature& f) { f.BeforeNavigate(url, cancel); });
  // A cancelled navigation leaves the page on show: its controls and page events stay.
  if (cancel) return;
  // Only the publisher's own pages run the scripts of their markup.
  browser_->SetPageScripts(
      PageScriptsAllowed(url, browser_->CurrentNavigation(), PublisherFolders()));
  // The page's subscriptions end while its document is still there; BrowserDocumentComplete
  // subscribes to the new one.
  DetachDocumentEvents();
  // The file name alone tells a chapter page: any other address yields chapter 0. The controls,
  // caption and navigator therefore follow the page actually being loaded, not the last request.
  const TVerseRef ref = RefFromPageFileName(url);
  const bool chapterPage = RefChapter(ref) > 0;
  EnableChapterControls(chapterPage);
  if (chapterPage) {
    EnableChapterSteps(ref);
    if (Reader) SetLocation(ref);
    const TLibraryBook* book = ConfiguredBook();
    window_.SetCaption(book ? HomeCaption() + " - " + book->GetDisplayTitle() : HomeCaption());
    window_.SetStatusText(Config.BibleCopyright);
  } else {
    window_.SetCaption(HomeCaption());
    window_.SetStatusText(Config.HomeCopyright);
    window_.Navigator()->SetText("");
  }
}

// ---- link interception ----

void TMainWindowLogic::InterceptLink(const std::string& url, bool& cancel) {
  // The order of the cases decides: addresses containing "verse.asp" go to the jump manager, other
  // plain web links are let through at once, and private links are run. What is left meets the
  // book site test and then the jump manager.
  const TUrlParts parts = CrackUrl(url);
  bool handed = false;
  if (parts.Kind != usUnknown) {
    if (url.find("verse.asp") != std::string::npos) {
      if (HandLinkToJumpManager(url, cancel)) cancel = true;
      handed = true;  // dispatched once, whatever follows
    } else if (parts.Kind == usHttp) {
      cancel = false;  // a plain web link opens in the pane
      return;
    }
  } else if (IsPrivateLink(parts)) {
    cancel = true;  // stays cancelled also when the argument cannot be decoded
    RunPrivateLink(parts);
    return;
  }
  // For links that get this far, a host containing the marker cancels the navigation, and the jump
  // manager is then not asked.
  if (!cancel) cancel = parts.Host.find(kBookSiteMarker) != std::string::npos;
  if (!cancel && !handed && HandLinkToJumpManager(url, cancel)) cancel = true;
}

// Applies the link rules only; the pane's controls, caption and subscriptions stay as they are.
// linkOrigin_ points at the caller's document just for this call, so that RunPrivateLink judges
// the page holding the link. The guard clears it on an exception as well.
void TMainWindowLogic::TargetBeforeNavigate(const std::string& url, bool& cancel,
                                            const std::shared_ptr<IHTMLDocument>& document) {
  struct TOrigin {
    const std::shared_ptr<IHTMLDocument>*& Origin;
    ~TOrigin() { Origin = nullptr; }
  } origin{linkOrigin_};
  linkOrigin_ = &document;
  InterceptLink(url, cancel);
}

void TMainWindowLogic::CustomMenuItemClick(std::size_t index) {
  // An index past the end of the configured menu is ignored.
  if (index >= Customisation.CustomMenu.size()) return;
  const TCustomMenuItem& item = Customisation.CustomMenu[index];
  if (OpensInPane(item))
    browser_->Navigate(item.URL);
  else
    browser_->Navigate(item.URL, item.Target);
}

// True means that the link became a posted message for the book, so the caller cancels the
// navigation. A refused address is reported through `cancel` instead, with false returned.
bool TMainWindowLogic::HandLinkToJumpManager(const std::string& url, bool& cancel) {
  if (!JumpManager) return false;
  // Until the book is opened no text is shown; links are then in the configured book's context.
  const TBookID context = IsValidBookID(ShownBookID) ? ShownBookID : Config.BookID;
  // Classifying and dispatching are separate steps so that an outside address can be stopped in
  // between, before anything is handed to the desktop.
  TJumpTarget target;
  JumpManager->ClassifyLink(context, url, target);
  if (target.Kind == jkExternal && HasHost(target.Text)) {
    // Addresses for the desktop: only web addresses, and only when the user clicked them.
    const bool clicked = browser_->CurrentNavigation().UserGesture;
    switch (OutsideAddressAction(CrackUrl(target.Text), clicked)) {
      case oaOpen:
        break;
      case oaStay:
        return false;
      case oaRefuse:
        cancel = true;
        // A refusal without a click stays silent, so a page cannot raise error boxes by navigating
        // on its own.
        if (clicked && ui_) ui_->ShowError(RefusedAddressMessage(target.Text));
        return false;
    }
  }
  // OnBookLink sets this flag when Dispatch leads to it. Clearing it before and after keeps one
  // link's result from counting for the next.
  bookLinkPosted_ = false;
  JumpManager->Dispatch(context, target);
  return std::exchange(bookLinkPosted_, false);
}

void TMainWindowLogic::RunPrivateLink(const TUrlParts& parts) {
  const std::string command = PrivateLinkCommand(parts);
  // Decoded before the command is looked at, so a malformed argument raises even for "start". The
  // event handler then shows the error.
  const std::string argument = PrivateLinkArgument(parts);
  if (command == kCommandStart) {
    PostMessage({WM_SHOWSCRIPTURE, srStartLocation, 0});
  } else if (argument.empty()) {
    // "start" needs no argument; the other commands do nothing without one. An unknown command is
    // ignored.
    return;
  } else if (command == kCommandVerse) {
    const TBibleRange range = VerseLinkRange(argument);
    // The whole range is stored before posting, since the message carries only its start;
    // ShowScripture keeps the range for this kind of message alone.
    RangeStart = range.StartRef;
    RangeEnd = range.EndRef;
    PostMessage({WM_SHOWSCRIPTURE, srRangeStart, range.StartRef});
  } else if (command == kCommandRun) {
    // Only the user's click in a publisher's page starts programs; any other is ignored.
    if (MayRunFrom(browser_->CurrentNavigation(), linkOrigin_ ? *linkOrigin_ : browser_->Document(),
                   PublisherFolders()))
      RunProgram(SplitRunArgument(argument), ExeDir, LaunchProcess);  // failures are silent
  }
}

int TMainWindowLogic::OnBookLink(const TLibraryBook& book, const std::vector<std::string>& params) {
  if (book.BookType != btBible) return 0;
  const std::string ref = QueryValue(params, "ref");
  if (ref.empty()) return 0;
  // A link to a verse or a range (a cross-reference marker) shows it highlighted, as a verse
  // link does; a chapter, or a text that names no place, is shown without.
  const TBibleRange range = VerseLinkRange(ref);
  if (RefBook(range.StartRef) != 0 && RefVerse(range.StartRef) != 0) {
    RangeStart = range.StartRef;
    RangeEnd = range.EndRef;
    PostMessage({WM_SHOWSCRIPTURE, srRangeStart, range.StartRef});
  } else {
    PostMessage({WM_SHOWSCRIPTURE, srReference, TypedVerseRef(ref)});
  }
  bookLinkPosted_ = true;
  return 0;
}

// Before FormCreate sets the paths the list is empty, so no page counts as the publisher's.
std::vector<std::string> TMainWindowLogic::PublisherFolders() const {
  if (ExeDir.empty()) return {};
  return {DataDir, HelpDir};
}

// Adds the folder of generated pages. It is kept out of PublisherFolders, so a chapter page there
// may neither start programs nor run scripts of its own markup.
std::vector<std::string> TMainWindowLogic::ProgramPageFolders() const {
  if (ExeDir.empty()) return {};
  return {PageDir, DataDir, HelpDir};
}

void TMainWindowLogic::BrowserDocumentComplete(const std::shared_ptr<IHTMLDocument>& document,
                                               const std::string& url) {
  FollowShownDocument(url);
  AttachDocumentEvents();
  if (document) RaiseFeatures([&](IShellFeature& f) { f.DocumentComplete(document); });
  if (ShownPage > 0 && !PositionedAfterLoad && Location) {
    PositionedAfterLoad = true;
    const std::optional<TReadingPlace> kept = std::exchange(keptPlace_, std::nullopt);
    if (kept && document)
      document->KeepReadingPlace(*kept);
    else
      GoToReference(Location->Location);
  }
}

void TMainWindowLogic::FollowShownDocument(const std::string& url) {
  // During LoadPage the page number is already set by LoadPage itself. Otherwise the document may
  // have come by another way, and its file name tells which page it is.
  if (loadingPage_ || !Reader) return;
  const TVerseRef ref = RefFromPageFileName(url);
  // Stays -1 for an address without a chapter. For a chapter page FindPosition fills in the exact
  // place, or else the nearest one is taken.
  std::int32_t position = -1;
  if (RefChapter(ref) > 0 && !Reader->FindPosition(ref, position))
    position = Reader->FindNearestPosition(ref);
  if (position < 0) {
    ShownPage = 0;  // no chapter page on show: the next request generates one
    return;
  }
  ShownPage = Reader->PageOfPosition(position);
  CurrentPosition = position;
}

void TMainWindowLogic::BrowserCommandStateChange(int command, bool enable) {
  if (command == CSC_NAVIGATEBACK || command == CSC_NAVIGATEFORWARD)
    window_.EnableHistoryButton(command, enable);
}

// The result is true whatever the features do.
bool TMainWindowLogic::BrowserShowContextMenu() {
  RaiseFeatures([](IShellFeature& f) { f.ContextMenu(); });
  return true;
}

// Adds to documentSinks_ without clearing it; DetachDocumentEvents, called before the navigation,
// has emptied it. One handler serves the page and its reachable frames.
void TMainWindowLogic::AttachDocumentEvents() {
  auto handler = [this](const TDocumentEvent& event) {
    // The features hear a key before Backspace goes back, while the page is still the one it was
    // pressed in.
    RaiseFeatures([&](IShellFeature& f) { f.PageEvent(event); });
    if (event.Kind == dekKeyDown && event.KeyCode == kBackspaceKey) browser_->GoBack();
  };
  for (const std::shared_ptr<IHTMLDocument>& d : ReachableDocuments(browser_->Document())) {
    try {
      // The list holds the document weakly, so a subscription does not keep a replaced page alive.
      documentSinks_.push_back({d, d->Subscribe(handler)});
    } catch (const EBrowserError&) {
      // Gone while being attached (replaced by the next page): nothing to listen to.
    }
  }
}

void TMainWindowLogic::DetachDocumentEvents() {
  // Unsubscribing runs a script in the page, and the events held during it may attach or detach
  // again: walk a list of our own.
  std::vector<TSink> sinks;
  sinks.swap(documentSinks_);
  for (const TSink& sink : sinks) {
    if (std::shared_ptr<IHTMLDocument> document = sink.Document.lock()) {
      try {
        document->Unsubscribe(sink.Subscription);
      } catch (const EBrowserError&) {
        // The document is gone; so is its subscription.
      }
    }
  }
}

// ---- navigation ----

const TLibraryBook* TMainWindowLogic::ConfiguredBook() const {
  // Null before the library is loaded, after shut-down, or when the identifier is unknown, so
  // callers test it. The book belongs to the library and is looked up each time instead of being
  // kept.
  return Library ? Library->Books.FindByID(Config.BookID) : nullptr;
}

std::string TMainWindowLogic::HomeCaption() const {
  return Config.Caption.empty() ? std::string(kAppTitle) : Config.Caption;
}

// Creates the reader once; later calls return at once, so display choices made since are not reset
// to the configured defaults. It may return without a reader, which callers must check.
void TMainWindowLogic::OpenBook() {
  if (Reader || !Library || State == mwsFailed) return;  // a failed start-up shows nothing
  const TLibraryBook* book = ConfiguredBook();
  if (!book || book->BookType != btBible) {
    ShowConfigError(kMsgNotABible);
    return;
  }
  VM_ASSERT(readers_.CreateReader != nullptr, "No reader factory");
  Reader = readers_.CreateReader(*book, *Library);
  ParagraphFormat = Config.ParagraphFormatDefault;
  RedWords = Config.RedWordsDefault;
  TextSize = browser_->TextSize();
  // Goes with LoadPage, which puts a byte-order mark only on UTF-8 pages.
  browser_->SetDefaultEncoding(Reader->IsUtf8() ? "UTF-8" : "windows-1252");
  Location = std::make_shared<TScriptureLocation>(Reader, window_.Navigator());
  SetIndex = book->SetIndex;
  ShownBookID = book->BookID;
  // Raised last, so that features find the reader, location and display settings in place.
  RaiseFeatures([](IShellFeature& f) { f.BookOpened(); });
}

void TMainWindowLogic::RequestPlace(TVerseRef ref) {
  PostMessage({WM_SHOWSCRIPTURE, srRestoredPlace, ref});
}

// Does nothing until OpenBook has created the location. A whole chapter becomes its first verse:
// chapter 3, verse 0 is stored as 3:1.
void TMainWindowLogic::SetLocation(TVerseRef ref) {
  if (Location) Location->SetLocation(WithVerse(ref));
}

void TMainWindowLogic::NavigatorNavigate() {
  const std::string text = window_.Navigator()->GetText();
  // Enter on an empty box asks for nothing: the page stays.
  if (text.empty() || IsAllOf(text, " \t")) return;
  OpenBook();
  if (!Reader) return;
  if (Location->SetLocationText(text)) {
    // A typed range ("1 Cor 13:4-8") is highlighted like a verse link's; one place is not.
    TBibleRange range;
    FindTypedRefInText(Utf8ToWindows1252(text), Location->Location, false, range);
    const bool isRange =
        range.StartRef == Location->Location && range.EndRef != 0 && range.EndRef != range.StartRef;
    RangeStart = isRange ? range.StartRef : 0;
    RangeEnd = isRange ? range.EndRef : 0;
    GoToReference(Location->Location);
  } else {
    ShowUnparsableReference(text);
    // The box shows what the error page is about, not the passage shown before it.
    window_.Navigator()->SetText(text);
    window_.Navigator()->SelectAll();
  }
}

void TMainWindowLogic::ShowTypedReference(const std::string& text) {
  if (State != mwsReady) return;
  window_.Navigator()->SetText(text);
  NavigatorNavigate();
}

// The reader may adjust the reference. A move to another book means it cannot be located and shows
// the error page; within the book only the chapter is taken over. If 3:16 were adjusted to chapter
// 4, the search would be for 4:16, then for the nearest position.
void TMainWindowLogic::GoToReference(TVerseRef ref) {
  if (!Reader) return;
  TVerseRef adjusted = ref;
  Reader->NormalizeReference(adjusted);
  if (RefBook(adjusted) != RefBook(ref)) {
    ShowUnlocatedReference(RefBook(ref) == 0 ? std::string() : FormatVerseRef(ref, bnsShort));
    return;
  }
  ref = MakeVerseRef(RefBook(ref), RefChapter(adjusted), RefVerse(ref));
  std::int32_t position = -1;
  if (!Reader->FindPosition(ref, position)) position = Reader->FindNearestPosition(ref);
  if (position < 0) return;
  ShowPosition(position);
}

void TMainWindowLogic::ShowPosition(std::int32_t position) {
  CurrentPosition = position;
  const std::int32_t page = Reader->PageOfPosition(position);
  const bool load = page != ShownPage;
  if (load) LoadPage(page);
  const std::int32_t next = Reader->LastPositionOfPage(page) > position ? position + 1 : position;
  CenterVerse(browser_->Document(), Reader->GetPositionAnchorName(position),
              Reader->GetPositionAnchorName(next));
  SyncLocationToPosition(CurrentPosition);
  // A page loaded is highlighted at its document-complete; the page on show is highlighted now.
  if (!load) RaiseFeatures([](IShellFeature& f) { f.PositionShown(); });
}

void TMainWindowLogic::SyncLocationToPosition(std::int32_t position) {
  TBibleRange range;
  Reader->GetLocation(position, false, range);
  SetLocation(range.StartRef);
}

void TMainWindowLogic::ReloadShownPage() {
  if (!Reader || ShownPage <= 0 || PageDir.empty()) return;
  std::shared_ptr<IHTMLDocument> document = browser_->Document();
  if (!document) return;
  const std::string url = document->URL();
  const std::string file = url.substr(0, url.find_first_of("#?"));
  const std::string name = file.substr(file.find_last_of('/') + 1);
  // Only a page file of this run is assembled again, under the name it was written with.
  if (!IsLocalFileIn(file, {PageDir}) || RefChapter(RefFromPageFileName(name)) == 0) return;
  TReadingPlace place = document->ReadingPlace();
  if (!place.Anchor.empty()) keptPlace_ = std::move(place);
  struct TForget {
    std::optional<TReadingPlace>& Place;
    ~TForget() { Place.reset(); }  // also when the page did not load
  } forget{keptPlace_};
  LoadPage(ShownPage, name);
}

// Needs an open reader and, without a file name, a location set beforehand, since the page file is
// named after it.
void TMainWindowLogic::LoadPage(std::int32_t page, const std::string& fileName) {
  RaiseFeatures([](IShellFeature& f) { f.BeforePageLoad(); });
  if (page < 0) return;
  if (!browser_->Document()) WaitForBrowser();  // the about:blank of start-up may still load
  if (!browser_->Document()) return;
  if (!readers_.GetPageSize || !readers_.GetPage)
    throw std::runtime_error("This reader cannot assemble pages.");
  // Done before PageAssembly is raised, so whatever a feature sets on the reader there is still in
  // place when the page is assembled.
  if (readers_.ClearHits) readers_.ClearHits(*Reader);
  RaiseFeatures([page](IShellFeature& f) { f.PageAssembly(page); });
  // In a set of books the volume follows the page. Links are then resolved in the context of the
  // volume being read, as HandLinkToJumpManager takes ShownBookID.
  if (SetIndex >= 0 && readers_.BookOfPosition) {
    const TBookID volume = readers_.BookOfPosition(*Reader, Reader->FirstPositionOfPage(page));
    if (IsValidBookID(volume) && !SameBookID(volume, ShownBookID)) ShownBookID = volume;
  }

  const std::size_t bom = Reader->IsUtf8() ? 3 : 0;
  const std::int32_t estimate = readers_.GetPageSize(*Reader, page, "", "");
  VM_ASSERT(estimate >= 0, "Negative page size");
  // Three times the estimate plus the terminating NUL and the mark: an estimate of 1000 for a
  // UTF-8 book gives 3 * (1000 + 1 + 3) = 3012 bytes.
  std::string buffer(3 * (static_cast<std::size_t>(estimate) + 1 + bom), '\0');
  if (bom) buffer.replace(0, 3, "\xEF\xBB\xBF");
  // The page after the byte-order mark; a page larger than the estimate gets the room it asks
  // for.
  auto assemble = [&] {
    std::int32_t written =
        readers_.GetPage(*Reader, page, std::span<char>(buffer).subspan(bom), "", "");
    // A negative result is the room needed: -5000 in a UTF-8 book resizes the buffer to 5003, the
    // mark kept in front. Widening before the negation avoids overflow for the smallest 32-bit
    // value.
    if (written < 0) {
      buffer.resize(bom + static_cast<std::size_t>(-static_cast<std::int64_t>(written)));
      written = readers_.GetPage(*Reader, page, std::span<char>(buffer).subspan(bom), "", "");
    }
    // Strictly less, so that the terminating NUL had room as well: with 5003 bytes and a mark of
    // 3, at most 4999 may be written.
    VM_ASSERT(written >= 0 && bom + written < buffer.size(), "Page overran its buffer");
    return written;
  };
  std::int32_t written = 0;
  try {
    written = assemble();
  } catch (const EAssertionFailed&) {
    // One retry into the same place. The length excludes the terminating NUL: it must not
    // reach the page file.
    written = assemble();
  }
  buffer.resize(bom + static_cast<std::size_t>(written));

  // Set before navigating, because the document-complete event arrives during the wait below and
  // tests both values to position the page.
  ShownPage = page;
  PositionedAfterLoad = false;
  if (PageDir.empty()) throw std::runtime_error("The folder for pages could not be created.");
  // The name carries the reference, which BrowserBeforeNavigate2 and FollowShownDocument read back
  // from the address.
  const std::string path =
      PageDir + (fileName.empty() ? PageFileName(Location->Location) : fileName);
  WriteTextFile(path, buffer);

  // Tells FollowShownDocument to leave ShownPage and CurrentPosition alone. The guard lowers the
  // flag at the end of the method, also after an exception.
  loadingPage_ = true;
  struct TLoading {
    bool& Flag;
    ~TLoading() { Flag = false; }
  } loading{loadingPage_};
  browser_->SetVisible(false);
  try {
    // The exchange clears the request at once, so it applies to a single load even when the
    // navigation fails.
    if (std::exchange(ReplaceHistoryEntry, false))
      browser_->NavigateReplacing(path);
    else
      browser_->Navigate(path);
  } catch (...) {
    browser_->SetVisible(true);
    throw;
  }
  browser_->SetVisible(true);
  // Events are handled in here, so the features' DocumentComplete normally comes before
  // AfterPageLoad.
  WaitForBrowser();
  RaiseFeatures([](IShellFeature& f) { f.AfterPageLoad(); });
}

// Returns 0 when there is no chapter in that direction. StepChapter and EnableChapterSteps both
// ask here, so the buttons agree with what a step would do.
TVerseRef TMainWindowLogic::ChapterStepTarget(std::int32_t position, int direction) {
  if (!Reader || position < 0) return 0;
  const TScrollResult target =
      Reader->Scroll(position, direction > 0 ? saNextChapter : saPrevChapter);
  TBibleRange current;
  Reader->GetLocation(position, false, current);
  return IsChapterStep(current.StartRef, target.Reference) ? target.Reference : 0;
}

void TMainWindowLogic::StepChapter(int direction) {
  const TVerseRef target = ChapterStepTarget(CurrentPosition, direction);
  // Posted as a plain reference, so ShowScripture drops any highlighted range.
  if (target != 0) PostMessage({WM_SHOWSCRIPTURE, srReference, target});
}

// Works from the reference of the page about to load, as CurrentPosition may still belong to the
// page before it. Without a position the buttons stay as they are.
void TMainWindowLogic::EnableChapterSteps(TVerseRef ref) {
  if (!Reader) return;
  std::int32_t position = -1;
  if (!Reader->FindPosition(ref, position)) position = Reader->FindNearestPosition(ref);
  if (position < 0) return;
  window_.EnableChapterSteps(ChapterStepTarget(position, -1) != 0,
                             ChapterStepTarget(position, +1) != 0);
}

std::string TMainWindowLogic::SelectionReference(std::int32_t first, std::int32_t last) {
  const TBibleRange range = SelectionRange(first, last);
  if (range.StartRef == 0) return std::string();
  const TLibraryBook* book = ConfiguredBook();
  return CopyReference(range, book ? book->GetShortName() : std::string());
}

TBibleRange TMainWindowLogic::SelectionRange(std::int32_t first, std::int32_t last) {
  if (!Reader || first < 0 || last < first) return {};
  std::shared_ptr<IHTMLDocument> document = browser_->Document();
  if (!document || RefChapter(RefFromPageFileName(document->URL())) == 0) return {};
  TBibleRange start, end;
  Reader->GetLocation(first, false, start);
  Reader->GetLocation(last, false, end);
  const TVerseRef endRef = end.EndRef != 0 ? end.EndRef : end.StartRef;
  return {start.StartRef, endRef == start.StartRef ? 0 : endRef};
}

void TMainWindowLogic::WaitForBrowser() {
  const auto deadline = std::chrono::steady_clock::now() + kBrowserWaitLimit;
  while (browser_->ReadyState() != READYSTATE_COMPLETE &&
         std::chrono::steady_clock::now() < deadline) {
    if (CloseRequested) throw EWindowClosing();
    browser_->ProcessEvents();
  }
  if (CloseRequested) throw EWindowClosing();
}

// For text that cannot be read as a reference; ShowUnlocatedReference is for one that was read but
// is not found in the book. Neither turns the chapter controls off.
void TMainWindowLogic::ShowUnparsableReference(const std::string& text) {
  Error = {etUnknownReference, etUnknownReference, UnparsableReferenceMessage(text)};
  ShowErrorPage();
}

void TMainWindowLogic::ShowUnlocatedReference(const std::string& text) {
  Error = {etUnknownReference, etUnknownReference, UnlocatedReferenceMessage(text)};
  ShowErrorPage();
}

// ---- error page ----

void TMainWindowLogic::ShowConfigError(const std::string& message) {
  Error = {etConfiguration, etConfiguration, message};
  ShowErrorPage();
}

void TMainWindowLogic::ShowErrorPage() {
  struct TReset {
    TErrorState& State;
    ~TReset() { State = {}; }
  } reset{Error};
  if (Error.ErrorSeverity == etConfiguration) EnableChapterControls(false);
  std::string page =
      ProduceTemplate(ReadWholeFile(DataDir + kErrorTemplateName),
                      [this](std::string_view tag) { return PageProducerHTMLTag(Error, tag); });
  // A template that styles nothing shows in the publisher's page style.
  if (IsFile(DataDir + kPublisherPageSheet))
    page = WithPageStyle(page, ReadWholeFile(DataDir + kPublisherPageSheet));
  browser_->LoadFromMemory(page);
}

void TMainWindowLogic::EnableChapterControls(bool enabled) {
  window_.EnableChapterControls(enabled, ParagraphFormat, RedWords, ShowStrongs);
}

}  // namespace vm
