// Compiles the two sample Bibles from the OSIS the build exported and checks every verse of the
// input against the book: the reader finds it at a position of its own, and its range text,
// reduced to plain words, is the verse's text in the OSIS (notes and Strong's numbers aside, the
// divine name in capitals); no note marker runs two words together, and the divine name reads
// one way.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <pugixml.hpp>

#include "common/bookfiles/FileOpeners.h"
#include "common/reading/Readers.h"
#include "common/util/HtmlText.h"
#include "compiler/BookCompiler.h"
#include "compiler/CompilerTestSupport.h"
#include "support/ToolRunner.h"

namespace vm {
namespace {

std::string OsisPath(const std::string& name) {
  const char* build = std::getenv("VM_BUILD_DIR");
  if (!build) return "";
  std::string path = std::string(build) + "/osis/" + name + ".xml";
  return std::filesystem::exists(path) ? path : "";
}

// The words of UTF-8 text: runs of letters and digits.
std::vector<std::string> PlainWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c;
    std::int32_t at = static_cast<std::int32_t>(i);
    U8_NEXT(text.data(), at, static_cast<std::int32_t>(text.size()), c);
    std::string_view bytes = text.substr(i, at - i);
    i = at;
    if (c >= 0 && u_isalnum(c)) {
      word += bytes;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// ---- The OSIS side: every verse's text, read straight from the document. ------------------

class TOsisVerseText {
 public:
  std::map<TVerseRef, std::string> Verses;

  void Read(pugi::xml_node node) {
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_pcdata) {
        if (current_) Verses[current_] += child.value();
        continue;
      }
      if (child.type() != pugi::node_element) continue;
      std::string_view name = child.name();
      if (name == "header") continue;
      if (name == "note") {  // a note is no part of the text, but it separates words
        if (current_) Verses[current_] += ' ';
        continue;
      }
      if (name == "divineName") {  // printed in capitals: "LORD", also where the input has "Lord"
        std::string before = current_ ? Verses[current_] : "";
        Read(child);
        if (current_) {
          std::string& text = Verses[current_];
          bool ending = false;  // after an apostrophe: "LORD's" keeps its "s"
          for (std::size_t i = std::min(before.size(), text.size()); i < text.size(); ++i) {
            if (text[i] == ' ')
              ending = false;
            else if (text[i] == '\'' || text.compare(i, 3, "\xE2\x80\x99") == 0)
              ending = true;
            else if (!ending && text[i] >= 'a' && text[i] <= 'z')
              text[i] = char(text[i] - 'a' + 'A');
          }
        }
        continue;
      }
      if (name == "div" && std::string_view(child.attribute("type").value()) == "book" &&
          !std::string_view(child.attribute("eID").value()).empty()) {
        current_ = 0;  // nothing after the end of a book belongs to a verse
        continue;
      }
      if (name == "verse") {
        if (!std::string_view(child.attribute("eID").value()).empty()) {
          current_ = 0;
          continue;
        }
        current_ = Ref(child.attribute("osisID").value());
        Verses[current_];
        if (std::string_view(child.attribute("sID").value()).empty()) {
          Read(child);
          current_ = 0;
        }
        continue;
      }
      Read(child);
    }
  }

 private:
  static TVerseRef Ref(std::string id) {
    id = id.substr(0, id.find(' '));
    std::size_t d1 = id.find('.'), d2 = id.rfind('.');
    int book = OsisBookNumber(id.substr(0, d1));
    int chapter = std::stoi(id.substr(d1 + 1, d2 - d1 - 1));
    if (book == 72 && chapter == 6) book = 73;  // Baruch 6 is the Letter of Jeremiah
    return MakeVerseRef(book, chapter, std::stoi(id.substr(d2 + 1)));
  }
  TVerseRef current_ = 0;
};

// ---- The book side: the text at a position, reduced to what a reader sees. --------------

// Drops the Strong's numbers and every tag, and decodes the entities the compiler writes.
std::string VisibleText(std::string_view html) {
  std::string out;
  for (std::size_t i = 0; i < html.size();) {
    if (html.compare(i, 24, "<span class=\"esstrongs\">") == 0) {
      i = html.find("</span>", i) + 7;
    } else if (html[i] == '<') {
      // A heading is a block of its own: its end separates words; inline tags do not.
      if (html.compare(i, 4, "<div") == 0 || html.compare(i, 5, "</div") == 0) out += ' ';
      i = html.find('>', i) + 1;
    } else if (html[i] == '&') {
      std::size_t semi = html.find(';', i);
      std::string_view name = html.substr(i + 1, semi - i - 1);
      static const std::map<std::string_view, std::uint32_t> named = {
          {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}};
      std::uint32_t cp = name[0] == '#' ? std::stoul(std::string(name.substr(1))) : named.at(name);
      char buffer[4];
      std::int32_t length = 0;
      [[maybe_unused]] UBool error = false;
      U8_APPEND(buffer, length, 4, cp, error);
      out.append(buffer, length);
      i = semi + 1;
    } else {
      out += html[i++];
    }
  }
  return out;
}

// The verse's page text as the reader gives it for a pop-up, up to the anchor of the next verse.
// (The range text runs on to the first word of the next verse: for a verse without words, such
// as the WEB's Luke 17:36, that word is the next verse's.)
std::string HtmlOf(TBookReader& reader, TVerseRef ref, std::int32_t position) {
  std::string html;
  reader.GetRangeText({ref, 0}, html);
  return html.substr(0, html.find(PositionAnchor(position + 1)));
}

// Places where a note's markers ("*", or the dagger of a cross reference) stand between text and
// a word with no blank on either side: "conceived,*and" reads as one word.
int WordsRunTogether(std::string_view visible) {
  auto markerAt = [visible](std::size_t i) -> std::size_t {
    if (visible[i] == '*') return 1;
    return visible.compare(i, 3, "\xE2\x80\xA0") == 0 ? 3 : 0;
  };
  int places = 0;
  for (std::size_t i = 0; i < visible.size();) {
    std::size_t end = i;
    while (end < visible.size() && markerAt(end) > 0) end += markerAt(end);
    if (end == i) {
      ++i;
      continue;
    }
    const bool textBefore = i > 0 && visible[i - 1] != ' ';
    const bool wordAfter =
        end < visible.size() &&
        (std::isalnum(static_cast<unsigned char>(visible[end])) || visible[end] == '(' ||
         visible[end] == '[' || visible.compare(end, 3, "\xE2\x80\x9C") == 0 ||
         visible.compare(end, 3, "\xE2\x80\x98") == 0);
    if (textBefore && wordAfter) ++places;
    i = end;
  }
  return places;
}

// The divine names of a verse's page text that are not in capitals ("Lord"; a possessive
// ending aside, as in "LORD's").
std::vector<std::string> DivineNamesNotInCapitals(std::string_view html) {
  static constexpr std::string_view kOpen = "<span class=\"divineName\">";
  std::vector<std::string> names;
  for (std::size_t at = html.find(kOpen); at != std::string_view::npos;
       at = html.find(kOpen, at + 1)) {
    const std::size_t begin = at + kOpen.size();
    // The name's own text, before the markup that may follow it (a Strong's number).
    std::string name = VisibleText(html.substr(begin, html.find('<', begin) - begin));
    std::string_view letters = std::string_view(name).substr(0, name.find_first_of("'\xE2"));
    if (std::any_of(letters.begin(), letters.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
      names.push_back(name);
  }
  return names;
}

struct TCheck {
  std::size_t Verses = 0;
  std::size_t NotFound = 0;
  std::size_t Mismatched = 0;
  std::size_t RunTogether = 0;             // places where a note joins two words
  std::size_t DivineNamesInSmallCaps = 0;  // divine names not written in capitals
  std::vector<std::string> Examples;
};

TCheck CheckBible(const std::string& osisPath) {
  test::TempDir dir;
  std::string package = dir.Path("bible.hbp");
  CompileOsisFile(osisPath, package, {});

  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_file(osisPath.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  TOsisVerseText osis;
  osis.Read(doc);

  TBookReader reader;
  reader.Open(package, GetFileOpener(), {1, 1});
  TCheck check;
  std::int32_t previous = 0;
  for (const auto& [ref, text] : osis.Verses) {
    ++check.Verses;
    std::int32_t position = -1;
    TBibleRange location;
    if (reader.FindPosition(ref, position)) {
      std::int32_t p = position;
      reader.GetLocation(p, false, location);
    }
    if (position <= previous || location.StartRef != ref) {
      ++check.NotFound;
      if (check.Examples.size() < 5) check.Examples.push_back("not found: " + FormatVerseRef(ref));
      continue;
    }
    previous = position;
    std::vector<std::string> expected = PlainWords(text);
    const std::string html = HtmlOf(reader, ref, position);
    std::string book = VisibleText(html);
    if (int places = WordsRunTogether(book); places > 0) {
      check.RunTogether += std::size_t(places);
      if (check.Examples.size() < 5) check.Examples.push_back(FormatVerseRef(ref) + ": " + book);
    }
    for (const std::string& name : DivineNamesNotInCapitals(html)) {
      ++check.DivineNamesInSmallCaps;
      if (check.Examples.size() < 5) check.Examples.push_back(FormatVerseRef(ref) + ": " + name);
    }
    std::vector<std::string> actual = PlainWords(book);
    if (expected != actual) {
      ++check.Mismatched;
      if (check.Examples.size() < 5)
        check.Examples.push_back(FormatVerseRef(ref) + ": OSIS \"" + text + "\" book \"" + book +
                                 "\"");
    }
  }
  return check;
}

class SampleBibles : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleBibles, EveryVerseIsFoundAndHoldsItsWords) {
  std::string path = OsisPath(GetParam());
  if (path.empty()) GTEST_SKIP() << "the build has not exported " << GetParam() << ".xml";
  TCheck check = CheckBible(path);
  std::printf("%s: %zu verses checked\n", GetParam(), check.Verses);
  EXPECT_EQ(check.NotFound, 0u);
  EXPECT_EQ(check.Mismatched, 0u);
  EXPECT_EQ(check.RunTogether, 0u);
  EXPECT_EQ(check.DivineNamesInSmallCaps, 0u);
  for (const std::string& e : check.Examples) ADD_FAILURE() << e;
  if (std::string_view(GetParam()) == "kjv") {
    EXPECT_EQ(check.Verses, 31102u);
  } else {
    EXPECT_GT(check.Verses, 37000u);  // the deuterocanonical books included
  }
}

// The sample books as the build compiles them, byte for byte the books compiled before the
// compiler read its input in pieces (the sample's options; module and zlib of the build
// machine's Debian release).
TEST_P(SampleBibles, CompileToTheSameBytesAsBefore) {
  std::string path = OsisPath(GetParam());
  if (path.empty()) GTEST_SKIP() << "the build has not exported " << GetParam() << ".xml";
  const bool kjv = std::string_view(GetParam()) == "kjv";
  TCompileOptions options;
  options.BookID = {1, kjv ? 1 : 2};
  options.Title = kjv ? "King James Version" : "World English Bible";
  options.ShortName = kjv ? "KJV" : "WEB";
  options.Copyright = "Public domain";
  test::TempDir dir;
  CompileOsisFile(path, dir.Path("bible.hbp"), options);
  const std::map<std::string, std::string> expected =
      kjv ? std::map<
                std::string,
                std::string>{{".dat",
                              "acff1aae56311db9e2ce72b71dcb25dd154e44ebb0f580772d1625a2ca42cf04"},
                             {".hbp",
                              "cf1c172e4292009dcaeeb72bb05e5638a29427a3972072109295baaa314ab0f2"},
                             {".idx",
                              "a6402a1f900816afd5417faa7b35ff73edf2ac22c80cc0c7d18db06df55fec5e"},
                             {".map",
                              "7c7cc6ab5325817aa565b4a25924e4b0197660faf4f270f6f8d1b73a4f670528"}}
          : std::map<std::string, std::string>{
                {".dat", "42c0d236cd8847877b2dda56f9ff1654dd204973e47c0962f5edb094213bda15"},
                {".hbp", "6d90c821f3d7e2b40c617dc09341ce7fff50af8b92826cf7b20b3e778a4849b0"},
                {".idx", "d89c8b6937417046af088bede57d2458749de22d825cfacc4dc124dfeb7c1a13"},
                {".map", "6d1a10697fb865ebe2a72e441a57ee00287d2679def651d3d75648c427688ef4"}};
  for (const auto& [ext, digest] : expected) {
    test::TToolRun run = test::RunCommand("sha256sum '" + dir.Path("bible" + ext) + "'");
    EXPECT_EQ(run.out.substr(0, 64), digest) << GetParam() << ext;
  }
}

INSTANTIATE_TEST_SUITE_P(KjvAndWeb, SampleBibles, ::testing::Values("kjv", "web"));

}  // namespace
}  // namespace vm
