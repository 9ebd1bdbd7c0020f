// The main window's toolbar: its buttons, dividers and columns built, fitted into the window's
// width (buttons that do not fit move into the overflow menu) and enabled as the logic asks.
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>

#include "app/shell/ToolbarLayout.h"
#include "app/shell/search/wx/SearchBox.h"
#include "app/shell/theme/wx/DesktopTheme.h"
#include "app/shell/wx/ImageButtons.h"
#include "app/shell/wx/MainFrame.h"
#include "app/shell/wx/MainFrameIds.h"
#include "common/locations/controls/ScriptureCombos.h"

namespace vm {

namespace {

// The designed toolbar: caption label, hint and icon of every button, left to right.
struct TButtonDesign {
  const char* Caption;
  const char* Hint;
  TToolbarIcon Icon;
  // Two-state buttons become check items in CreateOverflowMenu, the others plain entries.
  bool TwoState;
};

// Indexed by TToolbarButton, so a row's place must match its enumerator: CreateToolbar and
// ApplyTheme both read kButtons[b]. A missing row at the end would still compile and leave null
// captions.
constexpr TButtonDesign kButtons[tbCount] = {
    {"Home", "Show the welcome screen", tiHome, false},
    {"Back", "Go back one page", tiBack, false},
    {"Forward", "Go to forward one page", tiForward, false},
    {"Prev", "Go to previous chapter", tiPrev, false},
    {"Next", "Go to next chapter", tiNext, false},
    {"Paragraph", "Toggle paragraph/verse mode", tiParagraph, true},
    {"Red words", "Show words of Jesus in red", tiRedWords, true},
    {"Strong's", "Show Strong's numbers", tiStrongs, true},
    {"Text size", "Change text size", tiTextSize, false},
};

constexpr int kIconSize = 24;

}  // namespace

// The order of the Add calls is the order on screen. FitToolbarToWidth lists the same items with
// the same margins by hand, so a change to either here has to be made there too.
void TMainFrame::CreateToolbar() {
  toolbar_ = new wxPanel(this, wxID_ANY);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto addButton = [&](TToolbarButton b) {
    const TButtonDesign& d = kButtons[b];
    buttons_[b] = new TImageButton(
        toolbar_, idButtonFirst + static_cast<int>(b), ToolbarIcon(d.Icon, false, kIconSize),
        ToolbarIcon(d.Icon, true, kIconSize), d.Caption, d.Hint, d.TwoState);
    row->Add(buttons_[b], 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
  };
  const int dividerHeight = FromDIP(44);
  row->AddSpacer(4);
  addButton(tbHome);
  addButton(tbBack);
  addButton(tbForward);
  homeDivider_ = CreateToolbarDivider(toolbar_, dividerHeight);
  row->Add(homeDivider_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);

  auto* navigatorColumn = new wxBoxSizer(wxVERTICAL);
  navigatorLabel_ = new wxStaticText(toolbar_, wxID_ANY, "Enter scripture reference:");
  navigator_ = new TScriptureCombo(toolbar_);
  navigatorColumn->Add(navigatorLabel_, 0, wxBOTTOM, 1);
  navigatorColumn->Add(navigator_, 0, wxEXPAND);
  row->Add(navigatorColumn, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  navigatorColumn_ = navigatorColumn;

  addButton(tbPrev);
  addButton(tbNext);
  navDivider_ = CreateToolbarDivider(toolbar_, dividerHeight);
  row->Add(navDivider_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
  addButton(tbParagraph);
  addButton(tbRedWords);
  addButton(tbStrongs);
  // Hiding alone would not last, since each fit calls Show on every button; the configHidden_ flag
  // is what keeps it out of the row.
  buttons_[tbStrongs]->Hide();  // until a book with Strong's numbers is open
  configHidden_[tbStrongs] = true;
  addButton(tbTextSize);
  row->AddStretchSpacer();
  // The search column's place, filled once the logic exists: at the right, before the overflow
  // button.
  searchSlot_ = new wxBoxSizer(wxHORIZONTAL);
  row->Add(searchSlot_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  overflowButton_ =
      new TImageButton(toolbar_, wxID_ANY, ToolbarIcon(tiMore, false, kIconSize),
                       ToolbarIcon(tiMore, true, kIconSize), "More", "More of the toolbar");
  overflowButton_->Hide();
  overflowButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowOverflowMenu(); });
  row->Add(overflowButton_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
  row->AddSpacer(4);
  toolbar_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    // Skip lets the panel's own size handling go on; the fit is put off until the event is done
    // because it changes minimum sizes and lays out again.
    event.Skip();
    CallAfter([this] { FitToolbarToWidth(); });
  });

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(row, 0, wxEXPAND | wxTOP | wxBOTTOM, 2);
  // The rule under the row, across the whole width.
  rule_ = new wxStaticLine(toolbar_);
  rule_->SetMinSize(wxSize(-1, wxStaticLine::GetDefaultSize()));
  column->Add(rule_, 0, wxEXPAND);
  toolbar_->SetSizer(column);
}

// Measures the items, lets FitToolbar share out the width, then applies the answer to the windows.
// The vectors row, items, fit.Widths and fit.Visible run in parallel, so one index means the same
// item in all of them.
void TMainFrame::FitToolbarToWidth() {
  if (fitting_ || toolbar_ == nullptr) return;
  fitting_ = true;
  // The row left to right, each item with its margins; the outer spacers take 8 pixels.
  enum TKind { rkWindow, rkNavigator, rkSearch };
  struct TRowItem {
    TKind Kind;
    wxWindow* Window;  // of a button or a divider
    int Button;        // the TToolbarButton, or -1
    // Both borders together, as given to the sizer in CreateToolbar: 2+2 for a button, 6+6 for a
    // divider, 4+4 for a column.
    int Margin;
  };
  std::vector<TRowItem> row;
  // This loop and the one from tbParagraph to tbTextSize rely on those enumerators being
  // consecutive and in screen order.
  for (int b = tbHome; b <= tbForward; ++b) row.push_back({rkWindow, buttons_[b], b, 4});
  row.push_back({rkWindow, homeDivider_, -1, 12});
  row.push_back({rkNavigator, nullptr, -1, 8});
  row.push_back({rkWindow, buttons_[tbPrev], tbPrev, 4});
  row.push_back({rkWindow, buttons_[tbNext], tbNext, 4});
  row.push_back({rkWindow, navDivider_, -1, 12});
  for (int b = tbParagraph; b <= tbTextSize; ++b) row.push_back({rkWindow, buttons_[b], b, 4});
  if (search_) row.push_back({rkSearch, nullptr, -1, 8});

  const int labelWidth = navigatorLabel_->GetBestSize().x;
  std::vector<TToolbarItem> items;
  for (const TRowItem& r : row) {
    TToolbarItem item;
    switch (r.Kind) {
      case rkNavigator:
        item.Narrows = true;
        item.Width = std::max(labelWidth, navigator_->GetBestSize().x) + r.Margin;
        // The label sets a floor under both widths, so narrowing does not cut it: a label 150 wide
        // gives a minimum of 158 with the margin, while at normal scale one 90 wide gives 110 + 8
        // = 118.
        item.MinWidth = std::max(labelWidth, FromDIP(110)) + r.Margin;
        break;
      case rkSearch:
        item.Narrows = true;
        item.Width = search_->BestWidth() + r.Margin;
        item.MinWidth = search_->MinWidth() + r.Margin;
        break;
      case rkWindow:
        item.Width = r.Window->GetBestSize().x + r.Margin;
        item.Divider = r.Button < 0;
        // Taken from configHidden_ and not from the window's visibility, because the fit itself
        // hides windows and a button once moved out could then never return. The home divider goes
        // with the Home button; the other divider is always wanted.
        item.Shown = r.Button >= 0 ? !configHidden_[r.Button]
                                   : !(r.Window == homeDivider_ && configHidden_[tbHome]);
        break;
    }
    items.push_back(item);
  }
  const TToolbarFit fit =
      FitToolbar(items, toolbar_->GetClientSize().x - 8, overflowButton_->GetBestSize().x + 4);
  // The navigator as tall as the query box (GTK's entry is a little taller than the box's), so
  // that the two columns line up.
  const int boxHeight = search_ ? search_->BoxHeight() : -1;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const TRowItem& r = row[i];
    switch (r.Kind) {
      case rkNavigator:
        // The margin was added before the fit and comes off again here: 158 granted means a box of
        // 150. Without a search box the height is -1, which leaves the navigator its natural
        // height.
        navigator_->SetMinSize(wxSize(fit.Widths[i] - r.Margin, boxHeight));
        break;
      case rkSearch:
        search_->FitToWidth(fit.Widths[i] - r.Margin);
        break;
      case rkWindow:
        // Only a button that is wanted but finds no room counts as overflowed; one hidden by
        // configuration stays out of the menu as well. Dividers carry -1 and must not reach the
        // array.
        if (r.Button >= 0) overflowed_[r.Button] = items[i].Shown && !fit.Visible[i];
        r.Window->Show(fit.Visible[i]);
        break;
    }
  }
  overflowButton_->Show(fit.Overflow);
  // The toolbar as tall as its row and its bottom rule need: the boxes take their height from
  // GTK only once shown, after the window's first layout.
  const int height = toolbar_->GetSizer()->CalcMin().y;
  // Laying out the frame only when the height changed lets the passes settle, as a resize of the
  // toolbar queues another fit.
  if (toolbar_->GetMinSize().y != height) {
    toolbar_->SetMinSize(wxSize(-1, height));
    Layout();
  }
  // Needed even at an unchanged height, since items may have been shown, hidden or narrowed above.
  toolbar_->Layout();
  fitting_ = false;
}

std::vector<TToolbarButton> TMainFrame::OverflowedButtons() const {
  std::vector<TToolbarButton> moved;
  for (int b = 0; b < tbCount; ++b)
    if (overflowed_[b]) moved.push_back(static_cast<TToolbarButton>(b));
  return moved;
}

// The caller owns the menu. Its entries reuse the toolbar buttons' identifiers, from which
// ShowOverflowMenu finds the button again.
wxMenu* TMainFrame::CreateOverflowMenu() const {
  auto* menu = new wxMenu;
  for (TToolbarButton b : OverflowedButtons()) {
    const TImageButton* button = buttons_[b];
    wxString caption = button->GetCaption();
    caption.Replace("\n", " ");
    // A single ampersand would mark a shortcut letter in a menu, so "A&B" is passed as "A&&B" to
    // read as written.
    caption.Replace("&", "&&");
    wxMenuItem* item = button->IsTwoState() ? menu->AppendCheckItem(idButtonFirst + b, caption)
                                            : menu->Append(idButtonFirst + b, caption);
    item->Enable(button->IsEnabled());
    // A disabled button can still be down, as EnableChapterControls leaves the state alone when
    // disabling; its entry is shown unchecked.
    if (button->IsTwoState()) item->Check(button->IsDown() && button->IsEnabled());
  }
  return menu;
}

void TMainFrame::ShowOverflowMenu() {
  // PopupMenu returns once the menu is dismissed and does not take ownership, so the pointer frees
  // it afterwards.
  std::unique_ptr<wxMenu> menu(CreateOverflowMenu());
  menu->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    // The reverse of the identifier sum in CreateOverflowMenu: idButtonFirst + 3 gives button 3.
    // Identifiers outside the buttons' range are ignored.
    const int b = event.GetId() - idButtonFirst;
    if (b >= 0 && b < tbCount) buttons_[b]->Click();
  });
  // The rectangle is relative to toolbar_, the button's parent, so the popup must be opened on
  // toolbar_ for the position to hold.
  const wxRect at = overflowButton_->GetRect();
  toolbar_->PopupMenu(menu.get(), at.GetLeft(), at.GetBottom());
}

// Makes both dividers as tall as the tallest button, hidden ones included, but no shorter than the
// 44 they are created with: at normal scale a button 58 high gives 58, one 40 high leaves 44.
void TMainFrame::FitDividers() {
  int tallest = FromDIP(44);
  for (TImageButton* button : buttons_) tallest = std::max(tallest, button->GetBestSize().y);
  for (wxStaticLine* divider : {homeDivider_, navDivider_}) {
    // The minimum size serves later layouts, SetSize the divider as it stands now.
    divider->SetMinSize(wxSize(divider->GetMinSize().x, tallest));
    divider->SetSize(wxSize(divider->GetSize().x, tallest));
  }
  toolbar_->InvalidateBestSize();
  toolbar_->GetSizer()->SetSizeHints(toolbar_);
}

// The pressed states are ignored when disabling, so the buttons keep their last ones. Prev and
// Next are both switched here, so a call to EnableChapterSteps that limits one of them has to come
// afterwards.
void TMainFrame::EnableChapterControls(bool enabled, bool paragraphPressed, bool redWordsPressed,
                                       bool strongsPressed) {
  for (TToolbarButton b : {tbPrev, tbNext, tbParagraph, tbRedWords, tbStrongs})
    buttons_[b]->Enable(enabled);
  homeDivider_->Enable(enabled);
  navDivider_->Enable(enabled);
  if (enabled) {
    buttons_[tbParagraph]->SetDown(paragraphPressed);
    buttons_[tbRedWords]->SetDown(redWordsPressed);
    buttons_[tbStrongs]->SetDown(strongsPressed);
  }
}

void TMainFrame::EnableChapterSteps(bool previous, bool next) {
  buttons_[tbPrev]->Enable(previous);
  buttons_[tbNext]->Enable(next);
}

// Commands other than back and forward are ignored.
void TMainFrame::EnableHistoryButton(int command, bool enabled) {
  if (command == CSC_NAVIGATEBACK) buttons_[tbBack]->Enable(enabled);
  if (command == CSC_NAVIGATEFORWARD) buttons_[tbForward]->Enable(enabled);
}

void TMainFrame::HideHomeButton() {
  // The flag must be set before the fit, which would otherwise show the button again.
  configHidden_[tbHome] = true;
  buttons_[tbHome]->Hide();
  homeDivider_->Hide();
  FitToolbarToWidth();
}

void TMainFrame::HideRedWordsButton() {
  configHidden_[tbRedWords] = true;
  buttons_[tbRedWords]->Hide();
  FitToolbarToWidth();
}

void TMainFrame::ShowStrongsButton(bool visible) {
  // Nothing is laid out when the state stays the same; as CreateToolbar sets the flag, a first
  // call with false ends here.
  if (configHidden_[tbStrongs] == !visible) return;
  configHidden_[tbStrongs] = !visible;
  buttons_[tbStrongs]->Show(visible);
  toolbar_->Layout();
  Layout();
  // Comes last because it may hide the button again and move it to the overflow menu when the row
  // is full.
  FitToolbarToWidth();
}

}  // namespace vm

namespace vm {

void TMainFrame::ApplyTheme() {
  if (!features_.PageTheme) return;
  const TThemeChoice choice = features_.PageTheme->Choice();
  ApplyToolkitTheme(choice);
  // Menu entries follow the order of TThemeChoice, so the choice serves as an offset: 2 is
  // idThemeLast. The menu bar or the entry may be absent.
  if (wxMenuBar* bar = GetMenuBar())
    if (wxMenuItem* item = bar->FindItem(idThemeFirst + static_cast<int>(choice)))
      item->Check(true);
  // The icons go by this and not by the choice, since "system" alone says neither light nor dark.
  const bool dark = features_.PageTheme->ToolkitDark();
  for (int b = 0; b < tbCount; ++b) {
    const TToolbarIcon icon = kButtons[b].Icon;
    buttons_[b]->SetImages(ToolbarIcon(icon, false, kIconSize, dark),
                           ToolbarIcon(icon, true, kIconSize, dark),
                           ToolbarIcon(icon, false, kIconSize, dark, true));
  }
  overflowButton_->SetImages(ToolbarIcon(tiMore, false, kIconSize, dark),
                             ToolbarIcon(tiMore, true, kIconSize, dark),
                             ToolbarIcon(tiMore, false, kIconSize, dark, true));
}

}  // namespace vm
