/*
 * Implements the process-wide debug log, a sorted list of distinct integers and a growable text
 * buffer. The log functions share one sink behind one mutex. In the buffer, appends reach GrowFor
 * when space runs out, and SetCapacity does the reallocation; length_ never exceeds capacity_, and
 * the block comes from realloc, so it must be released with free.
 */
#include "common/util/GlobalTypes.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "common/util/Arrays.h"
#include "common/util/Assertions.h"

namespace vm {

// ---- debug log -------------------------------------------------------------------------------

namespace {
// The mutex and the sink are function-local statics, created on first use, so logging works even
// during static initialization of other units.
std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}
TDebugLogSink& Sink() {
  static TDebugLogSink sink;
  return sink;
}
}  // namespace

void SetDebugLogSink(TDebugLogSink sink) {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(sink);
}

bool DebugLogEnabled() {
  std::lock_guard lock(SinkMutex());
  return static_cast<bool>(Sink());
}

// The sink runs with the mutex held, so calls reach it one at a time. It must not call any of the
// log functions itself, since the mutex is not recursive.
void DebugLog(std::string_view line) {
  std::lock_guard lock(SinkMutex());
  if (Sink()) Sink()(line);
}

// ---- TNumberList -----------------------------------------------------------------------------

bool TNumberList::FindNumber(std::int32_t value, std::int32_t& index) const {
  // Finds the first element not less than value: in {2, 5, 9}, 7 gives index 2 and false, the
  // place where AddNumber inserts it.
  auto it = std::lower_bound(items_.begin(), items_.end(), value);
  index = static_cast<std::int32_t>(it - items_.begin());
  return it != items_.end() && *it == value;
}

void TNumberList::AddNumber(std::int32_t value) {
  // Numbers mostly arrive in ascending order: append without a search.
  if (items_.empty() || items_.back() < value) {
    items_.push_back(value);
    return;
  }
  std::int32_t index;
  if (!FindNumber(value, index)) items_.insert(items_.begin() + index, value);
}

std::int32_t TNumberList::GetNumber(std::int32_t index) const {
  if (index < 0 || index >= Count()) RaiseArrayIndexError(index);
  return items_[static_cast<std::size_t>(index)];
}

// ---- TFastAppendString -----------------------------------------------------------------------

TFastAppendString::TFastAppendString(std::size_t initialCapacity) {
  if (initialCapacity > 0) SetCapacity(initialCapacity);
}

TFastAppendString::~TFastAppendString() { std::free(buffer_); }

// The source is left with no buffer and zero sizes, so its destructor frees nothing and it can be
// appended to again.
TFastAppendString::TFastAppendString(TFastAppendString&& other) noexcept
    : buffer_(std::exchange(other.buffer_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      length_(std::exchange(other.length_, 0)) {}

TFastAppendString& TFastAppendString::operator=(TFastAppendString&& other) noexcept {
  if (this != &other) {
    std::free(buffer_);
    buffer_ = std::exchange(other.buffer_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

void TFastAppendString::SetCapacity(std::size_t n) {
  if (n == capacity_) return;
  // Zero is handled apart because realloc with size 0 may return null, which would look like a
  // failed allocation.
  if (n == 0) {
    std::free(buffer_);
    buffer_ = nullptr;
  } else {
    // realloc keeps the contents and can extend large buffers in place.
    void* block = std::realloc(buffer_, n);
    // A failed realloc leaves the old block in place, and no field has changed yet, so the text
    // survives the exception.
    if (block == nullptr) throw std::bad_alloc();
    buffer_ = static_cast<char*>(block);
  }
  capacity_ = n;
  length_ = std::min(length_, n);
}

void TFastAppendString::GrowFor(std::size_t needed) {
  // Needing 100 bytes gives capacity 612, 5000 gives 6024 and 20000 gives 25000.
  std::size_t delta = needed >= 16385 ? needed / 4 : needed <= 4096 ? 512 : 1024;
  SetCapacity(needed + delta);
  VM_ASSERT(capacity_ - length_ >= needed - length_, "TFastAppendString not long enough");
}

void TFastAppendString::AppendInt(std::int64_t value) {
  // The longest int64 text has 20 characters with its sign, so to_chars cannot run out of room.
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  AppendBytes(digits, static_cast<std::size_t>(result.ptr - digits));
}

void TFastAppendString::GetText(std::string& s) {
  SetCapacity(length_);
  // With no text, SetCapacity(0) has left buffer_ null, hence the literal.
  s.assign(buffer_ == nullptr ? "" : buffer_, length_);
}

void TFastAppendString::TraceReversedRange(const char* start, const char* end) {
  if (!DebugLogEnabled()) return;
  std::string line = "Append(): Start > End: ";
  line.append(end, static_cast<std::size_t>(start - end));
  DebugLog(line);
}

}  // namespace vm
