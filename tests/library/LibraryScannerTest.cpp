/*
 * Checks how a folder of book packages becomes a list of books. A test writes small package files
 * into a temporary folder, runs the scanner over it, and compares the identifiers found, the
 * recorded progress calls and the recorded message boxes. The fixture keeps the list and both
 * recorders for a whole test, so a second scan in the same test meets what the first left there.
 * The last two tests leave the scan aside: one reads a single file directly, the other checks how
 * environment variables decide the locale.
 */
#include <gtest/gtest.h>

#include <regex>

#include "app/library/BookProperties.h"
#include "app/library/LibraryScanners.h"
#include "library/LibraryTestSupport.h"

namespace vm {
namespace {

// Flattens the calls into one string, so a single comparison checks their order, their number and
// the announced total.
class TRecordingProgress : public IScanProgress {
 public:
  void ScanStarted(int total) override { Log += "started(" + std::to_string(total) + ")"; }
  void ScanStep() override { Log += " step"; }
  void ScanFinished() override { Log += " finished"; }
  std::string Log;
};

// The package XML with element `name` removed.
std::string Without(const std::string& xml, const std::string& name) {
  // The pattern [^<]* matches plain text alone: an element with children stays in place, and a
  // name that is not found leaves the text unchanged without an error.
  return std::regex_replace(xml, std::regex("<" + name + ">[^<]*</" + name + ">"), "");
}

std::string Replace(std::string xml, const std::string& from, const std::string& to) {
  auto at = xml.find(from);
  // Throws when the text is missing, since an unchanged package could let a test pass without the
  // altered value it is about. The first match alone is replaced.
  if (at == std::string::npos) throw std::runtime_error("no " + from);
  return xml.replace(at, from.size(), to);
}

class LibraryScannerTest : public ::testing::Test {
 protected:
  void Put(const std::string& rel, const std::string& xml) { WriteFile(dir_.Path() / rel, xml); }
  void Put(const std::string& rel, const TBookPackage& p) { Put(rel, BookPackageXml(p)); }

  // Scans the folder; returns the identifiers found in list order.
  std::vector<std::string> Scan() {
    TStandardScanner scanner(dir_.Folder(), ui_);
    scanner.Progress = progress_;
    scanner.Scan(books_, 0);
    std::vector<std::string> ids;
    for (int i = 0; i < books_.Count(); ++i) ids.push_back(BookIDToStr(books_.Items(i).BookID));
    return ids;
  }

  TTempDir dir_;
  TLibraryBookList books_;
  std::shared_ptr<TRecordingUIServices> ui_ = std::make_shared<TRecordingUIServices>();
  std::shared_ptr<TRecordingProgress> progress_ = std::make_shared<TRecordingProgress>();
  // Pins the process-wide flag to non-UK, so the results do not depend on the machine's locale,
  // and puts the old value back when the fixture goes.
  TUKLocaleScope locale_{false};
};

TEST_F(LibraryScannerTest, HxpFilesAreCountedButNotRead) {
  Put("A.hbp", Bible(0, 3));
  Put("A.hxp", "not xml at all");
  EXPECT_EQ(Scan(), (std::vector<std::string>{"0-3"}));
  EXPECT_EQ(progress_->Log, "started(2) step step finished");
  EXPECT_TRUE(ui_->Boxes.empty());
}

TEST_F(LibraryScannerTest, FillsEveryFieldOfTheBook) {
  TBookPackage p = Bible(4, 2);
  p.SubType = "bstInterlinear";
  p.ShortName = "Short";
  p.Category = "Cat";
  p.Authors = {{"Smith", "John"}, {"Doe", ""}};
  p.HasStrongs = true;
  p.HasApoc = true;
  p.HasNT = false;
  // Names match without regard to case and the later entry wins: LANG=de takes the place of
  // Lang=en at the front, so two attributes remain of three.
  p.Attributes = {{"Lang", "en"}, {"font", "Times"}, {"LANG", "de"}};
  Put("sub/BOOK.HBP", p);
  SetLocalMTime(dir_.Path() / "sub/BOOK.HBP", 2006, 1, 1);
  ASSERT_EQ(Scan(), (std::vector<std::string>{"4-2"}));
  const TLibraryBook& b = books_.Items(0);
  EXPECT_EQ(b.BookType, btBible);
  EXPECT_EQ(b.SubType, bstInterlinear);
  EXPECT_EQ(b.Title, "Bible 4-2");
  EXPECT_EQ(b.ShortName, "Short");
  EXPECT_EQ(b.Category, "Cat");
  EXPECT_EQ(b.Authors, (std::vector<TAuthor>{{"Smith", "John"}, {"Doe", ""}}));
  EXPECT_TRUE(b.HasStrongs);
  EXPECT_FALSE(b.HasRedWords);
  EXPECT_TRUE(b.HasOT);
  EXPECT_FALSE(b.HasNT);
  EXPECT_TRUE(b.HasApoc);
  EXPECT_FALSE(b.AlwaysShowTOC);
  EXPECT_EQ(*b.Attributes, (TNameValueList{{"LANG", "de"}, {"font", "Times"}}));
  EXPECT_EQ(b.FileName, dir_.Folder() + "sub/BOOK.HBP");
  // The packed DOS date: years since 1980 from bit 25, month from bit 21, day from bit 16, time in
  // the low 16 bits. For 1 January 2006 the year part is 26, and the time bits are zero because
  // the file is dated at local midnight.
  EXPECT_EQ(b.FileDate, ((2006 - 1980) << 25) | (1 << 21) | (1 << 16));
  EXPECT_EQ(b.SetIndex, -1);
}

// Of publisher 0's books 7 and 71 the flag lets one through: 7 when it is false, 71 when it is
// true. The same numbers under publisher 1 are both kept either way.
TEST_F(LibraryScannerTest, LocaleChoosesBetweenBooks7And71) {
  struct Case {
    bool uk;
    std::vector<std::string> want;
  } cases[] = {{false, {"0-7", "1-7", "1-71"}}, {true, {"0-71", "1-7", "1-71"}}};
  Put("a.hbp", Bible(0, 7));
  Put("b.hbp", Bible(0, 71));
  Put("c.hbp", Bible(1, 71));
  Put("d.hbp", Bible(1, 7));
  for (const Case& c : cases) {
    TUKLocaleScope scope(c.uk);
    // The list outlives the loop pass, so without this the second case would still hold the books
    // of the first.
    books_.Clear();
    std::vector<std::string> got = Scan();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want) << c.uk;
  }
}

TEST_F(LibraryScannerTest, ValuesThatDecideTheBook) {
  TBookPackage redWords = Bible(0, 9);
  redWords.HasRedWords = false;
  Put("a.hbp", redWords);
  TBookPackage commentary = Bible(0, 10);
  commentary.BookType = "btCommentary";
  Put("b.hbp", commentary);
  // Book 0-11 lacks both the AlwaysShowTOC element and the subtype attribute. These read as false
  // and bstNone, unlike HasStrongs, whose absence is an error in the test of invalid values below.
  Put("c.hbp",
      Replace(Without(BookPackageXml(Bible(0, 11)), "AlwaysShowTOC"), "subtype=\"\" ", ""));
  Put("d.hbp", Replace(BookPackageXml(Bible(0, 12)), "<AlwaysShowTOC>false", "<AlwaysShowTOC>"));
  Put("e.hbp", Replace(BookPackageXml(Bible(0, 13)), "btBible", "BTBIBLE"));
  // Book 0-10 is left out as a commentary, without a message box, so the indexes below shift: item
  // 1 is 0-11 and item 2 is 0-12.
  EXPECT_EQ(Scan(), (std::vector<std::string>{"0-9", "0-11", "0-12", "0-13"}));
  EXPECT_TRUE(books_.Items(0).HasRedWords);  // forced for 0-9
  EXPECT_EQ(books_.Items(1).SubType, bstNone);
  EXPECT_FALSE(books_.Items(1).AlwaysShowTOC);
  EXPECT_FALSE(books_.Items(2).AlwaysShowTOC);
  EXPECT_TRUE(ui_->Boxes.empty());
}

TEST_F(LibraryScannerTest, MalformedPackageIsReportedAndSkipped) {
  Put("a.hbp", Bible(0, 1));
  Put("b.hbp", "<bookproperties><title>x</bookproperties>");
  Put("c.hbp", Bible(0, 2));
  EXPECT_EQ(Scan(), (std::vector<std::string>{"0-1", "0-2"}));
  ASSERT_EQ(ui_->Boxes.size(), 1u);
  // The offset counts from zero: 16 characters for the opening bookproperties tag, 7 for the title
  // tag, 1 for the x and 2 for the start of the end tag make 26, where the mismatched name begins.
  EXPECT_EQ(ui_->Boxes[0],
            (TRecordingUIServices::TBox{
                TRecordingUIServices::bkInformation,
                "There was a problem loading the following book:\r\n\r\n" + dir_.Folder() +
                    "b.hbp\r\n\r\nThe error was: Start-end tags mismatch at byte 26"}));
}

// A bad value in one package (booktype="" among them) costs that package only: it is reported
// by name and the packages after it are still read.
TEST_F(LibraryScannerTest, InvalidValuesAreReportedAndTheScanGoesOn) {
  // The message column holds just the text after "The error was: ". A missing booktype reads as an
  // empty string and so shares its message with the empty one.
  struct Case {
    const char* what;
    std::string xml;
    const char* message;
  } cases[] = {
      {"type", Replace(BookPackageXml(Bible(0, 5)), "btBible", "Bible"),
       "\"Bible\" is not a valid book type"},
      {"empty type", Replace(BookPackageXml(Bible(0, 5)), "booktype=\"btBible\"", "booktype=\"\""),
       "\"\" is not a valid book type"},
      {"no type", Replace(BookPackageXml(Bible(0, 5)), "booktype=\"btBible\"", ""),
       "\"\" is not a valid book type"},
      {"subtype", Replace(BookPackageXml(Bible(0, 5)), "subtype=\"\"", "subtype=\"Topics\""),
       "\"Topics\" is not a valid book subtype"},
      {"no HasStrongs", Without(BookPackageXml(Bible(0, 5)), "HasStrongs"),
       "The value \"\" of \"HasStrongs\" is not a boolean"},
      {"pubnum", Replace(BookPackageXml(Bible(0, 5)), "pubnum=\"0\"", "pubnum=\"zero\""),
       "The value \"zero\" of \"bookinfo/pubnum\" is not an integer"},
  };
  for (const Case& c : cases) {
    // A folder, a list and recorders of its own for each case keep the counts from adding up. The
    // bad package lies between two good ones, so finding 0-2 proves the scan went on.
    TTempDir dir;
    WriteFile(dir.Path() / "a.hbp", BookPackageXml(Bible(0, 1)));
    WriteFile(dir.Path() / "b.hbp", c.xml);
    WriteFile(dir.Path() / "c.hbp", BookPackageXml(Bible(0, 2)));
    TLibraryBookList books;
    auto progress = std::make_shared<TRecordingProgress>();
    auto ui = std::make_shared<TRecordingUIServices>();
    TStandardScanner scanner(dir.Folder(), ui);
    scanner.Progress = progress;
    scanner.Scan(books, 0);
    ASSERT_EQ(books.Count(), 2) << c.what;
    EXPECT_EQ(BookIDToStr(books.Items(1).BookID), "0-2") << c.what;
    EXPECT_EQ(progress->Log, "started(3) step step step finished") << c.what;
    ASSERT_EQ(ui->Boxes.size(), 1u) << c.what;
    EXPECT_EQ(ui->Boxes[0].Text, "There was a problem loading the following book:\r\n\r\n" +
                                     dir.Folder() + "b.hbp\r\n\r\nThe error was: " + c.message)
        << c.what;
  }
}

// A scan would leave this file out on two grounds: it is a commentary, and it is book 0-71 while
// the flag is non-UK. Read directly it is returned, and an absent file raises an error instead of
// giving an empty result.
TEST_F(LibraryScannerTest, ReadLibraryBookSkipsTheFilters) {
  TBookPackage p = Bible(0, 71);
  p.BookType = "btCommentary";
  p.HasOT = true;
  Put("c.hbp", p);
  auto book = ReadLibraryBook(dir_.Folder() + "c.hbp");
  EXPECT_EQ(book->BookID, MakeBookID(0, 71));
  EXPECT_EQ(book->BookType, btCommentary);
  EXPECT_FALSE(book->HasOT);  // read for Bibles only
  EXPECT_EQ(book->FileName, dir_.Folder() + "c.hbp");
  EXPECT_THROW(ReadLibraryBook(dir_.Folder() + "absent.hbp"), EBookPropertiesError);
}

TEST(LibraryScanner, UserLocaleIsUK) {
  // The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES, LANG,
  // so "C" in LC_ALL hides en_GB in LANG. The name en_GB may be followed by "." or "@" but not by
  // another letter, as en_GBX shows.
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    bool want;
  } cases[] = {
      {nullptr, nullptr, "en_GB.UTF-8", true},
      {nullptr, nullptr, "en_US.UTF-8", false},
      {"", "", "en_GB", true},
      {"en_US.UTF-8", nullptr, "en_GB.UTF-8", false},
      {nullptr, "en_GB@euro", "de_DE", true},
      {"C", nullptr, "en_GB", false},
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "en_GBX", false},
  };
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i)
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  for (const Case& c : cases) {
    const char* values[] = {c.all, c.messages, c.lang};
    for (int i = 0; i < 3; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    // EXPECT and not ASSERT: leaving the test here would skip the loop that restores the
    // environment for later tests.
    EXPECT_EQ(UserLocaleIsUK(), c.want) << (c.lang ? c.lang : "-");
  }
  for (int i = 0; i < 3; ++i)
    saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

}  // namespace
}  // namespace vm
