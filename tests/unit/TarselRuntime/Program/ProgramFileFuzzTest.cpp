// Mutates well-formed program files and loads each mutant: loading and
// reading every table through the checked lookups must either succeed or
// throw ProgramFileError, never read outside the file or end the process.
// Register counts and array shapes are among the mutated fields: what loads
// and decodes never declares more registers or bytes than can be allocated.
// The mutations are drawn from a fixed seed, so a failing round can be
// replayed; build with sanitizers to catch out-of-bounds reads.

#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/OperationLocation.h"
#include "TarselRuntime/Program/ProgramValidation.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include "tests/support/BuiltFile.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace TarselRuntime::Zulk {
namespace {

using namespace TarselTestSupport;
using namespace QUIB_FB;
using TarselRuntimeTests::programFromBuiltFile;

// ---------------------------------------------------------------------------
// The walk: every table of a loaded program, read through the checked
// lookups. Each step is independent so that a refusal in one part of a
// mutant does not hide the others. Decoders built on the program (types,
// locations, functions) add their own steps to programWalkSteps().

/// Folds bytes into a value the compiler cannot drop, so that every byte the
/// walk touches is really read (and checked by the sanitizers).
class ByteSink {
public:
  void touch(const void *data, std::size_t size) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i)
      sum_ = sum_ * 31 + bytes[i];
  }
  template <class T> void touch(const T &value) { touch(&value, sizeof value); }
  void touch(const flatbuffers::String *text) {
    if (text)
      touch(text->data(), text->size() + 1); // with its terminating zero
  }
  template <class T> void touch(const flatbuffers::Vector<T> *vector) {
    if (vector)
      touch(vector->Data(), vector->size() * sizeof(T));
  }
  ~ByteSink() { result_ = sum_; }

private:
  std::uint64_t sum_ = 0;
  static inline volatile std::uint64_t result_ = 0;
};

struct ProgramWalkStep {
  const char *name;
  std::function<void(const Program &, ByteSink &)> run;
};

/// The referenced attribute's kind and table are valid (no recursion: every
/// attribute is visited on its own by walkAttributes).
void lookUpAttribute(const Program &program, std::uint32_t index, ByteSink &sink) {
  AttributeRef attribute = program.attribute(index);
  sink.touch(attribute.kind);
}

void walkAttributes(const Program &program, ByteSink &sink) {
  for (std::size_t i = 0; i < program.attributeCount(); ++i) {
    AttributeRef attribute = program.attribute(static_cast<std::uint32_t>(i));
    switch (attribute.kind) {
    case QUIB_FB_Attribute::QUIB_FB_CompositeAttr: {
      const auto *elements = attribute.as<QUIB_FB_CompositeAttr>()->elements();
      if (elements)
        for (std::uint32_t element : *elements)
          lookUpAttribute(program, element, sink);
      break;
    }
    case QUIB_FB_Attribute::QUIB_FB_IntegerAttr:
      sink.touch(attribute.as<QUIB_FB_IntegerAttr>()->value());
      break;
    case QUIB_FB_Attribute::QUIB_FB_FloatAttr:
      sink.touch(attribute.as<QUIB_FB_FloatAttr>()->value());
      break;
    case QUIB_FB_Attribute::QUIB_FB_StringAttr:
      sink.touch(attribute.as<QUIB_FB_StringAttr>()->value());
      break;
    case QUIB_FB_Attribute::QUIB_FB_ArrayAttr:
      sink.touch(attribute.as<QUIB_FB_ArrayAttr>()->data());
      break;
    case QUIB_FB_Attribute::QUIB_FB_TypeAttr:
      sink.touch(program.type(attribute.as<QUIB_FB_TypeAttr>()->type()).nameHash());
      break;
    case QUIB_FB_Attribute::QUIB_FB_DictionaryAttr: {
      const auto *entries = attribute.as<QUIB_FB_DictionaryAttr>()->entries();
      if (entries)
        for (const QUIB_FB_DictionaryEntry *entry : *entries) {
          sink.touch(entry->name());
          lookUpAttribute(program, entry->value(), sink);
        }
      break;
    }
    case QUIB_FB_Attribute::QUIB_FB_EnumAttr:
      sink.touch(attribute.as<QUIB_FB_EnumAttr>()->value());
      sink.touch(attribute.as<QUIB_FB_EnumAttr>()->valueName());
      break;
    case QUIB_FB_Attribute::QUIB_FB_BooleanAttr:
      sink.touch(attribute.as<QUIB_FB_BooleanAttr>()->value());
      break;
    default:
      ADD_FAILURE() << "attribute() returned the unknown kind "
                    << static_cast<unsigned>(attribute.kind);
    }
  }
}

void walkTypes(const Program &program, ByteSink &sink) {
  for (std::size_t i = 0; i < program.typeCount(); ++i) {
    const QUIB_FB_Type &type = program.type(static_cast<std::uint32_t>(i));
    sink.touch(type.name());
    sink.touch(type.nameHash());
    lookUpAttribute(program, type.attributes(), sink);
  }
}

void walkSymbols(const Program &program, ByteSink &sink) {
  for (std::size_t i = 0; i < program.symbolCount(); ++i) {
    const QUIB_FB_Symbol &symbol = program.symbol(static_cast<std::uint32_t>(i));
    sink.touch(symbol.kind());
    sink.touch(symbol.name());
    for (const auto *types : {symbol.inputTypes(), symbol.resultTypes()})
      if (types)
        for (std::uint32_t type : *types)
          sink.touch(program.type(type).nameHash());
    sink.touch(symbol.outputIntents());
    lookUpAttribute(program, symbol.attributes(), sink);
  }
}

void walkOperation(const Program &program, const QUIB_FB_Function &function,
                   const QUIB_FB_Region &region, std::uint32_t position, ByteSink &sink) {
  OperationRef op = Program::operation(region, position);
  const QUIB_FB_Operation &operation = *region.operations()->Get(position);
  sink.touch(operation.inputs());
  sink.touch(operation.outputs());
  sink.touch(operation.reservedRegisters());
  sink.touch(operation.opId());
  // Location 0 also means "no location"; it names an attribute only when
  // there are attributes.
  if (operation.location() != 0 || program.attributeCount() != 0)
    lookUpAttribute(program, operation.location(), sink);
  switch (op.opcode) {
  case QUIB_FB_Opcode::jump:
    sink.touch(op.as<QUIB_FB_Jump>()->destination());
    break;
  case QUIB_FB_Opcode::branch:
    sink.touch(op.as<QUIB_FB_Branch>()->destination());
    break;
  case QUIB_FB_Opcode::invokeregion:
    sink.touch(Program::region(function, op.as<QUIB_FB_InvokeRegion>()->region()).opId());
    break;
  case QUIB_FB_Opcode::asyncinvokeregion:
    sink.touch(Program::region(function, op.as<QUIB_FB_AsyncInvokeRegion>()->region()).opId());
    break;
  case QUIB_FB_Opcode::move:
    sink.touch(op.as<QUIB_FB_Move>() != nullptr);
    break;
  case QUIB_FB_Opcode::loadimm:
    sink.touch(op.as<QUIB_FB_LoadImm>()->value());
    break;
  case QUIB_FB_Opcode::loadds: {
    SharedBytes segment = program.dataSegment(op.as<QUIB_FB_LoadDS>()->segment());
    sink.touch(segment.count());
    sink.touch(op.as<QUIB_FB_LoadDS>()->offset());
    break;
  }
  case QUIB_FB_Opcode::call:
    sink.touch(program.symbol(op.as<QUIB_FB_Call>()->symbol()).name());
    sink.touch(op.as<QUIB_FB_Call>()->isDispatch());
    break;
  case QUIB_FB_Opcode::getcontext:
    sink.touch(op.as<QUIB_FB_GetContext>()->slot());
    break;
  case QUIB_FB_Opcode::setcontext:
    sink.touch(op.as<QUIB_FB_SetContext>()->slot());
    break;
  default:
    ADD_FAILURE() << "operation() returned the unknown opcode "
                  << static_cast<unsigned>(op.opcode);
  }
}

void walkFunctions(const Program &program, ByteSink &sink) {
  for (std::size_t i = 0; i < program.functionCount(); ++i) {
    const QUIB_FB_Function &function = program.function(static_cast<std::uint32_t>(i));
    sink.touch(program.symbol(function.symbol()).name());
    sink.touch(function.registerCounts());
    // Loading refuses larger counts, so nothing reserves room for them.
    if (TarselRuntime::functionRegisterCount(function) > TarselRuntime::maximumRegisterCount)
      ADD_FAILURE() << "function " << i << " was loaded with "
                    << TarselRuntime::functionRegisterCount(function) << " registers";
    for (std::size_t r = 0; r < Program::regionCount(function); ++r) {
      const QUIB_FB_Region &region = Program::region(function, static_cast<std::uint32_t>(r));
      for (std::size_t p = 0; p < Program::operationCount(region); ++p)
        walkOperation(program, function, region, static_cast<std::uint32_t>(p), sink);
    }
  }
}

void walkDataSegments(const Program &program, ByteSink &sink) {
  for (std::size_t i = 0; i < program.dataSegmentCount(); ++i) {
    SharedBytes segment = program.dataSegment(static_cast<int64_t>(i));
    sink.touch(segment.span().data(), segment.span().size());
  }
}

void walkSourcePositions(const Program &program, ByteSink &sink) {
  for (std::size_t i = 0; i < program.sourcePositionCount(); ++i) {
    const QUIB_FB_SourcePosition &position =
        program.sourcePosition(static_cast<std::uint32_t>(i));
    sink.touch(program.sourceFile(position.file()).name());
    sink.touch(position.line());
    sink.touch(position.column());
  }
}

void walkRoot(const Program &program, ByteSink &sink) {
  const QUIB_FB_Program &root = program.root();
  if (root.platform())
    sink.touch(root.platform()->platformId());
  if (root.definedFunctions())
    for (std::uint32_t function : *root.definedFunctions())
      sink.touch(program.function(function).opId());
  if (root.functionGroups())
    for (const QUIB_FB_FunctionGroup *group : *root.functionGroups()) {
      sink.touch(group->name());
      if (group->functions())
        for (std::uint32_t function : *group->functions())
          sink.touch(program.function(function).opId());
    }
  if (root.moduleAttributes() != 0 || program.attributeCount() != 0)
    lookUpAttribute(program, root.moduleAttributes(), sink);
}

/// Every step of the walk. Add decoders of higher layers here.
std::vector<ProgramWalkStep> programWalkSteps() {
  return {
      {"attributes", walkAttributes},   {"types", walkTypes},
      {"symbols", walkSymbols},         {"functions", walkFunctions},
      {"data segments", walkDataSegments}, {"source positions", walkSourcePositions},
      {"root", walkRoot},
      {"operand types",
       [](const Program &program, ByteSink &sink) {
         for (const auto &type : TarselRuntime::decodeAllTypes(program)) {
           sink.touch(type.kind());
           // A static shape that decodes has a size that can be allocated.
           for (const auto *descriptor : {type.ndArrayDescriptor(), type.asyncTensorDescriptor()})
             if (descriptor && !descriptor->hasDynamicShape() &&
                 descriptor->minimumByteCount() > TarselRuntime::maximumArrayByteCount)
               ADD_FAILURE() << "decoded " << descriptor->description();
         }
       }},
      {"function validation",
       [](const Program &program, ByteSink &sink) {
         for (std::size_t i = 0; i < program.functionCount(); ++i) {
           TarselRuntime::validateFunction(program, static_cast<std::uint32_t>(i));
           sink.touch(i);
         }
       }},
      {"operation locations",
       [](const Program &program, ByteSink &sink) {
         for (const auto &location : TarselRuntime::decodeAllLocations(program))
           sink.touch(location.locationCase());
       }},
  };
}

// ---------------------------------------------------------------------------
// Seed programs

BuiltFile richProgram() {
  ProgramFileBuilder b;
  uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  uint32_t i64 = b.addScalarType(TarselNumerics::ScalarType::int64);
  uint32_t array = b.addNDArrayType({.elementType = f32, .shape = {2, -1}});
  b.addAsyncTensorType({.elementType = i64, .shape = {3, 4, 5}});
  b.addNDArrayType({.elementType = f32, .shape = {6, 7}, .alignments = {1, 8, 1}});
  uint32_t image = b.addImageType({.height = 4, .width = 8, .fourCC = 32, .backing = "GLYTexture"});
  uint32_t stream = b.addComputeStreamType();
  uint32_t context = b.addContextType({f32, array});
  b.addSparseWithBitmaskType(f32, {4, 4}, {.elementType = f32, .shape = {8}},
                             {.elementType = i64, .shape = {1}});
  b.addTypeOfTypes("Future", {array});

  uint32_t inputs = b.addCompositeAttr({b.addStringAttr("ctx"), b.addStringAttr("x")});
  uint32_t outputs = b.addCompositeAttr({b.addStringAttr("y")});
  uint32_t mainAttributes = b.addDictionaryAttr(
      {{"inputs", inputs}, {"outputs", outputs}, {"scale", b.addFloatAttr(0.5)},
       {"mode", b.addEnumAttr(2, "fast")}, {"flag", b.addBooleanAttr()},
       {"table", b.addArrayAttrOf<std::int64_t>({1, -2, 3})}, {"kind", b.addTypeAttr(image)}});
  uint32_t mainSymbol = b.addSymbol({.name = "main",
                                     .inputTypes = {context, array},
                                     .resultTypes = {array},
                                     .outputIntents = {OutputIntent::return_},
                                     .attributes = mainAttributes});
  uint32_t kernel = b.addSymbol({.kind = SymbolKind::kernel,
                                 .name = "_MIadd",
                                 .inputTypes = {stream, array, array},
                                 .resultTypes = {array},
                                 .outputIntents = {OutputIntent::out}});

  uint32_t file = b.addFileLineColLocation("model.py", 12, 3);
  uint32_t named = b.addNameLocation("conv", file);
  uint32_t fused = b.addFusedLocation({named, file}, b.addOpIdLocation(9));
  uint32_t callSite = b.addCallSiteLocation(named, file);
  b.setModuleAttributes(b.addDictionaryAttr({{"origin", fused}}));
  b.setModuleOpId(-1);

  uint32_t weights = b.addDataSegment(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9});
  b.addDataSegment(std::vector<uint8_t>{});
  b.addDataSegment(std::vector<uint8_t>(40, 0xAB));
  uint32_t source = b.addSourceFile("model.py");
  b.addSourcePosition(source, 12, 3);
  b.addSourcePosition(source, 14, 1);

  b.addFunction(
      {.symbol = mainSymbol,
       .regions = {{.operations = {OperationSpec::getContext(1, 0, 2).at(file),
                                   OperationSpec::loadDS(static_cast<int32_t>(weights), 4, 3),
                                   OperationSpec::loadImm(0x3F800000, 4).withOpId(7),
                                   OperationSpec::call(kernel, {1, 2, 3}, {5}, true).at(fused),
                                   OperationSpec::branch(6, 4),
                                   OperationSpec::invokeRegion(1),
                                   OperationSpec::asyncInvokeRegion(1).at(callSite),
                                   OperationSpec::setContext(2, 5, 0),
                                   OperationSpec::move(5, 6), OperationSpec::jump(10)},
                    .opId = 3},
                   {.operations = {OperationSpec::move(1, 7)}}},
       .opId = 2,
       .publicName = "main"});
  b.addFunction({.symbol = kernel, .regions = {{.operations = {OperationSpec::jump(0)}}}});
  return b.build();
}

BuiltFile dataOnlyProgram() {
  ProgramFileBuilder b;
  for (uint8_t size : {3, 0, 16, 1})
    b.addDataSegment(std::vector<uint8_t>(size, size));
  return b.build();
}

BuiltFile smallProgram() {
  ProgramFileBuilder b;
  uint32_t f32 = b.addScalarType(TarselNumerics::ScalarType::float32);
  uint32_t symbol = b.addSymbol({.name = "f", .inputTypes = {f32}, .resultTypes = {f32}});
  b.addFunction({.symbol = symbol, .regions = {{.operations = {OperationSpec::move(0, 1)}}}});
  return b.build();
}

// ---------------------------------------------------------------------------
// Mutations

using Random = std::mt19937_64;

std::uint64_t below(Random &random, std::uint64_t bound) {
  return bound == 0 ? 0 : random() % bound;
}

/// Values that tend to sit on the edges of range checks.
std::uint64_t interestingValue(Random &random, std::size_t width, std::uint64_t near) {
  const std::uint64_t values[] = {0,
                                  1,
                                  2,
                                  near,
                                  near + 1,
                                  near - 1,
                                  0x7F,
                                  0x80,
                                  0xFF,
                                  0x7FFFFFFF,
                                  0x80000000,
                                  0xFFFFFFFF,
                                  std::uint64_t{1} << 62,
                                  std::uint64_t{1} << 63,
                                  std::numeric_limits<std::uint64_t>::max(),
                                  random()};
  std::uint64_t value = values[below(random, std::size(values))];
  return width == 8 ? value : value & ((std::uint64_t{1} << (8 * width)) - 1);
}

void patchWidth(BuiltFile &file, std::size_t at, std::size_t width, std::uint64_t value) {
  switch (width) {
  case 1: file.patch<std::uint8_t>(at, static_cast<std::uint8_t>(value)); break;
  case 2: file.patch<std::uint16_t>(at, static_cast<std::uint16_t>(value)); break;
  case 4: file.patch<std::uint32_t>(at, static_cast<std::uint32_t>(value)); break;
  default: file.patch<std::uint64_t>(at, value); break;
  }
}

/// Walks the (possibly already damaged) file with BuiltFile's bounds-checked
/// readers to find fields to corrupt; a read outside the file throws
/// std::out_of_range and the mutation is skipped.
struct FieldFinder {
  const BuiltFile &file;
  Random &random;

  std::optional<std::size_t> field(std::size_t table, unsigned slot) const {
    std::size_t at = file.fieldOffset(table, slot);
    return at ? std::optional(at) : std::nullopt;
  }
  std::optional<std::size_t> child(std::size_t table, unsigned slot) const {
    auto at = field(table, slot);
    return at ? std::optional(file.followOffset(*at)) : std::nullopt;
  }
  /// Position of a random element of the vector at `vector`.
  std::optional<std::size_t> element(std::size_t vector, std::size_t width) const {
    std::uint32_t count = file.read<std::uint32_t>(vector);
    if (count == 0)
      return std::nullopt;
    return vector + 4 + width * below(random, std::min<std::uint32_t>(count, 1024));
  }
  std::optional<std::size_t> elementTable(std::optional<std::size_t> vector) const {
    if (!vector)
      return std::nullopt;
    auto at = element(*vector, 4);
    return at ? std::optional(file.followOffset(*at)) : std::nullopt;
  }
  std::optional<std::size_t> symbolTable() const { return child(file.rootTableOffset(), 1); }
  std::optional<std::size_t> anyOperation() const {
    auto function = elementTable(child(file.rootTableOffset(), 2));
    if (!function)
      return std::nullopt;
    auto region = elementTable(child(*function, 2));
    return region ? elementTable(child(*region, 0)) : std::nullopt;
  }
};

/// A field to corrupt: its position and width, or nothing when the file has
/// no such field.
using FieldPick = std::function<std::optional<std::pair<std::size_t, std::size_t>>(
    const FieldFinder &)>;

std::optional<std::pair<std::size_t, std::size_t>> sized(std::optional<std::size_t> at,
                                                         std::size_t width) {
  return at ? std::optional(std::pair(*at, width)) : std::nullopt;
}

const std::vector<std::pair<const char *, FieldPick>> &indexFields() {
  static const std::vector<std::pair<const char *, FieldPick>> fields = {
      {"symbol attributes",
       [](const FieldFinder &f) {
         auto table = f.symbolTable();
         auto symbol = table ? f.elementTable(f.child(*table, 3)) : std::nullopt;
         return sized(symbol ? f.field(*symbol, 5) : std::nullopt, 4);
       }},
      {"symbol input type",
       [](const FieldFinder &f) {
         auto table = f.symbolTable();
         auto symbol = table ? f.elementTable(f.child(*table, 3)) : std::nullopt;
         auto inputs = symbol ? f.child(*symbol, 2) : std::nullopt;
         return sized(inputs ? f.element(*inputs, 4) : std::nullopt, 4);
       }},
      {"type parameters",
       [](const FieldFinder &f) {
         auto table = f.symbolTable();
         auto type = table ? f.elementTable(f.child(*table, 0)) : std::nullopt;
         return sized(type ? f.field(*type, 2) : std::nullopt, 4);
       }},
      {"attribute kind code",
       [](const FieldFinder &f) {
         auto table = f.symbolTable();
         auto codes = table ? f.child(*table, 1) : std::nullopt;
         return sized(codes ? f.element(*codes, 1) : std::nullopt, 1);
       }},
      {"attribute element",
       [](const FieldFinder &f) {
         // Slot 0 of any attribute table: composite elements, integer
         // values, type indices, dictionary entries...
         auto table = f.symbolTable();
         auto attribute = table ? f.elementTable(f.child(*table, 2)) : std::nullopt;
         return sized(attribute ? f.field(*attribute, 0) : std::nullopt, 4);
       }},
      {"function symbol",
       [](const FieldFinder &f) {
         auto function = f.elementTable(f.child(f.file.rootTableOffset(), 2));
         return sized(function ? f.field(*function, 0) : std::nullopt, 4);
       }},
      {"function register count",
       [](const FieldFinder &f) {
         auto function = f.elementTable(f.child(f.file.rootTableOffset(), 2));
         auto counts = function ? f.child(*function, 1) : std::nullopt;
         return sized(counts ? f.element(*counts, 4) : std::nullopt, 4);
       }},
      {"64-bit array attribute element (shapes)",
       [](const FieldFinder &f) {
         // An element of an array attribute whose bytes hold 64-bit values,
         // as the shapes of array types do.
         auto table = f.symbolTable();
         auto codes = table ? f.child(*table, 1) : std::nullopt;
         auto tables = table ? f.child(*table, 2) : std::nullopt;
         if (!codes || !tables)
           return sized(std::nullopt, 8);
         std::vector<std::size_t> arrays;
         const std::uint32_t count = f.file.read<std::uint32_t>(*codes);
         for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 1024); ++i)
           if (f.file.read<std::uint8_t>(*codes + 4 + i) ==
               static_cast<std::uint8_t>(QUIB_FB_Attribute::QUIB_FB_ArrayAttr))
             arrays.push_back(*tables + 4 + 4 * std::size_t{i});
         if (arrays.empty())
           return sized(std::nullopt, 8);
         auto data = f.child(f.file.followOffset(arrays[below(f.random, arrays.size())]), 0);
         const std::uint32_t bytes = data ? f.file.read<std::uint32_t>(*data) : 0;
         if (bytes < 8)
           return sized(std::nullopt, 8);
         return sized(*data + 4 + 8 * below(f.random, bytes / 8), 8);
       }},
      {"opcode",
       [](const FieldFinder &f) {
         auto op = f.anyOperation();
         return sized(op ? f.field(*op, 0) : std::nullopt, 1);
       }},
      {"operation location",
       [](const FieldFinder &f) {
         auto op = f.anyOperation();
         return sized(op ? f.field(*op, 5) : std::nullopt, 4);
       }},
      {"operation payload operand",
       [](const FieldFinder &f) {
         auto op = f.anyOperation();
         auto payload = op ? f.child(*op, 1) : std::nullopt;
         return sized(payload ? f.field(*payload, 0) : std::nullopt, 4);
       }},
      {"data segment offset",
       [](const FieldFinder &f) {
         auto segment = f.elementTable(f.child(f.file.rootTableOffset(), 6));
         return sized(segment ? f.field(*segment, 0) : std::nullopt, 8);
       }},
      {"data segment size",
       [](const FieldFinder &f) {
         auto segment = f.elementTable(f.child(f.file.rootTableOffset(), 6));
         return sized(segment ? f.field(*segment, 1) : std::nullopt, 8);
       }},
      {"source position file",
       [](const FieldFinder &f) {
         auto position = f.elementTable(f.child(f.file.rootTableOffset(), 5));
         return sized(position ? f.field(*position, 0) : std::nullopt, 4);
       }},
      {"defined function",
       [](const FieldFinder &f) {
         auto defined = f.child(f.file.rootTableOffset(), 3);
         return sized(defined ? f.element(*defined, 4) : std::nullopt, 4);
       }},
      {"module attributes",
       [](const FieldFinder &f) { return sized(f.field(f.file.rootTableOffset(), 7), 4); }},
      {"header word",
       [](const FieldFinder &f) {
         const std::size_t words[][2] = {{4, 2}, {6, 2}, {8, 8}, {16, 8}};
         const auto &word = words[below(f.random, std::size(words))];
         return std::optional(std::pair(word[0], word[1]));
       }},
  };
  return fields;
}

/// Applies one random mutation and describes it.
std::string mutate(BuiltFile &file, Random &random) {
  const std::size_t size = file.bytes.size();
  switch (below(random, 6)) {
  case 0: { // bit flip, mostly inside the FlatBuffer
    if (size == 0)
      return "nothing to flip";
    std::size_t at = below(random, size);
    unsigned bit = static_cast<unsigned>(below(random, 8));
    file.bytes[at] ^= static_cast<std::uint8_t>(1u << bit);
    return "flip bit " + std::to_string(bit) + " of byte " + std::to_string(at);
  }
  case 1: { // byte overwrite
    if (size == 0)
      return "nothing to overwrite";
    std::size_t at = below(random, size);
    auto value = static_cast<std::uint8_t>(interestingValue(random, 1, file.bytes[at]));
    file.bytes[at] = value;
    return "byte " + std::to_string(at) + " = " + std::to_string(value);
  }
  case 2: { // truncation
    std::size_t length = below(random, size + 1);
    file.bytes.resize(length);
    return "truncate to " + std::to_string(length);
  }
  case 3: { // a 32-bit word nudged by a few bytes: offsets, vtable entries
    if (size < 68)
      return "nothing to nudge";
    std::size_t at = 64 + 4 * below(random, (size - 64) / 4);
    std::int32_t delta = static_cast<std::int32_t>(below(random, 33)) - 16;
    file.patch<std::uint32_t>(at, file.read<std::uint32_t>(at) + static_cast<std::uint32_t>(delta));
    return "word " + std::to_string(at) + " += " + std::to_string(delta);
  }
  default: { // an index or offset field found through the tables
    const auto &[name, pick] = indexFields()[below(random, indexFields().size())];
    try {
      FieldFinder finder{file, random};
      auto target = pick(finder);
      if (!target)
        return std::string("no ") + name;
      auto [at, width] = *target;
      std::uint64_t near = 0;
      for (std::size_t i = 0; i < width; ++i)
        near |= std::uint64_t{file.bytes.at(at + i)} << (8 * i);
      std::uint64_t value = interestingValue(random, width, near);
      patchWidth(file, at, width, value);
      return std::string(name) + " at " + std::to_string(at) + " = " + std::to_string(value);
    } catch (const std::out_of_range &) {
      return std::string("no ") + name + " (damaged)";
    }
  }
  }
}

struct WalkOutcome {
  bool anyStepRefused = false;
  bool sizeRefused = false; // a static array size beyond what can be allocated
  std::string unexpected; // non-empty: an error other than ProgramFileError
};

WalkOutcome walk(const Program &program) {
  WalkOutcome outcome;
  ByteSink sink;
  for (const ProgramWalkStep &step : programWalkSteps()) {
    try {
      step.run(program, sink);
    } catch (const ProgramFileError &error) {
      outcome.anyStepRefused = true;
      const std::string text = error.what();
      outcome.sizeRefused |= text.find("of the address space") != std::string::npos ||
                             text.find("overflows 64-bit integers") != std::string::npos;
    } catch (const std::exception &error) {
      outcome.unexpected = std::string(step.name) + ": " + error.what();
      return outcome;
    }
  }
  return outcome;
}

std::vector<BuiltFile> seedFiles() { return {richProgram(), smallProgram(), dataOnlyProgram()}; }

TEST(ProgramFileFuzzTest, SeedProgramsWalkCleanly) {
  for (const BuiltFile &file : seedFiles()) {
    Program program = programFromBuiltFile(file);
    WalkOutcome outcome = walk(program);
    EXPECT_FALSE(outcome.anyStepRefused);
    EXPECT_EQ(outcome.unexpected, "");
  }
}

TEST(ProgramFileFuzzTest, MutatedFilesAreAcceptedOrRefused) {
  constexpr int rounds = 8000;
  const std::vector<BuiltFile> seeds = seedFiles();
  Random random(0x5eed2025);
  bool sawRefusedLoad = false, sawWalkedMutant = false, sawRefusedLookup = false;
  bool sawRegisterRefusal = false, sawSizeRefusal = false;
  int failures = 0;

  for (int round = 0; round < rounds && failures < 5; ++round) {
    BuiltFile file = seeds[below(random, seeds.size())];
    std::string mutations;
    for (std::uint64_t n = 1 + below(random, 3); n > 0; --n)
      mutations += mutate(file, random) + "; ";

    std::string unexpected;
    try {
      Program program = programFromBuiltFile(file);
      WalkOutcome outcome = walk(program);
      sawWalkedMutant = true;
      sawRefusedLookup |= outcome.anyStepRefused;
      sawSizeRefusal |= outcome.sizeRefused;
      unexpected = outcome.unexpected;
    } catch (const ProgramFileError &error) {
      sawRefusedLoad = true;
      sawRegisterRefusal |= std::string(error.what()).find("registers; at most") != std::string::npos;
    } catch (const std::exception &error) {
      unexpected = std::string("load: ") + error.what();
    }
    if (!unexpected.empty()) {
      ++failures;
      ADD_FAILURE() << "round " << round << " (" << mutations << "): " << unexpected;
    }
  }
  // The mutations reach all three outcomes; otherwise the run proves little.
  EXPECT_TRUE(sawRefusedLoad);
  EXPECT_TRUE(sawWalkedMutant);
  EXPECT_TRUE(sawRefusedLookup);
  // Register counts and shapes are mutated into sizes no machine holds.
  EXPECT_TRUE(sawRegisterRefusal);
  EXPECT_TRUE(sawSizeRefusal);
}

} // namespace
} // namespace TarselRuntime::Zulk
