#pragma once
// The runtime's form of a program type: what every register, argument,
// result and kernel operand of a program holds. Decoded from the program's
// type entries (a kind identifier plus a parameter list), used by the
// executable's phases, kernel type checks, function descriptors and the I/O
// binding.
//
// Nested types (meta, future, task result, context) are held in shared
// boxes, so copies share them and a type that appears several times in one
// program is decoded and stored once.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/SharedMaskedTensor.h"
#include "TarselRuntime/Program/ImageDescriptor.h"
#include "TarselRuntime/Support/ScalarType.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace TarselRuntime {

namespace Zulk {
class Program;
}
class NDArrayRawView;

/// A program type of a kind the runtime does not interpret itself; kernels
/// read its parameters through the attribute interface.
struct CustomType {
  /// The type entry's name; "" when the entry has none.
  std::string id;
  /// The attribute index of the type's parameter list (a composite) in the
  /// program the type was read from.
  uint32_t attributes = 0;

  /// Custom types are equal when their ids are; parameters are not compared.
  friend bool operator==(const CustomType &a, const CustomType &b) { return a.id == b.id; }
};

class OperandType {
public:
  /// The cases, in declaration order.
  enum class Kind : uint8_t {
    scalar,
    ndArray,
    asyncTensor,
    meta,
    custom,
    image,
    context,
    future,
    taskResult,
    sharedMaskedTensor,
    computeStream,
  };

  static OperandType scalar(ScalarType scalarType);
  static OperandType ndArray(NDArrayDescriptor descriptor);
  /// An array that will be ready later.
  static OperandType asyncTensor(NDArrayDescriptor descriptor);
  /// The type of a register that holds a type.
  static OperandType meta(OperandType nested);
  static OperandType custom(CustomType type);
  static OperandType image(ImageDescriptor descriptor);
  /// A context holding values of these types, in slot order.
  static OperandType context(std::vector<OperandType> types);
  static OperandType future(OperandType nested);
  static OperandType taskResult(OperandType nested);
  static OperandType sharedMaskedTensor(SharedMaskedTensorRequirements requirements);
  static OperandType computeStream();

  /// Decodes type entry `typeIndex` of the program (see
  /// OperandTypeDecoder). Throws ProgramFileError::malformed for an entry
  /// that breaks the format.
  static OperandType decode(const Zulk::Program &program, uint32_t typeIndex);

  Kind kind() const { return static_cast<Kind>(payload_.index()); }

  /// The element type of a scalar; none for other kinds.
  std::optional<ScalarType> scalarType() const;
  /// The descriptor of an ndArray; null for other kinds.
  const NDArrayDescriptor *ndArrayDescriptor() const;
  /// The descriptor of an asyncTensor; null for other kinds.
  const NDArrayDescriptor *asyncTensorDescriptor() const;
  /// The nested type of a meta, future or task result; null for other kinds.
  const OperandType *nestedType() const;
  /// The slot types of a context; null for other kinds.
  const std::vector<OperandType> *contextTypes() const;
  const CustomType *customType() const;
  const ImageDescriptor *imageDescriptor() const;
  const SharedMaskedTensorRequirements *sharedMaskedTensorRequirements() const;

  /// Same case and equal payloads; nested types compare recursively.
  friend bool operator==(const OperandType &a, const OperandType &b);

  /// "scalar", "ndArray", ... (the case names).
  static std::string_view kindName(Kind kind);

private:
  using Box = std::shared_ptr<const OperandType>;
  struct ScalarCase {
    ScalarType scalarType;
  };
  struct NDArrayCase {
    NDArrayDescriptor descriptor;
  };
  struct AsyncTensorCase {
    NDArrayDescriptor descriptor;
  };
  struct MetaCase {
    Box nested;
  };
  struct ImageCase {
    ImageDescriptor descriptor;
  };
  struct ContextCase {
    std::shared_ptr<const std::vector<OperandType>> types;
  };
  struct FutureCase {
    Box nested;
  };
  struct TaskResultCase {
    Box nested;
  };
  struct SharedMaskedTensorCase {
    SharedMaskedTensorRequirements requirements;
  };
  struct ComputeStreamCase {};
  // Alternatives in the order of Kind.
  using Payload = std::variant<ScalarCase, NDArrayCase, AsyncTensorCase, MetaCase, CustomType,
                               ImageCase, ContextCase, FutureCase, TaskResultCase,
                               SharedMaskedTensorCase, ComputeStreamCase>;

  explicit OperandType(Payload payload) : payload_(std::move(payload)) {}

  using EqualBoxes = std::set<std::pair<const void *, const void *>>;
  static bool equal(const OperandType &a, const OperandType &b, EqualBoxes &equalBoxes);

  Payload payload_;
};

/// Decodes the type entries of one program. Kinds are recognised by the
/// FNV-1a hash of their names ("Scalar", "NDArray", "AsyncTensor", "Meta",
/// "Future", "TaskResult", "Context", "ComputeStream", "Image",
/// "SparseWithBitmask"); an entry of any other kind is a custom type.
///
/// The program comes from outside, so every index is range-checked, every
/// parameter's kind is checked before it is read, a type may nest at most
/// `maximumNestingDepth` levels deep, and an entry that refers back to
/// itself, directly or through other entries, is refused. Entries already
/// decoded are remembered, so each entry is decoded once however often it is
/// referred to, and whether an entry is accepted does not depend on the
/// order in which entries are decoded. Array descriptions with a static shape
/// whose storage would overflow 64 bits or exceed the address space
/// (maximumArrayByteCount) are refused. Every refusal throws
/// ProgramFileError::malformed.
///
/// The decoder refers to the program; keep the program alive while it is
/// used.
class OperandTypeDecoder {
public:
  /// The most levels of nesting a type may have: a type without nested
  /// types has one level, a meta of it two, and so on.
  static constexpr std::size_t maximumNestingDepth = 64;

  explicit OperandTypeDecoder(const Zulk::Program &program) : program_(program) {}

  /// The operand type of type entry `typeIndex`.
  OperandType decode(uint32_t typeIndex);

private:
  struct Decoded {
    OperandType type;
    /// Levels of nesting of the type, itself included.
    std::size_t depth;
  };
  const Decoded &decodeEntry(uint32_t typeIndex);
  OperandType decodeUncached(uint32_t typeIndex, std::size_t &depth);

  const Zulk::Program &program_;
  std::unordered_map<uint32_t, Decoded> decoded_;
  /// The entries being decoded, outermost first.
  std::vector<uint32_t> inProgress_;
};

/// Decodes every type entry of the program, in order. Throws
/// ProgramFileError::malformed at the first entry that breaks the format.
std::vector<OperandType> decodeAllTypes(const Zulk::Program &program);

/// The truth value of an array used as a branch condition: it must be a
/// `bool` array (the typed-view check) with at least one element; its
/// element at index zero in every dimension is the condition (a zero byte is
/// false). An empty array throws TarselError (invalidValue) "Branch
/// condition NDArray must have at least one element".
bool branchCondition(const NDArrayRawView &condition);

} // namespace TarselRuntime
