//===- OpList.h - compile-time lists of a dialect's op classes --*- C++ -*-===//
//
// A dialect registers its ops from its own op list (`<Dialect>Ops.def`) and
// checks it against the op classes generated from its op families
// (`<Prefix>OpList.inc`, see OpFamilies.cmake):
//
//   using Ops = decltype(op_list::withoutVoid(op_list::OpList<
//   #define ZULK_OP(Class) Class,
//   #include "compiler/dialects/zulk/ZulkOps.def"
//       void>{}));
//
// (the `void` closes the comma-separated expansion).
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_DIALECTS_OPLIST_H
#define TARSEL_COMPILER_DIALECTS_OPLIST_H

#include <type_traits>

namespace mlir::op_list {

template <typename... Ops>
struct OpList {};

template <typename... Lhs, typename... Rhs>
constexpr OpList<Lhs..., Rhs...> operator+(OpList<Lhs...>, OpList<Rhs...>) {
  return {};
}

/// The given list without its `void` entries.
template <typename... Ops>
constexpr auto withoutVoid(OpList<Ops...>) {
  return (OpList<>{} + ... +
          std::conditional_t<std::is_void_v<Ops>, OpList<>, OpList<Ops>>{});
}

template <typename Op, typename... Ops>
constexpr unsigned countIn(OpList<Ops...>) {
  return (0u + ... + (std::is_same_v<Op, Ops> ? 1u : 0u));
}

/// True when `ordered` holds exactly the ops of `generated`, each once.
template <typename... Ordered, typename... Generated>
constexpr bool isOrderingOf(OpList<Ordered...> ordered,
                            OpList<Generated...> generated) {
  return sizeof...(Ordered) == sizeof...(Generated) &&
         (true && ... && (countIn<Generated>(ordered) == 1u)) &&
         (true && ... && (countIn<Ordered>(generated) == 1u));
}

} // namespace mlir::op_list

#endif // TARSEL_COMPILER_DIALECTS_OPLIST_H
