// Message boxes and progress notifications, reported by the core to whichever front end runs it:
// the GUI shows boxes, the command line writes to stderr, tests record.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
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
