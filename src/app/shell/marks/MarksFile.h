// The marks of one book (highlights in colour, notes) in a plain text file the user owns:
// $XDG_DATA_HOME/vellumark/ID-SHORTNAME.marks (docs/user-data.md), one mark a line:
//
//   vellumark-reader marks 1
//   # book	1-1	KJV	2026-12-01 10:00:00
//   Jn 3:16	4242.3-4242.6	highlight	2		so loved the world
//
// REFERENCE, SPAN (position.word-position.word: the book's own addressing of the first and the
// last marked word), KIND ("highlight" or "note"), COLOUR (1-5, 0 for none), WORDS (the marked
// words as the word index reads them, one blank between) and TEXT (a note's text). Tab, line break
// and backslash inside a field are escaped as in every user file. A mark is the same mark when its
// kind and span are: two writers merge by that.
//
// Read leniently: a line that is not a mark is reported and kept (written back as it was), the
// rest loads. A file of a newer version is refused: nothing loads and it is never written.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

inline constexpr std::string_view kMarksFileKind = "marks";
inline constexpr int kMarksFileVersion = 1;
inline constexpr std::string_view kMarkHighlight = "highlight";
inline constexpr std::string_view kMarkNote = "note";
// Colours 1..kMarkColours; 0 is no colour.
inline constexpr int kMarkColours = 5;

// One word of the book: its unit's position and its number inside the unit.
struct TWordAddress {
  std::int32_t Position = 0;
  std::int32_t Word = 0;
  friend auto operator<=>(const TWordAddress&, const TWordAddress&) = default;
};

// The first and the last word of a mark (Last >= First).
struct TWordSpan {
  TWordAddress First, Last;
  friend auto operator<=>(const TWordSpan&, const TWordSpan&) = default;
};

// "4242.3-4242.6".
std::string FormatWordSpan(const TWordSpan& span);
// Reads FormatWordSpan's form; false for anything else (a last word before the first included).
bool ParseWordSpan(std::string_view text, TWordSpan& span);

struct TMark {
  std::string Reference;  // the verses, short book names ("Jn 3:16-17")
  TWordSpan Span;
  std::string Kind = std::string(kMarkHighlight);
  int Colour = 1;
  std::string Words;  // the marked words
  std::string Text;   // a note's text
  friend bool operator==(const TMark&, const TMark&) = default;
};

// The identity two writers merge by: kind and span ("highlight 4242.3-4242.6").
std::string MarkKey(const TMark& mark);
// One line of the file, without its line break.
std::string FormatMarkLine(const TMark& mark);
// Reads one line; false when it is not a mark (fields missing or extra, a bad span, an unknown
// kind, a colour outside 0..kMarkColours, a broken escape).
bool ParseMarkLine(std::string_view line, TMark& mark);

// The book a file's marks were made in: its id ("1-1"), short name and date (of the edition, as
// the library knows it); empty when not known.
struct TMarkedBook {
  std::string Id, ShortName, Date;
  friend bool operator==(const TMarkedBook&, const TMarkedBook&) = default;
};

// The date the file marks note of a book: the modification time of its package file, UTC
// ("2026-12-01T10:00:00Z"); "" when the file cannot be read.
std::string PackageDate(const std::string& packagePath);

enum TMarksStatus {
  msMissing,     // no file
  msOk,          // read (bad lines may be among it)
  msNotMarks,    // not a marks file (another first line)
  msNewer,       // a newer program's file: refused
  msUnreadable,  // not a regular file, no permission
};

struct TMarksText {
  TMarksStatus Status = msMissing;
  int Version = 0;
  TMarkedBook Book;
  std::map<std::string, TMark> Marks;  // by MarkKey
  // Lines that are not marks, as they were, and what was said of each ("line 4: ...").
  std::vector<std::string> BadLines;
  std::vector<std::string> Problems;
};

// Reads the text of a marks file. Never raises. A mark written twice is one mark (the later line).
TMarksText ParseMarksFile(std::string_view text);
// The mark lines of `marks` in span order, each with its line break.
std::string FormatMarkLines(const std::map<std::string, TMark>& marks);
// The text of a marks file: the version line, the comment and book lines, the marks in span order,
// then the bad lines kept as they were.
std::string FormatMarksFile(const TMarkedBook& book, const std::map<std::string, TMark>& marks,
                            const std::vector<std::string>& badLines = {});

// How a file looked when it was read (modification time, size, inode): a window reads a marks
// file again only when its stamp changed. A missing file has the default stamp.
struct TFileStamp {
  std::int64_t Modified = 0, Size = -1;
  std::uint64_t Inode = 0;
  bool operator==(const TFileStamp&) const = default;
};
TFileStamp FileStampOf(const std::string& path);

// One book's marks file in memory and the changes made since it was read. Save locks the file,
// reads it again, applies this object's changes mark by mark, replaces it atomically (folder
// 0700, file 0600) and unlocks, so a window and the command line writing at once lose nothing.
class TMarksFile {
 public:
  explicit TMarksFile(std::string path);

  // Reads the file; returns a report for the user ("" when there is nothing to say): the bad
  // lines, a newer or unreadable file.
  std::string Load();
  // Writes the changes (nothing when there are none, never to a refused file); returns a report.
  std::string Save();

  const std::map<std::string, TMark>& Marks() const { return marks_; }
  const std::vector<std::string>& BadLines() const { return badLines_; }
  const TMarkedBook& Book() const { return book_; }
  // Adds a mark or replaces the one of the same kind and span.
  void Set(const TMark& mark);
  void Erase(const std::string& key);
  // The book the marks belong to (written with the next Save).
  void SetBook(const TMarkedBook& book);
  bool HasChanges() const { return !changes_.empty() || bookChanged_; }
  // A newer program's file or one that cannot be read: never written.
  bool ReadOnly() const { return readOnly_; }
  const std::string& Path() const { return path_; }

 private:
  // Reads the file into text; returns a report and sets readOnly_ when it must not be written.
  std::string ReadInto(TMarksText& text);

  std::string path_;
  TMarkedBook book_;
  bool bookChanged_ = false;
  std::map<std::string, TMark> marks_;
  std::vector<std::string> badLines_;
  std::map<std::string, std::optional<TMark>> changes_;
  bool readOnly_ = false;
};

}  // namespace vm
