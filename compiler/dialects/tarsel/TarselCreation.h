//===- TarselCreation.h - creation functions of the ops ---------*- C++ -*-===//
//
// The `make<Class>...` functions through which the compiler creates the ops
// of the dialect. Each forwards to the op's generated `create`, so each has
// the overloads of the op's builders, with an explicit location or through
// an implicit-location builder:
//   make<Class>(operands and attributes)         result types inferred
//   make<Class>WithType(result type, ...)
//   make<Class>WithTypes(result types, ...)
//   make<Class>Generic(result types, operands, attributes)
//   make<Class>Generic(result types, operands, properties, attributes)
//   make<Class>FromOperands(operands, attributes)              inferred
//   make<Class>FromOperands(operands, properties, attributes)  inferred
// Creating an op whose dialect is not loaded in the builder's context is an
// internal error and stops the process (MLIR's "Building op ... isn't known
// in this MLIRContext" report).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_TARSEL_TARSELCREATION_H
#define TARSEL_COMPILER_DIALECTS_TARSEL_TARSELCREATION_H

#include "compiler/dialects/tarsel/TarselDialect.h"

#include "mlir/IR/Builders.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"

#include <concepts>
#include <utility>

namespace mlir::tarsel {
namespace creation {

template <typename OpT, typename... Args>
concept Creatable = requires(OpBuilder &builder, Location location,
                             Args &&...args) {
  OpT::create(builder, location, std::forward<Args>(args)...);
};

template <typename OpT, typename... Args>
concept CreatableHere = requires(ImplicitLocOpBuilder &builder,
                                 Args &&...args) {
  OpT::create(builder, std::forward<Args>(args)...);
};

template <typename... Args>
struct First {};
template <typename Head, typename... Tail>
struct First<Head, Tail...> {
  using type = Head;
};

/// The first argument of a creation call, by the builder form it selects.
template <typename... Args>
concept LeadsWithOperand =
    sizeof...(Args) > 0 && std::convertible_to<typename First<Args...>::type, Value>;
template <typename... Args>
concept LeadsWithType =
    sizeof...(Args) > 0 && std::convertible_to<typename First<Args...>::type, Type>;
template <typename... Args>
concept LeadsWithTypes = sizeof...(Args) > 0 &&
                         std::convertible_to<typename First<Args...>::type, TypeRange> &&
                         !std::convertible_to<typename First<Args...>::type, Type>;

template <typename OpT>
concept InfersResultTypes =
    OpT::template hasTrait<InferTypeOpInterface::Trait>();

/// Stops the process unless `OpT` is registered in `context`: without its
/// dialect loaded the op would be created unregistered and could not be
/// handed back as `OpT`.
template <typename OpT>
void requireRegistered(MLIRContext *context) {
  if (LLVM_UNLIKELY(
          !RegisteredOperationName::lookup(TypeID::get<OpT>(), context)))
    llvm::report_fatal_error(
        "Building op `" + OpT::getOperationName() +
        "` but it isn't known in this MLIRContext: the dialect may not "
        "be loaded or this operation hasn't been added by the dialect. See "
        "also https://mlir.llvm.org/getting_started/Faq/"
        "#registered-loaded-dependent-whats-up-with-dialects-management");
}

template <typename OpT, typename... Args>
OpT createChecked(OpBuilder &builder, Location location, Args &&...args) {
  requireRegistered<OpT>(location.getContext());
  return OpT::create(builder, location, std::forward<Args>(args)...);
}

template <typename OpT, typename... Args>
OpT createCheckedHere(ImplicitLocOpBuilder &builder, Args &&...args) {
  return createChecked<OpT>(builder, builder.getLoc(),
                            std::forward<Args>(args)...);
}

} // namespace creation

#define TARSEL_OP(Class)                                                       \
  template <typename... Args>                                                  \
    requires creation::LeadsWithOperand<Args...> &&                            \
             creation::Creatable<Class, Args...>                               \
  Class make##Class(OpBuilder &builder, Location location, Args &&...args) {   \
    return creation::createChecked<Class>(builder, location, std::forward<Args>(args)...);      \
  }                                                                            \
  template <typename... Args>                                                  \
    requires creation::LeadsWithOperand<Args...> &&                            \
             creation::CreatableHere<Class, Args...>                           \
  Class make##Class(ImplicitLocOpBuilder &builder, Args &&...args) {           \
    return creation::createCheckedHere<Class>(builder, std::forward<Args>(args)...);                \
  }                                                                            \
  template <typename... Args>                                                  \
    requires creation::LeadsWithType<Args...> &&                               \
             creation::Creatable<Class, Args...>                               \
  Class make##Class##WithType(OpBuilder &builder, Location location,           \
                              Args &&...args) {                                \
    return creation::createChecked<Class>(builder, location, std::forward<Args>(args)...);      \
  }                                                                            \
  template <typename... Args>                                                  \
    requires creation::LeadsWithType<Args...> &&                               \
             creation::CreatableHere<Class, Args...>                           \
  Class make##Class##WithType(ImplicitLocOpBuilder &builder, Args &&...args) { \
    return creation::createCheckedHere<Class>(builder, std::forward<Args>(args)...);                \
  }                                                                            \
  template <typename... Args>                                                  \
    requires creation::LeadsWithTypes<Args...> &&                              \
             creation::Creatable<Class, Args...>                               \
  Class make##Class##WithTypes(OpBuilder &builder, Location location,          \
                               Args &&...args) {                               \
    return creation::createChecked<Class>(builder, location, std::forward<Args>(args)...);      \
  }                                                                            \
  template <typename... Args>                                                  \
    requires creation::LeadsWithTypes<Args...> &&                              \
             creation::CreatableHere<Class, Args...>                           \
  Class make##Class##WithTypes(ImplicitLocOpBuilder &builder,                  \
                               Args &&...args) {                               \
    return creation::createCheckedHere<Class>(builder, std::forward<Args>(args)...);                \
  }                                                                            \
  inline Class make##Class##Generic(                                           \
      OpBuilder &builder, Location location, TypeRange resultTypes,            \
      ValueRange operands, ArrayRef<NamedAttribute> attributes = {}) {         \
    return creation::createChecked<Class>(builder, location, resultTypes, operands,             \
                         attributes);                                          \
  }                                                                            \
  inline Class make##Class##Generic(                                           \
      ImplicitLocOpBuilder &builder, TypeRange resultTypes,                    \
      ValueRange operands, ArrayRef<NamedAttribute> attributes = {}) {         \
    return creation::createCheckedHere<Class>(builder, resultTypes, operands, attributes);          \
  }                                                                            \
  inline Class make##Class##Generic(                                           \
      OpBuilder &builder, Location location, TypeRange resultTypes,            \
      ValueRange operands, const Class::Properties &properties,                \
      ArrayRef<NamedAttribute> discardableAttributes = {}) {                   \
    return creation::createChecked<Class>(builder, location, resultTypes, operands,             \
                         properties, discardableAttributes);                   \
  }                                                                            \
  inline Class make##Class##Generic(                                           \
      ImplicitLocOpBuilder &builder, TypeRange resultTypes,                    \
      ValueRange operands, const Class::Properties &properties,                \
      ArrayRef<NamedAttribute> discardableAttributes = {}) {                   \
    return creation::createCheckedHere<Class>(builder, resultTypes, operands, properties,           \
                         discardableAttributes);                               \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires creation::InfersResultTypes<OpT>                                  \
  OpT make##Class##FromOperands(OpBuilder &builder, Location location,         \
                                ValueRange operands,                           \
                                ArrayRef<NamedAttribute> attributes = {}) {    \
    return creation::createChecked<OpT>(builder, location, operands, attributes);               \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires creation::InfersResultTypes<OpT>                                  \
  OpT make##Class##FromOperands(ImplicitLocOpBuilder &builder,                 \
                                ValueRange operands,                           \
                                ArrayRef<NamedAttribute> attributes = {}) {    \
    return creation::createCheckedHere<OpT>(builder, operands, attributes);                         \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires creation::InfersResultTypes<OpT>                                  \
  OpT make##Class##FromOperands(                                               \
      OpBuilder &builder, Location location, ValueRange operands,              \
      const typename OpT::Properties &properties,                              \
      ArrayRef<NamedAttribute> discardableAttributes = {}) {                   \
    return creation::createChecked<OpT>(builder, location, operands, properties,                \
                       discardableAttributes);                                 \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires creation::InfersResultTypes<OpT>                                  \
  OpT make##Class##FromOperands(                                               \
      ImplicitLocOpBuilder &builder, ValueRange operands,                      \
      const typename OpT::Properties &properties,                              \
      ArrayRef<NamedAttribute> discardableAttributes = {}) {                   \
    return creation::createCheckedHere<OpT>(builder, operands, properties, discardableAttributes);  \
  }
#include "compiler/dialects/tarsel/TarselOps.def"

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_DIALECTS_TARSEL_TARSELCREATION_H
