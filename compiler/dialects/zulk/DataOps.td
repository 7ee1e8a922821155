//===- DataOps.td - data segment and data record ops ----------------------===//

#ifndef TARSEL_ZULK_DATA_OPS_TD
#define TARSEL_ZULK_DATA_OPS_TD

include "ZulkOpBase.td"

def ZULK_DataSegmentOp : ZULK_ContainerOp<"data_segment", [NoRegionArguments]> {
  let summary = "a run of data records, in layout order";
  let extraClassDeclaration = [{
    /// One offset per record, in block order: each record starts at the
    /// end of the one before, rounded up to its alignment.
    ::llvm::SmallVector<uint64_t, 6> getRecordOffsets();
    /// The offset of the last record plus its payload size (0 without
    /// records); no padding follows the last record.
    uint64_t getSize();
  }];
}

// One constant payload with the alignment of its place in the segment.
def ZULK_DataRecordOp : ZULK_Op<"data_record", [
    HasParent<"::mlir::zulk::DataSegmentOp">]> {
  let summary = "a constant payload of a data segment";
  let arguments = (ins AnyAttrOf<[DenseI8ArrayAttr, ElementsAttr]>:$data,
                       I64Attr:$alignment);
  let assemblyFormat = "$data `alignment` `=` $alignment attr-dict";
  let hasVerifier = 1;
  let extraClassDeclaration = [{
    /// `offset` rounded up to the record's alignment (0 stays 0).
    uint64_t alignOffset(uint64_t offset);
    /// The payload's size in bytes.
    uint64_t getDataSize();
    /// Copies the payload into `destination` (`size` bytes); reports at the
    /// record and fails when it does not fit or cannot be copied.
    ::mlir::LogicalResult copyData(void *destination, uint64_t size);
  }];
}

#endif // TARSEL_ZULK_DATA_OPS_TD
