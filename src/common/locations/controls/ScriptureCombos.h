// The scripture entry box of the toolbar: a one-line text field with a drop-down button that opens
// the drill-down picker. The box does not read the text itself: Enter or a completed pick fires
// OnNavigate, and the window hands the text to its scripture location.
#pragma once

#include <wx/combo.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/locations/ScriptureLocations.h"

namespace vm {

class TDrillDownWindow;
class TSuggestionList;

// Keys: Enter navigates (completing an open picker's selection first, or picking its highlighted
// cell), Escape closes the picker, Backspace backs the open picker up one level, the arrows, Home
// and End move in its grid, Alt+Down and F4 open it. While the user types, a list of suggestions
// opens below the box (EntrySuggestions.h): Down and Up move in it, Enter takes the highlighted
// one and navigates, Escape closes it; a click on a row takes that row. The drop-down button is a
// window of its own (Arrow): Tab reaches it after the text, and Space or Enter there opens the
// picker. Owned by its wx parent.
class TScriptureCombo : public wxComboCtrl {
 public:
  // Creates the box with the picker hidden; `size` as for any wx control (default: fits a
  // reference such as "1 Thessalonians 5:28").
  explicit TScriptureCombo(wxWindow* parent, wxWindowID id = wxID_ANY,
                           const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize);
  ~TScriptureCombo() override;

  // Opens the picker at book level below the box, moved left and up to stay inside the work area
  // of the box's display; focuses the box.
  void DropDown();
  // Hides the picker.
  void CloseUp();
  // Closes the picker, selects all text and fires OnNavigate.
  void Navigate();
  // The picker's prompt, back and close texts; absent ones keep their value.
  void SetTexts(std::optional<std::string> prompt, std::optional<std::string> back,
                std::optional<std::string> close);

  // Whether the picker is visible; SetDropped opens or closes it.
  bool IsDropped() const;
  void SetDropped(bool dropped);

  // The source of the picker's book names (none: the 66 books); handed to the picker on opening.
  void SetListManager(std::shared_ptr<IListManager> listManager);

  // The box as the text field a scripture location writes into. Operations on it do nothing
  // once the box is destroyed.
  std::shared_ptr<IScriptureEntryBox> EntryBox();

  // The text as UTF-8, and replacing it (no OnNavigate).
  std::string GetText() const;
  void SetText(const std::string& text);

  // The picker window (for placement and tests).
  TDrillDownWindow& Picker() { return *picker_; }
  // The suggestion list (for tests), and whether it is shown.
  TSuggestionList& Suggestions() { return *suggestions_; }
  bool SuggestionsShown() const;

  // The user committed an entry (Enter, a completed pick).
  std::function<void()> OnNavigate;

  // The drop-down button toggles the picker.
  void OnButtonClick() override;

  // The drop-down button's window, over the button the box draws (for its accessible name).
  wxWindow* Arrow() const;

 protected:
  // Lays the arrow's window over the button's area whenever the box lays out its parts.
  void OnResize() override;

 private:
  class TDismissFilter;
  class TPickerArrow;
  void OnCharHook(wxKeyEvent& event);
  void FrameChanged();
  void PlacePicker();
  void EnterPressed();
  void TextEdited();
  void UpdateSuggestions();
  void HideSuggestions();
  void ChooseSuggestion(int index);
  void OnTopActivate(wxActivateEvent& event);

  TDrillDownWindow* picker_ = nullptr;
  TSuggestionList* suggestions_ = nullptr;
  TPickerArrow* arrow_ = nullptr;
  std::shared_ptr<IListManager> listManager_;
  std::shared_ptr<IListManager> allBooks_;  // the suggestions' books without a list manager
  bool settingText_ = false;                // SetText changes the text: no suggestions
  bool suggestionsPending_ = false;
  bool listMapping_ = false;  // the list was just shown: the next deactivation may be its own
  wxWindow* activateBound_ = nullptr;  // the top-level window whose deactivation closes the list
  std::unique_ptr<TDismissFilter> filter_;
  bool filterActive_ = false;
  wxPoint anchor_;  // the box's bottom-left corner on screen when the picker opened
};

}  // namespace vm
