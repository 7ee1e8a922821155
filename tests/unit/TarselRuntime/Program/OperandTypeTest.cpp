#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/TarselError.h"
#include "TarselRuntime/Program/ZulkProgram.h"
#include "schemas/TypeNameHash.h"
#include "tests/support/ProgramFileBuilder.h"
#include "tests/unit/TarselRuntime/ProgramFromBuiltFile.h"
#include "tests/unit/TarselRuntime/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using TarselRuntime::CustomType;
using TarselRuntime::ImageBacking;
using TarselRuntime::ImageDescriptor;
using TarselRuntime::NDArrayDescriptor;
using TarselRuntime::NDArrayRawView;
using TarselRuntime::OperandType;
using TarselRuntime::OperandTypeDecoder;
using TarselRuntime::ProgramFileError;
using TarselRuntime::ScalarType;
using TarselRuntime::SharedMaskedTensorRequirements;
using TarselRuntime::TarselError;
using TarselRuntime::Zulk::Program;
using TarselSchemas::typeNameHash;
using TarselTestSupport::BuiltFile;
using TarselTestSupport::NDArraySpec;
using TarselTestSupport::ProgramFileBuilder;
using TarselRuntimeTests::malformedText;
using TarselRuntimeTests::programFromBuiltFile;

namespace {

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

/// The seven array parameters, each of which a test may replace.
std::vector<uint32_t> arrayParameters(ProgramFileBuilder &b, uint32_t elementType,
                                      std::vector<int64_t> shape) {
  std::vector<int32_t> shape32(shape.begin(), shape.end());
  return {b.addTypeAttr(elementType),
          b.addArrayAttrOf(std::span<const int32_t>(shape32)),
          b.addArrayAttrOf<int32_t>({}),
          b.addArrayAttrOf<int32_t>({}),
          b.addArrayAttrOf<int32_t>({}),
          b.addStringAttr(""),
          b.addArrayAttrOf(std::span<const int64_t>(shape))};
}

// --- Every kind -------------------------------------------------------------------

TEST(OperandTypeTest, EveryKindDecodesToItsOperandType) {
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(ScalarType::float32);
  const uint32_t u1 = b.addScalarType(ScalarType::uint1);
  const uint32_t nd = b.addNDArrayType({.elementType = f32,
                                        .shape = {2, -1, 8},
                                        .ordering = std::vector<int32_t>{2, 0, 1},
                                        .alignments = {1, 1, 1, 16},
                                        .interleave = {1, 1, 4},
                                        .memorySpace = "Heap"});
  const uint32_t async = b.addAsyncTensorType({.elementType = u1, .shape = {3}});
  const uint32_t meta = b.addTypeOfTypes("Meta", {nd});
  const uint32_t future = b.addTypeOfTypes("Future", {f32});
  const uint32_t taskResult = b.addTypeOfTypes("TaskResult", {async});
  const uint32_t context = b.addContextType({f32, nd, meta});
  const uint32_t stream = b.addComputeStreamType();
  const uint32_t image = b.addImageType({.height = 4,
                                         .width = 6,
                                         .fourCC = 32,
                                         .backing = "ZQPixelBuffer",
                                         .rowAlignmentsPerPlane = {64}});
  const uint32_t sparse = b.addSparseWithBitmaskType(
      f32, {4, 4}, {.elementType = f32, .shape = {5}}, {.elementType = u1, .shape = {4, 4}});
  const uint32_t task = b.addTypeOfTypes("Task", {f32});
  Program program = programFromBuiltFile(b.build());

  const NDArrayDescriptor ndDescriptor(ScalarType::float32, {2, -1, 8}, {1, 1, 1, 16}, {1, 1, 4},
                                       {2, 0, 1});
  const NDArrayDescriptor asyncDescriptor(ScalarType::uint1, {3});
  const OperandType scalarType = OperandType::scalar(ScalarType::float32);
  const OperandType ndType = OperandType::ndArray(ndDescriptor);
  const OperandType metaType = OperandType::meta(ndType);
  const std::pair<uint32_t, OperandType> expected[] = {
      {f32, scalarType},
      {u1, OperandType::scalar(ScalarType::uint1)},
      {nd, ndType},
      {async, OperandType::asyncTensor(asyncDescriptor)},
      {meta, metaType},
      {future, OperandType::future(scalarType)},
      {taskResult, OperandType::taskResult(OperandType::asyncTensor(asyncDescriptor))},
      {context, OperandType::context({scalarType, ndType, metaType})},
      {stream, OperandType::computeStream()},
      {image, OperandType::image(ImageDescriptor(4, 6, 32, ImageBacking::zqPixelBuffer, {64}))},
      {sparse, OperandType::sharedMaskedTensor(
                   SharedMaskedTensorRequirements(NDArrayDescriptor(ScalarType::float32, {5}),
                                                  NDArrayDescriptor(ScalarType::uint1, {4, 4})))},
      {task, OperandType::custom(CustomType{"Task", program.type(task).attributes()})},
  };
  for (const auto &[index, type] : expected) {
    SCOPED_TRACE("type entry " + std::to_string(index));
    OperandType decoded = OperandType::decode(program, index);
    EXPECT_EQ(decoded.kind(), type.kind()) << OperandType::kindName(decoded.kind());
    EXPECT_EQ(decoded, type);
  }

  // Payloads through their accessors.
  std::vector<OperandType> all = TarselRuntime::decodeAllTypes(program);
  ASSERT_EQ(all.size(), program.typeCount());
  ASSERT_NE(all[nd].ndArrayDescriptor(), nullptr);
  EXPECT_EQ(all[nd].ndArrayDescriptor()->ordering(), (std::vector<int64_t>{2, 0, 1}));
  EXPECT_EQ(all[nd].asyncTensorDescriptor(), nullptr);
  EXPECT_EQ(all[async].asyncTensorDescriptor()->scalarType(), ScalarType::uint1);
  EXPECT_EQ(*all[meta].nestedType(), ndType);
  EXPECT_EQ(*all[future].nestedType(), scalarType);
  ASSERT_NE(all[context].contextTypes(), nullptr);
  EXPECT_EQ(all[context].contextTypes()->size(), 3u);
  EXPECT_EQ(all[task].customType()->id, "Task");
  EXPECT_EQ(all[task].customType()->attributes, program.type(task).attributes());
  EXPECT_EQ(all[image].imageDescriptor()->backing(), ImageBacking::zqPixelBuffer);
  EXPECT_EQ(all[f32].scalarType(), ScalarType::float32);
  EXPECT_EQ(all[nd].scalarType(), std::nullopt);
}

TEST(OperandTypeTest, SparseWithBitmaskPutsTheBitmaskFirst) {
  ProgramFileBuilder b;
  const uint32_t i8 = b.addScalarType(ScalarType::int8);
  const uint32_t u1 = b.addScalarType(ScalarType::uint1);
  const uint32_t sparse = b.addSparseWithBitmaskType(i8, {2, 8}, {.elementType = i8, .shape = {-1}},
                                                     {.elementType = u1, .shape = {2, 8}});
  Program program = programFromBuiltFile(b.build());
  OperandType decoded = OperandType::decode(program, sparse);
  ASSERT_NE(decoded.sharedMaskedTensorRequirements(), nullptr);
  const SharedMaskedTensorRequirements &r = *decoded.sharedMaskedTensorRequirements();
  EXPECT_EQ(r.bitmaskRequirements, NDArrayDescriptor(ScalarType::uint1, {2, 8}));
  EXPECT_EQ(r.valueRequirements, NDArrayDescriptor(ScalarType::int8, {-1}));
}

TEST(OperandTypeTest, EveryScalarTagDecodes) {
  ProgramFileBuilder b;
  std::vector<uint32_t> types;
  for (ScalarType t : TarselNumerics::allScalarTypes)
    types.push_back(b.addScalarType(t));
  const uint32_t tag42 = b.addScalarTypeTag(0x42);
  const uint32_t tag40 = b.addScalarTypeTag(0x40);
  Program program = programFromBuiltFile(b.build());
  for (std::size_t i = 0; i < types.size(); ++i)
    EXPECT_EQ(OperandType::decode(program, types[i]).scalarType(),
              TarselNumerics::allScalarTypes[i])
        << TarselNumerics::name(TarselNumerics::allScalarTypes[i]);
  EXPECT_EQ(OperandType::decode(program, tag42).scalarType(), ScalarType::float8e5m2);
  EXPECT_EQ(OperandType::decode(program, tag40).scalarType(), ScalarType::float4e2m1fn);
}

TEST(OperandTypeTest, ScalarTagsOutsideTheTableAreRefused) {
  const std::pair<int64_t, std::string> cases[] = {
      {0xFFFF, "Unsupported scalar type."},
      {0x1C, "Malformed Scalar type (type entry 0): parameter 0 (scalar tag) 0x1C is not a known "
             "scalar type."},
      {0x00, "(scalar tag) 0x0 is not a known scalar type."},
      {0x2C, "(scalar tag) 0x2C is not a known scalar type."},
      {0x47, "(scalar tag) 0x47 is not a known scalar type."},
      // A tag is 16 bits; wider values are not cut down to one.
      {0x10045, "(scalar tag) 65605 is outside the 16-bit range."},
      {-1, "(scalar tag) -1 is outside the 16-bit range."},
  };
  for (const auto &[tag, message] : cases) {
    SCOPED_TRACE(tag);
    ProgramFileBuilder b;
    const uint32_t type = b.addType("Scalar", {b.addIntegerAttr(tag)});
    Program program = programFromBuiltFile(b.build());
    std::string refusal = malformedText([&] { OperandType::decode(program, type); });
    if (tag == 0xFFFF)
      EXPECT_EQ(refusal, message);
    else
      EXPECT_TRUE(contains(refusal, message)) << refusal;
  }
}

TEST(OperandTypeTest, ScalarParameterListsMustHoldOneInteger) {
  using Parameters = std::function<std::vector<uint32_t>(ProgramFileBuilder &)>;
  const std::pair<Parameters, std::string> cases[] = {
      {[](ProgramFileBuilder &) { return std::vector<uint32_t>{}; },
       "Scalar type has more than 1 attribute"},
      {[](ProgramFileBuilder &b) {
         return std::vector<uint32_t>{b.addIntegerAttr(0x45), b.addIntegerAttr(0x45)};
       },
       "Scalar type has more than 1 attribute"},
      {[](ProgramFileBuilder &b) { return std::vector<uint32_t>{b.addStringAttr("f32")}; },
       "Malformed Scalar type (type entry 0): parameter 0 must be an integer attribute, found a "
       "string attribute."},
      {[](ProgramFileBuilder &b) { return std::vector<uint32_t>{b.addFloatAttr(69.0)}; },
       "Malformed Scalar type (type entry 0): parameter 0 must be an integer attribute, found a "
       "float attribute."},
  };
  for (const auto &[parameters, message] : cases) {
    ProgramFileBuilder b;
    const uint32_t type = b.addType("Scalar", parameters(b));
    Program program = programFromBuiltFile(b.build());
    EXPECT_EQ(malformedText([&] { OperandType::decode(program, type); }), message);
  }
}

// --- Arrays ----------------------------------------------------------------------

TEST(OperandTypeTest, ArraysNeedTheirSeventhParameter) {
  for (const char *kind : {"NDArray", "AsyncTensor"}) {
    ProgramFileBuilder b;
    const uint32_t f16 = b.addScalarType(ScalarType::float16);
    std::vector<uint32_t> parameters = arrayParameters(b, f16, {2, 3});
    const uint32_t seven = b.addType(kind, parameters);
    parameters.pop_back();
    const uint32_t six = b.addType(kind, parameters);
    Program program = programFromBuiltFile(b.build());
    OperandType decoded = OperandType::decode(program, seven);
    const NDArrayDescriptor *descriptor = decoded.kind() == OperandType::Kind::ndArray
                                              ? decoded.ndArrayDescriptor()
                                              : decoded.asyncTensorDescriptor();
    ASSERT_NE(descriptor, nullptr) << kind;
    EXPECT_EQ(*descriptor, NDArrayDescriptor(ScalarType::float16, {2, 3}));
    EXPECT_EQ(malformedText([&] { OperandType::decode(program, six); }),
              "64-bit shape field missing in serialized ndArray format, please re-compile the "
              "model");
  }
}

TEST(OperandTypeTest, AbsentOptionalArraysGiveTheDefaults) {
  ProgramFileBuilder b;
  const uint32_t i32 = b.addScalarType(ScalarType::int32);
  const uint32_t nd = b.addNDArrayType(
      {.elementType = i32, .shape = {4, 5, 6}, .ordering = std::vector<int32_t>{}});
  const uint32_t rank0 = b.addNDArrayType({.elementType = i32, .shape = {}});
  Program program = programFromBuiltFile(b.build());
  const OperandType decoded = OperandType::decode(program, nd);
  const NDArrayDescriptor *descriptor = decoded.ndArrayDescriptor();
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->ordering(), (std::vector<int64_t>{0, 1, 2}));
  EXPECT_TRUE(descriptor->alignments().empty());
  EXPECT_EQ(descriptor->interleave(), (std::vector<int64_t>{1, 1, 1}));
  EXPECT_EQ(OperandType::decode(program, rank0),
            OperandType::ndArray(NDArrayDescriptor(ScalarType::int32, {})));
}

TEST(OperandTypeTest, MalformedArrayParametersAreRefused) {
  // Each case replaces some of the seven parameters of an array of shape
  // [4, 6] whose element type is entry 0 (float32); entry 1 is an array type.
  using Builder = ProgramFileBuilder;
  using Params = std::vector<uint32_t>;
  using Edit = std::function<void(Builder &, Params &)>;
  auto int32s = [](ProgramFileBuilder &b, std::vector<int32_t> values) {
    return b.addArrayAttrOf(std::span<const int32_t>(values));
  };
  auto int64s = [](ProgramFileBuilder &b, std::vector<int64_t> values) {
    return b.addArrayAttrOf(std::span<const int64_t>(values));
  };
  const std::pair<Edit, std::string> cases[] = {
      {[&](Builder &b, Params &p) {
         p[4] = int32s(b, {0, 1});
       },
       "Interleave factor 0 of dimension 0 must be at least 1."},
      {[&](Builder &b, Params &p) {
         p[4] = int32s(b, {-2, 1});
       },
       "Interleave factor -2 of dimension 0 must be at least 1."},
      {[&](Builder &b, Params &p) {
         p[4] = int32s(b, {1, 4});
       },
       "Dimension 1 length 6 not divisible by interleave 4 is unsupported."},
      {[&](Builder &b, Params &p) {
         p[4] = int32s(b, {1, 1, 1});
       },
       "requires 2 interleave dimensions."},
      {[&](Builder &b, Params &p) {
         p[3] = int32s(b, {1, 0, 1});
       },
       "Alignment 0 at position 1 must be at least 1."},
      {[&](Builder &b, Params &p) {
         p[3] = int32s(b, {1, 1});
       },
       "requires 3 alignments."},
      {[&](Builder &b, Params &p) { p[2] = int32s(b, {0}); }, "requires 2 ordering dimensions."},
      {[&](Builder &b, Params &p) {
         p[6] = int64s(b, {4, -2});
       },
       "has invalid length -2."},
      {[&](Builder &b, Params &p) { p[0] = b.addTypeAttr(1); },
       "parameter 0 must refer to a Scalar type; type entry 1 is not one."},
      {[&](Builder &b, Params &p) { p[0] = b.addTypeAttr(77); },
       "parameter 0 refers to type entry 77, but the program has"},
      {[&](Builder &b, Params &p) { p[0] = b.addIntegerAttr(0x45); },
       "parameter 0 must be a type attribute, found an integer attribute."},
      {[&](Builder &b, Params &p) { p[3] = b.addStringAttr("16"); },
       "parameter 3 must be an array attribute of 32-bit integers, found a string attribute."},
      {[&](Builder &b, Params &p) { p[5] = b.addIntegerAttr(0); },
       "parameter 5 must be a string attribute, found an integer attribute."},
      {[&](Builder &b, Params &p) {
         p[6] = int32s(b, {4, 6, 1});
       },
       "parameter 6 holds 12 bytes, not a whole number of 64-bit integers."},
      {[&](Builder &b, Params &p) {
         p[4] = b.addArrayAttrOf<uint8_t>({1, 1, 1});
       },
       "parameter 4 holds 3 bytes, not a whole number of 32-bit integers."},
      {[&](Builder &b, Params &p) { p[2] = 9999; }, "attribute index 9999 is out of range"},
  };
  for (const auto &[edit, message] : cases) {
    SCOPED_TRACE(message);
    ProgramFileBuilder b;
    const uint32_t f32 = b.addScalarType(ScalarType::float32);
    b.addNDArrayType({.elementType = f32, .shape = {1}});
    std::vector<uint32_t> parameters = arrayParameters(b, f32, {4, 6});
    edit(b, parameters);
    const uint32_t type = b.addType("NDArray", parameters);
    Program program = programFromBuiltFile(b.build());
    const std::string refusal = malformedText([&] { OperandType::decode(program, type); });
    EXPECT_TRUE(contains(refusal, message)) << refusal;
  }
}

TEST(OperandTypeTest, StaticSizesBeyondTheAddressSpaceAreRefused) {
  // Sizes count packing and alignment padding; dynamic shapes are sized
  // when they are resolved, not here.
  struct Case {
    ScalarType scalarType;
    std::vector<int64_t> shape;
    std::vector<int32_t> alignments;
    std::string expected; // empty: accepted
  };
  const int64_t k40 = int64_t{1} << 40, k20 = int64_t{1} << 20, k48 = int64_t{1} << 48;
  const std::string beyond = ", more than the 281474976710656 bytes of the address space.";
  const std::string overflow = "is invalid: Array size computation overflows 64-bit integers.";
  const Case cases[] = {
      {ScalarType::float32, {k40, k20}, {},
       "needs 4611686018427387904 bytes for shape [1099511627776, 1048576]" + beyond},
      {ScalarType::float32, {k40 >> 10, k20}, {},
       "needs 4503599627370496 bytes for shape [1073741824, 1048576]" + beyond},
      {ScalarType::uint8, {k48}, {}, ""},
      {ScalarType::uint8, {k48 + 1}, {}, "needs 281474976710657 bytes for shape [281474976710657]" + beyond},
      {ScalarType::uint1, {8 * k48}, {}, ""},
      {ScalarType::uint1, {8 * k48 + 1}, {}, "needs 281474976710657 bytes"},
      {ScalarType::int8, {k20, k20}, {1, 1 << 30, 1}, "needs 1125899906842624 bytes"},
      {ScalarType::int8, {int64_t{1} << 62, 4}, {}, overflow},
      {ScalarType::float64, {int64_t{1} << 61}, {}, overflow},
      {ScalarType::float32, {-1, int64_t{1} << 62}, {}, ""},
      {ScalarType::float32, {0, k40}, {}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(TarselNumerics::name(c.scalarType)) + TarselRuntime::formatIntList(c.shape));
    // The same array description as an array, a later array and the values
    // of a masked tensor.
    for (int kind = 0; kind < 3; ++kind) {
      ProgramFileBuilder b;
      const uint32_t element = b.addScalarType(c.scalarType);
      const NDArraySpec spec{.elementType = element, .shape = c.shape, .alignments = c.alignments};
      const uint32_t type = kind == 0   ? b.addNDArrayType(spec)
                            : kind == 1 ? b.addAsyncTensorType(spec)
                                        : b.addSparseWithBitmaskType(element, c.shape, spec,
                                                                     {.elementType = element, .shape = {1}});
      Program program = programFromBuiltFile(b.build());
      if (c.expected.empty()) {
        EXPECT_NO_THROW(OperandType::decode(program, type)) << kind;
        continue;
      }
      const std::string refusal = malformedText([&] { OperandType::decode(program, type); });
      EXPECT_TRUE(contains(refusal, c.expected)) << kind << ": " << refusal;
      EXPECT_TRUE(contains(refusal, "the array of parameters " + std::to_string(kind == 2 ? 2 : 0)))
          << refusal;
    }
  }
}

/// File offset of the stored offset field that points at the `data` vector
/// of array attribute `attribute`.
std::size_t arrayDataField(const BuiltFile &file, uint32_t attribute) {
  const std::size_t symbolTable = file.followOffset(file.fieldOffset(file.rootTableOffset(), 1));
  const std::size_t tables = file.followOffset(file.fieldOffset(symbolTable, 2));
  const std::size_t table = file.followOffset(tables + 4 + 4 * std::size_t{attribute});
  return file.fieldOffset(table, 0);
}

TEST(OperandTypeTest, MisalignedIntegerArraysAreRefused) {
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(ScalarType::float32);
  std::vector<uint32_t> parameters = arrayParameters(b, f32, {2});
  // Shape data whose first four bytes, read as a vector length, give 8.
  parameters[6] = b.addArrayAttrOf<int64_t>({8, 0, 0});
  const uint32_t shapeAttribute = parameters[6];
  const uint32_t type = b.addType("NDArray", parameters);
  BuiltFile file = b.build();
  ASSERT_NO_THROW(OperandType::decode(programFromBuiltFile(file), type));

  // Move the vector four bytes on: it now holds 8 bytes that start 4 bytes
  // past an 8-byte boundary, which the FlatBuffers verifier accepts.
  const std::size_t field = arrayDataField(file, shapeAttribute);
  file.patch<uint32_t>(field, file.read<uint32_t>(field) + 4);
  Program program = programFromBuiltFile(file);
  EXPECT_TRUE(contains(malformedText([&] { OperandType::decode(program, type); }),
                       "parameter 6 holds 64-bit integers that are not aligned to 8 bytes."));
}

// --- Nested types ------------------------------------------------------------------

TEST(OperandTypeTest, NestedKindsNeedExactlyOneTypeParameter) {
  const std::pair<const char *, std::string> kinds[] = {
      {"Meta", "Expected metatype to have 1 subtype."},
      {"Future", "Expected future type to have 1 subtype."},
      {"TaskResult", "Expected task result type to have 1 subtype."},
  };
  for (const auto &[kind, message] : kinds) {
    SCOPED_TRACE(kind);
    ProgramFileBuilder b;
    const uint32_t f32 = b.addScalarType(ScalarType::float32);
    const uint32_t none = b.addTypeOfTypes(kind, {});
    const uint32_t two = b.addTypeOfTypes(kind, {f32, f32});
    const uint32_t integer = b.addType(kind, {b.addIntegerAttr(0)});
    const uint32_t dangling = b.addType(kind, {b.addTypeAttr(500)});
    Program program = programFromBuiltFile(b.build());
    EXPECT_EQ(malformedText([&] { OperandType::decode(program, none); }), message);
    EXPECT_EQ(malformedText([&] { OperandType::decode(program, two); }), message);
    EXPECT_EQ(malformedText([&] { OperandType::decode(program, integer); }),
              std::string("Malformed ") + kind +
                  " type (type entry 3): parameter 0 must be a "
                  "type attribute, found an integer attribute.");
    EXPECT_TRUE(contains(malformedText([&] { OperandType::decode(program, dangling); }),
                         "refers to type entry 500, but the program has 5 types."));
  }
}

TEST(OperandTypeTest, SelfReferentialTypesAreRefused) {
  ProgramFileBuilder b;
  // Entry 0 is a meta of itself; entries 1 and 2 refer to each other (2
  // through its second slot); entry 3 is a context without slots.
  const uint32_t self = b.addType("Meta", {b.addTypeAttr(0)});
  const uint32_t first = b.addType("Future", {b.addTypeAttr(2)});
  const uint32_t second = b.addType("Context", {b.addTypeAttr(0 + 4), b.addTypeAttr(1)});
  const uint32_t outer = b.addType("Context", {});
  const uint32_t f32 = b.addScalarType(ScalarType::float32);
  ASSERT_EQ(f32, 4u);
  Program program = programFromBuiltFile(b.build());
  EXPECT_EQ(malformedText([&] { OperandType::decode(program, self); }),
            "Type entry 0 refers to itself through its nested types.");
  EXPECT_EQ(malformedText([&] { OperandType::decode(program, first); }),
            "Type entry 1 refers to itself through its nested types.");
  EXPECT_EQ(malformedText([&] { OperandType::decode(program, second); }),
            "Type entry 2 refers to itself through its nested types.");
  EXPECT_EQ(OperandType::decode(program, outer), OperandType::context({}));
  EXPECT_EQ(malformedText([&] { TarselRuntime::decodeAllTypes(program); }),
            "Type entry 0 refers to itself through its nested types.");
}

/// Entry 0 is a scalar; entry k (k >= 1) is a meta of entry k - 1, so entry
/// k nests k + 1 levels.
ProgramFileBuilder metaChain(uint32_t length) {
  ProgramFileBuilder b;
  b.addScalarType(ScalarType::int64);
  for (uint32_t k = 1; k < length; ++k)
    b.addTypeOfTypes("Meta", {k - 1});
  return b;
}

TEST(OperandTypeTest, NestingIsBoundedWhateverTheDecodingOrder) {
  constexpr uint32_t limit = OperandTypeDecoder::maximumNestingDepth;
  ProgramFileBuilder b = metaChain(limit + 1);
  Program program = programFromBuiltFile(b.build());
  const std::string tooDeep = "Type entry " + std::to_string(limit) + " nests types more than " +
                              std::to_string(limit) + " levels deep.";

  // Entry limit - 1 nests exactly `limit` levels.
  OperandType deepest = OperandType::decode(program, limit - 1);
  const OperandType *inner = &deepest;
  std::size_t levels = 1;
  while (inner->nestedType()) {
    inner = inner->nestedType();
    ++levels;
  }
  EXPECT_EQ(levels, limit);
  EXPECT_EQ(inner->scalarType(), ScalarType::int64);

  // Refused alone and after everything below it was decoded and remembered.
  EXPECT_EQ(malformedText([&] { OperandType::decode(program, limit); }), tooDeep);
  EXPECT_EQ(malformedText([&] { TarselRuntime::decodeAllTypes(program); }), tooDeep);
  OperandTypeDecoder decoder(program);
  for (uint32_t k = 0; k < limit; ++k)
    decoder.decode(k);
  EXPECT_EQ(malformedText([&] { decoder.decode(limit); }), tooDeep);
}

TEST(OperandTypeTest, VeryLongChainsAreRefusedWithoutDeepRecursion) {
  ProgramFileBuilder b = metaChain(20000);
  Program program = programFromBuiltFile(b.build());
  EXPECT_TRUE(contains(malformedText([&] { OperandType::decode(program, 19999); }),
                       "Type entry 19999 nests types more than 64 levels deep."));
}

TEST(OperandTypeTest, SharedEntriesAreDecodedOnce) {
  // Entry k is a context holding entry k - 1 twice: 2^60 paths, 61 entries.
  ProgramFileBuilder b;
  b.addComputeStreamType();
  for (uint32_t k = 1; k <= 60; ++k)
    b.addContextType({k - 1, k - 1});
  Program program = programFromBuiltFile(b.build());
  std::vector<OperandType> all = TarselRuntime::decodeAllTypes(program);
  const std::vector<OperandType> *top = all[60].contextTypes();
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->size(), 2u);
  // Both slots share the one decoded entry 59.
  EXPECT_EQ((*top)[0].contextTypes(), (*top)[1].contextTypes());
  EXPECT_EQ((*top)[0].contextTypes(), all[59].contextTypes());
  EXPECT_EQ(all[60], OperandType::decode(program, 60));
}

// --- Other kinds --------------------------------------------------------------------

TEST(OperandTypeTest, KindsAreRecognisedByIdentifierNotByName) {
  ProgramFileBuilder b;
  const uint32_t f32 = b.addScalarType(ScalarType::float32);
  const uint32_t list = b.addCompositeAttr(arrayParameters(b, f32, {3}));
  const uint32_t renamed = b.addRawType("Tensor", typeNameHash("NDArray"), list);
  const uint32_t misnamed = b.addRawType("NDArray", typeNameHash("NDArray") + 1, list);
  const uint32_t unnamed = b.addRawType(std::nullopt, 12345, list);
  // Parameters of a compute stream are not read, not even their index.
  const uint32_t stream = b.addRawType("ComputeStream", typeNameHash("ComputeStream"), 9999);
  const uint32_t notAList = b.addRawType("Op", 42, b.addIntegerAttr(3));
  Program program = programFromBuiltFile(b.build());
  EXPECT_EQ(OperandType::decode(program, renamed),
            OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {3})));
  EXPECT_EQ(OperandType::decode(program, misnamed), OperandType::custom({"NDArray", list}));
  OperandType anonymous = OperandType::decode(program, unnamed);
  ASSERT_NE(anonymous.customType(), nullptr);
  EXPECT_EQ(anonymous.customType()->id, "");
  EXPECT_EQ(anonymous.customType()->attributes, list);
  EXPECT_EQ(OperandType::decode(program, stream), OperandType::computeStream());
  EXPECT_EQ(malformedText([&] { OperandType::decode(program, notAList); }),
            "Malformed custom type (type entry 5): its parameter list (attribute " +
                std::to_string(program.type(notAList).attributes()) +
                ") must be a composite attribute, found an integer attribute.");
  EXPECT_TRUE(contains(malformedText([&] { OperandType::decode(program, 6); }),
                       "type index 6 is out of range"));
}

TEST(OperandTypeTest, EqualityComparesCaseAndPayload) {
  const NDArrayDescriptor d23(ScalarType::float32, {2, 3});
  const OperandType f32 = OperandType::scalar(ScalarType::float32);
  const std::pair<OperandType, OperandType> equal[] = {
      {f32, OperandType::scalar(ScalarType::float32)},
      {OperandType::ndArray(d23),
       OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {2, 3}))},
      {OperandType::meta(OperandType::ndArray(d23)), OperandType::meta(OperandType::ndArray(d23))},
      {OperandType::context({f32, OperandType::computeStream()}),
       OperandType::context({f32, OperandType::computeStream()})},
      {OperandType::computeStream(), OperandType::computeStream()},
      // Custom types compare their ids only.
      {OperandType::custom({"Op", 3}), OperandType::custom({"Op", 9})},
  };
  for (const auto &[a, b] : equal) {
    EXPECT_EQ(a, b) << OperandType::kindName(a.kind());
    EXPECT_EQ(b, a) << OperandType::kindName(a.kind());
  }
  const std::pair<OperandType, OperandType> unequal[] = {
      {f32, OperandType::scalar(ScalarType::float16)},
      {OperandType::ndArray(d23), OperandType::asyncTensor(d23)},
      {OperandType::ndArray(d23),
       OperandType::ndArray(NDArrayDescriptor(ScalarType::float32, {3, 2}))},
      {OperandType::meta(f32), OperandType::future(f32)},
      {OperandType::future(f32), OperandType::future(OperandType::scalar(ScalarType::int8))},
      {OperandType::taskResult(f32), OperandType::meta(f32)},
      {OperandType::context({f32}), OperandType::context({f32, f32})},
      {OperandType::context({f32}), OperandType::context({OperandType::computeStream()})},
      {OperandType::custom({"Op", 3}), OperandType::custom({"Other", 3})},
      {OperandType::image(ImageDescriptor(2, 2, 32)),
       OperandType::image(ImageDescriptor(2, 2, 32, ImageBacking::glyTexture, {}))},
      {OperandType::sharedMaskedTensor(SharedMaskedTensorRequirements(d23, d23)),
       OperandType::sharedMaskedTensor(
           SharedMaskedTensorRequirements(d23, NDArrayDescriptor(ScalarType::uint1, {2, 3})))},
      {OperandType::computeStream(), OperandType::context({})},
  };
  for (const auto &[a, b] : unequal) {
    EXPECT_NE(a, b) << OperandType::kindName(a.kind()) << " / " << OperandType::kindName(b.kind());
    EXPECT_NE(b, a) << OperandType::kindName(a.kind()) << " / " << OperandType::kindName(b.kind());
  }
}

// --- Branch conditions -----------------------------------------------------------------

TEST(OperandTypeTest, BranchConditionIsTheFirstBoolElement) {
  const std::vector<int64_t> one = {1};
  const std::vector<int64_t> twoByTwo = {2, 2};
  const std::byte trueByte{1}, falseByte{0};
  const std::byte trueFirst[] = {trueByte, falseByte, falseByte, falseByte};
  const std::byte falseFirst[] = {falseByte, trueByte, trueByte, trueByte};
  EXPECT_TRUE(TarselRuntime::branchCondition(
      NDArrayRawView(std::span<const std::byte>(&trueByte, 1), 0, ScalarType::bool_, one)));
  EXPECT_FALSE(TarselRuntime::branchCondition(
      NDArrayRawView(std::span<const std::byte>(&falseByte, 1), 0, ScalarType::bool_, one)));
  EXPECT_TRUE(TarselRuntime::branchCondition(
      NDArrayRawView(std::span<const std::byte>(trueFirst), 0, ScalarType::bool_, twoByTwo)));
  EXPECT_FALSE(TarselRuntime::branchCondition(
      NDArrayRawView(std::span<const std::byte>(falseFirst), 0, ScalarType::bool_, twoByTwo)));
  // The element at index zero, not the first byte of the storage.
  EXPECT_TRUE(TarselRuntime::branchCondition(
      NDArrayRawView(std::span<const std::byte>(falseFirst), 1, ScalarType::bool_, one)));
}

TEST(OperandTypeTest, BranchConditionsMustBeNonEmptyBoolArrays) {
  const std::byte storage[1] = {std::byte{1}};
  const std::vector<int64_t> empty = {0};
  const std::vector<int64_t> one = {1};
  try {
    TarselRuntime::branchCondition(
        NDArrayRawView(std::span<const std::byte>(storage), 0, ScalarType::bool_, empty));
    ADD_FAILURE() << "empty condition accepted";
  } catch (const TarselError &error) {
    EXPECT_EQ(error.message(), "Branch condition NDArray must have at least one element");
  }
  try {
    TarselRuntime::branchCondition(
        NDArrayRawView(std::span<const std::byte>(storage), 0, ScalarType::int8, one));
    ADD_FAILURE() << "int8 condition accepted";
  } catch (const TarselError &error) {
    EXPECT_EQ(error.message(), "Type Bool does not match scalar type Int8");
  }
}

} // namespace
