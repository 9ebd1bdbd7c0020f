// A note editor window that records what it was asked to show, for the notes' unit tests.
#pragma once

#include <string>

#include "app/shell/marks/NoteEditing.h"

namespace vm::test {

struct TRecordingEditor : INoteEditorWindow {
  void OpenNoteEditor(const std::string& caption, const std::string& text) override {
    Open = true;
    Caption = caption;
    Text = text;
  }
  void CloseNoteEditor() override { Open = false; }
  bool Open = false;
  std::string Caption, Text;
};

}  // namespace vm::test
