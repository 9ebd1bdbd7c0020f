/*
 * Holds at most one note under edit between the window's editor and the note store: Edit fills the
 * target, and Save or Cancel empties it, so either of them without an Edit before it does nothing.
 */
#include "app/shell/marks/NoteEditing.h"

#include <utility>

#include "app/shell/marks/NoteSearch.h"
#include "common/scripture/BibleUtils.h"

namespace vm {

std::string NoteEditorCaption(const TMark& target) {
  const TBibleRange range = MarkRange(target);
  if (range.StartRef == 0) return "Note on " + target.Reference;
  return "Note on " +
         (range.EndRef == 0 ? FormatVerseRef(range.StartRef) : FormatVerseRange(range));
}

bool IsBlankNote(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

TNoteEditing::TNoteEditing(INoteStore& store, INoteEditorWindow& window)
    : store_(store), window_(window) {}

void TNoteEditing::Edit(const TMark& target) {
  TMark note = target;
  note.Kind = std::string(kMarkNote);
  note.Colour = 0;
  note.Text.clear();
  if (const std::optional<TMark> stored = store_.FindNote(target.Span)) {
    note.Colour = stored->Colour;
    note.Text = stored->Text;
  }
  target_ = note;
  window_.OpenNoteEditor(NoteEditorCaption(note), note.Text);
}

bool TNoteEditing::Save(const std::string& text) {
  if (!target_) return false;
  // The target is emptied before the window and the store are called, so Editing() is already
  // false if either of them calls back.
  TMark note = *std::exchange(target_, std::nullopt);
  window_.CloseNoteEditor();
  if (IsBlankNote(text)) {
    // Erasing is asked for only when a note is stored, so a new note left blank writes nothing.
    if (store_.FindNote(note.Span)) store_.EraseNote(note.Span);
    return true;
  }
  note.Text = text;
  store_.WriteNote(note);
  return true;
}

void TNoteEditing::Cancel() {
  if (!target_) return;
  target_.reset();
  window_.CloseNoteEditor();
}

}  // namespace vm
