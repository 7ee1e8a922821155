#include "TarselRuntime/Arrays/DimensionArray.h"

#include <algorithm>

namespace TarselRuntime {

void DimensionArray::assign(std::span<const int64_t> entries) {
  if (entries.size() <= inlineCapacity) {
    spilled_.reset();
    inline_.fill(0);
    std::copy(entries.begin(), entries.end(), inline_.begin());
    count_ = static_cast<uint8_t>(entries.size());
  } else {
    spilled_ = std::make_shared<std::vector<int64_t>>(entries.begin(), entries.end());
    count_ = 0;
  }
}

DimensionArray DimensionArray::repeating(int64_t value, std::size_t count) {
  DimensionArray result;
  if (count <= inlineCapacity) {
    result.inline_.fill(value);
    result.count_ = static_cast<uint8_t>(count);
  } else {
    result.spilled_ = std::make_shared<std::vector<int64_t>>(count, value);
  }
  return result;
}

std::span<int64_t> DimensionArray::makeMutableStorage() {
  if (!spilled_)
    return {inline_.data(), count_};
  if (spilled_.use_count() > 1)
    spilled_ = std::make_shared<std::vector<int64_t>>(*spilled_);
  return {spilled_->data(), spilled_->size()};
}

std::string DimensionArray::description() const {
  return (isInline() ? "Inline, " : "Spilled, ") + formatIntList(span());
}

std::string formatIntList(std::span<const int64_t> values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i)
      text += ", ";
    text += std::to_string(values[i]);
  }
  text += "]";
  return text;
}

} // namespace TarselRuntime
