// Library records: one installed book, the owning list of books, and the notification list of
// the library manager.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/library/ObjectLists.h"
#include "common/util/BookTypes.h"

namespace vm {

class TLibraryManager;

struct TAuthor {
  std::string Last;   // family name
  std::string First;  // given name
  friend bool operator==(const TAuthor&, const TAuthor&) = default;
};

// name=value lines; names compare without regard to ASCII case.
using TNameValueList = std::vector<std::pair<std::string, std::string>>;

// One installed book, filled by the scanner from its package. Owned by the list that holds it.
class TLibraryBook {
 public:
  TBookID BookID;
  TBookType BookType = btBible;
  TBookSubType SubType = bstNone;
  std::string Category;
  std::string FileName;  // full path of the package (".hbp")
  std::vector<TAuthor> Authors;
  std::string Title;
  bool HasStrongs = false;
  bool HasRedWords = false;
  std::int32_t FileDate = 0;  // packed date-time of the package file; <= 0 is unknown
  std::string ShortName;
  bool HasApoc = false;
  bool AlwaysShowTOC = false;
  bool HasOT = false;
  bool HasNT = false;
  std::optional<TNameValueList> Attributes;  // absent until the first SetAttribute
  std::int32_t SetIndex = -1;                // index into the manager's sets; -1 when in no set
  std::string SetShortName;
  std::string SetLongName;

  // Appends one author.
  void AddAuthor(std::string last, std::string first);
  // Sets the line for `name` (case-insensitive) to `value`; an empty value removes the line.
  // Creates Attributes when absent.
  void SetAttribute(std::string_view name, std::string_view value);
  // The value of attribute `name`, or "" when it has none.
  std::string GetAttribute(std::string_view name) const;
  // ShortName, or Title when ShortName is empty.
  std::string GetShortName() const;
  // SetLongName, or Title when SetLongName is empty.
  std::string GetDisplayTitle() const;
};

// Owning list of books; deleting an entry frees it.
class TLibraryBookList : public TObjectList<TLibraryBook> {
 public:
  // The first book from index 0 up with this identifier, or nullptr.
  TLibraryBook* FindByID(const TBookID& id) const;
  TLibraryBook* FindByNumbers(std::int32_t pub, std::int32_t book) const;
  // Sorts by PublisherID, then BookNumber (equal identifiers keep their order).
  void SortByID();
};

// Reserved for cross-reference books; the builder receives it and nothing adds to it.
class TXRefBookList : public TLibraryBookList {};

// Ordered subscriptions, each a callback and the context it was registered with.
class TEvent {
 public:
  using TCallback = std::function<void(void* context, TLibraryManager& manager)>;
  void Subscribe(TCallback callback, void* context);
  // Removes every subscription registered with `context`.
  void Unsubscribe(void* context);
  // Calls every subscription in order with its context and `manager`.
  void Fire(TLibraryManager& manager) const;
  int Count() const { return static_cast<int>(subscriptions_.size()); }

 private:
  std::vector<std::pair<TCallback, void*>> subscriptions_;
};

}  // namespace vm
