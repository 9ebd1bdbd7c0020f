/*
 * Turns window and page events into calls on a TSmartLinkManager, which does the pop-up work
 * itself. Started creates the manager, so it must run before the other handlers have an effect;
 * without a library there is no manager and they do nothing. A hover hands the link to the
 * manager, and a later TimerTick lets it show the pop-up.
 */
#include "app/shell/popups/ScripturePopups.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/shell/FeatureHost.h"
#include "app/shell/LinkInterception.h"
#include "app/shell/MainWindow.h"
#include "common/scripture/TypedRefs.h"

namespace vm {

TScripturePopups::TScripturePopups(IFeatureHost& logic, ISmartLinkHost& host)
    : logic_(logic), host_(host), trace_(std::getenv("VM_POPUP_TRACE") != nullptr) {}

void TScripturePopups::Started() {
  if (!logic_.Library) return;
  IFeatureHost& logic = logic_;
  manager_ = std::make_unique<TSmartLinkManager>(
      logic.Browser(), host_, *logic.Library,
      [&logic](const TLibraryBook& book) {
        return logic.Readers().CreateReader(book, *logic.Library);
      },
      std::string(kBookSiteHost));
  manager_->ReadReference = [](const std::string& text, TBibleRange& range) {
    return FindTypedRefInText(text, 0, true, range);
  };
  manager_->VerseRequired = true;
  // PopupFilled must be set before Started, the one place where it is handed over.
  manager_->PopupFilled = PopupFilled;
}

void TScripturePopups::BeforePageLoad() {
  if (manager_) manager_->CancelPopup();
}

void TScripturePopups::BeforeNavigate(const std::string& /*url*/, bool& cancel) {
  // A navigation already cancelled leaves the page in place, so its pop-up stays.
  if (manager_ && !cancel) manager_->CancelPopup();
}

void TScripturePopups::ContextMenu() {
  if (manager_) manager_->HidePopup();
}

void TScripturePopups::PageEvent(const TDocumentEvent& event) {
  if (!manager_) return;
  switch (event.Kind) {
    case dekMouseOver: {
      std::shared_ptr<IHTMLElement> link = FindEventLink(event.Source);
      if (link && link->GetAttribute("title").empty()) {
        // Read at each hover, so a change of the configured book takes effect without a new
        // manager.
        manager_->PopupBookID = logic_.Config.BookID;
        manager_->LinkHovered(link);
      }
      break;
    }
    case dekMouseOut:
      if (FindEventLink(event.Source)) manager_->HidePopup();
      break;
    default:  // a key, a click or scrolling
      manager_->HidePopup();
      break;
  }
}

void TScripturePopups::TimerTick() {
  if (!manager_) return;
  const auto start = std::chrono::steady_clock::now();
  // A tick for which the manager returns false prints nothing.
  if (manager_->TimerTick() && trace_) {
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "vellumark-reader: pop-up shown in %.1f ms\n", took.count());
  }
}

}  // namespace vm
