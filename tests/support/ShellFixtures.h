// A small distribution for the shell tests: a program folder with its INI file, Data and Help
// pages and a library holding one test Bible, a window that records what the logic asked of it,
// and page assembly by a stub that writes one anchor per position.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/library/BookPackageWriter.h"
#include "app/links/JumpManager.h"
#include "app/shell/FakeBrowser.h"
#include "app/shell/MainWindowLogic.h"
#include "app/shell/StandardFeatures.h"
#include "common/bookfiles/FileOpeners.h"
#include "common/reading/Readers.h"
#include "common/util/Assertions.h"
#include "compiler/BookWriter.h"
#include "support/Files.h"

namespace vm::test {

constexpr TVerseRef Ref(int book, int chapter, int verse) {
  return (TVerseRef(book) << 16) | (TVerseRef(chapter) << 8) | TVerseRef(verse);
}

// A folder under the system temporary folder, removed with its contents at the end.
class TShellDir {
 public:
  TShellDir() : path_(MakeTempFolder("vm-shell-")) {}
  ~TShellDir() { RemoveFolder(path_); }
  std::string Path(const std::string& relative = "") const { return path_ + "/" + relative; }
  void Write(const std::string& relative, const std::string& text) const {
    std::filesystem::path p = Path(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  std::string path_;
};

// The test Bible 5-12, one verse per position, a head block first:
//   page 1: Job 1:1-3 (positions 1-3)     page 2: John 3:1-18 (4-21)
//   page 3: John 4:1-5 (22-26)            page 4: Jude 1:1-3 (27-29)
inline void WriteTestBible(const std::string& fileName, std::uint8_t utf8 = 1) {
  TBookWriter w;
  w.BookID = {5, 12};
  w.Utf8Flag = utf8;
  w.AddHeadBlock("<html><head>", "", "<body");
  struct TChapter {
    int Book, Chapter, Verses;
  } chapters[] = {{18, 1, 3}, {43, 3, 18}, {43, 4, 5}, {65, 1, 3}};
  std::int32_t position = 1;
  for (const TChapter& c : chapters) {
    std::vector<std::pair<std::int32_t, std::string>> units;
    for (int v = 1; v <= c.Verses; ++v) {
      w.AddVerse(Ref(c.Book, c.Chapter, v), position);
      units.push_back({position++, "verse " + std::to_string(v)});
    }
    w.AddPage(units);
  }
  w.Write(fileName);
}

// Writes the test Bible into `dir` and opens it through a private file manager.
// The text of a position of the test Bible as a page holds it: "\nverse 16" for John 3:16
// (position 19).
inline std::string UnitText(std::int32_t position) {
  static const int firsts[] = {1, 4, 22, 27, 30};  // the first positions of its chapters
  int verse = position;
  for (int first : firsts)
    if (position >= first) verse = position - first + 1;
  return "\nverse " + std::to_string(verse);
}

inline std::shared_ptr<TBookReader> OpenTestBible(const TShellDir& dir) {
  WriteTestBible(dir.Path("bible.hbp"));
  auto reader = std::make_shared<TBookReader>();
  reader->Open(dir.Path("bible.hbp"),
               std::make_shared<TFileOpener>(std::make_shared<TFileManager>()), {5, 12});
  return reader;
}

// The navigator box.
struct TRecordingEntryBox : IScriptureEntryBox {
  std::string GetText() override { return Text; }
  void SetText(const std::string& text) override { Text = text; }
  void SelectAll() override { ++SelectAlls; }
  std::string Text;
  int SelectAlls = 0;
};

struct TRecordingWindow : IMainWindow {
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void SetStatusText(const std::string& text) override { Status = text; }
  std::shared_ptr<IScriptureEntryBox> Navigator() override { return Box; }
  void SetNavigatorBooks(std::shared_ptr<IListManager> books) override {
    NavigatorBooks = std::move(books);
  }
  void EnableChapterControls(bool enabled, bool paragraph, bool redWords, bool strongs) override {
    ChapterControls = enabled;
    PrevEnabled = NextEnabled = enabled;
    if (enabled) {
      ParagraphPressed = paragraph;
      RedWordsPressed = redWords;
      StrongsPressed = strongs;
    }
  }
  void EnableChapterSteps(bool previous, bool next) override {
    PrevEnabled = previous;
    NextEnabled = next;
  }
  void EnableHistoryButton(int command, bool enabled) override {
    (command == CSC_NAVIGATEBACK ? BackEnabled : ForwardEnabled) = enabled;
  }
  void SetHelpContentsVisible(bool visible) override { HelpContents = visible; }
  void HideHomeButton() override { HomeHidden = true; }
  void HideRedWordsButton() override { RedWordsHidden = true; }
  void ShowStrongsButton(bool visible) override { StrongsShown = visible; }
  TScreenRect WorkArea() override { return Work; }
  int CurrentWidth() override { return kDesignedWidth; }
  int CurrentHeight() override { return kDesignedHeight; }
  void ApplyPlacement(const TWindowPlacement& placement) override { Placement = placement; }
  void ApplyCustomisation(const TCustomisation& customisation) override {
    NavigatorCaption = customisation.NavigatorCaption.value_or("(designed)");
  }
  void MessagePosted() override { ++Posted; }
  void CloseWindow() override { Closed = true; }

  std::shared_ptr<TRecordingEntryBox> Box = std::make_shared<TRecordingEntryBox>();
  std::shared_ptr<IListManager> NavigatorBooks;
  std::string Caption = kAppTitle;
  std::string Status;
  std::optional<bool> ChapterControls;
  // Prev and Next: the chapter controls' state, narrowed at the book's ends.
  bool PrevEnabled = false, NextEnabled = false;
  bool ParagraphPressed = false, RedWordsPressed = false, StrongsPressed = false;
  std::optional<bool> StrongsShown;
  bool BackEnabled = false, ForwardEnabled = false;
  bool HelpContents = false, HomeHidden = false, RedWordsHidden = false, Closed = false;
  TScreenRect Work{0, 0, 1920, 1040};
  std::optional<TWindowPlacement> Placement;
  std::string NavigatorCaption;
  int Posted = 0;
};

// Page assembly for the tests: "<html><body>" and one anchor per position of the page. Can fail
// calls with an assertion to exercise the retry, and can underestimate the page's size.
struct TStubPages {
  int Calls = 0;
  int FailNext = 0;
  bool Underestimate = false;
  TReaderAccess Access() {
    TReaderAccess access = DefaultReaderAccess();
    access.GetPageSize = [this](IBookReader& r, std::int32_t page, const std::string&,
                                const std::string&) {
      return Underestimate ? 1 : static_cast<int>(Html(r, page).size()) + 1;
    };
    access.GetPage = [this](IBookReader& r, std::int32_t page, std::span<char> buffer,
                            const std::string&, const std::string&) {
      ++Calls;
      if (FailNext > 0) {
        --FailNext;
        VM_FAIL("Assertion failure");
      }
      const std::string html = Html(r, page);
      if (buffer.size() < html.size() + 1) return -static_cast<std::int32_t>(html.size() + 1);
      std::memcpy(buffer.data(), html.c_str(), html.size() + 1);
      return static_cast<std::int32_t>(html.size());
    };
    return access;
  }
  static std::string Html(IBookReader& r, std::int32_t page) {
    std::string html = "<html><body>";
    for (std::int32_t p = r.FirstPositionOfPage(page); p <= r.LastPositionOfPage(page); ++p)
      html += TBookWriter::Anchor(p) + "verse";
    return html + "</body></html>";
  }
};

// The fake browser serves page files as documents whose anchors ("es" + position) stand 40
// pixels apart; other addresses give empty documents.
inline void ServePageFiles(TFakeBrowser& browser) {
  browser.DefaultPage = [](const std::string& url) {
    auto doc = TFakeDocument::Create(url);
    const std::string text = ReadFile(url);
    static const std::regex anchor("id=\"(es[0-9]+)\"");
    int top = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), anchor);
         it != std::sregex_iterator(); ++it, top += 40)
      doc->AddAnchor((*it)[1].str(), top);
    return doc;
  };
}

// The fake browser serves every address as a page of the verses at positions 4 to 21, each
// anchor ("es" + position, 40 pixels apart) followed by its verse number, as the range
// highlighter needs.
inline void ServeVersePages(TFakeBrowser& browser) {
  browser.DefaultPage = [](const std::string& url) {
    auto doc = TFakeDocument::Create(url);
    for (int position = 4, top = 0; position <= 21; ++position, top += 40) {
      doc->AddAnchor("es" + std::to_string(position), top);
      doc->AddElement("span", {{"class", "versenum"}, {"id", "nes" + std::to_string(position)}});
    }
    return doc;
  };
}

// A distribution in a temporary folder: program, INI, Data, Help, Library with the test Bible.
struct TDistribution {
  TShellDir Dir;
  std::string ProgramPath = Dir.Path("vellumark-reader");

  explicit TDistribution(const std::string& ini, bool withHelp = true, std::uint8_t utf8 = 1) {
    if (!ini.empty()) Dir.Write("vellumark-reader.ini", ini);
    Dir.Write("Data/error.html",
              "<html><body><h1><#ErrorType></h1><p><#ErrorSeverity></p><div><#ErrorMessage>"
              "</div></body></html>");
    Dir.Write("Data/about.html", "<html><body>About</body></html>");
    Dir.Write("Data/welcome.html", "<html><body>Welcome</body></html>");
    if (withHelp) Dir.Write("Help/index.html", "<html><body>Help</body></html>");
    TBookPackage package;
    package.PublisherID = 5;
    package.BookNumber = 12;
    package.Title = "Test Bible";
    std::filesystem::create_directories(Dir.Path("Library"));
    WriteBookPackage(Dir.Path("Library/bible.hbp"), package);
    WriteTestBible(Dir.Path("Library/bible.hbp"), utf8);
  }
};

inline const char* kStandardIni =
    "[General]\n"
    "Caption=Test Reader\n"
    "BookID=5:12\n"
    "StartLoc=Jn 3:16\n"
    "Intro=welcome.html\n"
    "About=about.html\n"
    "HomeCopyright=Home (c)\n"
    "BibleCopyright=Bible (c)\n";

// A started window on a distribution, the fake browser serving its page files.
class TShellFixture : public ::testing::Test {
 protected:
  // Starts the window on a distribution with `ini` (and `utf8` book text).
  // With `readers` the book's own page assembly is used instead of the stub.
  void Start(const std::string& ini, bool withHelp = true, std::uint8_t utf8 = 1,
             std::optional<TReaderAccess> readers = std::nullopt) {
    dist_ = std::make_unique<TDistribution>(ini, withHelp, utf8);
    if (prepareDist_) prepareDist_(dist_->Dir);
    ServePageFiles(*browser_);
    logic_ = std::make_unique<TMainWindowLogic>(window_, browser_, ui_,
                                                readers ? *readers : pages_.Access());
    features_ = AddStandardFeatures(*logic_, {ui_});
    logic_->LaunchProcess = [this](const std::vector<std::string>& argv) {
      launched_.push_back(argv);
      return true;
    };
    logic_->FormCreate(dist_->ProgramPath, commandLine_);
    // No test hands an address to the system's opener.
    if (logic_->JumpManager)
      logic_->JumpManager->OnExternal = [this](const std::string& address) {
        opened_.push_back(address);
      };
  }
  // Runs the posted messages, as the window's CallAfter does, and lets pending loads finish, as
  // the event loop does.
  void Drain() {
    do {
      logic_->ProcessPostedMessages();
    } while (browser_->CompleteLoad());
  }
  void Type(const std::string& text) {
    window_.Box->Text = text;
    logic_->NavigatorNavigate();
    Drain();
  }
  std::string LastMemoryPage() const {
    return browser_->MemoryPages.empty() ? std::string() : browser_->MemoryPages.back();
  }
  std::string CurrentFile() const {
    return std::filesystem::path(browser_->FakeDocument()->Url).filename().string();
  }
  // The view top of the anchor of `position` in the shown document.
  int AnchorTop(std::int32_t position) {
    auto element = browser_->Document()->GetElement("es" + std::to_string(position));
    return element ? element->BoundingRect().Top : -1;
  }

  std::shared_ptr<TFakeBrowser> browser_ = std::make_shared<TFakeBrowser>();
  TRecordingWindow window_;
  TStubPages pages_;
  TStandardFeatures features_;
  std::shared_ptr<TRecordingUIServices> ui_ = std::make_shared<TRecordingUIServices>();
  std::vector<std::string> opened_;                 // addresses for the system's opener
  std::vector<std::vector<std::string>> launched_;  // programs started by "run" links
  std::unique_ptr<TDistribution> dist_;
  std::unique_ptr<TMainWindowLogic> logic_;
  std::vector<std::string> commandLine_;               // the program's arguments for FormCreate
  std::function<void(const TShellDir&)> prepareDist_;  // changes the distribution before start-up
};

}  // namespace vm::test
