// The reader's main window: the toolbar (image buttons with their labels, dividers, the navigator
// label and entry box, the search box), the WebKit pane, the status bar and the File and Help menus
// around one TMainWindowLogic, which holds every decision. The frame implements IMainWindow for the
// logic, routes its controls' events to it and reports any error that reaches it in an error box,
// the window staying open.
#pragma once

#include <wx/frame.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/Customisation.h"
#include "app/shell/KeyCommands.h"
#include "app/shell/MainWindowLogic.h"
#include "app/shell/StandardFeatures.h"

class wxMenu;
class wxMenuItem;
class wxPanel;
class wxStaticLine;
class wxStaticText;

namespace vm {

class TBookmarksMenu;
class TNoteEditorPanel;
class TImageButton;
class TScriptureCombo;
class TSearchBox;
class TWxPageMenuHost;
class TWebViewBrowser;
class TScripturePopups;
class TWxSmartLinkHost;

// The command of a wx key event (FrameKeyCommand on the window's own key codes): keypad keys as
// their twins, letters in either case. `modifiers` is a combination of wxMOD_ALT, wxMOD_CONTROL,
// ...; a key with any other modifier asks for nothing.
TFrameCommand WxKeyCommand(int keyCode, int modifiers);

// Message boxes of the library and the general error handler, shown modally over `parent`.
class TWxUIServices : public IUIServices {
 public:
  explicit TWxUIServices(wxWindow* parent = nullptr) : parent_(parent) {}
  void ShowInformation(const std::string& text) override;
  void ShowError(const std::string& text) override;

 private:
  wxWindow* parent_;
};

class TMainFrame : public wxFrame, public IMainWindow {
 public:
  // Builds the window and its controls (no page loaded). `ui` shows the boxes of the library and
  // of the general error handler; null gives message boxes over this window. `shown`, when given,
  // runs once the toolbar, menus and status bar exist and before the web view is made (WebKit's
  // start is the slowest part of the window's): the program shows the window there, so that it
  // is on screen while the rest is made. Without it the window is not shown yet.
  explicit TMainFrame(std::shared_ptr<IUIServices> ui = nullptr,
                      const std::function<void(TMainFrame&)>& shown = {});
  ~TMainFrame() override;

  // The start-up sequence for the program at `programPath` (see TMainWindowLogic::FormCreate).
  // An error is reported by the general error handler and leaves the window open.
  void Start(const std::string& programPath, std::vector<std::string> commandLine = {});

  // A later launch of the program handed over `reference` (may be empty): the window comes to
  // the front and shows it as if typed into the navigator.
  void ShowFromAnotherLaunch(const std::string& reference);

  // Runs `action`; any exception it raises is shown by the general error handler. Returns false
  // when it raised. For a `browserEvent`, a stale document (EBrowserError) is logged, not shown.
  // Once the closed window waits to be deleted, nothing runs and the result is false.
  bool Guarded(const std::function<void()>& action, bool browserEvent = false);

  // With `trace` set, the first chapter page's document-complete writes a time stamp line to
  // stderr ("vellumark-reader: first chapter complete at <seconds since the epoch>"), and with
  // `quit` the window then closes. For start-up measurements.
  void SetStartupTrace(bool trace, bool quit);

  TMainWindowLogic& Logic() { return *logic_; }
  TWebViewBrowser& Browser() { return *browser_; }
  TScriptureCombo* NavigatorBox() const { return navigator_; }
  TImageButton* Button(TToolbarButton button) const { return buttons_[button]; }
  wxStaticLine* HomeDivider() const { return homeDivider_; }
  wxStaticLine* NavDivider() const { return navDivider_; }
  // The navigator's caption above the box.
  wxStaticText* NavigatorLabel() const { return navigatorLabel_; }
  // The rule under the toolbar's row.
  wxStaticLine* ToolbarRule() const { return rule_; }
  wxPanel* Toolbar() const { return toolbar_; }
  // The button of the toolbar's overflow menu (shown while buttons do not fit), and the buttons
  // that have moved into that menu, left to right.
  TImageButton* OverflowButton() const { return overflowButton_; }
  std::vector<TToolbarButton> OverflowedButtons() const;
  // The overflow menu as it opens now: one entry per moved button (two-state ones checkable).
  // The caller owns it.
  wxMenu* CreateOverflowMenu() const;
  TSearchBox* SearchBox() const { return search_.get(); }
  // The page's context menu's window part (the menu itself is features_.PageMenu).
  TWxPageMenuHost& PageMenuHost() const { return *pageMenuHost_; }
  // The note editor beneath the page.
  TNoteEditorPanel* NoteEditor() const { return noteEditor_; }
  // The Help > Contents entry, or null while it is not on the menu.
  wxMenuItem* HelpContentsItem() const;
  // The text size pop-up menu; entry n is step n.
  wxMenu* TextSizeMenu() const { return textSizeMenu_; }
  // Checks the entry of the browser's current step (none outside 0..4), as before it pops up.
  void UpdateTextSizeMenu();
  // Acts as choosing entry `step` of the text size menu.
  void ChooseTextSize(int step);
  // The publisher's menu on the menu bar, or null when it has no entries.
  wxMenu* CustomMenu() const { return customMenu_; }
  // Acts as a pointer wheel turn over the pane with Ctrl held: `rotation` > 0 away from the user
  // (larger text), < 0 towards; a turn of less than one notch is accumulated.
  void PaneZoomWheel(double rotation);

  // The features as the shell put them together (AddStandardFeatures).
  const TStandardFeatures& Features() const { return features_; }
  // The Bookmarks menu, or null when bookmarks are not kept ([General] RememberReader).
  TBookmarksMenu* BookmarksMenu() const { return bookmarksMenu_; }
  // Bookmarks the page's selection, or the verse on show (Ctrl+D); the status bar says which.
  void AddBookmark();
  // The bookmarks manager, modal.
  void ShowBookmarksManager();
  // The list of places of Back (direction < 0) or Forward as it pops up; the caller owns it.
  wxMenu* CreateHistoryMenu(int direction);
  // Pops that list up under its button.
  void ShowHistoryMenu(int direction);

  // Acts on a frame command as the keys do.
  void RunCommand(TFrameCommand command);
  // A Tab pressed in the page at event time `time`: when WebKit hands it on to the window after
  // moving the focus out of the page, the window moves the focus no further.
  void PageTabPressed(unsigned long time);

  // Edit > Copy: with the focus in the navigator its selected text; otherwise the page's
  // selection, which in a chapter page gets its verse numbers and its reference
  // (ComposeCopiedText), as plain text and as HTML. Nothing without a selection.
  void CopySelection();
  // Edit > Select All: the navigator's text when it has the focus, else the whole page.
  void SelectAll();

  // ---- IMainWindow ----
  void SetCaption(const std::string& caption) override;
  void SetStatusText(const std::string& text) override;
  std::shared_ptr<IScriptureEntryBox> Navigator() override;
  void SetNavigatorBooks(std::shared_ptr<IListManager> books) override;
  void EnableChapterControls(bool enabled, bool paragraphPressed, bool redWordsPressed,
                             bool strongsPressed) override;
  void EnableChapterSteps(bool previous, bool next) override;
  void EnableHistoryButton(int command, bool enabled) override;
  void SetHelpContentsVisible(bool visible) override;
  void HideHomeButton() override;
  void HideRedWordsButton() override;
  void ShowStrongsButton(bool visible) override;
  TScreenRect WorkArea() override;
  int CurrentWidth() override;
  int CurrentHeight() override;
  void ApplyPlacement(const TWindowPlacement& placement) override;
  void ApplyCustomisation(const TCustomisation& customisation) override;
  // The theme chosen (or the desktop's): the toolkit's variant, the View menu's check and the
  // toolbar's icons drawn for it.
  void ApplyTheme();
  // A selection of verses in the chapter page on show, as it prints: its reference without the
  // book's short name ("John 3:16-18") and its markup as Edit > Copy gives it.
  struct TPrintSelection {
    std::string Heading;
    std::string Html;
  };
  // The page's selection when a chapter page is on show and something is selected in it.
  std::optional<TPrintSelection> PageSelection();
  // Prints the page on show (the print dialog), or saves it as a PDF at `pdfPath` without one;
  // with `selection`, only those verses, under their reference; with `rangeColour`, the page with
  // its highlighted range in the configured colour. `done` hears how it went. False
  // when nothing was started (no page, a print still running).
  bool PrintPage(const std::string& pdfPath,
                 std::function<void(bool ok, const std::string& error)> done,
                 const std::optional<TPrintSelection>& selection = std::nullopt,
                 bool rangeColour = false);
  void MessagePosted() override;
  void CloseWindow() override;

 private:
  void CreateToolbar();
  // Fits the toolbar into its width (FitToolbar): the search column narrows, then the entry box,
  // then buttons move into the overflow menu.
  void FitToolbarToWidth();
  void ShowOverflowMenu();
  void CreateMenus();
  void BindEvents();
  void ButtonClicked(TToolbarButton button);
  void ShowTextSizeMenu();
  // The dividers as tall as the tallest button (a two-line label makes the toolbar grow).
  void FitDividers();
  void BuildCustomMenu(const TCustomisation& customisation);
  void ShowHint(const wxString& hint);
  void OnClose(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void TraceDocument(const std::string& url);
  // Whether `url` is the address of the document the pane shows (fragments aside).
  bool IsShownDocument(const std::string& url) const;

  std::shared_ptr<IUIServices> ui_;
  wxPanel* toolbar_ = nullptr;
  TImageButton* buttons_[tbCount] = {};
  wxStaticLine* homeDivider_ = nullptr;
  wxStaticLine* navDivider_ = nullptr;
  wxStaticLine* rule_ = nullptr;
  wxStaticText* navigatorLabel_ = nullptr;
  TScriptureCombo* navigator_ = nullptr;
  wxSizer* navigatorColumn_ = nullptr;
  wxSizer* searchSlot_ = nullptr;  // the search column's place in the row
  TImageButton* overflowButton_ = nullptr;
  bool overflowed_[tbCount] = {};    // moved into the overflow menu
  bool configHidden_[tbCount] = {};  // hidden by the configuration or the book (Strong's)
  bool fitting_ = false;
  wxMenu* helpMenu_ = nullptr;
  wxMenu* textSizeMenu_ = nullptr;
  wxMenu* customMenu_ = nullptr;
  TBookmarksMenu* bookmarksMenu_ = nullptr;
  double wheelRotation_ = 0;  // a Ctrl+wheel turn not yet a whole notch
  wxMenuItem* contentsItem_ = nullptr;
  bool contentsOnMenu_ = true;
  std::shared_ptr<TWebViewBrowser> browser_;
  std::unique_ptr<TMainWindowLogic> logic_;
  // The hosts of the features that need a control: the pop-up's timer and pointer, the search
  // boxes; and the features as the shell put them together.
  std::unique_ptr<TWxSmartLinkHost> popupHost_;
  std::unique_ptr<TSearchBox> search_;
  std::unique_ptr<TWxPageMenuHost> pageMenuHost_;
  TNoteEditorPanel* noteEditor_ = nullptr;  // a child of the frame
  TStandardFeatures features_;
  bool printing_ = false;  // a print operation is running
  wxString pageStatus_;    // the status text the pages set, shown again when a hint ends
  bool hintShown_ = false;
  bool trace_ = false;
  bool traceQuit_ = false;
  bool traced_ = false;
  unsigned long pageTabTime_ = 0;  // PageTabPressed
  bool closing_ = false;
  bool destroying_ = false;    // Destroy was called: wx deletes the window at its next idle time
  int busy_ = 0;               // handlers of the logic running (nested while a page loads)
  bool closePending_ = false;  // a close waits for them to return
};

}  // namespace vm
