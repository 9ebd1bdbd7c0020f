// Writer-built book sets for tests: small volumes written into a temporary folder, with the
// library records and the set that join them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/library/LibraryBooks.h"
#include "app/library/LibrarySets.h"
#include "compiler/BookWriter.h"
#include "support/TempDir.h"
#include "support/SearchBible.h"

namespace vm::test {

constexpr TVerseRef SetRef(int book, int chapter, int verse) {
  return (TVerseRef(book) << 16) | (TVerseRef(chapter) << 8) | TVerseRef(verse);
}

// An Old Testament volume (book 9-1). Block 0 is its head block.
//   page 1: 1 Gen 1:1, 2 Gen 1:2        page 2: 3 Gen 2:1, 4 Gen 2:2
// Five positions (0-4). Contents: Genesis, Chapter 1, Chapter 2 in group "Law". Strong's H1 at 1.
// Name Adam 2. No dates.
inline TBookWriter OldTestamentVolume() {
  TBookWriter w;
  w.BookID = {9, 1};
  w.AddHeadBlock("<html><head>", "", "<body");
  w.AddPage({{1, "In the beginning."}, {2, "Formless."}});
  w.AddPage({{3, "Finished."}, {4, "Rested."}});
  w.AddVerse(SetRef(1, 1, 1), 1);
  w.AddVerse(SetRef(1, 1, 2), 2);
  w.AddVerse(SetRef(1, 2, 1), 3);
  w.AddVerse(SetRef(1, 2, 2), 4);
  w.AddStrongs("H1", 1);
  w.Names = {{"Adam", 2}};
  w.Toc.Items = {{1, 65535, 1, 0, "Genesis", ""},
                 {1, 0, 2, 1, "Chapter 1", ""},
                 {3, 0, 2, 1, "Chapter 2", ""}};
  w.Toc.Groups = {{"Law", 0, 2}};
  return w;
}

// A New Testament volume (book 9-2). Block 0 and block 3 are head blocks.
//   page 1: 1 Matt 1:1, 2 Matt 1:2     page 2: 3 Matt 2:1     page 4: 4 Rev 22:21
// Five positions. Contents: Matthew (group "Law", continuing volume 0's), Revelation (group
// "law", a group of its own). Strong's G2 at 2, H1 at 3. Name Mary 1. Days Jan 1 (reading at 1)
// and Feb 2 (at 3); a tour "Walk" with one stop.
inline TBookWriter NewTestamentVolume() {
  TBookWriter w;
  w.BookID = {9, 2};
  w.AddHeadBlock("<html><head>", "", "<body");
  w.AddPage({{1, "The genealogy."}, {2, "Abraham."}});
  w.AddPage({{3, "Wise men."}});
  w.AddHeadBlock("<html><head>", "", "<body class=\"rev\"");
  w.AddPage({{4, "Grace."}});
  w.AddVerse(SetRef(40, 1, 1), 1);
  w.AddVerse(SetRef(40, 1, 2), 2);
  w.AddVerse(SetRef(40, 2, 1), 3);
  w.AddVerse(SetRef(66, 22, 21), 4);
  w.AddStrongs("G2", 2);
  w.AddStrongs("H1", 3);
  w.Names = {{"Mary", 1}};
  w.Toc.Items = {{1, 65535, 1, 0, "Matthew", ""}, {4, 65535, 1, 0, "Revelation", ""}};
  w.Toc.Groups = {{"Law", 0, 0}, {"law", 1, 1}};
  w.Dates = {{1, 1, {{1, "New year"}}, 0}, {2, 2, {{3, "Candlemas"}}, 0}};
  w.DateGroups = true;
  w.Tours = {{0, "Walk", "A walk", {{{2, 65535, 1, 0, "Stop", ""}}, {}}}};
  return w;
}

// Volumes written as NAME.dat/.map in a temporary folder, listed as installed books, and the set
// that joins them in the order added.
struct TSmallSet {
  TempDir Dir;
  TLibraryBookList Books;
  TLibrarySet Set;

  TSmallSet() {
    Set.FileName = "small.set";
    Set.ShortName = "Small";
    Set.LongName = "Small Bible";
  }
  // Writes the volume and lists it in the library and the set; returns its package path.
  std::string Add(const TBookWriter& writer, const std::string& name) {
    const std::string path = Dir.Path(name + ".hbp");
    writer.Write(path);
    auto book = std::make_unique<TLibraryBook>();
    book->BookID = writer.BookID;
    book->FileName = path;
    Books.Add(std::move(book));
    Set.Books.push_back(writer.BookID);
    return path;
  }
};

// The search Bible (support/SearchBible.h) as a set of two volumes with their word indexes, for
// comparing a set with the same text as one book:
//   "SearchGen" (book 5-10): Genesis, the book's pages 1-2, positions 1-6 (the book's 1-6)
//   "SearchJohn" (book 5-11): John and 1 John, the book's page 3, positions 1-3; globally 8-10
//                (the book's 7-9), its page 1 globally page 4 (the book's 3)
inline void AddSearchBibleVolumes(TSmallSet& set) {
  set.Add(SearchBibleWriter(1, 2, {5, 10}), "SearchGen");
  set.Add(SearchBibleWriter(3, 3, {5, 11}), "SearchJohn");
}

}  // namespace vm::test
