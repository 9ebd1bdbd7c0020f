// The window around the bookmarks (TBookmarks): the Bookmarks menu and the manager dialog, and the
// list of places the Back and Forward buttons open.
#pragma once

#include <wx/dialog.h>
#include <wx/menu.h>

#include <functional>
#include <string>
#include <vector>

#include "app/shell/memory/Bookmarks.h"

class wxListBox;

namespace vm {

// Runs an action through the frame's general error handler.
using TGuard = std::function<void(const std::function<void()>&)>;

// The Bookmarks menu: "Add Bookmark" (Ctrl+D), "Manage Bookmarks...", "My notes" (when given),
// then one entry per bookmark ("John 3:16 - For God so loved ..."), filled again every time the
// menu opens.
class TBookmarksMenu : public wxMenu {
 public:
  // `addBookmark` bookmarks what is on show (the frame reads the page's selection);
  // `manage` opens the manager; `myNotes`, when given, shows the page of notes and highlights.
  TBookmarksMenu(TBookmarks& bookmarks, TGuard guard, std::function<void()> addBookmark,
                 std::function<void()> manage, std::function<void()> myNotes = nullptr);
  // Lists the bookmarks as they are now (another window may have changed them).
  void Fill();
  // The ids of the bookmark entries, in menu order.
  const std::vector<std::string>& Ids() const { return ids_; }
  // Acts as choosing bookmark entry `index`.
  void Choose(std::size_t index);

  static constexpr int kAddId = wxID_HIGHEST + 2000;
  static constexpr int kManageId = kAddId + 1;
  static constexpr int kFirstBookmarkId = kAddId + 2;
  static constexpr int kMaxEntries = 500;
  static constexpr int kMyNotesId = kFirstBookmarkId + kMaxEntries;

 private:
  TBookmarks& bookmarks_;
  TGuard guard_;
  std::vector<std::string> ids_;
  std::vector<wxMenuItem*> entries_;
};

// The manager: the bookmarks in a list, with Open, Rename, Move Up, Move Down, Delete and Close;
// every change is written at once. Enter opens the selected bookmark, Escape closes.
class TBookmarksDialog : public wxDialog {
 public:
  TBookmarksDialog(wxWindow* parent, TBookmarks& bookmarks, TGuard guard);
  wxListBox* List() const { return list_; }
  // The buttons' actions on the selected bookmark (tests call them; the buttons do).
  void OpenSelected();
  void RenameSelected(const std::string& name);
  void MoveSelected(int delta);
  void DeleteSelected();
  // Reads the bookmarks again, keeping the selection on bookmark `id` (or the same row).
  void Reload(const std::string& id = "");

 private:
  void UpdateButtons();
  int Selected() const;

  TBookmarks& bookmarks_;
  TGuard guard_;
  wxListBox* list_ = nullptr;
  std::vector<TBookmark> shown_;
};

// The history list of Back (direction < 0) or Forward: one entry per place, nearest first;
// `choose` gets the chosen entry's index. The caller owns the menu and pops it up.
wxMenu* CreateHistoryMenu(const std::vector<std::string>& captions,
                          std::function<void(std::size_t)> choose);

}  // namespace vm
