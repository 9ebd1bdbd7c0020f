// The scripture location behind the navigator box: the current reference, the parsing of what the
// user typed (shorthand such as "5" for a chapter or ":5" for a verse of the current chapter),
// the text written back into the box, and the list of book names matching a typed prefix.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/scripture/BibleUtils.h"

namespace vm {

class IBookReader;

// Supplies a list of names for a typed prefix (the entry box's picker may use it).
class IListManager {
 public:
  virtual ~IListManager() = default;
  // Rebuilds the list for `prefix` (UTF-8); "*" lists everything, "" nothing.
  virtual void FillList(const std::string& prefix) = 0;
  virtual int GetCount() = 0;
  // The item at `index` (0 <= index < GetCount()).
  virtual void GetItemText(int index, std::string& text) = 0;
  // 0 selects abbreviations, 1 full names; other values are ignored.
  virtual void SetNameStyle(std::uint8_t abbreviated) = 0;
};

// The text field a location writes into: the navigator box of the main window (the wx entry
// box implements it; tests record).
class IScriptureEntryBox {
 public:
  virtual ~IScriptureEntryBox() = default;
  // The text as typed (UTF-8).
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;
  // Selects the whole text.
  virtual void SelectAll() = 0;
};

// The current scripture location of the main window, bound to its navigator box.
class TScriptureLocation : public IListManager {
 public:
  // `reader` (may be null) is the open Bible, used to drop books it lacks; `entryBox` (may be
  // null) receives the location's text on every change.
  explicit TScriptureLocation(std::shared_ptr<IBookReader> reader,
                              std::shared_ptr<IScriptureEntryBox> entryBox = nullptr);

  // "John 3:16" (full names); "" when the location names no book 1-84.
  void GetLocationText(std::string& text) const;
  std::string GetLocationText() const;
  // Parses typed text against the current location with the typed reading (TypedVerseRef):
  // "5" is chapter 5, ":5" or ".5" verse 5, "Rom 8:" is Romans 8:1, "Gen" Genesis 1:1, "song 5"
  // Song of Songs 5:1. False for empty text and for text naming no Bible book or a chapter its
  // book lacks (the box then shows the current location again).
  bool SetLocationText(const std::string& text);
  // Location := ref, then RefreshText.
  void SetLocation(TVerseRef ref);
  // Writes GetLocationText into the entry box and selects it (nothing without a box).
  void RefreshText();

  void FillList(const std::string& prefix) override;
  int GetCount() override { return static_cast<int>(Names.size()); }
  void GetItemText(int index, std::string& text) override;
  void SetNameStyle(std::uint8_t abbreviated) override;

  std::shared_ptr<IBookReader> Reader;
  std::shared_ptr<IScriptureEntryBox> EntryBox;
  TVerseRef Location = NullVerseRef;
  std::vector<std::string> Names;
  TBookNameStyle NameStyle = bnsFull;
};

}  // namespace vm
