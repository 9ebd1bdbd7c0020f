// The typed reading of a reference: text a person typed or chose (the entry box, the reference
// of a verse link or of a link pop-up, `vellumark ref`) rather than running prose. The parser
// guards prose against words that only look like book names ("song", "is", "the"); here the
// text is meant as a reference, so the book it begins with is read as a person writes it: in
// any letter case ("song 5", "is 53"), or as a full title ("The Revelation 1:1", "Acts of the
// Apostles 10:34", "The First Epistle of Paul to the Corinthians 13"). Text is Windows-1252.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/scripture/BibleRefs.h"

namespace vm {

// The book named by the words a typed text begins with, and where those words end.
struct TTypedBook {
  int Book = 0;           // 1-84; 0 when the text begins with no book's name or title
  std::size_t Begin = 0;  // the first byte of the name (after blanks and opening quotes)
  std::size_t End = 0;    // the byte after the name's last word
  friend bool operator==(const TTypedBook&, const TTypedBook&) = default;
};

// Reads the book at the start of typed text: its name or a prefix the parser accepts, in any
// letter case, or a full title; Book 0 when the leading words name none (then "3:16", ":5").
// TypedBookName("the revelation of st. john 1:1") is {66, 0, 26}.
TTypedBook TypedBookName(std::string_view text);

// The name of book (1-84) as the typed text is written for the parser: the first of its full
// name, abbreviation and short name that the parser reads back as that book ("" for none).
const std::string& TypedBookText(int book);

// The text with the book it begins with written as the book table spells it, so that the
// parser reads that book: TypedRefText("song 5") -> "Song of Songs 5"; other text unchanged.
std::string TypedRefText(std::string_view text);

// StrToVerseRef with the typed reading: TypedVerseRef("is 53", John 3:16) is Isaiah 53, and
// NullVerseRef when nothing is found.
TVerseRef TypedVerseRef(std::string_view text, TVerseRef defaultRef = NullVerseRef);

// FindBibleRefInText with the typed reading (a link pop-up's reference): the first reference
// in text (with versesOnly, the first with a verse) into range, (0, 0) when there is none.
bool FindTypedRefInText(std::string_view text, TVerseRef defaultRef, bool versesOnly,
                        TBibleRange& range);

}  // namespace vm
