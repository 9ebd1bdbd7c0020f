/*
 * Compiles small OSIS texts into books and checks the four files of each (.hbp, .dat, .map and
 * .idx) by opening them with the readers, by comparing their bytes and by counting what is left in
 * the folder. The later tests make a run fail through bad input, refused options, an injected
 * write error or a resource limit, and then check the message and that an earlier book is
 * unchanged. Injected errors go through the WriteCall option; process limits are set in a forked
 * child, so that they cannot reach the other tests.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/library/BookProperties.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/bookfiles/ReadIdx.h"
#include "common/reading/Readers.h"
#include "common/reading/TocReaders.h"
#include "common/util/HtmlText.h"
#include "compiler/BookCompiler.h"
#include "compiler/CompilerTestSupport.h"
#include "compiler/IdxWriter.h"

namespace vm {
namespace {

using test::Osis;
using test::TempDir;

// Two books of two chapters' worth, one deuterocanonical, given out of order.
const std::string kBible = Osis(
    "<div type=\"book\" osisID=\"John\"><chapter osisID=\"John.3\">"
    "<verse osisID=\"John.3.16\">For God so loved the world</verse>"
    "<verse osisID=\"John.3.17\"><q who=\"Jesus\">For God sent not</q></verse></chapter>"
    "<chapter osisID=\"John.4\"><verse osisID=\"John.4.1\">When therefore</verse></chapter>"
    "</div>"
    "<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse osisID=\"Gen.1.1\">"
    "In the <w lemma=\"strong:H7225\">beginning</w> God</verse>"
    "<verse osisID=\"Gen.1.2 Gen.1.3\">And the earth</verse></chapter></div>"
    "<div type=\"book\" osisID=\"Tob\"><chapter osisID=\"Tob.1\"><verse osisID=\"Tob.1.1\">"
    "The book</verse></chapter></div>");

// Compiles the text in its constructor. The folder is a member, so it lasts as long as the object
// and a test can go on reading the files at Package.
struct TCompiled {
  TempDir Dir;
  TCompileResult Result;
  std::string Package;
  TCompiled(const std::string& osis, const TCompileOptions& options) {
    Package = Dir.Path("test.hbp");
    // The input goes into the same folder as the output, which matters to any test that counts
    // files there.
    Result = CompileOsisFile(Dir.Write("in.xml", osis), Package, options);
  }
};

TEST(BookCompiler, WritesABookTheReaderFindsEveryVerseIn) {
  TCompileOptions options;
  options.BookID = {7, 3};
  TCompiled c(kBible, options);
  // Verses are counted by their numbers, not by their elements: "Gen.1.2 Gen.1.3" is one element
  // but two verses, which makes 7 verses on 6 positions.
  EXPECT_EQ(c.Result.Books, 3u);
  EXPECT_EQ(c.Result.Chapters, 4u);
  EXPECT_EQ(c.Result.Verses, 7u);

  TBookReader reader;
  reader.Open(c.Package, GetFileOpener(), {7, 3});
  EXPECT_TRUE(reader.IsUtf8());
  // Books in number order: Genesis 1:1 is position 1; Gen 1:2 and 1:3 share position 2.
  struct Case {
    TVerseRef ref;
    std::int32_t position;
  } cases[] = {{MakeVerseRef(1, 1, 1), 1},   {MakeVerseRef(1, 1, 2), 2},
               {MakeVerseRef(1, 1, 3), 2},   {MakeVerseRef(43, 3, 16), 3},
               {MakeVerseRef(43, 3, 17), 4}, {MakeVerseRef(43, 4, 1), 5},
               {MakeVerseRef(67, 1, 1), 6}};
  // The position starts at -1 so that a lookup that leaves it alone cannot pass by chance.
  for (const Case& k : cases) {
    std::int32_t position = -1;
    EXPECT_TRUE(reader.FindPosition(k.ref, position)) << FormatVerseRef(k.ref);
    EXPECT_EQ(position, k.position) << FormatVerseRef(k.ref);
  }
  // One head block per book, one page per chapter, each page in its book's document.
  EXPECT_EQ(reader.GetBlockCount(), 3 + 4);
  // Position 5 is John 4:1 and position 3 is John 3:16. Their pages differ but share the head
  // block of John, while Genesis has another.
  std::int32_t john4 = reader.PageOfPosition(5);
  EXPECT_EQ(reader.HeadOfPage(john4), reader.HeadOfPage(reader.PageOfPosition(3)));
  EXPECT_NE(reader.HeadOfPage(john4), reader.HeadOfPage(reader.PageOfPosition(1)));
  std::string page(reader.ReadBlock(john4));
  // Offset 0: the page starts with its chapter heading, and nothing comes before it.
  EXPECT_EQ(page.find("<h3 class=\"chapter\">Chapter 4</h3>"), 0u);
  EXPECT_NE(page.find(PositionAnchor(5) + "<span class=\"vb\">"), std::string::npos);
  // Contents: the books at the top, each with its chapters.
  TTOCReader toc;
  toc.SetBook(true, &reader.MapFile(), nullptr);
  toc.SetData(reader.MapFile().Bytes(), reader.MapFile().SectionOffset(1));
  EXPECT_EQ(toc.GetChildCount(-1), 3);
  // A contents path joins the titles with a backslash. The book ID has to be that of the opened
  // book.
  std::int32_t john4Item = toc.FindItemByPath("John\\Chapter 4", {7, 3});
  // Fatal, because a failed search would hand a negative item to the next call.
  ASSERT_GE(john4Item, 0);
  EXPECT_EQ(toc.GetItemPosition(john4Item), 5);
  // A book's entry points at its first verse, here Tobit 1:1, the sixth and last position.
  EXPECT_EQ(toc.GetItemPosition(toc.FindItemByPath("Tobit", {7, 3})), 6);

  std::vector<std::int32_t> positions;
  EXPECT_TRUE(reader.FindStrongsPositions("H7225", positions));
  EXPECT_EQ(positions, (std::vector<std::int32_t>{1}));

  // The word index numbers "beginning" as word 2 of Genesis 1:1.
  TIDXReader idx;
  idx.OpenIndex(ChangeFileExt(c.Package, ".idx"), GetFileOpener());
  TIStaticOccurrencesArray blocks;
  idx.FindWord("beginning", 0xFF, blocks);
  // Both checks are fatal, since the code below reads through blocks[0].
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_TRUE(blocks[0]);
  TOccurrence occ;
  ASSERT_TRUE(blocks[0]->GetNext(occ));
  EXPECT_EQ(occ.Position, 1);
  EXPECT_EQ(occ.WordIndex, 2);
}

// The index of a compiled OSIS text as the one-piece writer makes it from every verse at once.
std::string IdxOfAllUnitsAtOnce(const std::string& osis) {
  // Imports the text separately from the compiler run, so the comparison rests on the same verses
  // but not on the compiler's own way of splitting the work.
  TOsisBible bible = ImportOsis(osis, {}, "in.xml");
  std::vector<TIdxUnit> units;
  // Positions must count exactly as the compiler counts them: from 1, one for each verse entry, on
  // through chapters and books without a restart. The increment comes before use, so the first
  // verse gets 1.
  std::int32_t position = 0;
  for (const TOsisBook& book : bible.Books)
    for (const TOsisChapter& chapter : book.Chapters)
      for (const TOsisVerse& verse : chapter.Verses) units.push_back({++position, verse.Html});
  TIdxWriterOptions options;
  // The ID, the version and the switches must be those of a compile with default options, or the
  // two indexes would differ for reasons that have nothing to do with how they were built.
  options.BookID = {1, 1};
  options.Version = kDefaultCompilerVersion;
  options.Switches = BookWordScanSwitches(kDefaultCompilerVersion, true, true, false);
  return BuildIdx(options, units);
}

TEST(BookCompiler, WordIndexBuiltBookByBookEqualsTheOneOfAllUnitsAtOnce) {
  // Many pages of one book; words recur across pages and within verses.
  std::string psalms = "<div type=\"book\" osisID=\"Ps\">";
  // 40 chapters of 100 verses give 4000 positions in a single book. The products of chapter and
  // verse recur far apart: "w12" stands in 3:4 and again in 4:3.
  for (int chapter = 1; chapter <= 40; ++chapter) {
    psalms += "<chapter osisID=\"Ps." + std::to_string(chapter) + "\">";
    for (int verse = 1; verse <= 100; ++verse)
      psalms += "<verse osisID=\"Ps." + std::to_string(chapter) + "." + std::to_string(verse) +
                "\">word" + std::to_string(verse % 7) + " <w lemma=\"strong:H" +
                std::to_string(chapter) + "\">praise</w> the praise w" +
                std::to_string(chapter * verse) + "</verse>";
    psalms += "</chapter>";
  }
  psalms += "</div>";
  // Books out of book order; a word twice in the last verse of one book and in the first of
  // the next (a group open where two books' parts join); a word far apart (longer deltas).
  std::string books;
  for (const char* id : {"Mal", "Gen", "Tob", "Exod"}) {
    books += std::string("<div type=\"book\" osisID=\"") + id + "\">";
    for (int chapter = 1; chapter <= 3; ++chapter) {
      books += std::string("<chapter osisID=\"") + id + "." + std::to_string(chapter) + "\">";
      // "selah" stands in verses 50 and 100 of each chapter of 120, so its positions are 50 and 70
      // apart by turns, also across the end of a book. "amen" comes twice in the first and last
      // verse of every chapter.
      for (int verse = 1; verse <= 120; ++verse)
        books += std::string("<verse osisID=\"") + id + "." + std::to_string(chapter) + "." +
                 std::to_string(verse) + "\">" + (verse == 1 || verse == 120 ? "amen amen " : "") +
                 "and " + id + (verse % 50 == 0 ? " selah" : "") + "</verse>";
      books += "</chapter>";
    }
    books += "</div>";
  }
  for (const std::string& body : {psalms, books}) {
    TCompiled c(Osis(body), {});
    EXPECT_EQ(test::ReadFile(ChangeFileExt(c.Package, ".idx")), IdxOfAllUnitsAtOnce(Osis(body)));
    // The same book compiled from the imported text, books in order; and with every book's
    // occurrences kept in a file until the index is written.
    TempDir dir;
    // Takes the path that starts from a text already in memory, which must give the same bytes as
    // reading the file.
    CompileBible(ImportOsis(Osis(body), {}, "in.xml"), dir.Path("test.hbp"), {});
    TCompileOptions onDisk;
    onDisk.IndexMemory = 0;
    // The output has another name on purpose: all four files must still be equal, so none of them
    // may depend on the name it is written under.
    CompileOsisFile(dir.Write("in.xml", Osis(body)), dir.Path("disk.hbp"), onDisk);
    for (const char* ext : {".hbp", ".dat", ".map", ".idx"}) {
      EXPECT_EQ(test::ReadFile(dir.Path(std::string("test") + ext)),
                test::ReadFile(ChangeFileExt(c.Package, ext)))
          << ext;
      EXPECT_EQ(test::ReadFile(dir.Path(std::string("disk") + ext)),
                test::ReadFile(ChangeFileExt(c.Package, ext)))
          << ext;
    }
  }
}

// Everything checked here follows from the input or the options: the red words from the q element
// of Jesus, the Strong's flag from the lemma, and the three parts of the canon from Genesis, John
// and Tobit.
TEST(BookCompiler, PackageStatesWhatTheInputHolds) {
  TCompileOptions options;
  options.BookID = {7, 3};
  options.ShortName = "TB";
  TCompiled c(kBible, options);
  TXMLBookpropertiesType doc = LoadBookProperties(c.Package);
  EXPECT_EQ(doc.GetBookinfo().GetPubnum(), 7);
  EXPECT_EQ(doc.GetBookinfo().GetBooknum(), 3);
  EXPECT_EQ(doc.GetBookinfo().GetBooktype(), "btBible");
  EXPECT_EQ(doc.GetBookinfo().GetSubtype(), "bstStrongsCompatible");
  EXPECT_EQ(doc.GetTitle(), "Test Bible");
  EXPECT_EQ(doc.GetShortname(), "TB");
  EXPECT_EQ(doc.GetCopyright(), "Public domain");
  EXPECT_EQ(doc.GetCompilerVersion(), "8.0.0.0");
  EXPECT_TRUE(doc.GetHasRedWords());
  EXPECT_TRUE(doc.GetHasStrongs());
  EXPECT_TRUE(doc.GetHasOT());
  EXPECT_TRUE(doc.GetHasNT());
  EXPECT_TRUE(doc.GetHasApoc());

  // The counterpart: a single New Testament verse without markup must leave the other flags off
  // and the subtype empty, so the flags above cannot simply be constants.
  TCompiled nt(Osis("<div type=\"book\" osisID=\"Jude\"><chapter osisID=\"Jude.1\">"
                    "<verse osisID=\"Jude.1.1\">Jude</verse></chapter></div>"),
               options);
  TXMLBookpropertiesType ntDoc = LoadBookProperties(nt.Package);
  EXPECT_FALSE(ntDoc.GetHasOT());
  EXPECT_TRUE(ntDoc.GetHasNT());
  EXPECT_FALSE(ntDoc.GetHasApoc());
  EXPECT_FALSE(ntDoc.GetHasRedWords());
  EXPECT_FALSE(ntDoc.GetHasStrongs());
  EXPECT_EQ(ntDoc.GetBookinfo().GetSubtype(), "");
}

TEST(BookCompiler, WindowsTextAndUncompressedBlocksAsAsked) {
  TCompileOptions options;
  options.Encoding = oeWindows1252;
  options.Compress = false;
  TCompiled c(Osis("<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">"
                   "<verse osisID=\"Gen.1.1\">\xE2\x80\x9C"
                   "caf\xC3\xA9\xE2\x80\x9D</verse>"
                   "</chapter></div>"),
              options);
  TBookReader reader;
  reader.Open(c.Package, GetFileOpener(), {1, 1});
  EXPECT_FALSE(reader.IsUtf8());
  EXPECT_FALSE(reader.DatFile().Compressed());
  // Block 0 is the head of the book, so block 1 is the page of its only chapter.
  std::string page(reader.ReadBlock(1));
  // The curly quotes and the accented letter each become one byte: 93, E9 and 94. The literal is
  // split after \x93 because "c", "a" and "f" are hexadecimal digits and would otherwise be read
  // as part of the escape.
  EXPECT_NE(page.find("\x93"
                      "caf\xE9\x94"),
            std::string::npos);
}

TEST(BookCompiler, AFailedRunLeavesTheOldBookAsItWas) {
  TempDir dir;
  std::string package = dir.Path("b.hbp");
  std::string input = dir.Write("in.xml", kBible);
  CompileOsisFile(input, package, {});
  std::string before = test::ReadFile(ChangeFileExt(package, ".dat"));

  // The chapter is never closed, so the text fails as OSIS and the error is EOsisError. The
  // missing folder below is a fault of the output and gives ECompileError instead.
  std::string bad = dir.Write("bad.xml", Osis("<div type=\"book\" osisID=\"Gen\"><chapter>"));
  EXPECT_THROW(CompileOsisFile(bad, package, {}), EOsisError);
  EXPECT_EQ(test::ReadFile(ChangeFileExt(package, ".dat")), before);
  EXPECT_EQ(test::FileCount(dir), 2 + 4);  // the inputs and the four files of the first run

  // An output folder that does not exist: nothing is written anywhere.
  EXPECT_THROW(CompileOsisFile(input, dir.Path("missing/b.hbp"), {}), ECompileError);
  EXPECT_EQ(test::FileCount(dir), 2 + 4);
}

// The four files of a book in a folder, by extension.
std::vector<std::string> BookFiles(const std::string& package) {
  // Reads the files in a fixed order, so that two results can be compared index by index.
  std::vector<std::string> files;
  for (const char* ext : {".hbp", ".dat", ".map", ".idx"})
    files.push_back(test::ReadFile(ChangeFileExt(package, ext)));
  return files;
}

TEST(BookCompiler, AFailurePuttingTheFilesInPlaceRestoresTheEarlierBook) {
  TempDir dir;
  const std::string package = dir.Path("b.hbp");
  CompileOsisFile(dir.Write("in.xml", kBible), package, {});
  // The third file cannot be replaced: a folder with something in it stands at its name.
  std::filesystem::remove(ChangeFileExt(package, ".idx"));
  // A file cannot be renamed over a folder, so the step for .idx fails after other files of the
  // new book are already in place. Those have to be put back. As .idx is a folder both before and
  // after, the comparison below rests on the other three names.
  std::filesystem::create_directories(ChangeFileExt(package, ".idx") + "/keep");
  const std::vector<std::string> before = BookFiles(package);

  const std::string other = dir.Write(
      "other.xml", Osis("<div type=\"book\" osisID=\"Ruth\"><chapter osisID=\"Ruth.1\"><verse "
                        "osisID=\"Ruth.1.1\">Now it came to pass</verse></chapter></div>"));
  try {
    CompileOsisFile(other, package, {});
    ADD_FAILURE() << "the compile went through";
  } catch (const ECompileError& e) {
    // rfind with start 0 tests whether the message begins with this text; the reason that follows
    // it is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot replace " + ChangeFileExt(package, ".idx"), 0),
              0u)
        << e.what();
  }
  EXPECT_EQ(BookFiles(package), before);
  EXPECT_EQ(test::FileCount(dir), 2 + 4);  // two inputs, the four names, no temporary left
}

TEST(BookCompiler, ASuccessfulRunReplacesTheWholeBook) {
  TempDir dir;
  const std::string package = dir.Path("b.hbp");
  CompileOsisFile(dir.Write("in.xml", kBible), package, {});
  const std::vector<std::string> first = BookFiles(package);
  // The ID and the title change along with the text, because the loop below wants each of the four
  // files to differ from the first run.
  TCompileOptions options;
  options.BookID = {4, 4};
  options.Title = "Second";
  CompileOsisFile(dir.Write("in.xml", Osis("<div type=\"book\" osisID=\"Ruth\"><chapter "
                                           "osisID=\"Ruth.1\"><verse osisID=\"Ruth.1.1\">Now "
                                           "it came to pass</verse></chapter></div>")),
                  package, options);
  const std::vector<std::string> second = BookFiles(package);
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_NE(second[i], first[i]) << i;
  TBookReader reader;
  // A zero ID asks for no particular book, so the reader accepts the one it finds and the next
  // line can check which it is.
  reader.Open(package, GetFileOpener(), {0, 0});
  EXPECT_EQ(reader.GetBookID(), (TBookID{4, 4}));
  // The second input was written over the first, so one input is left.
  EXPECT_EQ(test::FileCount(dir), 1 + 4);
}

TEST(BookCompiler, WritesNothingThroughALinkAtAnOutputName) {
  TempDir dir;
  const std::string victim = dir.Write("victim.txt", "untouched");
  const std::string package = dir.Path("b.hbp");
  // Stands in for an output name that leads elsewhere. The compile must replace the link itself;
  // opening it for writing would overwrite the file it points to.
  std::filesystem::create_symlink(victim, ChangeFileExt(package, ".dat"));
  CompileOsisFile(dir.Write("in.xml", kBible), package, {});
  EXPECT_EQ(test::ReadFile(victim), "untouched");
  EXPECT_FALSE(std::filesystem::is_symlink(ChangeFileExt(package, ".dat")));
  TBookReader reader;
  reader.Open(package, GetFileOpener(), {0, 0});
  // Three book heads and four chapter pages, so the book is complete although one of its names was
  // a link.
  EXPECT_EQ(reader.GetBlockCount(), 7);
}

TEST(BookCompiler, RefusesAVerseWithMoreWordsThanTheIndexCanNumber) {
  std::string words;
  // The loop runs from 0 through kMaxIdxWordNumber + 1 and so writes two words more than the
  // highest number. Words are numbered from 0, so that is exactly one word too many for the verse.
  for (int i = 0; i <= kMaxIdxWordNumber + 1; ++i) words += "w ";
  const TOsisBible bible =
      ImportOsis(Osis("<div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\"><verse "
                      "osisID=\"Gen.1.1\">In</verse><verse osisID=\"Gen.1.2\">" +
                      words + "</verse></chapter></div>"),
                 {}, "in.xml");
  TempDir dir;
  try {
    // The short verse 1:1 comes first so that the message has to name the verse at fault, not just
    // the first one.
    CompileBible(bible, dir.Path("a.hbp"), {});
    ADD_FAILURE() << "the compile went through";
  } catch (const ECompileError& e) {
    EXPECT_STREQ(e.what(),
                 "Genesis 1:2 has more than 64768 words, more than the word index can number in "
                 "one verse");
  }
  // The refusal must leave no partly written file behind.
  EXPECT_EQ(test::FileCount(dir), 0);
}

// The name of the file an open descriptor writes ("" when it has none).
std::string FileOf(int fd) {
  std::error_code ec;
  // On Linux each entry in /proc/self/fd is a link to the open file. With the error code given, a
  // descriptor that cannot be resolved yields an empty path instead of an exception.
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).filename();
}

TEST(BookCompiler, AWriteErrorNamesTheFileAndLeavesNoTemporaryFileAndTheEarlierBook) {
  TempDir dir;
  const std::string package = dir.Path("b.hbp");
  const std::string input = dir.Write("in.xml", kBible);
  CompileOsisFile(input, package, {});
  const std::vector<std::string> before = BookFiles(package);

  // Every write of another book, counted; then each kind of error at the first, a middle and
  // the last of them.
  const std::string other =
      dir.Write("other.xml", Osis("<div type=\"book\" osisID=\"Ruth\"><chapter osisID=\"Ruth.1\">"
                                  "<verse osisID=\"Ruth.1.1\">Now it came to pass</verse>"
                                  "</chapter></div>"));
  std::vector<std::string> writes;
  TCompileOptions counting;
  // WriteCall takes the place of the system's write. This one passes every call on and notes which
  // file it was for.
  counting.WriteCall = [&](int fd, const void* data, std::size_t size) {
    writes.push_back(FileOf(fd));
    return ::write(fd, data, size);
  };
  TempDir scratch;
  CompileOsisFile(other, scratch.Path("b.hbp"), counting);
  // The cases below index this list from both ends. With five writes they hit 0, 2, 1, 4 and 3,
  // which are all different; with fewer they would overlap or run past the end.
  ASSERT_GE(writes.size(), 5u);
  struct Case {
    int error;
    std::size_t at;
  } cases[] = {{ENOSPC, 0},
               {ENOSPC, writes.size() / 2},
               {EIO, 1},
               {EFBIG, writes.size() - 1},
               {EDQUOT, writes.size() - 2}};
  for (const Case& c : cases) {
    // Counted afresh for each case. Just the one call with the chosen index fails, with errno set
    // as the system would set it; later calls work, so clean-up is not hindered.
    std::size_t calls = 0;
    TCompileOptions failing;
    failing.WriteCall = [&](int fd, const void* data, std::size_t size) -> ssize_t {
      if (calls++ == c.at) {
        errno = c.error;
        return -1;
      }
      return ::write(fd, data, size);
    };
    // Relies on the same input causing the same sequence of writes as in the counted run. The
    // final name is what remains without the leading dot and the last suffix: ".b.dat.a1B2c3" has
    // its last dot at 6, and the 5 characters from 1 are "b.dat".
    const std::string where = writes[c.at];
    try {
      CompileOsisFile(other, package, failing);
      ADD_FAILURE() << "the compile went through";
    } catch (const ECompileError& e) {
      // The message names the file the bytes were for: ".b.dat.XXXXXX" is b.dat's.
      const std::string final = where.substr(
          1, where.find(".XXXXXX") == std::string::npos ? where.rfind('.') - 1 : std::string::npos);
      EXPECT_EQ(std::string(e.what()),
                "Cannot write " + dir.Path(final) + ": " + std::strerror(c.error))
          << where;
    }
    EXPECT_EQ(BookFiles(package), before) << c.at;
    EXPECT_EQ(test::FileCount(dir), 2 + 4) << c.at;  // the inputs and the book, nothing else
  }

  // Short writes are carried on; the result is the book written in one go.
  TCompileOptions trickling;
  trickling.WriteCall = [](int fd, const void* data, std::size_t size) {
    // Takes at most 7 bytes a call, so a piece of 20 bytes needs three calls of 7, 7 and 6. A
    // writer that ignored the returned count would lose the rest.
    return ::write(fd, data, std::min<std::size_t>(size, 7));
  };
  CompileOsisFile(other, package, trickling);
  EXPECT_EQ(BookFiles(package), BookFiles(scratch.Path("b.hbp")));
}

// Runs f in a child process (after limit there) and returns what it printed and its exit code.
template <class F>
std::pair<std::string, int> InChild(F&& f) {
  // The pipe must exist before the fork so that both processes hold its ends. Each then closes the
  // end it does not use.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {"no pipe", -1};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string out;
    int code = f(out);
    // The text is sent once f has returned. The child then leaves through _exit, which runs no
    // destructors of the test's objects and no exit handlers, so the folder and the test state
    // stay with the parent.
    ssize_t written = ::write(pipeFds[1], out.data(), out.size());
    (void)written;
    ::_exit(code);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  // read gives 0 only when no write end is open any more, which is why the parent closed its own
  // first; otherwise this loop would never end. Reading before waitpid also keeps a long message
  // from blocking the child on a full pipe.
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal gives 128 plus the signal number, as in a shell: signal 9 becomes
  // 137. That cannot be confused with the 0 and 1 the tests return.
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

TEST(BookCompiler, AFileSizeLimitEndsInAMessageNotASignalAndLeavesTheEarlierBook) {
  TempDir dir;
  const std::string package = dir.Path("b.hbp");
  // This text has to be big enough for its .dat file to pass the limit of 64 KiB set below, or the
  // compile would go through.
  const std::string input = dir.Write("in.xml", test::BigBible());
  CompileOsisFile(dir.Write("small.xml", kBible), package, {});
  const std::vector<std::string> before = BookFiles(package);
  auto [message, code] = InChild([&](std::string& out) {
    // Sets the soft and the hard limit to 65536 bytes. An unprivileged process cannot raise a hard
    // limit again, so this belongs in the child.
    struct rlimit limit {
      64 << 10, 64 << 10
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      CompileOsisFile(input, package, {});
    } catch (const ECompileError& e) {
      // An exception cannot cross to the parent process, so its text travels through the pipe and
      // the exit code says that it happened.
      out = e.what();
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(code, 1);  // not killed by SIGXFSZ
  EXPECT_EQ(message,
            "Cannot write " + ChangeFileExt(package, ".dat") + ": " + std::strerror(EFBIG));
  EXPECT_EQ(BookFiles(package), before);
  EXPECT_EQ(test::FileCount(dir), 2 + 4);
}

TEST(BookCompiler, AReadOnlyFolderIsRefusedWithItsFileNamed) {
  // Permission bits do not stop the superuser, so the compile would succeed and the test would
  // fail for no reason.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into read-only folders";
  TempDir dir;
  const std::string folder = dir.Path("ro");
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  try {
    // The input lies outside the read-only folder; only the output is meant to fail. Read and
    // execute rights let the folder be listed and entered, but no file can be created in it.
    CompileOsisFile(dir.Write("in.xml", kBible), folder + "/b.hbp", {});
    ADD_FAILURE() << "the compile went through";
  } catch (const ECompileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write " + folder + "/b.dat: " + std::strerror(EACCES));
  }
  // The write permission goes back before the checks, so that the folder can be removed afterwards
  // even if they fail.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(BookCompiler, RefusesAManyWordVerseWithMemoryFarBelowTheFileSize) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  // A verse of 160 MiB of words, compiled with 48 MiB of data memory and one core.
  TempDir dir;
  const std::string input = dir.Path("big.xml");
  {
    // The inner block ends the stream's life, which flushes and closes the file before its size is
    // checked.
    std::ofstream out(input, std::ios::binary);
    out << "<osis><osisText><div type=\"book\" osisID=\"Gen\"><chapter osisID=\"Gen.1\">"
           "<verse osisID=\"Gen.1.1\">In</verse><verse osisID=\"Gen.1.2\">";
    std::string words;
    // 2 to the power of 19 copies of two bytes make 1 MiB, written 160 times below. The test
    // itself never holds the whole text in memory.
    for (int i = 0; i < (1 << 19); ++i) words += "w ";
    for (int i = 0; i < 160; ++i) out << words;
    out << "</verse></chapter></div></osisText></osis>\n";
  }
  ASSERT_GT(std::filesystem::file_size(input), 160u << 20);
  auto [message, code] = InChild([&](std::string& out) {
    cpu_set_t allowed, one;
    CPU_ZERO(&one);
    // Picks the first processor this process may use; a fixed number such as 0 could be outside
    // the allowed set, for example in a container.
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
          CPU_SET(cpu, &one);
          break;
        }
    ::sched_setaffinity(0, sizeof one, &one);  // one worker: one thread stack
    // 48 MiB is less than a third of the file, so the verse has to be refused while it is being
    // read, not after it has been loaded.
    struct rlimit limit {
      48u << 20, 48u << 20
    };
    ::setrlimit(RLIMIT_DATA, &limit);
    try {
      // Catches every standard exception, not just ECompileError, so that running out of memory
      // shows up below as a wrong message rather than as a crash.
      CompileOsisFile(input, dir.Path("b.hbp"), {});
    } catch (const std::exception& e) {
      out = e.what();
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(message,
            "Genesis 1:2 has more than 64768 words, more than the word index can number in one "
            "verse");
  // The input alone is left, with no output or temporary file beside it.
  EXPECT_EQ(test::FileCount(dir), 1);
}

TEST(BookCompiler, RefusesOptionsThatMakeAnUnreadableBook) {
  TOsisBible bible = ImportOsis(kBible, {}, "in.xml");
  TempDir dir;
  TCompileOptions oldUtf8;
  oldUtf8.Version = TCompilerVersion::Make(3, 0, 6, 1);  // read as Windows-1252
  EXPECT_THROW(CompileBible(bible, dir.Path("a.hbp"), oldUtf8), ECompileError);
  TCompileOptions badID;
  // The second part of the ID is zero, which the compiler refuses for a book it writes.
  badID.BookID = {1, 0};
  EXPECT_THROW(CompileBible(bible, dir.Path("a.hbp"), badID), ECompileError);
  EXPECT_EQ(test::FileCount(dir), 0);
}

// Each of the four numbers must fit 16 bits: 65535 is accepted and 65536 is not. A missing or
// surplus part, an empty part and a letter are refused as well.
TEST(ParseCompilerVersion, ReadsFourNumbers) {
  struct Case {
    const char* text;
    bool ok;
    TCompilerVersion version;
  } cases[] = {{"3.8.5.0", true, TCompilerVersion::Make(3, 8, 5, 0)},
               {"8.0.0.0", true, TCompilerVersion::Make(8, 0, 0, 0)},
               {"65535.0.0.65535", true, TCompilerVersion::Make(65535, 0, 0, 65535)},
               {"3.8.5", false, {}},
               {"3.8.5.0.1", false, {}},
               {"3.8.x.0", false, {}},
               {"3..5.0", false, {}},
               {"65536.0.0.0", false, {}},
               {"", false, {}}};
  for (const Case& c : cases) {
    TCompilerVersion v;
    EXPECT_EQ(ParseCompilerVersion(c.text, v), c.ok) << c.text;
    // The version is compared only after a success; the test makes no demand on what a refused
    // text leaves in v.
    if (c.ok) {
      EXPECT_EQ(v, c.version) << c.text;
    }
  }
}

}  // namespace
}  // namespace vm
