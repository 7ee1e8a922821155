#include "tests/support/ProgramFileBuilder.h"

#include "schemas/ProgramFileHeader.h"
#include "schemas/TypeNameHash.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace TarselTestSupport {

using namespace QUIB_FB;

// --- OperationSpec factories -------------------------------------------------

OperationSpec OperationSpec::jump(std::uint32_t destination) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::jump;
  op.operand = destination;
  return op;
}

OperationSpec OperationSpec::branch(std::uint32_t destination, std::uint32_t condition) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::branch;
  op.operand = destination;
  op.inputs = {condition};
  return op;
}

OperationSpec OperationSpec::invokeRegion(std::uint32_t region) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::invokeregion;
  op.operand = region;
  return op;
}

OperationSpec OperationSpec::asyncInvokeRegion(std::uint32_t region) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::asyncinvokeregion;
  op.operand = region;
  return op;
}

OperationSpec OperationSpec::move(std::uint32_t source, std::uint32_t destination) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::move;
  op.inputs = {source};
  op.outputs = {destination};
  return op;
}

OperationSpec OperationSpec::loadImm(std::uint64_t value, std::uint32_t destination) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::loadimm;
  op.value = value;
  op.outputs = {destination};
  return op;
}

OperationSpec OperationSpec::loadDS(std::int32_t segment, std::uint64_t offset,
                                    std::uint32_t destination) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::loadds;
  op.segment = segment;
  op.value = offset;
  op.outputs = {destination};
  return op;
}

OperationSpec OperationSpec::call(std::uint32_t symbol, std::vector<std::uint32_t> inputs,
                                  std::vector<std::uint32_t> outputs, bool isDispatch) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::call;
  op.operand = symbol;
  op.isDispatch = isDispatch;
  op.inputs = std::move(inputs);
  op.outputs = std::move(outputs);
  return op;
}

OperationSpec OperationSpec::getContext(std::uint32_t slot, std::uint32_t context,
                                        std::uint32_t destination) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::getcontext;
  op.operand = slot;
  op.inputs = {context};
  op.outputs = {destination};
  return op;
}

OperationSpec OperationSpec::setContext(std::uint32_t slot, std::uint32_t value,
                                        std::uint32_t context) {
  OperationSpec op;
  op.opcode = QUIB_FB_Opcode::setcontext;
  op.operand = slot;
  op.inputs = {value};
  op.outputs = {context};
  return op;
}

OperationSpec OperationSpec::rawOpcode(std::uint8_t code) {
  OperationSpec op;
  op.opcode = static_cast<QUIB_FB_Opcode>(code);
  op.omitPayload = true;
  return op;
}

// --- ProgramFileBuilder ------------------------------------------------------

ProgramFileBuilder::ProgramFileBuilder() : fbb_(1024) {
  fbb_.ForceDefaults(false);
  fbb_.DedupVtables(true);
}

void ProgramFileBuilder::requireBuilding() const {
  if (built_)
    throw std::logic_error("ProgramFileBuilder: used after build()");
}

std::uint32_t ProgramFileBuilder::addAttribute(QUIB_FB_Attribute code,
                                               flatbuffers::Offset<void> table) {
  requireBuilding();
  attributeCodes_.push_back(code);
  attributes_.push_back(table);
  return static_cast<std::uint32_t>(attributes_.size() - 1);
}

std::uint32_t ProgramFileBuilder::addIntegerAttr(std::int64_t value) {
  requireBuilding();
  return addAttribute(QUIB_FB_Attribute::QUIB_FB_IntegerAttr,
                      CreateQUIB_FB_IntegerAttr(fbb_, value).Union());
}

std::uint32_t ProgramFileBuilder::addFloatAttr(double value) {
  requireBuilding();
  return addAttribute(QUIB_FB_Attribute::QUIB_FB_FloatAttr,
                      CreateQUIB_FB_FloatAttr(fbb_, value).Union());
}

std::uint32_t ProgramFileBuilder::addStringAttr(std::string_view value) {
  requireBuilding();
  auto text = fbb_.CreateString(value.data(), value.size());
  return addAttribute(QUIB_FB_Attribute::QUIB_FB_StringAttr,
                      CreateQUIB_FB_StringAttr(fbb_, text).Union());
}

std::uint32_t ProgramFileBuilder::addArrayAttr(std::span<const std::uint8_t> data) {
  requireBuilding();
  // Elements of up to 8 bytes are read in place, so the data starts
  // 8-aligned; an empty vector needs no padding.
  fbb_.ForceVectorAlignment(data.size(), sizeof(std::uint8_t), 8);
  auto bytes = fbb_.CreateVector(data.data(), data.size());
  return addAttribute(QUIB_FB_Attribute::QUIB_FB_ArrayAttr,
                      CreateQUIB_FB_ArrayAttr(fbb_, bytes).Union());
}

std::uint32_t ProgramFileBuilder::addTypeAttr(std::uint32_t type) {
  requireBuilding();
  return addAttribute(QUIB_FB_Attribute::QUIB_FB_TypeAttr,
                      CreateQUIB_FB_TypeAttr(fbb_, type).Union());
}

std::uint32_t
ProgramFileBuilder::addDictionaryAttr(std::vector<std::pair<std::string, std::uint32_t>> entries,
                                      EntryOrder order) {
  requireBuilding();
  if (order == EntryOrder::sorted)
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
  std::vector<flatbuffers::Offset<QUIB_FB_DictionaryEntry>> tables;
  for (const auto &[name, value] : entries)
    tables.push_back(CreateQUIB_FB_DictionaryEntry(fbb_, fbb_.CreateString(name), value));
  auto vector = fbb_.CreateVector(tables);
  return addAttribute(QUIB_FB_Attribute::QUIB_FB_DictionaryAttr,
                      CreateQUIB_FB_DictionaryAttr(fbb_, vector).Union());
}

std::uint32_t ProgramFileBuilder::addEnumAttr(std::int64_t value, std::string_view valueName) {
  requireBuilding();
  auto name = fbb_.CreateString(valueName.data(), valueName.size());
  return addAttribute(QUIB_FB_Attribute::QUIB_FB_EnumAttr,
                      CreateQUIB_FB_EnumAttr(fbb_, value, name).Union());
}

std::uint32_t ProgramFileBuilder::addBooleanAttr(bool value) {
  requireBuilding();
  return addAttribute(QUIB_FB_Attribute::QUIB_FB_BooleanAttr,
                      CreateQUIB_FB_BooleanAttr(fbb_, value).Union());
}

std::uint32_t ProgramFileBuilder::addCompositeAttr(std::vector<std::uint32_t> elements) {
  requireBuilding();
  auto vector = fbb_.CreateVector(elements);
  return addAttribute(QUIB_FB_Attribute::QUIB_FB_CompositeAttr,
                      CreateQUIB_FB_CompositeAttr(fbb_, vector).Union());
}

std::uint32_t ProgramFileBuilder::emptyDictionary() {
  if (!emptyDictionary_)
    emptyDictionary_ = addDictionaryAttr({});
  return *emptyDictionary_;
}

// --- Locations ---------------------------------------------------------------

std::uint32_t ProgramFileBuilder::addFileLineColLocation(std::string_view filename,
                                                         std::int64_t line, std::int64_t column) {
  std::uint32_t file = addStringAttr(filename);
  std::uint32_t lineAttr = addIntegerAttr(line);
  std::uint32_t columnAttr = addIntegerAttr(column);
  std::uint32_t type = addStringAttr("FileLineCol");
  return addDictionaryAttr(
      {{"filename", file}, {"line", lineAttr}, {"column", columnAttr}, {"location_type", type}});
}

std::uint32_t ProgramFileBuilder::addOpIdLocation(std::int64_t opId) {
  return addDictionaryAttr({{"op_id", addIntegerAttr(opId)}});
}

std::uint32_t ProgramFileBuilder::addNameLocation(std::string_view name,
                                                  std::optional<std::uint32_t> child) {
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  entries.emplace_back("name", addStringAttr(name));
  if (child)
    entries.emplace_back("named_child_loc", addCompositeAttr({*child}));
  entries.emplace_back("location_type", addStringAttr("NameLoc"));
  return addDictionaryAttr(std::move(entries));
}

std::uint32_t ProgramFileBuilder::addFusedLocation(std::vector<std::uint32_t> subLocations,
                                                   std::optional<std::uint32_t> metadata) {
  std::vector<std::pair<std::string, std::uint32_t>> entries;
  entries.emplace_back("sub_locations", addCompositeAttr(std::move(subLocations)));
  if (metadata)
    entries.emplace_back("metadata", addCompositeAttr({*metadata}));
  entries.emplace_back("location_type", addStringAttr("Fused"));
  return addDictionaryAttr(std::move(entries));
}

std::uint32_t ProgramFileBuilder::addCallSiteLocation(std::uint32_t callee,
                                                      std::uint32_t caller) {
  std::uint32_t type = addStringAttr("CallSiteLoc");
  return addDictionaryAttr({{"callee", callee}, {"caller", caller}, {"location_type", type}});
}

// --- Types -------------------------------------------------------------------

std::uint32_t ProgramFileBuilder::appendType(flatbuffers::Offset<QUIB_FB_Type> type) {
  requireBuilding();
  types_.push_back(type);
  return static_cast<std::uint32_t>(types_.size() - 1);
}

std::uint32_t ProgramFileBuilder::addType(std::string_view name,
                                          std::vector<std::uint32_t> parameters) {
  std::uint32_t parameterList = addCompositeAttr(std::move(parameters));
  return addRawType(name, TarselSchemas::typeNameHash(name), parameterList);
}

std::uint32_t ProgramFileBuilder::addRawType(std::optional<std::string_view> name,
                                             std::uint64_t nameHash,
                                             std::uint32_t parametersAttribute) {
  requireBuilding();
  flatbuffers::Offset<flatbuffers::String> nameOffset;
  if (name)
    nameOffset = fbb_.CreateString(name->data(), name->size());
  return appendType(CreateQUIB_FB_Type(fbb_, nameOffset, nameHash, parametersAttribute));
}

std::uint32_t ProgramFileBuilder::addScalarType(TarselNumerics::ScalarType type) {
  return addScalarTypeTag(static_cast<std::uint16_t>(TarselNumerics::scalarTag(type)));
}

std::uint32_t ProgramFileBuilder::addScalarTypeTag(std::uint16_t tag) {
  return addType("Scalar", {addIntegerAttr(tag)});
}

namespace {

std::vector<std::int32_t> truncateTo32(const std::vector<std::int64_t> &values) {
  std::vector<std::int32_t> result;
  result.reserve(values.size());
  for (std::int64_t value : values)
    result.push_back(static_cast<std::int32_t>(value));
  return result;
}

} // namespace

std::vector<std::uint32_t> ProgramFileBuilder::ndArrayParameters(const NDArraySpec &spec) {
  std::vector<std::int32_t> ordering;
  if (spec.ordering) {
    ordering = *spec.ordering;
  } else {
    ordering.resize(spec.shape.size());
    std::iota(ordering.begin(), ordering.end(), 0);
  }
  std::vector<std::int32_t> shape32 = truncateTo32(spec.shape);
  return {
      addTypeAttr(spec.elementType),
      addArrayAttrOf(std::span<const std::int32_t>(shape32)),
      addArrayAttrOf(std::span<const std::int32_t>(ordering)),
      addArrayAttrOf(std::span<const std::int32_t>(spec.alignments)),
      addArrayAttrOf(std::span<const std::int32_t>(spec.interleave)),
      addStringAttr(spec.memorySpace),
      addArrayAttrOf(std::span<const std::int64_t>(spec.shape)),
  };
}

std::uint32_t ProgramFileBuilder::addNDArrayType(const NDArraySpec &spec) {
  return addType("NDArray", ndArrayParameters(spec));
}

std::uint32_t ProgramFileBuilder::addAsyncTensorType(const NDArraySpec &spec) {
  return addType("AsyncTensor", ndArrayParameters(spec));
}

std::uint32_t ProgramFileBuilder::addImageType(const ImageSpec &spec) {
  return addType("Image", {
                              addIntegerAttr(spec.height),
                              addIntegerAttr(spec.width),
                              addIntegerAttr(spec.fourCC),
                              addStringAttr(spec.backing),
                              addArrayAttrOf(std::span<const std::int64_t>(
                                  spec.rowAlignmentsPerPlane)),
                          });
}

std::uint32_t ProgramFileBuilder::addSparseWithBitmaskType(std::uint32_t elementType,
                                                           std::vector<std::int64_t> denseShape,
                                                           const NDArraySpec &values,
                                                           const NDArraySpec &bitmask) {
  std::vector<std::int32_t> shape32 = truncateTo32(denseShape);
  std::vector<std::uint32_t> parameters = {
      addTypeAttr(elementType),
      addArrayAttrOf(std::span<const std::int32_t>(shape32)),
  };
  for (std::uint32_t p : ndArrayParameters(values))
    parameters.push_back(p);
  for (std::uint32_t p : ndArrayParameters(bitmask))
    parameters.push_back(p);
  return addType("SparseWithBitmask", std::move(parameters));
}

std::uint32_t ProgramFileBuilder::addTypeOfTypes(std::string_view name,
                                                 std::vector<std::uint32_t> types) {
  std::vector<std::uint32_t> parameters;
  for (std::uint32_t type : types)
    parameters.push_back(addTypeAttr(type));
  return addType(name, std::move(parameters));
}

// --- Symbols and functions ---------------------------------------------------

std::uint32_t ProgramFileBuilder::addSymbol(const SymbolSpec &spec) {
  requireBuilding();
  std::uint32_t attributes = spec.attributes ? *spec.attributes : emptyDictionary();
  auto name = fbb_.CreateString(spec.name);
  auto inputs = fbb_.CreateVector(spec.inputTypes);
  auto results = fbb_.CreateVector(spec.resultTypes);
  auto intents = fbb_.CreateVector(spec.outputIntents);
  symbols_.push_back(
      CreateQUIB_FB_Symbol(fbb_, spec.kind, name, inputs, results, intents, attributes));
  return static_cast<std::uint32_t>(symbols_.size() - 1);
}

flatbuffers::Offset<QUIB_FB_Operation>
ProgramFileBuilder::writeOperation(const OperationSpec &op) {
  flatbuffers::Offset<void> payload;
  if (!op.omitPayload) {
    switch (op.opcode) {
    case QUIB_FB_Opcode::jump:
      payload = CreateQUIB_FB_Jump(fbb_, op.operand).Union();
      break;
    case QUIB_FB_Opcode::branch:
      payload = CreateQUIB_FB_Branch(fbb_, op.operand).Union();
      break;
    case QUIB_FB_Opcode::invokeregion:
      payload = CreateQUIB_FB_InvokeRegion(fbb_, op.operand).Union();
      break;
    case QUIB_FB_Opcode::move:
      payload = CreateQUIB_FB_Move(fbb_).Union();
      break;
    case QUIB_FB_Opcode::loadimm:
      payload = CreateQUIB_FB_LoadImm(fbb_, op.value).Union();
      break;
    case QUIB_FB_Opcode::loadds:
      payload = CreateQUIB_FB_LoadDS(fbb_, op.segment, op.value).Union();
      break;
    case QUIB_FB_Opcode::call:
      payload = CreateQUIB_FB_Call(fbb_, op.operand, op.isDispatch).Union();
      break;
    case QUIB_FB_Opcode::asyncinvokeregion:
      payload = CreateQUIB_FB_AsyncInvokeRegion(fbb_, op.operand).Union();
      break;
    case QUIB_FB_Opcode::getcontext:
      payload = CreateQUIB_FB_GetContext(fbb_, op.operand).Union();
      break;
    case QUIB_FB_Opcode::setcontext:
      payload = CreateQUIB_FB_SetContext(fbb_, op.operand).Union();
      break;
    default: // NONE and unknown codes have no payload table
      break;
    }
  }
  auto inputs = fbb_.CreateVector(op.inputs);
  auto outputs = fbb_.CreateVector(op.outputs);
  auto reserved = fbb_.CreateVector(op.reservedRegisters);
  return CreateQUIB_FB_Operation(fbb_, op.opcode, payload, inputs, outputs, reserved,
                                 op.location, op.opId);
}

std::uint32_t ProgramFileBuilder::addFunction(const FunctionSpec &spec) {
  requireBuilding();
  std::vector<flatbuffers::Offset<QUIB_FB_Region>> regions;
  std::optional<std::uint32_t> highestRegister;
  for (const RegionSpec &region : spec.regions) {
    std::vector<flatbuffers::Offset<QUIB_FB_Operation>> operations;
    for (const OperationSpec &op : region.operations) {
      operations.push_back(writeOperation(op));
      for (const auto *list : {&op.inputs, &op.outputs, &op.reservedRegisters})
        for (std::uint32_t reg : *list)
          highestRegister = std::max(highestRegister.value_or(0), reg);
    }
    auto vector = fbb_.CreateVector(operations);
    regions.push_back(CreateQUIB_FB_Region(fbb_, vector, region.opId));
  }
  std::vector<std::uint32_t> registerCounts;
  if (spec.registerCounts)
    registerCounts = *spec.registerCounts;
  else if (highestRegister)
    registerCounts = {*highestRegister + 1};
  auto counts = fbb_.CreateVector(registerCounts);
  auto regionVector = fbb_.CreateVector(regions);
  functions_.push_back(CreateQUIB_FB_Function(fbb_, spec.symbol, counts, regionVector, spec.opId));
  auto index = static_cast<std::uint32_t>(functions_.size() - 1);

  if (spec.publicName) {
    auto group = std::find_if(publicNames_.begin(), publicNames_.end(),
                              [&](const auto &entry) { return entry.first == *spec.publicName; });
    if (group == publicNames_.end())
      publicNames_.emplace_back(*spec.publicName, std::vector<std::uint32_t>{index});
    else
      group->second.push_back(index);
  }
  return index;
}

void ProgramFileBuilder::addFunctionGroup(std::string_view name,
                                          std::vector<std::uint32_t> functions) {
  requireBuilding();
  auto nameOffset = fbb_.CreateString(name.data(), name.size());
  auto vector = fbb_.CreateVector(functions);
  functionGroups_.push_back(CreateQUIB_FB_FunctionGroup(fbb_, nameOffset, vector));
}

// --- Data area and program fields --------------------------------------------

std::uint32_t ProgramFileBuilder::addDataSegment(std::span<const std::uint8_t> bytes) {
  std::uint64_t offset = dataArea_.size();
  appendDataAreaBytes(bytes);
  return addDataSegmentEntry(offset, bytes.size());
}

std::uint32_t ProgramFileBuilder::addDataSegmentEntry(std::uint64_t offset, std::uint64_t size) {
  requireBuilding();
  dataSegments_.push_back(CreateQUIB_FB_DataSegment(fbb_, offset, size));
  return static_cast<std::uint32_t>(dataSegments_.size() - 1);
}

void ProgramFileBuilder::appendDataAreaBytes(std::span<const std::uint8_t> bytes) {
  requireBuilding();
  dataArea_.insert(dataArea_.end(), bytes.begin(), bytes.end());
}

std::uint32_t ProgramFileBuilder::addSourceFile(std::string_view name) {
  requireBuilding();
  auto nameOffset = fbb_.CreateString(name.data(), name.size());
  sourceFiles_.push_back(CreateQUIB_FB_SourceFile(fbb_, nameOffset));
  return static_cast<std::uint32_t>(sourceFiles_.size() - 1);
}

std::uint32_t ProgramFileBuilder::addSourcePosition(std::uint32_t file, std::uint32_t line,
                                                    std::uint32_t column) {
  requireBuilding();
  sourcePositions_.push_back(CreateQUIB_FB_SourcePosition(fbb_, file, line, column));
  return static_cast<std::uint32_t>(sourcePositions_.size() - 1);
}

BuiltFile ProgramFileBuilder::build() {
  requireBuilding();
  std::uint32_t moduleAttributes = moduleAttributes_ ? *moduleAttributes_ : emptyDictionary();

  flatbuffers::Offset<QUIB_FB_SymbolTable> symbolTable;
  if (!omitSymbolTable_) {
    auto types = fbb_.CreateVector(types_);
    auto codes = fbb_.CreateVector(attributeCodes_);
    auto attributes = fbb_.CreateVector(attributes_);
    auto symbols = fbb_.CreateVector(symbols_);
    symbolTable = CreateQUIB_FB_SymbolTable(fbb_, types, codes, attributes, symbols);
  }

  for (const auto &[name, functions] : publicNames_) {
    auto nameOffset = fbb_.CreateString(name);
    auto vector = fbb_.CreateVector(functions);
    functionGroups_.push_back(CreateQUIB_FB_FunctionGroup(fbb_, nameOffset, vector));
  }

  auto functions = fbb_.CreateVector(functions_);
  std::vector<std::uint32_t> defined(functions_.size());
  std::iota(defined.begin(), defined.end(), 0u);
  auto definedFunctions = fbb_.CreateVector(defined);

  // Optional vectors are left out when empty, as the compiler does.
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<QUIB_FB_DataSegment>>> segments;
  if (!dataSegments_.empty())
    segments = fbb_.CreateVector(dataSegments_);
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<QUIB_FB_FunctionGroup>>> groups;
  if (!functionGroups_.empty())
    groups = fbb_.CreateVector(functionGroups_);
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<QUIB_FB_SourceFile>>> files;
  if (!sourceFiles_.empty())
    files = fbb_.CreateVector(sourceFiles_);
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<QUIB_FB_SourcePosition>>> positions;
  if (!sourcePositions_.empty())
    positions = fbb_.CreateVector(sourcePositions_);

  auto platform = CreateQUIB_FB_Platform(fbb_, fbb_.CreateString(platformId_));
  auto program =
      CreateQUIB_FB_Program(fbb_, platform, symbolTable, functions, definedFunctions, files,
                            positions, segments, moduleAttributes, moduleOpId_, groups);
  fbb_.Finish(program);
  built_ = true;

  BuiltFile file;
  file.flatBufferOffset = TarselSchemas::programFileHeaderSize;
  file.flatBufferSize = fbb_.GetSize();
  auto header = TarselSchemas::encodeProgramFileHeader(
      TarselSchemas::ProgramFileHeader::forFlatBufferSize(file.flatBufferSize));
  file.bytes.reserve(header.size() + file.flatBufferSize + dataArea_.size());
  file.bytes.insert(file.bytes.end(), header.begin(), header.end());
  file.bytes.insert(file.bytes.end(), fbb_.GetBufferPointer(),
                    fbb_.GetBufferPointer() + file.flatBufferSize);
  file.bytes.insert(file.bytes.end(), dataArea_.begin(), dataArea_.end());
  return file;
}

bool verifyProgramFlatBuffer(const BuiltFile &file) {
  std::span<const std::uint8_t> buffer = file.flatBuffer();
  flatbuffers::Verifier verifier(buffer.data(), buffer.size());
  return VerifyQUIB_FB_ProgramBuffer(verifier);
}

const QUIB_FB_Program *programRoot(const BuiltFile &file) {
  return GetQUIB_FB_Program(file.flatBuffer().data());
}

} // namespace TarselTestSupport
