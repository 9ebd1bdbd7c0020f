/*
 * Checks book package properties by writing them as XML and reading them back, and by loading
 * small hand-written documents. The fixture saves each document in a temporary folder and loads it
 * from there, so the file path is exercised along with the parser. Malformed XML or a wrong root
 * element fails on loading, while a bad or missing value raises only when its getter is called.
 * The last test builds a document in memory instead and looks at the nodes that the getters
 * create.
 */
#include <gtest/gtest.h>

#include "app/library/BookPackageWriter.h"
#include "app/library/BookProperties.h"
#include "library/LibraryTestSupport.h"

namespace vm {
namespace {

// Loads `xml` written to a temporary package file.
class BookPropertiesTest : public ::testing::Test {
 protected:
  // The counter gives each call in a test its own file, p0.hbp, p1.hbp and so on, so a later
  // document never overwrites an earlier one.
  TXMLBookpropertiesType Load(const std::string& xml) {
    std::string path = (dir_.Path() / ("p" + std::to_string(n_++) + ".hbp")).string();
    WriteFile(path, xml);
    return LoadBookProperties(path);
  }
  // The body goes in unescaped: callers pass markup, and must escape any text themselves.
  std::string Doc(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<bookproperties>" + body + "</bookproperties>";
  }
  TTempDir dir_;
  int n_ = 0;
};

TEST_F(BookPropertiesTest, WrittenPackageReadsBack) {
  TBookPackage p = Bible(3, 14);
  p.SubType = "bstStudyNotes";
  p.ShortName = "KJV & co";
  p.Category = "Bibles";
  p.Authors = {{"Smith", "John"}, {"Doe", ""}};
  p.HasStrongs = true;
  p.HasApoc = true;
  p.AlwaysShowTOC = true;
  p.Fonts = {"Times", "SIL Galatia"};
  // "<2>" here and the "&" in the short name are XML specials; reading them back unchanged shows
  // that the writer escapes them.
  p.Attributes = {{"a", "1"}, {"b", "<2>"}};
  p.IsbnPrinted = "978-0";
  TXMLBookpropertiesType doc = Load(BookPackageXml(p));
  EXPECT_EQ(doc.GetBookinfo().GetPubnum(), 3);
  EXPECT_EQ(doc.GetBookinfo().GetBooknum(), 14);
  EXPECT_EQ(doc.GetBookinfo().GetBooktype(), "btBible");
  EXPECT_EQ(doc.GetBookinfo().GetSubtype(), "bstStudyNotes");
  EXPECT_EQ(doc.GetTitle(), "Bible 3-14");
  EXPECT_EQ(doc.GetShortname(), "KJV & co");
  EXPECT_EQ(doc.GetCategory(), "Bibles");
  ASSERT_EQ(doc.GetAuthors().Count(), 2);
  EXPECT_EQ(doc.GetAuthors().Items(1).GetLast(), "Doe");
  EXPECT_EQ(doc.GetAuthors().Items(1).GetFirst(), "");
  EXPECT_TRUE(doc.GetHasStrongs());
  EXPECT_FALSE(doc.GetHasRedWords());
  // Neither this test nor Bible() sets HasOT and HasNT, so this also pins the package's defaults.
  EXPECT_TRUE(doc.GetHasOT() && doc.GetHasNT() && doc.GetHasApoc() && doc.GetAlwaysShowTOC());
  EXPECT_EQ(doc.GetFonts().Count(), 2);
  EXPECT_EQ(doc.GetFonts().Items(1), "SIL Galatia");
  EXPECT_EQ(doc.GetAttributes().Items(1).GetValue(), "<2>");
  EXPECT_EQ(doc.GetIsbn().GetPrinted(), "978-0");
  EXPECT_EQ(doc.GetVersion(), 1);
}

TEST_F(BookPropertiesTest, BooleanConversions) {
  struct Case {
    const char* text;
    int want;  // 0 false, 1 true, -1 raises
  } cases[] = {
      {"true", 1}, {"TRUE", 1}, {"False", 0}, {" false ", 0}, {"0", 0},    {"1", 1},
      {"-3", 1},   {"$0", 0},   {"", -1},     {"yes", -1},    {"1.5", -1},
  };
  // Words match in any case, with blanks around them, and integers are true unless zero. Load
  // stays outside EXPECT_THROW, so a failed load cannot pass for a failed conversion.
  for (const Case& c : cases) {
    TXMLBookpropertiesType doc = Load(Doc(std::string("<HasStrongs>") + c.text + "</HasStrongs>"));
    if (c.want < 0)
      EXPECT_THROW(doc.GetHasStrongs(), EBookPropertiesError) << c.text;
    else
      EXPECT_EQ(doc.GetHasStrongs(), c.want == 1) << c.text;
  }
}

TEST_F(BookPropertiesTest, MissingValues) {
  TXMLBookpropertiesType doc = Load(Doc("<bookinfo pubnum=\"x\" booknum=\"\"/><AlwaysShowTOC/>"));
  EXPECT_EQ(doc.GetTitle(), "");
  EXPECT_EQ(doc.GetBookinfo().GetSubtype(), "");
  EXPECT_FALSE(doc.GetAlwaysShowTOC());  // present but empty
  EXPECT_EQ(doc.GetAuthors().Count(), 0);
  EXPECT_THROW(doc.GetHasRedWords(), EBookPropertiesError);  // missing boolean
  EXPECT_THROW(doc.GetVersion(), EBookPropertiesError);      // missing integer
  // A plain try block allows the exact message to be compared; ADD_FAILURE catches the case where
  // nothing is thrown.
  try {
    doc.GetBookinfo().GetPubnum();
    ADD_FAILURE();
  } catch (const EBookPropertiesError& e) {
    EXPECT_STREQ(e.what(), "The value \"x\" of \"bookinfo/pubnum\" is not an integer");
  }
  EXPECT_THROW(doc.GetBookinfo().GetBooknum(), EBookPropertiesError);
  EXPECT_FALSE(Load(Doc("")).GetAlwaysShowTOC());  // missing
}

TEST_F(BookPropertiesTest, LoadFailures) {
  struct Case {
    const char* xml;
    const char* message;
  } cases[] = {
      {"<bookproperties><title>x</bookproperties>", "Start-end tags mismatch at byte 26"},
      {"", "No document element found at byte 0"},
      {"<other/>", "The document's root element is not \"bookproperties\""},
  };
  // Offsets count from zero: "<bookproperties>" takes 16 bytes, "<title>" 7, "x" 1 and "</" 2, so
  // the mismatched end name starts at byte 26.
  for (const Case& c : cases) {
    try {
      Load(c.xml);
      ADD_FAILURE() << c.xml;
    } catch (const EBookPropertiesError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_THROW(LoadBookProperties((dir_.Path() / "absent.hbp").string()), EBookPropertiesError);
}

TEST_F(BookPropertiesTest, CollectionsKeepTheirOrderAndAccessCreatesContainers) {
  TXMLBookpropertiesType doc = NewBookProperties();
  TXMLAuthorsType authors = doc.GetAuthors();
  authors.Add().SetLast("A");
  authors.Add().SetLast("B");
  EXPECT_EQ(authors.Items(0).GetLast() + authors.Items(1).GetLast(), "AB");
  EXPECT_TRUE(doc.Node().child("authors"));
  EXPECT_FALSE(doc.Node().child("fonts"));
  // The getter alone creates the empty container, so merely reading a collection can change the
  // document.
  doc.GetFonts();
  EXPECT_TRUE(doc.Node().child("fonts"));
}

}  // namespace
}  // namespace vm
