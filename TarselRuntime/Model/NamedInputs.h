#pragma once
// The input values of one inference call, collected by name before the call.
// Entries borrow the caller's values: an array is stored as an `ndArray`
// operand over a copy of the caller's view record, which keeps nothing alive,
// so the caller keeps every inserted array alive until the call that
// consumes the inputs has returned; an image entry holds its own reference
// to the pixel buffer. Names and values are checked when the call binds
// them, not here.

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/NDArrayTypedView.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/NamedMutableViews.h"
#include "TarselRuntime/Kernel/Operand.h"

#include <string>

namespace TarselRuntime {

struct InferenceFunctionInputs {
  InferenceNameMap<Operand> operands;

  /// Stores the value's read view under `name`, replacing an entry of that
  /// name: an array view as an `ndArray` entry, an image as an `image`
  /// entry.
  template <InferenceValueViewRepresentable V> void insert(const V &value, std::string name) {
    insertView(inferenceView(value), std::move(name));
  }

private:
  void insertView(const InferenceValue::View &view, std::string name);
};

} // namespace TarselRuntime
