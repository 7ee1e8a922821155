#pragma once
// Intermediate::Views: the values of one kind (the inputs or the outputs of
// one operation) handed to the intermediate logger in one callback, keyed by
// identifier. Arrays are held as operands that refer to the caller's
// storage and images as operands holding their buffer; the caller's arrays
// must outlive every use of the views.

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/Intermediate.h"

#include <unordered_map>
#include <vector>

namespace TarselRuntime::Intermediate {

class Views {
public:
  using OperandMap = std::unordered_map<Identifier, Operand>;

  /// No operands.
  explicit Views(Kind kind) : kind_(kind) {}

  Kind kind() const noexcept { return kind_; }
  const OperandMap &operands() const noexcept { return operands_; }
  OperandMap &operands() noexcept { return operands_; }

  /// The identifiers present, in the map's iteration order.
  std::vector<Identifier> keys() const;
  bool contains(const Identifier &identifier) const { return operands_.contains(identifier); }

  /// The value stored under `identifier`. Throws TarselError (invalidValue)
  /// when there is none or it is neither an array nor an image.
  InferenceValue::View operator[](const Identifier &identifier) const;
  /// Stores the view under `identifier`, replacing any earlier value: an
  /// array as an operand over the same storage without owning it, an image
  /// as an operand holding its buffer.
  void insert(const InferenceValue::View &view, const Identifier &identifier);

private:
  OperandMap operands_;
  Kind kind_;
};

} // namespace TarselRuntime::Intermediate
