// The display options and search-hit data that page assembly reads, held apart from the reader so
// that several readers (the volumes of a set, a pop-up's second reader) can share them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bookfiles/ReadIdx.h"

namespace vm {

using TStringArray = std::vector<std::string>;

// A colour as the book's colour values give it: 0x00BBGGRR. A value with the high byte 0xFF is a
// system colour constant whose low byte is the system colour's index (kSystemColorFlag | 5 is
// the window background).
using TColor = std::uint32_t;
inline constexpr TColor kSystemColorFlag = 0xFF000000u;

// Resolves system colour index -> 0x00BBGGRR. The default resolver uses a fixed light theme.
using TSystemColorResolver = std::function<TColor(int index)>;
TColor DefaultSystemColor(int index);

// "#rrggbb" (format "#%6.6x" of red, green, blue) of a colour, system colours resolved first:
// FormatHighlightColor(0x0080FFFF) -> "#ffff80".
std::string FormatHighlightColor(TColor color, const TSystemColorResolver& resolver = {});

// Operations in slot order.
class IBookReaderState {
 public:
  virtual ~IBookReaderState() = default;
  // 0. The search word list: one word per line of Text (CR LF, LF or CR breaks).
  virtual void SetSearchWords(std::string_view text) = 0;
  // 1. The current hits, owned by the state; nullptr when there are none. Page assembly may set
  // the list's ContextMismatch flag.
  virtual TOccurrenceList* GetHits() = 0;
  // 2. Keeps a copy of List when it has entries; none (or an empty list) clears the hits.
  virtual void SetHits(const TOccurrenceList* list) = 0;
  // 3-6. The texts written before and after each highlighted hit word.
  virtual std::string GetSearchTermHiLiteOff() = 0;
  virtual void SetSearchTermHiLiteOff(std::string_view s) = 0;
  virtual std::string GetSearchTermHiLiteOn() = 0;
  virtual void SetSearchTermHiLiteOn(std::string_view s) = 0;
  // 7-8. The words of Jesus in their own colour.
  virtual bool GetRedLetters() = 0;
  virtual void SetRedLetters(bool value) = 0;
  // 9-10. Paragraph layout (else verse per line).
  virtual bool GetParagraphMode() = 0;
  virtual void SetParagraphMode(bool value) = 0;
  // 11-12. Strong's numbers shown.
  virtual bool GetShowStrongs() = 0;
  virtual void SetShowStrongs(bool value) = 0;
  // 13. The highlight colour strings ("#ffff80"), one per colour given to SetHighlightColors.
  virtual TStringArray GetHighlightColors() = 0;
  // 14. Replaces the colour strings by one FormatHighlightColor string per colour.
  virtual void SetHighlightColors(std::span<const TColor> colors) = 0;
};

// The state object. Everything starts empty, false or absent.
class TBookReaderState : public IBookReaderState {
 public:
  void SetSearchWords(std::string_view text) override;
  TOccurrenceList* GetHits() override { return hits_.get(); }
  void SetHits(const TOccurrenceList* list) override;
  std::string GetSearchTermHiLiteOff() override { return hiLiteOff_; }
  void SetSearchTermHiLiteOff(std::string_view s) override { hiLiteOff_ = s; }
  std::string GetSearchTermHiLiteOn() override { return hiLiteOn_; }
  void SetSearchTermHiLiteOn(std::string_view s) override { hiLiteOn_ = s; }
  bool GetRedLetters() override { return redLetters_; }
  void SetRedLetters(bool value) override { redLetters_ = value; }
  bool GetParagraphMode() override { return paragraphMode_; }
  void SetParagraphMode(bool value) override { paragraphMode_ = value; }
  bool GetShowStrongs() override { return showStrongs_; }
  void SetShowStrongs(bool value) override { showStrongs_ = value; }
  TStringArray GetHighlightColors() override { return highlightColors_; }
  void SetHighlightColors(std::span<const TColor> colors) override;

  // The word list (created by the first SetSearchWords; empty before).
  const TStringArray& SearchWords() const { return searchWords_; }
  // The resolver SetHighlightColors uses for system colour constants (none: the default).
  void SetSystemColorResolver(TSystemColorResolver resolver) { resolver_ = std::move(resolver); }

 private:
  std::unique_ptr<TOccurrenceList> hits_;
  std::string hiLiteOn_, hiLiteOff_;
  TStringArray searchWords_;
  bool paragraphMode_ = false;
  bool redLetters_ = false;
  bool showStrongs_ = false;
  TStringArray highlightColors_;
  TSystemColorResolver resolver_;
};

// A copy of List: its header settings (BookID, ContextMismatch) and all its entries.
std::unique_ptr<TOccurrenceList> CopyOccurrenceList(const TOccurrenceList& list);

}  // namespace vm
