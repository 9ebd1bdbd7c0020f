// Writer-built books for the reading tests.
#pragma once

#include <memory>
#include <string>

#include "TempDir.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleUtils.h"
#include "compiler/BookWriter.h"

namespace vm::test {

constexpr TVerseRef Ref(int book, int chapter, int verse) {
  return (TVerseRef(book) << 16) | (TVerseRef(chapter) << 8) | TVerseRef(verse);
}

// Writes the book as NAME.dat/NAME.map in dir and opens it through a private file manager.
struct TOpenBook {
  std::shared_ptr<TFileManager> Manager = std::make_shared<TFileManager>();
  std::shared_ptr<TBookReader> Reader = std::make_shared<TBookReader>();
  std::string FileName;

  TOpenBook(const TBookWriter& writer, const TempDir& dir, const std::string& name = "Book",
            TBookID id = {0, 0}) {
    FileName = dir.Path(name + ".hbp");
    writer.Write(FileName);
    Reader->Open(FileName, std::make_shared<TFileOpener>(Manager), id);
  }
  TBookReader* operator->() const { return Reader.get(); }
};

// A small Bible. Block 0 and block 3 are head blocks.
//   page 1: 1 Gen 1:1, 2 Gen 1:2, 3 Gen 1:4           (Gen 1:3 missing)
//   page 2: 4 Gen 2:2, 5 Gen 2:3, 6 Exod 1:1, 7 Exod 1:2  (Gen 2:1 missing)
//   page 4: 8 Rev 22:20, 9 Rev 22:21, 10 (no location of its own)
// Strong's: H430 at 1 and 3, G25 at 2, G3056 at 6, G3056a at 8, G3056b at 9.
// Names: Aaron 1, Abraham 5, Adam 2, ADAM 3, moses 7.
inline TBookWriter SmallBible(bool compressed = true) {
  TBookWriter w;
  w.Compressed = compressed;
  w.BookID = {7, 42};
  w.AddHeadBlock("<html><head>", "<link rel=\"stylesheet\" href=\"bible.css\">", "<body");
  w.AddPage({{1, "In the beginning."}, {2, "Without form."}, {3, "Light was good."}});
  w.AddPage({{4, "Rested."}, {5, "Blessed."}, {6, "Names."}, {7, "Seventy."}});
  w.AddHeadBlock("<html><head>", "", "<body class=\"rev\"");
  w.AddPage({{8, "Surely I come."}, {9, "Grace."}, {10, "Amen."}});
  TVerseRef verses[] = {Ref(1, 1, 1), Ref(1, 1, 2), Ref(1, 1, 4),    Ref(1, 2, 2),   Ref(1, 2, 3),
                        Ref(2, 1, 1), Ref(2, 1, 2), Ref(66, 22, 20), Ref(66, 22, 21)};
  for (int i = 0; i < 9; ++i) w.AddVerse(verses[i], i + 1);
  w.AddStrongs("H430", 1);
  w.AddStrongs("G25", 2);
  w.AddStrongs("H430", 3);
  w.AddStrongs("G3056", 6);
  w.AddStrongs("G3056b", 9);
  w.AddStrongs("G3056a", 8);
  w.Names = {{"moses", 7}, {"Abraham", 5}, {"Adam", 2}, {"ADAM", 3}, {"Aaron", 1}};
  w.Toc.Items = {{1, 65535, 0, 0, "Genesis", ""}, {6, 65535, 0, 0, "Exodus", ""}};
  return w;
}

// A date-indexed book on the small Bible's pages: contents (firstTitle, "February"), the tour
// "Walk" with one stop, topics Moses 4 and Abraham 1 (section 9), days Jan 15 (readings at 1 and
// 2) and Feb 1 (at 4), all in group 0.
inline TBookWriter DevotionalBook(const std::string& firstTitle) {
  TBookWriter w = test::SmallBible();
  w.BookType = btDateIndexed;
  w.Verses.clear();
  w.Locations.clear();
  w.Toc.Items = {{1, 65535, 1, 0, firstTitle, ""}, {4, 65535, 1, 0, "February", ""}};
  w.Tours = {{0, "Walk", "A walk", {{{2, 65535, 1, 0, "Stop one", ""}}, {}}}};
  w.Topics = {{"Moses", 4}, {"Abraham", 1}};
  w.Dates = {{1, 15, {{1, "Morning"}, {2, "Evening"}}, 0}, {2, 1, {{4, "Feb first"}}, 0}};
  w.DateGroups = true;  // books of 3.7.0.0 on have the group table
  return w;
}

}  // namespace vm::test
