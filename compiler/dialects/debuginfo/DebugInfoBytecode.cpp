//===- DebugInfoBytecode.cpp - bytecode form of the debug-info dialect ----===//
//
// Reads and writes the dialect's attributes and types member by member (the
// generated functions of DebugInfoBytecode.td). The bytes come from files:
// numbers that do not fit their parameter, flag sets with invalid bits and
// attributes that do not verify are refused with an error.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/debuginfo/DebugInfoDialect.h"

#include "mlir/Bytecode/BytecodeImplementation.h"
#include "llvm/ADT/TypeSwitch.h"
#include "llvm/Support/TypeName.h"

#include <limits>
#include <type_traits>

namespace mlir::QUIB::DebugInfo {
namespace {

template <typename IntT>
LogicalResult readNarrowInt(DialectBytecodeReader &reader, IntT &result) {
  using Limits = std::numeric_limits<IntT>;
  if constexpr (std::is_signed_v<IntT>) {
    int64_t value = 0;
    if (failed(reader.readSignedVarInt(value)))
      return failure();
    if (value < Limits::min() || value > Limits::max())
      return reader.emitError() << "value " << value << " does not fit in " << Limits::digits + 1
                                << " bits";
    result = static_cast<IntT>(value);
  } else {
    uint64_t value = 0;
    if (failed(reader.readVarInt(value)))
      return failure();
    if (value > Limits::max())
      return reader.emitError() << "value " << value << " does not fit in " << Limits::digits
                                << " bits";
    result = static_cast<IntT>(value);
  }
  return success();
}

template <typename FlagsT>
LogicalResult readFlags(DialectBytecodeReader &reader, FlagsT &result) {
  result = FlagsT{};
  uint32_t bits = 0;
  if (failed(readNarrowInt(reader, bits)))
    return failure();
  std::optional<FlagsT> flags;
  if constexpr (std::is_same_v<FlagsT, DIFlags>)
    flags = symbolizeDIFlags(bits);
  else
    flags = symbolizeSubprogramFlags(bits);
  if (!flags)
    return reader.emitError() << "invalid " << llvm::getTypeName<FlagsT>() << " value " << bits;
  result = *flags;
  return success();
}

template <typename AttrT>
LogicalResult readOptionalAttrOf(DialectBytecodeReader &reader, AttrT &result) {
  Attribute attr;
  if (failed(reader.readOptionalAttribute(attr)))
    return failure();
  result = dyn_cast_if_present<AttrT>(attr);
  if (attr && !result)
    return reader.emitError() << "expected " << llvm::getTypeName<AttrT>() << ", but got: " << attr;
  return success();
}

LogicalResult readOptionalType(DialectBytecodeReader &reader, DIType &result) {
  bool present = false;
  if (failed(reader.readBool(present)))
    return failure();
  result = {};
  return present ? reader.readType<DIType>(result) : success();
}

void writeOptionalType(DialectBytecodeWriter &writer, DIType type) {
  writer.writeOwnedBool(static_cast<bool>(type));
  if (type)
    writer.writeType(type);
}

/// Builds through the verifying builder; the one that takes its context
/// from a parameter when the kind declares one.
template <typename AttrT, typename... Args>
AttrT getCheckedFromBytecode(DialectBytecodeReader &reader, MLIRContext *context,
                             Args &&...args) {
  auto emitError = [&] { return reader.emitError(); };
  if constexpr (requires { AttrT::getChecked(emitError, std::forward<Args>(args)...); })
    return AttrT::getChecked(emitError, std::forward<Args>(args)...);
  else
    return AttrT::getChecked(emitError, context, std::forward<Args>(args)...);
}

#include "compiler/dialects/debuginfo/DebugInfoBytecode.cpp.inc"

struct DebugInfoBytecodeInterface : public BytecodeDialectInterface {
  explicit DebugInfoBytecodeInterface(Dialect *dialect) : BytecodeDialectInterface(dialect) {}

  Attribute readAttribute(DialectBytecodeReader &reader) const override {
    return DebugInfo::readAttribute(getContext(), reader);
  }

  LogicalResult writeAttribute(Attribute attr, DialectBytecodeWriter &writer) const override {
    return DebugInfo::writeAttribute(attr, writer);
  }

  Type readType(DialectBytecodeReader &reader) const override {
    return DebugInfo::readType(getContext(), reader);
  }

  LogicalResult writeType(Type type, DialectBytecodeWriter &writer) const override {
    return DebugInfo::writeType(type, writer);
  }
};

} // namespace

void DebugInfoDialect::registerBytecodeInterface() {
  addInterfaces<DebugInfoBytecodeInterface>();
}

} // namespace mlir::QUIB::DebugInfo
