/*
 * Keeps the current reference and converts between it and the text of the entry box. Typed text is
 * read either as shorthand that changes one part of the current reference or as a full reference,
 * and an accepted result passes through SetLocation, which rewrites and selects the box's text.
 * Separately, FillList builds the book names for a prefix, and GetCount and GetItemText serve that
 * list until the next FillList.
 */
#include "common/locations/ScriptureLocations.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/reading/ReaderIntf.h"
#include "common/scripture/TypedRefs.h"
#include "common/util/Encodings.h"

namespace vm {

namespace {

// The value of a whole decimal integer text (optional sign), or `def`.
int IntOrDefault(const std::string& text, int def) {
  int value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars accepts a minus sign but no leading plus, so the plus is stepped over here.
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  return (error == std::errc() && end == last && first != last) ? value : def;
}

// A reference with one part replaced by the low byte of `value` (the part is one byte wide).
TVerseRef WithPart(TVerseRef ref, int shift, int value) {
  // Shift 0 addresses the verse and shift 8 the chapter.
  const TVerseRef mask = 0xFFu << shift;
  return (ref & ~mask) | ((static_cast<TVerseRef>(value) & 0xFFu) << shift);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The cast matters for Windows-1252 letters above 127: std::tolower is undefined for negative
    // values other than EOF.
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

}  // namespace

TScriptureLocation::TScriptureLocation(std::shared_ptr<IBookReader> reader,
                                       std::shared_ptr<IScriptureEntryBox> entryBox)
    : Reader(std::move(reader)), EntryBox(std::move(entryBox)) {}

void TScriptureLocation::GetLocationText(std::string& text) const {
  text = IsNotBibleBook(Location) ? std::string() : FormatVerseRef(Location, bnsFull, false);
}

std::string TScriptureLocation::GetLocationText() const {
  std::string text;
  GetLocationText(text);
  return text;
}

bool TScriptureLocation::SetLocationText(const std::string& typed) {
  if (typed.empty()) return false;
  std::string text = Utf8ToWindows1252(typed);
  // Starting from the current location lets shorthand keep the parts it doesn't name: at John
  // 3:16, ":5" gives John 3:5 and "5" gives John 5:16.
  TVerseRef r = Location;
  if (text[0] == '.' || text[0] == ':') {
    // A lone "." or ":" has no number after it and falls back to verse 1.
    r = WithPart(r, 0, IntOrDefault(text.substr(1), 1));
  } else {
    if (text.back() == '.' || text.back() == ':') text += '1';
    // Text that isn't a whole number, such as "Gen 5", gives 0 and goes on to the typed reading.
    const int n = IntOrDefault(text, 0);
    if (n > 0 && text.find_first_not_of("+0123456789") == std::string::npos) {
      r = WithPart(r, 8, n);
    } else {
      r = TypedVerseRef(text, Location);
      if (IsNotBibleBook(r)) {
        // Replaces the rejected text in the box with the unchanged location.
        RefreshText();
        return false;
      }
    }
  }
  if (RefBook(r) != 0) {
    if (RefChapter(r) == 0) r = WithPart(r, 8, 1);
    if (RefVerse(r) == 0) r = WithPart(r, 0, 1);
  }
  SetLocation(r);
  return true;
}

void TScriptureLocation::SetLocation(TVerseRef ref) {
  Location = ref;
  RefreshText();
}

void TScriptureLocation::RefreshText() {
  if (!EntryBox) return;
  EntryBox->SetText(GetLocationText());
  EntryBox->SelectAll();
}

void TScriptureLocation::FillList(const std::string& typedPrefix) {
  Names.clear();
  if (typedPrefix.empty()) return;
  std::string prefix = Utf8ToWindows1252(typedPrefix);
  prefix.erase(std::remove(prefix.begin(), prefix.end(), ' '), prefix.end());
  const bool all = prefix == "*";

  std::vector<int> books;
  for (const TBibleAbbrev& row : BibleAbbrevs()) {
    if (row.Book < 1 || row.Book > kBookCount || row.Name == "canticles") continue;
    if (all || StartsWithNoCase(row.Name, prefix)) books.push_back(row.Book);
  }
  // "*" lists books in number order; a prefix keeps the order of the abbreviation table.
  if (all) std::sort(books.begin(), books.end());

  for (int b : books) {
    TVerseRef r = MakeVerseRef(b, 1, 1);
    if (Reader) Reader->NormalizeReference(r);
    // A book whose first verse the reader normalizes into another book is dropped.
    if (RefBook(r) != b) continue;
    std::string name = GetBibleName(b, NameStyle);
    std::int32_t position = -1;
    const bool found = Reader ? Reader->FindPosition(r, position) : true;
    // Several table rows can lead to the same book, so a name already listed is not added twice.
    if (std::find(Names.begin(), Names.end(), name) != Names.end()) continue;
    if (Reader && (!found || position < 0)) continue;
    Names.push_back(std::move(name));
  }
}

void TScriptureLocation::GetItemText(int index, std::string& text) {
  text = (index >= 0 && index < GetCount()) ? Names[index] : std::string();
}

void TScriptureLocation::SetNameStyle(std::uint8_t abbreviated) {
  // Names already in the list keep their style until FillList runs again.
  if (abbreviated == 0) NameStyle = bnsAbbrev;
  if (abbreviated == 1) NameStyle = bnsFull;
}

}  // namespace vm
