/*
 * Turns a link into one TJumpTarget and then calls at most one handler for it. HandleLink runs
 * both halves: ClassifyLink decides by the address, the local disk and the library, and Dispatch
 * passes the outcome on. Book links go through ResolveBookLink, which may rewrite the parameters
 * before a handler sees them. Classifying calls no handler, but its result depends on whether
 * OnSpecial is assigned, so that handler must be set first.
 */
#include "app/links/JumpManager.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/library/LibraryManagers.h"
#include "app/links/UrlUtils.h"
#include "common/util/IniFiles.h"

namespace vm {

namespace {

// The integer value of parameter `name` (leading blanks allowed, "$"/"0x" hexadecimal as in
// profile integers); `def` when absent or not an integer.
std::int32_t IntParam(const TJumpParams& params, std::string_view name, std::int32_t def) {
  std::string text;
  if (!FindQueryValue(params, name, text)) return def;
  std::string_view digits = text;
  // For text that is empty or all blanks the search gives npos; min limits it to the length, since
  // removing more than the view holds is undefined.
  digits.remove_prefix(std::min(digits.find_first_not_of(" \t"), digits.size()));
  std::int32_t value = def;
  return IniStrToInt(digits, value) ? value : def;
}

// Gives the first entry named `name` (any case) the value `value`; appends "name=value" when
// there is none.
void SetParam(TJumpParams& params, std::string_view name, std::string_view value) {
  for (std::string& entry : params) {
    std::size_t eq = entry.find('=');
    // Comparing the length first keeps "section=3" from matching "sec". An entry without "=" never
    // matches.
    if (eq == name.size() && strncasecmp(entry.data(), name.data(), name.size()) == 0) {
      entry.replace(eq + 1, std::string::npos, value);
      return;
    }
  }
  params.push_back(std::string(name) + "=" + std::string(value));
}

bool IsRegularFile(const std::string& path) {
  // With an error code, a path that is missing or cannot be examined gives false instead of an
  // exception.
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

TJumpManager::TJumpManager(TLibraryManager& library, std::shared_ptr<IUIServices> ui)
    : library_(library) {
  if (!ui) ui = std::make_shared<TSilentUIServices>();
  // The handler holds its own share of ui, which therefore lives as long as the handler; a null ui
  // was replaced above, so *ui is valid.
  OnExternal = [ui = std::move(ui)](const std::string& address) { OpenExternal(address, *ui); };
}

bool TJumpManager::HandleLink(const TBookID& context, std::string_view url) {
  TJumpTarget target;  // its parameter list goes with it, also when a handler raises
  ClassifyLink(context, url, target);
  return Dispatch(context, target);
}

bool TJumpManager::Dispatch(const TBookID& context, const TJumpTarget& target) {
  switch (target.Kind) {
    case jkBook:
      // Book is dereferenced unchecked here and for jkWave, so a target passed straight to
      // Dispatch with either kind must carry a book.
      if (OnBook) OnBook(*target.Book, target.Params);
      break;
    case jkSpecial:
      if (OnSpecial) OnSpecial(target.Number, target.Params);
      break;
    case jkFile:
      if (OnFile) OnFile(target.Text, context, target.Params);
      break;
    case jkExternal:
      if (OnExternal) OnExternal(target.Text);
      break;
    case jkWave:
      if (OnWave) OnWave(*target.Book, target.Params);
      break;
    case jkMissingBook:
      if (OnMissingBook) OnMissingBook(target.Missing.PublisherID, target.Missing.BookNumber);
      break;
    case jkNone:
      break;
  }
  return target.Kind != jkNone;
}

void TJumpManager::ClassifyLink(const TBookID& context, std::string_view url,
                                TJumpTarget& target) const {
  target.Kind = jkNone;
  TUrlParts parts = CrackUrl(url);
  if (IsBookLink(url)) {
    std::size_t before = target.Params.size();
    ParseQuery(parts.Extra, target.Params);
    // A book link whose query adds no parameter stays jkNone, and HandleLink then returns false.
    if (target.Params.size() > before) ResolveBookLink(context, target);
  } else if ((parts.Kind == usFile || parts.Kind == usUnknown) && IsRegularFile(parts.Path)) {
    target.Kind = jkFile;
    target.Text = parts.Path;
    ParseQuery(parts.Extra, target.Params);
  } else {
    target.Kind = jkExternal;
    target.Text.assign(url);
  }
}

void TJumpManager::ResolveBookLink(const TBookID& context, TJumpTarget& target) const {
  TJumpParams& params = target.Params;
  target.Kind = jkNone;
  // -1 means absent or not an integer; the steps below rely on it being negative.
  std::int32_t pub = IntParam(params, "pub", -1);
  std::int32_t book = IntParam(params, "book", -1);

  if (pub == -1 && book == -1 && !QueryValue(params, "ref").empty()) {  // a reference only
    SetParam(params, "defbible", "1");
    pub = context.PublisherID;
    book = context.BookNumber;
  }

  // Null when the context book is not in the library; then the link's numbers alone decide about
  // the redirect.
  const TLibraryBook* contextBook = library_.Books.FindByID(context);
  if ((pub == 0 && book == kDefaultBookNumber) ||
      (contextBook && contextBook->BookType == btCrossReference) || (pub == 0 && book == 0)) {
    // Redirected links carry their section negated: "sec=12" becomes "sec=-12", and a link without
    // "sec" gets "sec=-1".
    pub = context.PublisherID;
    book = context.BookNumber;
    // Negated in 64 bits: the negation of the lowest 32-bit number does not fit 32 bits.
    std::int64_t section = -static_cast<std::int64_t>(IntParam(params, "sec", 1));
    SetParam(params, "sec", std::to_string(section));
    SetParam(params, "defbible", "1");
  }

  // Set in advance as the outcome for plausible numbers; the steps below replace it when the book
  // is found. Negative numbers leave jkNone in place.
  if (pub >= 0 && book >= 0) {
    target.Kind = jkMissingBook;
    target.Missing = MakeBookID(pub, book);
  }
  const TLibraryBook* found = library_.Books.FindByNumbers(pub, book);
  // Tested before the plain book case and returned at once, so "wave" decides the kind. Without an
  // installed book the parameter has no effect.
  if (found && !QueryValue(params, "wave").empty()) {
    target.Kind = jkWave;
    target.Book = found;
    return;
  }
  if (pub == 0 && book == kSpecialBookNumber && OnSpecial) {
    target.Kind = jkSpecial;
    target.Number = kSpecialBookNumber;
  }
  // Comes last, so a library book with the special numbers takes precedence over jkSpecial.
  if (found) {
    target.Kind = jkBook;
    target.Book = found;
  }
}

std::unique_ptr<TJumpManager> CreateJumpManager(TLibraryManager& library,
                                                std::shared_ptr<IUIServices> ui,
                                                TJumpManager::TBookHandler onBookLink) {
  // Only OnBook is assigned here; the remaining handlers stay as the constructor left them until
  // the caller sets them.
  auto manager = std::make_unique<TJumpManager>(library, std::move(ui));
  manager->OnBook = std::move(onBookLink);
  return manager;
}

}  // namespace vm
