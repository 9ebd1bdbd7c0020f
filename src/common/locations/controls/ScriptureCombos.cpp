#include "common/locations/controls/ScriptureCombos.h"

#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/renderer.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "common/locations/EntrySuggestions.h"
#include "common/locations/controls/DrillDownDlgs.h"
#include "common/locations/controls/SuggestionLists.h"

namespace vm {

namespace {

// Whether `window` is `ancestor` or lies inside it.
bool IsWithin(const wxWindow* window, const wxWindow* ancestor) {
  for (; window != nullptr; window = window->GetParent())
    if (window == ancestor) return true;
  return false;
}

// The box as a scripture location's text field; it outlives the box harmlessly.
class TComboEntryBox : public IScriptureEntryBox {
 public:
  explicit TComboEntryBox(TScriptureCombo* combo) : combo_(combo) {}
  std::string GetText() override { return combo_ ? combo_->GetText() : std::string(); }
  void SetText(const std::string& text) override {
    if (combo_) combo_->SetText(text);
  }
  void SelectAll() override {
    if (combo_) combo_->SelectAll();
  }

 private:
  wxWeakRef<TScriptureCombo> combo_;
};

// wxComboCtrl insists on a popup interface (setting the text reaches it). The box opens its own
// picker instead, so this one is never created or shown.
class TUnusedComboPopup : public wxComboPopup {
 public:
  bool LazyCreate() override { return true; }
  bool Create(wxWindow* parent) override {
    control_ = new wxWindow(parent, wxID_ANY);
    return true;
  }
  wxWindow* GetControl() override { return control_; }
  void SetStringValue(const wxString&) override {}
  wxString GetStringValue() const override { return wxString(); }

 private:
  wxWindow* control_ = nullptr;
};

}  // namespace

// While the picker is open: a mouse button pressed anywhere outside the box and the picker closes
// the picker (the toolkit's cancel mode).
class TScriptureCombo::TDismissFilter : public wxEventFilter {
 public:
  explicit TDismissFilter(TScriptureCombo* combo) : combo_(combo) {}
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) {
      const wxWindow* target = wxDynamicCast(event.GetEventObject(), wxWindow);
      if (!IsWithin(target, combo_) && !IsWithin(target, combo_->picker_))
        combo_->CallAfter([combo = combo_] { combo->CloseUp(); });
    }
    return Event_Skip;
  }

 private:
  TScriptureCombo* combo_;
};

// The drop-down button as a window of its own laid over the area where the box draws it: the
// keyboard reaches it (Tab after the text), a screen reader finds it, and it looks as the box's
// own button does, with the focus drawn on it. A press toggles the picker; Space and Enter open it
// (the box's key handler).
class TScriptureCombo::TPickerArrow : public wxControl {
 public:
  explicit TPickerArrow(TScriptureCombo* combo)
      : wxControl(combo, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), combo_(combo) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &TPickerArrow::OnPaint, this);
    auto press = [this](wxMouseEvent&) {
      pressed_ = true;
      Refresh();
      combo_->OnButtonClick();
    };
    Bind(wxEVT_LEFT_DOWN, press);
    Bind(wxEVT_LEFT_DCLICK, press);
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { SetState(hot_, false); });
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) { SetState(true, pressed_); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { SetState(false, false); });
    auto focus = [this](wxFocusEvent& event) {
      Refresh();
      event.Skip();
    };
    Bind(wxEVT_SET_FOCUS, focus);
    Bind(wxEVT_KILL_FOCUS, focus);
  }

  bool AcceptsFocus() const override { return true; }

 private:
  void SetState(bool hot, bool pressed) {
    if (hot == hot_ && pressed == pressed_) return;
    hot_ = hot;
    pressed_ = pressed;
    Refresh();
  }

  void OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxRect area(GetClientSize());
    // The box's own drawing of its button, in this window's state.
    const int state = combo_->m_btnState;
    combo_->m_btnState =
        (pressed_ ? int{wxCONTROL_PRESSED} : 0) | (hot_ ? int{wxCONTROL_CURRENT} : 0);
    combo_->DrawButton(dc, area, Button_PaintBackground);
    combo_->m_btnState = state;
    if (HasFocus()) wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(area).Deflate(3));
  }

  TScriptureCombo* combo_;
  bool hot_ = false;
  bool pressed_ = false;
};

TScriptureCombo::TScriptureCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size)
    : wxComboCtrl(parent, id, wxEmptyString, pos, size, wxTE_PROCESS_ENTER),
      filter_(std::make_unique<TDismissFilter>(this)) {
  SetPopupControl(new TUnusedComboPopup);
  if (size == wxDefaultSize)
    SetInitialSize(GetSizeFromTextSize(GetTextExtent("1 Thessalonians 5:28").x));
  picker_ = new TDrillDownWindow(this);
  picker_->OnSelectionChange = [this] { FrameChanged(); };
  picker_->OnCloseRequest = [this] { CloseUp(); };
  picker_->OnSizeChange = [this] {
    if (IsDropped()) PlacePicker();
  };
  suggestions_ = new TSuggestionList(this);
  suggestions_->OnChoose = [this](int index) { ChooseSuggestion(index); };
  arrow_ = new TPickerArrow(this);
  arrow_->SetSize(m_btnArea);
  allBooks_ = std::make_shared<TScriptureLocation>(nullptr);

  Bind(wxEVT_CHAR_HOOK, &TScriptureCombo::OnCharHook, this);
  if (wxTextCtrl* text = GetTextCtrl()) {
    text->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
      if (!IsWithin(event.GetWindow(), picker_)) CloseUp();
      // The focus moving to another of our windows closes the list. Mapping the list can take
      // the focus away for a moment (to no window of ours, as another program would): the list
      // stays then, and closes when the window is deactivated.
      if (event.GetWindow() != nullptr) HideSuggestions();
      event.Skip();
    });
    // What the user types (not what SetText writes) opens the suggestions.
    text->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
      if (!settingText_) TextEdited();
      event.Skip();
    });
    // Entering the box, or a double click in it, selects the whole text.
    text->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
      // (Not when it comes back while the list is open: the user is typing.)
      if (!SuggestionsShown()) CallAfter([this] { SelectAll(); });
      event.Skip();
    });
    text->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) {
      if (wxTextCtrl* t = GetTextCtrl()) t->SetFocus();
      SelectAll();
    });
  }
}

TScriptureCombo::~TScriptureCombo() {
  if (filterActive_) wxEvtHandler::RemoveFilter(filter_.get());
  filterActive_ = false;
  picker_->OnSelectionChange = nullptr;
  picker_->OnCloseRequest = nullptr;
  picker_->OnSizeChange = nullptr;
  suggestions_->OnChoose = nullptr;
  if (activateBound_) activateBound_->Unbind(wxEVT_ACTIVATE, &TScriptureCombo::OnTopActivate, this);
}

void TScriptureCombo::DropDown() {
  HideSuggestions();
  if (wxTextCtrl* text = GetTextCtrl())
    text->SetFocus();
  else
    SetFocus();
  picker_->Frame().ListManager = listManager_;
  picker_->Frame().SetSelection(NullVerseRef);
  anchor_ = GetScreenPosition() + wxPoint(0, GetSize().y);
  picker_->Show();
  PlacePicker();  // after Show: GTK drops a move of the hidden pop-up
  picker_->Raise();
  if (!filterActive_) wxEvtHandler::AddFilter(filter_.get());
  filterActive_ = true;
}

void TScriptureCombo::CloseUp() {
  if (filterActive_) wxEvtHandler::RemoveFilter(filter_.get());
  filterActive_ = false;
  if (picker_->IsShown()) picker_->Hide();
}

void TScriptureCombo::Navigate() {
  CloseUp();
  SelectAll();
  if (OnNavigate) OnNavigate();
}

void TScriptureCombo::SetTexts(std::optional<std::string> prompt, std::optional<std::string> back,
                               std::optional<std::string> close) {
  picker_->SetTexts(std::move(prompt), std::move(back), std::move(close));
}

bool TScriptureCombo::IsDropped() const { return picker_->IsShown(); }

void TScriptureCombo::SetDropped(bool dropped) {
  if (dropped)
    DropDown();
  else
    CloseUp();
}

void TScriptureCombo::SetListManager(std::shared_ptr<IListManager> listManager) {
  listManager_ = std::move(listManager);
}

std::shared_ptr<IScriptureEntryBox> TScriptureCombo::EntryBox() {
  return std::make_shared<TComboEntryBox>(this);
}

std::string TScriptureCombo::GetText() const { return GetValue().ToStdString(wxConvUTF8); }

void TScriptureCombo::SetText(const std::string& text) {
  settingText_ = true;
  SetValue(wxString::FromUTF8(text));
  settingText_ = false;
  HideSuggestions();
}

wxWindow* TScriptureCombo::Arrow() const { return arrow_; }

void TScriptureCombo::OnResize() {
  wxComboCtrl::OnResize();
  if (arrow_) arrow_->SetSize(m_btnArea);
}

void TScriptureCombo::OnButtonClick() {
  if (IsDropped())
    CloseUp();
  else
    DropDown();
}

void TScriptureCombo::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  listMapping_ = false;
  // Space or Enter on the arrow opens the picker (Enter in the text navigates).
  if (event.GetEventObject() == arrow_ && !event.HasAnyModifiers() &&
      (key == WXK_SPACE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
    if (!IsDropped()) DropDown();
    return;
  }
  if (SuggestionsShown() && !event.HasAnyModifiers()) {
    switch (key) {
      case WXK_DOWN:
      case WXK_UP:
        suggestions_->MoveHighlight(key == WXK_DOWN ? 1 : -1);
        return;
      case WXK_PAGEDOWN:
      case WXK_PAGEUP:
        suggestions_->MoveHighlight(key == WXK_PAGEDOWN ? TSuggestionList::kVisibleRows
                                                        : -TSuggestionList::kVisibleRows);
        return;
      case WXK_ESCAPE:
        HideSuggestions();
        return;
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER:
        if (suggestions_->Highlight() >= 0) {
          ChooseSuggestion(suggestions_->Highlight());
          return;
        }
        HideSuggestions();
        break;
      default:
        break;
    }
  }
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    // Enter on a highlighted cell picks it, as a click does.
    if (!(IsDropped() && picker_->HandleKey(key))) EnterPressed();
    return;
  }
  // While the picker is open its keys are its own (GTK would move the focus on an arrow key,
  // and losing the focus closes the picker).
  if (IsDropped() && !event.HasAnyModifiers() && picker_->HandleKey(key)) return;
  if (!IsDropped() && (key == WXK_F4 || (key == WXK_DOWN && event.GetModifiers() == wxMOD_ALT))) {
    DropDown();
    return;
  }
  event.Skip();
}

void TScriptureCombo::EnterPressed() {
  const TVerseRef selection = picker_->Frame().Selection;
  if (IsDropped() && RefBook(selection) != 0) SetText(EnterTextForSelection(selection));
  Navigate();
}

void TScriptureCombo::FrameChanged() {
  const TVerseRef selection = picker_->Frame().Selection;
  if (RefBook(selection) == 0 || RefChapter(selection) == 0 || RefVerse(selection) == 0) return;
  SetText(picker_->Frame().DisplayText);
  Navigate();
}

bool TScriptureCombo::SuggestionsShown() const { return suggestions_->IsShown(); }

void TScriptureCombo::TextEdited() {
  // One update for a burst of changes, after the key that made them: typing is never held up.
  if (suggestionsPending_) return;
  suggestionsPending_ = true;
  CallAfter([this] {
    suggestionsPending_ = false;
    UpdateSuggestions();
  });
}

void TScriptureCombo::UpdateSuggestions() {
  if (IsDropped()) return HideSuggestions();
  IListManager& books = listManager_ ? *listManager_ : *allBooks_;
  std::vector<TEntrySuggestion> items = SuggestEntries(GetText(), books);
  if (items.empty()) return HideSuggestions();
  suggestions_->SetItems(std::move(items), GetSize().x);
  int index = wxDisplay::GetFromWindow(this);
  if (index == wxNOT_FOUND) index = 0;
  const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
  const wxPoint below = GetScreenPosition() + wxPoint(0, GetSize().y);
  const wxSize size = suggestions_->GetSize();
  if (!activateBound_) {
    if (wxWindow* top = wxGetTopLevelParent(this)) {
      top->Bind(wxEVT_ACTIVATE, &TScriptureCombo::OnTopActivate, this);
      activateBound_ = top;
    }
  }
  if (!suggestions_->IsShown()) {
    listMapping_ = true;
    suggestions_->Show();
  }
  const auto [x, y] = PlacePopupInWorkArea(
      below.x, below.y, size.x, size.y,
      {area.GetLeft(), area.GetTop(), area.GetRight() + 1, area.GetBottom() + 1});
  suggestions_->Move(std::max(x, area.GetLeft()), std::max(y, area.GetTop()));
  suggestions_->Raise();
}

void TScriptureCombo::OnTopActivate(wxActivateEvent& event) {
  event.Skip();
  if (event.GetActive()) {
    listMapping_ = false;
  } else if (SuggestionsShown() && suggestions_->GetScreenRect().Contains(wxGetMousePosition())) {
    // Without a window manager the focus follows the pointer onto the list: it stays open to
    // be clicked.
  } else if (!listMapping_) {
    HideSuggestions();
  } else {
    // Without a window manager, mapping the list deactivates the window for a moment: close the
    // list only when the window stays inactive.
    CallAfter([this] {
      CallAfter([this] {
        auto* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow);
        if (top && !top->IsActive()) HideSuggestions();
      });
    });
  }
}

void TScriptureCombo::HideSuggestions() {
  listMapping_ = false;
  if (suggestions_ && suggestions_->IsShown()) suggestions_->Hide();
}

void TScriptureCombo::ChooseSuggestion(int index) {
  const auto& items = suggestions_->Items();
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  SetText(items[static_cast<std::size_t>(index)].Text);
  Navigate();
}

void TScriptureCombo::PlacePicker() {
  int index = wxDisplay::GetFromWindow(this);
  if (index == wxNOT_FOUND) index = 0;
  const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
  const wxSize size = picker_->GetSize();
  const auto [x, y] = PlacePopupInWorkArea(
      anchor_.x, anchor_.y, size.x, size.y,
      {area.GetLeft(), area.GetTop(), area.GetRight() + 1, area.GetBottom() + 1});
  // A picker larger than the work area keeps its top-left corner on it.
  picker_->Move(std::max(x, area.GetLeft()), std::max(y, area.GetTop()));
}

}  // namespace vm
