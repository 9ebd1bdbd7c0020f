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

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/bookfiles/FileOpeners.h"
#include "common/reading/Readers.h"
#include "compiler/BookWriter.h"
#include "support/TempDir.h"

namespace vm::test {

// One verse of the search Bible: its reference, its text and the Strong's numbers recorded at it.
struct TSearchBibleVerse {
  TVerseRef Ref;
  const char* Html;
  std::vector<const char*> Strongs;
};

// The pages of the search Bible, verse by verse.
inline const std::vector<std::vector<TSearchBibleVerse>>& SearchBiblePages() {
  static const std::vector<std::vector<TSearchBibleVerse>> pages = {
      {{MakeVerseRef(1, 1, 1),
        "In the beginning God<span class=\"esstrongs\"> &lt;H430&gt;</span> created the "
        "heaven and the earth. ",
        {"H430"}},
       {MakeVerseRef(1, 1, 2), "And the earth was without form; and God moved. ", {}},
       {MakeVerseRef(1, 1, 3), "And God said, Let there be light. ", {"H430"}}},
      {{MakeVerseRef(1, 2, 1), "Thus the heavens were finished. ", {}},
       {MakeVerseRef(1, 2, 2), "He rested in the ", {}},
       {MakeVerseRef(1, 2, 3), "beginning of rest. ", {}}},
      {{MakeVerseRef(43, 1, 1), "In the beginning was the Word. ", {}},
       {MakeVerseRef(43, 3, 16),
        "For God so loved the world.<a class=\"fn\" title=\"Or, age\">*</a> ",
        {}},
       {MakeVerseRef(62, 4, 8), "God is love. Loving, lovely. ", {"G26"}}},
  };
  return pages;
}

// Pages firstPage..lastPage (1-3) of the search Bible as a book of its own with its word index,
// after a head block, its positions numbered from 1: the whole book by default, and its parts
// the volumes of a set (support/SmallSets.h). `headPart2` and `bodyTag` are the head block's
// style part and its body tag's start.
inline TBookWriter SearchBibleWriter(std::size_t firstPage = 1, std::size_t lastPage = 3,
                                     TBookID id = {5, 9}, const std::string& headPart2 = "",
                                     const std::string& bodyTag = "<body") {
  TBookWriter w;
  w.CompilerVersion = TCompilerVersion::Make(8, 0, 0, 0);
  w.BookID = id;
  w.WriteIndex = true;
  w.AddHeadBlock("<html><head>", headPart2, bodyTag);
  std::vector<const TSearchBibleVerse*> verses;
  for (std::size_t p = firstPage; p <= lastPage; ++p) {
    std::vector<std::pair<std::int32_t, std::string>> units;
    for (const TSearchBibleVerse& verse : SearchBiblePages()[p - 1]) {
      verses.push_back(&verse);
      units.emplace_back(static_cast<std::int32_t>(verses.size()), verse.Html);
    }
    w.AddPage(units);
  }
  for (std::size_t i = 0; i < verses.size(); ++i)
    w.AddVerse(verses[i]->Ref, static_cast<std::int32_t>(i + 1));
  for (std::size_t i = 0; i < verses.size(); ++i)
    for (const char* number : verses[i]->Strongs)
      w.AddStrongs(number, static_cast<std::int32_t>(i + 1));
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
