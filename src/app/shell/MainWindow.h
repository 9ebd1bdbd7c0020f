// The window around the window logic: the controls the logic and its features drive. The wx
// frame implements it; tests record its calls.
#pragma once

#include <memory>
#include <string>

#include "app/shell/Browser.h"
#include "app/shell/Config.h"
#include "app/shell/Customisation.h"
#include "common/locations/ScriptureLocations.h"

namespace vm {

// The window around the logic. Every call comes on the user-interface thread.
class IMainWindow {
 public:
  virtual ~IMainWindow() = default;
  // The window caption and the application title.
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // The navigator box.
  virtual std::shared_ptr<IScriptureEntryBox> Navigator() = 0;
  // The books the navigator's picker lists (the open book's location); null lists none.
  virtual void SetNavigatorBooks(std::shared_ptr<IListManager> books) = 0;
  // Enables or disables the Prev, Next, Paragraph, Red words and Strong's buttons with their
  // labels and the two dividers; when enabling, the two-state buttons take the given pressed
  // states.
  virtual void EnableChapterControls(bool enabled, bool paragraphPressed, bool redWordsPressed,
                                     bool strongsPressed) = 0;
  // Prev and Next with their labels on a chapter page: disabled at the book's first and last
  // chapter. Called after EnableChapterControls(true).
  virtual void EnableChapterSteps(bool previous, bool next) = 0;
  // CSC_NAVIGATEBACK: the Back button and its label; CSC_NAVIGATEFORWARD: Forward.
  virtual void EnableHistoryButton(int command, bool enabled) = 0;
  // Help > Contents shown or not.
  virtual void SetHelpContentsVisible(bool visible) = 0;
  // Hides the Home button, its label and the divider beside it.
  virtual void HideHomeButton() = 0;
  // Hides the Red words button and its label; the Text size button takes their place.
  virtual void HideRedWordsButton() = 0;
  // Shows the Strong's button (a book with Strong's numbers is open) or hides it.
  virtual void ShowStrongsButton(bool visible) = 0;
  // The desktop work area (the screen without panels) and the window's current outer size.
  virtual TScreenRect WorkArea() = 0;
  virtual int CurrentWidth() = 0;
  virtual int CurrentHeight() = 0;
  virtual void ApplyPlacement(const TWindowPlacement& placement) = 0;
  // The toolbar and menu texts of the configuration and the publisher's menu.
  virtual void ApplyCustomisation(const TCustomisation& customisation) = 0;
  // A message was posted: call ProcessPostedMessages soon (CallAfter), not from inside this call.
  virtual void MessagePosted() = 0;
  // Closes the window (File > Exit).
  virtual void CloseWindow() = 0;
};

}  // namespace vm
