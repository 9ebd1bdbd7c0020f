/*
 * Builds the bookmarks menu, the dialog that manages bookmarks and the history menu, with
 * TBookmarks as the store behind the first two. Both keep a snapshot of the list, in ids_ or
 * shown_, and turn a menu id or a selected row into an index into it, then into the bookmark id
 * that TBookmarks acts on. Calls on the store run inside guard_. Fill must run before a bookmark
 * entry can be chosen, and the dialog reloads its snapshot after a rename, move or delete.
 */
#include "app/shell/memory/wx/BookmarksUi.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

#include <algorithm>

namespace vm {

namespace {

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

// The id ranges must stay apart: bookmark entries take wxID_HIGHEST + 2002 to + 2501, My notes +
// 2502, history + 2600 to + 2629 and the dialog's buttons + 2700 onwards.
constexpr int kHistoryFirstId = wxID_HIGHEST + 2600;
constexpr std::size_t kHistoryEntries = 30;

enum {
  idOpen = wxID_HIGHEST + 2700,
  idRename,
  idUp,
  idDown,
  idDelete,
};

}  // namespace

TBookmarksMenu::TBookmarksMenu(TBookmarks& bookmarks, TGuard guard,
                               std::function<void()> addBookmark, std::function<void()> manage,
                               std::function<void()> myNotes)
    : bookmarks_(bookmarks), guard_(std::move(guard)) {
  Append(kAddId, "&Add Bookmark\tCtrl+D");
  Append(kManageId, "&Manage Bookmarks...");
  if (myNotes) {
    Append(kMyNotesId, "My &notes");
    Bind(
        wxEVT_MENU, [show = std::move(myNotes)](wxCommandEvent&) { show(); }, kMyNotesId);
  }
  Bind(
      wxEVT_MENU, [add = std::move(addBookmark)](wxCommandEvent&) { add(); }, kAddId);
  Bind(
      wxEVT_MENU, [manage = std::move(manage)](wxCommandEvent&) { manage(); }, kManageId);
  // Both ends of the range are inclusive, so without the - 1 it would also catch kMyNotesId.
  Bind(
      wxEVT_MENU,
      [this](wxCommandEvent& event) {
        Choose(static_cast<std::size_t>(event.GetId() - kFirstBookmarkId));
      },
      kFirstBookmarkId, kFirstBookmarkId + kMaxEntries - 1);
}

void TBookmarksMenu::Fill() {
  // Destroy removes the item from the menu and deletes it, so the pointers in entries_ are stale
  // until the clear. The separator is in entries_ too and goes with the rest.
  for (wxMenuItem* item : entries_) Destroy(item);
  entries_.clear();
  ids_.clear();
  std::vector<TBookmark> list;
  guard_([&] { list = bookmarks_.List(); });
  if (list.empty()) return;
  entries_.push_back(AppendSeparator());
  for (const TBookmark& b : list) {
    // An entry past the limit would get kMyNotesId, the id right after the range.
    if (ids_.size() == static_cast<std::size_t>(kMaxEntries)) break;
    entries_.push_back(
        Append(kFirstBookmarkId + static_cast<int>(ids_.size()), FromUtf8(BookmarkMenuText(b))));
    ids_.push_back(b.Id);
  }
}

void TBookmarksMenu::Choose(std::size_t index) {
  if (index >= ids_.size()) return;
  const std::string id = ids_[index];
  guard_([&] { bookmarks_.Open(id); });
}

TBookmarksDialog::TBookmarksDialog(wxWindow* parent, TBookmarks& bookmarks, TGuard guard)
    : wxDialog(parent, wxID_ANY, "Bookmarks", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      bookmarks_(bookmarks),
      guard_(std::move(guard)) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  list_ = new wxListBox(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(380, 260)));
  row->Add(list_, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  auto add = [&](int id, const char* caption) {
    auto* button = new wxButton(this, id, caption);
    buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 4);
    return button;
  };
  add(idOpen, "&Open")->SetDefault();
  add(idRename, "&Rename...");
  add(idUp, "Move &Up");
  add(idDown, "Move &Down");
  add(idDelete, "De&lete");
  buttons->AddStretchSpacer();
  add(wxID_CANCEL, "&Close");
  row->Add(buttons, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 8);
  SetSizerAndFit(row);
  SetEscapeId(wxID_CANCEL);

  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OpenSelected(); }, idOpen);
  Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        const int n = Selected();
        if (n < 0) return;
        wxTextEntryDialog ask(this, "Name of the bookmark:", "Rename Bookmark",
                              FromUtf8(shown_[n].Name));
        if (ask.ShowModal() == wxID_OK) RenameSelected(ask.GetValue().utf8_string());
      },
      idRename);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(-1); }, idUp);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(+1); }, idDown);
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); }, idDelete);
  list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { UpdateButtons(); });
  list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OpenSelected(); });
  // Comes after the buttons are made, because Reload ends in UpdateButtons, which finds them by
  // id.
  Reload();
  list_->SetFocus();
}

int TBookmarksDialog::Selected() const {
  const int n = list_->GetSelection();
  return n >= 0 && n < static_cast<int>(shown_.size()) ? n : -1;
}

// Selects the bookmark with the given id if it is listed, else the previous row clamped to the
// list. After deleting row 2 of rows 0 to 2, previous is 2 and the clamp gives row 1; on the first
// call previous is -1 and row 0 is taken. The previous row is read first because Set drops the
// selection.
void TBookmarksDialog::Reload(const std::string& id) {
  const int previous = list_->GetSelection();
  guard_([&] { shown_ = bookmarks_.List(); });
  wxArrayString rows;
  for (const TBookmark& b : shown_) {
    wxString row = FromUtf8(BookmarkMenuText(b));
    // In the menu text a doubled ampersand stands for one; a list box would show both.
    row.Replace("&&", "&");
    rows.Add(row);
  }
  list_->Set(rows);
  int select = previous;
  for (std::size_t n = 0; n < shown_.size(); ++n)
    if (!id.empty() && shown_[n].Id == id) select = static_cast<int>(n);
  if (!shown_.empty())
    list_->SetSelection(
        std::clamp(select < 0 ? 0 : select, 0, static_cast<int>(shown_.size()) - 1));
  // SetSelection sends no wxEVT_LISTBOX, so the buttons are brought up to date here.
  UpdateButtons();
}

void TBookmarksDialog::UpdateButtons() {
  const int n = Selected();
  const int count = static_cast<int>(shown_.size());
  for (int id : {idOpen, idRename, idDelete}) FindWindow(id)->Enable(n >= 0);
  FindWindow(idUp)->Enable(n > 0);
  // Without the n >= 0 test, no selection (-1) would pass as 0 < count and enable Move Down.
  FindWindow(idDown)->Enable(n >= 0 && n + 1 < count);
}

void TBookmarksDialog::OpenSelected() {
  const int n = Selected();
  if (n < 0) return;
  const std::string id = shown_[n].Id;
  guard_([&] { bookmarks_.Open(id); });
  // EndModal is valid only in a dialog run with ShowModal.
  if (IsModal()) EndModal(wxID_OK);
}

void TBookmarksDialog::RenameSelected(const std::string& name) {
  const int n = Selected();
  if (n < 0) return;
  const std::string id = shown_[n].Id;
  guard_([&] { bookmarks_.Rename(id, name); });
  Reload(id);
}

void TBookmarksDialog::MoveSelected(int delta) {
  const int n = Selected();
  if (n < 0) return;
  const std::string id = shown_[n].Id;
  guard_([&] { bookmarks_.Move(id, delta); });
  // Passing the id makes the selection follow the bookmark to its new row, so that repeated clicks
  // keep moving the same one.
  Reload(id);
}

void TBookmarksDialog::DeleteSelected() {
  const int n = Selected();
  if (n < 0) return;
  const std::string id = shown_[n].Id;
  guard_([&] { bookmarks_.Delete(id); });
  Reload();
}

wxMenu* CreateHistoryMenu(const std::vector<std::string>& captions,
                          std::function<void(std::size_t)> choose) {
  auto* menu = new wxMenu;
  // Captions past the thirtieth are left out, which keeps the ids inside the range bound below.
  const std::size_t count = std::min(captions.size(), kHistoryEntries);
  for (std::size_t n = 0; n < count; ++n) {
    wxString caption = FromUtf8(captions[n]);
    caption.Replace("&", "&&");
    menu->Append(kHistoryFirstId + static_cast<int>(n), caption);
  }
  menu->Bind(
      wxEVT_MENU,
      [choose = std::move(choose)](wxCommandEvent& event) {
        choose(static_cast<std::size_t>(event.GetId() - kHistoryFirstId));
      },
      kHistoryFirstId, kHistoryFirstId + static_cast<int>(kHistoryEntries) - 1);
  return menu;
}

}  // namespace vm
