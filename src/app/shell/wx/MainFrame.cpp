#include "app/shell/wx/MainFrame.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "app/shell/CopyText.h"
#include "app/shell/PageFiles.h"
#include "app/shell/StandardFeatures.h"
#include "app/shell/ToolbarLayout.h"
#include "app/shell/display/DisplayOptions.h"
#include "app/shell/highlights/RangeHighlights.h"
#include "app/shell/marks/MyNotes.h"
#include "app/shell/marks/Notes.h"
#include "app/shell/marks/UserMarks.h"
#include "app/shell/marks/wx/NoteEditor.h"
#include "app/shell/memory/Bookmarks.h"
#include "app/shell/memory/wx/BookmarksUi.h"
#include "app/shell/menu/wx/PageMenuHost.h"
#include "app/shell/popups/ScripturePopups.h"
#include "app/shell/popups/wx/SmartLinkHost.h"
#include "app/shell/print/PagePrint.h"
#include "app/shell/search/wx/SearchBox.h"
#include "app/shell/theme/wx/DesktopTheme.h"
#include "app/shell/wx/AboutBox.h"
#include "app/shell/wx/Accessible.h"
#include "app/shell/wx/ClipboardData.h"
#include "app/shell/wx/ImageButtons.h"
#include "app/shell/wx/MainFrameIds.h"
#include "app/shell/wx/ScriptValues.h"
#include "app/shell/wx/WebViewBrowser.h"
#include "common/locations/controls/ScriptureCombos.h"

namespace vm {

// CopySelection runs it and expects four items back; any other number counts as no selection.
extern const char* const kCopySelectionScript;  // copy_selection.js, embedded at build time

namespace {

// The notch of a pointer wheel in GDK's smooth scroll units.
constexpr double kWheelNotch = 1.0;

// The length is passed along, so the text need not end at its first zero byte. For bytes that are
// not valid UTF-8 wx gives an empty string.
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// The window's keys pressed while the page has the focus: WebKit takes the keys of its widget
// before wx sees them, so they are caught on the widget itself.
gboolean OnPaneKeyPress(GtkWidget*, GdkEventKey* key, gpointer data) {
  int code = kcNone;
  const guint keyval = gdk_keyval_to_upper(key->keyval);
  switch (keyval) {
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
      static_cast<TMainFrame*>(data)->PageTabPressed(key->time);
      return FALSE;  // the page's own: it moves through the page's links
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      code = kcLeft;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      code = kcRight;
      break;
    case GDK_KEY_F1:
      code = kcF1;
      break;
    case GDK_KEY_F3:
      code = kcF3;
      break;
    case GDK_KEY_plus:
      code = '+';
      break;
    case GDK_KEY_equal:
      code = '=';
      break;
    case GDK_KEY_KP_Add:
      code = kcKeypadAdd;
      break;
    case GDK_KEY_minus:
      code = '-';
      break;
    case GDK_KEY_KP_Subtract:
      code = kcKeypadSubtract;
      break;
    case GDK_KEY_0:
      code = '0';
      break;
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      code = kcKeypad0;
      break;
    case GDK_KEY_1:
    case GDK_KEY_2:
    case GDK_KEY_3:
    case GDK_KEY_4:
    case GDK_KEY_5:
      code = static_cast<int>('1' + (keyval - GDK_KEY_1));
      break;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
      code = kcDelete;
      break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      code = kcHome;
      break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      code = kcPageUp;
      break;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      code = kcPageDown;
      break;
    default:
      if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) code = static_cast<int>(keyval);
      break;
  }
  if (code == kcNone) return FALSE;
  int modifiers = kmNone;
  if (key->state & GDK_MOD1_MASK) modifiers |= kmAlt;
  if (key->state & GDK_CONTROL_MASK) modifiers |= kmControl;
  if (key->state & GDK_SHIFT_MASK) modifiers |= kmShift;
  const TFrameCommand command = FrameKeyCommand(code, modifiers);
  if (command == fcNone) return FALSE;
  auto* frame = static_cast<TMainFrame*>(data);
  frame->CallAfter([frame, command] { frame->RunCommand(command); });
  return TRUE;
}

// Ctrl with the pointer wheel over the page steps the text size; other turns scroll the page.
gboolean OnPaneScroll(GtkWidget*, GdkEventScroll* scroll, gpointer data) {
  if (!(scroll->state & GDK_CONTROL_MASK)) return FALSE;
  double rotation = 0;
  switch (scroll->direction) {
    case GDK_SCROLL_UP:
      rotation = kWheelNotch;
      break;
    case GDK_SCROLL_DOWN:
      rotation = -kWheelNotch;
      break;
    case GDK_SCROLL_SMOOTH:
      // GDK counts a downward turn as positive, while here positive means larger text, hence the
      // sign. Smooth turns may be fractions of a notch; PaneZoomWheel adds them up.
      rotation = -scroll->delta_y;
      break;
    default:
      // Sideways turns do not zoom and are left to the page, even with Ctrl held.
      return FALSE;
  }
  auto* frame = static_cast<TMainFrame*>(data);
  frame->CallAfter([frame, rotation] { frame->PaneZoomWheel(rotation); });
  return TRUE;
}

}  // namespace

TFrameCommand WxKeyCommand(int keyCode, int modifiers) {
  int key = kcNone;
  switch (keyCode) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      key = kcLeft;
      break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      key = kcRight;
      break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      key = kcHome;
      break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
      key = kcPageUp;
      break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
      key = kcPageDown;
      break;
    case WXK_F1:
      key = kcF1;
      break;
    case WXK_F3:
      key = kcF3;
      break;
    case WXK_NUMPAD_ADD:
      key = kcKeypadAdd;
      break;
    case WXK_NUMPAD_SUBTRACT:
      key = kcKeypadSubtract;
      break;
    case WXK_NUMPAD0:
      key = kcKeypad0;
      break;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
      key = kcDelete;
      break;
    default:
      // Printable keys are their characters; wx's other codes (WXK_*) lie above them.
      if (keyCode > ' ' && keyCode < 0x7F) key = keyCode;
      break;
  }
  int ours = kmNone;
  if (modifiers & wxMOD_ALT) ours |= kmAlt;
  if (modifiers & wxMOD_CONTROL) ours |= kmControl;
  if (modifiers & wxMOD_SHIFT) ours |= kmShift;
  // Any other modifier (Meta, Super) makes the key one the window does not take.
  if (modifiers & ~(wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT)) return fcNone;
  return key == kcNone ? fcNone : FrameKeyCommand(key, ours);
}

namespace {

// The choices of "Save as PDF": with verses selected a box to tick for them alone (ticked), with
// a range highlighted one for its colour on paper (not ticked).
class TPdfChoicesHook : public wxFileDialogCustomizeHook {
 public:
  TPdfChoicesHook(const std::string& selection, bool highlighted)
      : selection_(selection), highlighted_(highlighted) {}
  void AddCustomControls(wxFileDialogCustomize& customizer) override {
    if (!selection_.empty()) {
      selectionBox_ = customizer.AddCheckBox(
          wxString::FromUTF8("Only the selected verses (" + selection_ + ")"));
      selectionBox_->SetValue(true);
    }
    if (highlighted_) colourBox_ = customizer.AddCheckBox("With the highlighted verses' colour");
  }
  void TransferDataFromCustomControls() override {
    selectionOnly_ = selectionBox_ && selectionBox_->GetValue();
    rangeColour_ = colourBox_ && colourBox_->GetValue();
  }
  bool SelectionOnly() const { return selectionOnly_; }
  bool RangeColour() const { return rangeColour_; }

 private:
  std::string selection_;
  bool highlighted_;
  wxFileDialogCheckBox* selectionBox_ = nullptr;
  wxFileDialogCheckBox* colourBox_ = nullptr;
  bool selectionOnly_ = false;
  bool rangeColour_ = false;
};

// More lines than a message box shows within a screen: such a text scrolls in a box of its own.
constexpr int kBoxLines = 24;

void ShowBox(wxWindow* parent, const std::string& text, long icon) {
  const wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
  wxString lines = FromUtf8(text);
  lines.Replace("\r\n", "\n");
  lines.Replace("\r", "\n");
  if (lines.Freq('\n') < kBoxLines) {
    wxMessageBox(FromUtf8(text), caption, wxOK | icon, parent);
    return;
  }
  wxDialog box(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* field = new wxTextCtrl(&box, wxID_ANY, lines, wxDefaultPosition,
                               box.FromDIP(wxSize(560, 360)), wxTE_MULTILINE | wxTE_READONLY);
  sizer->Add(field, 1, wxEXPAND | wxALL, box.FromDIP(10));
  sizer->Add(box.CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxBOTTOM, box.FromDIP(10));
  box.SetSizerAndFit(sizer);
  box.ShowModal();
}

}  // namespace

void TWxUIServices::ShowInformation(const std::string& text) {
  ShowBox(parent_, text, wxICON_INFORMATION);
}

void TWxUIServices::ShowError(const std::string& text) { ShowBox(parent_, text, wxICON_ERROR); }

TMainFrame::TMainFrame(std::shared_ptr<IUIServices> ui,
                       const std::function<void(TMainFrame&)>& shown)
    : wxFrame(nullptr, wxID_ANY, kAppTitle, wxDefaultPosition,
              wxSize(kDesignedWidth, kDesignedHeight)),
      ui_(ui ? std::move(ui) : std::make_shared<TWxUIServices>(this)) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  CreateToolbar();
  sizer->Add(toolbar_, 0, wxEXPAND);
  SetSizer(sizer);
  CreateStatusBar(1);
  SetStatusBarPane(-1);  // menu help texts do not replace the page's status text
  CreateMenus();
  if (shown) shown(*this);
  browser_ = std::make_shared<TWebViewBrowser>(this);
  sizer->Add(browser_->View(), 1, wxEXPAND);
  // The note editor beneath the page, hidden until a note is written.
  noteEditor_ = new TNoteEditorPanel(
      this,
      [this](const std::string& text) {
        Guarded([this, &text] {
          if (features_.Notes) features_.Notes->Editing().Save(text);
        });
      },
      [this] {
        Guarded([this] {
          if (features_.Notes) features_.Notes->Editing().Cancel();
        });
      },
      [this] {
        if (!destroying_) browser_->FocusPage();
      });
  sizer->Add(noteEditor_, 0, wxEXPAND);
  if (void* native = browser_->View()->GetNativeBackend()) {
    g_signal_connect(native, "key-press-event", G_CALLBACK(OnPaneKeyPress), this);
    g_signal_connect(native, "scroll-event", G_CALLBACK(OnPaneScroll), this);
  }

  logic_ = std::make_unique<TMainWindowLogic>(*this, browser_, ui_);
  // The logic takes the browser's events; the frame reports their errors and traces start-up.
  TBrowserEvents& events = browser_->Events();
  events.BeforeNavigate = [this, before = events.BeforeNavigate](const std::string& url,
                                                                 bool& cancel) {
    // A navigation the logic cannot judge (the window is going) does not go ahead.
    if (!Guarded([&] { before(url, cancel); }, true) && destroying_) cancel = true;
  };
  events.DocumentComplete = [this, complete = events.DocumentComplete](
                                const std::shared_ptr<IHTMLDocument>& document,
                                const std::string& url) {
    // A completion held back while a script call ran may arrive after the pane has moved on to
    // another page; its document is gone, so it is dropped.
    if (!IsShownDocument(url)) return;
    Guarded([&] { complete(document, url); }, true);
    TraceDocument(url);
  };
  events.CommandStateChange = [this, change = events.CommandStateChange](int command, bool enable) {
    Guarded([&] { change(command, enable); }, true);
  };
  events.ShowContextMenu = [this, show = events.ShowContextMenu] {
    Guarded([&] { show(); }, true);
    return true;  // the pane shows no context menu
  };
  // The features that need a control get their hosts; the shell puts the features together.
  popupHost_ = std::make_unique<TWxSmartLinkHost>(
      browser_->View(), [this] { Guarded([&] { features_.Popups->TimerTick(); }, true); });
  search_ = std::make_unique<TSearchBox>(
      toolbar_, [this](const std::function<void()>& action) { Guarded(action); }, browser_->View());
  pageMenuHost_ = std::make_unique<TWxPageMenuHost>(
      *browser_, [this](const std::function<void()>& action) { Guarded(action); });
  features_ = AddStandardFeatures(*logic_, {ui_, popupHost_.get(), search_.get(),
                                            pageMenuHost_.get(), noteEditor_, ReadDesktopTheme});
  search_->SetFeature(features_.Search);
  searchSlot_->Add(search_->Column(), 0);
  // Every box of the toolbar named for a screen reader.
  SetAccessibleName(navigator_->GetTextCtrl(), "Scripture reference",
                    "A passage to show, such as John 3:16");
  SetAccessibleName(navigator_->Arrow(), "Choose a passage",
                    "Opens the picker of books, chapters and verses", ATK_ROLE_PUSH_BUTTON);
  SetAccessibleName(search_->QueryBox(), "Search", "Words or a phrase to search for");
  SetAccessibleName(search_->RangeBox(), "Search range", "Where to search");
  SetAccessibleName(noteEditor_->TextBox(), "Note", "The note on the selected words or verse");
  // Tab follows the row: the search boxes come before the overflow button.
  overflowButton_->MoveAfterInTabOrder(search_->RangeBox());
  toolbar_->Layout();
  if (shown) Layout();  // the pane joined a window already laid out
  BindEvents();
}

TMainFrame::~TMainFrame() {
  // A tick calls into popups_, which works on the logic, so the timer has to stop before the logic
  // is freed.
  popupHost_->SetTimer(false, 0);
  // The logic first: its shut-down still reaches the browser and the navigator. It holds the
  // search as a feature; the search box's timer does no more work from now on.
  search_->Stop();
  logic_.reset();
  search_.reset();
  // A wxMenu deletes the items it holds, so the Contents entry is deleted here only while it is
  // off the Help menu.
  if (!contentsOnMenu_) delete contentsItem_;
  // This menu never joins the menu bar, and PopupMenu does not take ownership, so the frame
  // deletes it.
  delete textSizeMenu_;
}

void TMainFrame::CreateMenus() {
  auto* file = new wxMenu;
  file->Append(wxID_PRINT, "&Print...\tCtrl+P");
  file->Append(idSaveAsPdf, "Save as P&DF...");
  file->AppendSeparator();
  file->Append(wxID_EXIT, "E&xit\tCtrl+Q");
  helpMenu_ = new wxMenu;
  contentsItem_ = helpMenu_->Append(idHelpContents, "Contents\tF1");
  helpMenu_->Append(wxID_ABOUT, "About");
  auto* edit = new wxMenu;
  edit->Append(wxID_COPY, "&Copy\tCtrl+C");
  edit->Append(wxID_SELECTALL, "Select &All\tCtrl+A");
  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(edit, "&Edit");
  auto* view = new wxMenu;
  view->AppendRadioItem(idThemeFirst + static_cast<int>(tcSystem), "&System theme");
  view->AppendRadioItem(idThemeFirst + static_cast<int>(tcLight), "&Light");
  view->AppendRadioItem(idThemeFirst + static_cast<int>(tcDark), "&Dark");
  bar->Append(view, "&View");
  bar->Append(helpMenu_, "&Help");
  SetMenuBar(bar);
  textSizeMenu_ = new wxMenu;
  for (int step = 0; step < kTextSizeSteps; ++step)
    textSizeMenu_->AppendCheckItem(idTextSizeFirst + step,
                                   FromUtf8(std::string(kTextSizeCaptions[step])));
}

void TMainFrame::BindEvents() {
  for (int b = 0; b < tbCount; ++b) {
    TImageButton* button = buttons_[b];
    button->Bind(wxEVT_BUTTON,
                 [this, b](wxCommandEvent&) { ButtonClicked(static_cast<TToolbarButton>(b)); });
    button->Bind(wxEVT_ENTER_WINDOW, [this, button](wxMouseEvent& event) {
      ShowHint(button->GetHint());
      event.Skip();
    });
    button->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
      ShowHint(wxString());
      event.Skip();
    });
  }
  navigator_->OnNavigate = [this] { Guarded([this] { logic_->NavigatorNavigate(); }); };
  // A right click on Back or Forward lists the places they lead to.
  for (TToolbarButton b : {tbBack, tbForward})
    buttons_[b]->Bind(wxEVT_RIGHT_UP, [this, b](wxMouseEvent&) {
      if (buttons_[b]->IsEnabled()) ShowHistoryMenu(b == tbBack ? -1 : +1);
    });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { RunCommand(fcExit); }, wxID_EXIT);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { RunCommand(fcPrint); }, wxID_PRINT);
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent&) {
        if (logic_->State != mwsReady) return;
        std::optional<TPrintSelection> selection;
        Guarded([&] { selection = PageSelection(); });
        // With verses selected, the box offers them alone (ticked) or the whole page.
        std::string start, end;
        const bool highlighted = features_.RangeHighlights->PaintedRange(start, end);
        TPdfChoicesHook hook(selection ? selection->Heading : std::string(), highlighted);
        wxFileDialog dialog(
            this, "Save as PDF", wxEmptyString,
            FromUtf8(selection ? PdfFileName(selection->Heading) : PdfFileName(*logic_)),
            "PDF documents (*.pdf)|*.pdf", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (selection || highlighted) dialog.SetCustomizeHook(hook);
        if (dialog.ShowModal() != wxID_OK) return;
        PrintPage(dialog.GetPath().utf8_string(), {},
                  selection && hook.SelectionOnly() ? selection : std::nullopt, hook.RangeColour());
      },
      idSaveAsPdf);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { RunCommand(fcHelpContents); }, idHelpContents);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { RunCommand(fcCopy); }, wxID_COPY);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { RunCommand(fcSelectAll); }, wxID_SELECTALL);
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent& event) {
        const auto choice = static_cast<TThemeChoice>(event.GetId() - idThemeFirst);
        Guarded([this, choice] {
          features_.PageTheme->SetChoice(choice);
          features_.DisplayOptions->ApplyRedWordsStyle();
        });
        ApplyTheme();
      },
      idThemeFirst, idThemeLast);
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent& event) { ChooseTextSize(event.GetId() - idTextSizeFirst); },
      idTextSizeFirst, idTextSizeFirst + kTextSizeSteps - 1);
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent& event) {
        const auto index = static_cast<std::size_t>(event.GetId() - idCustomFirst);
        Guarded([this, index] { logic_->CustomMenuItemClick(index); });
      },
      idCustomFirst, idCustomLast);
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent&) {
        Guarded([this] {
          ShowAbout(this, logic_->DataDir + logic_->Config.About, logic_->Config.AboutBoxWidth,
                    logic_->Config.AboutBoxHeight);
        });
      },
      wxID_ABOUT);
  Bind(wxEVT_CLOSE_WINDOW, &TMainFrame::OnClose, this);
  Bind(wxEVT_CHAR_HOOK, &TMainFrame::OnCharHook, this);
}

bool TMainFrame::Guarded(const std::function<void()>& action, bool browserEvent) {
  if (destroying_) return false;
  bool ok = false;
  ++busy_;
  try {
    action();
    ok = true;
  } catch (const EWindowClosing&) {
    // The work gave way to a close asked for meanwhile.
  } catch (const EBrowserError& error) {
    // An event of the pane whose document was replaced while it waited: the next document's
    // events follow, and the user has nothing to act on.
    if (browserEvent)
      std::fprintf(stderr, "vellumark-reader: page event dropped: %s\n", error.what());
    else
      ui_->ShowError(error.what());
  } catch (const std::exception& error) {
    ui_->ShowError(error.what());
  } catch (...) {
    ui_->ShowError("An unknown error occurred.");
  }
  // A close asked for while the logic was at work (a page loading) is carried out after it.
  if (--busy_ == 0 && closePending_) CallAfter([this] { Close(); });
  return ok;
}

void TMainFrame::Start(const std::string& programPath, std::vector<std::string> commandLine) {
  Guarded([&] { logic_->FormCreate(programPath, std::move(commandLine)); });
  ApplyTheme();
  // The Bookmarks menu after Edit, once the book is known to be installed and kept.
  if (!destroying_ && logic_->State == mwsReady && features_.Bookmarks->Available()) {
    bookmarksMenu_ = new TBookmarksMenu(
        *features_.Bookmarks, [this](const std::function<void()>& action) { Guarded(action); },
        [this] { AddBookmark(); }, [this] { ShowBookmarksManager(); },
        [this] { Guarded([this] { features_.MyNotes->Show(); }); });
    GetMenuBar()->Insert(2, bookmarksMenu_, "&Bookmarks");
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
      if (event.GetMenu() == bookmarksMenu_) bookmarksMenu_->Fill();
      event.Skip();
    });
  }
  // The keys start in the page (scrolling, Ctrl+L, Ctrl+F), not in the first text box GTK finds.
  if (!destroying_) browser_->FocusPage();
}

void TMainFrame::ShowFromAnotherLaunch(const std::string& reference) {
  if (destroying_) return;
  if (IsIconized()) Iconize(false);
  Raise();
  if (!reference.empty()) Guarded([&] { logic_->PostTypedReference(reference); });
}

// Compares the addresses without their fragments, as a jump within a page changes only that part:
// "a.htm#v5" and "a.htm#v9" are the same document. Without a view nothing is shown and the result
// is false.
bool TMainFrame::IsShownDocument(const std::string& url) const {
  wxWebView* view = browser_->View();
  if (!view) return false;
  auto withoutFragment = [](const std::string& address) {
    // Without a "#" find returns npos, and substr then keeps the whole address.
    return address.substr(0, address.find('#'));
  };
  return withoutFragment(view->GetCurrentURL().utf8_string()) == withoutFragment(url);
}

// Has to be set before the first chapter completes, because TraceDocument looks at it then. `quit`
// has no effect unless `trace` is set too.
void TMainFrame::SetStartupTrace(bool trace, bool quit) {
  trace_ = trace;
  traceQuit_ = quit;
}

// Prints one line in the window's lifetime, for the first document whose file name yields a
// chapter other than 0. Earlier pages without a chapter do not use up the trace.
void TMainFrame::TraceDocument(const std::string& url) {
  if (!trace_ || traced_ || RefChapter(RefFromPageFileName(url)) == 0) return;
  traced_ = true;
  // Wall-clock seconds since the epoch, a value that can be compared with a time taken in another
  // process.
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::fprintf(stderr, "vellumark-reader: first chapter complete at %.6f\n", now);
  std::fflush(stderr);
  // Runs inside a browser event, so the close is left to the event loop.
  if (traceQuit_) CallAfter([this] { Close(); });
}

void TMainFrame::ButtonClicked(TToolbarButton button) {
  Guarded([&] {
    switch (button) {
      case tbHome:
        logic_->HomeButtonClick();
        break;
      case tbBack:
        logic_->BackHistoryButtonClick();
        break;
      case tbForward:
        logic_->ForwardHistoryButtonClick();
        break;
      case tbPrev:
        logic_->PrevButtonClick();
        break;
      case tbNext:
        logic_->NextButtonClick();
        break;
      case tbParagraph:
        features_.DisplayOptions->ParagraphFormatButtonClick(buttons_[tbParagraph]->IsDown());
        break;
      case tbRedWords:
        features_.DisplayOptions->RedWordsButtonClick(buttons_[tbRedWords]->IsDown());
        break;
      case tbStrongs:
        features_.DisplayOptions->StrongsButtonClick(buttons_[tbStrongs]->IsDown());
        break;
      case tbTextSize:
        ShowTextSizeMenu();
        break;
      case tbCount:
        break;
    }
  });
}

void TMainFrame::UpdateTextSizeMenu() {
  const int checked = features_.DisplayOptions->CheckedTextSize();
  for (int step = 0; step < kTextSizeSteps; ++step)
    textSizeMenu_->Check(idTextSizeFirst + step, step == checked);
}

void TMainFrame::ChooseTextSize(int step) {
  Guarded([this, step] { features_.DisplayOptions->TextSizeClick(step); });
}

void TMainFrame::ShowTextSizeMenu() {
  UpdateTextSizeMenu();
  // Under the button's bottom-left corner, kept inside the window's right and bottom edges.
  TImageButton* button = buttons_[tbTextSize];
  // The button's position is relative to the toolbar while PopupMenu counts from the frame's
  // client area, so it is converted by way of the screen.
  wxPoint at = ScreenToClient(button->ClientToScreen(wxPoint(0, button->GetSize().y)));
  // Without a window to measure, the menu is taken as 120 scaled pixels wide and 0 high.
  const wxSize menu =
      textSizeMenu_->GetWindow() ? textSizeMenu_->GetWindow()->GetSize() : wxSize(FromDIP(120), 0);
  const wxSize client = GetClientSize();
  // With a client width of 800 and a menu of 120, a wish for 750 becomes 680. The outer max wins
  // when the menu is wider than the window, so its left edge stays visible.
  at.x = std::max(0, std::min(at.x, client.x - menu.x));
  at.y = std::max(0, std::min(at.y, client.y - menu.y));
  PopupMenu(textSizeMenu_, at);
}

void TMainFrame::PaneZoomWheel(double rotation) {
  wheelRotation_ += rotation;
  while (wheelRotation_ >= kWheelNotch || wheelRotation_ <= -kWheelNotch) {
    const int direction = wheelRotation_ > 0 ? 1 : -1;
    wheelRotation_ -= direction * kWheelNotch;
    Guarded([this, direction] { features_.DisplayOptions->StepTextSize(direction); });
  }
}

std::optional<TMainFrame::TPrintSelection> TMainFrame::PageSelection() {
  const TScriptValue parts = ParseScriptValue(browser_->EvaluateScript(kCopySelectionScript));
  if (parts.Items.size() != 4) return std::nullopt;  // nothing selected
  const TBibleRange range = logic_->SelectionRange(parts.Items[2].Int(), parts.Items[3].Int());
  if (range.StartRef == 0) return std::nullopt;  // no chapter page
  return TPrintSelection{CopyReference(range, {}), parts.Items[1].String};
}

bool TMainFrame::PrintPage(const std::string& pdfPath,
                           std::function<void(bool ok, const std::string& error)> done,
                           const std::optional<TPrintSelection>& selection, bool rangeColour) {
  if (printing_ || logic_->State != mwsReady) return false;
  const std::string id(kPrintSelection);
  std::string start, end;
  rangeColour = rangeColour && !selection && features_.RangeHighlights->PaintedRange(start, end);
  const bool copied = selection || rangeColour;
  // What prints in the body's place goes after the body, in the body's reading face; the print
  // rules show it there on paper only: the selection's copy, or a copy of the body with the
  // highlighted range's text in elements of its own, which the paper's layout colours where it
  // puts them (the page's paint layer is laid out for the screen, and the engine paints none of
  // its own highlights on paper). The page itself is left as it is.
  auto showCopy = [&] {
    browser_->EvaluateScript(
        "(function(html,start,end,id){var old=document.getElementById(id);if(old)old.remove();"
        "var copy=document.createElement('div');copy.id=id;"
        "var s=getComputedStyle(document.body);"
        "['fontFamily','fontSize','lineHeight','maxWidth','padding'].forEach("
        "function(k){copy.style[k]=s[k];});copy.style.margin='0 auto';"
        "if(html!==null){copy.innerHTML=html;}else{"
        "var a=document.getElementById(start);if(!a)return 'none';"
        "var w=document.createTreeWalker(document.body,NodeFilter.SHOW_ELEMENT);w.currentNode=a;"
        "var n=w.nextNode();while(n&&!n.classList.contains('versenum'))n=w.nextNode();"
        "var r=document.createRange();if(n)r.setStartBefore(n);else r.setStartAfter(a);"
        "var e=end?document.getElementById(end):null;"
        "if(e)r.setEndBefore(e);else r.setEnd(document.body,document.body.childNodes.length);"
        "function path(x){var p=[];while(x!==document.body){var i=0;"
        "for(var c=x.parentNode.firstChild;c!==x;c=c.nextSibling)i++;p.unshift(i);"
        "x=x.parentNode;}return p;}"
        "function follow(root,p){var x=root;for(var i=0;i<p.length;i++)x=x.childNodes[p[i]];"
        "return x;}"
        "var body=document.body.cloneNode(true);var cr=document.createRange();"
        "cr.setStart(follow(body,path(r.startContainer)),r.startOffset);"
        "cr.setEnd(follow(body,path(r.endContainer)),r.endOffset);"
        "var texts=[],t=document.createTreeWalker(body,NodeFilter.SHOW_TEXT);"
        "for(var x=t.nextNode();x;x=t.nextNode())if(cr.intersectsNode(x)&&/\\S/.test(x.data))"
        "texts.push(x);"
        "texts.forEach(function(x){var from=x===cr.startContainer?cr.startOffset:0;"
        "var to=x===cr.endContainer?cr.endOffset:x.data.length;if(to<=from)return;"
        "if(to<x.data.length)x.splitText(to);if(from>0)x=x.splitText(from);"
        "var mark=document.createElement('span');mark.className=id+'-range';"
        "x.parentNode.insertBefore(mark,x);mark.appendChild(x);});"
        "body.querySelectorAll('[data-vm-popup],[data-vm-paint]').forEach(function(x){"
        "x.remove();});"
        "while(body.firstChild)copy.appendChild(body.firstChild);}"
        "document.documentElement.appendChild(copy);"
        "document.documentElement.classList.add(id);return 'ok';})(" +
        (selection ? QuoteScriptString(selection->Html) : std::string("null")) + "," +
        QuoteScriptString(start) + "," + QuoteScriptString(end) + "," + QuoteScriptString(id) +
        ")");
  };
  auto removeCopy = [this, id, copied] {
    if (!copied) return;
    browser_->EvaluateScript(
        "(function(id){var copy=document.getElementById(id);if(copy)copy.remove();"
        "document.documentElement.classList.remove(id);return 'ok';})(" +
        QuoteScriptString(id) + ")");
  };
  bool ready = false;
  Guarded([&] {
    if (copied) showCopy();
    ready = features_.PagePrint->PreparePrint(selection ? selection->Heading : std::string(),
                                              rangeColour);
  });
  if (!ready) {
    Guarded(removeCopy, true);
    return false;
  }
  printing_ = true;
  const bool started =
      browser_->Print(this, pdfPath, [this, done, removeCopy](bool ok, const std::string& error) {
        printing_ = false;
        Guarded(removeCopy, true);
        Guarded([this] { features_.PagePrint->PrintDone(); }, true);
        if (!ok) ui_->ShowError("The page could not be printed: " + error);
        if (done) done(ok, error);
      });
  if (!started) {
    printing_ = false;
    Guarded(removeCopy, true);
    Guarded([this] { features_.PagePrint->PrintDone(); }, true);
  }
  return started;
}

void TMainFrame::RunCommand(TFrameCommand command) {
  switch (command) {
    case fcBack:
      if (buttons_[tbBack]->IsEnabled()) Guarded([this] { logic_->BackHistoryButtonClick(); });
      break;
    case fcForward:
      if (buttons_[tbForward]->IsEnabled())
        Guarded([this] { logic_->ForwardHistoryButtonClick(); });
      break;
    case fcHome:
      if (!configHidden_[tbHome]) Guarded([this] { logic_->HomeButtonClick(); });
      break;
    case fcPrevChapter:
      if (buttons_[tbPrev]->IsEnabled()) Guarded([this] { logic_->PrevButtonClick(); });
      break;
    case fcNextChapter:
      if (buttons_[tbNext]->IsEnabled()) Guarded([this] { logic_->NextButtonClick(); });
      break;
    case fcCopy:
      Guarded([this] { CopySelection(); });
      break;
    case fcSelectAll:
      SelectAll();
      break;
    case fcFocusNavigator:
      navigator_->SetFocus();
      navigator_->GetTextCtrl()->SelectAll();
      break;
    case fcHelpContents:
      if (contentsOnMenu_) Guarded([this] { logic_->HelpContentsMenuClick(); });
      break;
    case fcExit:
      Guarded([this] { logic_->FileExitItemClick(); });
      break;
    case fcTextLarger:
    case fcTextSmaller:
    case fcTextMedium: {
      const int direction = command == fcTextLarger ? 1 : command == fcTextSmaller ? -1 : 0;
      Guarded([this, direction] { features_.DisplayOptions->StepTextSize(direction); });
      break;
    }
    case fcFocusSearch:
      search_->Focus();
      break;
    case fcNextHit:
      search_->WithPageFocus([this] { search_->Feature().NextHit(); });
      break;
    case fcPrevHit:
      search_->WithPageFocus([this] { search_->Feature().PrevHit(); });
      break;
    case fcAddBookmark:
      AddBookmark();
      break;
    case fcPrint:
      PrintPage("", {});
      break;
    case fcBackList:
      if (buttons_[tbBack]->IsEnabled()) ShowHistoryMenu(-1);
      break;
    case fcForwardList:
      if (buttons_[tbForward]->IsEnabled()) ShowHistoryMenu(+1);
      break;
    case fcMarkColour1:
    case fcMarkColour2:
    case fcMarkColour3:
    case fcMarkColour4:
    case fcMarkColour5:
    case fcMarkNone:
      Guarded([this, command] { features_.Marks->MarkPointed(MarkCommandColour(command)); });
      break;
    case fcNote:
      Guarded([this] {
        if (features_.Notes) features_.Notes->EditPointed();
      });
      break;
    case fcNone:
      break;
  }
}

void TMainFrame::AddBookmark() {
  if (!bookmarksMenu_) return;
  Guarded([this] {
    // The page's selection, when there is one, gives the verses it covers.
    std::int32_t first = -1, last = -1;
    const TScriptValue parts = ParseScriptValue(browser_->EvaluateScript(kCopySelectionScript));
    if (parts.Items.size() == 4) {
      first = parts.Items[2].Int();
      last = parts.Items[3].Int();
    }
    const TBookmark made = features_.Bookmarks->Add(first, last);
    if (!made.Id.empty()) SetStatusText("Bookmark added: " + made.Name);
  });
}

void TMainFrame::ShowBookmarksManager() {
  if (!bookmarksMenu_) return;
  TBookmarksDialog dialog(this, *features_.Bookmarks,
                          [this](const std::function<void()>& action) { Guarded(action); });
  dialog.ShowModal();
}

wxMenu* TMainFrame::CreateHistoryMenu(int direction) {
  std::vector<std::string> captions;
  Guarded([&] { captions = logic_->HistoryCaptions(direction); });
  return vm::CreateHistoryMenu(captions, [this, direction](std::size_t index) {
    Guarded([&] { logic_->HistoryItemClick(direction, index); });
  });
}

void TMainFrame::ShowHistoryMenu(int direction) {
  std::unique_ptr<wxMenu> menu(CreateHistoryMenu(direction));
  if (menu->GetMenuItemCount() == 0) return;
  TImageButton* button = buttons_[direction < 0 ? tbBack : tbForward];
  const wxRect at = button->GetRect();
  toolbar_->PopupMenu(menu.get(), at.GetLeft(), at.GetBottom());
}

void TMainFrame::CopySelection() {
  wxTextCtrl* field = navigator_->GetTextCtrl();
  if (field && field->HasFocus()) {
    field->Copy();
    return;
  }
  const TScriptValue parts = ParseScriptValue(browser_->EvaluateScript(kCopySelectionScript));
  if (parts.Items.size() != 4) return;  // nothing selected
  const TCopiedText copied =
      ComposeCopiedText(parts.Items[0].String, parts.Items[1].String,
                        logic_->SelectionReference(parts.Items[2].Int(), parts.Items[3].Int()));
  wxClipboardLocker locker;
  if (!locker) throw std::runtime_error("The clipboard cannot be opened.");
  auto* data = new wxDataObjectComposite;
  data->Add(new THtmlClipboardData(copied.Html), true);
  data->Add(new wxTextDataObject(FromUtf8(copied.Plain)));
  wxTheClipboard->SetData(data);
}

void TMainFrame::SelectAll() {
  // The focus picks the target in the same way as in CopySelection, so Ctrl+A and Ctrl+C act on
  // the same text.
  wxTextCtrl* field = navigator_->GetTextCtrl();
  if (field && field->HasFocus())
    field->SelectAll();
  else if (wxWebView* view = browser_->View())
    view->SelectAll();
}

void TMainFrame::PageTabPressed(unsigned long time) { pageTabTime_ = time; }

void TMainFrame::OnCharHook(wxKeyEvent& event) {
  // Past the page's last link WebKit moves the focus out of the page itself (to Home, the first
  // control), then hands the same Tab on to the window, which would move it once more.
  if (event.GetKeyCode() == WXK_TAB && pageTabTime_ != 0 &&
      static_cast<unsigned long>(event.GetTimestamp()) == pageTabTime_) {
    pageTabTime_ = 0;
    auto* page = static_cast<GtkWidget*>(browser_->View()->GetNativeBackend());
    if (page == nullptr || !gtk_widget_has_focus(page)) return;
  }
  const TFrameCommand command = WxKeyCommand(event.GetKeyCode(), event.GetModifiers());
  // F1, Ctrl+Q, Ctrl+C and Ctrl+A are the menu's own accelerators.
  // The mark keys belong to the page: a text field keeps Ctrl+Delete (and the digits).
  const bool inField = dynamic_cast<wxTextCtrl*>(FindFocus()) != nullptr;
  if (command == fcNone || command == fcHelpContents || command == fcCopy ||
      command == fcSelectAll || (command == fcExit && event.GetModifiers() == wxMOD_CONTROL) ||
      (MarkCommandColour(command) >= 0 && inField)) {
    event.Skip();
    return;
  }
  RunCommand(command);
}

void TMainFrame::ShowHint(const wxString& hint) {
  // A hint shows while the pointer rests on its control; the page's text returns afterwards.
  if (hint.empty()) {
    // No hint is up, or SetStatusText has replaced it since, so the bar already holds the page's
    // text.
    if (!hintShown_) return;
    hintShown_ = false;
    GetStatusBar()->SetStatusText(pageStatus_);
    return;
  }
  // If the logic shows the hint through SetStatusText, that overwrites pageStatus_ and clears
  // hintShown_. The page's text is therefore saved first and both members are set after the call.
  const wxString page = pageStatus_;
  Guarded([&] { logic_->ApplicationEventsHint(hint.utf8_string()); });
  pageStatus_ = page;
  hintShown_ = true;
}

void TMainFrame::OnClose(wxCloseEvent& event) {
  if (closing_) {
    // The first close is still shutting down, and its clean-up may run the event loop: it
    // destroys the window when it is done. Destroying it here would free the logic under it.
    if (event.CanVeto()) event.Veto();
    return;
  }
  if (busy_ > 0) {
    // A page load waits for the browser: the wait ends now, and the close follows it.
    closePending_ = true;
    logic_->CloseRequested = true;
    event.Veto();
    return;
  }
  closing_ = true;
  Guarded([this] { logic_->FormDestroy(); });
  navigator_->SetListManager(nullptr);  // the location's reader is closed
  // From now on the window only waits for wx to delete it, which wx may do in any event loop,
  // the wait of a script call included: no more work may start (Guarded).
  destroying_ = true;
  Destroy();
  // wx deletes the window, and with the last one ends the event loop, at its next idle time,
  // which only an event starts: a close from a signal or the window manager may be the last
  // event for a long while.
  wxWakeUpIdle();
}

// ---- IMainWindow ----

void TMainFrame::SetCaption(const std::string& caption) {
  SetTitle(FromUtf8(caption));
  // Message boxes take their title from the display name, so it follows the window's caption.
  if (wxTheApp) wxTheApp->SetAppDisplayName(FromUtf8(caption));
}

// New page text replaces a hint at once. With hintShown_ cleared, the pointer leaving its button
// later has nothing to restore.
void TMainFrame::SetStatusText(const std::string& text) {
  GetStatusBar()->SetStatusText(FromUtf8(text));
  pageStatus_ = FromUtf8(text);
  hintShown_ = false;
}

std::shared_ptr<IScriptureEntryBox> TMainFrame::Navigator() { return navigator_->EntryBox(); }

void TMainFrame::SetNavigatorBooks(std::shared_ptr<IListManager> books) {
  navigator_->SetListManager(std::move(books));
}

// Null while the entry is off the menu, although the item itself still exists.
wxMenuItem* TMainFrame::HelpContentsItem() const {
  return contentsOnMenu_ ? contentsItem_ : nullptr;
}

// The early return keeps the entry from being inserted twice or removed when it is not there.
// Remove only detaches the item without deleting it, so the frame owns it until it is inserted
// again, always as the first entry.
void TMainFrame::SetHelpContentsVisible(bool visible) {
  if (visible == contentsOnMenu_) return;
  if (visible)
    helpMenu_->Insert(0, contentsItem_);
  else
    helpMenu_->Remove(contentsItem_);
  contentsOnMenu_ = visible;
}

TScreenRect TMainFrame::WorkArea() {
  const int index = wxDisplay::GetFromWindow(this);
  // The index is negative when the window is on no display; the first display is used then.
  const wxRect area = wxDisplay(static_cast<unsigned>(index < 0 ? 0 : index)).GetClientArea();
  // wxRect's right and bottom are the last pixels inside, while the result holds the first ones
  // outside: an area from 0 with a width of 1920 has GetRight() 1919 and returns 1920.
  return {area.GetLeft(), area.GetTop(), area.GetRight() + 1, area.GetBottom() + 1};
}

int TMainFrame::CurrentWidth() { return GetSize().x; }

int TMainFrame::CurrentHeight() { return GetSize().y; }

void TMainFrame::ApplyPlacement(const TWindowPlacement& placement) {
  const TScreenRect& r = placement.Bounds;
  // The bounds come before maximising, so they are what the window goes back to afterwards.
  SetSize(r.Left, r.Top, r.Width(), r.Height());
  if (placement.Maximized) Maximize();
}

// Puts the publisher's texts in place of the designed ones; for most of them an empty text keeps
// the design. Menu captions are looked up by what the menus show now, so the designed captions
// must still be in place when this runs.
void TMainFrame::ApplyCustomisation(const TCustomisation& customisation) {
  // The toolbar texts: labels (over more lines where "$" broke them) and hints.
  for (int b = 0; b < tbCount; ++b) {
    if (!customisation.Labels[b].empty())
      buttons_[b]->SetCaption(FromUtf8(customisation.Labels[b]));
    if (!customisation.Hints[b].empty()) buttons_[b]->SetHint(FromUtf8(customisation.Hints[b]));
  }
  for (int step = 0; step < kTextSizeSteps; ++step) {
    if (!customisation.TextSizes[step].empty())
      textSizeMenu_->SetLabel(idTextSizeFirst + step, FromUtf8(customisation.TextSizes[step]));
  }
  // The navigator's label (also when empty) and the picker's texts.
  if (customisation.NavigatorCaption)
    navigatorLabel_->SetLabel(FromUtf8(*customisation.NavigatorCaption));
  // The picker is given "no value" in place of an empty text.
  auto optional = [](const std::string& value) -> std::optional<std::string> {
    if (value.empty()) return std::nullopt;
    return value;
  };
  navigator_->SetTexts(optional(customisation.PickerBook), optional(customisation.PickerBack),
                       optional(customisation.PickerClose));
  // The main menu's captions, keyed by the designed caption without its hotkey marker.
  auto renamed = [&](const wxString& designed) -> std::optional<wxString> {
    const auto found = customisation.MenuTexts.find(WithoutHotkey(designed.utf8_string()));
    if (found == customisation.MenuTexts.end()) return std::nullopt;
    return FromUtf8(found->second);
  };
  wxMenuBar* bar = GetMenuBar();
  for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
    if (auto caption = renamed(bar->GetMenuLabel(m))) bar->SetMenuLabel(m, *caption);
    for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
      // SetItemLabel replaces the whole label, shortcut included, so the part after the tab is
      // saved and added again: "Contents\tF1" renamed to "Topics" becomes "Topics\tF1".
      const wxString accel = item->GetItemLabel().AfterFirst('\t');
      if (auto caption = renamed(item->GetItemLabelText()))
        item->SetItemLabel(*caption + (accel.empty() ? "" : "\t" + accel));
    }
  }
  // While the entry is off the Help menu the loop above cannot reach it, so it is renamed here for
  // when it is shown again.
  if (contentsItem_ && !contentsOnMenu_) {
    if (auto caption = renamed("Contents")) contentsItem_->SetItemLabel(*caption + "\tF1");
  }
  // Follows the renaming loop, so the publisher's own entries are not looked up as designed
  // captions.
  BuildCustomMenu(customisation);
  FitDividers();
  toolbar_->Layout();
  Layout();
  FitToolbarToWidth();  // labels and the navigator's caption may have changed width
}

void TMainFrame::BuildCustomMenu(const TCustomisation& customisation) {
  if (customisation.CustomMenu.empty()) return;
  customMenu_ = new wxMenu;
  // The id range limits the count: of 1200 entries the first 1000 are added. Entry n gets id
  // idCustomFirst + n, from which the handler recovers n.
  const std::size_t count =
      std::min<std::size_t>(customisation.CustomMenu.size(), idCustomLast - idCustomFirst + 1);
  for (std::size_t n = 0; n < count; ++n)
    customMenu_->Append(idCustomFirst + static_cast<int>(n),
                        FromUtf8(customisation.CustomMenu[n].Caption));
  // Directly before Help, whatever menus come before it.
  wxMenuBar* bar = GetMenuBar();
  // With File, Edit and Help the count is 3, so the menu goes in at position 2 and Help moves to
  // 3.
  bar->Insert(bar->GetMenuCount() - 1, customMenu_, FromUtf8(customisation.CustomMenuCaption));
}

void TMainFrame::MessagePosted() {
  // The messages are handled from the event loop, not within the call that posted them. Guarded is
  // entered only then, so messages still waiting when the window starts to go are not processed.
  CallAfter([this] { Guarded([this] { logic_->ProcessPostedMessages(); }); });
}

// Takes the same path through OnClose as a close by the user, so a call from inside guarded work
// is put off until that work ends.
void TMainFrame::CloseWindow() { Close(); }

}  // namespace vm
