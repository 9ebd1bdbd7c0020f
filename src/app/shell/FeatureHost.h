// What a shell feature sees of the window: the window's state a feature reads and sets, and the
// few operations it may ask of the window (the browser, the window's controls, the reader's page
// assembly, opening the book, moving to a position, reloading the page on show). Features hold an
// IFeatureHost and never the window logic itself; TMainWindowLogic implements it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/library/LibraryManagers.h"
#include "app/shell/Browser.h"
#include "app/shell/Config.h"
#include "common/locations/ScriptureLocations.h"
#include "common/reading/ReaderIntf.h"

namespace vm {

class IMainWindow;

// How the shell opens the book and assembles its pages. The program passes DefaultReaderAccess;
// tests replace slots to exercise failures.
struct TReaderAccess {
  // Opens a reader on an installed book (raises on failure).
  std::function<std::shared_ptr<IBookReader>(const TLibraryBook& book, TLibraryManager& library)>
      CreateReader;
  // The buffer size the page needs, terminating NUL included.
  std::function<std::int32_t(IBookReader& reader, std::int32_t page, const std::string& extraHead,
                             const std::string& bodyAttributes)>
      GetPageSize;
  // Writes the page and a NUL into `buffer`; returns the length without NUL, or -(length + 1)
  // without writing when `buffer` is too small.
  std::function<std::int32_t(IBookReader& reader, std::int32_t page, std::span<char> buffer,
                             const std::string& bodyAttributes, const std::string& extraHead)>
      GetPage;
  // Turns search-hit highlighting off for the next page; may be empty.
  std::function<void(IBookReader& reader)> ClearHits;
  // For a volume of a set: the identifier of the volume holding `position`; may be empty.
  std::function<TBookID(IBookReader& reader, std::int32_t position)> BookOfPosition;
};

// The window's state shared with its features, owned by the window logic.
struct TWindowState {
  TConfig Config;
  std::string ConfigPath;  // the program's path with ".ini"
  std::string PageDir;     // the page folder of this run, with its trailing separator
  std::unique_ptr<TLibraryManager> Library;
  std::shared_ptr<IBookReader> Reader;
  std::shared_ptr<TScriptureLocation> Location;
  std::int32_t ShownPage = 0;
  bool PositionedAfterLoad = false;
  // The next page load takes the place of the history entry on show instead of adding one.
  bool ReplaceHistoryEntry = false;
  TVerseRef RangeStart = 0;
  TVerseRef RangeEnd = 0;
  // The display options.
  bool ParagraphFormat = true;
  bool RedWords = true;
  int TextSize = TEXTSIZE_MEDIUM;
  bool ShowStrongs = false;  // Strong's numbers in the pages; off at every start
  bool DarkPages = false;    // the pages take the dark theme (TPageTheme decides)
};

class IFeatureHost : public TWindowState {
 public:
  virtual ~IFeatureHost() = default;
  virtual IBrowser& Browser() = 0;
  virtual IMainWindow& Window() = 0;
  // How the book is opened and its pages assembled.
  virtual const TReaderAccess& Readers() const = 0;
  // Opens the configured book on first use.
  virtual void OpenBook() = 0;
  // Makes ref the location; the navigator shows it.
  virtual void SetLocation(TVerseRef ref) = 0;
  // Asks for `ref` to be shown once the current handler is done (a posted scripture request),
  // with RangeStart..RangeEnd highlighted as they are then (a remembered place, a bookmark).
  virtual void RequestPlace(TVerseRef ref) = 0;
  // Shows and centres `position`, loading its page when another is on show.
  virtual void ShowPosition(std::int32_t position) = 0;
  // The chapter page on show assembled again with the current options and loaded in place.
  virtual void ReloadShownPage() = 0;
  // Pumps the browser's events until its document is complete.
  virtual void WaitForBrowser() = 0;
  // The folders of the program's own pages: the page folder, Data/ and Help/.
  virtual std::vector<std::string> ProgramPageFolders() const = 0;
};

}  // namespace vm
