// The book-name rule of --book: short name, then title, letter case ignored, a set once before
// its volumes, a tie listing every book it names.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/ToolRunner.h"
#include "vellumark/BookNames.h"

namespace vm::cli {
namespace {

// The sample distribution's library: KJV; the one-volume WEB; the WEB set of two volumes whose
// short names are "WEB" too; and a book whose short name is another book's title.
class BookNames : public testing::Test {
 protected:
  void SetUp() override {
    Add({1, 1}, "King James Version", "KJV");
    Add({1, 2}, "World English Bible", "WEB");
    Add({1, 3}, "World English Bible, volume 1", "WEB", 0, "WEB", "World English Bible");
    Add({1, 4}, "World English Bible, volume 2", "WEB", 0, "WEB", "World English Bible");
    Add({2, 1}, "Douay-Rheims", "King James Version");
    Add({2, 2}, "Commentary of Matthew Henry", "");
  }
  void Add(TBookID id, std::string title, std::string shortName, int set = -1,
           std::string setShort = "", std::string setLong = "") {
    auto book = std::make_unique<TLibraryBook>();
    book->BookID = id;
    book->Title = std::move(title);
    book->ShortName = std::move(shortName);
    book->SetIndex = set;
    book->SetShortName = std::move(setShort);
    book->SetLongName = std::move(setLong);
    books_.Add(std::move(book));
  }
  std::string Named(const std::string& name) {
    std::string ids;
    for (const TLibraryBook* b : BooksNamed(books_, name))
      ids += (ids.empty() ? "" : " ") + BookIDToStr(b->BookID);
    return ids;
  }
  TLibraryBookList books_;
};

TEST_F(BookNames, TheRuleCaseByCase) {
  struct Case {
    const char* name;
    const char* books;  // the works found, by the first book of each
  } cases[] = {
      {"KJV", "1-1"},                            // short name
      {"kjv", "1-1"},                            // letter case ignored
      {"  KJV ", "1-1"},                         // blanks at the ends ignored
      {"commentary of matthew henry", "2-2"},    // title, no short name
      {"King James Version", "2-1"},             // a short name before another book's title
      {"Douay-Rheims", "2-1"},                   // title
      {"World English Bible, volume 2", "1-4"},  // a volume's title: that volume, read as its set
      {"WEB", "1-2 1-3"},                        // a tie: the one-volume book and the set, once
      {"World English Bible", "1-2 1-3"},        // a tie by title (a set's long name)
      {"Geneva", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Named(c.name), c.books) << c.name;
  EXPECT_EQ(DescribeWork(books_, books_.Items(1)), "1-2 World English Bible");
  EXPECT_EQ(DescribeWork(books_, books_.Items(2)), "1-3 World English Bible (the set of 1-3, 1-4)");
}

// The set alone (the set distribution): "WEB" is the set, not a tie of its two volumes.
TEST_F(BookNames, ASetWinsOverItsOwnVolumes) {
  books_.Delete(1);
  EXPECT_EQ(Named("WEB"), "1-3");
  EXPECT_EQ(Named("World English Bible"), "1-3");
}

// The built tool on the sample distribution: the names reach the book, the tie is a usage error
// naming both candidates.
TEST(BookNamesTool, BooksByNameInTheConfiguredLibrary) {
  const char* build = std::getenv("VM_BUILD_DIR");
  const std::filesystem::path dist = std::filesystem::path(build ? build : "build") / "dist";
  if (!std::filesystem::exists(dist / "vellumark") || !std::filesystem::exists(dist / "Library"))
    GTEST_SKIP() << "the sample distribution is not built";
  auto run = [&](const std::string& args) {
    return test::RunCommand("'" + (dist / "vellumark").string() + "' " + args + " 2>&1");
  };
  const std::string kjv = run("show --book 1-1 John 3:16").out;
  ASSERT_NE(kjv.find("For God so loved the world"), std::string::npos) << kjv;
  for (const char* name : {"KJV", "kjv", "'king james version'"})
    EXPECT_EQ(run(std::string("show --book ") + name + " John 3:16").out, kjv) << name;
  const std::string web = run("show --book 1-2 John 3:16").out;
  EXPECT_NE(web, kjv);
  EXPECT_EQ(run("show --library '" + (dist.parent_path() / "dist-set" / "Library").string() +
                "' --book WEB John 3:16")
                .out,
            web);
  const test::TToolRun tie = run("show --book WEB John 3:16");
  EXPECT_EQ(tie.status, 2);
  EXPECT_EQ(tie.out,
            "vellumark show: 'WEB' names 2 books: 1-2 World English Bible; 1-3 World English "
            "Bible (the set of 1-3, 1-4); give one's PUB-BOOK\nTry 'vellumark show --help'.\n");
  EXPECT_EQ(run("show --book Geneva John 3:16").status, 2);
}

}  // namespace
}  // namespace vm::cli
