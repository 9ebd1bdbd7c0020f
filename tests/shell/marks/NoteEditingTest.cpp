// Writing a note: the editor opened with the note's text, saved, emptied, cancelled.
#include <gtest/gtest.h>

#include <map>

#include "app/shell/marks/NoteEditing.h"
#include "support/NoteEditorFakes.h"

namespace vm {
namespace {

using test::TRecordingEditor;

// Runs note editing against a store kept in memory and an editor that records what it is asked to
// show. Each test hands a mark to Edit, then ends the edit with Save or Cancel and looks at the
// map, the counters and the editor. Notes are keyed by the formatted span, so a lookup succeeds
// only for exactly the same span. The counters reveal a call that leaves the map's contents as
// they were.
struct TMemoryNotes : INoteStore {
  std::optional<TMark> FindNote(const TWordSpan& span) override {
    const auto found = Notes.find(FormatWordSpan(span));
    if (found == Notes.end()) return std::nullopt;
    return found->second;
  }
  void WriteNote(const TMark& note) override {
    ++Writes;
    Notes[FormatWordSpan(note.Span)] = note;
  }
  void EraseNote(const TWordSpan& span) override {
    ++Erases;
    Notes.erase(FormatWordSpan(span));
  }
  std::map<std::string, TMark> Notes;
  int Writes = 0, Erases = 0;
};

// The fixed word offsets 0 and 4 shape the store's keys: 100 and 105 give "100.0-105.4", so
// changing them breaks the literal keys in the tests.
TMark Verses(std::string reference, std::int32_t first, std::int32_t last) {
  TMark mark;
  mark.Reference = std::move(reference);
  mark.Span = {{first, 0}, {last, 4}};
  mark.Colour = 3;  // the highlight it was made from
  mark.Words = "some words";
  return mark;
}

class NoteEditingTest : public testing::Test {
 protected:
  TMemoryNotes store_;
  TRecordingEditor editor_;
  // Declared last because it is built from the two members above, and members are constructed in
  // declaration order.
  TNoteEditing editing_{store_, editor_};
};

TEST_F(NoteEditingTest, ANewNoteIsWrittenAsANoteOfTheSameSpan) {
  editing_.Edit(Verses("Jn 3:36-4:2", 100, 105));
  EXPECT_TRUE(editor_.Open);
  EXPECT_EQ(editor_.Caption, "Note on John 3:36-4:2");
  EXPECT_EQ(editor_.Text, "");
  EXPECT_TRUE(editing_.Save("line one\n\tline two \\ end"));
  EXPECT_FALSE(editor_.Open);
  EXPECT_FALSE(editing_.Editing());
  const TMark& note = store_.Notes.at("100.0-105.4");
  EXPECT_EQ(note.Kind, "note");
  EXPECT_EQ(note.Colour, 0);  // a note has no colour of its own
  EXPECT_EQ(note.Reference, "Jn 3:36-4:2");
  EXPECT_EQ(note.Words, "some words");
  EXPECT_EQ(note.Text, "line one\n\tline two \\ end");
  EXPECT_FALSE(editing_.Save("again")) << "nothing is edited any more";
  EXPECT_EQ(store_.Writes, 1);
}

TEST_F(NoteEditingTest, AnExistingNoteOpensWithItsTextAndAnEmptyTextTakesItAway) {
  TMark stored = Verses("Jn 3:16", 7, 7);
  stored.Kind = "note";
  stored.Colour = 2;
  stored.Text = "first";
  store_.Notes["7.0-7.4"] = stored;
  // This mark carries colour 3 and no text, so the "first" and the colour 2 expected below can
  // only come from the stored note.
  editing_.Edit(Verses("Jn 3:16", 7, 7));
  EXPECT_EQ(editor_.Text, "first");
  editing_.Save("second");
  EXPECT_EQ(store_.Notes.at("7.0-7.4").Text, "second");
  EXPECT_EQ(store_.Notes.at("7.0-7.4").Colour, 2) << "its colour kept";

  for (const char* blank : {"", "  \n\t \r\n"}) {
    // Put back on each pass, since the save before it erased the note.
    store_.Notes["7.0-7.4"] = stored;
    editing_.Edit(Verses("Jn 3:16", 7, 7));
    editing_.Save(blank);
    EXPECT_FALSE(store_.Notes.contains("7.0-7.4")) << "'" << blank << "'";
  }
  // A blank text where there was no note changes nothing.
  const int erases = store_.Erases;
  editing_.Edit(Verses("Ge 1:1", 1, 1));
  editing_.Save("");
  // The map would look the same after erasing an absent key; only the counter shows that no erase
  // was asked for.
  EXPECT_EQ(store_.Erases, erases);
}

TEST_F(NoteEditingTest, EscapeChangesNothing) {
  TMark stored = Verses("Jn 3:16", 7, 7);
  stored.Kind = "note";
  stored.Text = "kept";
  store_.Notes["7.0-7.4"] = stored;
  editing_.Edit(Verses("Jn 3:16", 7, 7));
  editing_.Cancel();
  EXPECT_FALSE(editor_.Open);
  EXPECT_EQ(store_.Notes.at("7.0-7.4").Text, "kept");
  // Neither counter ever goes down, so a zero sum means neither call was made.
  EXPECT_EQ(store_.Writes + store_.Erases, 0);
  EXPECT_FALSE(editing_.Save("late")) << "a cancelled editor saves nothing";
}

TEST(NoteEditorCaption, NamesTheVerses) {
  TMark mark;
  mark.Reference = "Ge 1:1";
  EXPECT_EQ(NoteEditorCaption(mark), "Note on Genesis 1:1");
  mark.Reference = "Rev 22:20-21";
  EXPECT_EQ(NoteEditorCaption(mark), "Note on Revelation 22:20-21");
  // A reference that names no verse appears in the caption unchanged.
  mark.Reference = "somewhere";
  EXPECT_EQ(NoteEditorCaption(mark), "Note on somewhere");
}

}  // namespace
}  // namespace vm
