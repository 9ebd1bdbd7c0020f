/*
 * Keeps an ordered list of bookmarks for the configured book as keyed text records and turns them
 * into TBookmark values and back. OpenFile loads the file at first need, and the public operations
 * pass through it, directly or by way of List, before they touch file_. A change sets or erases
 * records in memory and then saves them. The sequence comes from the order number in each record,
 * not from where the record stands in the file. Going to a bookmark sets the host's highlighted
 * range and asks it for the verse.
 */
#include "app/shell/memory/Bookmarks.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/library/LibraryBooks.h"
#include "app/library/LibraryManagers.h"
#include "app/shell/FeatureHost.h"
#include "app/shell/PageFiles.h"
#include "app/shell/memory/ReaderMemory.h"
#include "common/reading/PlainTexts.h"
#include "common/util/UIServices.h"

namespace vm {

namespace {

constexpr const char* kBookmarksHeader =
    "# Bookmarks of one book, one a line:\n"
    "# id<TAB>order<TAB>first verse<TAB>last verse (empty: one verse)<TAB>name<TAB>first words\n";

// At most nine digits, so that std::stoi in ReadBookmarks cannot overflow: 999999999 passes,
// 1000000000 does not. A sign is refused too.
bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() < 10 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool IsBookmarkRecord(const std::string&, const TUserFields& fields) {
  return fields.size() == 5 && IsNumber(fields[0]) && ParseUserRef(fields[1]) != 0 &&
         (fields[2].empty() || ParseUserRef(fields[2]) != 0);
}

std::vector<TBookmark> ReadBookmarks(const TUserFile& file) {
  std::vector<TBookmark> list;
  for (const auto& [id, fields] : file.Records()) {
    // The conversions below rely on this check: without it std::stoi could throw and fields[4]
    // could lie past the end.
    if (!IsBookmarkRecord(id, fields)) continue;
    list.push_back({id,
                    std::stoi(fields[0]),
                    {ParseUserRef(fields[1]), ParseUserRef(fields[2])},
                    fields[3],
                    fields[4]});
  }
  std::stable_sort(list.begin(), list.end(), [](const TBookmark& a, const TBookmark& b) {
    return a.Order < b.Order;  // the records come in id order
  });
  return list;
}

std::string BookmarkMenuText(const TBookmark& bookmark) {
  std::string text =
      bookmark.Words.empty() ? bookmark.Name : bookmark.Name + " - " + bookmark.Words;
  std::string menu;
  for (const char c : text) {
    // A tab in a menu label sets off the shortcut text, so these blanks become plain spaces.
    if (c == '\t' || c == '\n' || c == '\r') {
      menu += ' ';
      continue;
    }
    menu += c;
    // A single "&" would mark the next letter as the menu's access key; "Law & Grace" becomes "Law
    // && Grace".
    if (c == '&') menu += '&';
  }
  return menu;
}

std::string FirstWords(std::string_view text, int count) {
  std::string out;
  int words = 0;
  std::size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    if (i == text.size()) break;
    // Tested only once a further word is found, so a text of exactly `count` words gets no dots:
    // with 2, "a b " gives "a b" and "a b c" gives "a b...".
    if (words == count) return out + "...";
    const std::size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    if (!out.empty()) out += ' ';
    out.append(text.substr(start, i - start));
    ++words;
  }
  return out;
}

TBookmarks::TBookmarks(IFeatureHost& host, TReaderMemory& memory, std::shared_ptr<IUIServices> ui)
    : host_(host), memory_(memory), ui_(std::move(ui)) {}

void TBookmarks::Report(const std::string& text) {
  // The results of Load and Save come straight here; an empty one means there is nothing to tell.
  if (text.empty()) return;
  std::fprintf(stderr, "vellumark-reader: %s\n", text.c_str());
  if (ui_) ui_->ShowError(text);
}

bool TBookmarks::OpenFile() {
  // Only success is remembered, so while the setting, the library or the book is missing the next
  // call tries again.
  if (opened_) return file_ != nullptr;
  if (!host_.Config.RememberReader || !host_.Library) return false;
  const TLibraryBook* book = host_.Library->Books.FindByID(host_.Config.BookID);
  if (!book) return false;
  opened_ = true;
  file_ = std::make_unique<TUserFile>(
      UserDataHome() + UserBookFileStem(book->BookID, book->GetShortName()) + ".bookmarks",
      std::string(kBookmarksFileKind), kBookmarksFileVersion, kBookmarksHeader, IsBookmarkRecord);
  Report(file_->Load());
  return true;
}

bool TBookmarks::Available() { return OpenFile(); }

std::vector<TBookmark> TBookmarks::List() {
  if (!OpenFile()) return {};
  if (!file_->HasChanges()) Report(file_->Load());
  return ReadBookmarks(*file_);
}

void TBookmarks::Save() { Report(file_->Save()); }

// The time tells runs apart, the process id windows that add in the same millisecond, and the
// counter bookmarks of one run. Each further try raises the counter, so the loop gets a new id
// every time. Needs file_ to be open.
std::string TBookmarks::NewId() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  std::string id;
  do {
    id = "b" + std::to_string(now) + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(++made_);
  } while (file_->Find(id));
  return id;
}

void TBookmarks::Write(const TBookmark& b) {
  file_->Set(b.Id, {std::to_string(b.Order), UserRefText(b.Range.StartRef),
                    UserRefText(b.Range.EndRef), b.Name, b.Words});
}

TBookmark TBookmarks::Add(std::int32_t first, std::int32_t last) {
  if (!OpenFile() || !host_.Reader || !host_.Location || host_.ShownPage <= 0) return {};
  std::shared_ptr<IHTMLDocument> document = host_.Browser().Document();
  if (!document || RefChapter(RefFromPageFileName(document->URL())) == 0) return {};
  IBookReader& reader = *host_.Reader;
  TBibleRange range{memory_.VerseOnShow(), 0};
  // The default of -1, or an end before its start, falls through to the highlighted range or the
  // verse on show.
  if (first >= 0 && last >= first) {
    TBibleRange start, end;
    reader.GetLocation(first, false, start);
    reader.GetLocation(last, false, end);
    range = {start.StartRef, end.StartRef};
  } else if (host_.RangeStart != 0 && host_.RangeEnd != 0 && host_.RangeStart <= range.StartRef &&
             range.StartRef <= host_.RangeEnd) {
    // With verses 16 to 18 highlighted and 17 on show the bookmark takes all three; with 20 on
    // show it takes 20 alone.
    range = {host_.RangeStart, host_.RangeEnd};
  }
  // A selection inside one verse gets the same form as a single verse, with end 0.
  if (range.EndRef == range.StartRef) range.EndRef = 0;
  // A start that cannot be written and read back, 0 included, would make a record that
  // IsBookmarkRecord turns down.
  if (ParseUserRef(UserRefText(range.StartRef)) == 0) return {};

  std::string html;
  // Even for a range, the words come from its first verse.
  reader.GetRangeText({range.StartRef, 0}, html);
  std::vector<TPlainPiece> pieces;
  AppendPlainPieces(html, reader.IsUtf8(), pieces);
  // Each piece gets a blank in front so that words of neighbouring pieces do not run together;
  // FirstWords collapses the extra ones.
  std::string text;
  for (const TPlainPiece& piece : pieces)
    if (piece.Kind == ppText) text += " " + piece.Text;

  List();  // the order follows what other windows added
  // One above the highest order rather than the number of bookmarks, because Delete leaves gaps:
  // orders 0, 2 and 5 give 6. An empty list starts at 0.
  int order = 0;
  for (const TBookmark& b : ReadBookmarks(*file_)) order = std::max(order, b.Order + 1);
  TBookmark bookmark{NewId(), order, range, FormatVerseRange(range, bnsFull),
                     FirstWords(text, kBookmarkWords)};
  Write(bookmark);
  Save();
  return bookmark;
}

bool TBookmarks::Open(const std::string& id) {
  for (const TBookmark& b : List()) {
    if (b.Id != id) continue;
    // A single verse sets both ends to 0, so that an earlier highlight does not stay.
    host_.RangeStart = b.Range.EndRef != 0 ? b.Range.StartRef : 0;
    host_.RangeEnd = b.Range.EndRef;
    host_.RequestPlace(b.Range.StartRef);
    return true;
  }
  return false;
}

bool TBookmarks::Rename(const std::string& id, const std::string& name) {
  for (TBookmark b : List()) {
    if (b.Id != id) continue;
    // `b` is a copy, so the new name reaches the file only through Write.
    b.Name = name.empty() ? FormatVerseRange(b.Range, bnsFull) : name;
    Write(b);
    Save();
    return true;
  }
  return false;
}

bool TBookmarks::Move(const std::string& id, int delta) {
  std::vector<TBookmark> list = List();
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const TBookmark& b) { return b.Id == id; });
  if (found == list.end()) return false;
  const long from = found - list.begin();
  const long to = from + delta;
  if (delta == 0 || to < 0 || to >= static_cast<long>(list.size())) return false;
  // Copied first, because the erase shifts the later elements and makes `found` invalid.
  const TBookmark moved = list[from];
  list.erase(list.begin() + from);
  // `to` is the final index, so it needs no correction after the erase: moving A by 2 in A B C D
  // leaves B C D, and inserting at 2 gives B C A D.
  list.insert(list.begin() + to, moved);
  // The list is numbered again; only the records whose number changed are written.
  for (std::size_t n = 0; n < list.size(); ++n) {
    if (list[n].Order == static_cast<int>(n)) continue;
    list[n].Order = static_cast<int>(n);
    Write(list[n]);
  }
  Save();
  return true;
}

bool TBookmarks::Delete(const std::string& id) {
  // Called for its reading of the file, so that a bookmark another window has deleted is reported
  // as unknown. file_ stays null when bookmarks are not available.
  List();
  if (!file_ || !file_->Find(id)) return false;
  file_->Erase(id);
  Save();
  return true;
}

}  // namespace vm
