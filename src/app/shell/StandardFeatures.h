// The one place where the window's standard features are put together, in the order they hear
// the window's events: the reader memory (the remembered options come before the display options
// push them), the page theme (dark or light decided before the pages are styled), display options,
// range highlights, printing, the navigator's books, scripture pop-ups, search, bookmarks, notes,
// the user's marks, the "My notes" page, the page's context menu. The frame hands over the hosts
// of the features that need a control (the pop-up's timer and pointer, the search boxes, the menu,
// the note editor) and the desktop's theme settings; a feature without its host is left out.
//
//   TStandardFeatures features = AddStandardFeatures(logic, {ui, &popupHost, &searchBox});
//   features.DisplayOptions->TextSizeClick(3);
#pragma once

#include <functional>
#include <memory>

#include "app/shell/MainWindowLogic.h"
#include "app/shell/theme/PageTheme.h"

namespace vm {

class INoteEditorWindow;
class IPageMenuWindow;
class ISearchWindow;
class ISmartLinkHost;
class IUIServices;
class TBookmarks;
class TMyNotes;
class TNotes;
class TDisplayOptions;
class TPageMenu;
class TPagePrint;
class TPageTheme;
class TRangeHighlights;
class TReaderMemory;
class TScripturePopups;
class TSearchFeature;
class TUserMarks;

struct TFeatureHosts {
  // Reports bad colours of the configuration and damaged user files; may be null.
  std::shared_ptr<IUIServices> UI;
  ISmartLinkHost* Popups = nullptr;         // the pop-up's timer and pointer; null: no pop-ups
  ISearchWindow* SearchWindow = nullptr;    // the search boxes; null: no search
  IPageMenuWindow* PageMenu = nullptr;      // reads the page and shows the menu; null: no menu
  INoteEditorWindow* NoteEditor = nullptr;  // the note editor; null: no notes in the window
  // Reads the desktop's theme settings; empty: a light desktop.
  std::function<TDesktopTheme()> DesktopTheme;
};

// The features added, for the frame to route its controls to.
struct TStandardFeatures {
  std::shared_ptr<TReaderMemory> ReaderMemory;
  std::shared_ptr<TPageTheme> PageTheme;
  std::shared_ptr<TDisplayOptions> DisplayOptions;
  std::shared_ptr<TRangeHighlights> RangeHighlights;
  std::shared_ptr<TPagePrint> PagePrint;
  std::shared_ptr<TScripturePopups> Popups;  // null without a pop-up host
  std::shared_ptr<TSearchFeature> Search;    // null without a search window
  std::shared_ptr<TBookmarks> Bookmarks;
  std::shared_ptr<TNotes> Notes;  // null without a note editor
  std::shared_ptr<TUserMarks> Marks;
  std::shared_ptr<TMyNotes> MyNotes;
  // Last, so the pop-up has hidden when it asks for the page; features add entries to it (search
  // adds its own here).
  std::shared_ptr<TPageMenu> PageMenu;  // null without a menu window
};

// Adds the standard features to `logic` (which holds them from then on) in their order. The hosts
// must outlive the logic's use of the features.
TStandardFeatures AddStandardFeatures(TMainWindowLogic& logic, const TFeatureHosts& hosts);

}  // namespace vm
