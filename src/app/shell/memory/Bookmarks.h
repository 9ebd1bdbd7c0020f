// Bookmarks of the configured book: a verse or a range with a name and the first words of its
// text, in the user's order. Kept in $XDG_DATA_HOME/vellumark/ID-SHORTNAME.bookmarks
// (docs/user-data.md) when the configuration's [General] RememberReader is set; without it there
// are none. Every change is written at once, merged with what other windows wrote meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/library/UserFiles.h"
#include "app/shell/ShellFeature.h"
#include "common/scripture/BibleUtils.h"

namespace vm {

class IUIServices;
class TReaderMemory;
class IFeatureHost;

inline constexpr std::string_view kBookmarksFileKind = "bookmarks";
inline constexpr int kBookmarksFileVersion = 1;
// How many words of its text a bookmark keeps.
inline constexpr int kBookmarkWords = 8;

struct TBookmark {
  std::string Id;     // unique, never shown
  int Order = 0;      // place in the list; ties are ordered by Id
  TBibleRange Range;  // EndRef 0 for one verse
  std::string Name;   // the reference unless renamed
  std::string Words;  // the first words of the text, "..." when cut
  friend bool operator==(const TBookmark&, const TBookmark&) = default;
};

// A record of the bookmarks file: order, start, end (may be empty), name, words.
bool IsBookmarkRecord(const std::string& key, const TUserFields& fields);
// The bookmarks of a file in their order.
std::vector<TBookmark> ReadBookmarks(const TUserFile& file);
// The menu entry of a bookmark: "John 3:16 - For God so loved the world, that he gave..."; the
// name alone when there are no words; "&" doubled for the menu.
std::string BookmarkMenuText(const TBookmark& bookmark);
// The first `count` words of `text` (blanks collapsed), with "..." when more followed.
std::string FirstWords(std::string_view text, int count);

class TBookmarks : public IShellFeature {
 public:
  // `host` must outlive the feature; `ui` reports a damaged or newer file once (may be null).
  // `memory` tells the verse on show.
  TBookmarks(IFeatureHost& host, TReaderMemory& memory, std::shared_ptr<IUIServices> ui);

  // Whether bookmarks are kept: RememberReader set and the configured book installed.
  bool Available();
  // The bookmarks in their order, read again from the file first (another window may have
  // changed it) unless changes of this run could not be written.
  std::vector<TBookmark> List();
  // Bookmarks what a chapter page shows: the verses from the location of position `first` to
  // that of `last` (a selection), else the range highlighted when the verse on show is in it,
  // else the verse on show. Returns the new bookmark, Id "" when no chapter page is on show or
  // bookmarks are not available.
  TBookmark Add(std::int32_t first = -1, std::int32_t last = -1);
  // Shows the bookmark's verse, its range highlighted. False for an unknown id.
  bool Open(const std::string& id);
  // An empty name gives back the reference. False for an unknown id.
  bool Rename(const std::string& id, const std::string& name);
  // Moves a bookmark `delta` places up (< 0) or down in the list; false when it cannot move.
  bool Move(const std::string& id, int delta);
  bool Delete(const std::string& id);

 private:
  bool OpenFile();
  void Save();
  void Report(const std::string& text);
  void Write(const TBookmark& bookmark);
  std::string NewId();

  IFeatureHost& host_;
  TReaderMemory& memory_;
  std::shared_ptr<IUIServices> ui_;
  std::unique_ptr<TUserFile> file_;
  bool opened_ = false;
  int made_ = 0;  // bookmarks made in this run, for unique ids
};

}  // namespace vm
