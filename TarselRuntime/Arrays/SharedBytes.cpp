#include "TarselRuntime/Arrays/SharedBytes.h"

#include "TarselRuntime/Support/TarselError.h"

#include <string>

namespace TarselRuntime {

namespace {

[[noreturn]] void throwBadWindow(const std::string &what) {
  throw TarselError::invalidValue("Invalid shared byte window: " + what);
}

int64_t checkedSum(int64_t a, int64_t b, const char *what) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum))
    throwBadWindow(std::string(what) + " overflows 64-bit integers.");
  return sum;
}

} // namespace

SharedBytes::SharedBytes(std::shared_ptr<SharedMutableBytes> backing, int64_t startIndex,
                         int64_t count)
    : backing_(std::move(backing)), startIndex_(startIndex), count_(count) {
  if (!backing_)
    throwBadWindow("no backing buffer.");
  if (startIndex_ < 0 || count_ < 0)
    throwBadWindow("start " + std::to_string(startIndex_) + " and count " +
                   std::to_string(count_) + " must not be negative.");
  // A backing without memory (null start) only carries empty windows at 0.
  int64_t end = checkedSum(startIndex_, count_, "the window end");
  if (end > backing_->size())
    throwBadWindow("bytes [" + std::to_string(startIndex_) + ", " + std::to_string(end) +
                   ") exceed a backing buffer of " + std::to_string(backing_->size()) +
                   " bytes.");
}

SharedBytes::SharedBytes(std::shared_ptr<SharedMutableBytes> backing)
    : SharedBytes(backing, 0, backing ? backing->size() : 0) {}

SharedBytes SharedBytes::slice(int64_t lower, int64_t upper) const {
  // Positions are relative to this window and must stay inside it: a slice
  // that reached into the bytes beyond the window would silently read
  // another record of the same backing.
  if (lower < 0 || upper < lower || upper > count_)
    throwBadWindow("slice [" + std::to_string(lower) + ", " + std::to_string(upper) +
                   ") of a window of " + std::to_string(count_) + " bytes.");
  int64_t start = checkedSum(startIndex_, lower, "the slice start");
  return SharedBytes(backing_, start, upper - lower);
}

SharedBytes SharedBytes::slice(int64_t from) const {
  if (from < 0 || from > count_)
    throwBadWindow("slice from " + std::to_string(from) + " of a window of " +
                   std::to_string(count_) + " bytes.");
  return slice(from, count_);
}

} // namespace TarselRuntime
