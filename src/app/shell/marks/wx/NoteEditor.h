// The note editor: a small panel beneath the page, no dialog. It holds what the note is on, a
// text box of several lines and Save and Cancel; Ctrl+Enter saves, Escape cancels, and neither
// leaves the window waiting. The window logic decides what a saved text does (an empty one takes
// the note away).
#pragma once

#include <wx/panel.h>

#include <functional>
#include <string>

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace vm {

class TNoteEditorPanel : public wxPanel {
 public:
  // `save` gets the text (UTF-8) on Ctrl+Enter or Save; `cancel` is called on Escape or Cancel.
  // The panel starts hidden.
  TNoteEditorPanel(wxWindow* parent, std::function<void(const std::string& text)> save,
                   std::function<void()> cancel);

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
  wxStaticText* caption_ = nullptr;
  wxTextCtrl* text_ = nullptr;
};

}  // namespace vm
