/*
 * Creates the feature objects, registers them with the window logic and joins them through
 * callbacks, so that one feature can set off work in another. The order of the AddFeature calls is
 * the order in which the window's events reach the features, so moving a block changes behaviour.
 * A feature whose host pointer is null stays null in the returned record, and the wiring that
 * needs it is skipped. Callbacks are set once both ends exist, which is why some are assigned well
 * after the feature that calls them was added.
 */
#include "app/shell/StandardFeatures.h"

#include "app/shell/Browser.h"
#include "app/shell/display/DisplayOptions.h"
#include "app/shell/highlights/RangeHighlights.h"
#include "app/shell/marks/MyNotes.h"
#include "app/shell/marks/Notes.h"
#include "app/shell/marks/UserMarks.h"
#include "app/shell/memory/Bookmarks.h"
#include "app/shell/memory/ReaderMemory.h"
#include "app/shell/menu/PageMenu.h"
#include "app/shell/popups/ScripturePopups.h"
#include "app/shell/print/PagePrint.h"
#include "app/shell/search/SearchFeature.h"
#include "app/shell/theme/PageTheme.h"

namespace vm {

namespace {

// Once the book is open the navigator's picker lists its books: those the book contains.
class TNavigatorBooks : public IShellFeature {
 public:
  explicit TNavigatorBooks(IFeatureHost& host) : host_(host) {}
  void BookOpened() override { host_.Window().SetNavigatorBooks(host_.Location); }

 private:
  IFeatureHost& host_;
};

}  // namespace

TStandardFeatures AddStandardFeatures(TMainWindowLogic& logic, const TFeatureHosts& hosts) {
  TStandardFeatures features;
  features.ReaderMemory = std::make_shared<TReaderMemory>(logic, hosts.UI);
  logic.AddFeature(features.ReaderMemory);
  features.PageTheme = std::make_shared<TPageTheme>(logic, hosts.DesktopTheme, hosts.UI);
  logic.AddFeature(features.PageTheme);
  features.DisplayOptions = std::make_shared<TDisplayOptions>(logic, hosts.UI);
  logic.AddFeature(features.DisplayOptions);
  features.RangeHighlights = std::make_shared<TRangeHighlights>(logic, hosts.UI);
  logic.AddFeature(features.RangeHighlights);
  // Printing takes references to the theme and the range highlights, so both must be created
  // before it; neither depends on a host pointer, so they need no null test.
  features.PagePrint =
      std::make_shared<TPagePrint>(logic, *features.PageTheme, *features.RangeHighlights);
  logic.AddFeature(features.PagePrint);
  // Not in the returned record: the frame has nothing to route to it, and the logic's list is what
  // keeps it.
  logic.AddFeature(std::make_shared<TNavigatorBooks>(logic));
  if (hosts.Popups) {
    features.Popups = std::make_shared<TScripturePopups>(logic, *hosts.Popups);
    logic.AddFeature(features.Popups);
  }
  if (hosts.SearchWindow) {
    features.Search = std::make_shared<TSearchFeature>(logic, *hosts.SearchWindow);
    logic.AddFeature(features.Search);
  }
  // The bookmarks work on the reader memory made at the top, which therefore has to exist by now.
  features.Bookmarks = std::make_shared<TBookmarks>(logic, *features.ReaderMemory, hosts.UI);
  logic.AddFeature(features.Bookmarks);
  // Notes before the marks: their markers are in the text before the highlights are painted.
  if (hosts.NoteEditor) {
    features.Notes = std::make_shared<TNotes>(logic, *hosts.NoteEditor, hosts.UI);
    logic.AddFeature(features.Notes);
  }
  features.Marks = std::make_shared<TUserMarks>(logic, hosts.UI);
  logic.AddFeature(features.Marks);
  if (features.Notes) {
    // A weak pointer, so the notes do not keep the marks alive; once the marks are gone the
    // callback does nothing.
    std::weak_ptr<TUserMarks> marks = features.Marks;
    features.Notes->MarkersPlaced = [marks] {
      if (std::shared_ptr<TUserMarks> m = marks.lock()) m->RepaintPage();
    };
    if (features.Popups) {
      std::weak_ptr<TNotes> notes = features.Notes;
      features.Popups->NotePopup = [notes](const std::string& address, std::string& header) {
        // With the notes gone the pop-up gets an empty body and the header is left as it was
        // passed in.
        std::shared_ptr<TNotes> n = notes.lock();
        return n ? n->PopupBody(address, header) : std::string();
      };
    }
  }
  // A change of theme paints the range and the marks on show again in the colours for it.
  features.PageTheme->OnPagesChanged = [highlights = features.RangeHighlights.get(),
                                        marks = features.Marks.get()] {
    // Both captured pointers are raw: this relies on the highlights and the marks living as long
    // as the theme can call it. The range is recoloured before the marks are painted, and a
    // browser error in the first step skips the second too; other exceptions pass through.
    try {
      highlights->Recolour();
      marks->RepaintPage();
    } catch (const EBrowserError&) {
      // The page went meanwhile: the next one takes the colours as it loads.
    }
  };
  if (features.Popups) {
    std::weak_ptr<TUserMarks> marks = features.Marks;
    features.Popups->PopupFilled = [marks](IHTMLDocument& document, IBookReader& reader,
                                           const TBibleRange& range) {
      // The marks are painted in the pop-up's own document, for the range it was filled with, not
      // in the page behind it.
      if (std::shared_ptr<TUserMarks> m = marks.lock()) m->PaintPopup(document, reader, range);
    };
  }
  // Calls ReadConfiguredBookMarks anew each time instead of keeping a list. The logic is captured
  // by reference, so it must outlive the "My notes" page and the search, which both receive this
  // function.
  const TMarksSource allMarks = [&logic] { return ReadConfiguredBookMarks(logic); };
  features.MyNotes = std::make_shared<TMyNotes>(logic, allMarks);
  logic.AddFeature(features.MyNotes);
  if (features.Search) features.Search->Marks = allMarks;
  if (hosts.PageMenu) {
    features.PageMenu = std::make_shared<TPageMenu>(*hosts.PageMenu);
    if (std::shared_ptr<TSearchFeature> search = features.Search)
      features.PageMenu->AddEntries(
          [search](const TPageMenuContext& context, std::vector<TPageMenuItem>& items) {
            // This entry shares ownership, so the menu keeps the search alive; the marks and notes
            // below are held weakly and add no items once they are gone.
            search->AddPageMenuItems(context, items);
          });
    std::weak_ptr<TUserMarks> marks = features.Marks;
    features.PageMenu->AddEntries(
        [marks](const TPageMenuContext& context, std::vector<TPageMenuItem>& items) {
          if (std::shared_ptr<TUserMarks> m = marks.lock()) m->AddPageMenuItems(context, items);
        });
    // A note after the colours.
    if (std::shared_ptr<TNotes> notes = features.Notes)
      features.PageMenu->AddEntries(
          [weak = std::weak_ptr<TNotes>(notes)](const TPageMenuContext& context,
                                                std::vector<TPageMenuItem>& items) {
            if (std::shared_ptr<TNotes> n = weak.lock()) n->AddPageMenuItems(context, items);
          });
    logic.AddFeature(features.PageMenu);
  }
  return features;
}

}  // namespace vm
