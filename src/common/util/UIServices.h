// Message boxes and progress notifications, reported by the core to whichever front end runs it:
// the GUI shows boxes, the command line writes to stderr, tests record.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vm {

// Modal boxes with an OK button. Texts are UTF-8 and may hold "\r\n" line breaks.
class IUIServices {
 public:
  virtual ~IUIServices() = default;
  // An information box ("There was a problem loading the following book: ...").
  virtual void ShowInformation(const std::string& text) = 0;
  // An error box ("Duplicate book: ...").
  virtual void ShowError(const std::string& text) = 0;
};

// Progress of a library scan; the three events arrive in this order for one scan.
class IScanProgress {
 public:
  virtual ~IScanProgress() = default;
  // After the listing: the number of files found.
  virtual void ScanStarted(int totalFiles) = 0;
  // Before each file is processed.
  virtual void ScanStep() = 0;
  // After the last file, also when processing ended with an error.
  virtual void ScanFinished() = 0;
};

// Shows nothing; for callers that have no user interface.
class TSilentUIServices : public IUIServices {
 public:
  void ShowInformation(const std::string&) override {}
  void ShowError(const std::string&) override {}
};

// Writes each box as one line to a stream: "info: TEXT" or "error: TEXT", the line breaks of the
// text ("\r\n", "\r" or "\n") shown as the two characters \n. For command-line tools.
class TConsoleUIServices : public IUIServices {
 public:
  explicit TConsoleUIServices(std::FILE* out) : out_(out) {}
  void ShowInformation(const std::string& text) override { Write("info: ", text); }
  void ShowError(const std::string& text) override { Write("error: ", text); }
  // The one-line form of a box text: "a\r\nb" -> "a\\nb".
  static std::string OneLine(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        line += "\\n";
      } else {
        line += text[i];
      }
    }
    return line;
  }

 private:
  void Write(const char* prefix, const std::string& text) {
    std::fprintf(out_, "%s%s\n", prefix, OneLine(text).c_str());
    std::fflush(out_);
  }
  std::FILE* out_;
};

// Gathers the boxes of a run of work that may raise many (a library scan meeting many damaged
// packages) into one box of each kind, their texts in turn with a blank line between them, shown
// by Flush: the information box first, then the error box. After Flush boxes go straight to
// `target` (which may be null: nothing is shown).
class TGatheringUIServices : public IUIServices {
 public:
  explicit TGatheringUIServices(std::shared_ptr<IUIServices> target) : target_(std::move(target)) {}
  void ShowInformation(const std::string& text) override { Take(information_, text, false); }
  void ShowError(const std::string& text) override { Take(errors_, text, true); }
  void Flush() {
    if (!gathering_) return;
    gathering_ = false;
    if (!target_) return;
    if (!information_.empty()) target_->ShowInformation(std::exchange(information_, {}));
    if (!errors_.empty()) target_->ShowError(std::exchange(errors_, {}));
  }

 private:
  void Take(std::string& gathered, const std::string& text, bool error) {
    if (gathering_) {
      gathered += (gathered.empty() ? "" : "\r\n\r\n") + text;
    } else if (target_) {
      error ? target_->ShowError(text) : target_->ShowInformation(text);
    }
  }
  std::shared_ptr<IUIServices> target_;
  bool gathering_ = true;
  std::string information_, errors_;
};

// Keeps every box in order of appearance; for tests.
class TRecordingUIServices : public IUIServices {
 public:
  enum TBoxKind { bkInformation, bkError };
  struct TBox {
    TBoxKind Kind;
    std::string Text;
    friend bool operator==(const TBox&, const TBox&) = default;
  };
  void ShowInformation(const std::string& text) override { Boxes.push_back({bkInformation, text}); }
  void ShowError(const std::string& text) override { Boxes.push_back({bkError, text}); }
  std::vector<TBox> Boxes;
};

}  // namespace vm
