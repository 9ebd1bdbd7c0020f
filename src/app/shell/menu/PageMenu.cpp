/*
 * Gathers the contributors' entries for the context the window reads, hands the captions to the
 * window and runs the action at the chosen index.
 */
#include "app/shell/menu/PageMenu.h"

#include <memory>

namespace vm {

std::vector<TPageMenuItem> TPageMenu::Items(const TPageMenuContext& context) const {
  std::vector<TPageMenuItem> items;
  for (const TContributor& contributor : contributors_) contributor(context, items);
  return items;
}

void TPageMenu::ContextMenu() {
  // Shared with the callback, since the choice may come after this method has returned.
  auto items = std::make_shared<std::vector<TPageMenuItem>>(Items(window_.ReadPageMenuContext()));
  if (items->empty()) return;
  std::vector<std::string> captions;
  for (const TPageMenuItem& item : *items) captions.push_back(item.Caption);
  window_.ShowPageMenu(captions, [items](std::size_t chosen) {
    if (chosen < items->size() && (*items)[chosen].Action) (*items)[chosen].Action();
  });
}

}  // namespace vm
