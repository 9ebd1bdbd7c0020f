// The seam between the window logic and the features that hang on it (display options, pop-ups,
// highlighting, search, ...). The window logic keeps one ordered list of features and raises each
// event below on every feature, in the order they were added. A feature overrides only the
// events it needs; the others do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vm {

class IHTMLDocument;
struct TDocumentEvent;

class IShellFeature {
 public:
  virtual ~IShellFeature() = default;
  // Start-up step 12, the library loaded and no place asked for on the command line: a feature
  // that shows the first page itself (the place remembered from the last run, RequestPlace)
  // returns true, and the welcome page or the start location is not posted. Later features are
  // not asked once one said true.
  virtual bool ShowsFirstPage() { return false; }
  // The last start-up steps, before the jump manager is created (the pop-up manager starts).
  virtual void Started() {}
  // The configured book was opened; the display options hold their start values.
  virtual void BookOpened() {}
  // A page is about to be generated (the scripture pop-up closes).
  virtual void BeforePageLoad() {}
  // After the hits of the page shown before are cleared, before `page` is assembled: the hits
  // the page is to show go to the reader here (search results).
  virtual void PageAssembly(std::int32_t /*page*/) {}
  // The generated page has loaded and the browser is ready (the verse range is highlighted).
  virtual void AfterPageLoad() {}
  // A position of the page on show was centred without loading a page (the verse range is
  // highlighted again).
  virtual void PositionShown() {}
  // Every document-complete of the pane, after the page events are attached and before the
  // shown verse is re-positioned. `document` is never null.
  virtual void DocumentComplete(const std::shared_ptr<IHTMLDocument>& /*document*/) {}
  // Before-navigate, after the built-in link interception decided: `cancel` holds its decision,
  // and a feature may set it. Runs for cancelled navigations too.
  virtual void BeforeNavigate(const std::string& /*url*/, bool& /*cancel*/) {}
  // The window is closing: the first step of shut-down, the book still open. Runs once; what a
  // feature keeps for the next run is written here.
  virtual void Stopping() {}
  // The user asked for a context menu in the pane (the pane shows none).
  virtual void ContextMenu() {}
  // An event of the page on show or of one of its frames (mouse-over, mouse-out, a key, a
  // click, scrolling), between its document-complete and the next before-navigate.
  virtual void PageEvent(const TDocumentEvent& /*event*/) {}
};

}  // namespace vm
