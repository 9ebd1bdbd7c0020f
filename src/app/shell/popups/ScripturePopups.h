// Scripture pop-ups as a shell feature: the page's mouse-over of a link (one without a title)
// starts the hover delay of the pop-up manager, mouse-out, a key, a click, scrolling and the
// context menu hide the pop-up, and a page load cancels it. The manager starts with the window
// (VerseRequired on) and reads the configured book.
#pragma once

#include <memory>

#include "app/shell/ShellFeature.h"
#include "app/shell/popups/SmartLinks.h"

namespace vm {

class IFeatureHost;

class TScripturePopups : public IShellFeature {
 public:
  // `logic` and `host` must outlive the feature.
  TScripturePopups(IFeatureHost& logic, ISmartLinkHost& host);

  void Started() override;
  void BeforePageLoad() override;
  void BeforeNavigate(const std::string& url, bool& cancel) override;
  void ContextMenu() override;
  void PageEvent(const TDocumentEvent& event) override;

  // The hover timer expired (the host's tick). With VM_POPUP_TRACE set, the time from the tick
  // to the pop-up laid out goes to stderr ("vellumark-reader: pop-up shown in 12.3 ms").
  void TimerTick();
  // Null until the window has started.
  TSmartLinkManager* Manager() { return manager_.get(); }
  // Given to the manager when it starts (TSmartLinkManager::PopupFilled).
  TPopupFilled PopupFilled;

 private:
  IFeatureHost& logic_;
  ISmartLinkHost& host_;
  std::unique_ptr<TSmartLinkManager> manager_;
  bool trace_;
};

}  // namespace vm
