//===- DataOps.cpp - data segments, records and their layout --------------===//

#include "compiler/dialects/tarsel/ConstantDataCopy.h"
#include "compiler/dialects/zulk/ZulkDialect.h"

#include "compiler/dialects/exec/ExecDialectBase.h"

#include "llvm/Support/MathExtras.h"

#include <limits>

using namespace mlir;
using namespace mlir::zulk;
using mlir::tarsel::copyElementsAttrData;
using mlir::tarsel::getStoredElementBits;
using mlir::QUIB::Compiler::Exec::MemoryLayoutAttr;

namespace {

/// The execution dialect's memory layout of `data`'s memref type, if any.
MemoryLayoutAttr getMemoryLayout(ElementsAttr data) {
  auto memref = dyn_cast<MemRefType>(data.getShapedType());
  return memref ? dyn_cast<MemoryLayoutAttr>(memref.getLayout()) : nullptr;
}

/// True when the buffer extent of `strides` (its first entry, in elements;
/// none when empty) sizes a payload of `elementType` in 64-bit bytes and
/// bits.
bool hasValidExtent(ArrayRef<int64_t> strides, Type elementType) {
  if (strides.empty())
    return true;
  if (strides.front() < 0)
    return false;
  bool overflowed = false;
  uint64_t bits = llvm::SaturatingMultiply(static_cast<uint64_t>(strides.front()),
                                           getStoredElementBits(elementType),
                                           &overflowed);
  return !overflowed && bits <= std::numeric_limits<uint64_t>::max() - 7;
}

} // namespace

LogicalResult DataRecordOp::verify() {
  // Offsets are rounded up by dividing by the alignment.
  if (getAlignment() == 0)
    return emitOpError("ZULK data record requires a non-zero alignment");
  auto elements = dyn_cast<ElementsAttr>(getData());
  if (!elements)
    return success();
  ShapedType type = elements.getShapedType();
  if (!type.hasStaticShape())
    return emitOpError("ZULK data record requires a static shape; got ") << type;
  if (MemoryLayoutAttr layout = getMemoryLayout(elements)) {
    ArrayRef<int64_t> strides = layout.getStrides();
    if (llvm::is_contained(strides, ShapedType::kDynamic))
      return emitOpError("ZULK data record memory layout has dynamic stride: ")
             << layout;
    if (!hasValidExtent(strides, type.getElementType()))
      return emitOpError("ZULK data record memory layout has an invalid extent: ")
             << layout;
  }
  return success();
}

uint64_t DataRecordOp::alignOffset(uint64_t offset) {
  uint64_t alignment = getAlignment();
  if (offset == 0 || alignment == 0)
    return offset;
  return ((offset - 1) / alignment + 1) * alignment;
}

uint64_t DataRecordOp::getDataSize() {
  uint64_t count = 0;
  Type elementType;
  if (auto elements = dyn_cast<ElementsAttr>(getData())) {
    count = elements.getNumElements();
    elementType = elements.getElementType();
    // A strided buffer spans its first stride's elements (its extent).
    if (MemoryLayoutAttr layout = getMemoryLayout(elements))
      if (!layout.getStrides().empty())
        count = layout.getStrides().front();
  } else if (auto array = dyn_cast<DenseArrayAttr>(getData())) {
    count = array.getSize();
    elementType = array.getElementType();
  } else {
    return 0;
  }
  return (count * getStoredElementBits(elementType) + 7) / 8;
}

LogicalResult DataRecordOp::copyData(void *destination, uint64_t size) {
  return copyElementsAttrData(getLoc(), getData(), destination, size);
}

SmallVector<uint64_t, 6> DataSegmentOp::getRecordOffsets() {
  SmallVector<uint64_t, 6> offsets;
  uint64_t end = 0;
  for (auto record : getRegion().front().getOps<DataRecordOp>()) {
    uint64_t offset = record.alignOffset(end);
    offsets.push_back(offset);
    end = offset + record.getDataSize();
  }
  return offsets;
}

uint64_t DataSegmentOp::getSize() {
  // The last record ends the segment; other ops in the block take no space.
  DataRecordOp last;
  for (auto record : getRegion().front().getOps<DataRecordOp>())
    last = record;
  if (!last)
    return 0;
  return getRecordOffsets().back() + last.getDataSize();
}
