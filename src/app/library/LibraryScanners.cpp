/*
 * Turns the package files below a folder into library books. Scan lists the whole tree first, then
 * hands each file to the virtual ProcessFile while reporting progress. TStandardScanner loads the
 * package's properties, filters by edition and type, and adds a book only once it is completely
 * filled. Property and type errors are reported for the one file, and other exceptions end the
 * scan.
 */
#include "app/library/LibraryScanners.h"

#include <strings.h>

#include <cstdlib>

#include "app/library/BookProperties.h"

namespace vm {

// Read afresh for each package in ProcessFile, so it has to be set before a scan starts.
bool IsUKLocale = false;

// The first variable that is set and not empty decides, even if a later one names en_GB. The
// encoding and modifier are cut off, so "en_GB.UTF-8" gives "en_GB"; the comparison is
// case-sensitive.
bool UserLocaleIsUK() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      value = v;
      break;
    }
  }
  if (!value) return false;
  std::string locale(value);
  locale = locale.substr(0, locale.find_first_of(".@"));
  return locale == "en_GB";
}

TLibraryScanner::TLibraryScanner(std::string rootFolder) : RootFolder(std::move(rootFolder)) {}

namespace {

// A folder's own files come before those of its subfolders. This sets the order in which books are
// added, and so which copy wins when duplicates have equal dates.
void VisitFolder(TLibraryScanner& scanner, const TFileListFolder& folder, TLibraryBookList& books,
                 std::uint8_t option) {
  for (int i = 0; i < folder.FileCount(); ++i) {
    if (scanner.Progress) scanner.Progress->ScanStep();
    scanner.ProcessFile(folder.Files(i), books, option);
  }
  for (int i = 0; i < folder.SubFolderCount(); ++i)
    VisitFolder(scanner, folder.SubFolders(i), books, option);
}

// Compares the tail of the name: "GEN.HBP" is 7 long, so the check starts at index 3 and matches
// ".hbp" whatever the case.
bool HasExtension(const std::string& name, const char* ext) {
  std::size_t n = std::char_traits<char>::length(ext);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ext) == 0;
}

}  // namespace

void TLibraryScanner::Scan(TLibraryBookList& books, std::uint8_t option) {
  TFileListFolder root(nullptr, RootFolder);
  // The listing is complete before any file is processed, which is what lets ScanStarted announce
  // the total.
  root.ListFiles(GetFileMask(), Recurse);
  if (Progress) Progress->ScanStarted(root.TotalFileCount());
  try {
    VisitFolder(*this, root, books, option);
  } catch (...) {
    // Every ScanStarted is matched by a ScanFinished, even when a file's processing throws; the
    // exception then goes on to the caller.
    if (Progress) Progress->ScanFinished();
    throw;
  }
  if (Progress) Progress->ScanFinished();
}

TStandardScanner::TStandardScanner(std::string rootFolder, std::shared_ptr<IUIServices> ui)
    : TLibraryScanner(std::move(rootFolder)), ui_(std::move(ui)) {
  Recurse = true;
}

namespace {

// Fills `book` from a loaded document; the type has been parsed already.
void FillBook(TLibraryBook& book, const TXMLBookpropertiesType& doc, TBookType type) {
  TXMLBookinfoType info = doc.GetBookinfo();
  book.BookID = MakeBookID(info.GetPubnum(), info.GetBooknum());
  book.BookType = type;
  book.SubType = TextToBookSubType(info.GetSubtype());
  book.Category = doc.GetCategory();
  book.Title = doc.GetTitle();
  book.ShortName = doc.GetShortname();
  TXMLAuthorsType authors = doc.GetAuthors();
  for (int i = 0; i < authors.Count(); ++i)
    book.AddAuthor(authors.Items(i).GetLast(), authors.Items(i).GetFirst());
  book.HasStrongs = doc.GetHasStrongs();
  // Book 0-9 marks the words of Jesus whatever its package says.
  book.HasRedWords = SameBookID(book.BookID, MakeBookID(0, 9)) || doc.GetHasRedWords();
  book.AlwaysShowTOC = doc.GetAlwaysShowTOC();
  // Other types keep the false defaults for these three flags.
  if (type == btBible) {
    book.HasOT = doc.GetHasOT();
    book.HasNT = doc.GetHasNT();
    book.HasApoc = doc.GetHasApoc();
  }
  TXMLAttributesType attributes = doc.GetAttributes();
  // Attributes pass through SetAttribute, so a repeated name keeps its last value and an empty
  // value leaves no line.
  for (int i = 0; i < attributes.Count(); ++i)
    book.SetAttribute(attributes.Items(i).GetIdent(), attributes.Items(i).GetValue());
}

}  // namespace

// Applies neither the edition nor the Bible-only filter and lets errors reach the caller. FileDate
// stays 0, which displays as unknown.
std::unique_ptr<TLibraryBook> ReadLibraryBook(const std::string& path) {
  TXMLBookpropertiesType doc = LoadBookProperties(path);
  auto book = std::make_unique<TLibraryBook>();
  FillBook(*book, doc, TextToBookType(doc.GetBookinfo().GetBooktype()));
  book->FileName = path;
  return book;
}

void TStandardScanner::ReportBadPackage(const std::string& path, const std::string& error) {
  if (ui_)
    ui_->ShowInformation("There was a problem loading the following book:\r\n\r\n" + path +
                         "\r\n\r\nThe error was: " + error);
}

void TStandardScanner::ProcessFile(const TFileListFile& file, TLibraryBookList& books,
                                   std::uint8_t /*option*/) {
  if (!HasExtension(file.Name, ".hbp")) return;
  const std::string path = file.GetFullPath();
  // One bad package is reported by name and skipped, whether it does not load or holds a value
  // that does not convert; the scan goes on with the next file.
  std::unique_ptr<TLibraryBook> book;
  // The book stays local until the end, so a failure halfway through FillBook leaves nothing in
  // the list.
  try {
    TXMLBookpropertiesType doc = LoadBookProperties(path);
    TXMLBookinfoType info = doc.GetBookinfo();
    // At most one of 0-7 and 0-71 enters the library: 0-71 under a UK locale, 0-7 elsewhere.
    if (info.GetPubnum() == 0) {
      std::int32_t number = info.GetBooknum();
      // Under a UK locale number 7 returns here and 71 goes on; elsewhere the reverse. This runs
      // before the type is parsed, so a skipped edition with a bad type is not reported.
      if ((IsUKLocale && number == 7) || (!IsUKLocale && number == 71)) return;
    }
    TBookType type = TextToBookType(info.GetBooktype());
    if (type != btBible) return;  // the library holds Bibles only
    book = std::make_unique<TLibraryBook>();
    FillBook(*book, doc, type);
  } catch (const EBookPropertiesError& e) {
    ReportBadPackage(path, e.what());
    return;
  } catch (const EBookTypeError& e) {
    ReportBadPackage(path, e.what());
    return;
  }
  book->FileName = path;
  // Taken from the listing, not the package; RemoveDuplicates compares it to choose the newer
  // copy.
  book->FileDate = file.Time;
  books.Add(std::move(book));
}

}  // namespace vm
