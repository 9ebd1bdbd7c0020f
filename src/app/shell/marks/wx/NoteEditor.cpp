/*
 * Builds a small panel with a text box that starts hidden and hands its results to its owner
 * through three callbacks. The buttons and the key hook both end in Save or Cancel, which only
 * tell the owner and leave the panel as it is. Hiding goes through Close, after which closed_
 * runs. An opening asked for through the window interface is put off until the current event is
 * done.
 */
#include "app/shell/marks/wx/NoteEditor.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace vm {

TNoteEditorPanel::TNoteEditorPanel(wxWindow* parent,
                                   std::function<void(const std::string& text)> save,
                                   std::function<void()> cancel, std::function<void()> closed)
    : wxPanel(parent, wxID_ANY),
      save_(std::move(save)),
      cancel_(std::move(cancel)),
      closed_(std::move(closed)) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  caption_ = new wxStaticText(this, wxID_ANY, "Note");
  top->Add(caption_, 1, wxALIGN_CENTER_VERTICAL);
  auto* hint = new wxStaticText(this, wxID_ANY, "Ctrl+Enter saves, Escape cancels");
  hint->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  top->Add(hint, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
  auto* saveButton = new wxButton(this, wxID_SAVE, "Save");
  auto* cancelButton = new wxButton(this, wxID_CANCEL, "Cancel");
  top->Add(saveButton, 0, wxRIGHT, FromDIP(4));
  top->Add(cancelButton, 0);
  column->Add(top, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(6));
  text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, FromDIP(90)),
                         wxTE_MULTILINE);
  column->Add(text_, 1, wxEXPAND | wxALL, FromDIP(6));
  SetSizer(column);
  Hide();

  saveButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(); });
  cancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); });
  // The keys before the text box sees them: Enter alone makes a new line.
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE) {
      Cancel();
      return;
    }
    // The modifiers must be Ctrl and nothing else, so Ctrl+Shift+Enter goes on to the text box.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && event.GetModifiers() == wxMOD_CONTROL) {
      Save();
      return;
    }
    // Without Skip the key would end here and typing would not reach the text box.
    event.Skip();
  });
}

void TNoteEditorPanel::Open(const std::string& caption, const std::string& text) {
  caption_->SetLabel(wxString::FromUTF8(caption.data(), caption.size()));
  // Replaces whatever the box still held, and unlike SetValue sends no text event.
  text_->ChangeValue(wxString::FromUTF8(text.data(), text.size()));
  Show();
  GetParent()->Layout();
  text_->SetFocus();
  text_->SetInsertionPointEnd();
}

void TNoteEditorPanel::Close() {
  // A second Close returns here, so closed_ runs once for each time the panel was shown.
  if (!IsShown()) return;
  Hide();
  GetParent()->Layout();
  if (closed_) closed_();
}

void TNoteEditorPanel::OpenNoteEditor(const std::string& caption, const std::string& text) {
  // The strings are captured by value, since the caller's references may be gone when the event
  // loop runs this.
  CallAfter([this, caption, text] { Open(caption, text); });
}

void TNoteEditorPanel::CloseNoteEditor() { Close(); }

void TNoteEditorPanel::Save() {
  if (!IsShown()) return;
  // The callback may close the panel; the text is read first.
  const std::string text = text_->GetValue().utf8_string();
  if (save_) save_(text);
}

void TNoteEditorPanel::Cancel() {
  if (!IsShown()) return;
  if (cancel_) cancel_();
}

}  // namespace vm
