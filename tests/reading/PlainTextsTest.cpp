// Unit HTML as plain pieces, and the lines the plain writer lays out from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "common/reading/PlainTexts.h"

namespace vm {
namespace {

// The pieces as one line of text: [H:heading] [V:n] [P] [L] [N:note] [X:ref], red text in {}.
std::string Show(std::string_view html, bool utf8 = true, TPlainReadOptions options = {}) {
  TPlainPieceReader reader(options);
  std::string out;
  for (const TPlainPiece& p : reader.Read(html, utf8)) {
    switch (p.Kind) {
      case ppText:
        out += p.Red ? "{" + p.Text + "}" : p.Text;
        break;
      case ppHeading:
        out += "[H:" + p.Text + "]";
        break;
      case ppVerse:
        out += "[V:" + p.Text + "]";
        break;
      case ppParagraph:
        out += "[P]";
        break;
      case ppLine:
        out += "[L]";
        break;
      case ppNote:
        out += "[N:" + p.Text + "]";
        break;
      case ppCrossRef:
        out += "[X:" + p.Text + "]";
        break;
    }
  }
  return out;
}

TEST(PlainPieces, MarkupBecomesTextMarksAndHeadings) {
  struct Case {
    const char* html;
    const char* pieces;
  } cases[] = {
      {"<span class=\"vb\"></span><span class=\"versenum\" data-n=\"16\"></span>For God",
       "[V:16]For God"},
      // Strong's numbers, note and cross-reference markers are left out.
      {"loved<span class=\"esstrongs\"> &lt;G25&gt;</span> the world", "loved the world"},
      {"left.<a class=\"fn\" title=\"Some add: &#8220;Two&#8221;\">*</a> Then",
       "left.[N:Some add: \xE2\x80\x9CTwo\xE2\x80\x9D] Then"},
      {"it.</span> <span class=\"xref\"><a href=\"verse.asp?ref=Isaiah+57:15\">&#8224;</a>"
       "<a href=\"verse.asp?ref=Isa%2066:2\">&#8224;</a></span> Next",
       "it. [X:Isaiah 57:15][X:Isa 66:2] Next"},
      // The words of Jesus, with markup inside them.
      {"said, <span class=\"JesusWords\">Verily<span class=\"esstrongs\"> &lt;G281&gt;</span>, "
       "<span class=\"added\">I</span> say</span>.",
       "said, {Verily, I say}."},
      {"<div class=\"heading psalm\">A Psalm<span class=\"esstrongs\"> &lt;H4210&gt;</span> of "
       "David.</div> <span class=\"pb\"></span> <span class=\"line\"></span>LORD",
       "[H:A Psalm of David.] [P] [L]LORD"},
      {"<h3 class=\"chapter\">Chapter 3</h3>\r\n", "[H:Chapter 3] "},
      {"a&amp;b &lt;c&gt;  \r\n  d<br>e", "a&b <c> d[L]e"},
      {"caf\xE9", "caf\xC3\xA9"},  // a Windows-1252 book (below)
      {"unclosed <span class=\"JesusWords\">words", "unclosed {words}"},
      // Blank runs collapse across Strong's numbers and wherever they fall in a long text.
      {"In the beginning<span class=\"esstrongs\"> &lt;H7225&gt;</span>  God<span "
       "class=\"esstrongs\"> &lt;H430&gt;</span> \t created the heaven and the earth, and "
       "all  the\r\nhost of them.",
       "In the beginning God created the heaven and the earth, and all the host of them."},
      {"word <span class=\"esstrongs\"> &lt;H1&gt;</span> next and a control\x01byte in a "
       "long run  &amp;  an entity",
       "word next and a control\x01byte in a long run & an entity"},
      {"<a class=\"fn\" title=\"n\">*", "[N:n]"},
  };
  for (const Case& c : cases) {
    bool utf8 = std::string_view(c.html) != "caf\xE9";
    EXPECT_EQ(Show(c.html, utf8), c.pieces) << c.html;
  }
}

// What `search` lists: a cross-reference's marker kept where it stands, and Strong's numbers
// written as text left out as the reader's excerpts leave them out (with the character before
// them), while a number in its span, a note and anything that is no Strong's number stay as
// they are without the options.
TEST(PlainPieces, TheListingKeepsMarkersAndDropsStrongsNumbersWrittenAsText) {
  const TPlainReadOptions listing{.CrossRefMarkers = true, .DropStrongsText = true};
  struct Case {
    const char* html;
    const char* plain;   // without options
    const char* listed;  // with the listing's options
  } cases[] = {
      {"Seed<span class=\"xref\"><a href=\"verse.asp?ref=Mark+4:3\">&#8224;</a></span> on",
       "Seed[X:Mark 4:3] on", "Seed[X:Mark 4:3]\u2020 on"},
      {"it. <span class=\"xref\"><a href=\"verse.asp?ref=Isaiah+57:15\">&#8224;</a>"
       "<a href=\"verse.asp?ref=Isa%2066:2\">&#8224;</a></span> Next",
       "it. [X:Isaiah 57:15][X:Isa 66:2] Next",
       "it. [X:Isaiah 57:15]\u2020[X:Isa 66:2]\u2020 Next"},
      // A marker in a heading is the heading's; a Strong's number in a marker stays out.
      {"<h3>Title<span class=\"xref\"><a href=\"verse.asp?ref=Ps+3:1\">+</a></span></h3>x",
       "[H:Title]x", "[H:Title+]x"},
      {"a<span class=\"xref\"><a href=\"verse.asp?ref=Ps+3:1\">+<span "
       "class=\"esstrongs\">&lt;H1&gt;</span></a></span>b",
       "a[X:Ps 3:1]b", "a[X:Ps 3:1]+b"},
      {"left.<a class=\"fn\" title=\"n\">*</a> Then", "left.[N:n] Then", "left.[N:n] Then"},
      // The three written forms of a number, each with the character before it.
      {"God &lt;H430&gt; created", "God <H430> created", "God created"},
      {"God,(h430a) said [G26]", "God,(h430a) said [G26]", "God said"},
      {"<div class=\"heading\">Psalm &lt;H4210&gt;</div>x", "[H:Psalm <H4210>]x", "[H:Psalm]x"},
      {"loved<span class=\"esstrongs\"> &lt;G25&gt;</span> the world", "loved the world",
       "loved the world"},
      // Not a number as the excerpts read one: kept.
      {"(Hebrew 4) &lt;Hx&gt; [G] &#60;H1&#62;", "(Hebrew 4) <Hx> [G] <H1>",
       "(Hebrew 4) <Hx> [G] <H1>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(c.html), c.plain) << c.html;
    EXPECT_EQ(Show(c.html, true, listing), c.listed) << c.html;
  }
  // An 8-bit unit, and a unit read up to the next anchor: its length is the unit's own.
  EXPECT_EQ(Show("caf\xE9 &lt;H1&gt; au lait", false, listing), "caf\xC3\xA9 au lait");
  TPlainPieceReader reader(listing);
  const std::string unit = "Let (H1) seed<a name=\"essm\" id=\"es2\"></a>grow";
  std::size_t length = 0;
  std::span<const TPlainPiece> pieces = reader.ReadUntil(unit, "<a name=\"essm\" id=\"es", length);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].Text, "Let seed");
  EXPECT_EQ(length, unit.find("<a name"));
}

// Reading a unit up to the next anchor gives what reading the unit cut there gives, wherever
// the anchor stands (also inside a tag or a Strong's number) and wherever runs of text meet the
// 16-byte steps of the text loop: units made of random fragments, with a fixed seed.
TEST(PlainPieces, ReadingUntilTheNextAnchorIsReadingTheUnitCutThere) {
  const std::string_view anchor = "<a name=\"essm\" id=\"es";
  const char* fragments[] = {
      "In the beginning God created",
      " the",
      "  ",
      " \t ",
      "\r\n",
      ",",
      "&amp;",
      "&#8220;",
      "\x01",
      "<span class=\"esstrongs\"> &lt;H7225&gt;</span>",
      "<span class=\"esstrongs\"> &lt;H1&gt;<a name=\"essm\" id=\"es7\"></a></span>",
      "<span class=\"vb\"></span>",
      "<span class=\"vb\"><a name=\"essm\" id=\"es8\"></a></span>",
      "<span class=\"versenum\" data-n=\"3\"></span>",
      "<span class=\"JesusWords\">",
      "</span>",
      "<span class=\"added\">",
      "<div class=\"heading\">",
      "</div>",
      "<br>",
      "<span class=\"pb\"></span>",
      "<a class=\"fn\" title=\"a note\">*</a>",
      "<a name=\"essm\" id=\"es5\"></a>",
      "<span title=\"x<a name=\"essm\" id=\"es9\"> y\">",
  };
  std::uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  TPlainPieceReader whole, cut;
  for (int round = 0; round < 3000; ++round) {
    std::string html;
    for (std::uint32_t n = next() % 24; n-- > 0;) html += fragments[next() % std::size(fragments)];
    const std::size_t bound = std::min(html.find(anchor), html.size());
    std::size_t length = 0;
    std::span<const TPlainPiece> read = whole.ReadUntil(html, anchor, length);
    std::vector<TPlainPiece> got(read.begin(), read.end());
    std::span<const TPlainPiece> want = cut.Read(std::string_view(html).substr(0, bound), true);
    ASSERT_EQ(length, bound) << html;
    ASSERT_EQ(got.size(), want.size()) << html;
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].Kind, want[k].Kind) << html;
      EXPECT_EQ(got[k].Text, want[k].Text) << html;
      EXPECT_EQ(got[k].Red, want[k].Red) << html;
    }
  }
}

std::string Lay(TPlainLayout layout, const std::vector<std::pair<int, std::string>>& verses) {
  std::string out;
  TPlainWriter writer(layout, out);
  writer.Heading("Psalms");
  writer.Heading("Psalm 3");
  for (const auto& [number, html] : verses) {
    std::vector<TPlainPiece> pieces;
    AppendPlainPieces(html, true, pieces);
    writer.Verse(number, pieces);
  }
  writer.Finish();
  return out;
}

TEST(PlainWriter, VersesParagraphsWrappingColourAndNotes) {
  const std::vector<std::pair<int, std::string>> verses = {
      {1,
       "<div class=\"heading\">A Psalm.</div><span class=\"pb\"></span><span "
       "class=\"versenum\" data-n=\"1\"></span>LORD, how are they increased!"},
      {2,
       "<span class=\"line\"></span><span class=\"versenum\" data-n=\"2\"></span>Many "
       "<span class=\"JesusWords\">say</span> of my soul.<a class=\"fn\" title=\"Or: life\">*</a>"},
      {3, "<span class=\"pb\"></span><span class=\"versenum\" data-n=\"3\"></span>But thou."},
      {4, "<span class=\"versenum\" data-n=\"4\"></span><a class=\"fn\" title=\"omitted\">*</a>"},
  };
  EXPECT_EQ(Lay({}, verses),
            "Psalms\n\nPsalm 3\nA Psalm.\n1 LORD, how are they increased!\n2 Many say of my "
            "soul.\n3 But thou.\n4\n");
  EXPECT_EQ(Lay({.Paragraphs = true}, verses),
            "Psalms\n\nPsalm 3\nA Psalm.\n1 LORD, how are they increased!\n2 Many say of my "
            "soul.\n\n3 But thou. 4\n");
  EXPECT_EQ(Lay({.Width = 16, .Color = true, .Notes = true}, {verses[1]}),
            "Psalms\n\nPsalm 3\n2 Many \x1b[31msay\x1b[0m of my\n  soul.\n  * Or: life\n");
}

}  // namespace
}  // namespace vm
