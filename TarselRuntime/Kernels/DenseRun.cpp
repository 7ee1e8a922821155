#include "TarselRuntime/Kernels/DenseRun.h"

#include "TarselRuntime/Arrays/LayoutIndexing.h"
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

namespace {

NDArrayUnownedView denseViewOver(const DenseRun &run, ScalarType type, std::span<const int64_t> shape) {
  return NDArrayUnownedView::unchecked(run.view()._view().storage(), type, DimensionArray(shape), denseStrides(shape),
                                       DimensionArray::repeating(1, shape.size()));
}

} // namespace

NDArrayUnownedView withTrivialInterleave(const NDArrayRawView &view, std::optional<DenseRun> &copy) {
  if (view._view().hasTrivialInterleave())
    return view._view();
  copy.emplace(DenseRun::of(view));
  return denseViewOver(*copy, view.scalarType(), view.shape());
}

NDArrayUnownedView unpackedIfSubByte(const NDArrayRawView &view, std::optional<DenseRun> &copy) {
  if (!TarselNumerics::isSubByte(view.scalarType()))
    return view._view();
  copy.emplace(DenseRun::scratch(ScalarType::uint8, view.scalarCount()));
  copy->view().copyElements(view);
  return denseViewOver(*copy, ScalarType::uint8, view.shape());
}

void copyElementsSafely(const NDArrayMutableRawView &destination, const NDArrayUnownedView &source) {
  NDArrayMutableRawView target = destination;
  if (!viewsOverlap(source, destination._view())) {
    target.copyElements(NDArrayRawView(source));
    return;
  }
  const DenseRun copy = DenseRun::scratch(source.scalarType(), source.scalarCount());
  copy.view().copyElements(NDArrayRawView(source));
  target.copyElements(copy.view().readView());
}

} // namespace TarselRuntime
