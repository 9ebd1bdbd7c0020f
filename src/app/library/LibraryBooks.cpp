/*
 * Implements the book record, lookup and ordering in the book list, and the subscription list
 * behind the manager's events. Attributes are kept as an ordered list searched from the front,
 * with names compared by ASCII case folding. Book lookups are linear too and return pointers that
 * the list still owns, so they die with the entry.
 */
#include "app/library/LibraryBooks.h"

#include <algorithm>

namespace vm {

namespace {
// Folds A to Z only, by adding 32 ('A' 65 becomes 'a' 97), so the result does not depend on the
// locale and UTF-8 bytes compare exactly. Names of different length are unequal.
bool SameNameAscii(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}
}  // namespace

void TLibraryBook::AddAuthor(std::string last, std::string first) {
  Authors.push_back(TAuthor{std::move(last), std::move(first)});
}

// A replaced line keeps its position but takes the new spelling of the name.
void TLibraryBook::SetAttribute(std::string_view name, std::string_view value) {
  if (!Attributes) Attributes.emplace();
  auto it = std::find_if(Attributes->begin(), Attributes->end(),
                         [&](const auto& line) { return SameNameAscii(line.first, name); });
  if (value.empty()) {
    if (it != Attributes->end()) Attributes->erase(it);
  } else if (it != Attributes->end()) {
    *it = {std::string(name), std::string(value)};
  } else {
    Attributes->emplace_back(std::string(name), std::string(value));
  }
}

std::string TLibraryBook::GetAttribute(std::string_view name) const {
  if (Attributes)
    for (const auto& [n, v] : *Attributes)
      if (SameNameAscii(n, name)) return v;
  return std::string();
}

std::string TLibraryBook::GetShortName() const { return ShortName.empty() ? Title : ShortName; }

std::string TLibraryBook::GetDisplayTitle() const {
  return SetLongName.empty() ? Title : SetLongName;
}

TLibraryBook* TLibraryBookList::FindByID(const TBookID& id) const {
  for (const auto& b : items_)
    if (SameBookID(b->BookID, id)) return b.get();
  return nullptr;
}

TLibraryBook* TLibraryBookList::FindByNumbers(std::int32_t pub, std::int32_t book) const {
  return FindByID(MakeBookID(pub, book));
}

void TLibraryBookList::SortByID() {
  // Stability matters to RemoveDuplicates: among copies with equal dates the one added first stays
  // in front and is kept.
  std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
    if (a->BookID.PublisherID != b->BookID.PublisherID)
      return a->BookID.PublisherID < b->BookID.PublisherID;
    return a->BookID.BookNumber < b->BookID.BookNumber;
  });
}

void TEvent::Subscribe(TCallback callback, void* context) {
  subscriptions_.emplace_back(std::move(callback), context);
}

void TEvent::Unsubscribe(void* context) {
  // During a Fire this affects the next round only, since the running one works on its copy.
  std::erase_if(subscriptions_, [&](const auto& s) { return s.second == context; });
}

void TEvent::Fire(TLibraryManager& manager) const {
  // A copy, so that a callback may change the subscriptions.
  auto subscriptions = subscriptions_;
  for (const auto& [callback, context] : subscriptions) callback(context, manager);
}

}  // namespace vm
