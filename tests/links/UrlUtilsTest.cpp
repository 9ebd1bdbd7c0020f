/*
 * Checks the address helpers: splitting an address into its parts, recognising book links, reading
 * and decoding queries, and starting an outside program for an address. Most tests are tables of
 * input and expected result. Two ways of decoding are held apart, a strict one that raises an
 * error on a broken escape and a lenient one that keeps it as text. The opener tests run a real
 * shell script in a temporary folder and wait for the file it writes, so they depend on the order
 * in which that script creates its files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/links/UrlUtils.h"
#include "support/Files.h"

namespace vm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The kind is found regardless of case while Scheme keeps the spelling of the address, so "HTTPS"
// gives usHttps and "HTTPS". User name, password and port are dropped from Host. Extra starts at
// the first "?" or "#" and includes it. Only file paths are decoded, with "+" read as a space;
// when that decoding fails, as for "/tmp/100%.htm", the path stays as written.
TEST(CrackUrl, SplitsIntoKindSchemeHostPathExtra) {
  struct Case {
    const char* url;
    TUrlParts parts;
  } cases[] = {
      {"", {}},
      {"http://www.example.org/a/verse.asp?ref=John%203:16&pub=5#top",
       {usHttp, "http", "www.example.org", "/a/verse.asp", "?ref=John%203:16&pub=5#top"}},
      {"HTTPS://User:pw@Host.example:8080/x.htm", {usHttps, "HTTPS", "Host.example", "/x.htm", ""}},
      {"http://host", {usHttp, "http", "host", "", ""}},
      {"http://host?q=1", {usHttp, "http", "host", "", "?q=1"}},
      {"http://host/p#frag?notquery", {usHttp, "http", "host", "/p", "#frag?notquery"}},
      {"http://[::1]:80/p", {usHttp, "http", "[::1]", "/p", ""}},
      {"ftp://ftp.example.org/pub/f.txt", {usFtp, "ftp", "ftp.example.org", "/pub/f.txt", ""}},
      {"gopher://g.example/1", {usGopher, "gopher", "g.example", "/1", ""}},
      {"news:comp.lang.misc", {usNews, "news", "", "comp.lang.misc", ""}},
      {"mailto:someone@example.org?subject=Hi",
       {usMailto, "mailto", "", "someone@example.org", "?subject=Hi"}},
      // Private command links: an unknown scheme, split all the same; the query is extra.
      {"hvr://verse/?jn%203:16", {usUnknown, "hvr", "verse", "/", "?jn%203:16"}},
      {"hvr://start", {usUnknown, "hvr", "start", "", ""}},
      {"HVR://Run/?prog.exe", {usUnknown, "HVR", "Run", "/", "?prog.exe"}},
      // No scheme: no host, the path is the text before the query.
      {"verse.asp?ref=jn3:16", {usUnknown, "", "", "verse.asp", "?ref=jn3:16"}},
      {"Data/welcome.htm#top", {usUnknown, "", "", "Data/welcome.htm", "#top"}},
      {"//host/p", {usUnknown, "", "", "//host/p", ""}},
      {"3com:x", {usUnknown, "", "", "3com:x", ""}},
      // File addresses: decoded, absolute on Linux, a drive path loses its "/".
      {"file:///home/me/My%20Bible/a+b.htm?x=1",
       {usFile, "file", "", "/home/me/My Bible/a b.htm", "?x=1"}},
      {"file:///C:/Books/x.htm", {usFile, "file", "", "C:/Books/x.htm", ""}},
      {"file://server/share/x.htm", {usFile, "file", "server", "/share/x.htm", ""}},
      {"file:///tmp/100%.htm", {usFile, "file", "", "/tmp/100%.htm", ""}},  // kept as written
  };
  // EXPECT rather than ASSERT lets the remaining fields and rows run after a mismatch, and each
  // message names the address.
  for (const Case& c : cases) {
    TUrlParts got = CrackUrl(c.url);
    EXPECT_EQ(got.Kind, c.parts.Kind) << c.url;
    EXPECT_EQ(got.Scheme, c.parts.Scheme) << c.url;
    EXPECT_EQ(got.Host, c.parts.Host) << c.url;
    EXPECT_EQ(got.Path, c.parts.Path) << c.url;
    EXPECT_EQ(got.Extra, c.parts.Extra) << c.url;
  }
}

// The name must be the entire last segment of the path, in any case: "averse.asp", "verse.aspx"
// and "verse.asp/" all fail. A match in the host or in the query does not count either.
TEST(IsBookLink, LastSegmentDecides) {
  struct Case {
    const char* url;
    bool expected;
  } cases[] = {
      {"http://www.example.org/verse.asp?ref=jn3:16", true},
      {"http://any.host/deep/path/Book.ASP?pub=1&book=2", true},
      {"https://x/VERSE.asp", true},
      {"verse.asp?ref=jn3:16", true},
      {"hvr://verse/verse.asp?ref=x", true},
      {"http://x/verse.aspx?ref=1", false},
      {"http://x/verse.asp/", false},
      {"http://x/averse.asp", false},
      {"http://verse.asp", false},  // the host does not count
      {"http://x/a?next=verse.asp", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBookLink(c.url), c.expected) << c.url;
}

// One leading "?" is removed, the text is split at "&", and empty entries are dropped. A "#"
// normally ends the query, but not when it has a "TocPath" entry: "?a=1&tocpath=x/y#frag&b=2"
// keeps "#frag" and still yields "b=2".
TEST(ParseQuery, EntriesInOrder) {
  struct Case {
    const char* extra;
    std::vector<std::string> entries;
  } cases[] = {
      {"?ref=John%203:16&pub=5#top", {"ref=John 3:16", "pub=5"}},
      {"?TocPath=a#b", {"TocPath=a#b"}},
      {"?a=1&tocpath=x/y#frag&b=2", {"a=1", "tocpath=x/y#frag", "b=2"}},
      {"?&&a=1&", {"a=1"}},
      {"a=1&b", {"a=1", "b"}},
      {"??a=1", {"?a=1"}},
      {"#only", {}},
      {"", {}},
      {"?q=a+b%26c", {"q=a b&c"}},  // decoded after splitting: the escaped "&" stays inside
  };
  for (const Case& c : cases) {
    // A new list for each row, because ParseQuery adds to what is there.
    std::vector<std::string> list;
    ParseQuery(c.extra, list);
    EXPECT_EQ(list, c.entries) << c.extra;
  }
  std::vector<std::string> list = {"kept"};
  ParseQuery("?x=1", list);
  EXPECT_THAT(list, ElementsAre("kept", "x=1"));  // appends
}

TEST(ParseQuery, LookupByNameIgnoresCaseTakesTheFirst) {
  std::vector<std::string> list;
  ParseQuery("?REF=jn3:16&ref=gen1&flag&pub=&Book=2", list);
  EXPECT_EQ(QueryValue(list, "ref"), "jn3:16");
  EXPECT_EQ(QueryValue(list, "book"), "2");
  // The old value shows that an entry with an empty value is a find and overwrites the output.
  // QueryValue returns "" for an empty and for an absent entry alike; only the result of
  // FindQueryValue tells them apart.
  std::string value = "stale";
  EXPECT_TRUE(FindQueryValue(list, "pub", value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(FindQueryValue(list, "flag", value));  // no "=": no value
  EXPECT_FALSE(FindQueryValue(list, "sec", value));
  EXPECT_EQ(QueryValue(list, "sec"), "");
}

// Decoding is a single pass from left to right. In "%%41" the pair "%%" becomes one "%", and "41"
// follows as plain text, so the result "%41" is not decoded again. The row with "%00" gives its
// length of 2, since a string built from the bare literal would stop at the zero.
TEST(UrlDecode, Decodes) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"a+b%2Cc", "a b,c"},
      {"%%", "%"},
      {"100%%+", "100% "},
      {"%41%62", "Ab"},
      {"%e2%80%93", "\xe2\x80\x93"},
      {"%00x", std::string("\0x", 2)},
      {"plain", "plain"},
      {"", ""},
      {"%%41", "%41"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlDecode(c.in), c.out) << c.in;
}

// Positions count from 1 and point at the percent sign: in "x%G1y" it is the second character.
// Text that ends within an escape gets the first message; two characters that are not both
// hexadecimal digits get the second, which quotes them.
TEST(UrlDecode, ErrorsNameTheEscapeAndItsPosition) {
  struct Case {
    const char* in;
    const char* message;
  } cases[] = {
      {"ab%", "Error decoding URL style (%XX) encoded string at position 3"},
      {"ab%4", "Error decoding URL style (%XX) encoded string at position 3"},
      {"%", "Error decoding URL style (%XX) encoded string at position 1"},
      {"x%G1y", "Invalid URL encoded character (%G1) at position 2"},
      {"%4 z", "Invalid URL encoded character (%4 ) at position 1"},
  };
  for (const Case& c : cases) {
    try {
      UrlDecode(c.in);
      // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.in;
    } catch (const EUrlDecodeError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.in;
    }
  }
  std::vector<std::string> list;
  EXPECT_THROW(ParseQuery("?a=%zz", list), EUrlDecodeError);
}

TEST(HasHost, Cases) {
  EXPECT_TRUE(HasHost("https://www.example.org/"));
  EXPECT_TRUE(HasHost("hvr://start"));
  EXPECT_FALSE(HasHost("mailto:someone@example.org"));
  EXPECT_FALSE(HasHost("file:///home/me/x.htm"));
  EXPECT_FALSE(HasHost("verse.asp?ref=1"));
  EXPECT_FALSE(HasHost(""));
}

// An opener script that records its arguments, one per line, into a file.
class OpenExternalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("vm-urlutils-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    opener_ = (dir_ / "opener").string();
    // The script writes to "args.tmp" and renames it when done, so "args" never exists half
    // written. The temporary stream is closed at the end of this statement, before the script is
    // made executable and run.
    std::ofstream(opener_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                           << (dir_ / "args.tmp").string() << "\"\nmv \""
                           << (dir_ / "args.tmp").string() << "\" \"" << (dir_ / "args").string()
                           << "\"\n";
    ::chmod(opener_.c_str(), 0755);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The recorded arguments, waiting up to a few seconds for the opener to run.
  std::string RecordedArgs() {
    auto path = dir_ / "args";
    // The opener runs on its own, so its file is polled for: 500 waits of 10 ms, about 5 seconds
    // at most.
    for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return test::ReadFile(path);
  }

  std::filesystem::path dir_;
  std::string opener_;
  TRecordingUIServices ui_;
};

TEST_F(OpenExternalTest, AddressIsOneArgumentNeverShellText) {
  // The space would split an unquoted argument, and the other characters would run commands if a
  // shell read the text. The script prints one line per argument, so a single line equal to the
  // address proves one unchanged argument.
  std::string url = "https://example.org/a b?x=1&y=$(touch pwned);z`id`";
  EXPECT_TRUE(OpenExternal(url, ui_, opener_));
  EXPECT_EQ(RecordedArgs(), url + "\n");
  EXPECT_THAT(ui_.Boxes, IsEmpty());
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(OpenExternalTest, AddressWithoutHostDoesNothing) {
  EXPECT_FALSE(OpenExternal("mailto:someone@example.org", ui_, opener_));
  EXPECT_FALSE(OpenExternal("file:///etc/passwd", ui_, opener_));
  // An opener started by mistake would write its file a little later, so the check waits before
  // looking for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "args"));
  EXPECT_THAT(ui_.Boxes, IsEmpty());
}

TEST_F(OpenExternalTest, OpenerThatCannotStartIsReportedAsAnError) {
  std::string missing = (dir_ / "no-such-opener").string();
  // The result is true although nothing was opened: the address was accepted, and the failure is
  // reported through the error box instead.
  EXPECT_TRUE(OpenExternal("https://example.org/", ui_, missing));
  ASSERT_EQ(ui_.Boxes.size(), 1u);
  EXPECT_EQ(ui_.Boxes[0].Kind, TRecordingUIServices::bkError);
  EXPECT_EQ(ui_.Boxes[0].Text, "Could not open https://example.org/: No such file or directory");
}

// The lenient decoding of the program's own addresses keeps whatever is no escape.
TEST(UrlUtils, DecodePercentEscapesKeepsWhatIsNoEscape) {
  // Unlike UrlDecode, "+" stays a plus and nothing raises an error. In "%%41" the first "%" is
  // followed by "%4", which is no escape, so it is kept, and "%41" then becomes "A".
  const std::pair<const char*, const char*> cases[] = {
      {"b%20c", "b c"}, {"%2Fa%2f", "/a/"}, {"100%", "100%"}, {"%zz%2", "%zz%2"},
      {"a+b", "a+b"},   {"%%41", "%A"},     {"", ""},         {"%E2%80%99", "\xE2\x80\x99"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(DecodePercentEscapes(text), decoded) << text;
}

TEST(UrlUtils, FileOfUrlNamesTheFileWithoutItsFragment) {
  const std::pair<const char*, const char*> cases[] = {
      {"file:///a/b%20c.html#x", "/a/b c.html"},
      {"file:///p/results-1.html", "/p/results-1.html"},
      {"/already/a/path%zz", "/already/a/path%zz"},
      {"file:///a#b#c", "/a"},
  };
  for (const auto& [url, file] : cases) EXPECT_EQ(FileOfUrl(url), file) << url;
}

}  // namespace
}  // namespace vm
