// The user's marks of the configured book as a shell feature: highlights in five colours on the
// words of a selection or on the verse under the pointer, from the page's context menu and from
// keys; painted on every chapter page and scripture pop-up that holds their words, beneath the
// highlighted range. Kept in $XDG_DATA_HOME/vellumark/ID-SHORTNAME.marks (docs/user-data.md) when
// [General] RememberReader is set; without it there are none. Each change is written at once,
// merged with what others wrote meanwhile (`vellumark marks`, another window), and the file is
// read again at the next page shown when it changed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/ShellFeature.h"
#include "app/shell/marks/MarksFile.h"
#include "app/shell/menu/PageMenu.h"
#include "common/scripture/BibleUtils.h"
#include "common/util/BookTypes.h"

namespace vm {

class IBookReader;
class IFeatureHost;
class IUIServices;

// The context menu's captions of the colours 1..kMarkColours and of no colour, with their keys.
std::string MarkColourCaption(int colour);

class TUserMarks : public IShellFeature {
 public:
  // `host` must outlive the feature; `ui` (may be null) hears of a damaged or newer file once.
  TUserMarks(IFeatureHost& host, std::shared_ptr<IUIServices> ui);

  // Whether marks are kept: RememberReader set and the configured book installed.
  bool Available();
  // The selection, else the verse under the pointer's last place in the page, gets colour
  // `colour` (1..kMarkColours), or loses its highlights (0). False when nothing changed: no
  // chapter page on show, nothing pointed at, no highlight to take off.
  bool MarkPointed(int colour);
  // Writes `mark` (a highlight) into the file, or, colour 0, takes off every highlight that
  // shares a word with it; the page on show is painted again. False when nothing changed.
  bool Apply(const TMark& mark);
  // The colours and no colour for what the context menu was asked over (its selection, else the
  // verse under the pointer), on a chapter page.
  void AddPageMenuItems(const TPageMenuContext& context, std::vector<TPageMenuItem>& items);
  // The marks of the configured book where they lie in it now (lost ones left out), the file read
  // again first when it changed.
  std::vector<TMark> Marks();
  // Paints the highlights of the book `reader` reads into `document`, a pop-up showing `range`.
  void PaintPopup(IHTMLDocument& document, IBookReader& reader, const TBibleRange& range);
  // The chapter page on show painted again (its paints cleared first).
  void RepaintPage();

  // ---- IShellFeature ----
  // Paints the marks of a chapter page.
  void DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) override;
  // A verse of the page on show was centred: the page is painted again when the file changed.
  void PositionShown() override;

 private:
  // The marks of one book and how its file looked when it was read.
  struct TBookMarks {
    std::unique_ptr<TMarksFile> File;
    TMarkedBook Book;
    bool Read = false;
    TFileStamp Stamp;
    // The file's marks where they lie in the book now, with their keys in the file; lost ones
    // (AnchorMark) are not among them.
    std::vector<std::pair<std::string, TMark>> Anchored;
    std::string LastReport;
    int Generation = 0;  // how often the file was read
  };

  // The marks of the book `id`, read again when its file changed; null without marks.
  TBookMarks* BookMarks(const TBookID& id, IBookReader& reader);
  void Report(TBookMarks& marks, const std::string& text);
  // The page of a chapter page's document; 0 for any other document.
  std::int32_t ChapterPage(IHTMLDocument& document);
  void Paint(const std::shared_ptr<IHTMLDocument>& document, std::int32_t page);

  IFeatureHost& host_;
  std::shared_ptr<IUIServices> ui_;
  std::map<std::string, TBookMarks> books_;  // by book id text
  std::weak_ptr<IHTMLDocument> painted_;     // the document the paints are in
  std::vector<int> paints_;
  int paintedGeneration_ = -1;
  // The paints of the pop-up of the page on show (one pop-up is reused for every link of a page).
  std::vector<int> popupPaints_;
};

}  // namespace vm
