#pragma once
// Builds program files in memory for tests: the 64-byte header, the
// FlatBuffer written through the generated builder, and the data area.
//
// Every add* call writes its table into the FlatBuffer at once and returns
// the new entry's index (attribute, type, symbol, function, segment, source
// file or position index), so nested values are added first and referred to
// by index, as in the file itself. build() writes the symbol table and the
// root and returns the file's bytes.
//
// The builder writes what it is given: well-formed programs by default,
// malformed ones when given out-of-range indices, raw opcodes, raw attribute
// tables (through flatBufferBuilder()) or, after build(), edited bytes.
//
//   ProgramFileBuilder b;
//   uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
//   uint32_t sym = b.addSymbol({.name = "main", .inputTypes = {f32},
//                               .resultTypes = {f32},
//                               .outputIntents = {OutputIntent::return_}});
//   b.addFunction({.symbol = sym, .regions = {{.operations = {
//       OperationSpec::move(0, 1)}}}, .publicName = "main"});
//   BuiltFile file = b.build();

#include "tests/support/BuiltFile.h"

#include "TarselNumerics/ScalarType.h"
#include "schemas/program_generated.h"

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TarselTestSupport {

using QUIB_FB::QUIB_FB_Attribute;
using QUIB_FB::QUIB_FB_Opcode;
using OutputIntent = QUIB_FB::QUIB_FB_OutputIntent;
using SymbolKind = QUIB_FB::QUIB_FB_SymbolKind;

/// One operation of a region. Make it with a factory, then adjust fields
/// (location, opId, registers) as the test needs.
struct OperationSpec {
  QUIB_FB_Opcode opcode = QUIB_FB_Opcode::NONE;
  /// `destination` of jump/branch, `region` of the invokes, `symbol` of
  /// call, `slot` of the context ops.
  std::uint32_t operand = 0;
  /// `value` of loadimm, `offset` of loadds.
  std::uint64_t value = 0;
  /// `segment` of loadds.
  std::int32_t segment = 0;
  /// `isDispatch` of call.
  bool isDispatch = false;
  /// Write the opcode without a payload table.
  bool omitPayload = false;
  std::vector<std::uint32_t> inputs{};
  std::vector<std::uint32_t> outputs{};
  std::vector<std::uint32_t> reservedRegisters{};
  std::uint32_t location = 0;
  std::int32_t opId = 0;

  static OperationSpec jump(std::uint32_t destination);
  static OperationSpec branch(std::uint32_t destination, std::uint32_t condition);
  static OperationSpec invokeRegion(std::uint32_t region);
  static OperationSpec asyncInvokeRegion(std::uint32_t region);
  static OperationSpec move(std::uint32_t source, std::uint32_t destination);
  static OperationSpec loadImm(std::uint64_t value, std::uint32_t destination);
  static OperationSpec loadDS(std::int32_t segment, std::uint64_t offset,
                              std::uint32_t destination);
  static OperationSpec call(std::uint32_t symbol, std::vector<std::uint32_t> inputs,
                            std::vector<std::uint32_t> outputs, bool isDispatch = false);
  static OperationSpec getContext(std::uint32_t slot, std::uint32_t context,
                                  std::uint32_t destination);
  static OperationSpec setContext(std::uint32_t slot, std::uint32_t value,
                                  std::uint32_t context);
  /// Any opcode byte (0, or above the last opcode) without a payload.
  static OperationSpec rawOpcode(std::uint8_t code);

  OperationSpec &&at(std::uint32_t locationAttribute) && {
    location = locationAttribute;
    return std::move(*this);
  }
  OperationSpec &&withOpId(std::int32_t id) && {
    opId = id;
    return std::move(*this);
  }
};

struct RegionSpec {
  std::vector<OperationSpec> operations{};
  std::int32_t opId = 0;
};

struct FunctionSpec {
  std::uint32_t symbol = 0;
  /// The `registerCounts` vector. When not given: one element, one more than
  /// the highest register the operations use, or empty when they use none.
  std::optional<std::vector<std::uint32_t>> registerCounts{};
  std::vector<RegionSpec> regions{};
  std::int32_t opId = 0;
  /// Adds the function to the function group of this name.
  std::optional<std::string> publicName{};
};

struct SymbolSpec {
  SymbolKind kind = SymbolKind::function;
  std::string name{};
  std::vector<std::uint32_t> inputTypes{};
  std::vector<std::uint32_t> resultTypes{};
  std::vector<OutputIntent> outputIntents{};
  /// Attribute index of the symbol's dictionary; an empty dictionary when
  /// not given.
  std::optional<std::uint32_t> attributes{};
};

/// The seven parameters of an "NDArray" or "AsyncTensor" type.
struct NDArraySpec {
  std::uint32_t elementType = 0; // type index, usually a "Scalar" type
  std::vector<std::int64_t> shape{}; // -1 for a dynamic extent
  /// Dimension order; the identity 0, 1, ..., rank-1 when not given.
  std::optional<std::vector<std::int32_t>> ordering{};
  std::vector<std::int32_t> alignments{};
  std::vector<std::int32_t> interleave{};
  std::string memorySpace{};
};

/// The five parameters of an "Image" type.
struct ImageSpec {
  std::uint32_t height = 0;
  std::uint32_t width = 0;
  std::uint32_t fourCC = 0;
  std::string backing{}; // "", "ZQPixelBuffer" or "GLYTexture"
  std::vector<std::int64_t> rowAlignmentsPerPlane{};
};

/// Entry order of a dictionary attribute: ascending names (well-formed) or
/// as given.
enum class EntryOrder { sorted, asGiven };

class ProgramFileBuilder {
public:
  ProgramFileBuilder();

  /// The FlatBuffers builder, for tables the helpers do not cover; pass
  /// what it creates to addAttribute or addRawType.
  flatbuffers::FlatBufferBuilder &flatBufferBuilder() { return fbb_; }

  // --- Attributes: each returns its attribute index. ----------------------
  std::uint32_t addIntegerAttr(std::int64_t value);
  std::uint32_t addFloatAttr(double value);
  /// The text is stored as given, zero bytes included.
  std::uint32_t addStringAttr(std::string_view value);
  /// Raw element bytes; the first byte is placed 8-aligned in the buffer.
  std::uint32_t addArrayAttr(std::span<const std::uint8_t> data);
  template <typename T> std::uint32_t addArrayAttrOf(std::span<const T> elements) {
    return addArrayAttr(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t *>(elements.data()), elements.size_bytes()));
  }
  template <typename T> std::uint32_t addArrayAttrOf(std::initializer_list<T> elements) {
    return addArrayAttrOf(std::span<const T>(elements.begin(), elements.size()));
  }
  std::uint32_t addTypeAttr(std::uint32_t type);
  /// Entries (name, attribute index). Sorted by name unless `order` says
  /// to keep the given order (a malformed dictionary).
  std::uint32_t addDictionaryAttr(std::vector<std::pair<std::string, std::uint32_t>> entries,
                                  EntryOrder order = EntryOrder::sorted);
  std::uint32_t addEnumAttr(std::int64_t value, std::string_view valueName);
  std::uint32_t addBooleanAttr(bool value = true);
  std::uint32_t addCompositeAttr(std::vector<std::uint32_t> elements);
  /// Any type code with any table (or none), for malformed attribute lists.
  std::uint32_t addAttribute(QUIB_FB_Attribute code, flatbuffers::Offset<void> table);
  /// One shared empty dictionary, added on first use.
  std::uint32_t emptyDictionary();

  // --- Serialized locations (dictionaries): attribute indices. ------------
  std::uint32_t addFileLineColLocation(std::string_view filename, std::int64_t line,
                                       std::int64_t column);
  std::uint32_t addOpIdLocation(std::int64_t opId);
  std::uint32_t addNameLocation(std::string_view name,
                                std::optional<std::uint32_t> child = std::nullopt);
  std::uint32_t addFusedLocation(std::vector<std::uint32_t> subLocations,
                                 std::optional<std::uint32_t> metadata = std::nullopt);
  std::uint32_t addCallSiteLocation(std::uint32_t callee, std::uint32_t caller);

  // --- Types: each returns its type index. --------------------------------
  /// A type with a serialized name and its parameters (attribute indices),
  /// written as a composite; `nameHash` is the hash of the name.
  std::uint32_t addType(std::string_view name, std::vector<std::uint32_t> parameters);
  /// A type record as given: optional name, any hash, any parameter index.
  std::uint32_t addRawType(std::optional<std::string_view> name, std::uint64_t nameHash,
                           std::uint32_t parametersAttribute);
  std::uint32_t addScalarType(TarselNumerics::ScalarType type);
  std::uint32_t addScalarTypeTag(std::uint16_t tag);
  std::uint32_t addNDArrayType(const NDArraySpec &spec);
  std::uint32_t addAsyncTensorType(const NDArraySpec &spec);
  std::uint32_t addImageType(const ImageSpec &spec);
  std::uint32_t addSparseWithBitmaskType(std::uint32_t elementType,
                                         std::vector<std::int64_t> denseShape,
                                         const NDArraySpec &values, const NDArraySpec &bitmask);
  /// A type whose parameters are type attributes of `types`: "Context"
  /// (slot types), "Meta", "Task" (result types), "TaskResult", "Future".
  std::uint32_t addTypeOfTypes(std::string_view name, std::vector<std::uint32_t> types);
  std::uint32_t addComputeStreamType() { return addType("ComputeStream", {}); }
  std::uint32_t addContextType(std::vector<std::uint32_t> slotTypes) {
    return addTypeOfTypes("Context", std::move(slotTypes));
  }

  // --- Symbols and functions. ---------------------------------------------
  std::uint32_t addSymbol(const SymbolSpec &spec);
  /// Writes the function and appends it to `functions` and
  /// `definedFunctions`; returns its function index.
  std::uint32_t addFunction(const FunctionSpec &spec);
  /// A function group as given (indices need not exist).
  void addFunctionGroup(std::string_view name, std::vector<std::uint32_t> functions);

  // --- Data area. ---------------------------------------------------------
  /// Appends the bytes to the data area and a segment entry covering them;
  /// returns the segment index.
  std::uint32_t addDataSegment(std::span<const std::uint8_t> bytes);
  /// A segment entry with any offset and size and no bytes behind it.
  std::uint32_t addDataSegmentEntry(std::uint64_t offset, std::uint64_t size);
  /// Bytes appended to the data area without a segment entry.
  void appendDataAreaBytes(std::span<const std::uint8_t> bytes);

  // --- Program fields. ----------------------------------------------------
  std::uint32_t addSourceFile(std::string_view name);
  std::uint32_t addSourcePosition(std::uint32_t file, std::uint32_t line, std::uint32_t column);
  /// The module's attribute dictionary; an empty dictionary when not set.
  void setModuleAttributes(std::uint32_t attribute) { moduleAttributes_ = attribute; }
  void setModuleOpId(std::int32_t opId) { moduleOpId_ = opId; }
  void setPlatformId(std::string platformId) { platformId_ = std::move(platformId); }
  /// Leaves the symbol table out of the root (a file readers refuse).
  void omitSymbolTable() { omitSymbolTable_ = true; }

  /// Finishes the FlatBuffer and assembles header, FlatBuffer and data
  /// area. The builder cannot be used afterwards.
  BuiltFile build();

private:
  std::uint32_t appendType(flatbuffers::Offset<QUIB_FB::QUIB_FB_Type> type);
  std::vector<std::uint32_t> ndArrayParameters(const NDArraySpec &spec);
  flatbuffers::Offset<QUIB_FB::QUIB_FB_Operation> writeOperation(const OperationSpec &op);
  void requireBuilding() const;

  flatbuffers::FlatBufferBuilder fbb_;
  bool built_ = false;

  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_Type>> types_;
  std::vector<QUIB_FB_Attribute> attributeCodes_;
  std::vector<flatbuffers::Offset<void>> attributes_;
  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_Symbol>> symbols_;
  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_Function>> functions_;
  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_DataSegment>> dataSegments_;
  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_SourceFile>> sourceFiles_;
  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_SourcePosition>> sourcePositions_;
  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_FunctionGroup>> functionGroups_;
  /// Public names in order of first use, with their function indices.
  std::vector<std::pair<std::string, std::vector<std::uint32_t>>> publicNames_;
  std::vector<std::uint8_t> dataArea_;

  std::optional<std::uint32_t> emptyDictionary_;
  std::optional<std::uint32_t> moduleAttributes_;
  std::int32_t moduleOpId_ = 0;
  std::string platformId_ = "myPlatformId";
  bool omitSymbolTable_ = false;
};

/// Runs the FlatBuffers verifier over the program file's FlatBuffer.
bool verifyProgramFlatBuffer(const BuiltFile &file);
/// The root table of a built program file (not verified).
const QUIB_FB::QUIB_FB_Program *programRoot(const BuiltFile &file);

} // namespace TarselTestSupport
