/*
 * Builds the search query and range boxes and passes what is typed in them to a search feature
 * registered with the window logic. Enter in either box starts a search. Further work runs in
 * slices from a one-shot timer, started again while the feature reports more. Calls into the
 * feature go through the guard.
 */
#include "app/shell/wx/SearchBox.h"

#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

namespace vm {

TSearchBox::TSearchBox(wxWindow* parent, TMainWindowLogic& logic, TGuard guard, wxWebView* page)
    : guard_(std::move(guard)), page_(page) {
  label_ = new wxStaticText(parent, wxID_ANY, "Search:");
  query_ = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition,
                          parent->FromDIP(wxSize(120, -1)), wxTE_PROCESS_ENTER);
  // The query box takes what the toolbar has left, down to a small word's room.
  query_->SetMinSize(parent->FromDIP(wxSize(80, -1)));
  query_->SetHint("word, \"a phrase\", H430");
  wxArrayString choices;
  for (std::string_view choice : kSearchRangeChoices)
    choices.Add(wxString::FromUTF8(choice.data(), choice.size()));
  // Not read-only, so typed book ranges are taken too; choices[0] needs kSearchRangeChoices to
  // hold at least one entry.
  range_ = new wxComboBox(parent, wxID_ANY, choices[0], wxDefaultPosition,
                          parent->FromDIP(wxSize(132, -1)), choices, wxTE_PROCESS_ENTER);
  range_->SetToolTip("Where to search: a choice of the list, or books such as Matt-John");
  auto* boxes = new wxBoxSizer(wxHORIZONTAL);
  boxes->Add(query_, 1, wxALIGN_CENTER_VERTICAL);
  boxes->Add(range_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
  column_ = new wxBoxSizer(wxVERTICAL);
  column_->Add(label_, 0, wxBOTTOM, 1);
  column_->Add(boxes, 0, wxEXPAND);

  feature_ = std::make_shared<TSearchFeature>(logic, *this);
  logic.AddFeature(feature_);
  query_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Search(); });
  range_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Search(); });
  // Plain Escape is consumed here; every other key must be skipped on, or the boxes would take no
  // typing.
  auto escape = [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
      page_->SetFocus();
      return;
    }
    event.Skip();
  };
  query_->Bind(wxEVT_KEY_DOWN, escape);
  range_->Bind(wxEVT_KEY_DOWN, escape);
  // `more` stays false if RunWork throws, so a failed slice schedules no other.
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    bool more = false;
    WithPageFocus([&] { more = feature_->RunWork(); });
    if (more) ScheduleSearchWork();
  });
}

TSearchBox::~TSearchBox() { timer_.Stop(); }

// wx may not see focus inside WebKit's own widget, so GTK is asked as well.
bool TSearchBox::PageHasFocus() const {
  if (wxWindow::FindFocus() == page_) return true;
  auto* native = static_cast<GtkWidget*>(page_->GetNativeBackend());
  return native && gtk_widget_has_focus(native);
}

// Gives focus back only if the page had it before the action, so typing in the search boxes is not
// interrupted. stopped_ is read afterwards because the action itself may lead to Stop.
void TSearchBox::WithPageFocus(const std::function<void()>& action) {
  const bool hadFocus = PageHasFocus();
  guard_(action);
  if (hadFocus && !stopped_ && !PageHasFocus()) page_->SetFocus();
}

// The flag outlasts the timer: a slice still running cannot schedule another.
void TSearchBox::Stop() {
  stopped_ = true;
  timer_.Stop();
}

void TSearchBox::Focus() {
  query_->SetFocus();
  query_->SelectAll();
}

void TSearchBox::Search() {
  const std::string text = query_->GetValue().utf8_string();
  const std::string range = range_->GetValue().utf8_string();
  guard_([&] { feature_->Search(text, range); });
}

// Requests made while a slice is pending fold into that one.
void TSearchBox::ScheduleSearchWork() {
  // A timer, not CallAfter: the window's input events get their turn between the slices.
  if (!stopped_ && !timer_.IsRunning()) timer_.StartOnce(1);
}

}  // namespace vm
