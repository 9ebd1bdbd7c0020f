// The note editor: a small panel beneath the page, no dialog. It holds what the note is on, a
// text box of several lines and Save and Cancel; Ctrl+Enter saves, Escape cancels, and neither
// leaves the window waiting. The window logic decides what a saved text does (an empty one takes
// the note away).
#pragma once

#include <wx/panel.h>

#include <functional>
#include <string>

#include "app/shell/marks/NoteEditing.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace vm {

class TNoteEditorPanel : public wxPanel, public INoteEditorWindow {
 public:
  // `save` gets the text (UTF-8) on Ctrl+Enter or Save; `cancel` is called on Escape or Cancel;
  // `closed` once the panel has closed (the window gives the page its keyboard focus back). The
  // panel starts hidden.
  TNoteEditorPanel(wxWindow* parent, std::function<void(const std::string& text)> save,
                   std::function<void()> cancel, std::function<void()> closed);

  // ---- INoteEditorWindow: after the event being handled (a page's link, a menu) is done ----
  void OpenNoteEditor(const std::string& caption, const std::string& text) override;
  void CloseNoteEditor() override;

  // Shows the panel under `caption` ("Note on John 3:16") with `text`, the keyboard focus in
  // the text box and the caret at its end; the parent lays itself out again.
  void Open(const std::string& caption, const std::string& text);
  // Hides the panel; the parent lays itself out again.
  void Close();
  bool IsOpen() const { return IsShown(); }

  wxTextCtrl* TextBox() const { return text_; }
  wxStaticText* Caption() const { return caption_; }

 private:
  void Save();
  void Cancel();

  std::function<void(const std::string&)> save_;
  std::function<void()> cancel_;
  std::function<void()> closed_;
  wxStaticText* caption_ = nullptr;
  wxTextCtrl* text_ = nullptr;
};

}  // namespace vm
