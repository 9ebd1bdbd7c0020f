/*
 * Tests the records a library is made of, apart from a full load: single books, the list that owns
 * them, the event that tells listeners about changes, and set files. It also checks how the
 * console version of the UI prints messages. Books start with an invalid ID and no set, lists
 * guard their indexes with assertions, and a set file that cannot be used gives a null pointer
 * instead of an exception.
 */
#include <gtest/gtest.h>

#include "app/library/LibraryBooks.h"
#include "app/library/LibraryManagers.h"
#include "app/library/LibrarySets.h"
#include "common/util/Assertions.h"
#include "common/util/UIServices.h"
#include "library/LibraryTestSupport.h"

namespace vm {
namespace {

// The title serves as a tag that tells apart books with equal IDs.
std::unique_ptr<TLibraryBook> MakeBook(std::int32_t pub, std::int32_t num, std::string title) {
  auto b = std::make_unique<TLibraryBook>();
  b->BookID = MakeBookID(pub, num);
  b->Title = std::move(title);
  return b;
}

// Attributes start as an absent list, which is not the same as an empty one.
TEST(LibraryBook, StartsEmptyAndOutsideEverySet) {
  TLibraryBook b;
  EXPECT_EQ(b.BookID, (TBookID{-1, -1}));
  EXPECT_EQ(b.SetIndex, -1);
  EXPECT_FALSE(b.Attributes.has_value());
  EXPECT_FALSE(b.HasRedWords || b.HasStrongs || b.HasOT || b.HasNT || b.HasApoc);
}

// A set's long name outranks the title for display, while a short name affects only GetShortName.
TEST(LibraryBook, NamesFallBackToTheTitle) {
  TLibraryBook b;
  b.Title = "King James Version";
  EXPECT_EQ(b.GetShortName(), "King James Version");
  EXPECT_EQ(b.GetDisplayTitle(), "King James Version");
  b.ShortName = "KJV";
  b.SetLongName = "The Whole Set";
  EXPECT_EQ(b.GetShortName(), "KJV");
  EXPECT_EQ(b.GetDisplayTitle(), "The Whole Set");
}

TEST(LibraryBook, AttributesHaveNameValueSemantics) {
  TLibraryBook b;
  b.SetAttribute("Font", "Times");
  b.SetAttribute("Size", "12");
  b.SetAttribute("FONT", "Arial");  // same name, other case: replaces in place
  // The entry keeps its place in the list but takes the new spelling of the name.
  EXPECT_EQ(*b.Attributes, (TNameValueList{{"FONT", "Arial"}, {"Size", "12"}}));
  EXPECT_EQ(b.GetAttribute("font"), "Arial");
  b.SetAttribute("size", "");  // an empty value removes the line
  EXPECT_EQ(*b.Attributes, (TNameValueList{{"FONT", "Arial"}}));
  // A removed attribute reads as empty text, the same as one that was never set.
  EXPECT_EQ(b.GetAttribute("Size"), "");
  b.AddAuthor("Smith", "John");
  EXPECT_EQ(b.Authors, (std::vector<TAuthor>{{"Smith", "John"}}));
}

// Books b and d share the ID 0-9. Sorting keeps them in the order they were added, and numbers
// compare as integers, so 9 comes before 10 and the titles read "bdca".
TEST(LibraryBookList, FindsTheFirstMatchAndSortsByPublisherThenNumber) {
  TLibraryBookList list;
  list.Add(MakeBook(2, 1, "a"));
  list.Add(MakeBook(0, 9, "b"));
  list.Add(MakeBook(0, 10, "c"));
  list.Add(MakeBook(0, 9, "d"));
  EXPECT_EQ(list.FindByID(MakeBookID(0, 9))->Title, "b");
  EXPECT_EQ(list.FindByNumbers(2, 1)->Title, "a");
  EXPECT_EQ(list.FindByNumbers(9, 0), nullptr);
  list.SortByID();
  std::string order;
  for (int i = 0; i < list.Count(); ++i) order += list.Items(i).Title;
  EXPECT_EQ(order, "bdca");
  // Removes b, so the next search finds the second book with the same ID.
  list.Delete(0);
  EXPECT_EQ(list.FindByID(MakeBookID(0, 9))->Title, "d");
  // Three books are left, which makes 3 the first index past the end.
  EXPECT_THROW(list.Items(3), EAssertionFailed);
  EXPECT_THROW(list.Delete(-1), EAssertionFailed);
}

TEST(LibraryEvent, FiresInOrderWithEachContext) {
  TEvent event;
  std::string log;
  int a = 1, b = 2;
  TLibraryManager* seen = nullptr;
  auto cb = [&](void* ctx, TLibraryManager& m) {
    log += std::to_string(*static_cast<int*>(ctx));
    seen = &m;
  };
  event.Subscribe(cb, &a);
  event.Subscribe(cb, &b);
  // The same context may subscribe twice and is then called twice, in order of subscription.
  event.Subscribe(cb, &a);
  TTempDir dir;
  TLibraryManager manager(std::make_shared<TPathSupplier>(dir.Folder()), nullptr);
  event.Fire(manager);
  EXPECT_EQ(log, "121");
  EXPECT_EQ(seen, &manager);
  // Removes both subscriptions made with this context, leaving only the one for b.
  event.Unsubscribe(&a);
  EXPECT_EQ(event.Count(), 1);
}

// Count fixes the length of the book array. A missing or unreadable entry becomes {-1, -1}, so the
// books after it keep their positions, as 5-6 does in garbage.set. A count that is absent, zero,
// negative or huge gives no set at all.
TEST(LibrarySets, LoadLibrarySetTable) {
  TTempDir dir;
  struct Case {
    const char* name;
    const char* text;
    bool loads;
    TBookIDArray books;
  } cases[] = {
      {"two.set",
       "[Contents]\nCount=2\nbook0=0-3\nbook1=0:4\n[Properties]\nLongname=Long\nShortname=Sh\n"
       "Category=Cat\n",
       true,
       {{0, 3}, {0, 4}}},
      {"missing.set", "[contents]\ncount=2\nBOOK0=1-2\n", true, {{1, 2}, {-1, -1}}},
      {"garbage.set",
       "[Contents]\nCount=3\nbook0=x\nbook1=5-6\nbook2=\n",
       true,
       {{-1, -1}, {5, 6}, {-1, -1}}},
      {"zero.set", "[Contents]\nCount=0\nbook0=1-2\n", false, {}},
      {"negative.set", "[Contents]\nCount=-1\n", false, {}},
      {"nocontents.set", "[Properties]\nLongname=Long\n", false, {}},
      {"huge.set", "[Contents]\nCount=2147483647\nbook0=1-2\n", false, {}},
  };
  for (const Case& c : cases) {
    WriteFile(dir.Path() / c.name, c.text);
    auto set = LoadLibrarySet((dir.Path() / c.name).string());
    ASSERT_EQ(set != nullptr, c.loads) << c.name;
    if (!set) continue;
    EXPECT_EQ(set->FileName, c.name);
    EXPECT_EQ(set->Books, c.books) << c.name;
    EXPECT_EQ(set->BookCount(), static_cast<int>(c.books.size()));
  }
  auto set = LoadLibrarySet((dir.Path() / "two.set").string());
  EXPECT_EQ(set->LongName, "Long");
  EXPECT_EQ(set->ShortName, "Sh");
  EXPECT_EQ(set->Category, "Cat");
  EXPECT_EQ(set->GetBook(1), (TBookID{0, 4}));
  // A file that does not exist is treated like one without contents.
  EXPECT_EQ(LoadLibrarySet((dir.Path() / "absent.set").string()), nullptr);
}

// Line breaks are printed as a backslash and an n, so each message stays on one line. The pair
// "\r\n" counts as one break, and a lone "\r" or "\n" also counts as one.
TEST(UIServices, ConsoleBoxesAreOneLineEach) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  TConsoleUIServices console(out);
  console.ShowInformation("a\r\n\r\nb");
  console.ShowError("Duplicate book: \rx\ny");
  // The stream has to be repositioned between writing and reading.
  std::rewind(out);
  char buf[256] = {};
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, out);
  std::fclose(out);
  EXPECT_EQ(std::string(buf, n), "info: a\\n\\nb\nerror: Duplicate book: \\nx\\ny\n");
}

}  // namespace
}  // namespace vm
