#include "app/shell/search/wx/SearchBox.h"

#include <gtk/gtk.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/webview.h>

#include <algorithm>

namespace vm {

namespace {

// The query box's comfortable width in DIP and the word that it always has room for; the gap
// between the boxes.
constexpr int kQueryBest = 200;
constexpr const char* kShortWord = "heaven";
constexpr int kBoxGap = 3;

wxString RangeChoice(std::string_view choice) {
  return wxString::FromUTF8(choice.data(), choice.size());
}

}  // namespace

TSearchBox::TSearchBox(wxWindow* parent, TGuard guard, wxWebView* page)
    : guard_(std::move(guard)), page_(page) {
  label_ = new wxStaticText(parent, wxID_ANY, "Search:");
  query_ = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                          wxTE_PROCESS_ENTER);
  query_->SetHint("word, \"a phrase\", H430");
  wxArrayString choices;
  for (std::string_view choice : kSearchRangeChoices) choices.Add(RangeChoice(choice));
  range_ = new wxComboBox(parent, wxID_ANY, choices[0], wxDefaultPosition, wxDefaultSize, choices,
                          wxTE_PROCESS_ENTER);
  range_->SetToolTip("Where to search: a choice of the list, or books such as Matt-John");
  auto* boxes = new wxBoxSizer(wxHORIZONTAL);
  boxes->Add(query_, 1, wxALIGN_CENTER_VERTICAL);
  boxes->Add(range_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, kBoxGap);
  column_ = new wxBoxSizer(wxVERTICAL);
  column_->Add(label_, 0, wxBOTTOM, 1);
  column_->Add(boxes, 0, wxEXPAND);
  // GTK's entry asks for a little more height than the range box and the navigator: all three take
  // the one height measured now, before any layout (GTK later reports the height it was given).
  boxHeight_ = std::max(query_->GetBestSize().y, range_->GetBestSize().y);
  FitToWidth(BestWidth());

  query_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Search(); });
  // Each key stops the search under way; the text is searched once the keys stop.
  query_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    if (stopped_) return;
    feature_->Typing();
    typing_.StartOnce(static_cast<int>(TSearchFeature::kTypingDelay.count()));
  });
  typing_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    const std::string text = query_->GetValue().utf8_string();
    const std::string range = range_->GetValue().utf8_string();
    WithPageFocus([&] { feature_->SearchTyped(text, range); });
  });
  range_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Search(); });
  auto escape = [this](wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
      page_->SetFocus();
      return;
    }
    event.Skip();
  };
  query_->Bind(wxEVT_KEY_DOWN, escape);
  range_->Bind(wxEVT_KEY_DOWN, escape);
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    bool more = false;
    WithPageFocus([&] { more = feature_->RunWork(); });
    if (more) ScheduleSearchWork();
  });
}

TSearchBox::~TSearchBox() {
  timer_.Stop();
  typing_.Stop();
}

int TSearchBox::QueryWidth(bool best) const {
  const int least = query_->GetSizeFromText(kShortWord).x;
  return best ? std::max(least, query_->FromDIP(kQueryBest)) : least;
}

int TSearchBox::RangeWidth(bool best) const {
  // At its best every choice shows whole, at its least the first (the whole Bible).
  if (!best) return range_->GetSizeFromText(RangeChoice(kSearchRangeChoices[0])).x;
  int widest = 0;
  for (std::string_view choice : kSearchRangeChoices)
    widest = std::max(widest, range_->GetSizeFromText(RangeChoice(choice)).x);
  return widest;
}

int TSearchBox::BestWidth() const {
  return std::max(label_->GetBestSize().x, QueryWidth(true) + kBoxGap + RangeWidth(true));
}

int TSearchBox::MinWidth() const {
  return std::max(label_->GetBestSize().x, QueryWidth(false) + kBoxGap + RangeWidth(false));
}

void TSearchBox::FitToWidth(int width) {
  const int boxes = std::clamp(width, MinWidth(), BestWidth()) - kBoxGap;
  const int range = std::clamp(boxes - QueryWidth(true), RangeWidth(false), RangeWidth(true));
  query_->SetMinSize(wxSize(boxes - range, boxHeight_));
  range_->SetMinSize(wxSize(range, boxHeight_));
}

bool TSearchBox::PageHasFocus() const {
  if (wxWindow::FindFocus() == page_) return true;
  auto* native = static_cast<GtkWidget*>(page_->GetNativeBackend());
  return native && gtk_widget_has_focus(native);
}

void TSearchBox::WithPageFocus(const std::function<void()>& action) {
  const bool hadFocus = PageHasFocus();
  guard_(action);
  if (hadFocus && !stopped_ && !PageHasFocus()) page_->SetFocus();
}

void TSearchBox::Stop() {
  stopped_ = true;
  timer_.Stop();
  typing_.Stop();
}

void TSearchBox::Focus() {
  query_->SetFocus();
  query_->SelectAll();
}

void TSearchBox::Search() {
  typing_.Stop();
  const std::string text = query_->GetValue().utf8_string();
  const std::string range = range_->GetValue().utf8_string();
  guard_([&] { feature_->Search(text, range); });
}

void TSearchBox::ShowQuery(const std::string& text) {
  typing_.Stop();
  query_->ChangeValue(wxString::FromUTF8(text));  // no wxEVT_TEXT: this is no typing
}

void TSearchBox::SearchFor(const std::string& text) {
  ShowQuery(text);
  Search();
}

void TSearchBox::ScheduleSearchWork() {
  // A timer, not CallAfter: the window's input events get their turn between the slices.
  if (!stopped_ && !timer_.IsRunning()) timer_.StartOnce(1);
}

}  // namespace vm
