// Ops of the model dialect: creation, inference, refinement, properties,
// folding and the tensor checks behind their type constraints.

#include "TarselDialectTestSupport.h"

#include "compiler/dialects/tarsel/TarselCreation.h"

#include "mlir/AsmParser/AsmParser.h"
#include "mlir/Bytecode/BytecodeReader.h"
#include "mlir/Bytecode/BytecodeWriter.h"
#include "mlir/IR/AsmState.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Parser/Parser.h"

#include <functional>
#include <optional>
#include <set>

using namespace mlir;
using namespace mlir::tarsel;

namespace TarselModelDialectTests {
namespace {

std::string text(Type type) {
  std::string out;
  llvm::raw_string_ostream os(out);
  os << type;
  return out;
}

class OpsTest : public ModelDialectTest {
protected:
  OpsTest() : builder(&context), loc(UnknownLoc::get(&context)) {
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module->getBody());
  }

  Type type(StringRef text) { return parseType(text, &context); }

  /// A value of `text`'s type, as the argument of a fresh block.
  Value valueOf(StringRef text) {
    blocks.push_back(std::make_unique<Block>());
    return blocks.back()->addArgument(type(text), loc);
  }

  std::string printed(Operation *op) {
    std::string text;
    llvm::raw_string_ostream os(text);
    op->print(os, OpPrintingFlags().printGenericOpForm());
    return text;
  }

  // The blocks hold the values the ops use, so they outlive the module.
  std::vector<std::unique_ptr<Block>> blocks;
  OpBuilder builder;
  Location loc;
  OwningOpRef<ModuleOp> module;
};

/// Builds one op of every single-operand class through each creation
/// function and checks the inferred and the given result types.
template <typename OpT, typename Make, typename MakeWithType,
          typename MakeWithTypes, typename MakeFromOperands,
          typename MakeGeneric>
void checkSingleOperandCreation(OpBuilder &builder, Location loc, Value input,
                                Type expected, Make make,
                                MakeWithType makeWithType,
                                MakeWithTypes makeWithTypes,
                                MakeFromOperands makeFromOperands,
                                MakeGeneric makeGeneric) {
  SCOPED_TRACE(OpT::getOperationName().str());
  OpT inferred = make(builder, loc, input);
  ASSERT_TRUE(inferred);
  EXPECT_EQ(inferred->getResult(0).getType(), expected);
  EXPECT_EQ(inferred->getOperand(0), input);

  ImplicitLocOpBuilder here(loc, builder);
  OpT implicit = make(here, input);
  ASSERT_TRUE(implicit);
  EXPECT_EQ(implicit->getResult(0).getType(), expected);

  OpT withType = makeWithType(builder, loc, expected, input);
  ASSERT_TRUE(withType);
  EXPECT_EQ(withType->getResult(0).getType(), expected);

  OpT withTypes = makeWithTypes(builder, loc, TypeRange{expected}, input);
  ASSERT_TRUE(withTypes);
  EXPECT_EQ(withTypes->getResult(0).getType(), expected);

  OpT fromOperands = makeFromOperands(builder, loc, ValueRange{input});
  ASSERT_TRUE(fromOperands);
  EXPECT_EQ(fromOperands->getResult(0).getType(), expected);

  OpT generic = makeGeneric(builder, loc, TypeRange{expected}, ValueRange{input});
  ASSERT_TRUE(generic);
  EXPECT_EQ(generic->getResult(0).getType(), expected);
  for (OpT op : {inferred, implicit, withType, withTypes, fromOperands, generic})
    EXPECT_TRUE(succeeded(verify(op))) << OpT::getOperationName().str();
}

#define CHECK_CREATION(Class, inputValue, expectedType)                        \
  checkSingleOperandCreation<Class>(                                           \
      builder, loc, inputValue, expectedType,                                  \
      [](auto &b, auto &&...args) { return make##Class(b, args...); },         \
      [](auto &b, auto &&...args) { return make##Class##WithType(b, args...); }, \
      [](auto &b, auto &&...args) { return make##Class##WithTypes(b, args...); }, \
      [](auto &b, auto &&...args) {                                            \
        return make##Class##FromOperands(b, args...);                          \
      },                                                                       \
      [](auto &b, auto &&...args) { return make##Class##Generic(b, args...); })

TEST_F(OpsTest, EverySingleOperandOpIsCreatedThroughItsCreationFunctions) {
  Value f = valueOf("tensor<2x?xf64>");
  Value b = valueOf("tensor<4xbf16>");
  Value s = valueOf("tensor<4xsi8>");
  Value c = valueOf("tensor<3xcomplex<f32>>");
  Value i1 = valueOf("tensor<8xi1>");
  CHECK_CREATION(AbsOp, s, s.getType());
  CHECK_CREATION(AcosOp, f, f.getType());
  CHECK_CREATION(AcoshOp, b, b.getType());
  CHECK_CREATION(AsinOp, f, f.getType());
  CHECK_CREATION(AsinhOp, f, f.getType());
  CHECK_CREATION(AtanOp, f, f.getType());
  CHECK_CREATION(AtanhOp, f, f.getType());
  CHECK_CREATION(CosOp, c, c.getType());
  CHECK_CREATION(CoshOp, c, c.getType());
  CHECK_CREATION(ErfOp, b, b.getType());
  CHECK_CREATION(ExpOp, c, c.getType());
  CHECK_CREATION(GELUOp, b, b.getType());
  CHECK_CREATION(ImaginaryPartOp, c, type("tensor<3xf32>"));
  CHECK_CREATION(LogOp, c, c.getType());
  CHECK_CREATION(NotOp, i1, i1.getType());
  CHECK_CREATION(ReLUOp, s, s.getType());
  CHECK_CREATION(RealPartOp, c, type("tensor<3xf32>"));
  CHECK_CREATION(RsqrtOp, f, f.getType());
  CHECK_CREATION(SigmoidOp, s, s.getType());
  CHECK_CREATION(SiluOp, c, c.getType());
  CHECK_CREATION(SinOp, c, c.getType());
  CHECK_CREATION(SinhOp, s, s.getType());
  CHECK_CREATION(SqrtOp, b, b.getType());
  CHECK_CREATION(TanOp, c, c.getType());
  CHECK_CREATION(TanhOp, f, f.getType());
}

TEST_F(OpsTest, CreateComplexIsCreatedThroughItsCreationFunctions) {
  Value re = valueOf("tensor<2x3xf32>");
  Value im = valueOf("tensor<2x3xf32>");
  Type complex = type("tensor<2x3xcomplex<f32>>");
  ImplicitLocOpBuilder here(loc, builder);
  SmallVector<CreateComplexOp> ops = {
      makeCreateComplexOp(builder, loc, re, im),
      makeCreateComplexOp(here, re, im),
      makeCreateComplexOpWithType(builder, loc, complex, re, im),
      makeCreateComplexOpWithTypes(builder, loc, TypeRange{complex}, re, im),
      makeCreateComplexOpFromOperands(builder, loc, ValueRange{re, im}),
      makeCreateComplexOpGeneric(builder, loc, TypeRange{complex},
                                 ValueRange{re, im}),
      makeCreateComplexOpGeneric(here, TypeRange{complex}, ValueRange{re, im},
                                 CreateComplexOp::Properties{}),
  };
  for (CreateComplexOp op : ops) {
    ASSERT_TRUE(op);
    EXPECT_EQ(op.getType(), complex);
    EXPECT_EQ(op.getReal(), re);
    EXPECT_EQ(op.getImaginary(), im);
    EXPECT_TRUE(succeeded(verify(op)));
  }
}

TEST_F(OpsTest, CreateComplexInfersTheComplexOfTheFirstOperand) {
  // bf16 parts give complex<bf16>, which the result constraint refuses.
  Value re = valueOf("tensor<2x3xbf16>");
  CreateComplexOp op = makeCreateComplexOp(builder, loc, re, re);
  EXPECT_EQ(op.getType(), type("tensor<2x3xcomplex<bf16>>"));
  EXPECT_TRUE(failed(verify(op)));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(),
            "'tarsel.create_complex' op result #0 must be Tarsel Tensor of "
            "complex type with 16-bit float elements or complex type with "
            "32-bit float elements values, but got 'tensor<2x3xcomplex<bf16>>'");
}

TEST_F(OpsTest, GeluCreationStoresTheApproximation) {
  Value x = valueOf("tensor<4xf16>");
  struct Case {
    std::function<GELUOp()> make;
    Approximate expected;
  };
  ImplicitLocOpBuilder here(loc, builder);
  const Case cases[] = {
      {[&] { return makeGELUOp(builder, loc, x); }, Approximate::none},
      {[&] { return makeGELUOp(builder, loc, x, ApproximateAttr()); },
       Approximate::none},
      {[&] { return makeGELUOp(here, x, Approximate::tanh); }, Approximate::tanh},
      {[&] {
         return makeGELUOpWithType(builder, loc, x.getType(), x,
                                   ApproximateAttr::get(&context,
                                                        Approximate::sigmoid));
       },
       Approximate::sigmoid},
      {[&] {
         return makeGELUOpWithTypes(builder, loc, TypeRange{x.getType()}, x,
                                    Approximate::tanh);
       },
       Approximate::tanh},
      {[&] { return makeGELUOpFromOperands(builder, loc, ValueRange{x}); },
       Approximate::none},
  };
  for (const Case &c : cases) {
    GELUOp op = c.make();
    ASSERT_TRUE(op);
    EXPECT_EQ(op.getApproximate(), c.expected);
    EXPECT_EQ(op.getType(), x.getType());
  }
}

TEST_F(OpsTest, InferenceKeepsTheOperandTypeWithItsEncoding) {
  Value x = valueOf("tensor<2x3xf32, #tarsel<tensor_encoding(0, 1)>>");
  EXPECT_EQ(makeTanhOp(builder, loc, x).getType(), x.getType());
  Value z = valueOf("tensor<2x?xcomplex<f16>, #tarsel<tensor_encoding(0, 1)>>");
  EXPECT_EQ(makeRealPartOp(builder, loc, z).getType(),
            type("tensor<2x?xf16, #tarsel<tensor_encoding(0, 1)>>"));
}

TEST_F(OpsTest, UnaryInferenceNeedsExactlyOneOperand) {
  Value x = valueOf("tensor<4xf32>");
  for (size_t count : {0u, 2u}) {
    messages.clear();
    SmallVector<Value> operands(count, x);
    SmallVector<Type> inferred;
    EXPECT_TRUE(failed(LogOp::inferReturnTypes(&context, loc, operands, DictionaryAttr(),
                                               OpaqueProperties(nullptr), RegionRange(), inferred)));
    EXPECT_EQ(messages, std::vector<std::string>{"expected exactly 1 operands"});
    // Without a location the failure is silent.
    messages.clear();
    EXPECT_TRUE(failed(LogOp::inferReturnTypes(&context, std::nullopt,
                                               operands, DictionaryAttr(), OpaqueProperties(nullptr), RegionRange(), inferred)));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(inferred.empty());
  }
}

TEST_F(OpsTest, ComplexPartInferenceRefusesRealOperands) {
  Value x = valueOf("tensor<4xf32>");
  SmallVector<Type> inferred;
  EXPECT_TRUE(failed(RealPartOp::inferReturnTypes(&context, loc, ValueRange{x}, DictionaryAttr(),
                                                  OpaqueProperties(nullptr), RegionRange(), inferred)));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "expected a shaped operand of complex elements"});
}

TEST_F(OpsTest, UnaryRefinementKeepsCompatibleTypesAndReplacesOthers) {
  Value x = valueOf("tensor<2x3xf32>");
  Type affine = type("tensor<2x3xf32, affine_map<(d0, d1) -> (d1, d0)>>");
  struct Case {
    Type declared;
    Type refined;
  };
  const Case cases[] = {
      {x.getType(), x.getType()},
      {affine, affine},                              // compatible: kept
      {type("tensor<2x?xf32>"), x.getType()},         // replaced
      {type("tensor<2x3xf16>"), x.getType()},         // replaced
  };
  for (const Case &c : cases) {
    SmallVector<Type> types = {c.declared};
    EXPECT_TRUE(succeeded(
        AbsOp::refineReturnTypes(&context, loc, ValueRange{x}, DictionaryAttr(), OpaqueProperties(nullptr), RegionRange(), types)));
    EXPECT_EQ(types, SmallVector<Type>{c.refined}) << text(c.declared);
  }
  SmallVector<Type> types = {x.getType()};
  EXPECT_TRUE(failed(
      AbsOp::refineReturnTypes(&context, loc, ValueRange{x, x}, DictionaryAttr(), OpaqueProperties(nullptr), RegionRange(), types)));
}

TEST_F(OpsTest, OpsWithoutPropertiesTakeAnyDictionaryOnly) {
  AbsOp op = makeAbsOp(builder, loc, valueOf("tensor<4xf32>"));
  auto dictionary = DictionaryAttr::get(
      &context, {NamedAttribute(StringAttr::get(&context, "foo"),
                                builder.getI32IntegerAttr(1))});
  EXPECT_FALSE(op->getPropertiesAsAttribute());
  auto error = [&] { return emitError(loc); };
  EXPECT_TRUE(succeeded(AbsOp::setPropertiesFromAttr(
      op.getProperties(), dictionary, error)));
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(failed(AbsOp::setPropertiesFromAttr(
      op.getProperties(), builder.getI32IntegerAttr(1), error)));
  EXPECT_EQ(messages,
            std::vector<std::string>{"expected DictionaryAttr to set properties"});
}

TEST_F(OpsTest, GeluPropertyConversion) {
  GELUOp op = makeGELUOp(builder, loc, valueOf("tensor<4xf32>"),
                         Approximate::tanh);
  auto error = [&] { return emitError(loc); };
  auto entry = [&](Attribute value) {
    return DictionaryAttr::get(
        &context, {NamedAttribute(StringAttr::get(&context, "approximate"), value)});
  };
  // A dictionary without the entry leaves the property as it was.
  EXPECT_TRUE(succeeded(GELUOp::setPropertiesFromAttr(
      op.getProperties(), DictionaryAttr::get(&context, {}), error)));
  EXPECT_EQ(op.getApproximate(), Approximate::tanh);
  EXPECT_TRUE(succeeded(GELUOp::setPropertiesFromAttr(
      op.getProperties(),
      entry(ApproximateAttr::get(&context, Approximate::sigmoid)), error)));
  EXPECT_EQ(op.getApproximate(), Approximate::sigmoid);
  EXPECT_TRUE(failed(GELUOp::setPropertiesFromAttr(
      op.getProperties(), entry(builder.getI32IntegerAttr(1)), error)));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Invalid attribute `approximate` in property "
                          "conversion: 1 : i32"});
  EXPECT_EQ(op.getApproximate(), Approximate::sigmoid);
  EXPECT_EQ(op->getPropertiesAsAttribute(),
            entry(ApproximateAttr::get(&context, Approximate::sigmoid)));
}

TEST_F(OpsTest, GeluWrittenWithoutApproximationReadsBackNone) {
  context.allowUnregisteredDialects();
  OwningOpRef<ModuleOp> parsed = parseSourceString<ModuleOp>(R"mlir(
    %x = "test.source"() : () -> tensor<4xf16>
    %y = tarsel.gelu %x approximate = <tanh> : tensor<4xf16> -> tensor<4xf16>
  )mlir", &context);
  ASSERT_TRUE(parsed);
  GELUOp gelu = *parsed->getOps<GELUOp>().begin();
  // A cleared property is written as absent.
  gelu.setApproximateAttr(ApproximateAttr());
  std::string bytes;
  llvm::raw_string_ostream os(bytes);
  ASSERT_TRUE(succeeded(writeBytecodeToFile(*parsed, os)));
  ParserConfig config(&context);
  OwningOpRef<ModuleOp> reread = parseSourceString<ModuleOp>(bytes, config);
  ASSERT_TRUE(reread);
  GELUOp read = *reread->getOps<GELUOp>().begin();
  ASSERT_TRUE(read.getApproximateAttr());
  EXPECT_EQ(read.getApproximate(), Approximate::none);
}

TEST_F(OpsTest, CreateComplexFoldsPartsOfOneValue) {
  Value z = valueOf("tensor<4xcomplex<f32>>");
  Value other = valueOf("tensor<4xcomplex<f32>>");
  auto re = makeRealPartOp(builder, loc, z);
  auto im = makeImaginaryPartOp(builder, loc, z);
  auto otherIm = makeImaginaryPartOp(builder, loc, other);
  auto fold = [](CreateComplexOp op) -> Value {
    SmallVector<OpFoldResult> results;
    if (failed(op->fold(results)) || results.size() != 1)
      return {};
    return dyn_cast<Value>(results.front());
  };
  EXPECT_EQ(fold(makeCreateComplexOp(builder, loc, re, im)), z);
  EXPECT_FALSE(fold(makeCreateComplexOp(builder, loc, re, otherIm)));
  EXPECT_FALSE(fold(makeCreateComplexOp(builder, loc, im, re)));
}

//===----------------------------------------------------------------------===//
// Traits and interfaces, one row per op
//===----------------------------------------------------------------------===//

/// The traits and interfaces the table below looks at: one column each. A
/// row lists the columns its op has; the op must lack every other column.
enum Column : unsigned {
  kPure = 1u << 0,
  kElementwise = 1u << 1,
  kSameShape = 1u << 2,           // SameOperandsAndResultShape
  kSameType = 1u << 3,            // SameOperandsAndResultType
  kCommutative = 1u << 4,
  kInferType = 1u << 5,           // InferTypeOpInterface
  kKernelTypeInference = 1u << 6,
  kDecomposable = 1u << 7,        // DecomposableOpInterface
  kComplexDecomposition = 1u << 8,
  kBytecode = 1u << 9,            // BytecodeOpInterface (a property record)
  kTensorResult = 1u << 10,       // OneTypedResult<TensorType>
  kRankedResult = 1u << 11,       // OneTypedResult<RankedTensorType>
  kConstantLike = 1u << 12,
  kHashable = 1u << 13,           // HashableOpInterface
  kInferShapedType = 1u << 14,    // InferShapedTypeOpInterface
};

struct ColumnCheck {
  Column column;
  const char *name;
  bool (*holds)(Operation *op);
};

const ColumnCheck kColumns[] = {
    {kPure, "Pure", [](Operation *op) { return isPure(op); }},
    {kElementwise, "Elementwise",
     [](Operation *op) { return op->hasTrait<OpTrait::Elementwise>(); }},
    {kSameShape, "SameOperandsAndResultShape",
     [](Operation *op) { return op->hasTrait<OpTrait::SameOperandsAndResultShape>(); }},
    {kSameType, "SameOperandsAndResultType",
     [](Operation *op) { return op->hasTrait<OpTrait::SameOperandsAndResultType>(); }},
    {kCommutative, "IsCommutative",
     [](Operation *op) { return op->hasTrait<OpTrait::IsCommutative>(); }},
    {kInferType, "InferTypeOpInterface",
     [](Operation *op) { return isa<InferTypeOpInterface>(op); }},
    {kKernelTypeInference, "KernelTypeInference",
     [](Operation *op) { return isa<KernelTypeInference>(op); }},
    {kDecomposable, "DecomposableOpInterface",
     [](Operation *op) { return isa<DecomposableOpInterface>(op); }},
    {kComplexDecomposition, "ComplexDecompositionOpInterface",
     [](Operation *op) { return isa<ComplexDecompositionOpInterface>(op); }},
    {kBytecode, "BytecodeOpInterface",
     [](Operation *op) { return isa<BytecodeOpInterface>(op); }},
    {kTensorResult, "OneTypedResult<TensorType>",
     [](Operation *op) { return op->hasTrait<OpTrait::OneTypedResult<TensorType>::Impl>(); }},
    {kRankedResult, "OneTypedResult<RankedTensorType>",
     [](Operation *op) {
       return op->hasTrait<OpTrait::OneTypedResult<RankedTensorType>::Impl>();
     }},
    {kConstantLike, "ConstantLike",
     [](Operation *op) { return op->hasTrait<OpTrait::ConstantLike>(); }},
    {kHashable, "HashableOpInterface",
     [](Operation *op) { return isa<HashableOpInterface>(op); }},
    {kInferShapedType, "InferShapedTypeOpInterface",
     [](Operation *op) { return isa<InferShapedTypeOpInterface>(op); }},
};

struct TraitRow {
  const char *op;
  unsigned columns;
};

constexpr unsigned kUnaryMath = kPure | kElementwise | kSameShape | kInferType | kTensorResult;
constexpr unsigned kComplexUnaryMath = kUnaryMath | kComplexDecomposition;
constexpr unsigned kComplexPart = kPure | kSameShape | kInferType | kTensorResult;
constexpr unsigned kActivation = kPure | kElementwise | kSameShape | kInferType |
                                 kDecomposable | kComplexDecomposition | kRankedResult;

constexpr unsigned kBinary = kPure | kElementwise | kSameShape | kInferType | kTensorResult;
constexpr unsigned kLogical = kBinary | kCommutative | kKernelTypeInference;
constexpr unsigned kBroadcasting = kPure | kDecomposable | kInferType | kTensorResult;
constexpr unsigned kReduction = kPure | kDecomposable | kInferType | kTensorResult;

/// One row per op of the dialect, in registration order; each op family adds
/// the rows of its ops.
const TraitRow kTraitRows[] = {
    {"tarsel.abs", kUnaryMath},
    {"tarsel.acos", kUnaryMath},
    {"tarsel.acosh", kUnaryMath},
    {"tarsel.add", kBinary | kCommutative | kComplexDecomposition},
    {"tarsel.all", kReduction},
    {"tarsel.and", kLogical},
    {"tarsel.any", kReduction},
    {"tarsel.argsort", kPure | kInferType | kTensorResult},
    {"tarsel.argmax", kReduction},
    {"tarsel.asin", kUnaryMath},
    {"tarsel.asinh", kUnaryMath},
    {"tarsel.asymmetric_quantization_statistics", kPure | kDecomposable | kInferType},
    {"tarsel.atan", kUnaryMath},
    {"tarsel.atanh", kUnaryMath},
    {"tarsel.batch_matmul", kPure | kInferType | kComplexDecomposition | kTensorResult},
    {"tarsel.bitwise_and", kBinary | kCommutative},
    {"tarsel.bitwise_or", kBinary | kCommutative},
    {"tarsel.bitwise_xor", kBinary | kCommutative},
    {"tarsel.blockwise_shift_scale", kPure | kInferType | kTensorResult},
    {"tarsel.broadcast_in_dims", kPure | kInferType | kKernelTypeInference | kTensorResult},
    {"tarsel.broadcast_shapes", kPure | kKernelTypeInference | kRankedResult},
    {"tarsel.broadcast_to", kPure | kInferType | kTensorResult},
    {"tarsel.decomposable.broadcasting_add", kBroadcasting | kCommutative | kComplexDecomposition},
    {"tarsel.decomposable.broadcasting_and", kBroadcasting},
    {"tarsel.decomposable.broadcasting_batch_matmul", kBroadcasting | kComplexDecomposition},
    {"tarsel.decomposable.broadcasting_bitwise_and", kBroadcasting},
    {"tarsel.decomposable.broadcasting_bitwise_or", kBroadcasting},
    {"tarsel.decomposable.broadcasting_bitwise_xor", kBroadcasting},
    {"tarsel.decomposable.broadcasting_divide", kBroadcasting | kComplexDecomposition},
    {"tarsel.decomposable.broadcasting_equal", kBroadcasting},
    {"tarsel.decomposable.broadcasting_floor_divide", kBroadcasting},
    {"tarsel.decomposable.broadcasting_greater", kBroadcasting},
    {"tarsel.decomposable.broadcasting_maximum", kBroadcasting},
    {"tarsel.decomposable.broadcasting_minimum", kBroadcasting},
    {"tarsel.decomposable.broadcasting_modulo", kBroadcasting},
    {"tarsel.decomposable.broadcasting_mul", kBroadcasting | kCommutative | kComplexDecomposition},
    {"tarsel.decomposable.broadcasting_not_equal", kBroadcasting},
    {"tarsel.decomposable.broadcasting_or", kBroadcasting},
    {"tarsel.decomposable.broadcasting_pow", kBroadcasting},
    {"tarsel.decomposable.broadcasting_sub", kBroadcasting | kComplexDecomposition},
    {"tarsel.decomposable.broadcasting_where", kBroadcasting},
    {"tarsel.decomposable.broadcasting_xor", kBroadcasting},
    {"tarsel.cast", kPure | kInferShapedType | kComplexDecomposition | kTensorResult},
    {"tarsel.concat", kPure | kInferType | kTensorResult},
    {"tarsel.condition", kPure},
    {"tarsel.constant", kPure | kConstantLike | kHashable | kInferType | kBytecode},
    {"tarsel.conv2d", kPure | kInferType | kTensorResult},
    {"tarsel.conv3d", kPure | kInferType | kTensorResult},
    {"tarsel.conv_transpose2d", kPure | kKernelTypeInference | kTensorResult},
    {"tarsel.conv_transpose3d", kPure | kKernelTypeInference | kTensorResult},
    {"tarsel.cos", kComplexUnaryMath},
    {"tarsel.cosh", kComplexUnaryMath},
    {"tarsel.create_complex", kComplexPart},
    {"tarsel.create_token", kPure | kInferType},
    {"tarsel.delegate", kPure | kBytecode},
    {"tarsel.dequantize", kPure | kDecomposable | kInferType | kRankedResult},
    {"tarsel.divide", kBinary},
    {"tarsel.equal", kBinary | kComplexDecomposition},
    {"tarsel.erf", kUnaryMath},
    {"tarsel.exp", kComplexUnaryMath},
    {"tarsel.expand_dims", kPure | kInferType | kTensorResult},
    {"tarsel.floor_divide", kBinary},
    {"tarsel.gelu", kPure | kInferType | kBytecode | kTensorResult},
    {"tarsel.gather_along_axis", kPure | kInferType | kTensorResult},
    {"tarsel.gather_nd", kPure | kInferType | kTensorResult},
    {"tarsel.get_shape", kPure | kInferType | kRankedResult},
    // Not pure: its effects are those of its body.
    {"tarsel.graph", kBytecode},
    {"tarsel.greater", kBinary},
    // Not pure: its effects are those of the ops in its regions.
    {"tarsel.if", 0},
    {"tarsel.image_to_tensor", kPure | kInferType | kTensorResult},
    {"tarsel.imaginary_part", kComplexPart},
    {"tarsel.interpolate_coordinates", kPure | kInferType | kBytecode | kRankedResult},
    {"tarsel.interpolate", kPure | kInferType | kBytecode | kRankedResult},
    {"tarsel.invoke", kBytecode},
    {"tarsel.isolated_group", kBytecode},
    {"tarsel.join_token", kPure | kInferType},
    {"tarsel.log", kComplexUnaryMath},
    {"tarsel.lut_to_dense", kPure | kInferType | kTensorResult},
    {"tarsel.lut_to_sparse_with_bitmask", kPure | kInferType | kTensorResult},
    {"tarsel.max_pool_2d", kPure | kKernelTypeInference | kRankedResult},
    {"tarsel.max_pool_3d", kPure | kKernelTypeInference | kRankedResult},
    {"tarsel.maximum", kBinary | kCommutative},
    // Not pure: what the kernel does is unknown.
    {"tarsel.glyra4_kernel", kBytecode},
    {"tarsel.minimum", kBinary | kCommutative},
    {"tarsel.modulo", kBinary},
    {"tarsel.mul", kBinary | kCommutative | kComplexDecomposition},
    {"tarsel.non_zero", kPure | kInferType | kRankedResult},
    {"tarsel.not_equal", kBinary | kComplexDecomposition},
    {"tarsel.not", kPure | kElementwise | kSameType | kInferType | kKernelTypeInference |
                       kTensorResult},
    {"tarsel.or", kLogical},
    {"tarsel.output", kPure},
    {"tarsel.pad", kPure | kInferType | kBytecode | kTensorResult},
    {"tarsel.pow", kBinary | kComplexDecomposition},
    {"tarsel.quantize", kPure | kDecomposable | kInferType | kRankedResult},
    {"tarsel.range", kPure | kInferType | kRankedResult},
    {"tarsel.relu", kPure | kElementwise | kSameShape | kInferType | kDecomposable |
                        kTensorResult},
    {"tarsel.read_handle", kPure | kInferType},
    {"tarsel.real_part", kComplexPart},
    {"tarsel.reduce_index", kPure | kInferType | kTensorResult},
    {"tarsel.decomposable.reduce_l2_norm", kPure | kDecomposable | kTensorResult},
    {"tarsel.reduce_max", kReduction},
    {"tarsel.reduce_mean", kReduction},
    {"tarsel.reduce_min", kReduction},
    {"tarsel.reduce", kPure | kInferType | kTensorResult},
    {"tarsel.reduce_product", kReduction},
    {"tarsel.reduce_sum", kReduction},
    {"tarsel.reshape", kPure | kInferType | kTensorResult},
    {"tarsel.reverse", kPure | kInferType | kTensorResult},
    {"tarsel.round", kUnaryMath},
    {"tarsel.rsqrt", kUnaryMath},
    // Not pure: the scan declares no memory effects.
    {"tarsel.scan", kInferType | kBytecode | kTensorResult},
    {"tarsel.scatter_along_axis", kPure | kKernelTypeInference | kBytecode | kTensorResult},
    {"tarsel.scatter_nd", kPure | kKernelTypeInference | kTensorResult},
    {"tarsel.shrink_dims", kPure | kInferType | kTensorResult},
    {"tarsel.sigmoid", kActivation},
    {"tarsel.silu", kActivation},
    {"tarsel.sin", kComplexUnaryMath},
    {"tarsel.sinh", kComplexUnaryMath},
    {"tarsel.slice", kPure | kKernelTypeInference | kInferType | kTensorResult},
    {"tarsel.slice_update", kPure | kInferType | kTensorResult},
    {"tarsel.softmax", kPure | kDecomposable | kInferType | kRankedResult},
    {"tarsel.sort", kPure | kDecomposable | kTensorResult},
    {"tarsel.split", kPure | kInferType},
    {"tarsel.sqrt", kUnaryMath},
    {"tarsel.sub", kBinary},
    {"tarsel.sum_pool_2d", kPure | kInferType | kRankedResult},
    {"tarsel.sum_pool_3d", kPure | kInferType | kRankedResult},
    {"tarsel.symmetric_quantization_statistics", kPure | kDecomposable | kInferType | kRankedResult},
    {"tarsel.tan", kComplexUnaryMath},
    {"tarsel.tanh", kUnaryMath},
    // Not pure: it declares no memory effects.
    {"tarsel.target_spec", kBytecode},
    {"tarsel.tensor_to_image", kPure},
    {"tarsel.tile", kPure | kDecomposable | kInferType | kTensorResult},
    {"tarsel.transpose", kPure | kInferType | kTensorResult},
    {"tarsel.where", kPure | kInferType | kTensorResult},
    {"tarsel.while", 0},
    // Pure: only the token chain orders the write.
    {"tarsel.write_handle", kPure | kInferType},
    {"tarsel.xor", kLogical},
    {"tarsel.yield", kPure},
    {"tarsel.build_sparse_with_bitmask", kPure | kInferType | kTensorResult},
    {"tarsel.sparse_with_bitmask_to_dense", kPure | kInferType | kTensorResult},
};

TEST_F(OpsTest, TraitsFollowTheRegistrationTables) {
  std::set<std::string> seen;
  for (const TraitRow &row : kTraitRows) {
    SCOPED_TRACE(row.op);
    std::optional<RegisteredOperationName> name =
        RegisteredOperationName::lookup(row.op, &context);
    ASSERT_TRUE(name);
    EXPECT_TRUE(seen.insert(row.op).second) << "two rows";
    // A bare instance answers the questions; it is never verified.
    OperationState state(loc, *name);
    Operation *op = Operation::create(state);
    for (const ColumnCheck &column : kColumns)
      EXPECT_EQ(column.holds(op), (row.columns & column.column) != 0) << column.name;
    op->destroy();
  }
  // Every op of the dialect has its row.
  for (RegisteredOperationName name : context.getRegisteredOperations()) {
    if (name.getDialectNamespace() == TarselDialect::getDialectNamespace()) {
      EXPECT_TRUE(seen.count(name.getStringRef().str())) << name.getStringRef().str();
    }
  }
}

TEST_F(OpsTest, DecompositionsAreNotBuiltYet) {
  Value c = valueOf("tensor<4xcomplex<f32>>");
  auto sin = makeSinOp(builder, loc, c);
  ImplicitLocOpBuilder here(loc, builder);
  std::optional<std::string> message =
      cast<ComplexDecompositionOpInterface>(sin.getOperation())
          .decomposeComplex(here);
  EXPECT_EQ(message, std::optional<std::string>(
                         "'tarsel.sin' has no complex decomposition"));
  Block block;
  EXPECT_TRUE(failed(ReLUOp::decompose(here, &block)));
  EXPECT_EQ(messages, std::vector<std::string>{"'tarsel.relu' has no decomposition"});
}

//===----------------------------------------------------------------------===//
// Tensor checks behind the constraints
//===----------------------------------------------------------------------===//

TEST_F(OpsTest, ContiguousLayoutCheck) {
  Operation *op = makeAbsOp(builder, loc, valueOf("tensor<4xf32>"));
  struct Case {
    const char *type;
    bool contiguous;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"tensor<2x3xf32>", true, {}},
      {"tensor<f32>", true, {}},
      {"tensor<2x3xf32, #tarsel<tensor_encoding(0, 1)>>", true, {}},
      {"tensor<2x3xf32, affine_map<(d0, d1) -> (d1, d0)>>", true, {}},
      {"tensor<*xf32>", false, {}},
      {"tensor<4xf32, #tarsel.sparse_tensor_encoding<bitmask, posWidth = 1, "
       "crdWidth = 1>>",
       false,
       {}},
      {"tensor<2x3xf32, #tarsel<tensor_encoding(1, 0)>>",
       false,
       {"only contiguous layout is supported"}},
  };
  for (const Case &c : cases) {
    messages.clear();
    Type t = type(c.type);
    ASSERT_TRUE(t) << c.type;
    EXPECT_EQ(verifyContiguousTensorEncoding(t, op), c.contiguous) << c.type;
    EXPECT_EQ(messages, c.messages) << c.type;
  }
  EXPECT_FALSE(verifyContiguousTensorEncoding(builder.getF32Type(), op));

  // Layouts that do not fit the shape; the parser refuses such types, so
  // they are made unchecked. Their errors carry no source position.
  struct Invalid {
    std::vector<int32_t> order;
    const char *message;
  };
  const Invalid invalid[] = {
      {{0}, "encoding rank is different than tensor shape."},
      {{0, 0}, "encoding dimension order should be permutation of the shape."},
      {{0, 2}, "encoding dimension order should be permutation of the shape."},
  };
  for (const Invalid &c : invalid) {
    messages.clear();
    auto encoded = RankedTensorType::get(
        {2, 3}, builder.getF32Type(), TensorEncodingAttr::get(&context, c.order));
    EXPECT_FALSE(verifyContiguousTensorEncoding(encoded, op)) << c.message;
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
}

TEST_F(OpsTest, LayoutAndSparseEncodingGetters) {
  TensorEncodingAttr identity = getLayoutEncoding(type("tensor<2x3xf32>"));
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity.getDimsOrdering(), (ArrayRef<int32_t>{0, 1}));
  EXPECT_EQ(getLayoutEncoding(type("tensor<f32>")).getDimsOrdering(), ArrayRef<int32_t>{});
  Type transposed = type("tensor<2x3xf32, #tarsel<tensor_encoding(1, 0)>>");
  EXPECT_EQ(getLayoutEncoding(transposed).getDimsOrdering(), (ArrayRef<int32_t>{1, 0}));
  // An encoding of another kind counts as the identity order.
  EXPECT_EQ(getLayoutEncoding(type("tensor<2x3xf32, affine_map<(d0, d1) -> (d1, d0)>>"))
                .getDimsOrdering(),
            (ArrayRef<int32_t>{0, 1}));
  Type sparse = type("tensor<4xf32, #tarsel.sparse_tensor_encoding<coo, posWidth = 8, "
                     "crdWidth = 8>>");
  EXPECT_FALSE(getLayoutEncoding(sparse));
  EXPECT_TRUE(getSparseEncoding(sparse));
  EXPECT_FALSE(getSparseEncoding(transposed));
  for (Type other : {type("tensor<*xf32>"), Type(builder.getF32Type()), Type()}) {
    EXPECT_FALSE(getLayoutEncoding(other));
    EXPECT_FALSE(getSparseEncoding(other));
  }
}

TEST_F(OpsTest, ChecksWithoutAnOpReportNothing) {
  Type transposed = type("tensor<2x3xf32, #tarsel<tensor_encoding(1, 0)>>");
  EXPECT_FALSE(verifyContiguousTensorEncoding(transposed, nullptr));
  EXPECT_FALSE(isTarselTensor(transposed, nullptr));
  auto badLayout = RankedTensorType::get({2, 3}, builder.getF32Type(),
                                         TensorEncodingAttr::get(&context, {0}));
  EXPECT_FALSE(verifyContiguousTensorEncoding(badLayout, nullptr));
  auto badSparse = RankedTensorType::get(
      {4}, builder.getF32Type(),
      TarselSparseTensorEncodingAttr::get(&context, CompressionScheme::bitmask, 8u, 8u));
  EXPECT_FALSE(verifySparseTensorEncoding(badSparse, nullptr));
  EXPECT_TRUE(isTarselTensor(type("tensor<2x3xf32>"), nullptr));
  EXPECT_TRUE(messages.empty());

  // The reporting form reports as the check does, and always answers false.
  Operation *op = makeAbsOp(builder, loc, valueOf("tensor<4xf32>"));
  EXPECT_FALSE(reportTarselTensorChecks(type("tensor<2x3xf32>"), op));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(reportTarselTensorChecks(transposed, op));
  EXPECT_EQ(messages, std::vector<std::string>{"only contiguous layout is supported"});
}

TEST_F(OpsTest, SparseEncodingCheck) {
  Operation *op = makeAbsOp(builder, loc, valueOf("tensor<4xf32>"));
  EXPECT_FALSE(verifySparseTensorEncoding(type("tensor<4xf32>"), op));
  EXPECT_TRUE(verifySparseTensorEncoding(
      type("tensor<4xf32, #tarsel.sparse_tensor_encoding<coo, posWidth = 8, "
           "crdWidth = 8>>"),
      op));
  EXPECT_TRUE(messages.empty());
  // An encoding that its own verifier refuses; built unchecked, as only a
  // type made in code can carry one.
  auto invalid = TarselSparseTensorEncodingAttr::get(
      &context, CompressionScheme::bitmask, 8u, 8u);
  EXPECT_FALSE(verifySparseTensorEncoding(
      RankedTensorType::get({4}, builder.getF32Type(), invalid), op));
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "For Bitmask compression scheme, both posWidth and crdWidth "
                "must be equal to 1.",
                "Invalid compression scheme specified"}));
}

TEST_F(OpsTest, TypeCompatibility) {
  Type plain = type("tensor<2x3xf32>");
  Type affine = type("tensor<2x3xf32, affine_map<(d0, d1) -> (d1, d0)>>");
  Type otherAffine = type("tensor<2x3xf32, affine_map<(d0, d1) -> (d0, d1)>>");
  Type layout = type("tensor<2x3xf32, #tarsel<tensor_encoding(0, 1)>>");
  struct Case {
    Type lhs, rhs;
    bool compatible;
  };
  const Case cases[] = {
      {plain, plain, true},
      {affine, plain, true},
      {plain, affine, true},
      {affine, layout, true},
      {affine, otherAffine, false},
      {plain, layout, false},
      {plain, type("tensor<2x3xf16>"), false},
      {affine, type("tensor<2x?xf32>"), false},
      {type("tensor<2x?xf32>"), type("tensor<2x?xf32, affine_map<(d0, d1) -> (d1, d0)>>"), true},
      {type("tensor<*xf32>"), plain, false},
      {builder.getF32Type(), builder.getF32Type(), true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(typesCompatible(c.lhs, c.rhs), c.compatible)
        << text(c.lhs) << " vs " << text(c.rhs);
  }
  EXPECT_TRUE(typeListsCompatible({affine, plain}, {plain, plain}));
  EXPECT_FALSE(typeListsCompatible({plain}, {plain, plain}));
  EXPECT_FALSE(typeListsCompatible({plain, plain}, {plain, type("tensor<2x3xf16>")}));
  EXPECT_TRUE(typeListsCompatible({}, {}));

  EXPECT_TRUE(getAffineMapEncoding(affine));
  EXPECT_FALSE(getAffineMapEncoding(layout));
  EXPECT_FALSE(getAffineMapEncoding(builder.getF32Type()));
  EXPECT_FALSE(isGLYBufferBackedTensor(plain));
}

//===----------------------------------------------------------------------===//
// The failable creation forms report and hand back no op
//===----------------------------------------------------------------------===//

TEST_F(OpsTest, FailableFormRefusesALogWithTwoOperands) {
  Value x = valueOf("tensor<4xf32>");
  LogOp log = tryMakeLogOp(builder, loc, ValueRange{x, x});
  EXPECT_FALSE(log);
  EXPECT_EQ(messages, std::vector<std::string>{"'tarsel.log' op requires a single operand"});
  EXPECT_TRUE(module->getBody()->empty());

  messages.clear();
  ImplicitLocOpBuilder here(loc, builder);
  EXPECT_FALSE(tryMakeLogOp(here, ValueRange{}));
  EXPECT_EQ(messages, std::vector<std::string>{"'tarsel.log' op requires a single operand"});

  messages.clear();
  EXPECT_FALSE(tryMakeCreateComplexOp(builder, loc, ValueRange{x, x, x}));
  EXPECT_EQ(messages, std::vector<std::string>{
                          "'tarsel.create_complex' op expected 2 operands, but found 3"});
}

TEST_F(OpsTest, FailableFormBuildsWhatVerifies) {
  Value x = valueOf("tensor<2x?xf32>");
  LogOp log = tryMakeLogOp(builder, loc, ValueRange{x});
  ASSERT_TRUE(log);
  EXPECT_EQ(log.getType(), x.getType());
  ImplicitLocOpBuilder here(loc, builder);
  GELUOp gelu = tryMakeGELUOp(
      here, ValueRange{x},
      {builder.getNamedAttr("approximate", ApproximateAttr::get(&context, Approximate::tanh))});
  ASSERT_TRUE(gelu);
  EXPECT_EQ(gelu.getApproximate(), Approximate::tanh);
  GELUOp::Properties properties;
  properties.approximate = ApproximateAttr::get(&context, Approximate::sigmoid);
  GELUOp fromProperties = tryMakeGELUOp(builder, loc, ValueRange{x}, properties);
  ASSERT_TRUE(fromProperties);
  EXPECT_EQ(fromProperties.getApproximate(), Approximate::sigmoid);
  AbsOp abs = tryMakeAbsOpWithTypes(builder, loc, TypeRange{x.getType()}, ValueRange{x});
  ASSERT_TRUE(abs);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(module->getBody()->getOperations().size(), 4u);
}

TEST_F(OpsTest, FailableFormReportsEachKindOfFailure) {
  Value f = valueOf("tensor<4xf32>");
  Value s = valueOf("tensor<4xsi8>");
  struct Case {
    std::function<Operation *()> make;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // The inference refuses the operand.
      {[&] { return tryMakeRealPartOp(builder, loc, ValueRange{f}).getOperation(); },
       {"expected a shaped operand of complex elements"}},
      // The inferred op does not verify.
      {[&] { return tryMakeAcosOp(builder, loc, ValueRange{s}).getOperation(); },
       {"'tarsel.acos' op operand #0 must be Tarsel Tensor of bfloat16 type or 16-bit float "
        "or 32-bit float or 64-bit float values, but got 'tensor<4xsi8>'"}},
      // An inherent attribute of the wrong kind.
      {[&] {
         return tryMakeGELUOp(builder, loc, ValueRange{f},
                              {builder.getNamedAttr("approximate", builder.getI32IntegerAttr(1))})
             .getOperation();
       },
       {"Invalid attribute `approximate` in property conversion: 1 : i32"}},
      // Declared result types that do not verify.
      {[&] {
         return tryMakeAbsOpWithTypes(builder, loc, TypeRange{type("tensor<4xf16>")},
                                      ValueRange{f})
             .getOperation();
       },
       {"'tarsel.abs' op failed to verify that Result 0 element type must match element type "
        "of operand 0."}},
  };
  for (const Case &c : cases) {
    messages.clear();
    EXPECT_EQ(c.make(), nullptr);
    EXPECT_EQ(messages, c.expected);
  }
  EXPECT_TRUE(module->getBody()->empty());
}

TEST_F(OpsTest, FailableFormWithoutTheDialectReports) {
  MLIRContext bare;
  std::vector<std::string> reported;
  ScopedDiagnosticHandler handler(&bare, [&](Diagnostic &diag) {
    reported.push_back(diag.str());
    return success();
  });
  OpBuilder bareBuilder(&bare);
  EXPECT_FALSE(tryMakeAbsOp(bareBuilder, UnknownLoc::get(&bare), ValueRange{valueOf("tensor<4xf32>")}));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported.front().rfind("Building op `tarsel.abs` but it isn't known in this MLIRContext", 0),
            0u);
}

//===----------------------------------------------------------------------===//
// Internal errors stop the process
//===----------------------------------------------------------------------===//

using OpsDeathTest = OpsTest;

TEST_F(OpsDeathTest, InferringBuilderWithTwoOperandsStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Value x = valueOf("tensor<4xf32>");
  EXPECT_DEATH(makeLogOpFromOperands(builder, loc, ValueRange{x, x}),
               "Failed to infer result type\\(s\\)\\.");
}

TEST_F(OpsDeathTest, CreatingWithoutTheDialectStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Value x = valueOf("tensor<4xf32>");
  MLIRContext bare;
  OpBuilder bareBuilder(&bare);
  EXPECT_DEATH(makeAbsOp(bareBuilder, UnknownLoc::get(&bare), x),
               "Building op `tarsel.abs` but it isn't known in this MLIRContext");
}

} // namespace
} // namespace TarselModelDialectTests
