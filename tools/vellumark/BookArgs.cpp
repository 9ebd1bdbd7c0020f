/*
 * Turns the words and options of a command line into an open book and a scripture range.
 * ResolveBookArgument picks one of three routes (package path, name in a library, configured
 * identifier) and fills a TBookArgument, which OpenBookArgument then turns into a reader. The
 * package route takes its word out of parsed.words, so it has to run before the remaining words go
 * to ParseRangeArgument as a reference. Every route that needs a library ends in FindInLibrary,
 * which loads it anew on each call.
 */
#include "vellumark/BookArgs.h"

#include <cstdio>
#include <filesystem>

#include "app/BookReading/LibraryReaders.h"
#include "app/library/LibraryManagers.h"
#include "app/library/LibraryScanners.h"
#include "app/library/StandardPaths.h"
#include "common/reading/Readers.h"
#include "common/scripture/BibleRefs.h"
#include "common/util/Encodings.h"
#include "common/util/IniFiles.h"
#include "common/util/UIServices.h"
#include "vellumark/BookNames.h"

namespace vm::cli {

namespace {

constexpr const char* kConfigFileName = "vellumark-reader.ini";

bool EqualsIgnoreCase(std::string a, std::string b) {
  for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a == b;
}

// The length test comes first because substr would throw for a word under four characters.
// "WEB.HBP" passes as well as "web.hbp".
bool EndsWithPackageExt(const std::string& word) {
  return word.size() >= 4 && EqualsIgnoreCase(word.substr(word.size() - 4), ".hbp");
}

// An absolute path, so a page's base address and style links work from anywhere.
std::string AbsolutePath(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports failure without throwing, and the path then stays as given.
  // Normalising works on the text alone, so "a/../b.hbp" loses its "a/.." without a look at the
  // disk.
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

// The library is the folder given; the duplicates report goes to the folder above it.
class TLibraryFolder : public IPathSupplier {
 public:
  explicit TLibraryFolder(std::string folder) : folder_(std::move(folder)) {
    // GetUserDataFolder relies on this closing slash: it cuts the last character off before it
    // looks for the parent.
    if (folder_.empty() || folder_.back() != '/') folder_ += '/';
  }
  std::string GetPath(std::uint8_t kind) override {
    return kind == kLibraryPathKind ? folder_ : std::string();
  }
  std::string GetUserDataFolder() override {
    // "/data/Library/" gives "/data/"; "Library/", with no slash left after the cut, gives "./".
    std::string parent = folder_.substr(0, folder_.size() - 1);
    std::size_t slash = parent.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : parent.substr(0, slash + 1);
  }

 private:
  std::string folder_;
};

// Loads the library of `paths` as the reader does and finds the book `name` in it: a PUB-BOOK
// identifier, else a short name or title (BooksNamed).
bool FindInLibrary(std::shared_ptr<IPathSupplier> paths, const std::string& name,
                   TBookArgument& book, std::string& error) {
  std::string folder = paths->GetPath(kLibraryPathKind);
  // A global, set before the library is loaded and left set for the rest of the process.
  IsUKLocale = UserLocaleIsUK();
  auto ui = std::make_shared<TConsoleUIServices>(stderr);
  TLibraryManager manager(paths, ui, {"-nodups"});
  manager.Load(std::make_shared<TLibraryBuilder>(ui), 0);
  const TLibraryBook* found = nullptr;
  const TBookID id = StrToBookID(name);
  // A name that reads as a valid identifier is looked up only as one; there is no second try among
  // the titles when the library lacks it.
  if (IsValidBookID(id)) {
    found = manager.Books.FindByID(id);
    if (!found) {
      error = "book " + BookIDToStr(id) + " is not in the library " + folder;
      return false;
    }
  } else {
    std::vector<const TLibraryBook*> named = BooksNamed(manager.Books, name);
    if (named.empty()) {
      error = "no book of the library " + folder + " has the identifier, short name or title '" +
              name + "'";
      return false;
    }
    // A tie is an error and no book is picked; the message lists each work with its identifier so
    // the user can repeat the command with one of them.
    if (named.size() > 1) {
      error = "'" + name + "' names " + std::to_string(named.size()) + " books:";
      for (std::size_t i = 0; i < named.size(); ++i)
        error += (i ? "; " : " ") + DescribeWork(manager.Books, *named[i]);
      error += "; give one's PUB-BOOK";
      return false;
    }
    found = named.front();
  }
  // The manager is local to this call, so what the caller needs is put into book before it goes.
  book.FileName = AbsolutePath(found->FileName);
  book.BookID = found->BookID;
  // SetIndex is negative for a book in no set; SetReader then stays as it was, and
  // OpenBookArgument opens the package itself.
  if (found->SetIndex >= 0) book.SetReader = CreateBookReader(*found, manager);
  return true;
}

// The library folder a package lies in when it is a volume of a set: the nearest folder at or
// above the package whose Sets folder has a set file listing the package's book. Empty when none.
std::string SetLibraryOfPackage(const std::string& package, TBookID id) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // For "/data/Library/nt/web2.hbp" the folders tried are /data/Library/nt, /data/Library, /data
  // and /. A relative path ends the loop with an empty parent.
  for (fs::path folder = fs::path(package).parent_path(); !folder.empty();
       folder = folder.parent_path()) {
    const fs::path sets = folder / "Sets";
    if (fs::is_directory(sets, ec)) {
      // With ec, a folder that cannot be opened gives an empty iteration where the plain
      // constructor would throw.
      for (const fs::directory_entry& entry : fs::directory_iterator(sets, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() < 4 || !EqualsIgnoreCase(name.substr(name.size() - 4), ".set")) continue;
        std::unique_ptr<TLibrarySet> set = LoadLibrarySet(entry.path().string());
        if (!set) continue;
        for (const TBookID& member : set->Books)
          if (member == id) return folder.string();
      }
    }
    // The parent of the root is the root itself, so without this stop the climb would never end.
    if (folder == folder.root_path()) break;
  }
  return {};
}

}  // namespace

bool ResolveBookArgument(ParsedArgs& parsed, TBookArgument& book, std::string& error) {
  const std::string* library = parsed.Get("--library");
  const std::string* id = parsed.Get("--book");
  if (!parsed.words.empty() && EndsWithPackageExt(parsed.words.front())) {
    // Both pointers are null beyond this test, so the rest of the package branch need not consider
    // the options.
    if (library || id) {
      error = "give either a package path or --book, not both";
      return false;
    }
    book.FileName = AbsolutePath(parsed.words.front());
    book.BookID = {0, 0};
    parsed.words.erase(parsed.words.begin());
    // A volume of a set is read as the whole set, found in the library the package lies in.
    TBookReader single;
    // Opened only to learn the package's own identifier, and closed again before any library is
    // loaded.
    single.Open(book.FileName, GetFileOpener(), {0, 0});
    const TBookID id = single.GetBookID();
    single.Close();
    const std::string library = SetLibraryOfPackage(book.FileName, id);
    if (library.empty()) return true;
    TBookArgument volume;
    // Once a set file lists the identifier, a failed library lookup fails the whole command,
    // although the package itself could be opened.
    if (!FindInLibrary(std::make_shared<TLibraryFolder>(library), BookIDToStr(id), volume, error))
      return false;
    // The lookup goes by identifier and may come upon another package that bears the same one. The
    // set is taken only if the paths agree; both have been through AbsolutePath, so their
    // spellings compare. Otherwise the package the user named is kept.
    if (AbsolutePath(volume.FileName) == book.FileName) book = std::move(volume);
    return true;
  }
  if (library && !id) {
    error = "--library needs --book NAME";
    return false;
  }
  if (id) {
    if (library) return FindInLibrary(std::make_shared<TLibraryFolder>(*library), *id, book, error);
    return FindInLibrary(std::make_shared<TPathSupplier>(ProgramFolder()), *id, book, error);
  }
  std::string config = ProgramFolder() + kConfigFileName;
  // Only an identifier is accepted here, not a title. It is handed on as text that FindInLibrary
  // parses back, which leads it into the identifier branch.
  TBookID configured = StrToBookID(TIniFile::Load(config).ReadString("General", "BookID", ""));
  if (!IsValidBookID(configured)) {
    error = "no BOOK given and no [General] BookID in " + config;
    return false;
  }
  return FindInLibrary(std::make_shared<TPathSupplier>(ProgramFolder()), BookIDToStr(configured),
                       book, error);
}

std::shared_ptr<IBookReader> OpenBookArgument(const TBookArgument& book) {
  // Repeated calls share this one set reader, while a plain package gets a new reader each time.
  if (book.SetReader) return book.SetReader;
  auto reader = std::make_shared<TBookReader>();
  reader->Open(book.FileName, GetFileOpener(), book.BookID);
  return reader;
}

bool ParseRangeArgument(const std::vector<std::string>& words, TBibleRange& range) {
  std::string joined;
  for (const std::string& w : words) joined += (joined.empty() ? "" : " ") + w;
  // A word that starts as hexadecimal is judged as that alone: if it does not parse, the typed
  // reading below is not tried.
  if (joined.size() > 2 && joined[0] == '0' && (joined[1] == 'x' || joined[1] == 'X')) {
    std::optional<TVerseRef> ref = ParseRefArgument(joined);
    if (!ref) return false;
    range = {*ref, 0};
    return true;
  }
  // The first reference, as FindBibleRefInText reads it, with the typed reading of its book.
  const std::string text = Utf8ToWindows1252(joined);
  // Offsets in the matches count bytes of the Windows-1252 text, so the error message below cuts
  // from text and converts the piece back to UTF-8. Only the first match is used.
  std::vector<TTypedMatch> matches = ScanTypedRefs(text, kFindRefOptions, NullVerseRef, false);
  if (matches.empty() || matches.front().StartRef == NullVerseRef) return false;
  const TTypedMatch& m = matches.front();
  if (m.Reversed)
    throw EReversedRange{"the range " + Windows1252ToUtf8(text.substr(m.Offset, m.Length)) +
                         " ends before it starts"};
  range = {m.StartRef, m.EndRef};
  return true;
}

}  // namespace vm::cli
