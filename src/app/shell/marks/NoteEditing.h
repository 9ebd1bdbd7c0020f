// Writing a note in the window: the note on a verse, a range or a selection is opened in the
// window's editor with its text (empty for a new one); Ctrl+Enter writes it as a `note` mark of
// the same span, an empty (or blank) text takes the note away, Escape leaves everything as it
// was. Pure logic: the window's editor and the marks file are behind two small interfaces.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/shell/marks/MarksFile.h"

namespace vm {

// The window's part: the editor panel.
class INoteEditorWindow {
 public:
  virtual ~INoteEditorWindow() = default;
  // Shows the editor under `caption` with `text`, the keyboard focus in it.
  virtual void OpenNoteEditor(const std::string& caption, const std::string& text) = 0;
  // Hides the editor; the keyboard focus goes back to the page.
  virtual void CloseNoteEditor() = 0;
};

// Where the notes are kept: the marks of the book on show.
class INoteStore {
 public:
  virtual ~INoteStore() = default;
  // The note whose span is `span`, if there is one.
  virtual std::optional<TMark> FindNote(const TWordSpan& span) = 0;
  // Writes `note` (kind "note"), replacing the one of the same span.
  virtual void WriteNote(const TMark& note) = 0;
  // Takes away the note whose span is `span`.
  virtual void EraseNote(const TWordSpan& span) = 0;
};

// "Note on John 3:16" for a mark on those verses ("Note on Jn 3:16" when the reference cannot be
// read).
std::string NoteEditorCaption(const TMark& target);
// Whether text holds nothing but blanks, tabs and line breaks: such a note is none.
bool IsBlankNote(std::string_view text);

class TNoteEditing {
 public:
  // Both must outlive the object.
  TNoteEditing(INoteStore& store, INoteEditorWindow& window);

  // Opens the editor on the note of target's span (target gives the span, the reference and the
  // words; its kind and text do not matter): the note's text, or an empty one. Another note
  // being edited is left as it was.
  void Edit(const TMark& target);
  // The editor's Ctrl+Enter: `text` becomes the note (its colour kept), or, blank, takes it away;
  // the editor closes. False when no note was being edited.
  bool Save(const std::string& text);
  // The editor's Escape: nothing changes; the editor closes.
  void Cancel();

  bool Editing() const { return target_.has_value(); }
  // The mark whose note is being edited.
  const std::optional<TMark>& Target() const { return target_; }

 private:
  INoteStore& store_;
  INoteEditorWindow& window_;
  std::optional<TMark> target_;
};

}  // namespace vm
