#pragma once
// The type of one kernel operand as a kernel descriptor reports it. Only
// arrays have this form; it holds the array's descriptor decoded from the
// program's type entry.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"

#include <utility>
#include <variant>

namespace TarselRuntime {

class InferenceValueDescriptorView {
public:
  enum class Case : uint8_t { ndArray };

  static InferenceValueDescriptorView makeNDArray(NDArrayDescriptor descriptor) {
    return InferenceValueDescriptorView(std::move(descriptor));
  }

  Case descriptorCase() const noexcept { return static_cast<Case>(payload_.index()); }
  /// The array's descriptor; null for a value of another case.
  const NDArrayDescriptor *ndArray() const noexcept { return std::get_if<NDArrayDescriptor>(&payload_); }

  friend bool operator==(const InferenceValueDescriptorView &, const InferenceValueDescriptorView &) = default;

private:
  explicit InferenceValueDescriptorView(NDArrayDescriptor descriptor) : payload_(std::move(descriptor)) {}

  std::variant<NDArrayDescriptor> payload_;
};

} // namespace TarselRuntime
