// Program files built with the test builder: the layout of header,
// FlatBuffer and data area, the slots of the schema's fields, and every
// table and union read back through the generated accessors.

#include "tests/support/ProgramFileBuilder.h"

#include "schemas/ProgramFileHeader.h"
#include "schemas/TypeNameHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <llvm/Support/FileSystem.h>

using namespace QUIB_FB;
using namespace TarselTestSupport;

namespace {

std::vector<std::uint32_t> toVector(const flatbuffers::Vector<std::uint32_t> *v) {
  EXPECT_NE(v, nullptr);
  return v ? std::vector<std::uint32_t>(v->begin(), v->end()) : std::vector<std::uint32_t>{};
}

const QUIB_FB_SymbolTable &symbolTable(const BuiltFile &file) {
  const QUIB_FB_SymbolTable *table = programRoot(file)->symbolTable();
  if (!table)
    throw std::runtime_error("program has no symbol table");
  return *table;
}

QUIB_FB_Attribute attributeCode(const BuiltFile &file, std::uint32_t index) {
  return symbolTable(file).attributes_type()->Get(index);
}

template <typename T> const T *attribute(const BuiltFile &file, std::uint32_t index) {
  return symbolTable(file).attributes()->GetAs<T>(index);
}

// ---------------------------------------------------------------------------
// Slots

TEST(ProgramSchemaTest, FieldsHaveTheirSlots) {
  struct Row {
    const char *field;
    unsigned vtableOffset;
    unsigned slot;
  };
  const Row rows[] = {
      {"Program.platform", QUIB_FB_Program::VT_PLATFORM, 0},
      {"Program.symbolTable", QUIB_FB_Program::VT_SYMBOLTABLE, 1},
      {"Program.functions", QUIB_FB_Program::VT_FUNCTIONS, 2},
      {"Program.definedFunctions", QUIB_FB_Program::VT_DEFINEDFUNCTIONS, 3},
      {"Program.sourceFiles", QUIB_FB_Program::VT_SOURCEFILES, 4},
      {"Program.sourcePositions", QUIB_FB_Program::VT_SOURCEPOSITIONS, 5},
      {"Program.dataSegments", QUIB_FB_Program::VT_DATASEGMENTS, 6},
      {"Program.moduleAttributes", QUIB_FB_Program::VT_MODULEATTRIBUTES, 7},
      {"Program.opId", QUIB_FB_Program::VT_OPID, 8},
      {"Program.functionGroups", QUIB_FB_Program::VT_FUNCTIONGROUPS, 9},
      {"Platform.platformId", QUIB_FB_Platform::VT_PLATFORMID, 0},
      {"FunctionGroup.functions", QUIB_FB_FunctionGroup::VT_FUNCTIONS, 1},
      {"DataSegment.size", QUIB_FB_DataSegment::VT_SIZE, 1},
      {"SourcePosition.column", QUIB_FB_SourcePosition::VT_COLUMN, 2},
      {"SymbolTable.types", QUIB_FB_SymbolTable::VT_TYPES, 0},
      {"SymbolTable.attributes_type", QUIB_FB_SymbolTable::VT_ATTRIBUTES_TYPE, 1},
      {"SymbolTable.attributes", QUIB_FB_SymbolTable::VT_ATTRIBUTES, 2},
      {"SymbolTable.symbols", QUIB_FB_SymbolTable::VT_SYMBOLS, 3},
      {"Type.nameHash", QUIB_FB_Type::VT_NAMEHASH, 1},
      {"Type.attributes", QUIB_FB_Type::VT_ATTRIBUTES, 2},
      {"Symbol.kind", QUIB_FB_Symbol::VT_KIND, 0},
      {"Symbol.outputIntents", QUIB_FB_Symbol::VT_OUTPUTINTENTS, 4},
      {"Symbol.attributes", QUIB_FB_Symbol::VT_ATTRIBUTES, 5},
      {"Function.symbol", QUIB_FB_Function::VT_SYMBOL, 0},
      {"Function.registerCounts", QUIB_FB_Function::VT_REGISTERCOUNTS, 1},
      {"Function.regions", QUIB_FB_Function::VT_REGIONS, 2},
      {"Function.opId", QUIB_FB_Function::VT_OPID, 4},
      {"Region.operations", QUIB_FB_Region::VT_OPERATIONS, 0},
      {"Region.opId", QUIB_FB_Region::VT_OPID, 1},
      {"Operation.op_type", QUIB_FB_Operation::VT_OP_TYPE, 0},
      {"Operation.op", QUIB_FB_Operation::VT_OP, 1},
      {"Operation.inputs", QUIB_FB_Operation::VT_INPUTS, 2},
      {"Operation.outputs", QUIB_FB_Operation::VT_OUTPUTS, 3},
      {"Operation.reservedRegisters", QUIB_FB_Operation::VT_RESERVEDREGISTERS, 4},
      {"Operation.location", QUIB_FB_Operation::VT_LOCATION, 5},
      {"Operation.opId", QUIB_FB_Operation::VT_OPID, 6},
      {"LoadDS.offset", QUIB_FB_LoadDS::VT_OFFSET, 1},
      {"Call.isDispatch", QUIB_FB_Call::VT_ISDISPATCH, 1},
      {"DictionaryEntry.value", QUIB_FB_DictionaryEntry::VT_VALUE, 1},
      {"EnumAttr.valueName", QUIB_FB_EnumAttr::VT_VALUENAME, 1},
  };
  for (const Row &row : rows)
    EXPECT_EQ(row.vtableOffset, 4 + 2 * row.slot) << row.field;
}

TEST(ProgramSchemaTest, UnionAndEnumCodes) {
  const std::pair<QUIB_FB_Opcode, int> opcodes[] = {
      {QUIB_FB_Opcode::NONE, 0},         {QUIB_FB_Opcode::jump, 1},
      {QUIB_FB_Opcode::branch, 2},       {QUIB_FB_Opcode::invokeregion, 3},
      {QUIB_FB_Opcode::move, 4},         {QUIB_FB_Opcode::loadimm, 5},
      {QUIB_FB_Opcode::loadds, 6},       {QUIB_FB_Opcode::call, 7},
      {QUIB_FB_Opcode::asyncinvokeregion, 8}, {QUIB_FB_Opcode::getcontext, 9},
      {QUIB_FB_Opcode::setcontext, 10},
  };
  for (auto [opcode, code] : opcodes)
    EXPECT_EQ(static_cast<int>(opcode), code) << EnumNameQUIB_FB_Opcode(opcode);

  const std::pair<QUIB_FB_Attribute, int> attributes[] = {
      {QUIB_FB_Attribute::QUIB_FB_CompositeAttr, 1}, {QUIB_FB_Attribute::QUIB_FB_IntegerAttr, 2},
      {QUIB_FB_Attribute::QUIB_FB_FloatAttr, 3},     {QUIB_FB_Attribute::QUIB_FB_StringAttr, 4},
      {QUIB_FB_Attribute::QUIB_FB_ArrayAttr, 5},     {QUIB_FB_Attribute::QUIB_FB_TypeAttr, 6},
      {QUIB_FB_Attribute::QUIB_FB_DictionaryAttr, 7}, {QUIB_FB_Attribute::QUIB_FB_EnumAttr, 8},
      {QUIB_FB_Attribute::QUIB_FB_BooleanAttr, 9},
  };
  for (auto [attr, code] : attributes)
    EXPECT_EQ(static_cast<int>(attr), code) << EnumNameQUIB_FB_Attribute(attr);

  EXPECT_EQ(static_cast<int>(SymbolKind::kernel), 1);
  EXPECT_EQ(static_cast<int>(SymbolKind::delegate), 2);
  EXPECT_EQ(static_cast<int>(OutputIntent::return_), 2);
  EXPECT_EQ(static_cast<int>(OutputIntent::metadata), 5);
}

// ---------------------------------------------------------------------------
// File layout

TEST(ProgramFileTest, EmptyModule) {
  ProgramFileBuilder builder;
  builder.setModuleOpId(-1);
  BuiltFile file = builder.build();

  ASSERT_TRUE(verifyProgramFlatBuffer(file));
  const std::uint8_t start[8] = {'z', 'u', 'l', 'k', 0, 0, 5, 0};
  EXPECT_EQ(std::memcmp(file.bytes.data(), start, 8), 0);
  EXPECT_EQ(file.read<std::uint64_t>(8), 64u);
  EXPECT_EQ(file.read<std::uint64_t>(16), file.bytes.size()) << "no data area";
  for (std::size_t offset = 24; offset < 64; offset += 8)
    EXPECT_EQ(file.read<std::uint64_t>(offset), 0u);

  const QUIB_FB_Program *program = programRoot(file);
  ASSERT_NE(program->platform(), nullptr);
  EXPECT_EQ(program->platform()->platformId()->str(), "myPlatformId");
  // The module's empty dictionary is the only attribute, index 0, so the
  // moduleAttributes field equals its default and is absent.
  ASSERT_EQ(symbolTable(file).attributes()->size(), 1u);
  EXPECT_EQ(attributeCode(file, 0), QUIB_FB_Attribute::QUIB_FB_DictionaryAttr);
  EXPECT_EQ(attribute<QUIB_FB_DictionaryAttr>(file, 0)->entries()->size(), 0u);
  std::size_t root = file.rootTableOffset();
  EXPECT_EQ(file.fieldOffset(root, 7), 0u);
  EXPECT_EQ(program->moduleAttributes(), 0u);
  // Always-written vectors are present even when empty.
  EXPECT_NE(file.fieldOffset(root, 2), 0u);
  EXPECT_NE(file.fieldOffset(root, 3), 0u);
  EXPECT_EQ(program->functions()->size(), 0u);
  EXPECT_EQ(program->definedFunctions()->size(), 0u);
  EXPECT_EQ(symbolTable(file).types()->size(), 0u);
  EXPECT_EQ(symbolTable(file).symbols()->size(), 0u);
  EXPECT_EQ(program->dataSegments(), nullptr);
  EXPECT_EQ(program->functionGroups(), nullptr);
  EXPECT_EQ(program->opId(), -1);
  // -1 is stored at slot 8 of the root.
  std::size_t opId = file.fieldOffset(root, 8);
  ASSERT_NE(opId, 0u);
  EXPECT_EQ(file.read<std::int32_t>(opId), -1);
}

TEST(ProgramFileTest, DataAreaFollowsTheFlatBuffer) {
  ProgramFileBuilder builder;
  builder.addScalarType(TarselNumerics::ScalarType::float32); // has a 64-bit field
  const std::vector<std::uint8_t> first = {1, 2, 3};
  const std::vector<std::uint8_t> second = {10, 20, 30, 40, 50};
  EXPECT_EQ(builder.addDataSegment(first), 0u);
  EXPECT_EQ(builder.addDataSegment(second), 1u);
  BuiltFile file = builder.build();

  ASSERT_TRUE(verifyProgramFlatBuffer(file));
  std::uint64_t flatBufferEnd = file.read<std::uint64_t>(16);
  EXPECT_EQ(flatBufferEnd, 64 + file.flatBufferSize);
  EXPECT_EQ(file.bytes.size(), 64 + file.flatBufferSize + first.size() + second.size());
  EXPECT_EQ(flatBufferEnd % 8, 0u) << "a buffer with 64-bit fields keeps the data area 8-aligned";

  const auto *segments = programRoot(file)->dataSegments();
  ASSERT_NE(segments, nullptr);
  ASSERT_EQ(segments->size(), 2u);
  EXPECT_EQ(segments->Get(0)->offset(), 0u);
  EXPECT_EQ(segments->Get(0)->size(), 3u);
  EXPECT_EQ(segments->Get(1)->offset(), 3u);
  EXPECT_EQ(segments->Get(1)->size(), 5u);
  for (std::uint32_t s = 0; s < 2; ++s) {
    const std::vector<std::uint8_t> &expected = s == 0 ? first : second;
    std::uint64_t at = flatBufferEnd + segments->Get(s)->offset();
    std::vector<std::uint8_t> stored(file.bytes.begin() + at,
                                     file.bytes.begin() + at + segments->Get(s)->size());
    EXPECT_EQ(stored, expected) << "segment " << s;
  }
}

TEST(ProgramFileTest, FlatBufferWithout64BitFieldsIsFourAligned) {
  ProgramFileBuilder builder;
  builder.addStringAttr("x");
  builder.addDataSegment(std::vector<std::uint8_t>{7});
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));
  EXPECT_EQ(file.flatBufferSize % 4, 0u);
  EXPECT_EQ(file.dataArea().size(), 1u);
  EXPECT_EQ(file.dataArea()[0], 7);
}

// ---------------------------------------------------------------------------
// Attributes

TEST(ProgramFileTest, EveryAttributeKindReadsBack) {
  ProgramFileBuilder builder;
  std::uint32_t scalar = builder.addScalarType(TarselNumerics::ScalarType::int8);
  std::uint32_t integer = builder.addIntegerAttr(-42);
  std::uint32_t floating = builder.addFloatAttr(2.5);
  std::uint32_t string = builder.addStringAttr("hello");
  std::uint32_t array = builder.addArrayAttrOf<std::int32_t>({-1, 4});
  std::uint32_t type = builder.addTypeAttr(scalar);
  std::uint32_t enumeration = builder.addEnumAttr(3, "replicate");
  std::uint32_t boolean = builder.addBooleanAttr();
  std::uint32_t composite = builder.addCompositeAttr({integer, string});
  std::uint32_t dictionary =
      builder.addDictionaryAttr({{"zeta", integer}, {"alpha", string}, {"mid", composite}});
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));

  struct Row {
    std::uint32_t index;
    QUIB_FB_Attribute code;
  };
  const Row rows[] = {
      {integer, QUIB_FB_Attribute::QUIB_FB_IntegerAttr},
      {floating, QUIB_FB_Attribute::QUIB_FB_FloatAttr},
      {string, QUIB_FB_Attribute::QUIB_FB_StringAttr},
      {array, QUIB_FB_Attribute::QUIB_FB_ArrayAttr},
      {type, QUIB_FB_Attribute::QUIB_FB_TypeAttr},
      {enumeration, QUIB_FB_Attribute::QUIB_FB_EnumAttr},
      {boolean, QUIB_FB_Attribute::QUIB_FB_BooleanAttr},
      {composite, QUIB_FB_Attribute::QUIB_FB_CompositeAttr},
      {dictionary, QUIB_FB_Attribute::QUIB_FB_DictionaryAttr},
  };
  ASSERT_EQ(symbolTable(file).attributes_type()->size(), symbolTable(file).attributes()->size());
  for (const Row &row : rows)
    EXPECT_EQ(attributeCode(file, row.index), row.code) << "attribute " << row.index;

  EXPECT_EQ(attribute<QUIB_FB_IntegerAttr>(file, integer)->value(), -42);
  EXPECT_EQ(attribute<QUIB_FB_FloatAttr>(file, floating)->value(), 2.5);
  EXPECT_EQ(attribute<QUIB_FB_StringAttr>(file, string)->value()->str(), "hello");
  const auto *data = attribute<QUIB_FB_ArrayAttr>(file, array)->data();
  ASSERT_EQ(data->size(), 8u);
  std::int32_t elements[2];
  std::memcpy(elements, data->data(), sizeof elements);
  EXPECT_EQ(elements[0], -1);
  EXPECT_EQ(elements[1], 4);
  EXPECT_EQ(attribute<QUIB_FB_TypeAttr>(file, type)->type(), scalar);
  EXPECT_EQ(attribute<QUIB_FB_EnumAttr>(file, enumeration)->value(), 3);
  EXPECT_EQ(attribute<QUIB_FB_EnumAttr>(file, enumeration)->valueName()->str(), "replicate");
  EXPECT_TRUE(attribute<QUIB_FB_BooleanAttr>(file, boolean)->value());
  EXPECT_EQ(toVector(attribute<QUIB_FB_CompositeAttr>(file, composite)->elements()),
            (std::vector<std::uint32_t>{integer, string}));

  const auto *entries = attribute<QUIB_FB_DictionaryAttr>(file, dictionary)->entries();
  ASSERT_EQ(entries->size(), 3u);
  const std::pair<const char *, std::uint32_t> expected[] = {
      {"alpha", string}, {"mid", composite}, {"zeta", integer}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(entries->Get(i)->name()->str(), expected[i].first);
    EXPECT_EQ(entries->Get(i)->value(), expected[i].second);
  }
}

TEST(ProgramFileTest, DefaultScalarsAreAbsentAndReadAsDefaults) {
  ProgramFileBuilder builder;
  std::uint32_t zero = builder.addIntegerAttr(0);
  std::uint32_t negativeZero = builder.addFloatAttr(-0.0);
  std::uint32_t nan = builder.addFloatAttr(std::numeric_limits<double>::quiet_NaN());
  std::uint32_t falseBoolean = builder.addBooleanAttr(false);
  std::uint32_t trueBoolean = builder.addBooleanAttr(true);
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));

  // Locate each attribute table in the file and look at its slot 0.
  std::size_t table = file.followOffset(file.fieldOffset(file.rootTableOffset(), 1));
  std::size_t attributes = file.followOffset(file.fieldOffset(table, 2));
  auto slot0 = [&](std::uint32_t index) {
    std::size_t element = attributes + 4 + 4 * index;
    return file.fieldOffset(file.followOffset(element), 0);
  };
  EXPECT_EQ(slot0(zero), 0u);
  EXPECT_EQ(attribute<QUIB_FB_IntegerAttr>(file, zero)->value(), 0);
  EXPECT_EQ(slot0(negativeZero), 0u);
  double readZero = attribute<QUIB_FB_FloatAttr>(file, negativeZero)->value();
  EXPECT_EQ(readZero, 0.0);
  EXPECT_FALSE(std::signbit(readZero)) << "-0.0 is not stored and reads back as +0.0";
  EXPECT_NE(slot0(nan), 0u);
  EXPECT_TRUE(std::isnan(attribute<QUIB_FB_FloatAttr>(file, nan)->value()));
  EXPECT_EQ(slot0(falseBoolean), 0u);
  EXPECT_NE(slot0(trueBoolean), 0u);
  EXPECT_TRUE(attribute<QUIB_FB_BooleanAttr>(file, trueBoolean)->value());
}

TEST(ProgramFileTest, ArrayDataIsEightAlignedInTheFile) {
  ProgramFileBuilder builder;
  std::vector<std::uint32_t> arrays;
  // Strings of odd lengths in between move the write position around.
  for (std::size_t size : {1u, 3u, 8u, 13u, 16u, 0u}) {
    builder.addStringAttr(std::string(size % 5 + 1, 's'));
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i)
      data[i] = static_cast<std::uint8_t>(i + 1);
    arrays.push_back(builder.addArrayAttr(data));
  }
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));
  for (std::uint32_t index : arrays) {
    const auto *data = attribute<QUIB_FB_ArrayAttr>(file, index)->data();
    ASSERT_NE(data, nullptr) << "always written, even when empty";
    if (data->size() == 0)
      continue;
    std::size_t fileOffset = data->data() - file.bytes.data();
    EXPECT_EQ(fileOffset % 8, 0u) << "array of " << data->size() << " bytes";
    EXPECT_EQ(data->Get(data->size() - 1), data->size());
  }
}

// ---------------------------------------------------------------------------
// Types

TEST(ProgramFileTest, TypeRecordsOfEveryKind) {
  using C = QUIB_FB_Attribute;
  const C type = C::QUIB_FB_TypeAttr, integer = C::QUIB_FB_IntegerAttr,
          array = C::QUIB_FB_ArrayAttr, string = C::QUIB_FB_StringAttr;
  const std::vector<C> ndArray = {type, array, array, array, array, string, array};

  ProgramFileBuilder builder;
  std::uint32_t f32 = builder.addScalarType(TarselNumerics::ScalarType::float32);
  NDArraySpec spec{.elementType = f32, .shape = {-1, 4}};
  std::vector<C> sparse = {type, array};
  sparse.insert(sparse.end(), ndArray.begin(), ndArray.end());
  sparse.insert(sparse.end(), ndArray.begin(), ndArray.end());

  struct Row {
    std::uint32_t index;
    const char *name;
    std::vector<C> parameters;
  };
  const Row rows[] = {
      {f32, "Scalar", {integer}},
      {builder.addNDArrayType(spec), "NDArray", ndArray},
      {builder.addAsyncTensorType(spec), "AsyncTensor", ndArray},
      {builder.addImageType({.height = 480, .width = 640, .fourCC = 0x42475241}), "Image",
       {integer, integer, integer, string, array}},
      {builder.addSparseWithBitmaskType(f32, {8, 8}, spec, spec), "SparseWithBitmask", sparse},
      {builder.addContextType({f32, f32}), "Context", {type, type}},
      {builder.addComputeStreamType(), "ComputeStream", {}},
      {builder.addTypeOfTypes("Meta", {f32}), "Meta", {type}},
      {builder.addTypeOfTypes("Task", {f32, f32, f32}), "Task", {type, type, type}},
      {builder.addTypeOfTypes("TaskResult", {f32}), "TaskResult", {type}},
  };
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));

  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const QUIB_FB_Type *record = symbolTable(file).types()->Get(row.index);
    EXPECT_EQ(record->name()->str(), row.name);
    EXPECT_EQ(record->nameHash(), TarselSchemas::typeNameHash(row.name));
    ASSERT_EQ(attributeCode(file, record->attributes()), C::QUIB_FB_CompositeAttr);
    std::vector<std::uint32_t> parameters =
        toVector(attribute<QUIB_FB_CompositeAttr>(file, record->attributes())->elements());
    std::vector<C> codes;
    for (std::uint32_t p : parameters) {
      EXPECT_LT(p, record->attributes()) << "parameters precede their list";
      codes.push_back(attributeCode(file, p));
    }
    EXPECT_EQ(codes, row.parameters);
  }
}

TEST(ProgramFileTest, NDArrayParametersReadBack) {
  ProgramFileBuilder builder;
  std::uint32_t f32 = builder.addScalarType(TarselNumerics::ScalarType::float32);
  std::uint32_t tensor = builder.addNDArrayType({.elementType = f32, .shape = {-1, 4}});
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));

  auto parameters = toVector(attribute<QUIB_FB_CompositeAttr>(
                                 file, symbolTable(file).types()->Get(tensor)->attributes())
                                 ->elements());
  ASSERT_EQ(parameters.size(), 7u);
  auto arrayOf = [&]<typename T>(std::uint32_t index, T) {
    const auto *data = attribute<QUIB_FB_ArrayAttr>(file, index)->data();
    std::vector<T> values(data->size() / sizeof(T));
    if (!values.empty())
      std::memcpy(values.data(), data->data(), data->size());
    return values;
  };
  std::uint32_t element = attribute<QUIB_FB_TypeAttr>(file, parameters[0])->type();
  EXPECT_EQ(element, f32);
  const QUIB_FB_Type *scalar = symbolTable(file).types()->Get(element);
  std::uint32_t code =
      attribute<QUIB_FB_CompositeAttr>(file, scalar->attributes())->elements()->Get(0);
  EXPECT_EQ(attribute<QUIB_FB_IntegerAttr>(file, code)->value(), 0x45);
  EXPECT_EQ(arrayOf(parameters[1], std::int32_t{}), (std::vector<std::int32_t>{-1, 4}));
  EXPECT_EQ(arrayOf(parameters[2], std::int32_t{}), (std::vector<std::int32_t>{0, 1}));
  EXPECT_TRUE(arrayOf(parameters[3], std::int32_t{}).empty());
  EXPECT_TRUE(arrayOf(parameters[4], std::int32_t{}).empty());
  EXPECT_EQ(attribute<QUIB_FB_StringAttr>(file, parameters[5])->value()->str(), "");
  EXPECT_EQ(arrayOf(parameters[6], std::int64_t{}), (std::vector<std::int64_t>{-1, 4}));
}

// ---------------------------------------------------------------------------
// Symbols, functions, regions, operations

TEST(ProgramFileTest, SymbolsReadBack) {
  ProgramFileBuilder builder;
  std::uint32_t f32 = builder.addScalarType(TarselNumerics::ScalarType::float32);
  std::uint32_t stream = builder.addComputeStreamType();
  std::uint32_t flag = builder.addBooleanAttr();
  std::uint32_t attrs = builder.addDictionaryAttr({{"fast", flag}});
  std::uint32_t function = builder.addSymbol({.name = "main", .inputTypes = {f32},
                                              .resultTypes = {f32},
                                              .outputIntents = {OutputIntent::return_}});
  std::uint32_t kernel = builder.addSymbol({.kind = SymbolKind::kernel,
                                            .name = "_MVadd",
                                            .inputTypes = {f32, stream, f32},
                                            .resultTypes = {f32, f32},
                                            .outputIntents = {OutputIntent::out,
                                                              OutputIntent::metadata},
                                            .attributes = attrs});
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));

  const auto *symbols = symbolTable(file).symbols();
  ASSERT_EQ(symbols->size(), 2u);
  const QUIB_FB_Symbol *main = symbols->Get(function);
  EXPECT_EQ(main->kind(), SymbolKind::function);
  EXPECT_EQ(main->name()->str(), "main");
  EXPECT_EQ(toVector(main->inputTypes()), std::vector<std::uint32_t>{f32});
  EXPECT_EQ(toVector(main->resultTypes()), std::vector<std::uint32_t>{f32});
  ASSERT_EQ(main->outputIntents()->size(), 1u);
  EXPECT_EQ(main->outputIntents()->Get(0), OutputIntent::return_);
  EXPECT_EQ(attributeCode(file, main->attributes()), QUIB_FB_Attribute::QUIB_FB_DictionaryAttr);
  EXPECT_EQ(attribute<QUIB_FB_DictionaryAttr>(file, main->attributes())->entries()->size(), 0u);

  const QUIB_FB_Symbol *add = symbols->Get(kernel);
  EXPECT_EQ(add->kind(), SymbolKind::kernel);
  EXPECT_EQ(add->name()->str(), "_MVadd");
  EXPECT_EQ(toVector(add->inputTypes()), (std::vector<std::uint32_t>{f32, stream, f32}));
  EXPECT_EQ(toVector(add->resultTypes()), (std::vector<std::uint32_t>{f32, f32}));
  EXPECT_EQ(add->outputIntents()->Get(0), OutputIntent::out);
  EXPECT_EQ(add->outputIntents()->Get(1), OutputIntent::metadata);
  EXPECT_EQ(add->attributes(), attrs);
}

// Reads an operation back into the form the builder took, so that a
// round trip compares every field.
OperationSpec decode(const QUIB_FB_Operation &op) {
  OperationSpec spec;
  spec.opcode = op.op_type();
  switch (op.op_type()) {
  case QUIB_FB_Opcode::jump: spec.operand = op.op_as_jump()->destination(); break;
  case QUIB_FB_Opcode::branch: spec.operand = op.op_as_branch()->destination(); break;
  case QUIB_FB_Opcode::invokeregion: spec.operand = op.op_as_invokeregion()->region(); break;
  case QUIB_FB_Opcode::move: EXPECT_NE(op.op_as_move(), nullptr); break;
  case QUIB_FB_Opcode::loadimm: spec.value = op.op_as_loadimm()->value(); break;
  case QUIB_FB_Opcode::loadds:
    spec.segment = op.op_as_loadds()->segment();
    spec.value = op.op_as_loadds()->offset();
    break;
  case QUIB_FB_Opcode::call:
    spec.operand = op.op_as_call()->symbol();
    spec.isDispatch = op.op_as_call()->isDispatch();
    break;
  case QUIB_FB_Opcode::asyncinvokeregion:
    spec.operand = op.op_as_asyncinvokeregion()->region();
    break;
  case QUIB_FB_Opcode::getcontext: spec.operand = op.op_as_getcontext()->slot(); break;
  case QUIB_FB_Opcode::setcontext: spec.operand = op.op_as_setcontext()->slot(); break;
  default: spec.omitPayload = op.op() == nullptr; break;
  }
  spec.inputs = toVector(op.inputs());
  spec.outputs = toVector(op.outputs());
  spec.reservedRegisters = toVector(op.reservedRegisters());
  spec.location = op.location();
  spec.opId = op.opId();
  return spec;
}

void expectSameOperation(const OperationSpec &actual, const OperationSpec &expected) {
  EXPECT_EQ(actual.opcode, expected.opcode);
  EXPECT_EQ(actual.operand, expected.operand);
  EXPECT_EQ(actual.value, expected.value);
  EXPECT_EQ(actual.segment, expected.segment);
  EXPECT_EQ(actual.isDispatch, expected.isDispatch);
  EXPECT_EQ(actual.inputs, expected.inputs);
  EXPECT_EQ(actual.outputs, expected.outputs);
  EXPECT_EQ(actual.reservedRegisters, expected.reservedRegisters);
  EXPECT_EQ(actual.location, expected.location);
  EXPECT_EQ(actual.opId, expected.opId);
}

TEST(ProgramFileTest, EveryOpcodeReadsBack) {
  ProgramFileBuilder builder;
  std::uint32_t callee = builder.addSymbol({.kind = SymbolKind::kernel, .name = "_MVf"});
  std::uint32_t self = builder.addSymbol({.name = "main"});
  std::uint32_t location = builder.addFileLineColLocation("model.py", 12, 5);
  builder.addDataSegment(std::vector<std::uint8_t>(16, 0xAB));

  const std::vector<OperationSpec> first = {
      OperationSpec::loadImm(0x400921FB54442D18ull, 0).at(location).withOpId(17),
      OperationSpec::loadDS(0, 8, 1),
      OperationSpec::move(1, 2),
      OperationSpec::call(callee, {0, 1}, {3}, /*isDispatch=*/true).withOpId(-1),
      OperationSpec::getContext(0xFFFFFFFFu, 4, 5),
      OperationSpec::setContext(2, 5, 4),
      OperationSpec::branch(8, 3),
      OperationSpec::invokeRegion(1),
      OperationSpec::asyncInvokeRegion(1),
      OperationSpec::jump(10),
  };
  const std::vector<OperationSpec> second = {OperationSpec::move(6, 0)};
  std::uint32_t index = builder.addFunction(
      {.symbol = self, .regions = {{.operations = first, .opId = 3}, {.operations = second}},
       .opId = -1});
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));

  const QUIB_FB_Program *program = programRoot(file);
  ASSERT_EQ(program->functions()->size(), 1u);
  EXPECT_EQ(toVector(program->definedFunctions()), std::vector<std::uint32_t>{index});
  const QUIB_FB_Function *function = program->functions()->Get(index);
  EXPECT_EQ(function->symbol(), self);
  EXPECT_EQ(toVector(function->registerCounts()), std::vector<std::uint32_t>{7})
      << "one more than the highest register used";
  EXPECT_EQ(function->opId(), -1);
  ASSERT_EQ(function->regions()->size(), 2u);
  EXPECT_EQ(function->regions()->Get(0)->opId(), 3);
  EXPECT_EQ(function->regions()->Get(1)->opId(), 0);

  const std::vector<OperationSpec> *expected[] = {&first, &second};
  for (std::uint32_t r = 0; r < 2; ++r) {
    const auto *operations = function->regions()->Get(r)->operations();
    ASSERT_EQ(operations->size(), expected[r]->size());
    for (std::uint32_t i = 0; i < operations->size(); ++i) {
      SCOPED_TRACE(testing::Message() << "region " << r << " op " << i);
      expectSameOperation(decode(*operations->Get(i)), (*expected[r])[i]);
    }
  }
  // reservedRegisters is written even though it is empty.
  const QUIB_FB_Operation *move = function->regions()->Get(1)->operations()->Get(0);
  ASSERT_NE(move->reservedRegisters(), nullptr);
  EXPECT_EQ(move->reservedRegisters()->size(), 0u);
}

TEST(ProgramFileTest, ZeroPayloadFieldsAreAbsent) {
  ProgramFileBuilder builder;
  builder.addFunction({.regions = {{.operations = {OperationSpec::jump(0),
                                                   OperationSpec::loadDS(0, 0, 0)}}}});
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));
  const auto *ops = programRoot(file)->functions()->Get(0)->regions()->Get(0)->operations();
  // The payload tables exist, but their fields equal the defaults.
  for (std::uint32_t i = 0; i < 2; ++i) {
    const auto *table = reinterpret_cast<const std::uint8_t *>(ops->Get(i)->op());
    ASSERT_NE(table, nullptr);
    std::size_t offset = table - file.bytes.data();
    EXPECT_EQ(file.fieldOffset(offset, 0), 0u) << "op " << i;
    EXPECT_EQ(file.fieldOffset(offset, 1), 0u) << "op " << i;
  }
  EXPECT_EQ(ops->Get(0)->op_as_jump()->destination(), 0u);
  EXPECT_EQ(ops->Get(1)->op_as_loadds()->segment(), 0);
  EXPECT_EQ(ops->Get(1)->op_as_loadds()->offset(), 0u);
}

TEST(ProgramFileTest, FunctionsAndGroups) {
  ProgramFileBuilder builder;
  std::uint32_t a = builder.addSymbol({.name = "predict"});
  std::uint32_t b = builder.addSymbol({.name = "$predict"});
  std::uint32_t c = builder.addSymbol({.name = "helper"});
  builder.addFunction({.symbol = a, .regions = {{}}, .publicName = "predict"});
  builder.addFunction({.symbol = c, .regions = {{}}});
  builder.addFunction({.symbol = b, .regions = {{}}, .publicName = "predict"});
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));

  const QUIB_FB_Program *program = programRoot(file);
  EXPECT_EQ(toVector(program->definedFunctions()), (std::vector<std::uint32_t>{0, 1, 2}));
  ASSERT_NE(program->functionGroups(), nullptr);
  ASSERT_EQ(program->functionGroups()->size(), 1u);
  const QUIB_FB_FunctionGroup *group = program->functionGroups()->Get(0);
  EXPECT_EQ(group->name()->str(), "predict");
  EXPECT_EQ(toVector(group->functions()), (std::vector<std::uint32_t>{0, 2}));
  // A function without registers has an empty register-count list.
  EXPECT_EQ(program->functions()->Get(1)->registerCounts()->size(), 0u);
  EXPECT_EQ(program->functions()->Get(1)->symbol(), c);
}

TEST(ProgramFileTest, LocationsSourceFilesAndModuleFields) {
  ProgramFileBuilder builder;
  std::uint32_t file0 = builder.addSourceFile("a.py");
  std::uint32_t file1 = builder.addSourceFile("b.py");
  builder.addSourcePosition(file1, 10, 2);
  builder.addSourcePosition(file0, 1, 1);
  std::uint32_t opIdLoc = builder.addOpIdLocation(17);
  std::uint32_t fileLoc = builder.addFileLineColLocation("m.py", 3, 4);
  std::uint32_t named = builder.addNameLocation("conv", fileLoc);
  std::uint32_t fused = builder.addFusedLocation({named, fileLoc});
  std::uint32_t callSite = builder.addCallSiteLocation(fileLoc, opIdLoc);
  std::uint32_t moduleAttrs = builder.addDictionaryAttr({{"loc", fused}, {"cs", callSite}});
  builder.setModuleAttributes(moduleAttrs);
  builder.setModuleOpId(5);
  BuiltFile file = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(file));

  const QUIB_FB_Program *program = programRoot(file);
  ASSERT_NE(program->sourceFiles(), nullptr);
  EXPECT_EQ(program->sourceFiles()->Get(1)->name()->str(), "b.py");
  ASSERT_EQ(program->sourcePositions()->size(), 2u);
  EXPECT_EQ(program->sourcePositions()->Get(0)->file(), file1);
  EXPECT_EQ(program->sourcePositions()->Get(0)->line(), 10u);
  EXPECT_EQ(program->sourcePositions()->Get(0)->column(), 2u);
  EXPECT_EQ(program->moduleAttributes(), moduleAttrs);
  EXPECT_EQ(program->opId(), 5);

  // Keys of each location dictionary, in stored (ascending) order.
  auto keys = [&](std::uint32_t index) {
    std::vector<std::string> names;
    for (const auto *entry : *attribute<QUIB_FB_DictionaryAttr>(file, index)->entries())
      names.push_back(entry->name()->str());
    return names;
  };
  using Keys = std::vector<std::string>;
  EXPECT_EQ(keys(opIdLoc), Keys{"op_id"});
  EXPECT_EQ(keys(fileLoc), (Keys{"column", "filename", "line", "location_type"}));
  EXPECT_EQ(keys(named), (Keys{"location_type", "name", "named_child_loc"}));
  EXPECT_EQ(keys(fused), (Keys{"location_type", "sub_locations"}));
  EXPECT_EQ(keys(callSite), (Keys{"callee", "caller", "location_type"}));
}

// ---------------------------------------------------------------------------
// Malformed files

TEST(ProgramFileTest, MalformedFilesStillExpressible) {
  {
    ProgramFileBuilder builder;
    builder.omitSymbolTable();
    BuiltFile file = builder.build();
    EXPECT_TRUE(verifyProgramFlatBuffer(file)) << "a missing table is not a verifier error";
    EXPECT_EQ(programRoot(file)->symbolTable(), nullptr);
  }
  {
    // Unknown opcodes and missing payloads pass the verifier; readers must
    // reject or ignore them themselves.
    ProgramFileBuilder builder;
    OperationSpec jumpWithoutPayload = OperationSpec::jump(1);
    jumpWithoutPayload.omitPayload = true;
    builder.addFunction(
        {.regions = {{.operations = {OperationSpec::rawOpcode(11), jumpWithoutPayload}}}});
    BuiltFile file = builder.build();
    ASSERT_TRUE(verifyProgramFlatBuffer(file));
    const auto *ops = programRoot(file)->functions()->Get(0)->regions()->Get(0)->operations();
    EXPECT_EQ(static_cast<int>(ops->Get(0)->op_type()), 11);
    EXPECT_EQ(ops->Get(0)->op(), nullptr);
    EXPECT_EQ(ops->Get(1)->op_type(), QUIB_FB_Opcode::jump);
    EXPECT_EQ(ops->Get(1)->op_as_jump(), nullptr);
  }
}

TEST(ProgramFileTest, VerifierRejectsDamagedFlatBuffers) {
  ProgramFileBuilder builder;
  builder.addSymbol({.name = "main", .inputTypes = {0}});
  builder.addFunction({.regions = {{.operations = {OperationSpec::move(0, 1)}}}});
  const BuiltFile intact = builder.build();
  ASSERT_TRUE(verifyProgramFlatBuffer(intact));

  struct Damage {
    const char *what;
    void (*apply)(BuiltFile &);
  };
  const Damage damages[] = {
      {"root offset past the end",
       [](BuiltFile &f) { f.patch<std::uint32_t>(64, 0x7FFFFFF0u); }},
      {"truncated FlatBuffer",
       [](BuiltFile &f) { f.bytes.resize(64 + f.flatBufferSize / 2); }},
      {"symbol table offset past the end",
       [](BuiltFile &f) {
         f.patch<std::uint32_t>(f.fieldOffset(f.rootTableOffset(), 1), 0x10000000u);
       }},
      {"vector length past the end",
       [](BuiltFile &f) {
         std::size_t functions = f.followOffset(f.fieldOffset(f.rootTableOffset(), 2));
         f.patch<std::uint32_t>(functions, 0x00FFFFFFu);
       }},
  };
  for (const Damage &damage : damages) {
    BuiltFile file = intact;
    damage.apply(file);
    EXPECT_FALSE(verifyProgramFlatBuffer(file)) << damage.what;
  }
}

TEST(ProgramFileTest, WritesToATemporaryDirectory) {
  ProgramFileBuilder builder;
  builder.addDataSegment(std::vector<std::uint8_t>{1, 2, 3, 4});
  BuiltFile file = builder.build();
  std::string directory;
  {
    TemporaryDirectory temporary;
    directory = temporary.path();
    std::string path = temporary.write("model.zulk", file);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> read((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    EXPECT_EQ(read, file.bytes);
  }
  EXPECT_FALSE(llvm::sys::fs::exists(directory)) << "removed with its contents";
}

TEST(ProgramFileTest, BuilderIsSingleUse) {
  ProgramFileBuilder builder;
  builder.build();
  EXPECT_THROW(builder.addIntegerAttr(1), std::logic_error);
  EXPECT_THROW(builder.build(), std::logic_error);
}

} // namespace
