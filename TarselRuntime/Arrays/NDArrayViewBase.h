#pragma once
// What every array view shares: the non-owning record it reads through, and
// the layout accessors over that record. The raw and typed views, in their
// read and writable forms, derive from it and add what sets them apart
// (element access, writability, the typed checks).

#include "TarselRuntime/Arrays/NDArrayUnownedView.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace TarselRuntime::detail {

class NDArrayViewBase {
public:
  const NDArrayUnownedView &_view() const { return view_; }
  int64_t rank() const { return view_.rank(); }
  std::span<const int64_t> shape() const { return view_.shape().span(); }
  std::span<const int64_t> strides() const { return view_.strides().span(); }
  std::optional<InterleaveLayout> interleaveLayout() const { return view_.interleaveLayout(); }
  int64_t scalarCount() const { return view_.scalarCount(); }

protected:
  explicit NDArrayViewBase(NDArrayUnownedView view) : view_(std::move(view)) {}

  NDArrayUnownedView view_;
};

} // namespace TarselRuntime::detail
