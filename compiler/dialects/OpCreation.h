//===- OpCreation.h - creation functions of a dialect's ops -----*- C++ -*-===//
//
// The `make<Class>...` functions through which the compiler creates ops,
// generated for each op of a dialect from the dialect's own op list:
//
//   namespace mlir::zulk {
//   #define ZULK_OP(Class) TARSEL_OP_CREATION_FUNCTIONS(Class)
//   #include "compiler/dialects/zulk/ZulkOps.def"
//   }
//
// The macro must be expanded in the namespace of the op classes. Each ending
// form forwards to the op's generated `create`, so it has the overloads of
// the op's builders, with an explicit location or through an
// implicit-location builder:
//   make<Class>(operands and attributes)         result types inferred, or
//                                                none (an op without results)
//   make<Class>WithType(result type, ...)
//   make<Class>WithTypes(result types, ...)
//   make<Class>Generic(result types, operands, attributes)
//   make<Class>Generic(result types, operands, properties, attributes)
//   make<Class>FromOperands(operands, attributes)              inferred
//   make<Class>FromOperands(operands, properties, attributes)  inferred
// These end the process where the generated builders do: on a failed result
// type inference ("Failed to infer result type(s).") or property conversion,
// and when the op's dialect is not loaded in the builder's context (MLIR's
// "Building op ... isn't known in this MLIRContext" report). Use them for ops
// built from values the compiler has made itself.
//
// The failable forms are for operands that come from outside (a model file,
// a frontend), as passes and importers have them. They never end the
// process: on failure they report at the location and return a null op.
//   tryMake<Class>(operands, attributes)              result types inferred
//   tryMake<Class>(operands, properties, attributes)  result types inferred
//   tryMake<Class>WithTypes(result types, operands, attributes)
// Each checks that the dialect is loaded, the operand count when the op has
// a fixed one, converts the attributes to properties, infers the result
// types, creates the op and verifies it (without its nested ops); an op that
// fails verification is erased again. They serve ops without regions.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_OPCREATION_H
#define TARSEL_COMPILER_DIALECTS_OPCREATION_H

#include "mlir/IR/Builders.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/ImplicitLocOpBuilder.h"
#include "mlir/IR/OpDefinition.h"
#include "mlir/IR/OperationSupport.h"
#include "mlir/IR/Verifier.h"
#include "mlir/Interfaces/InferTypeOpInterface.h"
#include "llvm/Support/ErrorHandling.h"

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace mlir::op_creation {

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
concept LeadsWithOperands =
    sizeof...(Args) > 0 && std::convertible_to<typename First<Args...>::type, ValueRange>;
template <typename... Args>
concept LeadsWithType =
    sizeof...(Args) > 0 && std::convertible_to<typename First<Args...>::type, Type>;
template <typename... Args>
concept LeadsWithTypes = sizeof...(Args) > 0 &&
                         std::convertible_to<typename First<Args...>::type, TypeRange> &&
                         !std::convertible_to<typename First<Args...>::type, Type> &&
                         !LeadsWithOperands<Args...>;
template <typename... Args>
concept LeadsWithLocation =
    sizeof...(Args) > 0 && std::convertible_to<typename First<Args...>::type, Location>;
/// The forms without result types: operands, attributes or nothing first.
/// A location first is the explicit location of the other overload.
template <typename... Args>
concept LeadsWithoutResultTypes =
    LeadsWithOperands<Args...> ||
    (!LeadsWithType<Args...> && !LeadsWithTypes<Args...> && !LeadsWithLocation<Args...>);

template <typename OpT>
concept InfersResultTypes =
    OpT::template hasTrait<InferTypeOpInterface::Trait>();

template <typename OpT>
concept WithoutRegions = OpT::template hasTrait<OpTrait::ZeroRegions>();

template <typename OpT>
concept HasProperties =
    !std::is_same_v<typename OpT::Properties, EmptyProperties>;

/// MLIR's report of an op whose dialect is not loaded.
template <typename OpT>
std::string unknownOpMessage() {
  return ("Building op `" + OpT::getOperationName() +
          "` but it isn't known in this MLIRContext: the dialect may not "
          "be loaded or this operation hasn't been added by the dialect. See "
          "also https://mlir.llvm.org/getting_started/Faq/"
          "#registered-loaded-dependent-whats-up-with-dialects-management")
      .str();
}

/// Stops the process unless `OpT` is registered in `context`: without its
/// dialect loaded the op would be created unregistered and could not be
/// handed back as `OpT`.
template <typename OpT>
void requireRegistered(MLIRContext *context) {
  if (LLVM_UNLIKELY(
          !RegisteredOperationName::lookup(TypeID::get<OpT>(), context)))
    llvm::report_fatal_error(llvm::Twine(unknownOpMessage<OpT>()));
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

//===----------------------------------------------------------------------===//
// Failable creation
//===----------------------------------------------------------------------===//

/// The operand count of `OpT` when it is fixed (up to 18 operands).
template <typename OpT>
constexpr std::optional<unsigned> fixedOperandCount() {
  if constexpr (OpT::template hasTrait<OpTrait::ZeroOperands>())
    return 0u;
  else if constexpr (OpT::template hasTrait<OpTrait::OneOperand>())
    return 1u;
  else
    return []<unsigned... I>(std::integer_sequence<unsigned, I...>)
               -> std::optional<unsigned> {
      std::optional<unsigned> count;
      ((OpT::template hasTrait<OpTrait::NOperands<I + 2>::template Impl>()
            ? (void)(count = I + 2)
            : (void)0),
       ...);
      return count;
    }(std::make_integer_sequence<unsigned, 17>{});
}

/// Reports, in the words of MLIR's verifier, an operand count that `OpT`
/// does not take; false when the count is right or not fixed.
template <typename OpT>
bool reportWrongOperandCount(Location location, size_t count) {
  constexpr std::optional<unsigned> expected = fixedOperandCount<OpT>();
  if constexpr (!expected) {
    return false;
  } else {
    if (*expected == count)
      return false;
    InFlightDiagnostic diag = emitError(location)
                              << "'" << OpT::getOperationName() << "' op ";
    if constexpr (*expected == 0)
      diag << "requires zero operands";
    else if constexpr (*expected == 1)
      diag << "requires a single operand";
    else
      diag << "expected " << *expected << " operands, but found " << count;
    return true;
  }
}

/// Fills `state` (made for `OpT` at `location`) with `operands` and
/// `attributes`, inherent ones converted into the op's properties; false
/// after a report when the dialect is not loaded, the operand count is wrong
/// or a conversion fails.
template <typename OpT>
bool prepareState(OperationState &state, ValueRange operands,
                  ArrayRef<NamedAttribute> attributes) {
  Location location = state.location;
  MLIRContext *context = location.getContext();
  std::optional<RegisteredOperationName> info = state.name.getRegisteredInfo();
  if (!info || info->getTypeID() != TypeID::get<OpT>()) {
    emitError(location) << unknownOpMessage<OpT>();
    return false;
  }
  if (reportWrongOperandCount<OpT>(location, operands.size()))
    return false;
  state.addOperands(operands);
  state.addAttributes(attributes);
  if constexpr (HasProperties<OpT>) {
    if (!attributes.empty()) {
      OpaqueProperties properties =
          &state.getOrAddProperties<typename OpT::Properties>();
      if (failed(info->setOpPropertiesFromAttribute(
              state.name, properties, state.attributes.getDictionary(context),
              [&] { return emitError(location); })))
        return false;
    }
  }
  return true;
}

/// Infers the result types of the op of `state` into it; false after the
/// inference's own report.
template <typename OpT>
bool inferInto(OperationState &state) {
  SmallVector<Type, 2> types;
  if (failed(OpT::inferReturnTypes(
          state.getContext(), state.location, state.operands,
          state.attributes.getDictionary(state.getContext()),
          state.getRawProperties(), state.regions, types)))
    return false;
  state.addTypes(types);
  return true;
}

/// Creates the op of `state` and verifies it; erases it again and gives null
/// when it does not verify.
template <typename OpT>
OpT createVerified(OpBuilder &builder, OperationState &state) {
  Operation *op = builder.create(state);
  if (failed(verify(op, /*verifyRecursively=*/false))) {
    op->erase();
    return nullptr;
  }
  return cast<OpT>(op);
}

template <typename OpT>
  requires InfersResultTypes<OpT> && WithoutRegions<OpT>
OpT tryCreate(OpBuilder &builder, Location location, ValueRange operands,
              ArrayRef<NamedAttribute> attributes) {
  OperationState state(location, OpT::getOperationName());
  if (!prepareState<OpT>(state, operands, attributes) || !inferInto<OpT>(state))
    return nullptr;
  return createVerified<OpT>(builder, state);
}

template <typename OpT>
  requires InfersResultTypes<OpT> && WithoutRegions<OpT>
OpT tryCreate(OpBuilder &builder, Location location, ValueRange operands,
              const typename OpT::Properties &properties,
              ArrayRef<NamedAttribute> discardableAttributes) {
  OperationState state(location, OpT::getOperationName());
  if (!prepareState<OpT>(state, operands, discardableAttributes))
    return nullptr;
  state.useProperties(const_cast<typename OpT::Properties &>(properties));
  if (!inferInto<OpT>(state))
    return nullptr;
  return createVerified<OpT>(builder, state);
}

template <typename OpT>
  requires WithoutRegions<OpT>
OpT tryCreateWithTypes(OpBuilder &builder, Location location,
                       TypeRange resultTypes, ValueRange operands,
                       ArrayRef<NamedAttribute> attributes) {
  OperationState state(location, OpT::getOperationName());
  if (!prepareState<OpT>(state, operands, attributes))
    return nullptr;
  state.addTypes(resultTypes);
  return createVerified<OpT>(builder, state);
}

} // namespace mlir::op_creation

/// The creation functions of the op class `Class` (see above); expand it in
/// the namespace of the op classes.
#define TARSEL_OP_CREATION_FUNCTIONS(Class)                                    \
  TARSEL_OP_CREATION_FUNCTIONS_NAMED(Class, Class)

/// The same functions named after `Name` rather than the class
/// (`make<Name>WithType` ...), for dialects whose class names would clash
/// with another dialect's creation functions.
#define TARSEL_OP_CREATION_FUNCTIONS_NAMED(Class, Name)                        \
  template <typename... Args>                                                  \
    requires ::mlir::op_creation::LeadsWithoutResultTypes<Args...> &&          \
             ::mlir::op_creation::Creatable<Class, Args...>                    \
  Class make##Name(::mlir::OpBuilder &builder, ::mlir::Location location,     \
                    Args &&...args) {                                          \
    return ::mlir::op_creation::createChecked<Class>(                          \
        builder, location, std::forward<Args>(args)...);                       \
  }                                                                            \
  template <typename... Args>                                                  \
    requires ::mlir::op_creation::LeadsWithoutResultTypes<Args...> &&          \
             ::mlir::op_creation::CreatableHere<Class, Args...>                \
  Class make##Name(::mlir::ImplicitLocOpBuilder &builder, Args &&...args) {   \
    return ::mlir::op_creation::createCheckedHere<Class>(                      \
        builder, std::forward<Args>(args)...);                                 \
  }                                                                            \
  template <typename... Args>                                                  \
    requires ::mlir::op_creation::LeadsWithType<Args...> &&                    \
             ::mlir::op_creation::Creatable<Class, Args...>                    \
  Class make##Name##WithType(::mlir::OpBuilder &builder,                      \
                              ::mlir::Location location, Args &&...args) {     \
    return ::mlir::op_creation::createChecked<Class>(                          \
        builder, location, std::forward<Args>(args)...);                       \
  }                                                                            \
  template <typename... Args>                                                  \
    requires ::mlir::op_creation::LeadsWithType<Args...> &&                    \
             ::mlir::op_creation::CreatableHere<Class, Args...>                \
  Class make##Name##WithType(::mlir::ImplicitLocOpBuilder &builder,           \
                              Args &&...args) {                                \
    return ::mlir::op_creation::createCheckedHere<Class>(                      \
        builder, std::forward<Args>(args)...);                                 \
  }                                                                            \
  template <typename... Args>                                                  \
    requires ::mlir::op_creation::LeadsWithTypes<Args...> &&                   \
             ::mlir::op_creation::Creatable<Class, Args...>                    \
  Class make##Name##WithTypes(::mlir::OpBuilder &builder,                     \
                               ::mlir::Location location, Args &&...args) {    \
    return ::mlir::op_creation::createChecked<Class>(                          \
        builder, location, std::forward<Args>(args)...);                       \
  }                                                                            \
  template <typename... Args>                                                  \
    requires ::mlir::op_creation::LeadsWithTypes<Args...> &&                   \
             ::mlir::op_creation::CreatableHere<Class, Args...>                \
  Class make##Name##WithTypes(::mlir::ImplicitLocOpBuilder &builder,          \
                               Args &&...args) {                               \
    return ::mlir::op_creation::createCheckedHere<Class>(                      \
        builder, std::forward<Args>(args)...);                                 \
  }                                                                            \
  inline Class make##Name##Generic(                                           \
      ::mlir::OpBuilder &builder, ::mlir::Location location,                   \
      ::mlir::TypeRange resultTypes, ::mlir::ValueRange operands,              \
      ::llvm::ArrayRef<::mlir::NamedAttribute> attributes = {}) {              \
    return ::mlir::op_creation::createChecked<Class>(                          \
        builder, location, resultTypes, operands, attributes);                 \
  }                                                                            \
  inline Class make##Name##Generic(                                           \
      ::mlir::ImplicitLocOpBuilder &builder, ::mlir::TypeRange resultTypes,    \
      ::mlir::ValueRange operands,                                             \
      ::llvm::ArrayRef<::mlir::NamedAttribute> attributes = {}) {              \
    return ::mlir::op_creation::createCheckedHere<Class>(                      \
        builder, resultTypes, operands, attributes);                           \
  }                                                                            \
  inline Class make##Name##Generic(                                           \
      ::mlir::OpBuilder &builder, ::mlir::Location location,                   \
      ::mlir::TypeRange resultTypes, ::mlir::ValueRange operands,              \
      const Class::Properties &properties,                                     \
      ::llvm::ArrayRef<::mlir::NamedAttribute> discardableAttributes = {}) {   \
    return ::mlir::op_creation::createChecked<Class>(                          \
        builder, location, resultTypes, operands, properties,                  \
        discardableAttributes);                                                \
  }                                                                            \
  inline Class make##Name##Generic(                                           \
      ::mlir::ImplicitLocOpBuilder &builder, ::mlir::TypeRange resultTypes,    \
      ::mlir::ValueRange operands, const Class::Properties &properties,        \
      ::llvm::ArrayRef<::mlir::NamedAttribute> discardableAttributes = {}) {   \
    return ::mlir::op_creation::createCheckedHere<Class>(                      \
        builder, resultTypes, operands, properties, discardableAttributes);    \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::InfersResultTypes<OpT>                       \
  OpT make##Name##FromOperands(                                               \
      ::mlir::OpBuilder &builder, ::mlir::Location location,                   \
      ::mlir::ValueRange operands,                                             \
      ::llvm::ArrayRef<::mlir::NamedAttribute> attributes = {}) {              \
    return ::mlir::op_creation::createChecked<OpT>(builder, location,          \
                                                   operands, attributes);      \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::InfersResultTypes<OpT>                       \
  OpT make##Name##FromOperands(                                               \
      ::mlir::ImplicitLocOpBuilder &builder, ::mlir::ValueRange operands,      \
      ::llvm::ArrayRef<::mlir::NamedAttribute> attributes = {}) {              \
    return ::mlir::op_creation::createCheckedHere<OpT>(builder, operands,      \
                                                       attributes);            \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::InfersResultTypes<OpT>                       \
  OpT make##Name##FromOperands(                                               \
      ::mlir::OpBuilder &builder, ::mlir::Location location,                   \
      ::mlir::ValueRange operands, const typename OpT::Properties &properties, \
      ::llvm::ArrayRef<::mlir::NamedAttribute> discardableAttributes = {}) {   \
    return ::mlir::op_creation::createChecked<OpT>(                            \
        builder, location, operands, properties, discardableAttributes);       \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::InfersResultTypes<OpT>                       \
  OpT make##Name##FromOperands(                                               \
      ::mlir::ImplicitLocOpBuilder &builder, ::mlir::ValueRange operands,      \
      const typename OpT::Properties &properties,                              \
      ::llvm::ArrayRef<::mlir::NamedAttribute> discardableAttributes = {}) {   \
    return ::mlir::op_creation::createCheckedHere<OpT>(                        \
        builder, operands, properties, discardableAttributes);                 \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::InfersResultTypes<OpT> &&                    \
             ::mlir::op_creation::WithoutRegions<OpT>                          \
  OpT tryMake##Name(::mlir::OpBuilder &builder, ::mlir::Location location,    \
                     ::mlir::ValueRange operands,                              \
                     ::llvm::ArrayRef<::mlir::NamedAttribute> attributes =     \
                         {}) {                                                 \
    return ::mlir::op_creation::tryCreate<OpT>(builder, location, operands,    \
                                               attributes);                    \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::InfersResultTypes<OpT> &&                    \
             ::mlir::op_creation::WithoutRegions<OpT>                          \
  OpT tryMake##Name(::mlir::ImplicitLocOpBuilder &builder,                    \
                     ::mlir::ValueRange operands,                              \
                     ::llvm::ArrayRef<::mlir::NamedAttribute> attributes =     \
                         {}) {                                                 \
    return ::mlir::op_creation::tryCreate<OpT>(builder, builder.getLoc(),      \
                                               operands, attributes);          \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::InfersResultTypes<OpT> &&                    \
             ::mlir::op_creation::WithoutRegions<OpT>                          \
  OpT tryMake##Name(                                                          \
      ::mlir::OpBuilder &builder, ::mlir::Location location,                   \
      ::mlir::ValueRange operands, const typename OpT::Properties &properties, \
      ::llvm::ArrayRef<::mlir::NamedAttribute> discardableAttributes = {}) {   \
    return ::mlir::op_creation::tryCreate<OpT>(                                \
        builder, location, operands, properties, discardableAttributes);       \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::InfersResultTypes<OpT> &&                    \
             ::mlir::op_creation::WithoutRegions<OpT>                          \
  OpT tryMake##Name(                                                          \
      ::mlir::ImplicitLocOpBuilder &builder, ::mlir::ValueRange operands,      \
      const typename OpT::Properties &properties,                              \
      ::llvm::ArrayRef<::mlir::NamedAttribute> discardableAttributes = {}) {   \
    return ::mlir::op_creation::tryCreate<OpT>(                                \
        builder, builder.getLoc(), operands, properties,                       \
        discardableAttributes);                                                \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::WithoutRegions<OpT>                          \
  OpT tryMake##Name##WithTypes(                                               \
      ::mlir::OpBuilder &builder, ::mlir::Location location,                   \
      ::mlir::TypeRange resultTypes, ::mlir::ValueRange operands,              \
      ::llvm::ArrayRef<::mlir::NamedAttribute> attributes = {}) {              \
    return ::mlir::op_creation::tryCreateWithTypes<OpT>(                       \
        builder, location, resultTypes, operands, attributes);                 \
  }                                                                            \
  template <typename OpT = Class>                                              \
    requires ::mlir::op_creation::WithoutRegions<OpT>                          \
  OpT tryMake##Name##WithTypes(                                               \
      ::mlir::ImplicitLocOpBuilder &builder, ::mlir::TypeRange resultTypes,    \
      ::mlir::ValueRange operands,                                             \
      ::llvm::ArrayRef<::mlir::NamedAttribute> attributes = {}) {              \
    return ::mlir::op_creation::tryCreateWithTypes<OpT>(                       \
        builder, builder.getLoc(), resultTypes, operands, attributes);         \
  }

#endif // TARSEL_COMPILER_DIALECTS_OPCREATION_H
