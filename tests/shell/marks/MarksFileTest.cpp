// The marks file: its lines, a round trip through the file, a bad line, a newer version, two
// writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shell/marks/MarksFile.h"
#include "support/TempDir.h"

namespace vm {
namespace {

// Binary mode keeps CR and LF as they are on disk, so the comparisons below are byte for byte.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every mark gets the reference Jn 3:16, whatever its position, and Kind is left at TMark's
// default, which is the highlight kind, as the keys looked up below show.
TMark Highlight(std::int32_t first, std::int32_t firstWord, std::int32_t last,
                std::int32_t lastWord, int colour, std::string words) {
  TMark mark;
  mark.Reference = "Jn 3:16";
  mark.Span = {{first, firstWord}, {last, lastWord}};
  mark.Colour = colour;
  mark.Words = std::move(words);
  return mark;
}

TEST(MarkLines, ReadAndRefused) {
  TMark mark;
  // Six fields parted by tabs: reference, span, kind, colour, words, text. The doubled backslashes
  // are C++ escapes; the line itself holds a backslash and a letter, which the reader turns into a
  // line break or a tab.
  ASSERT_TRUE(
      ParseMarkLine("Jn 3:16-17\t4242.3-4243.0\tnote\t0\tso loved\tline one\\nA\\tB\\\\", mark));
  EXPECT_EQ(mark.Reference, "Jn 3:16-17");
  EXPECT_EQ(mark.Span, (TWordSpan{{4242, 3}, {4243, 0}}));
  EXPECT_EQ(mark.Kind, "note");
  EXPECT_EQ(mark.Colour, 0);
  EXPECT_EQ(mark.Words, "so loved");
  EXPECT_EQ(mark.Text, "line one\nA\tB\\");
  EXPECT_EQ(FormatMarkLine(mark),
            "Jn 3:16-17\t4242.3-4243.0\tnote\t0\tso loved\tline one\\nA\\tB\\\\");

  // The closing tab counts: it leaves an empty sixth field, which is allowed. The first case lacks
  // it and so has only five fields.
  for (const char* bad : {
           "Jn 3:16\t4242.3-4242.6\thighlight\t2\tso loved",           // a field missing
           "Jn 3:16\t4242.3-4242.6\thighlight\t2\tso loved\t\textra",  // one too many
           "\t4242.3-4242.6\thighlight\t2\tw\t",                       // no reference
           "Jn 3:16\t4242.6-4242.3\thighlight\t2\tw\t",                // last before first
           "Jn 3:16\t4242-4242.3\thighlight\t2\tw\t",                  // no word number
           "Jn 3:16\t0.0-0.3\thighlight\t2\tw\t",                      // no position
           "Jn 3:16\t4242.3-4242.6\tunderline\t2\tw\t",                // an unknown kind
           "Jn 3:16\t4242.3-4242.6\thighlight\t6\tw\t",                // no such colour
           "Jn 3:16\t4242.3-4242.6\thighlight\t+1\tw\t",               // not a plain number
           "Jn 3:16\t4242.3-4242.6\thighlight\t2\tw\\x\t",             // a broken escape
       })
    EXPECT_FALSE(ParseMarkLine(bad, mark)) << bad;
}

class MarksFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.Path("data/vellumark/1-1-KJV.marks"); }
  test::TempDir dir_;
};

TEST_F(MarksFileTest, RoundTripThroughTheFile) {
  TMarksFile file(Path());
  // Nothing has been written yet, and a missing file is no error: the report is empty and there
  // are no marks.
  EXPECT_EQ(file.Load(), "");
  EXPECT_TRUE(file.Marks().empty());
  file.SetBook({"1-1", "KJV", "2026-12-01 10:00:00"});
  file.Set(Highlight(4242, 3, 4242, 6, 2, "so loved the world"));
  file.Set(Highlight(4000, 0, 4001, 2, 5, "In the\tbeginning \\ was"));
  // The same span as the first highlight but another kind, so it's added beside it and doesn't
  // replace it.
  TMark note = Highlight(4242, 3, 4242, 6, 0, "so loved the world");
  note.Kind = "note";
  note.Text = "first line\nsecond line";
  file.Set(note);
  EXPECT_EQ(file.Save(), "");

  const std::string text = ReadAll(Path());
  EXPECT_TRUE(text.starts_with("vellumark-reader marks 1\n")) << text;
  // A tab inside the words is written as an escape, since a real one would start a new field; the
  // backslash is doubled so that it can't be taken for the start of an escape.
  EXPECT_NE(text.find("\nJn 3:16\t4000.0-4001.2\thighlight\t5\tIn the\\tbeginning \\\\ was\t\n"),
            std::string::npos)
      << text;
  // In span order, one line each.
  EXPECT_LT(text.find("4000.0-4001.2"), text.find("4242.3-4242.6\thighlight"));
  // Exactly read and write for the owner: marks and notes are private, so group and others get
  // nothing.
  EXPECT_EQ(std::filesystem::status(Path()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  TMarksFile again(Path());
  EXPECT_EQ(again.Load(), "");
  EXPECT_EQ(again.Marks(), file.Marks());
  EXPECT_EQ(again.Marks().size(), 3u);
  EXPECT_EQ(again.Book(), (TMarkedBook{"1-1", "KJV", "2026-12-01 10:00:00"}));
  // The key is the kind, a space and the span as the line writes it.
  EXPECT_EQ(again.Marks().at("note 4242.3-4242.6").Text, "first line\nsecond line");

  // The same kind and span is one mark: setting it again replaces it.
  again.Set(Highlight(4242, 3, 4242, 6, 4, "so loved the world"));
  // The words are left empty here and the mark is still found, because the key doesn't depend on
  // them.
  again.Erase(MarkKey(Highlight(4000, 0, 4001, 2, 5, "")));
  EXPECT_EQ(again.Save(), "");
  TMarksFile third(Path());
  third.Load();
  // Three marks, one replaced and one erased, leave two.
  ASSERT_EQ(third.Marks().size(), 2u);
  EXPECT_EQ(third.Marks().at("highlight 4242.3-4242.6").Colour, 4);
}

TEST_F(MarksFileTest, ANoteKeepsItsTextExactlyAndSharesItsSpanWithAHighlight) {
  // A note on verses across a chapter's end, its text with every character the line escapes:
  // a tab, line breaks (LF, CR LF), backslashes, a backslash before "n" and "t", one at the end.
  TMark note;
  note.Reference = "Jn 3:36-4:2";
  note.Span = {{26170, 0}, {26175, 11}};
  note.Kind = std::string(kMarkNote);
  note.Colour = 0;
  note.Words = "He that believeth ... but his disciples";
  // Backslashes have to be escaped along with the breaks: left single, the start of "\notes" would
  // read back as a line break, and the last backslash would be an escape with nothing after it.
  note.Text = "col 1\tcol 2\nline two\r\nC:\\notes\\tab \\\\ end\\";
  TMark highlight = note;
  highlight.Kind = std::string(kMarkHighlight);
  highlight.Colour = 3;
  highlight.Text.clear();

  TMarksFile file(Path());
  file.Load();
  file.Set(note);
  file.Set(highlight);
  EXPECT_EQ(file.Save(), "");
  const std::string text = ReadAll(Path());
  // Each mark stays on one line of six fields.
  EXPECT_NE(text.find("\nJn 3:36-4:2\t26170.0-26175.11\tnote\t0\tHe that believeth ... but his "
                      "disciples\tcol 1\\tcol 2\\nline two\\r\\nC:\\\\notes\\\\tab \\\\\\\\ "
                      "end\\\\\n"),
            std::string::npos)
      << text;

  TMarksFile again(Path());
  EXPECT_EQ(again.Load(), "");
  ASSERT_EQ(again.Marks().size(), 2u);  // same span, two kinds: two marks
  // The whole mark is compared, so CR LF must come back as CR LF and not as a plain LF.
  EXPECT_EQ(again.Marks().at(MarkKey(note)), note);
  EXPECT_EQ(again.Marks().at(MarkKey(highlight)), highlight);
}

TEST_F(MarksFileTest, ABadLineIsReportedAndKeptAndTheRestLoads) {
  std::filesystem::create_directories(dir_.Path("data/vellumark"));
  // Six fields, but "somewhere" is no span, so this line alone is refused.
  const std::string badLine = "Jn 3:16\tsomewhere\thighlight\t2\tso loved\t";
  std::ofstream(Path(), std::ios::binary)
      << "vellumark-reader marks 1\n# a comment\n"
      << "Jn 3:16\t4242.3-4242.6\thighlight\t2\tso loved the world\t\n"
      << badLine << "\n"
      << "Gen 1:1\t1.0-1.2\thighlight\t1\tIn the beginning\t\n";
  TMarksFile file(Path());
  const std::string report = file.Load();
  // The count takes in the header and the comment line, so the number matches what a text editor
  // shows.
  EXPECT_NE(report.find("line 4: not a mark"), std::string::npos) << report;
  EXPECT_EQ(file.Marks().size(), 2u);
  // The comment line is passed over and isn't counted as bad.
  EXPECT_EQ(file.BadLines(), std::vector<std::string>{badLine});

  // A change writes the marks and the bad line as it was.
  file.Set(Highlight(5000, 1, 5000, 1, 3, "world"));
  // Saving rewrites the file from the loaded marks, so a bad line that wasn't carried along would
  // be lost with the first change.
  file.Save();
  const std::string text = ReadAll(Path());
  EXPECT_NE(text.find("\n" + badLine + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("5000.1-5000.1\thighlight\t3"), std::string::npos) << text;
  EXPECT_NE(text.find("1.0-1.2"), std::string::npos) << text;
}

TEST_F(MarksFileTest, ANewerVersionIsRefusedAndNeverWritten) {
  std::filesystem::create_directories(dir_.Path("data/vellumark"));
  // The mark has a seventh field, an unknown kind and a colour out of range. The version in the
  // header decides before any of that: the file is refused whole, not reported line by line.
  const std::string newer =
      "vellumark-reader marks 2\nJn 3:16\t4242.3-4242.6\tunderline\t9\tso loved\t\tmore\n";
  std::ofstream(Path(), std::ios::binary) << newer;
  TMarksFile file(Path());
  const std::string report = file.Load();
  EXPECT_NE(report.find("newer version"), std::string::npos) << report;
  EXPECT_TRUE(file.ReadOnly());
  EXPECT_TRUE(file.Marks().empty());
  // Set may still be called on a read-only file; what counts is that the Save after it leaves the
  // bytes on disk alone.
  file.Set(Highlight(4242, 3, 4242, 6, 2, "so loved the world"));
  file.Save();
  EXPECT_EQ(ReadAll(Path()), newer);
  EXPECT_EQ(ParseMarksFile(newer).Status, msNewer);
}

TEST_F(MarksFileTest, AFileOfAnotherKindIsKeptAsideAndANewOneStarted) {
  std::filesystem::create_directories(dir_.Path("data/vellumark"));
  // The header names another kind of file, so unlike a newer version it doesn't make the marks
  // read-only: the file is moved out of the way and its path is free again.
  std::ofstream(Path(), std::ios::binary) << "vellumark-reader bookmarks 1\nb1\t0\tJn 3:16\n";
  TMarksFile file(Path());
  const std::string report = file.Load();
  EXPECT_NE(report.find("was kept as"), std::string::npos) << report;
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("data/vellumark")))
    if (entry.path().filename().string().find(".marks.damaged-") != std::string::npos) {
      ++aside;
      // The copy set aside must hold the old bytes unchanged, and there must be just one.
      EXPECT_EQ(ReadAll(entry.path().string()), "vellumark-reader bookmarks 1\nb1\t0\tJn 3:16\n");
    }
  EXPECT_EQ(aside, 1);
  file.Set(Highlight(1, 0, 1, 0, 1, "In"));
  EXPECT_EQ(file.Save(), "");
  EXPECT_TRUE(ReadAll(Path()).starts_with("vellumark-reader marks 1\n"));
}

TEST_F(MarksFileTest, TwoWritersMergeMarkByMark) {
  // Both load before either saves, so each starts with an empty list and knows nothing of the
  // other's mark.
  TMarksFile window(Path()), tool(Path());
  window.Load();
  tool.Load();
  window.Set(Highlight(10, 0, 10, 4, 1, "a b c d e"));
  window.Save();
  tool.Set(Highlight(20, 0, 20, 1, 2, "f g"));
  tool.Save();
  // Saving took in the window's mark from the file; writing only its own list would have wiped out
  // 10.0-10.4.
  EXPECT_EQ(tool.Marks().size(), 2u);
  window.Erase(MarkKey(Highlight(10, 0, 10, 4, 1, "")));
  // The erased mark is still in the file at this point. The merge must drop it and not bring it
  // back, and must also keep the tool's mark, which the window hadn't seen when it last saved.
  window.Save();
  TMarksFile reader(Path());
  reader.Load();
  ASSERT_EQ(reader.Marks().size(), 1u);
  EXPECT_EQ(reader.Marks().begin()->second.Words, "f g");
}

}  // namespace
}  // namespace vm
