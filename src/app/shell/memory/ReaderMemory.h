// What the reader remembers of the configured book from one run to the next, per user: the place
// (the verse last centred and the verse range highlighted) and the display options (layout, red
// words, Strong's numbers, text size). Kept in $XDG_STATE_HOME/vellumark/ID-SHORTNAME.place
// (docs/user-data.md) when the configuration's [General] RememberReader is set; without it
// nothing is read or written.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/library/UserFiles.h"
#include "app/shell/ShellFeature.h"
#include "common/scripture/BibleUtils.h"

namespace vm {

class IUIServices;
class TLibraryBook;
class IFeatureHost;

// The place file: its kind and the version this program writes.
inline constexpr std::string_view kPlaceFileKind = "place";
inline constexpr int kPlaceFileVersion = 1;

// A reference as the user's files write it, and back: "Jn 3:16"; 0 gives "". ParseUserRef gives 0
// for a text that names no verse of a Bible book (chapter and verse at least 1).
std::string UserRefText(TVerseRef ref);
TVerseRef ParseUserRef(std::string_view text);

// The remembered values of one book.
struct TRememberedPlace {
  TVerseRef Verse = 0;                     // the verse centred
  TVerseRef RangeStart = 0, RangeEnd = 0;  // the range highlighted; 0 when none
  friend bool operator==(const TRememberedPlace&, const TRememberedPlace&) = default;
};
struct TRememberedOptions {
  bool ParagraphFormat = true;
  bool RedWords = true;
  bool ShowStrongs = false;
  int TextSize = 2;
  friend bool operator==(const TRememberedOptions&, const TRememberedOptions&) = default;
};

// Whether a record of the place file is one this program can use: "place" with a verse and an
// optional range, "paragraph", "redwords", "strongs" with 0 or 1, "textsize" with 0..4. Records
// of other names are kept as they are (a later program's).
bool IsPlaceRecord(const std::string& key, const TUserFields& fields);

// The place and options of a book's place file: reads and writes the records of a TUserFile.
std::optional<TRememberedPlace> ReadPlace(const TUserFile& file);
std::optional<TRememberedOptions> ReadOptions(const TUserFile& file);
void WritePlace(TUserFile& file, const TRememberedPlace& place);
void WriteOptions(TUserFile& file, const TRememberedOptions& options);

// The path of a book's place file in `stateFolder` (with its trailing "/").
std::string PlaceFilePath(const std::string& stateFolder, const TLibraryBook& book);

// The last place and the display options as a shell feature of the logic. It comes before the
// display options, so that the options it restores at BookOpened are the ones pushed to the
// reader and the browser.
class TReaderMemory : public IShellFeature {
 public:
  // `host` must outlive the feature; `ui` reports a damaged or newer file once (may be null).
  TReaderMemory(IFeatureHost& host, std::shared_ptr<IUIServices> ui);

  // Start-up, once the library is loaded: with RememberReader set and a place remembered for the
  // configured book, its range becomes the window's range and its verse is requested
  // (RequestPlace). False (nothing requested) otherwise.
  bool ShowsFirstPage() override;
  // The place on show changed (a chapter page positioned, or reached through the history): it is
  // written when it differs from the one last written.
  void NotePlace();

  void PositionShown() override { NotePlace(); }
  void DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) override;
  void BookOpened() override;
  // A chapter page scrolled by the user: at shut-down the place becomes the verse then centred.
  void PageEvent(const TDocumentEvent& event) override;
  void Stopping() override;
  // The verse whose anchor is the last at or above the middle of the view, on the chapter page of
  // this run on show; 0 when none is on show. A few script calls (a binary search of anchors).
  TVerseRef CentredVerse();
  // The verse on show: the one last positioned while its anchor is in the view, else
  // CentredVerse (the page scrolled away from it); the location's verse when no chapter page of
  // this run is on show. 0 before the book is open.
  TVerseRef VerseOnShow();

 private:
  // Opens and reads the place file of the configured book on first use; false when the feature
  // is off.
  bool OpenFile();
  void Report(const std::string& text);
  void Save();

  IFeatureHost& host_;
  std::shared_ptr<IUIServices> ui_;
  std::unique_ptr<TUserFile> file_;
  bool opened_ = false;
  bool bookOpened_ = false;  // the options in the logic are this run's, worth keeping
  bool scrolled_ = false;    // the page on show scrolled since the place was noted
};

}  // namespace vm
