/*
 * Splits one OSIS Bible into several packages and ties them together with a set file. The user's
 * volume list is first turned into lists of book numbers, which the compile step then matches
 * against the books the input really holds. Each volume is compiled from the same input under
 * consecutive book identifiers, and the set file names those same identifiers. The checks on the
 * volumes come before the first package is compiled, and the set file takes its final name only
 * after the last one.
 */
#include "compiler/VolumeCompiler.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "common/reading/Readers.h"

namespace vm {

namespace {

// A book named by its OSIS identifier or its number; 0 when it names none.
int BookOfName(std::string_view name) {
  // A number counts only when it fills the whole name: "40" is book 40 and "85" gives 0, while
  // "1Macc" stops after the 1 and is looked up as an identifier.
  int number = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (ec == std::errc() && end == name.data() + name.size())
    return number >= 1 && number <= kBookCount ? number : 0;
  return OsisBookNumber(name);
}

// The parts are views into text, which must outlive them. There is one part more than there are
// separators, so an empty text gives one empty part and "Gen;" gives "Gen" and an empty one.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Numbers the volumes from BookID upward by the same rule as CompileOsisVolumes; the two must
// agree, or the set would name packages that do not exist. Entries count from 0, so two volumes
// become book0 and book1 under Count=2.
std::string SetFileText(const TCompileOptions& options, const std::string& title,
                        const std::string& shortName, std::size_t count) {
  std::string text = "[Contents]\nCount=" + std::to_string(count) + "\n";
  for (std::size_t i = 0; i < count; ++i) {
    TBookID id{options.BookID.PublisherID,
               options.BookID.BookNumber + static_cast<std::int32_t>(i)};
    text += "book" + std::to_string(i) + "=" + BookIDToStr(id) + "\n";
  }
  text += "\n[Properties]\nShortname=" + shortName + "\nLongname=" + title + "\nCategory=Bibles\n";
  return text;
}

}  // namespace

// On failure error is set and volumes keeps what was read before the faulty volume, so callers
// should use it only when the result is true.
bool ParseVolumeList(std::string_view text, std::vector<TVolumeBooks>& volumes,
                     std::string& error) {
  volumes.clear();
  // Shared by all volumes, so a book is refused when it is repeated in another volume as well as
  // in its own.
  std::set<int> seen;
  for (std::string_view volumeText : Split(text, ';')) {
    TVolumeBooks volume;
    for (std::string_view item : Split(volumeText, ',')) {
      item = Trimmed(item);
      // Stray commas are harmless, but a volume made only of them, as after a final ";", ends in
      // the "names no book" error below.
      if (item.empty()) continue;
      // A range is split at a "-" that follows a book name ("Gen-Mal", "1-39", "1Macc-2Macc").
      std::size_t dash = item.find('-', 1);
      std::string_view firstName = item.substr(0, dash);
      std::string_view lastName = dash == std::string_view::npos ? item : item.substr(dash + 1);
      // Without a dash both names are the whole item, so a single book is a range of one. Trimming
      // again here admits "Gen - Mal", which gives 1 and 39.
      int first = BookOfName(Trimmed(firstName)), last = BookOfName(Trimmed(lastName));
      if (first == 0 || last == 0) {
        error = "not a Bible book or range: " + std::string(item);
        return false;
      }
      if (last < first) {
        error = "the range " + std::string(item) + " runs backward";
        return false;
      }
      for (int book = first; book <= last; ++book) {
        if (!seen.insert(book).second) {
          error = GetBibleName(book, bnsFull) + " is named in two places";
          return false;
        }
        volume.Books.push_back(book);
      }
    }
    if (volume.Books.empty()) {
      error = "volume " + std::to_string(volumes.size() + 1) + " names no book";
      return false;
    }
    volumes.push_back(std::move(volume));
  }
  return true;
}

// The number stands before the dot of the new ending: volume 2 gets "2.hbp".
std::string VolumePackagePath(const std::string& output, int n) {
  return ChangeFileExt(output, std::to_string(n) + ".hbp");
}

// "out/kjv.hbp" gives "out/Sets/kjv.set".
std::string SetFilePath(const std::string& output) {
  std::filesystem::path path(output);
  return (path.parent_path() / "Sets" / path.stem()).string() + ".set";
}

TVolumesResult CompileOsisVolumes(const std::string& input, const std::string& output,
                                  const TCompileOptions& options,
                                  const std::vector<TVolumeBooks>& volumes) {
  if (volumes.empty()) throw ECompileError("No volume is given");
  // A first reading finds the books of the input, so that the volumes are checked before
  // anything is written; each volume then reads the input for its own books.
  class TBookList : public IOsisSink {
   public:
    std::vector<int> Books;
    // Called once for each chapter, so a book's number is kept only the first time; the chapter's
    // text is dropped.
    void Chapter(const TOsisBook& book, TOsisChapter&&) override {
      if (std::find(Books.begin(), Books.end(), book.Book) == Books.end())
        Books.push_back(book.Book);
    }
  } list;
  TOsisOptions osis;
  osis.Encoding = options.Encoding;
  osis.StrictUtf8 = options.StrictUtf8;
  const TOsisBible bible = ReadOsisFile(input, osis, list);
  // The parts below are filled in this order, so each volume's books ascend however its list was
  // written.
  std::sort(list.Books.begin(), list.Books.end());

  // Every book of the input goes to exactly one volume, and every volume gets a book.
  std::vector<std::vector<int>> parts(volumes.size());
  // A listed book that the input lacks is passed over; only a volume left with none is refused.
  // That no book falls into two volumes rests on ParseVolumeList, as it is not checked here.
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    for (int book : list.Books)
      if (std::find(volumes[v].Books.begin(), volumes[v].Books.end(), book) !=
          volumes[v].Books.end())
        parts[v].push_back(book);
    if (parts[v].empty())
      throw ECompileError("Volume " + std::to_string(v + 1) + " holds no book of " + input);
  }
  for (int book : list.Books) {
    bool listed = false;
    for (const TVolumeBooks& volume : volumes)
      for (int b : volume.Books) listed = listed || b == book;
    if (!listed)
      throw ECompileError(GetBibleName(book, bnsFull) + " of " + input + " is in no volume");
  }
  // The sum is made in 64 bits so that it cannot wrap: from 2147483646, two volumes still fit and
  // three do not. The 32-bit additions below and in SetFileText depend on this check.
  if (options.BookID.BookNumber + static_cast<std::int64_t>(volumes.size()) - 1 > INT32_MAX)
    throw ECompileError("The book identifiers of the volumes run out of range");

  const std::string title = options.Title.empty() ? bible.Title : options.Title;
  const std::string shortName = options.ShortName.empty() ? bible.Work : options.ShortName;
  TVolumesResult result;
  for (std::size_t v = 0; v < parts.size(); ++v) {
    TCompileOptions volume = options;
    volume.BookID.BookNumber += static_cast<std::int32_t>(v);
    volume.Title = title + ", volume " + std::to_string(v + 1);
    volume.ShortName = shortName;  // the pages' titles are the one-volume book's
    TCompileResult compiled = CompileOsisBooks(
        input, VolumePackagePath(output, static_cast<int>(v + 1)), volume, parts[v]);
    if (v > 0) {  // what the input leaves out is told once
      compiled.IgnoredPassages = 0;
      compiled.FirstIgnored.clear();
      compiled.InvalidUtf8 = 0;
      compiled.Warnings.clear();
    }
    result.Volumes.push_back(std::move(compiled));
  }

  // The set file last, so that a set is only announced once all its volumes are there.
  result.SetFile = SetFilePath(output);
  std::error_code ec;
  // The result is not tested: without the directory the stream below cannot open, and the error is
  // raised there.
  std::filesystem::create_directories(std::filesystem::path(result.SetFile).parent_path(), ec);
  // Written beside its target so that the rename stays within one directory and readers never see
  // half a set file; the process number keeps simultaneous runs apart.
  const std::string temp = result.SetFile + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << SetFileText(options, title, shortName, volumes.size());
    // Closed before the test, because buffered text may fail to reach the disk only now.
    file.close();
    if (!file) {
      std::remove(temp.c_str());
      throw ECompileError("Cannot write " + result.SetFile);
    }
  }
  if (std::rename(temp.c_str(), result.SetFile.c_str()) != 0) {
    std::remove(temp.c_str());
    throw ECompileError("Cannot write " + result.SetFile);
  }
  return result;
}

}  // namespace vm
