// The buffer, constant, context, scalar, type, await and barrier ops as the
// compiler builds them: builders and creation functions, setters, adaptors,
// properties to and from dictionaries, and their bytecode.

#include "AttributeTape.h"
#include "ExecDialectTestSupport.h"

#include "compiler/dialects/exec/ExecCreation.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/Verifier.h"

#include <functional>

using namespace mlir;
using namespace mlir::QUIB::Compiler::Exec;

namespace ExecDialectTests {
namespace {

class ExecOpBuildersTest : public ExecBuildingTest {
protected:
  /// Closes the function and verifies the module; true when it verifies
  /// without a message.
  bool verifies() {
    ReturnOp::create(builder, unknown());
    return succeeded(verify(*module)) && messages.empty();
  }

  MemRefType memref(ArrayRef<int64_t> shape, Type element = {}) {
    return MemRefType::get(shape, element ? element : builder.getF32Type());
  }
  Type future(Type awaited) { return AsyncFutureType::get(&context, awaited); }
};

TEST_F(ExecOpBuildersTest, BufferBuilders) {
  auto constant =
      ConstOp::create(builder, unknown(), "weights", DenseElementsAttr::get(memref({4}), 1.0f));
  MemRefType dynamic = memref({ShapedType::kDynamic, 8});
  Block &block = body({MetaType::get(&context, dynamic), memref({1024}, builder.getI8Type())});
  Value shape = block.getArgument(0), bytes = block.getArgument(1);

  // A result type alone makes an operand-less allocation.
  auto alloc = AllocOp::create(builder, unknown(), memref({4, 8}));
  auto shaped = AllocOp::create(builder, unknown(), dynamic, shape);
  auto constBuffer = AllocConstOp::create(builder, unknown(), memref({4}), "weights");
  auto view = AllocViewOp::create(builder, unknown(), memref({8, 8}), bytes, APInt(64, 256));
  auto adapted = AllocViewOp::create(builder, unknown(), memref({4}), alloc.getResult(),
                                     APInt(64, 0), /*is_type_adaptation=*/true);
  auto copy = CopyOp::create(builder, unknown(), view.getResult(), view.getResult());
  auto load = LoadOp::create(builder, unknown(), memref({4}), constBuffer.getResult());
  auto dealloc = DeallocOp::create(builder, unknown(), ValueRange{alloc, shape});
  EXPECT_TRUE(verifies()) << (messages.empty() ? "" : messages.front());

  EXPECT_FALSE(alloc.getMetaType());
  EXPECT_EQ(shaped.getMetaType(), shape);
  EXPECT_EQ(constBuffer.getName(), "weights");
  EXPECT_EQ(constBuffer.getNameAttr(), FlatSymbolRefAttr::get(&context, "weights"));
  EXPECT_EQ(view.getOffsetAttr(), builder.getIndexAttr(256));
  EXPECT_FALSE(view.getIsTypeAdaptation());
  EXPECT_TRUE(adapted.getIsTypeAdaptationAttr());
  // The inferring copy takes the source's type.
  EXPECT_EQ(copy.getType(), view.getType());
  EXPECT_EQ(load.getSource(), constBuffer.getResult());
  EXPECT_EQ(dealloc->getNumOperands(), 2u);
  EXPECT_FALSE(constant.getAlignment());
  EXPECT_EQ(constant.getSymName(), "weights");

  // Setters store what the getters read back; clearing the flag removes it.
  view.setOffset(APInt(64, -8, /*isSigned=*/true));
  EXPECT_EQ(view.getOffsetAttr(), builder.getIndexAttr(-8));
  adapted.setIsTypeAdaptation(false);
  EXPECT_FALSE(adapted.getIsTypeAdaptationAttr());
  EXPECT_FALSE(cast<DictionaryAttr>(adapted->getPropertiesAsAttribute()).get("is_type_adaptation"));
  constBuffer.setName("other");
  EXPECT_EQ(constBuffer.getNameAttr(), FlatSymbolRefAttr::get(&context, "other"));
  constant.setAlignment(64);
  EXPECT_EQ(constant.getAlignmentAttr(), builder.getI64IntegerAttr(64));
  constant.setAlignment(std::nullopt);
  EXPECT_FALSE(constant.getAlignmentAttr());
}

TEST_F(ExecOpBuildersTest, ValueBuilders) {
  Block &block = body({context_("k"), builder.getI64Type(), memref({4})});
  Value ctx = block.getArgument(0), i = block.getArgument(1), m = block.getArgument(2);
  auto extract =
      ContextExtractOp::create(builder, unknown(), builder.getI64Type(), ctx, APInt(64, 3));
  auto insert = ContextInsertOp::create(builder, unknown(), context_("k"), ctx, extract.getResult(),
                                        builder.getIndexAttr(3));
  auto scalar = ScalarOp::create(builder, unknown(), builder.getI32IntegerAttr(7));
  auto type = GetTypeOp::create(builder, unknown(), i);
  auto defined = IsDefinedOp::create(builder, unknown(), m);
  auto undef = UndefOp::create(builder, unknown(), MetaType::get(&context, f32()));
  EXPECT_TRUE(verifies()) << (messages.empty() ? "" : messages.front());

  EXPECT_EQ(extract.getSlotIndex(), APInt(64, 3));
  EXPECT_EQ(extract.getSlotIndexAttr(), builder.getIndexAttr(3));
  EXPECT_EQ(insert.getSlotIndexAttr(), builder.getIndexAttr(3));
  insert.setSlotIndex(APInt(64, 5));
  EXPECT_EQ(insert.getSlotIndexAttr(), builder.getIndexAttr(5));
  // Inferred result types: the value's type, the meta type of the operand's
  // type, i1.
  EXPECT_EQ(scalar.getType(), builder.getI32Type());
  // A scalar folds to its value.
  SmallVector<OpFoldResult> folded;
  ASSERT_TRUE(succeeded(scalar->fold(folded)));
  ASSERT_EQ(folded.size(), 1u);
  EXPECT_EQ(dyn_cast<Attribute>(folded[0]), Attribute(builder.getI32IntegerAttr(7)));
  EXPECT_EQ(type.getType(), MetaType::get(&context, builder.getI64Type()));
  EXPECT_EQ(defined.getType(), builder.getI1Type());
  EXPECT_TRUE(isa<MetaType>(undef.getType()));
}

TEST_F(ExecOpBuildersTest, AsyncBuilders) {
  Block &block = body({future(f32()), future(f32()), ComputeStreamType::get(&context)});
  auto await =
      AsyncAwaitOp::create(builder, unknown(), TypeRange{future(f32())},
                           ValueRange{block.getArgument(0)}, ValueRange{block.getArgument(1)});
  auto barrier = BarrierOp::create(builder, unknown(), block.getArgument(2));
  // The builder adds the region empty; the caller fills it.
  EXPECT_EQ(await->getNumRegions(), 1u);
  EXPECT_TRUE(await.getRegion().empty());
  EXPECT_EQ(await.getProperties().operandSegmentSizes, (std::array<int32_t, 2>{1, 1}));
  {
    OpBuilder::InsertionGuard guard(builder);
    Block *inner = builder.createBlock(&await.getRegion(), {}, {f32()}, {unknown()});
    YieldOp::create(builder, unknown(), ValueRange{inner->getArgument(0)});
  }
  EXPECT_EQ(barrier.getType(), ComputeStreamType::get(&context));
  EXPECT_TRUE(verifies()) << (messages.empty() ? "" : messages.front());

  // Changing a group through its mutable range updates the segment sizes.
  await.getOutsMutable().clear();
  EXPECT_EQ(await.getProperties().operandSegmentSizes, (std::array<int32_t, 2>{1, 0}));
  EXPECT_EQ(await.getAwaitables().size(), 1u);
}

TEST_F(ExecOpBuildersTest, CreationFunctionsRefuseBadOps) {
  Block &block = body({memref({4}), memref({8})});
  Value a = block.getArgument(0), b = block.getArgument(1);
  // An allocation of a dynamic shape without its shape, and a copy between
  // two types, report and give no op.
  EXPECT_FALSE(tryMakeAllocOpWithTypes(builder, unknown(),
                                       TypeRange{memref({ShapedType::kDynamic})}, ValueRange{}));
  EXPECT_FALSE(tryMakeCopyOp(builder, unknown(), ValueRange{a, b}));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "'exec.alloc' op dynamic-shape memref result requires a meta_type "
                          "operand to specify the runtime shape",
                          "'exec.copy' op requires the same type for all operands and results"}));
  EXPECT_TRUE(block.empty());
  // The inferring forms give the inferred types.
  messages.clear();
  auto copy = tryMakeCopyOp(builder, unknown(), ValueRange{a, a});
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy.getType(), a.getType());
  auto scalar = tryMakeScalarOp(builder, unknown(), ValueRange{},
                                {builder.getNamedAttr("value", builder.getF16FloatAttr(2))});
  ASSERT_TRUE(scalar);
  EXPECT_EQ(scalar.getType(), builder.getF16Type());
  EXPECT_TRUE(messages.empty());
}

TEST_F(ExecOpBuildersTest, PropertiesFromADictionary) {
  Block &block = body({memref({4}), context_("k")});
  Value m = block.getArgument(0), ctx = block.getArgument(1);
  Operation *constBuffer = AllocConstOp::create(builder, unknown(), memref({4}), "c");
  Operation *view = AllocViewOp::create(builder, unknown(), memref({4}), m, APInt(64, 0));
  Operation *extract = ContextExtractOp::create(builder, unknown(), f32(), ctx, APInt(64, 0));
  Operation *scalar = ScalarOp::create(builder, unknown(), builder.getI32IntegerAttr(1));
  Operation *copy = CopyOp::create(builder, unknown(), m, m);
  Operation *constant;
  {
    OpBuilder::InsertionGuard guard(builder);
    builder.setInsertionPointToStart(module->getBody());
    constant = ConstOp::create(builder, unknown(), "c", builder.getI32IntegerAttr(1));
  }
  auto dictionary = [&](StringRef key, Attribute value) {
    return builder.getDictionaryAttr(builder.getNamedAttr(key, value));
  };
  struct Case {
    Operation *op;
    Attribute attribute;
    const char *message;
  };
  const Case cases[] = {
      {constBuffer, builder.getUnitAttr(), "expected DictionaryAttr to set properties"},
      {constBuffer, dictionary("name", builder.getStringAttr("c")),
       "Invalid attribute `name` in property conversion: \"c\""},
      {view, dictionary("offset", builder.getStringAttr("x")),
       "Invalid attribute `offset` in property conversion: \"x\""},
      {view, dictionary("is_type_adaptation", builder.getBoolAttr(true)),
       "Invalid attribute `is_type_adaptation` in property conversion: true"},
      {extract, dictionary("slot_index", builder.getF32FloatAttr(1)),
       "Invalid attribute `slot_index` in property conversion: 1.000000e+00 : f32"},
      {scalar, dictionary("value", builder.getArrayAttr({})),
       "Invalid attribute `value` in property conversion: []"},
      {constant, dictionary("alignment", builder.getStringAttr("x")),
       "Invalid attribute `alignment` in property conversion: \"x\""},
      {constant, dictionary("sym_name", builder.getI32IntegerAttr(1)),
       "Invalid attribute `sym_name` in property conversion: 1 : i32"},
      {copy, dictionary("x", builder.getUnitAttr()), "this operation does not support properties"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    messages.clear();
    EXPECT_TRUE(failed(
        c.op->setPropertiesFromAttribute(c.attribute, [&] { return emitError(unknown()); })));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
}

TEST_F(ExecOpBuildersTest, PropertiesToADictionary) {
  auto constant = ConstOp::create(builder, unknown(), builder.getStringAttr("c"),
                                  builder.getI32IntegerAttr(1), builder.getI64IntegerAttr(16));
  auto dictionary = cast<DictionaryAttr>(constant->getPropertiesAsAttribute());
  std::vector<std::string> names;
  for (NamedAttribute entry : dictionary)
    names.push_back(entry.getName().str());
  EXPECT_EQ(names, (std::vector<std::string>{"alignment", "sym_name", "value"}));
  ConstOp::Properties copy;
  ASSERT_TRUE(succeeded(
      ConstOp::setPropertiesFromAttr(copy, dictionary, [&] { return emitError(unknown()); })));
  EXPECT_TRUE(copy == constant.getProperties());
  EXPECT_EQ(ConstOp::computePropertiesHash(copy),
            ConstOp::computePropertiesHash(constant.getProperties()));
  // Nothing set gives no dictionary; the await always has its segment sizes,
  // under either name.
  EXPECT_FALSE(ScalarOp::getPropertiesAsAttr(&context, ScalarOp::Properties()));
  AsyncAwaitOp::Properties sizes;
  ASSERT_TRUE(succeeded(AsyncAwaitOp::setPropertiesFromAttr(
      sizes,
      builder.getDictionaryAttr(
          builder.getNamedAttr("operand_segment_sizes", builder.getDenseI32ArrayAttr({2, 1}))),
      [&] { return emitError(unknown()); })));
  EXPECT_EQ(sizes.operandSegmentSizes, (std::array<int32_t, 2>{2, 1}));
  auto back = cast<DictionaryAttr>(AsyncAwaitOp::getPropertiesAsAttr(&context, sizes));
  EXPECT_EQ(back.get("operandSegmentSizes"), builder.getDenseI32ArrayAttr({2, 1}));
  constant->erase();
}

TEST_F(ExecOpBuildersTest, AdaptorsReportWithTheOpName) {
  Block &block = body({context_("k")});
  Value ctx = block.getArgument(0);
  struct Case {
    std::function<LogicalResult()> verify;
    const char *message;
  };
  const Case cases[] = {
      {[&] {
         return AllocConstOp::Adaptor(ValueRange{}, DictionaryAttr(), AllocConstOp::Properties())
             .verify(unknown());
       },
       "'exec.alloc_const' op requires attribute 'name'"},
      {[&] {
         return AllocViewOp::Adaptor(ValueRange{ctx}, DictionaryAttr(), AllocViewOp::Properties())
             .verify(unknown());
       },
       "'exec.alloc_view' op requires attribute 'offset'"},
      {[&] {
         AllocViewOp::Properties properties;
         properties.offset = builder.getI64IntegerAttr(4);
         return AllocViewOp::Adaptor(ValueRange{ctx}, DictionaryAttr(), properties)
             .verify(unknown());
       },
       "'exec.alloc_view' op attribute 'offset' failed to satisfy constraint: index attribute"},
      {[&] {
         return ConstOp::Adaptor(ValueRange{}, DictionaryAttr(), ConstOp::Properties())
             .verify(unknown());
       },
       "'exec.const' op requires attribute 'sym_name'"},
      {[&] {
         ConstOp::Properties properties;
         properties.sym_name = builder.getStringAttr("c");
         return ConstOp::Adaptor(ValueRange{}, DictionaryAttr(), properties).verify(unknown());
       },
       "'exec.const' op requires attribute 'value'"},
      {[&] {
         ConstOp::Properties properties;
         properties.sym_name = builder.getStringAttr("c");
         properties.value = builder.getI32IntegerAttr(1);
         properties.alignment = builder.getI32IntegerAttr(8);
         return ConstOp::Adaptor(ValueRange{}, DictionaryAttr(), properties).verify(unknown());
       },
       "'exec.const' op attribute 'alignment' failed to satisfy constraint: 64-bit signless "
       "integer attribute"},
      {[&] {
         return ContextExtractOp::Adaptor(ValueRange{ctx}, DictionaryAttr(),
                                          ContextExtractOp::Properties())
             .verify(unknown());
       },
       "'exec.context_extract' op requires attribute 'slot_index'"},
      {[&] {
         ContextInsertOp::Properties properties;
         properties.slot_index = builder.getI32IntegerAttr(1);
         return ContextInsertOp::Adaptor(ValueRange{ctx, ctx}, DictionaryAttr(), properties)
             .verify(unknown());
       },
       "'exec.context_insert' op attribute 'slot_index' failed to satisfy constraint: index "
       "attribute"},
      {[&] {
         return ScalarOp::Adaptor(ValueRange{}, DictionaryAttr(), ScalarOp::Properties())
             .verify(unknown());
       },
       "'exec.scalar' op requires attribute 'value'"},
  };
  for (const Case &c : cases) {
    messages.clear();
    EXPECT_TRUE(failed(c.verify()));
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
  }
  // The await has no required property.
  messages.clear();
  EXPECT_TRUE(
      succeeded(AsyncAwaitOp::Adaptor(ValueRange{}, DictionaryAttr(), AsyncAwaitOp::Properties())
                    .verify(unknown())));
  EXPECT_TRUE(messages.empty());
}

TEST_F(ExecOpBuildersTest, BytecodeOfProperties) {
  OwningOpRef<ModuleOp> parsed = parse(R"(
exec.const @c 1 : i32 {alignment = 8 : i64}
exec.function @f(%b: memref<1024xi8>, %ctx: !exec.context<"k">) {
  %0 = exec.alloc_view(%b) {is_type_adaptation, offset = 0 : index} : (memref<1024xi8>) -> memref<1024x1xi8>
  %1 = exec.alloc_view(%b) {offset = 4 : index} : (memref<1024xi8>) -> memref<4xi8>
  %2 = exec.context_extract %ctx[2] : !exec.context<"k"> -> i64
  exec.return
}
)");
  ASSERT_TRUE(parsed);
  std::vector<AllocViewOp> views = all<AllocViewOp>(*parsed);
  ASSERT_EQ(views.size(), 2u);
  auto written = [&](auto op) {
    AttributeTape tape;
    AttributeTape::Writer writer(tape, 6);
    op.writeProperties(writer);
    return std::vector<Attribute>(tape.attributes.begin(), tape.attributes.end());
  };
  // Alphabetical: the optional flag (null when not set), then the offset.
  OpBuilder b(&context);
  EXPECT_EQ(written(views[0]), (std::vector<Attribute>{b.getUnitAttr(), b.getIndexAttr(0)}));
  EXPECT_EQ(written(views[1]), (std::vector<Attribute>{Attribute(), b.getIndexAttr(4)}));
  auto constant = first<ConstOp>(*parsed);
  EXPECT_EQ(written(constant), (std::vector<Attribute>{b.getI64IntegerAttr(8), b.getStringAttr("c"),
                                                       b.getI32IntegerAttr(1)}));
  EXPECT_EQ(written(first<ContextExtractOp>(*parsed)), (std::vector<Attribute>{b.getIndexAttr(2)}));

  // What is written reads back to equal properties.
  AttributeTape tape;
  AttributeTape::Writer writer(tape, 6);
  constant.writeProperties(writer);
  FailureOr<ConstOp::Properties> back = tape.readBack<ConstOp>(&context, 6);
  ASSERT_TRUE(succeeded(back));
  EXPECT_TRUE(*back == constant.getProperties());
}

TEST_F(ExecOpBuildersTest, AwaitSegmentSizesInOlderBytecode) {
  OwningOpRef<ModuleOp> parsed = parse(R"(
exec.function @f(%a: !exec.async.future<f32>, %o: !exec.async.future<f32>) {
  %0 = exec.async.await(%a) outs = (%o) {
  ^bb0(%x: f32):
    exec.yield(%x) : f32
  } : (!exec.async.future<f32>, !exec.async.future<f32>) -> !exec.async.future<f32>
  exec.return
}
)");
  ASSERT_TRUE(parsed);
  auto await = first<AsyncAwaitOp>(*parsed);

  // Version 5 writes the two sizes as one attribute; version 6 as integers.
  AttributeTape older;
  AttributeTape::Writer olderWriter(older, 5);
  await.writeProperties(olderWriter);
  EXPECT_EQ(std::vector<Attribute>(older.attributes.begin(), older.attributes.end()),
            std::vector<Attribute>{DenseI32ArrayAttr::get(&context, {1, 1})});
  AttributeTape newer;
  AttributeTape::Writer newerWriter(newer, 6);
  await.writeProperties(newerWriter);
  EXPECT_TRUE(newer.attributes.empty());
  EXPECT_FALSE(newer.integers.empty());
  for (auto [tape, version] : {std::pair{&older, 5}, std::pair{&newer, 6}}) {
    FailureOr<AsyncAwaitOp::Properties> back = tape->readBack<AsyncAwaitOp>(&context, version);
    ASSERT_TRUE(succeeded(back));
    EXPECT_EQ(back->operandSegmentSizes, (std::array<int32_t, 2>{1, 1}));
  }
  // Three sizes for the two groups do not read.
  older.attributes[0] = DenseI32ArrayAttr::get(&context, {1, 1, 0});
  messages.clear();
  EXPECT_TRUE(failed(older.readBack<AsyncAwaitOp>(&context, 5)));
  EXPECT_EQ(messages, std::vector<std::string>{"size mismatch for operand/result_segment_size"});
}

} // namespace
} // namespace ExecDialectTests
