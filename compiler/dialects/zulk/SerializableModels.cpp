//===- SerializableModels.cpp - program forms of builtin types ------------===//

#include "compiler/dialects/zulk/SerializableModels.h"

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"
#include "compiler/dialects/serializable/SerializableInterfaces.h"
#include "compiler/dialects/zulk/ZulkDialect.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinDialect.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/Location.h"
#include "llvm/ADT/StringSwitch.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace mlir::zulk;
namespace Z = mlir::QUIB::Compiler::ZULK;

uint64_t mlir::zulk::getProgramScalarCode(Type type) {
  std::string key;
  if (auto integer = dyn_cast<IntegerType>(type)) {
    unsigned width = integer.getWidth();
    if (width == 1)
      key = integer.isSignless() ? "i1" : "ui1";
    else
      key = (integer.isUnsigned() ? "ui" : "si") + std::to_string(width);
  } else if (isa<IndexType>(type)) {
    key = "ui64";
  } else if (auto complex = dyn_cast<ComplexType>(type)) {
    Type part = complex.getElementType();
    if (part.isF16() || part.isF32() || part.isF64())
      key = "cf" + std::to_string(part.getIntOrFloatBitWidth());
  } else {
    key = llvm::TypeSwitch<Type, std::string>(type)
              .Case<Float4E2M1FNType>([](auto) { return "f4e2m1fn"; })
              .Case<Float8E4M3FNType>([](auto) { return "f8e4m3fn"; })
              .Case<Float8E5M2Type>([](auto) { return "f8e5m2"; })
              .Case<Float8E8M0FNUType>([](auto) { return "f8e8m0fn"; })
              .Case<Float16Type>([](auto) { return "f16"; })
              .Case<Float32Type>([](auto) { return "f32"; })
              .Case<Float64Type>([](auto) { return "f64"; })
              .Case<BFloat16Type>([](auto) { return "bf16"; })
              .Default([](Type) { return ""; });
  }
  return llvm::StringSwitch<uint64_t>(key)
#define TARSEL_SCALAR_TYPE(kase, name, bits, bytes, mlirName, serializedId, programTag, storage) \
  .Case(mlirName, programTag)
#include "TarselNumerics/ScalarTypes.def"
#undef TARSEL_SCALAR_TYPE
      .Default(65535);
}

namespace {

/// A shape list with the dynamic marker written as -1.
template <typename T>
SmallVector<T> programShape(ArrayRef<int64_t> shape) {
  SmallVector<T> result;
  for (int64_t extent : shape)
    result.push_back(ShapedType::isDynamic(extent) ? T(-1) : T(extent));
  return result;
}

Attribute serializedTypeAttr(Type type) {
  if (auto serializable = dyn_cast<Z::ZULKSerializableType>(type))
    return TypeAttr::get(serializable.toZULKSerializableType());
  return TypeAttr::get(type);
}

/// The seven NDArray parameters: element type, 32-bit shape, ordering,
/// alignments, interleave, memory space, 64-bit shape.
ArrayAttr ndArrayParameters(ShapedType type) {
  MLIRContext *context = type.getContext();
  Builder builder(context);
  SmallVector<int32_t> ordering;
  for (int64_t axis = 0; axis < type.getRank(); ++axis)
    ordering.push_back(int32_t(axis));
  StringRef memorySpace;
  if (auto memref = dyn_cast<MemRefType>(type))
    if (auto space = dyn_cast_or_null<StringAttr>(memref.getMemorySpace()))
      memorySpace = space.getValue();
  return builder.getArrayAttr({
      serializedTypeAttr(type.getElementType()),
      builder.getDenseI32ArrayAttr(programShape<int32_t>(type.getShape())),
      builder.getDenseI32ArrayAttr(ordering),
      builder.getDenseI32ArrayAttr({}),
      builder.getDenseI32ArrayAttr({}),
      builder.getStringAttr(memorySpace),
      builder.getDenseI64ArrayAttr(programShape<int64_t>(type.getShape())),
  });
}

template <typename T>
struct NDArrayModel : Z::ZULKSerializableType::ExternalModel<NDArrayModel<T>, T> {
  Type toZULKSerializableType(Type type) const {
    return OperandType::get(type.getContext(), "NDArray", ndArrayParameters(cast<ShapedType>(type)));
  }
  StringRef getKernelId(Type) const { return "NDArray"; }
};

template <typename T>
struct ScalarModel : Z::ZULKSerializableType::ExternalModel<ScalarModel<T>, T> {
  Type toZULKSerializableType(Type type) const {
    Builder builder(type.getContext());
    return OperandType::get(type.getContext(), "Scalar",
                            builder.getArrayAttr({builder.getI64IntegerAttr(
                                int64_t(getProgramScalarCode(type)))}));
  }
  StringRef getKernelId(Type) const { return "Scalar"; }
};

/// The program form of a location when its kind has one, else its printed
/// form.
Attribute serializedOrPrinted(Location location) {
  if (auto serializable = dyn_cast<Z::ZULKSerializableAttr>(Attribute(location)))
    return serializable.toZULKSerializableAttr();
  std::string text;
  llvm::raw_string_ostream os(text);
  location.print(os);
  return StringAttr::get(location.getContext(), text);
}

struct FileLineColModel
    : Z::ZULKSerializableAttr::ExternalModel<FileLineColModel, FileLineColRange> {
  Attribute toZULKSerializableAttr(Attribute attr) const {
    auto location = cast<FileLineColRange>(attr);
    Builder builder(attr.getContext());
    auto i32 = [&](unsigned value) { return builder.getI32IntegerAttr(int32_t(value)); };
    if (location.getFilename() == "op_id")
      return builder.getDictionaryAttr({builder.getNamedAttr("op_id", i32(location.getStartLine()))});
    return builder.getDictionaryAttr({
        builder.getNamedAttr("column", i32(location.getStartColumn())),
        builder.getNamedAttr("filename", location.getFilename()),
        builder.getNamedAttr("line", i32(location.getStartLine())),
        builder.getNamedAttr("location_type", builder.getStringAttr("FileLineCol")),
    });
  }
};

struct FusedModel : Z::ZULKSerializableAttr::ExternalModel<FusedModel, FusedLoc> {
  Attribute toZULKSerializableAttr(Attribute attr) const {
    auto location = cast<FusedLoc>(attr);
    Builder builder(attr.getContext());
    SmallVector<Attribute> parts;
    for (Location part : location.getLocations())
      if (auto serializable = dyn_cast<Z::ZULKSerializableAttr>(Attribute(part)))
        parts.push_back(serializable.toZULKSerializableAttr());
    NamedAttrList entries;
    entries.append("location_type", builder.getStringAttr("Fused"));
    entries.append("sub_locations", builder.getArrayAttr(parts));
    if (Attribute metadata = location.getMetadata()) {
      Attribute form;
      if (auto serializable = dyn_cast<Z::ZULKSerializableAttr>(metadata)) {
        form = serializable.toZULKSerializableAttr();
      } else {
        std::string text;
        llvm::raw_string_ostream os(text);
        metadata.print(os);
        form = builder.getStringAttr(text);
      }
      entries.append("metadata", builder.getArrayAttr({form}));
    }
    return entries.getDictionary(attr.getContext());
  }
};

struct NameModel : Z::ZULKSerializableAttr::ExternalModel<NameModel, NameLoc> {
  Attribute toZULKSerializableAttr(Attribute attr) const {
    auto location = cast<NameLoc>(attr);
    Builder builder(attr.getContext());
    NamedAttrList entries;
    entries.append("location_type", builder.getStringAttr("NameLoc"));
    entries.append("name", location.getName());
    Location child = location.getChildLoc();
    if (!isa<UnknownLoc>(child))
      if (auto serializable = dyn_cast<Z::ZULKSerializableAttr>(Attribute(child)))
        entries.append("named_child_loc",
                       builder.getArrayAttr({serializable.toZULKSerializableAttr()}));
    return entries.getDictionary(attr.getContext());
  }
};

struct CallSiteModel : Z::ZULKSerializableAttr::ExternalModel<CallSiteModel, CallSiteLoc> {
  Attribute toZULKSerializableAttr(Attribute attr) const {
    auto location = cast<CallSiteLoc>(attr);
    Builder builder(attr.getContext());
    return builder.getDictionaryAttr({
        builder.getNamedAttr("callee", serializedOrPrinted(location.getCallee())),
        builder.getNamedAttr("caller", serializedOrPrinted(location.getCaller())),
        builder.getNamedAttr("location_type", builder.getStringAttr("CallSiteLoc")),
    });
  }
};

/// A debug-info location is written as a file location: the start of its
/// source range and the file of its scope.
struct DebugInfoLocationModel
    : Z::ZULKSerializableAttr::ExternalModel<DebugInfoLocationModel,
                                             QUIB::DebugInfo::LocationAttr> {
  Attribute toZULKSerializableAttr(Attribute attr) const {
    auto location = cast<QUIB::DebugInfo::LocationAttr>(attr);
    Builder builder(attr.getContext());
    std::string file = "-";
    if (auto scope = dyn_cast_or_null<QUIB::DebugInfo::ScopeAttrInterface>(location.getScope()))
      file = scope.getScopeFilePath();
    else
      emitWarning(location, "this location did not have its scope properly inlined");
    FileLineColRange source = location.getSrc();
    return builder.getDictionaryAttr({
        builder.getNamedAttr("column", builder.getI64IntegerAttr(source.getStartColumn())),
        builder.getNamedAttr("filename", builder.getStringAttr(file)),
        builder.getNamedAttr("line", builder.getI64IntegerAttr(source.getStartLine())),
        builder.getNamedAttr("location_type", builder.getStringAttr("FileLineCol")),
    });
  }
};

} // namespace

void mlir::zulk::registerZULKSerializableModels(DialectRegistry &registry) {
  registry.addExtension(+[](MLIRContext *context, BuiltinDialect *) {
    RankedTensorType::attachInterface<NDArrayModel<RankedTensorType>>(*context);
    MemRefType::attachInterface<NDArrayModel<MemRefType>>(*context);
    IntegerType::attachInterface<ScalarModel<IntegerType>>(*context);
    IndexType::attachInterface<ScalarModel<IndexType>>(*context);
    ComplexType::attachInterface<ScalarModel<ComplexType>>(*context);
    BFloat16Type::attachInterface<ScalarModel<BFloat16Type>>(*context);
    Float16Type::attachInterface<ScalarModel<Float16Type>>(*context);
    Float32Type::attachInterface<ScalarModel<Float32Type>>(*context);
    Float64Type::attachInterface<ScalarModel<Float64Type>>(*context);
    Float8E5M2Type::attachInterface<ScalarModel<Float8E5M2Type>>(*context);
    Float8E4M3FNType::attachInterface<ScalarModel<Float8E4M3FNType>>(*context);
    Float4E2M1FNType::attachInterface<ScalarModel<Float4E2M1FNType>>(*context);
    Float8E8M0FNUType::attachInterface<ScalarModel<Float8E8M0FNUType>>(*context);
    CallSiteLoc::attachInterface<CallSiteModel>(*context);
    FileLineColRange::attachInterface<FileLineColModel>(*context);
    FusedLoc::attachInterface<FusedModel>(*context);
    NameLoc::attachInterface<NameModel>(*context);
  });
  registry.addExtension(+[](MLIRContext *context, QUIB::DebugInfo::DebugInfoDialect *) {
    QUIB::DebugInfo::LocationAttr::attachInterface<DebugInfoLocationModel>(*context);
  });
}
