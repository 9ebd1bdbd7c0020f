// The search box of the toolbar: a label, the query box and the range box beside it, around one
// TSearchFeature. Typing searches once the keys have stopped for a moment, Enter searches at
// once, Escape gives the keyboard focus back to the page, and a one-shot timer runs the
// feature's slices of work between the window's events.
#pragma once

#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>

#include "app/shell/search/SearchFeature.h"

class wxComboBox;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWebView;
class wxWindow;

namespace vm {

class TSearchBox : public ISearchWindow {
 public:
  using TGuard = std::function<void(const std::function<void()>&)>;
  // Creates the controls on `parent`; `guard` runs each action with the window's error
  // handling; `page` is the pane that takes the focus on Escape. All must outlive the box.
  TSearchBox(wxWindow* parent, TGuard guard, wxWebView* page);
  // The search feature the boxes drive (AddStandardFeatures builds it on this window).
  void SetFeature(std::shared_ptr<TSearchFeature> feature) { feature_ = std::move(feature); }
  ~TSearchBox() override;

  // The label above the two boxes, to add to the toolbar's row.
  wxSizer* Column() const { return column_; }
  // The column's width (no margins) with the query box comfortably wide and every range choice
  // whole, and the least it takes: a short word's room in the query box, the first choice's (the
  // whole Bible) in the range box.
  int BestWidth() const;
  int MinWidth() const;
  // Fits the boxes into `width` (between MinWidth and BestWidth): the range box gives up its room
  // first, then the query box, where the reader types.
  void FitToWidth(int width);
  // The boxes' height, which the navigator takes too so that the columns line up.
  int BoxHeight() const { return boxHeight_; }
  wxTextCtrl* QueryBox() const { return query_; }
  wxComboBox* RangeBox() const { return range_; }
  wxStaticText* Label() const { return label_; }
  TSearchFeature& Feature() { return *feature_; }

  // Ctrl+F: the query box takes the focus with its text selected.
  void Focus();
  // Enter: searches for the query box's text over the range box's range.
  void Search();

  // Runs `action` with the window's error handling. A page it loads hides the pane for a moment,
  // which takes the keyboard focus from it: a page that had the focus gets it back.
  void WithPageFocus(const std::function<void()>& action);

  // No more slices of work run (the window is going).
  void Stop();

  void ScheduleSearchWork() override;
  void ShowQuery(const std::string& text) override;
  void SearchFor(const std::string& text) override;

 private:
  TGuard guard_;
  // Whether the keyboard focus is in the page (in WebKit's own widget, which wx does not track).
  bool PageHasFocus() const;
  // The query box's and the range box's widths, at their best or at their least.
  int QueryWidth(bool best) const;
  int RangeWidth(bool best) const;
  int boxHeight_ = -1;

  wxWebView* page_;
  wxSizer* column_ = nullptr;
  wxStaticText* label_ = nullptr;
  wxTextCtrl* query_ = nullptr;
  wxComboBox* range_ = nullptr;
  wxTimer timer_;
  wxTimer typing_;  // fires kTypingDelay after the last change of the query box
  bool stopped_ = false;
  std::shared_ptr<TSearchFeature> feature_;
};

}  // namespace vm
