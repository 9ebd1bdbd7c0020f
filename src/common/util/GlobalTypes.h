// Small shared types: the sorted number list, the page-assembly string builder and the debug-log
// sink that traces of the core go to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vm {

// Where debug traces go. None is installed by default; then traces are dropped.
using TDebugLogSink = std::function<void(std::string_view line)>;
// Installs (or, with an empty function, removes) the process-wide debug-log sink.
void SetDebugLogSink(TDebugLogSink sink);
// Sends one line to the sink when one is installed.
void DebugLog(std::string_view line);
// True when a sink is installed (lets callers skip building a trace nobody reads).
bool DebugLogEnabled();

// 32-bit signed integers in ascending order without duplicates.
class TNumberList {
 public:
  // Inserts value at its place; a value already present is ignored.
  void AddNumber(std::int32_t value);
  // True with index = its position when value is present; false with index = insertion point.
  bool FindNumber(std::int32_t value, std::int32_t& index) const;
  // The value at index; raises EArrayError "Array index out of range : index" outside 0..Count-1.
  std::int32_t GetNumber(std::int32_t index) const;

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  const std::vector<std::int32_t>& Numbers() const { return items_; }

 private:
  std::vector<std::int32_t> items_;
};

// A string builder for page assembly: appends byte ranges into a buffer grown ahead of need.
// Growing for a needed size n makes the capacity n + 512 (n <= 4096), n + 1024 (n <= 16384) or
// n + n/4. Appending may continue after GetText.
class TFastAppendString {
 public:
  // Reserves initialCapacity bytes when it is positive.
  explicit TFastAppendString(std::size_t initialCapacity = 0);
  ~TFastAppendString();
  TFastAppendString(const TFastAppendString&) = delete;
  TFastAppendString& operator=(const TFastAppendString&) = delete;
  TFastAppendString(TFastAppendString&& other) noexcept;
  TFastAppendString& operator=(TFastAppendString&& other) noexcept;

  // Appends the bytes start..end-1 and returns end. With end before start nothing is appended
  // and the debug log gets "Append(): Start > End: <bytes from end to start>".
  const char* AppendRange(const char* start, const char* end) {
    if (end < start) {
      TraceReversedRange(start, end);
      return end;
    }
    AppendBytes(start, static_cast<std::size_t>(end - start));
    return end;
  }
  void Append(std::string_view s) { AppendBytes(s.data(), s.size()); }
  void Append(char c) {
    if (length_ == capacity_) GrowFor(length_ + 1);
    buffer_[length_++] = c;
  }
  // Appends the decimal form of value ("-12").
  void AppendInt(std::int64_t value);

  // Cuts the buffer to the used length and returns a copy of the text.
  void GetText(std::string& s);
  std::string GetText() {
    std::string s;
    GetText(s);
    return s;
  }
  // The text so far, without copying; valid until the next append.
  std::string_view View() const { return {buffer_, length_}; }
  // Capacity := n (contents kept, cut when n < Length).
  void SetCapacity(std::size_t n);
  // Forgets the text, keeping the buffer.
  void Reset() { length_ = 0; }

  std::size_t Length() const { return length_; }
  std::size_t Capacity() const { return capacity_; }

 private:
  void AppendBytes(const char* data, std::size_t n) {
    if (capacity_ - length_ < n) GrowFor(length_ + n);
    if (n != 0) std::memcpy(buffer_ + length_, data, n);
    length_ += n;
  }
  void GrowFor(std::size_t needed);
  void TraceReversedRange(const char* start, const char* end);

  char* buffer_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;
};

}  // namespace vm
