// The book reader as a whole: the word-scanner switches it derives at open (the apostrophe rule
// through the book's word index), the display state it shares, the companions it hands out and
// re-points at every open, and the page operations it forwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/Fixtures.h"
#include "common/util/Assertions.h"

namespace vm {
namespace {

using test::TempDir;
using test::TOpenBook;

constexpr TCompilerVersion kOld = TCompilerVersion::Make(3, 0, 4, 0);
constexpr TCompilerVersion kNew = TCompilerVersion::Make(3, 8, 5, 0);

// The apostrophe rule is the second lowest byte of the switches: 0x00000100 gives 1.
std::uint8_t ApostropheByte(std::uint32_t switches) { return (switches >> 8) & 0xFF; }

TEST(ReaderScanner, ApostropheRuleIsDecidedThroughTheIndex) {
  struct TCase {
    const char* name;
    TCompilerVersion version;
    bool writeIndex;
    bool indexListsApostrophe;
    std::uint8_t expected;
  } cases[] = {
      {"old book, index lists '", kOld, true, true, 1},
      {"old book, index without '", kOld, true, false, 0},
      {"old book without an index", kOld, false, false, 0},
      {"new book: the index is not asked", kNew, false, true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TBookWriter w = test::SmallBible();
    w.CompilerVersion = c.version;
    w.Utf8Flag = 0;
    w.WriteIndex = c.writeIndex;
    // Only the first row ends with 1: the version must be old, the index must exist and it must
    // list the apostrophe. The last row sets this flag too, but writes no index and has a new
    // version.
    w.IndexApostropheRule = c.indexListsApostrophe;
    TOpenBook book(w, dir);
    // The rule must be the same in the options handed to callers and in the reader's own scanner.
    EXPECT_EQ(ApostropheByte(book->GetWordScanOptions(1)), c.expected);
    EXPECT_EQ(ApostropheByte(book->WordScanner().GetSwitches()), c.expected);
    // The index is released again once asked.
    EXPECT_EQ(book.Manager->UseCount(dir.Path("Book.idx")), 0u);
  }
}

// An index that is absent just means rule 0, as the test above shows, but one that is present and
// unreadable must not be passed over: the open throws.
TEST(ReaderScanner, ADamagedIndexOfAnOldBookFailsTheOpen) {
  TempDir dir;
  TBookWriter w = test::SmallBible();
  // The version has to be old, since the index of a new book is not consulted for the apostrophe
  // and the damage would not be met this way.
  w.CompilerVersion = kOld;
  w.Utf8Flag = 0;
  w.Write(dir.Path("Book.hbp"));
  // Written after the book, so these ten bytes are what the reader finds under the index name.
  dir.Write("Book.idx", std::string(10, '\0'));
  TBookReader reader;
  EXPECT_THAT(
      [&] {
        reader.Open(dir.Path("Book.hbp"), GetFileOpener(), {0, 0});
      },
      testing::Throws<EBookReadError>(
          testing::Field(&EBookReadError::Code, testing::Eq(kBookReadDamaged))));
  // Close must also be accepted after an Open that threw.
  reader.Close();
}

TEST(ReaderScanner, SwitchesAgreeWithTheWritersForEveryVersionEncodingAndType) {
  const TCompilerVersion versions[] = {
      TCompilerVersion::Make(2, 9, 0, 0),  TCompilerVersion::Make(3, 0, 5, 0),
      TCompilerVersion::Make(3, 5, 0, 0),  TCompilerVersion::Make(3, 8, 4, 62),
      TCompilerVersion::Make(3, 8, 4, 63), TCompilerVersion::Make(8, 0, 0, 0)};
  for (TCompilerVersion version : versions)
    for (std::uint8_t utf8 : {0, 1})
      for (std::uint8_t type : {btBible, btCommentary}) {
        SCOPED_TRACE(version.ToString() + " utf8 " + std::to_string(utf8) + " type " +
                     std::to_string(type));
        TempDir dir;
        TBookWriter w = test::SmallBible();
        w.CompilerVersion = version;
        w.Utf8Flag = utf8;
        w.BookType = type;
        w.WriteIndex = true;
        // Every book gets an index that lists the apostrophe, so a version that consults it finds
        // the rule set, and one that does not must still agree with the writer.
        w.IndexApostropheRule = true;
        TOpenBook book(w, dir);
        // The expected value is the writer's own calculation, not a table of constants: reader and
        // writer must split text into words alike, or the word numbers in an index would not fit
        // the text.
        const std::uint32_t written = w.WordScanSwitches();
        // The argument fills the lowest byte: 1 for a Bible, 0 for a commentary.
        EXPECT_EQ(book->GetWordScanOptions(type == btBible), written);
        EXPECT_EQ(book->WordScanner().GetSwitches(), written);
        // The first byte is the caller's, the other three the book's.
        EXPECT_EQ(book->GetWordScanOptions(1), (written & 0xFFFFFF00u) | 1u);
      }
}

TEST(ReaderState, OwnStateForwardsEveryOption) {
  TempDir dir;
  TOpenBook book(test::SmallBible(), dir);
  IBookReader& reader = *book.Reader;
  const std::shared_ptr<IBookReaderState>& state = book->State();
  ASSERT_NE(state, nullptr);

  // Each option is set through the reader and read back twice, from the state and from the reader,
  // so a setter wired to the wrong option fails on its row.
  struct TFlag {
    bool (IBookReader::*get)();
    void (IBookReader::*set)(bool);
    bool (IBookReaderState::*stateGet)();
  } flags[] = {
      {&IBookReader::GetRedLetters, &IBookReader::SetRedLetters, &IBookReaderState::GetRedLetters},
      {&IBookReader::GetParagraphMode, &IBookReader::SetParagraphMode,
       &IBookReaderState::GetParagraphMode},
      {&IBookReader::GetShowStrongs, &IBookReader::SetShowStrongs,
       &IBookReaderState::GetShowStrongs},
  };
  for (const TFlag& f : flags) {
    EXPECT_FALSE((reader.*f.get)());
    (reader.*f.set)(true);
    EXPECT_TRUE(((*state).*f.stateGet)());
    EXPECT_TRUE((reader.*f.get)());
  }
  reader.SetSearchTermHiLiteOn("<b>");
  reader.SetSearchTermHiLiteOff("</b>");
  EXPECT_EQ(state->GetSearchTermHiLiteOn(), "<b>");
  EXPECT_EQ(reader.GetSearchTermHiLiteOff(), "</b>");
  reader.SetSearchWords("grace\r\nlight");
  // SearchWords is called on the concrete class, so the cast relies on the reader having made a
  // TBookReaderState for itself.
  EXPECT_EQ(static_cast<TBookReaderState&>(*state).SearchWords(), (TStringArray{"grace", "light"}));
  // Zero is a real colour, black, and must not be dropped as if it were unset.
  const TColor colors[] = {0x0080FFFF, 0x00000000};
  reader.SetHighlightColors(colors);
  EXPECT_EQ(state->GetHighlightColors(), (TStringArray{"#ffff80", "#000000"}));
}

TEST(ReaderState, HitsAreCopiedIntoTheReaderAndTheStateAndClearedByAnEmptyList) {
  TempDir dir;
  TOpenBook book(test::SmallBible(), dir);
  TOccurrenceList hits({7, 42});
  hits.AddOccurrence(2, 1, 1);
  hits.AddOccurrence(5, 0, 1);
  book->SetHits(&hits);
  TOccurrenceList* own = book->GetHits();
  TOccurrenceList* shared = book->State()->GetHits();
  ASSERT_NE(own, nullptr);
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(own, &hits);
  // Reader and state each hold a copy of their own, so neither pointer may be the caller's list or
  // the other's.
  EXPECT_NE(own, shared);
  ASSERT_EQ(own->GetCount(), 2);
  EXPECT_EQ(shared->GetItem(1)->Position, 5);
  hits.AddOccurrence(9, 0, 1);  // the copies do not follow the caller's list
  EXPECT_EQ(own->GetCount(), 2);

  TOccurrenceList empty({7, 42});
  book->SetHits(&empty);
  EXPECT_EQ(book->GetHits(), nullptr);
  EXPECT_EQ(book->State()->GetHits(), nullptr);
  // Filled again first, so that the null call has something to clear.
  book->SetHits(&hits);
  book->SetHits(nullptr);
  EXPECT_EQ(book->GetHits(), nullptr);
}

TEST(ReaderState, ReadersCreatedWithOneStateShareOptionsAndHits) {
  TempDir dir;
  auto state = std::make_shared<TBookReaderState>();
  test::SmallBible().Write(dir.Path("Book.hbp"));
  TBookReader first(state), second(state);
  first.Open(dir.Path("Book.hbp"), GetFileOpener(), {0, 0});
  second.Open(dir.Path("Book.hbp"), GetFileOpener(), {0, 0});
  // Set on one reader and seen through the other, because the option lives in the shared state and
  // not in the reader.
  first.SetParagraphMode(true);
  EXPECT_TRUE(second.GetParagraphMode());
  TOccurrenceList hits({7, 42});
  hits.AddOccurrence(1, 0, 1);
  first.SetHits(&hits);
  EXPECT_NE(second.State()->GetHits(), nullptr);
  EXPECT_EQ(second.GetHits(), nullptr);  // the reader's own copy belongs to the one that set it
  // A reader without a state has its own.
  TBookReader alone;
  EXPECT_NE(alone.State(), state);
  EXPECT_FALSE(alone.GetParagraphMode());
}

TEST(ReaderCompanions, ContentsToursTopicsAndDatesComeThroughTheReader) {
  TempDir dir;
  TOpenBook book(test::DevotionalBook("January"), dir);
  IBookReader& reader = *book.Reader;
  std::shared_ptr<ITOCReader> toc = reader.GetTOCReader();
  ASSERT_EQ(toc->GetCount(), 2);
  EXPECT_EQ(toc->GetTitle(0), "January");
  EXPECT_FALSE(toc->IsFiltered());
  std::shared_ptr<IToursReader> tours = reader.GetToursReader();
  ASSERT_EQ(tours->GetTourCount(), 1);
  EXPECT_EQ(tours->GetStop(0, 0).Title, "Stop one");

  std::shared_ptr<IMainTopics> topics = reader.GetMainTopics();
  EXPECT_EQ(reader.GetMainTopics(), topics);  // made once
  ASSERT_EQ(topics->GetCount(), 2);
  EXPECT_FALSE(topics->UsesTableOfContents());

  ASSERT_EQ(reader.GetDateCount(), 2);
  const std::uint8_t* jan15 = reader.GetDateRecord(0);
  // There is no record for January 20, so the search moves on from January 15 to February 1, which
  // is record 1.
  EXPECT_EQ(reader.FindDate(1, 20, 0), reader.GetDateRecord(1));  // the next later day
  EXPECT_EQ(reader.GetDatePosition(jan15), 1);
  TDateItemArray items;
  EXPECT_EQ(reader.GetDateItems(jan15, items), 2);
  EXPECT_EQ(items[1], (TDateItem{2, "Evening"}));
  EXPECT_EQ(reader.GetDateGroup(jan15), 0);
  TDateItemComplete at;
  // Position 3 starts no item itself; it belongs to the last item that starts at or before it,
  // Evening at position 2.
  ASSERT_TRUE(reader.GetDateItemAt(3, at));
  EXPECT_EQ(at.Record, jan15);
  EXPECT_EQ(at.Item.Title, "Evening");

  TSRLinkInfo label = book->GetLocationInfo(2, 2);
  EXPECT_EQ(label.Label, "Jan 15 Evening");
  EXPECT_EQ(label.ShortLabel, "1/15");
  EXPECT_EQ(book->GetLocationLabel(8, 8), "Feb 1 Feb first");
}

TEST(ReaderCompanions, AReopenRepointsContentsTopicsAndDates) {
  TempDir dir;
  TOpenBook book(test::DevotionalBook("January"), dir, "First");
  std::shared_ptr<IMainTopics> topics = book->GetMainTopics();
  // The filter leaves one of the two topics. It is set so that the reopen below has something to
  // undo.
  topics->SetFilter("mo", nullptr);
  ASSERT_EQ(topics->GetCount(), 1);

  TBookWriter second = test::DevotionalBook("Janvier");
  second.Topics = {{"Noah", 9}};
  second.Dates = {{3, 1, {{5, "March"}}, 0}};
  second.Write(dir.Path("Second.hbp"));
  // Opened over the first book without a Close between. The opener shares the fixture's manager,
  // whose use counts can then show that the first book's files were let go.
  book->Open(dir.Path("Second.hbp"), std::make_shared<TFileOpener>(book.Manager), {0, 0});
  EXPECT_EQ(book->GetTOCReader()->GetTitle(0), "Janvier");
  EXPECT_EQ(book->GetMainTopics(), topics);  // the same object, re-pointed: all topics again
  // "Noah" does not contain "mo", so a count of 1 shows that the filter went with the old book.
  ASSERT_EQ(topics->GetCount(), 1);
  EXPECT_EQ(topics->GetTopicName(0, false), "Noah");
  ASSERT_EQ(book->GetDateCount(), 1);
  EXPECT_EQ(book->GetDatePosition(book->GetDateRecord(0)), 5);
  // The first book's files were released.
  EXPECT_EQ(book.Manager->UseCount(dir.Path("First.dat")), 0u);
}

TEST(ReaderCompanions, DatesOfAClosedReaderAssert) {
  TempDir dir;
  TOpenBook book(test::DevotionalBook("January"), dir);
  // The book was open before, so this checks that Close really ends access to the dates, not
  // merely that a fresh reader has none.
  book->Close();
  EXPECT_THROW(book->GetDateCount(), EAssertionFailed);
  EXPECT_THROW(book->GetLocationLabel(1, 1), EAssertionFailed);
}

TEST(ReaderPages, BaseTagAndStyleLinksUseTheFoldersFileAddress) {
  TempDir dir;
  // The space and the # both need escaping in an address; a bare # would start the fragment and
  // cut the folder name short.
  std::filesystem::create_directory(dir.Path("My #1 Books"));
  TBookWriter w = test::SmallBible();
  w.WriteIndex = true;
  std::string file = dir.Path("My #1 Books/Bible.hbp");
  w.Write(file);
  TBookReader reader;
  reader.Open(file, GetFileOpener(), {0, 0});
  // Despite its name GetBaseURL gives the plain folder path, with nothing escaped; the escaped
  // address appears in BaseTag and the links.
  EXPECT_EQ(reader.GetBaseURL(), dir.Path("My #1 Books/"));
  const std::string url = FileURLOfPath(dir.Path("My #1 Books/"));
  EXPECT_THAT(url, testing::EndsWith("/My%20%231%20Books/"));
  EXPECT_EQ(reader.BaseTag(), "<base href=\"" + url + "\">\r\n");

  std::string page = reader.GetPage(1, "", "");
  // The base tag comes straight after <head>, ahead of the style links, because a base address
  // only governs what follows it.
  EXPECT_THAT(page, testing::HasSubstr("<html><head>" + reader.BaseTag()));
  // The Linked style sheet has its full address even before the switch is set, while bible.css is
  // still relative. The backslash is kept as it is.
  EXPECT_THAT(page, testing::HasSubstr("href=\"" + url + "Linked\\verse.css\""));
  EXPECT_THAT(page, testing::HasSubstr("href=\"bible.css\""));
  reader.SetAbsoluteStyleLinks(true);  // reaches the open book's page assembly
  EXPECT_THAT(reader.GetPage(1, "", ""), testing::HasSubstr("href=\"" + url + "bible.css\""));

  // A relative file name keeps its folder as given; its address is absolute.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path(""));
  // Asked back from the system instead of built from dir, as the two can be spelled differently
  // when the temporary folder is reached through a symbolic link.
  const std::string here = FileURLOfPath(std::filesystem::current_path().string() + "/");
  reader.Open("My #1 Books/Bible.hbp", GetFileOpener(), {0, 0});
  // Put back before the checks, since the working directory belongs to the whole process. BaseTag
  // must still name the old one, so the address cannot depend on where the process stands when it
  // is asked for.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(reader.GetBaseURL(), "My #1 Books/");
  EXPECT_EQ(reader.BaseTag(), "<base href=\"" + here + "My%20%231%20Books/\">\r\n");
}

TEST(ReaderPages, TheBufferFormNeverWritesPastTheBuffer) {
  TempDir dir;
  TOpenBook book(test::SmallBible(), dir);
  const std::string page = book->GetPage(1, "", "");
  std::string buffer(page.size(), '#');  // one byte short of the NUL
  // A buffer that is too small gives the needed size, NUL included, as a negative number: a page
  // of 100 bytes returns -101, and the buffer stays untouched.
  EXPECT_EQ(book->GetPage(1, std::span<char>(buffer), "", ""),
            -static_cast<std::int32_t>(page.size() + 1));
  EXPECT_EQ(buffer, std::string(page.size(), '#'));
  buffer.resize(page.size() + 1);
  // On success the result is the length without the NUL, although the NUL is written, so the
  // buffer needs one byte more than the number returned.
  EXPECT_EQ(book->GetPage(1, std::span<char>(buffer), "", ""),
            static_cast<std::int32_t>(page.size()));
  EXPECT_EQ(buffer, page + '\0');
  // Only a lower limit is checked: the size may exceed the page's length but must not fall below
  // it.
  EXPECT_GE(book->GetPageSize(1, "", ""), static_cast<std::int32_t>(page.size()));
  EXPECT_THROW(book->GetPage(3, "", ""), EAssertionFailed);  // a head block
}

}  // namespace
}  // namespace vm
