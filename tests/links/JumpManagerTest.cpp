/*
 * Checks how an address in a page turns into a jump and which handler then gets it. The base
 * fixture loads a small library from a temporary folder, and its tests run ClassifyLink over
 * tables of addresses, comparing the kind, book, parameters and text of the filled target. The
 * derived fixture assigns handlers that write one line per call into a shared list, so HandleLink
 * is judged both by its result and by the calls it caused. Classification depends on the context
 * book, on which books are installed, on which files exist and, for the special number, on whether
 * a handler is assigned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/library/LibraryManagers.h"
#include "app/links/JumpManager.h"
#include "app/links/UrlUtils.h"
#include "library/LibraryTestSupport.h"

namespace vm {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A library of three books: the Bibles 5-12 and 0-3 from packages, and the cross-reference
// book 5-13 added as a record (the scanner admits Bibles only). Book 9-9 is not installed.
class JumpManagerTest : public ::testing::Test {
 protected:
  // The order matters: the packages must be on disk before Load looks for them, and the jump
  // manager is made last, from a library that already holds all three books.
  JumpManagerTest() {
    std::filesystem::path lib = dir_.Path() / "Library";
    PutPackage(lib / "bible.hbp", Bible(5, 12));
    PutPackage(lib / "sub/other.hbp", Bible(0, 3));
    library_ =
        std::make_unique<TLibraryManager>(std::make_shared<TPathSupplier>(dir_.Folder()), nullptr);
    library_->Load(std::make_shared<TLibraryBuilder>(nullptr), 0);
    // The record is filled in before the move into Books, because xref is empty afterwards.
    auto xref = std::make_unique<TLibraryBook>();
    xref->BookID = {5, 13};
    xref->BookType = btCrossReference;
    library_->Books.Add(std::move(xref));
    jumps_ = std::make_unique<TJumpManager>(*library_, nullptr);
  }

  // A file below the temporary folder; returns its path.
  std::string PutFile(const std::string& relative) {
    // The file has to exist, since an address counts as a file link only when its path names a
    // real file. The content plays no part.
    std::filesystem::path path = dir_.Path() / relative;
    WriteFile(path, "<html></html>");
    return path.string();
  }

  // Each call starts with a fresh target, so no value left by an earlier link can satisfy a check.
  TJumpTarget Classify(const TBookID& context, const std::string& url) {
    TJumpTarget target;
    jumps_->ClassifyLink(context, url, target);
    return target;
  }

  // Members are destroyed in reverse order: the jump manager goes first, then the library, and the
  // temporary folder last, after everything that was loaded from it.
  TTempDir dir_;
  std::unique_ptr<TLibraryManager> library_;
  std::unique_ptr<TJumpManager> jumps_;
};

const TBookID kBible{5, 12};
const TBookID kXRef{5, 13};
// The context of a page that belongs to no book. Links that need a context book then end as
// jkNone.
const TBookID kNoBook{-1, -1};

// The separator goes in front of every entry but the first, so {"pub=5", "book=12"} becomes
// "pub=5|book=12". One string per row keeps the table readable and still checks the order of the
// entries.
std::string Joined(const TJumpParams& params) {
  std::string text;
  for (const std::string& p : params) text += (text.empty() ? "" : "|") + p;
  return text;
}

// The parameters are checked for every row, even for jkNone, because they are filled in and
// rewritten before it is known whether a book was found. Order shows which rule ran first. For
// "verse.asp?ref=Gen%201:1" in the cross-reference book, the missing book number first adds
// "defbible=1", then the redirect adds "sec=-1" behind it and leaves the existing "defbible"
// alone. With "defbible=0" in the link, that entry is overwritten in its place and "sec=-1"
// follows it.
TEST_F(JumpManagerTest, ClassifiesBookLinks) {
  // Only the first "sec" is negated: "sec=-3&sec=9" gives "sec=3" and leaves "sec=9". The row with
  // -2147483648 expects 2147483648, which does not fit a signed 32-bit number, so the negation
  // must not be done in that width.
  struct Case {
    TBookID context;
    const char* url;
    TJumpKind kind;
    TBookID book;  // the resolved book (jkBook, jkWave) or the missing numbers (jkMissingBook)
    const char* params;  // the entries joined by "|"
  } cases[] = {
      // A reference without a book goes to the context book.
      {kBible, "verse.asp?ref=John%203:16", jkBook, kBible, "ref=John 3:16|defbible=1"},
      {kNoBook, "verse.asp?ref=John%203:16", jkNone, {}, "ref=John 3:16|defbible=1"},
      {{0, 3}, "verse.asp?ref=Gen+1:1", jkBook, {0, 3}, "ref=Gen 1:1|defbible=1"},
      // The default book: "sec" negated (1 when absent or not a number), "defbible=1" added.
      {kBible, "book.asp?pub=0&book=-101&sec=7", jkBook, kBible,
       "pub=0|book=-101|sec=-7|defbible=1"},
      {kBible, "book.asp?pub=0&book=-101", jkBook, kBible, "pub=0|book=-101|sec=-1|defbible=1"},
      {kBible, "book.asp?pub=0&book=0&SEC=x", jkBook, kBible, "pub=0|book=0|SEC=-1|defbible=1"},
      {kBible, "book.asp?pub=0&book=-101&sec=-3&sec=9", jkBook, kBible,
       "pub=0|book=-101|sec=3|sec=9|defbible=1"},
      {kBible, "book.asp?pub=0&book=-101&sec=-2147483648", jkBook, kBible,
       "pub=0|book=-101|sec=2147483648|defbible=1"},
      // A link's own "defbible" does not outvote the redirect.
      {kBible, "book.asp?pub=0&book=-101&defbible=0", jkBook, kBible,
       "pub=0|book=-101|defbible=1|sec=-1"},
      // The default book of a page that is no book is no book.
      {kNoBook, "book.asp?pub=0&book=-101", jkNone, {}, "pub=0|book=-101|sec=-1|defbible=1"},
      // Every book link in a cross-reference book goes to that book; "defbible=1" only once.
      {kXRef, "verse.asp?pub=5&book=12&ref=Gen%201:1", jkBook, kXRef,
       "pub=5|book=12|ref=Gen 1:1|sec=-1|defbible=1"},
      {kXRef, "verse.asp?ref=Gen%201:1", jkBook, kXRef, "ref=Gen 1:1|defbible=1|sec=-1"},
      // Installed and missing books, names in any case, the first entry winning.
      {kNoBook, "book.asp?pub=5&book=12&ref=Rom+8", jkBook, kBible, "pub=5|book=12|ref=Rom 8"},
      {kBible, "book.asp?Pub=0&BOOK=3", jkBook, {0, 3}, "Pub=0|BOOK=3"},
      {kBible, "book.asp?pub=5&book=12&pub=9", jkBook, kBible, "pub=5|book=12|pub=9"},
      {kBible, "http://books.example/x/VERSE.ASP?pub=$5&book=0xC", jkBook, kBible,
       "pub=$5|book=0xC"},
      {kBible, "book.asp?pub=9&book=9", jkMissingBook, {9, 9}, "pub=9|book=9"},
      {kBible, "book.asp?pub=9&book=9&wave=1", jkMissingBook, {9, 9}, "pub=9|book=9|wave=1"},
      {kBible, "book.asp?pub=5&book=0", jkMissingBook, {5, 0}, "pub=5|book=0"},
      // "wave" with a value makes an installed book a wave link.
      {kBible, "book.asp?pub=5&book=12&wave=on", jkWave, kBible, "pub=5|book=12|wave=on"},
      {kBible, "book.asp?pub=5&book=12&wave=", jkBook, kBible, "pub=5|book=12|wave="},
      {kBible, "book.asp?pub=0&book=-101&wave=1", jkWave, kBible,
       "pub=0|book=-101|wave=1|sec=-1|defbible=1"},
      // Numbers that are not numbers read as -1: no book.
      {kBible, "book.asp?pub=five&book=12", jkNone, {}, "pub=five|book=12"},
      {kBible, "book.asp?pub=5&book=+12+", jkNone, {}, "pub=5|book= 12 "},
      {kBible, "book.asp?pub=5&book=%2012", jkBook, kBible, "pub=5|book= 12"},
      {kBible, "book.asp?pub=5", jkNone, {}, "pub=5"},
      {kBible, "book.asp?pub=5&ref=", jkNone, {}, "pub=5|ref="},
      // The special number counts only when someone listens for it (not here).
      {kBible, "book.asp?pub=0&book=-102", jkNone, {}, "pub=0|book=-102"},
      // A book link without parameters is nothing.
      {kBible, "book.asp", jkNone, {}, ""},
      {kBible, "verse.asp?&&#top", jkNone, {}, ""},
  };
  for (const Case& c : cases) {
    // Adds the address to every failure message below, as the rows share the same check lines.
    SCOPED_TRACE(c.url);
    TJumpTarget t = Classify(c.context, c.url);
    EXPECT_EQ(int{t.Kind}, int{c.kind});
    EXPECT_EQ(Joined(t.Params), c.params);
    // Book is looked at only for the kinds that resolve to an installed book. The ASSERT leaves
    // the whole test on a null pointer, before the next line would follow it, so later rows are
    // then not run.
    if (c.kind == jkBook || c.kind == jkWave) {
      ASSERT_NE(t.Book, nullptr);
      EXPECT_EQ(t.Book->BookID, c.book);
    }
    if (c.kind == jkMissingBook) {
      EXPECT_EQ(t.Missing, c.book);
    }
  }
}

TEST_F(JumpManagerTest, TheSpecialNumberNeedsAListener) {
  // An empty function is enough, because classification asks only whether a handler is assigned.
  // The same address without one is jkNone in the table above.
  jumps_->OnSpecial = [](std::int32_t, const TJumpParams&) {};
  TJumpTarget t = Classify(kBible, "book.asp?pub=0&book=-102&ref=x");
  EXPECT_EQ(t.Kind, jkSpecial);
  EXPECT_EQ(t.Number, kSpecialBookNumber);
  // With a handler assigned, -102 still needs "pub=0"; under publisher 1 it is an ordinary
  // negative number and names no book.
  EXPECT_EQ(Classify(kBible, "book.asp?pub=1&book=-102").Kind, jkNone);
}

TEST_F(JumpManagerTest, ResolveBookLinkWorksOnGivenParams) {
  TJumpTarget t;
  // Starting from another kind shows that ResolveBookLink sets Kind itself instead of relying on
  // the caller's value.
  t.Kind = jkExternal;
  // "note" has no "=" and must come through untouched. The reference names no book, so the context
  // book is used and "defbible=1" is appended.
  t.Params = {"ref=Ps 23", "note"};
  jumps_->ResolveBookLink(kBible, t);
  EXPECT_EQ(t.Kind, jkBook);
  EXPECT_THAT(t.Params, ElementsAre("ref=Ps 23", "note", "defbible=1"));
}

TEST_F(JumpManagerTest, ClassifiesFilesAndOutsideAddresses) {
  // The space in the name makes the match depend on decoding: "My%20Page.htm" finds this file only
  // as "My Page.htm".
  std::string page = PutFile("Data/My Page.htm");
  // Each folder name stays below the file system's limit; the whole path passes 255 characters.
  std::string longPath = PutFile(std::string(120, 'a') + "/" + std::string(120, 'b') + "/" +
                                 std::string(40, 'c') + ".htm");
  // Guards the premise of the test. The part below the temporary folder alone has 120 + 1 + 120 +
  // 1 + 40 + 4 = 286 characters.
  ASSERT_GT(longPath.size(), 255u);
  std::string longAddress = "https://example.org/" + std::string(300, 'q');
  // For a file, text is the decoded path and the query is split into params: "?a=1&b=x%2Cy#f"
  // gives "a=1" and "b=x,y", and the fragment is dropped. For an outside address, text is the
  // whole address as written, query included, and params stays empty. That is why the missing
  // "none.htm?a=1" keeps its "?a=1".
  struct Case {
    std::string url;
    TJumpKind kind;
    std::string text;
    std::vector<std::string> params;
  } cases[] = {
      {"file://" + std::string(dir_.Path()) + "/Data/My%20Page.htm?a=1&b=x%2Cy#f",
       jkFile,
       page,
       {"a=1", "b=x,y"}},
      {page + "?TocPath=1#2", jkFile, page, {"TocPath=1#2"}},  // no scheme: a plain path
      {"file://" + longPath, jkFile, longPath, {}},            // whole, not cut at 255
      {"file://" + std::string(dir_.Path()) + "/Data/none.htm?a=1",
       jkExternal,
       "file://" + std::string(dir_.Path()) + "/Data/none.htm?a=1",
       {}},
      {"file://" + std::string(dir_.Path()) + "/Data",
       jkExternal,
       "file://" + std::string(dir_.Path()) + "/Data",
       {}},  // a folder is no file
      {"https://example.org/a?x=1", jkExternal, "https://example.org/a?x=1", {}},
      {"mailto:someone@example.org", jkExternal, "mailto:someone@example.org", {}},
      {"about:blank", jkExternal, "about:blank", {}},
      {"", jkExternal, "", {}},
      {longAddress, jkExternal, longAddress, {}},  // whole, not cut at 255
      // An HTTP address of an existing local path is still outside.
      {"http://host" + page, jkExternal, "http://host" + page, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    TJumpTarget t = Classify(kBible, c.url);
    EXPECT_EQ(int{t.Kind}, int{c.kind});
    EXPECT_EQ(t.Text, c.text);
    // An empty list in the table demands that no parameter was produced; it does not skip the
    // check.
    EXPECT_THAT(t.Params, ElementsAreArray(c.params));
  }
}

// "50%" ends right after the percent sign, and "%G1" has a digit that is not hexadecimal. The
// second address names an existing file, because an address that is no file would go outside with
// its query unread. HandleLink lets the error through to its caller.
TEST_F(JumpManagerTest, ABrokenQueryEscapeRaises) {
  std::string page = PutFile("x.htm");
  TJumpTarget t;
  EXPECT_THROW(jumps_->ClassifyLink(kBible, "verse.asp?ref=50%", t), EUrlDecodeError);
  EXPECT_THROW(jumps_->HandleLink(kBible, page + "?a=%G1"), EUrlDecodeError);
}

// Every handler records its call as one line.
class JumpDispatchTest : public JumpManagerTest {
 protected:
  // Gives all six kinds of jump a recording handler. OnMissingBook and OnExternal receive no
  // parameters, so they record an empty list, and a missing book shows as "missing 9-9" even when
  // the link had a "ref".
  void AssignAll() {
    jumps_->OnBook = [this](const TLibraryBook& book, const TJumpParams& params) {
      Record("book " + BookIDToStr(book.BookID), params);
      return 0;
    };
    jumps_->OnFile = [this](const std::string& path, const TBookID& context,
                            const TJumpParams& params) {
      Record("file " + path + " " + BookIDToStr(context), params);
    };
    jumps_->OnSpecial = [this](std::int32_t number, const TJumpParams& params) {
      Record("special " + std::to_string(number), params);
    };
    jumps_->OnWave = [this](const TLibraryBook& book, const TJumpParams& params) {
      Record("wave " + BookIDToStr(book.BookID), params);
    };
    jumps_->OnMissingBook = [this](std::int32_t pub, std::int32_t book) {
      Record("missing " + std::to_string(pub) + "-" + std::to_string(book), {});
    };
    jumps_->OnExternal = [this](const std::string& address) { Record("external " + address, {}); };
  }
  // The line is taken by value and extended here, one space before each parameter, as in "book
  // 5-12 ref=jn3:16 defbible=1".
  void Record(std::string line, const TJumpParams& params) {
    for (const std::string& p : params) line += " " + p;
    calls_.push_back(line);
  }
  std::vector<std::string> calls_;
};

TEST_F(JumpDispatchTest, EachKindGoesToItsHandler) {
  AssignAll();
  std::string page = PutFile("p.htm");
  struct Case {
    std::string url;
    bool result;
    std::string call;  // "" for none
  } cases[] = {
      {"verse.asp?ref=jn3:16", true, "book 5-12 ref=jn3:16 defbible=1"},
      {"book.asp?pub=0&book=-102", true, "special -102 pub=0 book=-102"},
      {"file://" + page + "?q=1", true, "file " + page + " 5-12 q=1"},
      {"https://example.org/", true, "external https://example.org/"},
      {"book.asp?pub=5&book=12&wave=1", true, "wave 5-12 pub=5 book=12 wave=1"},
      {"book.asp?pub=9&book=9&ref=x", true, "missing 9-9"},
      {"book.asp", false, ""},
      {"book.asp?pub=-5&book=3", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // All rows share one fixture, so calls of the row before must go first.
    calls_.clear();
    EXPECT_EQ(jumps_->HandleLink(kBible, c.url), c.result);
    // The whole list is compared: a handled link makes exactly one call, and a link with the
    // result false makes none. The row with publisher -5 shows that negative numbers are not
    // reported as a missing book.
    EXPECT_THAT(calls_,
                c.call.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.call});
  }
}

// The result true means that the link was recognised, not that something acted on it. The
// addresses cover the book, file, outside, wave and missing kinds. The special number is left out,
// because without its handler it is not recognised at all.
TEST_F(JumpDispatchTest, UnassignedHandlersAreSkipped) {
  jumps_->OnExternal = nullptr;
  std::string page = PutFile("p.htm");
  for (const std::string& url :
       {std::string("verse.asp?ref=jn3:16"), "file://" + page, std::string("https://example.org/"),
        std::string("book.asp?pub=5&book=12&wave=1"), std::string("book.asp?pub=9&book=9")})
    EXPECT_TRUE(jumps_->HandleLink(kBible, url)) << url;
  EXPECT_THAT(calls_, IsEmpty());
}

// HandleLink neither swallows the exception nor turns it into a result, so callers have to expect
// whatever a handler throws.
TEST_F(JumpDispatchTest, AHandlersErrorReachesTheCaller) {
  jumps_->OnBook = [](const TLibraryBook&, const TJumpParams&) -> int {
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(jumps_->HandleLink(kBible, "verse.asp?ref=x"), std::runtime_error);
}

TEST_F(JumpDispatchTest, StartUpAssignsOnlyTheBookHandler) {
  // Uses its own manager instead of jumps_, because the subject here is what CreateJumpManager
  // assigns.
  auto manager = CreateJumpManager(*library_, std::make_shared<TRecordingUIServices>(),
                                   [this](const TLibraryBook& book, const TJumpParams& params) {
                                     Record("book " + BookIDToStr(book.BookID), params);
                                     return 0;
                                   });
  EXPECT_TRUE(manager->HandleLink(kBible, "verse.asp?ref=Ps%2023"));
  // False follows from the missing OnSpecial handler: the link is classified as jkNone.
  EXPECT_FALSE(manager->HandleLink(kBible, "book.asp?pub=0&book=-102"));
  EXPECT_FALSE(manager->OnFile || manager->OnSpecial || manager->OnWave || manager->OnMissingBook);
  EXPECT_THAT(calls_, ElementsAre("book 5-12 ref=Ps 23 defbible=1"));
}

}  // namespace
}  // namespace vm
