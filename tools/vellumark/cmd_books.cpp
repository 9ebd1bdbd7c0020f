// vellumark books: the installed books, loaded as the reader loads its library.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/library/LibraryManagers.h"
#include "app/library/LibraryScanners.h"
#include "app/library/StandardPaths.h"
#include "common/util/UIServices.h"
#include "vellumark/Commands.h"

namespace vm::cli {

namespace {

// The library folder given on the command line; its parent receives "duplicatebooks.txt", as
// the program folder does for the reader's own Library/.
class TFolderPathSupplier : public IPathSupplier {
 public:
  // Trailing slashes go first, or the parent of "dist/Library/" would come out as the folder
  // itself. "dist/Library//" gives the parent "dist/" and the library "dist/Library/"; a bare
  // "Library" gives "./". The loop leaves at least one character, so "/" is not emptied.
  explicit TFolderPathSupplier(std::string library) : library_(std::move(library)) {
    while (library_.size() > 1 && library_.back() == '/') library_.pop_back();
    auto slash = library_.find_last_of('/');
    userData_ = slash == std::string::npos ? "./" : library_.substr(0, slash + 1);
    library_ += '/';
  }
  // Kinds other than the library get an empty path.
  std::string GetPath(std::uint8_t kind) override {
    return kind == kLibraryPathKind ? library_ : std::string();
  }
  std::string GetUserDataFolder() override { return userData_; }

 private:
  std::string library_;
  std::string userData_;
};

// Tabs and line breaks inside a field would split the line.
std::string Field(std::string text) {
  // One byte replaces one byte, and these three values do not occur inside a multibyte UTF-8
  // character, so such text stays whole.
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

extern const Command kBooks;

int RunBooks(ParsedArgs& parsed) {
  if (!parsed.words.empty())
    return UsageError(kBooks, "unexpected argument '" + parsed.words[0] + "'");
  const std::string* given = parsed.Get("--library");
  // An empty --library value counts as none given and selects the program's own folder.
  std::string library = given ? *given : std::string();
  std::vector<std::string> switches;
  if (parsed.Get("--nodups")) switches.push_back("-nodups");
  std::shared_ptr<IPathSupplier> paths;
  if (library.empty())
    paths = std::make_shared<TPathSupplier>(ProgramFolder());
  else
    paths = std::make_shared<TFolderPathSupplier>(library);

  IsUKLocale = UserLocaleIsUK();
  // Messages are given stderr while the table goes to stdout, so the list can be piped by itself.
  // The manager and the builder share this one object.
  auto ui = std::make_shared<TConsoleUIServices>(stderr);
  TLibraryManager manager(paths, ui, switches);
  try {
    // Loading is complete before the first line is printed, so an exception here leaves no partial
    // list.
    manager.Load(std::make_shared<TLibraryBuilder>(ui), 0);
  } catch (const std::exception& e) {
    ui->ShowError(e.what());
    return kExitFailure;
  }
  for (int i = 0; i < manager.Books.Count(); ++i) {
    const TLibraryBook& b = manager.Books.Items(i);
    // Nine columns in a fixed order. The free-text fields and the path go through Field so that
    // each book stays on one line. The temporary strings behind c_str() live until the printf call
    // has returned.
    std::printf("%s\t%s\t%s\t%s\t%s\t%d\t%s\t%s\t%s\n", BookIDToStr(b.BookID).c_str(),
                BookTypeToText(b.BookType).c_str(), BookSubTypeToText(b.SubType).c_str(),
                Field(b.Title).c_str(), Field(b.ShortName).c_str(), b.SetIndex,
                Field(b.SetShortName).c_str(), Field(b.SetLongName).c_str(),
                Field(b.FileName).c_str());
  }
  return kExitOk;
}

const Command kBooks{
    "books",
    "list the installed books of a library",
    "",
    "Loads the library as the reader does and prints one line per book in list order:\n"
    "PUB-BOOK TYPE SUBTYPE TITLE SHORTNAME SETINDEX SETSHORT SETLONG PATH (TAB-separated).\n"
    "PUB-BOOK, SHORTNAME, TITLE and SETSHORT are the names --book takes.",
    {{"--library", "DIR", "the library folder (default: Library/ beside the program)", ""},
     {"--nodups", "", "drop duplicate copies without an error line for each", ""}},
    ogPager,
    {{"vellumark books --library dist/Library",
      "1-1<TAB>btBible<TAB>...<TAB>King James Version<TAB>KJV ..."}},
    &RunBooks};

}  // namespace

VM_REGISTER_COMMAND(kBooks);

}  // namespace vm::cli
