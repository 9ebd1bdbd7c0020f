// Notes in the window as a shell feature: a note on the selection or the verse under the pointer
// from the page's context menu ("Note...") and from Ctrl+N, written in the window's editor
// (TNoteEditing) and kept as a `note` mark of the book's marks file; a marker at the end of each
// note's words on every chapter page that holds them, in both layouts; resting the pointer on a
// marker shows the note in the scripture pop-up, a click on it opens the editor. Kept only when
// [General] RememberReader is set, like every mark.
//
// The marker's link is private: "hvr://note/?at=4242.3-4242.6" (the note's span where it lies in
// the book on show). It is acted on only from a chapter page on show, and only for a note the
// file holds: a page cannot make up a note.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/ShellFeature.h"
#include "app/shell/marks/MarksFile.h"
#include "app/shell/marks/NoteEditing.h"
#include "app/shell/menu/PageMenu.h"

namespace vm {

class IBookReader;
class IFeatureHost;
class IHTMLDocument;
class IUIServices;

// The command of the markers' private links: "hvr://note/...".
inline constexpr std::string_view kCommandNote = "note";
// "hvr://note/?at=4242.3-4242.6".
std::string NoteLinkUrl(const TWordSpan& span);
// The span a marker's address names; false for any other address.
bool ParseNoteLinkUrl(std::string_view url, TWordSpan& span);

// The marks of the configured book read from its file, each where it lies in the book now (a
// lost one as it was written): none when marks are not kept (RememberReader off, the book not
// installed) or the book cannot be opened. `report`, when given, hears of a damaged file.
std::vector<TMark> ReadConfiguredBookMarks(IFeatureHost& host, std::string* report = nullptr);

class TNotes : public IShellFeature, public INoteStore {
 public:
  // `host` and `window` must outlive the feature; `ui` (may be null) hears of a damaged file.
  TNotes(IFeatureHost& host, INoteEditorWindow& window, std::shared_ptr<IUIServices> ui);

  // Whether notes are kept: RememberReader set and the configured book installed.
  bool Available();
  // Ctrl+N: the editor on the note of the selection, else of the verse under the pointer's last
  // place; false when there is nothing to write a note on (no chapter page, no verse there).
  bool EditPointed();
  // "Note..." (or "Edit note...") for what the context menu was asked over, on a chapter page.
  void AddPageMenuItems(const TPageMenuContext& context, std::vector<TPageMenuItem>& items);
  // The pop-up of a marker's address: the verses as its header and the note's text as HTML
  // (escaped, line breaks kept); "" for an address that is no note's marker.
  std::string PopupBody(const std::string& address, std::string& header);
  // The editor's side: the window passes its Ctrl+Enter and Escape here.
  TNoteEditing& Editing() { return editing_; }
  // The chapter page on show gets its markers again (after a note changed).
  void PlaceMarkers();
  // Called after a change has placed the markers again (the text moved: paints follow it).
  std::function<void()> MarkersPlaced;

  // ---- IShellFeature ----
  // Places the markers of a chapter page.
  void DocumentComplete(const std::shared_ptr<IHTMLDocument>& document) override;
  // Takes the "hvr://note/" links (cancelled): from the chapter page on show, the editor opens.
  void BeforeNavigate(const std::string& url, bool& cancel) override;

  // ---- INoteStore ----
  std::optional<TMark> FindNote(const TWordSpan& span) override;
  void WriteNote(const TMark& note) override;
  void EraseNote(const TWordSpan& span) override;

 private:
  // The note target the document points at (a selection, or the verse under (x, y); x < 0 the
  // pointer's last place); Reference "" when none.
  TMark Target(IHTMLDocument& document, int x, int y);
  // The page of a chapter page's document; 0 for any other document.
  std::int32_t ChapterPage(IHTMLDocument& document);
  void Place(IHTMLDocument& document, std::int32_t page);
  // Writes `note` or, without it, takes away the notes at `span`; then the markers again.
  void Change(const TWordSpan& span, const std::optional<TMark>& note);
  void Report(const std::string& text);
  // The marks of the configured book (ReadConfiguredBookMarks), read again only when the file
  // changed: a page shown or a marker hovered costs one look at the file.
  const std::vector<TMark>& BookMarks();

  IFeatureHost& host_;
  std::shared_ptr<IUIServices> ui_;
  TNoteEditing editing_;
  std::string lastReport_;
  std::vector<TMark> marks_;
  bool marksRead_ = false;
  TFileStamp stamp_;
  const IBookReader* markedReader_ = nullptr;  // the reader the marks were anchored in
};

}  // namespace vm
