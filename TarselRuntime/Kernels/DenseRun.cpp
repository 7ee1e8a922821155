#include "TarselRuntime/Kernels/DenseRun.h"

#include "TarselRuntime/Support/CheckedArithmetic.h"

#include <functional>
#include <span>

namespace TarselRuntime {

DenseRun DenseRun::of(const NDArrayRawView &view) {
  DenseRun run(view.scalarType(), view.scalarCount());
  if (view._view().isContiguous()) {
    run.start_ = view._view().startAddress();
    return run;
  }
  run.allocate();
  run.view().copyElements(view);
  return run;
}

DenseRun DenseRun::scratch(ScalarType type, int64_t count) {
  DenseRun run(type, count);
  run.allocate();
  return run;
}

NDArrayMutableRawView DenseRun::view() const {
  const int64_t shape[] = {count_};
  return NDArrayMutableRawView(std::span<std::byte>(start_, std::size_t(byteCount())), 0, type_, shape);
}

int64_t DenseRun::byteCount() const { return packedByteCount(count_, TarselNumerics::bitCount(type_)); }

void DenseRun::allocate() {
  scratch_.resize(std::size_t(byteCount()));
  start_ = scratch_.data();
}

bool viewsOverlap(const NDArrayUnownedView &a, const NDArrayUnownedView &b) {
  const std::byte *aStart = a.startAddress(), *bStart = b.startAddress();
  if (!aStart || !bStart || a.scalarCount() == 0 || b.scalarCount() == 0)
    return false;
  const ByteRange ra = a.byteRange(), rb = b.byteRange();
  const std::less<const std::byte *> before;
  return before(aStart + ra.lowest, bStart + rb.end) && before(bStart + rb.lowest, aStart + ra.end);
}

} // namespace TarselRuntime
