// A small Bible with its word index for the search tests, written into a temporary folder.
//
//   page 1 (Genesis 1):  1 Gen 1:1  "In the beginning God <H430> created the heaven and the earth."
//                        2 Gen 1:2  "And the earth was without form; and God moved."
//                        3 Gen 1:3  "And God said, Let there be light."   (H430 record, no number
//                                                                         in the text)
//   page 2 (Genesis 2):  4 Gen 2:1  "Thus the heavens were finished."
//                        5 Gen 2:2  "He rested in the"
//                        6 Gen 2:3  "beginning of rest."
//   page 3 (John):       7 John 1:1 "In the beginning was the Word."
//                        8 John 3:16 "For God so loved the world."  (a note marker after "world")
//                        9 1 John 4:8 "God is love. Loving, lovely."
#pragma once

#include <memory>
#include <string>

#include "common/reading/FileOpeners.h"
#include "common/reading/Readers.h"
#include "compiler/BookWriter.h"
#include "reading/TempDir.h"

namespace vm::test {

inline TBookWriter SearchBibleWriter() {
  TBookWriter w;
  w.CompilerVersion = TCompilerVersion::Make(8, 0, 0, 0);
  w.BookID = {5, 9};
  w.WriteIndex = true;
  w.AddHeadBlock("<html><head>", "", "<body");
  w.AddPage({{1,
              "In the beginning God<span class=\"esstrongs\"> &lt;H430&gt;</span> created the "
              "heaven and the earth. "},
             {2, "And the earth was without form; and God moved. "},
             {3, "And God said, Let there be light. "}});
  w.AddPage({{4, "Thus the heavens were finished. "},
             {5, "He rested in the "},
             {6, "beginning of rest. "}});
  w.AddPage({{7, "In the beginning was the Word. "},
             {8, "For God so loved the world.<a class=\"fn\" title=\"Or, age\">*</a> "},
             {9, "God is love. Loving, lovely. "}});
  const TVerseRef verses[] = {
      MakeVerseRef(1, 1, 1),  MakeVerseRef(1, 1, 2),   MakeVerseRef(1, 1, 3),
      MakeVerseRef(1, 2, 1),  MakeVerseRef(1, 2, 2),   MakeVerseRef(1, 2, 3),
      MakeVerseRef(43, 1, 1), MakeVerseRef(43, 3, 16), MakeVerseRef(62, 4, 8)};
  for (int i = 0; i < 9; ++i) w.AddVerse(verses[i], i + 1);
  w.AddStrongs("H430", 1);
  w.AddStrongs("H430", 3);
  w.AddStrongs("G26", 9);
  return w;
}

// The book written as Search.hbp (with .dat, .map and .idx) and opened.
struct TSearchBible {
  TempDir Dir;
  std::shared_ptr<TFileManager> Manager = std::make_shared<TFileManager>();
  std::shared_ptr<IFileOpener> Opener = std::make_shared<TFileOpener>(Manager);
  std::shared_ptr<TBookReader> Reader = std::make_shared<TBookReader>();
  std::string FileName;

  explicit TSearchBible(const TBookWriter& writer = SearchBibleWriter()) {
    FileName = Dir.Path("Search.hbp");
    writer.Write(FileName);
    Reader->Open(FileName, Opener, {0, 0});
  }
};

}  // namespace vm::test
