#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/links/UrlUtils.h"
#include "common/bookfiles/ParseUtils.h"
#include "common/scripture/BibleRefs.h"
#include "compiler/CompilerTestSupport.h"
#include "compiler/IdxWriter.h"
#include "compiler/OsisImporter.h"

namespace vm {
namespace {

using test::Osis;
using ::testing::HasSubstr;
using ::testing::Not;

// Sets the encoding and leaves the other options at their defaults. "in.xml" is no file on disk
// here, just the name that messages put before line and column.
TOsisBible Import(const std::string& body, TOsisEncoding encoding = oeUtf8) {
  return ImportOsis(Osis(body), {encoding}, "in.xml");
}

// The result is a reference into bible. Where a test passes the temporary that Import returns, it
// must use the verse within the same statement.
const TOsisVerse& VerseOf(const TOsisBible& bible, TVerseRef ref) {
  for (const TOsisBook& b : bible.Books)
    for (const TOsisChapter& c : b.Chapters)
      for (const TOsisVerse& v : c.Verses)
        if (v.Ref == ref) return v;
  // Google Test reports the exception as a failure of the test, so a missing verse is named
  // instead of being read through a bad reference.
  throw std::runtime_error("no verse " + FormatVerseRef(ref));
}

// The words the word scanner numbers in a unit's text, Strong's numbers included as "<H430>".
std::vector<std::string> Words(const std::string& html) {
  std::vector<std::string> out;
  // These are the switches that RefusesAVerseOfTooManyWordsWhileReadingIt gives the importer, so
  // both count words alike.
  for (const TNumberedWord& w : NumberWords(html, MakeWordScanSwitches(true, false, true, true)))
    out.push_back(w.Word);
  return out;
}

// Identifiers are matched by exact case, so "gen" is as unknown as "Foo" and gives 0. Two
// identifiers may share a book: EpJer and LetJer are both 73.
TEST(OsisBookNumber, MapsTheIdentifiersOfAllEightyFourBooks) {
  struct Case {
    const char* id;
    int book;
  } cases[] = {{"Gen", 1},     {"Mal", 39},   {"Matt", 40},   {"Rev", 66},    {"Tob", 67},
               {"EsthGr", 69}, {"EpJer", 73}, {"LetJer", 73}, {"PrAzar", 74}, {"Bel", 76},
               {"AddPs", 81},  {"4Macc", 84}, {"gen", 0},     {"Foo", 0},     {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(OsisBookNumber(c.id), c.book) << c.id;
}

TEST(OsisImporter, WritesVerseNumbersStrongsAndTheWordsOfJesusWithoutAddingWords) {
  TOsisBible bible = Import(
      "<div type=\"book\" osisID=\"Matt\"><chapter osisID=\"Matt.5\">"
      "<verse osisID=\"Matt.5.3\"><w lemma=\"strong:G3107 strong:G1510\">Blessed</w> "
      "<q marker=\"\" who=\"Jesus\">are the <w lemma=\"strong:G4434\">poor</w></q>.</verse>"
      "</chapter></div>");
  ASSERT_EQ(bible.VerseCount, 1u);
  const TOsisVerse& v = VerseOf(bible, MakeVerseRef(40, 5, 3));
  // The number stands in an attribute of an empty span, not in text, which is why the word scanner
  // does not count it.
  EXPECT_THAT(v.Html, HasSubstr("<span class=\"versenum\" data-n=\"3\"></span>Blessed"));
  // One w element with two lemmas gives two spans after its word, in the order of the attribute.
  // The angle brackets are escaped, yet Words reads them back as "<G3107>".
  EXPECT_THAT(v.Html, HasSubstr("Blessed<span class=\"esstrongs\"> &lt;G3107&gt;</span>"
                                "<span class=\"esstrongs\"> &lt;G1510&gt;</span>"));
  EXPECT_THAT(v.Html, HasSubstr("<span class=\"JesusWords\">are the poor"));
  // The list runs in reading order through the whole verse, numbers inside the words of Jesus
  // included.
  EXPECT_EQ(v.Strongs, (std::vector<std::string>{"G3107", "G1510", "G4434"}));
  // The verse number is no word: "Blessed" is word 0, its numbers carry word 0.
  EXPECT_EQ(Words(v.Html), (std::vector<std::string>{"Blessed", "<G3107>", "<G1510>", "are", "the",
                                                     "poor", "<G4434>"}));
  EXPECT_TRUE(bible.HasRedWords);
  EXPECT_TRUE(bible.HasStrongs);
}

TEST(OsisImporter, StrongsNumbersLoseLeadingZerosAndOtherLemmasAreIgnored) {
  TOsisBible bible = Import(
      "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.1\">"
      "<w lemma=\"strong:H0430 lemma.TR:theos strong:H0\">God</w></verse></chapter></div>");
  // H0430 loses its leading zero, while H0 keeps its single digit instead of becoming a bare "H".
  // The lemma.TR entry adds nothing.
  EXPECT_EQ(VerseOf(bible, MakeVerseRef(1, 1, 1)).Strongs,
            (std::vector<std::string>{"H430", "H0"}));
  EXPECT_FALSE(bible.HasRedWords);
}

TEST(OsisImporter, HeadingsAndParagraphMarksComeBeforeTheVerseNumber) {
  TOsisBible bible = Import(
      "<div type=\"book\" osisID=\"Ps\"><chapter osisID=\"Ps.3\">"
      "<verse osisID=\"Ps.3.1\"><div type=\"x-milestone\" subType=\"x-preverse\" sID=\"p1\"/>"
      "<title type=\"psalm\" canonical=\"true\">A <w>Psalm</w> <w>of</w> David.</title> "
      "<lg sID=\"a\"/>"
      "<l level=\"1\" sID=\"b\"/><div type=\"x-milestone\" subType=\"x-preverse\" eID=\"p1\"/>"
      "LORD, how are they increased!<l eID=\"b\"/><l level=\"2\" sID=\"c\"/>many"
      "<l eID=\"c\"/></verse>"
      "<verse osisID=\"Ps.3.2\"><div sID=\"d\" type=\"x-p\"/>Many there be</verse>"
      "<title>Selah</title><verse osisID=\"Ps.3.3\">But thou</verse></chapter></div>");
  const std::string& v1 = VerseOf(bible, MakeVerseRef(19, 3, 1)).Html;
  // The title stands inside the verse element, yet must come out before the number. A heading that
  // is missing fails here too, as find then gives npos, the largest value.
  EXPECT_LT(v1.find("<div class=\"heading psalm\">A Psalm of David.</div>"), v1.find("versenum"));
  EXPECT_LT(v1.find("<span class=\"line\">"), v1.find("versenum"));
  // A line of level 2 adds an indent span after the line span. This line starts in the middle of
  // the verse, so it stays where it was read, after the number.
  EXPECT_THAT(v1, HasSubstr("<span class=\"line\"></span><span class=\"indent\"></span>many"));
  const std::string& v2 = VerseOf(bible, MakeVerseRef(19, 3, 2)).Html;
  // The x-p milestone is read inside the verse but written before its number: first the paragraph
  // mark, then the vb span, then the number.
  EXPECT_THAT(v2, HasSubstr("<span class=\"pb\"></span><span class=\"vb\"></span><span "
                            "class=\"versenum\" data-n=\"2\"></span>Many there be"));
  // A heading between verses opens the next verse, before its number.
  EXPECT_THAT(VerseOf(bible, MakeVerseRef(19, 3, 3)).Html,
              HasSubstr("<div class=\"heading\">Selah</div><span class=\"vb\"></span>"));
}

TEST(OsisImporter, NotesStayOutOfTheTextAndCrossReferencesBecomeVerseLinks) {
  TOsisBible bible = Import(
      "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.1\">"
      "God<note placement=\"foot\"><reference type=\"annotateRef\">1:1 </reference>The "
      "Hebrew &quot;Elohim&quot; &amp; more</note>created the earth."
      "<note type=\"crossReference\"><reference type=\"annotateRef\">1:1 </reference>"
      "<reference>John 1:1-3; Heb 11:3</reference></note>"
      "<note type=\"crossReference\"><reference osisRef=\"Ps.33.6\">Ps 33</reference></note>"
      "</verse></chapter></div>");
  const std::string& html = VerseOf(bible, MakeVerseRef(1, 1, 1)).Html;
  // The annotateRef "1:1 " is dropped from the note. The rest goes into a title attribute, so its
  // quotes must be escaped or they would end the attribute. The input has no space between the
  // note and "created"; the importer adds it.
  EXPECT_THAT(html, HasSubstr("God<a class=\"fn\" title=\"The Hebrew &quot;Elohim&quot; &amp; "
                              "more\">*</a> created the earth."));
  // Without an osisRef the text is parsed, and "John 1:1-3; Heb 11:3" gives one link for each
  // passage.
  EXPECT_THAT(html, HasSubstr("<a href=\"verse.asp?ref=John+1:1-3\">"));
  EXPECT_THAT(html, HasSubstr("<a href=\"verse.asp?ref=Heb+11:3\">"));
  // Here osisRef decides: the text says just "Ps 33", but the link goes to verse 6. The book is
  // written by its full name.
  EXPECT_THAT(html, HasSubstr("<a href=\"verse.asp?ref=Psalms+33:6\">"));
  // Neither the note nor the references add words to the verse.
  EXPECT_EQ(Words(html), (std::vector<std::string>{"God", "created", "the", "earth"}));
}

// A note between two words keeps them apart, whatever ends the word before; punctuation that
// closes stays with the word before it.
TEST(OsisImporter, AReferenceInTheTextLinksThePassageItNames) {
  TOsisBible bible = Import(
      "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.1\">"
      "<reference>John 3:16</reference> and <reference osisRef=\"Heb.11.3\">Hebrews</reference> "
      "and <reference>no passage</reference></verse></chapter></div>");
  // The first link is found from the text, the second from osisRef, as "Hebrews" alone names no
  // verse. Text that names no passage stays as plain words without a link.
  EXPECT_THAT(VerseOf(bible, MakeVerseRef(1, 1, 1)).Html,
              HasSubstr("data-n=\"1\"></span><a href=\"verse.asp?ref=John+3:16\">John 3:16</a> and "
                        "<a href=\"verse.asp?ref=Heb+11:3\">Hebrews</a> and no passage "));
}

TEST(OsisImporter, ANoteBetweenTwoWordsKeepsThemApart) {
  const std::string note = "<note placement=\"foot\">n</note>";
  const std::string marker = "<a class=\"fn\" title=\"n\">*</a>";
  // The marker is followed by a space before a letter or an opening quote, as in "God*" and
  // "created". No space is added before a closing quote or a full stop, nor after an opening
  // bracket. The accented case shows that a letter beyond ASCII counts as a letter on either side
  // of the note.
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"conceived," + note + "and", "conceived," + marker + " and"},
      {"God" + note + "created", "God" + marker + " created"},
      {"said," + note + "\xE2\x80\x9CHow", "said," + marker + " \xE2\x80\x9CHow"},
      {"caf\xC3\xA9" + note + "\xC3\xA9t\xC3\xA9", "caf&#233;" + marker + " &#233;t&#233;"},
      {"seed" + note + "\xE2\x80\x9D then", "seed" + marker + "\xE2\x80\x9D then"},
      {"earth" + note + ".", "earth" + marker + "."},
      {"(" + note + "or", "(" + marker + "or"},
  };
  for (const Case& c : cases) {
    TOsisBible bible = Import(
        "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.4\">"
        "<verse osisID=\"Gen.4.1\">" +
        c.text + "</verse></chapter></div>");
    EXPECT_THAT(VerseOf(bible, MakeVerseRef(1, 4, 1)).Html, HasSubstr(c.expected)) << c.text;
  }
}

// The divine name is written in capitals wherever the input has it in small letters, so that it
// reads the same in small capitals and in plain text.
TEST(OsisImporter, TheDivineNameIsWrittenInCapitals) {
  TOsisBible bible = Import(
      "<div type=\"book\" osisID=\"Num\"><chapter osisID=\"Num.23\"><verse osisID=\"Num.23.15\">"
      "meet <transChange type=\"added\">the <seg><divineName>Lord</divineName></seg></transChange>"
      " and the <divineName><w lemma=\"strong:H3068\">LORD</w></divineName>, the "
      "<divineName>Lord\xE2\x80\x99s</divineName> and <divineName>Jah</divineName>"
      "</verse></chapter></div>");
  const std::string& html = VerseOf(bible, MakeVerseRef(4, 23, 15)).Html;
  // The seg around the name leaves no mark; the outer closing span belongs to the transChange.
  EXPECT_THAT(html, HasSubstr("the <span class=\"divineName\">LORD</span></span>"));
  // Capitals must not stop the Strong's number inside the name from being written after its word.
  EXPECT_THAT(html, HasSubstr("<span class=\"divineName\">LORD<span class=\"esstrongs\">"));
  // The s after the apostrophe is no part of the name and stays small: "Lord’s" becomes "LORD’s",
  // not "LORD’S".
  EXPECT_THAT(html, HasSubstr("<span class=\"divineName\">LORD\xE2\x80\x99s</span>"));
  EXPECT_THAT(html, HasSubstr("<span class=\"divineName\">JAH</span>"));
  EXPECT_THAT(html, Not(HasSubstr("Lord")));
}

TEST(OsisImporter, KeepsColophonsAndLeavesOutTextAfterTheBookEnd) {
  // The chapter end mark comes inside the last verse, before the colophon, so it must not close
  // the text. The book end mark does, although the div it ends was opened as an ordinary element
  // and not by a milestone.
  TOsisBible bible = Import(
      "<div type=\"book\" osisID=\"Rom\"><chapter osisID=\"Rom.16\">"
      "<verse osisID=\"Rom.16.27\">Amen. <chapter eID=\"Rom.16\"/> <title>Written to the "
      "Romans</title> <div eID=\"x\" osisID=\"Rom\" type=\"book\"/> Glossary text</verse>"
      "</chapter></div>");
  const std::string& html = VerseOf(bible, MakeVerseRef(45, 16, 27)).Html;
  EXPECT_THAT(html, HasSubstr("Written to the Romans"));
  EXPECT_THAT(html, Not(HasSubstr("Glossary")));
  // Left out text is counted, so that it does not vanish unnoticed, and the place of the first
  // such passage is kept.
  EXPECT_EQ(bible.IgnoredPassages, 1u);
  EXPECT_EQ(bible.FirstIgnored.substr(0, 9), "in.xml:4:");
}

TEST(OsisImporter, ReadsMilestoneVersesAndCarriesTheWordsOfJesusAcrossThem) {
  // The q opens in verse 15 and closes in verse 16, which no nested element could do. The stray
  // end mark names an sID that was not opened, and must not end chapter 3, or verse 16 would lie
  // outside any chapter.
  TOsisBible bible = Import(
      "<div type=\"book\" sID=\"b\" osisID=\"John\"/><chapter sID=\"c\" osisID=\"John.3\"/>"
      "<verse sID=\"v1\" osisID=\"John.3.15\"/>that whosoever <q who=\"Jesus\" sID=\"q1\"/>"
      "believeth<verse eID=\"v1\"/><chapter eID=\"John.2\"/>"  // a stray end mark
      "<verse sID=\"v2\" osisID=\"John.3.16\"/>For God so loved"
      "<q eID=\"q1\"/> the world.<verse eID=\"v2\"/><chapter eID=\"c\"/>"
      "<div type=\"book\" eID=\"b\"/>");
  EXPECT_EQ(bible.VerseCount, 2u);
  EXPECT_THAT(VerseOf(bible, MakeVerseRef(43, 3, 15)).Html,
              HasSubstr("<span class=\"JesusWords\">believeth</span> "));
  // The span is closed at the end of verse 15 and opened again after the number of verse 16, so
  // that the HTML of each verse is balanced by itself.
  EXPECT_THAT(VerseOf(bible, MakeVerseRef(43, 3, 16)).Html,
              HasSubstr("data-n=\"16\"></span><span class=\"JesusWords\">For God so "
                        "loved</span> the world."));
}

TEST(OsisImporter, SortsBooksAndPlacesTheLetterOfJeremiahInBookSeventyThree) {
  TOsisBible bible = Import(
      "<div type=\"book\" osisID=\"Matt\"><chapter osisID=\"Matt.1\"><verse osisID=\"Matt.1.1\">"
      "a</verse></chapter></div>"
      "<div type=\"book\" osisID=\"Bar\"><chapter osisID=\"Bar.5\"><verse osisID=\"Bar.5.9\">"
      "b</verse></chapter><chapter osisID=\"Bar.6\"><verse osisID=\"Bar.6.1\">c</verse>"
      "</chapter></div>"
      "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.1\">"
      "d</verse></chapter></div>");
  std::vector<int> books;
  for (const TOsisBook& b : bible.Books) books.push_back(b.Book);
  // The input order is 40, 72, 1. Baruch gives two books, as its chapter 6 is moved out to 73.
  EXPECT_EQ(books, (std::vector<int>{1, 40, 72, 73}));
  // The moved chapter keeps its number: Bar.6.1 is verse 6:1 of book 73, not 1:1.
  EXPECT_THAT(VerseOf(bible, MakeVerseRef(73, 6, 1)).Html, HasSubstr("c"));
}

TEST(OsisImporter, StopsAtBadInputNamingThePlace) {
  // Columns count from 1 and name the start of the offending tag. The book tag is 30 characters,
  // so what follows it is at 4:31; with a chapter tag of 24, a verse tag of 24 and "x</verse>" of
  // 9, the repeated verse is at 30 + 24 + 24 + 9 + 1 = 88. The mismatched end tag is the
  // exception: column 32 is its name, after the "</" in columns 30 and 31.
  struct Case {
    const char* body;
    const char* message;
  } cases[] = {
      {"<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">\n<verse osisID=\"Gen.1.1\">"
       "<w>In</verse></chapter></div>",
       "in.xml:5:32: not well-formed XML: mismatched tag"},
      {"<div type=\"book\" osisID=\"Genesis\"></div>",
       "in.xml:4:1: unknown book identifier \"Genesis\""},
      {"<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">\n  <verse "
       "osisID=\"Gen.2.1\">x</verse></chapter></div>",
       "in.xml:5:3: verse Gen.2.1 outside its chapter Gen.1"},
      {"<div type=\"book\" osisID=\"Gen\"><verse osisID=\"Gen.1.1\">x</verse></div>",
       "in.xml:4:31: verse Gen.1.1 outside any chapter"},
      {"<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.2\">"
       "x</verse><verse osisID=\"Gen.1.2\">y</verse></chapter></div>",
       "in.xml:4:88: verse Gen.1.2 is out of order or repeated"},
      {"<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.x\"/></div>",
       "in.xml:4:31: \"Gen.x\" is not a chapter identifier"},
      {"<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Exod.1\"/></div>",
       "in.xml:4:31: chapter Exod.1 outside its book Gen"},
  };
  for (const Case& c : cases) {
    try {
      Import(c.body);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.body;
    } catch (const EOsisError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(OsisImporter, DeepNestingIsImportedUpToTheLimitAndRefusedBeyondIt) {
  // Builds one verse with depth hi elements around a single word, all of them closed, so that
  // nothing but the depth can be refused.
  auto nested = [](int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
      open += "<hi type=\"bold\">";
      close += "</hi>";
    }
    return "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse "
           "osisID=\"Gen.1.1\">" +
           open + "deep" + close + "</verse></chapter></div>";
  };
  // osis, osisText, div, chapter and verse come first: 250 more levels are still within it.
  EXPECT_NE(Import(nested(250)).Books[0].Chapters[0].Verses[0].Html.find("deep"),
            std::string::npos);
  try {
    Import(nested(8000));
    ADD_FAILURE() << "no error for 8000 levels";
  } catch (const EOsisError& e) {
    // Five levels come first, so the 252nd hi is level 257, the first beyond the limit. The first
    // hi starts in column 79 and each takes 16 characters: 79 + 252 * 16 = 4111 is the column
    // right after that tag.
    EXPECT_EQ(std::string(e.what()),
              "in.xml:4:4111: elements are nested more than 256 levels deep");
  }
}

TEST(OsisImporter, InvalidUtf8IsReadAsReplacementWithItsPlaceAndRefusedWhenStrict) {
  // A stray continuation byte, an overlong "/" and a surrogate (each of their bytes one
  // replacement, as the bytes could begin nothing valid), a sequence cut off by a tag.
  const std::string body =
      "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">\n"
      "<verse osisID=\"Gen.1.1\">caf\xC3\xA9 \x80"
      "bad \xC0\xAF \xED\xA0\x80 end\xE2\x80</verse>"
      "</chapter></div>";
  TOsisBible bible = Import(body);
  // One for the stray byte, two for the overlong form, three for the surrogate and one for the cut
  // off sequence, whose two bytes count together because they could begin a valid character.
  EXPECT_EQ(bible.InvalidUtf8, 7u);
  ASSERT_EQ(bible.Warnings.size(), 7u);
  // Columns count characters: "café" is four.
  EXPECT_EQ(bible.Warnings[0], "in.xml:5:30: invalid UTF-8, read as U+FFFD");
  // That cut off sequence is the last. From column 30 on come one replacement, "bad ", two
  // replacements, a space, three replacements and " end", which makes 45 the next column.
  EXPECT_EQ(bible.Warnings[6], "in.xml:5:45: invalid UTF-8, read as U+FFFD");
  const std::string& html = VerseOf(bible, MakeVerseRef(1, 1, 1)).Html;
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_THAT(html,
              HasSubstr("caf&#233; " + r + "bad " + r + r + " " + r + r + r + " end" + r + " "));
  // Replacement characters are not words and do not join those beside them. The scanner gives é in
  // decomposed form, as e and a combining accent.
  EXPECT_EQ(Words(html), (std::vector<std::string>{"cafe\xCC\x81", "bad", "end"}));

  TOsisOptions strict;
  strict.StrictUtf8 = true;
  try {
    ImportOsis(Osis(body), strict, "in.xml");
    ADD_FAILURE() << "invalid UTF-8 went through";
  } catch (const EOsisError& e) {
    // Strict reading stops at the first invalid byte, with the place that the first warning had.
    EXPECT_STREQ(e.what(), "in.xml:5:30: invalid UTF-8");
  }
}

TEST(OsisImporter, InvalidUtf8SplitAcrossReadsIsFoundOnce) {
  // The input is read in pieces of 1 MiB: a valid sequence across the boundary stays whole.
  std::string filler(1 << 20, ' ');
  // Osis() also writes the closing tags. They are cut off again below, because the text of the
  // verse has to go on to an exact length.
  std::string head = Osis(
      "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse "
      "osisID=\"Gen.1.1\">");
  std::string xml = head.substr(0, head.rfind("</osisText>"));
  // Osis() puts a newline between the body and the closing tags; without this cut it would become
  // part of the verse.
  xml = xml.substr(0, xml.rfind('\n'));
  // The spaces bring xml to one byte less than 1 MiB. So C3 is the last byte of the first piece
  // and A9 the first of the second, with the invalid FF right after them.
  xml += filler.substr(0, (1 << 20) - xml.size() - 1) +
         "\xC3\xA9\xFF</verse></chapter></div></osisText></osis>";
  TOsisBible bible = ImportOsis(xml, {}, "in.xml");
  // Exactly one: the split é must not be counted as invalid, nor FF be counted once for each
  // piece.
  EXPECT_EQ(bible.InvalidUtf8, 1u);
  EXPECT_THAT(VerseOf(bible, MakeVerseRef(1, 1, 1)).Html, HasSubstr("&#233;\xEF\xBF\xBD"));
}

TEST(OsisImporter, RefusesWhatTheBookOrTheIndexCannotHoldAsItIsRead) {
  auto verse = [](const std::string& text) {
    return "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse "
           "osisID=\"Gen.1.1\">" +
           text + "</verse></chapter></div>";
  };
  const std::string longest(255, 'a');
  // 255 letters are still allowed, and the words beside them do not count towards the limit.
  EXPECT_THAT(VerseOf(Import(verse("x " + longest + " y")), MakeVerseRef(1, 1, 1)).Html,
              HasSubstr(longest));
  // Letters written as entities count as one each; markup between parts ends a word.
  EXPECT_NO_THROW(Import(verse(longest + "<hi type=\"bold\">" + longest + "</hi>")));
  // The second case has 200 + 1 + 60 = 261 letters; é counts as one, though it is two bytes of
  // input and six characters as an entity. The tags before the verse text take 30 + 24 + 24 = 78
  // columns, hence column 79. In the first case the long word itself starts in column 81, so the
  // place is that of the text, not of the word. The lemma is just ten bytes over 1 MiB before the
  // rest of its tag is added.
  struct Case {
    std::string body;
    std::string message;
  } cases[] = {
      {verse("x " + longest + "b"),
       "in.xml:4:79: a word of more than 255 letters, more than the word index keeps of a word"},
      {verse(std::string(200, 'a') + "\xC3\xA9" + std::string(60, 'b')),
       "in.xml:4:79: a word of more than 255 letters, more than the word index keeps of a word"},
      // A run of letters longer than a piece of text is handed on in is refused all the same.
      {verse(std::string(3 << 16, 'a')),
       "in.xml:4:79: a word of more than 255 letters, more than the word index keeps of a word"},
      {verse("<w lemma=\"" + std::string((1 << 20) + 10, 'x') + "\">a</w>"),
       "in.xml:4:79: markup (a tag with its attributes, a comment) longer than 1048576 bytes"},
      {verse("<!--" + std::string(3 << 20, 'c') + "-->"),
       "in.xml:4:79: markup (a tag with its attributes, a comment) longer than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    try {
      Import(c.body);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EOsisError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Windows-1252 books number words of any length.
  EXPECT_NO_THROW(Import(verse(std::string(300, 'a')), oeWindows1252));
}

TEST(OsisImporter, RefusesAVerseOfTooManyWordsWhileReadingIt) {
  std::string words;
  // Writes kMaxIdxWordNumber + 2 words, as the loop runs from 0 up to and including
  // kMaxIdxWordNumber + 1.
  for (int i = 0; i <= kMaxIdxWordNumber + 1; ++i) words += "w ";
  TOsisOptions options;
  options.WordSwitches = MakeWordScanSwitches(true, false, true, true);
  // Counts the chapters handed on and keeps none of them. ReadOsis delivers to such a sink chapter
  // by chapter, where ImportOsis returns a whole TOsisBible.
  struct TCounting : IOsisSink {
    int Chapters = 0;
    void Chapter(const TOsisBook&, TOsisChapter&&) override { ++Chapters; }
  } sink;
  const std::string xml = Osis(
      "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.1\">In"
      "</verse><verse osisID=\"Gen.1.2\">" +
      words + "</verse></chapter></div>");
  try {
    ReadOsis(xml, options, "in.xml", sink);
    ADD_FAILURE() << "the verse went through";
  } catch (const EOsisError& e) {
    EXPECT_STREQ(e.what(),
                 "Genesis 1:2 has more than 64768 words, more than the word index can number in "
                 "one verse");
  }
  // The verse is refused before its chapter reaches the sink, so not even the good verse 1 is
  // handed on.
  EXPECT_EQ(sink.Chapters, 0);
  // The limit itself is no error.
  words.resize(words.size() - 4);
  // Each word is two characters, so the four cut off leave kMaxIdxWordNumber words.
  EXPECT_NO_THROW(ImportOsis(
      Osis(
          "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.1\">" +
          words + "</verse></chapter></div>"),
      options, "in.xml"));
}

TEST(OsisImporter, RejectsABookThatAppearsTwice) {
  std::string book =
      "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.1\">"
      "x</verse></chapter></div>";
  // Each copy is valid alone; it is the second Gen that is refused, not merged into the first.
  EXPECT_THROW(Import(book + book), EOsisError);
}

TEST(AppendHtmlText, EscapesMarkupAndWritesLettersBeyondAsciiAsEntities) {
  // The encoding decides what happens beyond ASCII. Punctuation is written directly where the
  // encoding has it: the quote U+201C is three bytes in UTF-8 but the single byte 93 in
  // Windows-1252. What Windows-1252 lacks becomes a decimal entity, such as U+2192 as 8594. Plain
  // quotes stay as they are in running text.
  struct Case {
    const char* utf8;
    TOsisEncoding encoding;
    const char* html;
  } cases[] = {
      {"a<b & \"c\"", oeUtf8, "a&lt;b &amp; \"c\""},
      {"caf\xC3\xA9", oeUtf8, "caf&#233;"},                 // a letter: an entity
      {"\xE2\x80\x9CGod\xE2\x80\x99s\xE2\x80\x9D", oeUtf8,  // quotes stay UTF-8
       "\xE2\x80\x9CGod\xE2\x80\x99s\xE2\x80\x9D"},
      {"\xE2\x80\x9Cx\xE2\x80\x9D", oeWindows1252, "\x93x\x94"},  // Windows-1252 bytes
      {"\xE2\x86\x92", oeWindows1252, "&#8594;"},                 // not in Windows-1252
      {"\xD7\x90", oeWindows1252, "&#1488;"},                     // Hebrew letter
      {"\xFF", oeUtf8, "\xEF\xBF\xBD"},                           // invalid byte
  };
  for (const Case& c : cases) {
    std::string out;
    AppendHtmlText(out, c.utf8, c.encoding);
    EXPECT_EQ(out, c.html) << c.utf8;
  }
  std::string quoted;
  // The last argument asks for text that can stand in an attribute, such as the title of a note,
  // where a plain quote would end the value.
  AppendHtmlText(quoted, "\"", oeUtf8, true);
  EXPECT_EQ(quoted, "&quot;");
}

TEST(VerseLinkRef, ReadsBackAsTheSameReferenceForEveryBook) {
  for (int book = 1; book <= kBookCount; ++book) {
    // The last chapter gives the highest chapter number of the book, and 1 for books of a single
    // chapter.
    int chapter = GetChapterCount(book);
    TVerseRef ref = MakeVerseRef(book, chapter, 2);
    // The value is written for a URL, with a plus for a space, so it must be decoded before it is
    // parsed as a reference.
    std::string value = UrlDecode(VerseLinkRef({ref, 0}));
    EXPECT_EQ(StrToVerseRef(value), ref) << value;
  }
  // Within one chapter the end is written as the verse number alone: 3:16-18, not 3:16-3:18.
  EXPECT_EQ(VerseLinkRef({MakeVerseRef(43, 3, 16), MakeVerseRef(43, 3, 18)}), "John+3:16-18");
}

}  // namespace
}  // namespace vm
