//===- ProgramWriter.cpp - the program file of a zulk module --------------===//
//
// Three layers: the module writer collects the data segments, writes every
// function and assembles the root table and the file; the function writer
// numbers a function's registers and writes its chains; the chain writer
// writes the operations of one `zulk.region`. Symbols, types and attributes
// go through the SymbolTableWriter.
//
//===----------------------------------------------------------------------===//

#include "compiler/serialization/ProgramWriter.h"

#include "compiler/dialects/serializable/SerializableInterfaces.h"
#include "compiler/dialects/zulk/ZulkServices.h"
#include "compiler/serialization/DebugInfoWriter.h"
#include "compiler/serialization/OpIdentifier.h"
#include "compiler/serialization/SymbolTableWriter.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/SymbolTable.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/Support/FileOutputBuffer.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MathExtras.h"
#include "llvm/Support/Path.h"

#include "schemas/ProgramFileHeader.h"

#include <cstring>
#include <map>
#include <memory>

using namespace mlir;
using namespace mlir::tarsel;
using namespace QUIB_FB;
namespace Z = mlir::QUIB::Compiler::ZULK;

namespace {

/// The key under which programs carry their op identifiers in locations.
constexpr llvm::StringLiteral kOpIdKey = "zulk";

int32_t opIdOf(Location location) {
  std::optional<int64_t> id = lookupOpIdentifier(location, kOpIdKey);
  return id ? int32_t(*id) : -1;
}

/// One data segment with the offsets of its records and its size.
struct SegmentLayout {
  zulk::DataSegmentOp op;
  SmallVector<zulk::DataRecordOp> records;
  SmallVector<uint64_t, 6> recordOffsets;
  uint64_t size = 0;
  /// The largest alignment of its records (1 without records).
  uint64_t alignment = 1;
  /// Where the segment starts, from the start of the data area.
  uint64_t offset = 0;
};

class ProgramBuilder;

/// Writes one `zulk.function`.
class FunctionBuilder {
public:
  FunctionBuilder(ProgramBuilder &program, zulk::FunctionOp function)
      : program(program), function(function) {}

  LogicalResult build();

private:
  LogicalResult writeChain(zulk::RegionOp region,
                           std::vector<flatbuffers::Offset<QUIB_FB_Region>> &regions);
  LogicalResult writeOperation(Operation *op,
                               std::vector<flatbuffers::Offset<QUIB_FB_Operation>> &operations);
  FailureOr<uint32_t> registerOf(Operation *user, Value value);
  FailureOr<uint32_t> regionIndexOf(Operation *invoke, StringRef name);

  ProgramBuilder &program;
  zulk::FunctionOp function;
  uint32_t registerCount = 0;
  llvm::DenseMap<Value, uint32_t> registers;
  llvm::StringMap<uint32_t> regionIndices;
};

/// Writes the FlatBuffer of one module.
class ProgramBuilder {
public:
  ProgramBuilder(ModuleOp module, ArrayRef<SegmentLayout> segments)
      : module(module), segments(segments), fbb(1024), symbols(fbb) {}

  /// Serializes the module; the finished FlatBuffer is `fbb`'s.
  LogicalResult build();

  ModuleOp module;
  ArrayRef<SegmentLayout> segments;
  flatbuffers::FlatBufferBuilder fbb;
  SymbolTableWriter symbols;
  SymbolTableCollection symbolTables;
  std::vector<flatbuffers::Offset<QUIB_FB_Function>> functions;
  std::vector<uint32_t> definedFunctions;
  std::map<std::string, std::vector<uint32_t>, std::less<>> groups;
};

LogicalResult ProgramBuilder::build() {
  // Attribute 0 is the empty dictionary: the location index of an op whose
  // location has no serialized form reads as an unknown location.
  if (failed(symbols.serializeAttribute(DictionaryAttr::get(module.getContext()), module.getLoc())))
    return failure();
  auto platform = CreateQUIB_FB_Platform(fbb, fbb.CreateString("myPlatformId"));
  for (auto function : module.getBody()->getOps<zulk::FunctionOp>())
    if (failed(FunctionBuilder(*this, function).build()))
      return failure();
  std::vector<flatbuffers::Offset<QUIB_FB_FunctionGroup>> groupTables;
  for (const auto &[name, indices] : groups)
    groupTables.push_back(
        CreateQUIB_FB_FunctionGroup(fbb, fbb.CreateString(name), fbb.CreateVector(indices)));
  std::vector<flatbuffers::Offset<QUIB_FB_DataSegment>> segmentTables;
  for (const SegmentLayout &segment : segments)
    segmentTables.push_back(CreateQUIB_FB_DataSegment(fbb, segment.offset, segment.size));
  FailureOr<uint32_t> moduleAttributes =
      symbols.serializeAttribute(module->getAttrDictionary(), module.getLoc());
  if (failed(moduleAttributes))
    return failure();
  auto symbolTable = symbols.finish();
  auto functionVector = fbb.CreateVector(functions);
  auto definedVector = fbb.CreateVector(definedFunctions);
  auto segmentVector = segmentTables.empty() ? 0 : fbb.CreateVector(segmentTables);
  auto groupVector = groupTables.empty() ? 0 : fbb.CreateVector(groupTables);
  auto root = CreateQUIB_FB_Program(fbb, platform, symbolTable, functionVector, definedVector,
                                    0, 0, segmentVector, *moduleAttributes,
                                    opIdOf(module.getLoc()), groupVector);
  fbb.Finish(root);
  return success();
}

LogicalResult FunctionBuilder::build() {
  zulk::SymbolOp symbolOp =
      zulk::lookupProgramSymbol(function, function.getSymNameAttr(), program.symbolTables);
  auto fail = [&] {
    function.emitError("Unable to serialize ZULKFunctionBuilder from MLIR function op.");
    return failure();
  };
  if (!symbolOp) {
    function.emitOpError("has no 'zulk.symbol' named ") << function.getSymNameAttr();
    return fail();
  }
  FailureOr<uint32_t> symbol =
      program.symbols.serializeSymbol(symbolOp.getSymbol(), function.getLoc());
  if (failed(symbol))
    return fail();
  // A function without ops (or, unverified, without a block) has no table.
  if (function.getRegion().empty() || function.getBody().empty())
    return success();
  Block &body = function.getBody();
  for (auto [index, region] : llvm::enumerate(body.getOps<zulk::RegionOp>()))
    regionIndices[region.getName()] = uint32_t(index);
  for (BlockArgument argument : body.getArguments())
    registers.try_emplace(argument, registerCount++);
  for (auto value : body.getOps<zulk::ValueOp>())
    registers.try_emplace(value.getResult(), registerCount++);
  std::vector<flatbuffers::Offset<QUIB_FB_Region>> regions;
  for (auto region : body.getOps<zulk::RegionOp>()) {
    if (failed(writeChain(region, regions))) {
      region.emitOpError("Unable to serialize chain op to ZULK.");
      return fail();
    }
  }
  flatbuffers::FlatBufferBuilder &fbb = program.fbb;
  std::vector<uint32_t> counts;
  if (registerCount)
    counts.push_back(registerCount);
  auto countVector = fbb.CreateVector(counts);
  auto regionVector = fbb.CreateVector(regions);
  auto table = CreateQUIB_FB_Function(fbb, *symbol, countVector, regionVector,
                                      opIdOf(function.getLoc()));
  uint32_t index = uint32_t(program.functions.size());
  program.definedFunctions.push_back(index);
  program.functions.push_back(table);
  if (std::optional<StringRef> name = zulk::getFunctionBaseName(function))
    program.groups[name->str()].push_back(index);
  return success();
}

LogicalResult FunctionBuilder::writeChain(zulk::RegionOp region,
                                          std::vector<flatbuffers::Offset<QUIB_FB_Region>> &regions) {
  std::vector<flatbuffers::Offset<QUIB_FB_Operation>> operations;
  WalkResult walked = region.getBody().walk<WalkOrder::PostOrder>([&](Operation *op) {
    return failed(writeOperation(op, operations)) ? WalkResult::interrupt()
                                                  : WalkResult::advance();
  });
  if (walked.wasInterrupted()) {
    region.emitError("Unable to process region op.");
    return failure();
  }
  flatbuffers::FlatBufferBuilder &fbb = program.fbb;
  regions.push_back(
      CreateQUIB_FB_Region(fbb, fbb.CreateVector(operations), opIdOf(region.getLoc())));
  return success();
}

FailureOr<uint32_t> FunctionBuilder::registerOf(Operation *user, Value value) {
  auto found = registers.find(value);
  if (found == registers.end())
    return user->emitOpError("reads or writes a value that is not a register of the function");
  return found->second;
}

FailureOr<uint32_t> FunctionBuilder::regionIndexOf(Operation *invoke, StringRef name) {
  auto found = regionIndices.find(name);
  if (found == regionIndices.end())
    return invoke->emitOpError("invokes region '") << name << "', which the function does not have";
  return found->second;
}

LogicalResult FunctionBuilder::writeOperation(
    Operation *op, std::vector<flatbuffers::Offset<QUIB_FB_Operation>> &operations) {
  flatbuffers::FlatBufferBuilder &fbb = program.fbb;
  uint32_t location = 0;
  if (auto serializable = dyn_cast<Z::ZULKSerializableAttr>(Attribute(op->getLoc()))) {
    FailureOr<uint32_t> index =
        program.symbols.serializeAttribute(serializable.toZULKSerializableAttr(), op->getLoc());
    if (failed(index))
      return failure();
    location = *index;
  }
  std::vector<uint32_t> inputs, outputs;
  auto addRegisters = [&](ValueRange values, std::vector<uint32_t> &list) -> LogicalResult {
    for (Value value : values) {
      FailureOr<uint32_t> reg = registerOf(op, value);
      if (failed(reg))
        return failure();
      list.push_back(*reg);
    }
    return success();
  };
  auto destination = [&](Attribute dest) -> FailureOr<uint32_t> {
    auto index = dyn_cast<IntegerAttr>(dest);
    if (!index)
      return op->emitOpError("has the unresolved destination ") << dest;
    return uint32_t(index.getValue().getZExtValue());
  };
  QUIB_FB_Opcode opcode = QUIB_FB_Opcode::NONE;
  flatbuffers::Offset<void> payload;
  LogicalResult result = success();
  if (auto jump = dyn_cast<zulk::JumpOp>(op)) {
    FailureOr<uint32_t> dest = destination(jump.getDest());
    if (failed(dest))
      return failure();
    opcode = QUIB_FB_Opcode::jump;
    payload = CreateQUIB_FB_Jump(fbb, *dest).Union();
  } else if (auto branch = dyn_cast<zulk::BranchOp>(op)) {
    FailureOr<uint32_t> dest = destination(branch.getDest());
    if (failed(dest) || failed(addRegisters(branch.getCondition(), inputs)))
      return failure();
    opcode = QUIB_FB_Opcode::branch;
    payload = CreateQUIB_FB_Branch(fbb, *dest).Union();
  } else if (isa<zulk::InvokeRegionOp, zulk::AsyncInvokeRegionOp>(op)) {
    // Neither list holds the operands of an invocation.
    bool async = isa<zulk::AsyncInvokeRegionOp>(op);
    FailureOr<uint32_t> region =
        regionIndexOf(op, op->getAttrOfType<StringAttr>("region_name").getValue());
    if (failed(region))
      return failure();
    opcode = async ? QUIB_FB_Opcode::asyncinvokeregion : QUIB_FB_Opcode::invokeregion;
    payload = async ? CreateQUIB_FB_AsyncInvokeRegion(fbb, *region).Union()
                    : CreateQUIB_FB_InvokeRegion(fbb, *region).Union();
  } else if (auto move = dyn_cast<zulk::MoveOp>(op)) {
    result = success(succeeded(addRegisters(move.getSrc(), inputs)) &&
                     succeeded(addRegisters(move.getDst(), outputs)));
    opcode = QUIB_FB_Opcode::move;
    payload = CreateQUIB_FB_Move(fbb).Union();
  } else if (auto load = dyn_cast<zulk::LoadImmOp>(op)) {
    uint64_t value = 0;
    if (auto integer = dyn_cast<IntegerAttr>(load.getImm())) {
      std::optional<uint64_t> encoded = encodeProgramInteger(integer.getValue(), integer.getType());
      if (!encoded)
        return op->emitOpError("immediate needs more than 64 bits: ") << integer;
      value = *encoded;
    } else {
      value = cast<FloatAttr>(load.getImm()).getValue().bitcastToAPInt().zextOrTrunc(64).getZExtValue();
    }
    result = addRegisters(load.getDst(), outputs);
    opcode = QUIB_FB_Opcode::loadimm;
    payload = CreateQUIB_FB_LoadImm(fbb, value).Union();
  } else if (auto load = dyn_cast<zulk::LoadDsOp>(op)) {
    zulk::DataRefAttr ref = load.getDataSegment();
    ArrayRef<SegmentLayout> segments = program.segments;
    if (ref.getSegment() < 0 || size_t(ref.getSegment()) >= segments.size() ||
        ref.getRecord() < 0 ||
        size_t(ref.getRecord()) >= segments[ref.getSegment()].recordOffsets.size() ||
        ref.getOffset() < 0)
      return op->emitOpError("refers to data that the module does not have: ") << ref;
    uint64_t offset = segments[ref.getSegment()].recordOffsets[ref.getRecord()] +
                      uint64_t(ref.getOffset());
    result = addRegisters(load.getDst(), outputs);
    opcode = QUIB_FB_Opcode::loadds;
    payload = CreateQUIB_FB_LoadDS(fbb, ref.getSegment(), offset).Union();
  } else if (auto call = dyn_cast<zulk::CallOp>(op)) {
    zulk::SymbolOp callee =
        zulk::lookupProgramSymbol(op, call.getCalleeAttr(), program.symbolTables);
    if (!callee)
      return op->emitError("callee '") << call.getCallee() << " of unknown kind";
    FailureOr<uint32_t> symbol = program.symbols.serializeSymbol(callee.getSymbol(), op->getLoc());
    if (failed(symbol) || failed(addRegisters(call.getIns(), inputs)) ||
        failed(addRegisters(call.getOuts(), outputs)))
      return failure();
    opcode = QUIB_FB_Opcode::call;
    payload = CreateQUIB_FB_Call(fbb, *symbol, call.getIsDispatch()).Union();
  } else if (auto get = dyn_cast<zulk::GetContextOp>(op)) {
    result = success(succeeded(addRegisters(get.getContext(), inputs)) &&
                     succeeded(addRegisters(get.getDst(), outputs)));
    opcode = QUIB_FB_Opcode::getcontext;
    payload =
        CreateQUIB_FB_GetContext(fbb, uint32_t(get.getSlotAttr().getValue().getZExtValue())).Union();
  } else if (auto set = dyn_cast<zulk::SetContextOp>(op)) {
    result = success(succeeded(addRegisters(set.getSrc(), inputs)) &&
                     succeeded(addRegisters(set.getContext(), outputs)));
    opcode = QUIB_FB_Opcode::setcontext;
    payload =
        CreateQUIB_FB_SetContext(fbb, uint32_t(set.getSlotAttr().getValue().getZExtValue())).Union();
  } else {
    return op->emitOpError("Detected an unexpected op within a region.");
  }
  if (failed(result))
    return failure();
  auto inputVector = fbb.CreateVector(inputs);
  auto outputVector = fbb.CreateVector(outputs);
  auto reservedVector = fbb.CreateVector(std::vector<uint32_t>{});
  operations.push_back(CreateQUIB_FB_Operation(fbb, opcode, payload, inputVector, outputVector,
                                               reservedVector, location, opIdOf(op->getLoc())));
  return success();
}

/// The segments of `module` with their record layouts; their offsets are
/// placed later. A record whose alignment is not positive, or a segment
/// whose records run past 64-bit offsets, is an error on the op.
FailureOr<SmallVector<SegmentLayout>> collectSegments(ModuleOp module) {
  SmallVector<SegmentLayout> segments;
  for (auto segment : module.getBody()->getOps<zulk::DataSegmentOp>()) {
    SegmentLayout &layout = segments.emplace_back();
    layout.op = segment;
    layout.records = llvm::to_vector(segment.getBody()->getOps<zulk::DataRecordOp>());
    for (zulk::DataRecordOp record : layout.records) {
      int64_t alignment = record.getAlignmentAttr().getInt();
      if (alignment <= 0)
        return record.emitOpError("has the alignment ")
               << alignment << "; a data record needs a positive one";
      layout.alignment = std::max<uint64_t>(layout.alignment, uint64_t(alignment));
    }
    layout.recordOffsets = segment.getRecordOffsets();
    uint64_t end = 0;
    for (auto [record, offset] : llvm::zip(layout.records, layout.recordOffsets)) {
      uint64_t size = record.getDataSize();
      if (offset < end || offset + size < offset)
        return segment.emitOpError("holds more data than a file can address");
      end = offset + size;
    }
    layout.size = end;
  }
  return segments;
}

/// Places each segment where its start in the file (`flatBufferEnd` plus
/// its offset) is a multiple of its largest record alignment, so that every
/// record is aligned in the mapped file. Returns the size of the data area,
/// or none when it overflows.
std::optional<uint64_t> placeSegments(MutableArrayRef<SegmentLayout> segments,
                                      uint64_t flatBufferEnd) {
  uint64_t end = flatBufferEnd;
  for (SegmentLayout &segment : segments) {
    uint64_t start = llvm::alignTo(end, segment.alignment);
    if (start < end || start + segment.size < start)
      return std::nullopt;
    segment.offset = start - flatBufferEnd;
    end = start + segment.size;
  }
  return end - flatBufferEnd;
}

} // namespace

LogicalResult mlir::tarsel::writeZULKProgramFile(ModuleOp module, StringRef path,
                                                 const ProgramWriteReport &report) {
  FailureOr<SmallVector<SegmentLayout>> collected = collectSegments(module);
  if (failed(collected)) {
    report("Unable to serialize module into ZULK program fb.");
    return failure();
  }
  SmallVector<SegmentLayout> &segments = *collected;
  // The segment offsets are stored in the FlatBuffer, whose size decides
  // where the data area starts: build until the two agree.
  std::unique_ptr<ProgramBuilder> builder;
  uint64_t flatBufferEnd = TarselSchemas::programFileHeaderSize;
  std::optional<uint64_t> dataSize;
  for (int attempt = 0;; ++attempt) {
    dataSize = placeSegments(segments, flatBufferEnd);
    if (!dataSize) {
      report("The data segments do not fit in a file.");
      return failure();
    }
    builder = std::make_unique<ProgramBuilder>(module, segments);
    if (failed(builder->build())) {
      report("Unable to serialize module into ZULK program fb.");
      return failure();
    }
    uint64_t actualEnd = TarselSchemas::programFileHeaderSize + builder->fbb.GetSize();
    if (actualEnd == flatBufferEnd)
      break;
    if (attempt == 8) {
      report("Unable to place the data segments after the program fb.");
      return failure();
    }
    flatBufferEnd = actualEnd;
  }
  const uint64_t totalSize = flatBufferEnd + *dataSize;
  llvm::Expected<std::unique_ptr<llvm::FileOutputBuffer>> output =
      llvm::FileOutputBuffer::create(path, totalSize);
  if (!output) {
    report("Can't map file " + llvm::toString(output.takeError()));
    return failure();
  }
  uint8_t *bytes = (*output)->getBufferStart();
  const auto header = TarselSchemas::encodeProgramFileHeader(
      TarselSchemas::ProgramFileHeader::forFlatBufferSize(builder->fbb.GetSize()));
  std::memcpy(bytes, header.data(), header.size());
  std::memcpy(bytes + TarselSchemas::programFileHeaderSize, builder->fbb.GetBufferPointer(),
              builder->fbb.GetSize());
  for (const SegmentLayout &segment : segments) {
    uint8_t *base = bytes + flatBufferEnd + segment.offset;
    for (auto [index, offset] : llvm::enumerate(segment.recordOffsets)) {
      zulk::DataRecordOp record = segment.records[index];
      if (failed(record.copyData(base + offset, record.getDataSize()))) {
        report("Can't copy data record");
        (*output)->discard();
        return failure();
      }
    }
  }
  if (llvm::Error error = (*output)->commit()) {
    report("Can't write file " + path + ": " + llvm::toString(std::move(error)));
    return failure();
  }
  return success();
}

llvm::SmallString<256> mlir::tarsel::getDebugInfoPath(StringRef programPath) {
  llvm::SmallString<256> path(programPath);
  llvm::sys::path::replace_extension(path, "dbginfo");
  return path;
}

LogicalResult mlir::tarsel::writeZULKDebugInfo(ModuleOp module, StringRef programPath) {
  // The versioned debug-info locations are made by a conversion that is not
  // built; the debug-info file is written from the module as it is.
  llvm::SmallString<256> path = getDebugInfoPath(programPath);
  llvm::Expected<llvm::sys::fs::TempFile> temp =
      llvm::sys::fs::TempFile::create(path + ".tmp-%%%%%%");
  if (!temp) {
    llvm::consumeError(temp.takeError());
    return module.emitError("Failed to create debug info file: ") << path;
  }
  bool written;
  {
    llvm::raw_fd_ostream os(temp->FD, /*shouldClose=*/false);
    written = succeeded(writeDebugInfoFlatBuffer(module, os, kProgramOpIdAttribute));
    os.clear_error();
  }
  if (!written) {
    llvm::consumeError(temp->discard());
    return module.emitError("Failed to serialize debug info to: ") << path;
  }
  if (llvm::Error error = temp->keep(path)) {
    llvm::consumeError(std::move(error));
    return module.emitError("Failed to create debug info file: ") << path;
  }
  return success();
}

LogicalResult mlir::tarsel::writeZULKProgram(ModuleOp module, StringRef path) {
  if (failed(writeZULKProgramFile(module, path,
                                  [&](const llvm::Twine &text) { module.emitError(text); })))
    return failure();
  return writeZULKDebugInfo(module, path);
}
