// The "My notes" page as a shell feature: every note and highlight of the configured book in
// Bible order, each a link to its place (NotesPage.h builds the page). The Bookmarks menu opens
// it; a click on an entry shows its verses with their range highlighted. Its links are acted on
// only from the page itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/ShellFeature.h"
#include "app/shell/marks/NotesPage.h"

namespace vm {

class IFeatureHost;

// Where the features that list marks get them: the marks of the configured book where they lie
// in it now.
using TMarksSource = std::function<std::vector<TMark>()>;

class TMyNotes : public IShellFeature {
 public:
  // `host` must outlive the feature; `marks` gives the book's marks.
  TMyNotes(IFeatureHost& host, TMarksSource marks);

  // Opens the book if needed and shows the page (a new file, a new history entry).
  void Show();

  // ---- IShellFeature ----
  // Takes the "hvr://notes/" links (cancelled); acts on them only from the page on show.
  void BeforeNavigate(const std::string& url, bool& cancel) override;

  // The page file last written ("" before any) and the entries it lists.
  const std::string& PageFile() const { return pageFile_; }
  const std::vector<TNotesPageEntry>& Entries() const { return entries_; }

 private:
  bool ShowsPage() const;

  IFeatureHost& host_;
  TMarksSource marks_;
  std::string pageFile_;
  std::int32_t serial_ = 0;
  std::vector<TNotesPageEntry> entries_;
};

}  // namespace vm
