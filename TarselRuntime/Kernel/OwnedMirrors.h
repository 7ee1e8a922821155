#pragma once
// Owned mirrors: the values that kernels of the owned interface receive in
// place of borrowed register views. Arrays are SharedNDArrays (sharing
// storage, never copying element data), types and attributes are plain
// values, and the call's kernel is described by value.
//
// The call machinery converts a call's operand lists and contexts into these
// mirrors before an owned kernel runs, and writes the results back after it
// returns (MutableOperandList::storeSharedNDArrays/storeTensorRequirements,
// or MutableBoundOperands::updateFromOwned for the bridge to the older
// engine).
//
// Positions given to the mirrors are checked; a position out of range or
// an absent entry where an array or a type is required throws TarselError
// (invalidValue) naming the position.

#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Arrays/UniqueNDArray.h"
#include "TarselRuntime/Kernel/ExecutionContext.h"
#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/ArgumentIntent.h"
#include "TarselRuntime/Program/KernelSymbol.h"
#include "TarselRuntime/Program/KernelType.h"
#include "TarselRuntime/Program/OwnedAttribute.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TarselRuntime {

class AIModel;

namespace detail {
/// One optional shared array per position; the part that owned inputs and
/// outputs share.
class OwnedArrayList {
public:
  /// `role` names the list in messages: "input" or "output".
  OwnedArrayList(std::vector<std::optional<SharedNDArray>> references, const char *role)
      : references_(std::move(references)), role_(role) {}

  const std::vector<std::optional<SharedNDArray>> &references() const { return references_; }
  int64_t count() const { return static_cast<int64_t>(references_.size()); }
  /// The positions, ascending, whose entry is present.
  std::vector<int64_t> tensorIndices() const;
  /// The present array at a position.
  const SharedNDArray &tensorReference(int64_t position) const;
  /// The read view over that array's storage.
  NDArrayRawView rawTensorView(int64_t position) const {
    return tensorReference(position).rawView();
  }

protected:
  std::optional<SharedNDArray> &entry(int64_t position);
  const std::optional<SharedNDArray> &entry(int64_t position) const;

  std::vector<std::optional<SharedNDArray>> references_;
  const char *role_;
};
} // namespace detail

/// One entry per input position; absent where the input is not an array.
class OwnedInputs final : public detail::OwnedArrayList {
public:
  explicit OwnedInputs(std::vector<std::optional<SharedNDArray>> references = {})
      : OwnedArrayList(std::move(references), "input") {}
};

/// One entry per output position; absent where the output has not been
/// produced yet.
class OwnedOutputs final : public detail::OwnedArrayList {
public:
  explicit OwnedOutputs(std::vector<std::optional<SharedNDArray>> references = {})
      : OwnedArrayList(std::move(references), "output") {}

  /// The writable view over the present array's storage, in place.
  NDArrayMutableRawView mutableRawTensorView(int64_t position) const {
    return tensorReference(position).mutableRawView();
  }
  /// Stores a produced array at a position (the storage must hold the
  /// layout).
  void setNDArray(UniqueNDArray array, int64_t position);
  /// Stores the array of a value: a shared array unchanged, an unowned view
  /// by taking shared ownership of its storage. A value that is not an
  /// array is refused.
  void setValue(InferenceValue value, int64_t position);
  /// Gives up the entries.
  std::vector<std::optional<SharedNDArray>> takeReferences() && { return std::move(references_); }
};

/// One array type per input position; absent where the input has none.
class OwnedInputTypes {
public:
  explicit OwnedInputTypes(std::vector<std::optional<NDArrayDescriptor>> requirements = {})
      : requirements_(std::move(requirements)) {}

  const std::vector<std::optional<NDArrayDescriptor>> &requirements() const { return requirements_; }
  int64_t count() const { return static_cast<int64_t>(requirements_.size()); }
  /// The array type at a position, if any.
  const std::optional<NDArrayDescriptor> &tensorRequirements(int64_t position) const;

private:
  std::vector<std::optional<NDArrayDescriptor>> requirements_;
};

/// One array type per output position, filled by a type-inference kernel.
class OwnedOutputTypes {
public:
  /// `outputCount` absent entries.
  explicit OwnedOutputTypes(int64_t outputCount);

  const std::vector<std::optional<NDArrayDescriptor>> &results() const { return results_; }
  int64_t count() const { return static_cast<int64_t>(results_.size()); }
  void setTensorRequirements(NDArrayDescriptor descriptor, int64_t position);
  /// Every entry, in order; each must have been set ("Output <p> requirements
  /// were not set by the type inference kernel" otherwise).
  std::vector<NDArrayDescriptor> takeTensorRequirements() &&;

private:
  std::vector<std::optional<NDArrayDescriptor>> results_;
};

/// The call's kernel described by value.
class OwnedKernelDescriptor {
public:
  using ValueDescriptors = std::vector<std::optional<InferenceValue::Descriptor>>;

  OwnedKernelDescriptor(std::string name, Kernel::Kind kind, OwnedAttributeDictionary attributes,
                        ValueDescriptors inputTypes, ValueDescriptors outputTypes,
                        std::vector<ArgumentIntent> outputIntents)
      : name_(std::move(name)), kind_(kind), outputIntents_(std::move(outputIntents)),
        attributes_(std::move(attributes)), inputTypes_(std::move(inputTypes)),
        outputTypes_(std::move(outputTypes)) {}
  /// Without input and output types.
  OwnedKernelDescriptor(std::string name, Kernel::Kind kind, std::vector<ArgumentIntent> outputIntents,
                        OwnedAttributeDictionary attributes)
      : name_(std::move(name)), kind_(kind), outputIntents_(std::move(outputIntents)),
        attributes_(std::move(attributes)) {}

  /// The owned descriptor of the called symbol: its kernel name and kind
  /// (as Kernel::Descriptor reports them), its attribute dictionary copied
  /// out, one value descriptor per input (without a leading compute
  /// stream) and per output (types other than arrays and images are logged
  /// and absent), and one intent per output. Throws
  /// ProgramFileError::malformed when an output has no stored intent.
  static OwnedKernelDescriptor of(const KernelSymbol &symbol);
  static OwnedKernelDescriptor of(const Kernel::Descriptor &descriptor) {
    return of(descriptor.kernelSymbol());
  }
  static OwnedKernelDescriptor of(const KernelDescriptor &descriptor) {
    return of(descriptor.kernelSymbol());
  }

  const std::string &name() const { return name_; }
  Kernel::Kind kind() const { return kind_; }
  const std::vector<ArgumentIntent> &outputIntents() const { return outputIntents_; }
  const OwnedAttributeDictionary &attributes() const { return attributes_; }
  const ValueDescriptors &inputTypes() const { return inputTypes_; }
  const ValueDescriptors &outputTypes() const { return outputTypes_; }

  /// The number of input types.
  int64_t inputCount() const { return static_cast<int64_t>(inputTypes_.size()); }
  /// The number of output intents (not of output types).
  int64_t outputCount() const { return static_cast<int64_t>(outputIntents_.size()); }
  /// The intent of an output, 0 <= position < outputCount().
  ArgumentIntent outputIntent(int64_t position) const;

private:
  std::string name_;
  Kernel::Kind kind_;
  std::vector<ArgumentIntent> outputIntents_;
  OwnedAttributeDictionary attributes_;
  ValueDescriptors inputTypes_;
  ValueDescriptors outputTypes_;
};

/// The per-call context of owned kernels.
class OwnedExecutionContext {
public:
  OwnedExecutionContext(OwnedKernelDescriptor descriptor, Kernel::ProfilingContext profiling,
                        Kernel::DebuggingContext debug, CustomObject kernelState = nullptr)
      : descriptor_(std::move(descriptor)), profiling_(std::move(profiling)), debug_(std::move(debug)),
        kernelState_(std::move(kernelState)) {}

  const OwnedKernelDescriptor &descriptor() const { return descriptor_; }
  const Kernel::ProfilingContext &profiling() const { return profiling_; }
  const Kernel::DebuggingContext &debug() const { return debug_; }
  /// The kernel's state object; null when it keeps none.
  const CustomObject &kernelState() const { return kernelState_; }
  void setKernelState(CustomObject kernelState) { kernelState_ = std::move(kernelState); }

private:
  OwnedKernelDescriptor descriptor_;
  Kernel::ProfilingContext profiling_;
  Kernel::DebuggingContext debug_;
  CustomObject kernelState_;
};

/// What an owned resolver sees.
class OwnedKernelResolutionContext {
public:
  /// `dependencies` views models that the caller keeps alive while the
  /// context is used.
  OwnedKernelResolutionContext(OwnedKernelDescriptor descriptor,
                               std::span<const AIModel> dependencies = {})
      : descriptor_(std::move(descriptor)), dependencies_(dependencies) {}

  const OwnedKernelDescriptor &descriptor() const { return descriptor_; }
  std::span<const AIModel> dependencies() const { return dependencies_; }

private:
  OwnedKernelDescriptor descriptor_;
  std::span<const AIModel> dependencies_;
};

/// The owned forms of the execution and resolution contexts of both kernel
/// interfaces. The kernel state is carried over; the memory context of the
/// newer interface is not.
OwnedExecutionContext toOwned(const ExecutionContext &context);
OwnedExecutionContext toOwned(const Kernel::ExecutionContext &context);
OwnedKernelResolutionContext toOwned(const KernelResolutionContext &context);
OwnedKernelResolutionContext toOwned(const Kernel::ResolutionContext &context);

} // namespace TarselRuntime
