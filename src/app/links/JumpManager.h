// The jump manager: turns a link in a page into a decision (a book of the library, a local file,
// an outside address) and hands it to the handler its owner assigned for that kind.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/library/LibraryBooks.h"
#include "common/util/BookTypes.h"
#include "common/util/UIServices.h"

namespace vm {

class TLibraryManager;

// The query parameters of a link: "name=value" texts, looked up with FindQueryValue.
using TJumpParams = std::vector<std::string>;

// The outcome of classifying a link.
enum TJumpKind : std::uint8_t {
  jkBook = 0,         // Book: an installed book
  jkSpecial = 1,      // Number: the special book number of publisher 0
  jkFile = 2,         // Text: the path of an existing local file
  jkExternal = 3,     // Text: the whole link address
  jkWave = 4,         // Book: an installed book, the link carrying a "wave" parameter
  jkMissingBook = 5,  // Missing: publisher and book numbers of a book that is not installed
  jkNone = 6,         // nothing to do
};

// Book numbers of publisher 0 with a meaning of their own in book links.
inline constexpr std::int32_t kDefaultBookNumber = -101;  // the link's context book
inline constexpr std::int32_t kSpecialBookNumber = -102;  // the special target (OnSpecial)

// What ClassifyLink found. Only the fields named by Kind are meaningful.
struct TJumpTarget {
  TJumpParams Params;  // the decoded query, with the additions of ResolveBookLink
  TJumpKind Kind = jkNone;
  std::string Text;                    // jkFile: the path; jkExternal: the address
  const TLibraryBook* Book = nullptr;  // jkBook, jkWave; owned by the library
  std::int32_t Number = 0;             // jkSpecial
  TBookID Missing;                     // jkMissingBook
};

// Classifies links against a context book (the book whose page holds the link) and dispatches
// them. Owned by the main window; the library must outlive it.
class TJumpManager {
 public:
  using TBookHandler = std::function<int(const TLibraryBook& book, const TJumpParams& params)>;
  using TFileHandler = std::function<void(const std::string& path, const TBookID& context,
                                          const TJumpParams& params)>;
  using TSpecialHandler = std::function<void(std::int32_t number, const TJumpParams& params)>;
  using TWaveHandler = std::function<void(const TLibraryBook& book, const TJumpParams& params)>;
  using TMissingBookHandler = std::function<void(std::int32_t pub, std::int32_t book)>;
  using TExternalHandler = std::function<void(const std::string& address)>;

  // All handlers unassigned except OnExternal, which opens addresses with OpenExternal and
  // reports a failure through `ui` (null: failures are not shown).
  TJumpManager(TLibraryManager& library, std::shared_ptr<IUIServices> ui);

  // Classifies url and calls the handler of its kind, when assigned. True unless the kind is
  // jkNone. A handler's error, or EUrlDecodeError for a broken query escape, passes to the caller.
  bool HandleLink(const TBookID& context, std::string_view url);

  // Calls the handler of target's kind (OnFile with `context`), when assigned: the second half of
  // HandleLink. True unless the kind is jkNone; a handler's error passes to the caller.
  bool Dispatch(const TBookID& context, const TJumpTarget& target);

  // Fills target (Kind first reset to jkNone): book and verse links with a query are resolved
  // by ResolveBookLink; a "file" or unrecognised-scheme link to an existing regular file is
  // jkFile with its query in Params; anything else is jkExternal. Raises EUrlDecodeError.
  void ClassifyLink(const TBookID& context, std::string_view url, TJumpTarget& target) const;

  // Resolves the book link whose query is in target.Params: redirects to the context book
  // (adding "defbible=1", negating "sec"), then jkMissingBook, jkWave, jkSpecial or jkBook.
  void ResolveBookLink(const TBookID& context, TJumpTarget& target) const;

  TBookHandler OnBook;  // the result is not used
  TFileHandler OnFile;
  TSpecialHandler OnSpecial;  // when unassigned, the special book number is not recognised
  TWaveHandler OnWave;
  TMissingBookHandler OnMissingBook;
  TExternalHandler OnExternal;  // how jkExternal addresses are opened

 private:
  TLibraryManager& library_;
};

// The main window's start-up step: its jump manager on its library, book links going to
// onBookLink. The window keeps the result until shut-down.
std::unique_ptr<TJumpManager> CreateJumpManager(TLibraryManager& library,
                                                std::shared_ptr<IUIServices> ui,
                                                TJumpManager::TBookHandler onBookLink);

}  // namespace vm
