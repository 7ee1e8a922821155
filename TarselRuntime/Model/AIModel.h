#pragma once
// A loaded compiled model: one program file, mapped read-only, from which
// the inference functions it declares are loaded by name. Copies share one
// storage. Functions and states loaded from a model keep its program alive
// and stay usable after every copy of the model is gone.
//
// A name resolves first as a model declaration, then as a symbol; a name the
// program does not know gives no function and is not an error.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Model/ModelDebugInfo.h"
#include "TarselRuntime/Program/IntermediateLogger.h"
#include "TarselRuntime/Program/ZulkExecutable.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include "TarselCommon/Profiler.h"

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TarselRuntime {

class InferenceFunction;
class InferenceFunctionDescriptor;
class InferenceFunctionState;
class KernelBinding;
class KernelResolutionContext;
class OwnedKernelResolutionContext;

class AIModel {
public:
  /// A resolver of the model's caller: a binding for a kernel call, or none
  /// to leave the call to the runtime's own kernel tables. May throw.
  using Resolver = std::function<std::optional<KernelBinding>(const KernelResolutionContext &)>;
  using OwnedResolver = std::function<std::optional<KernelBinding>(const OwnedKernelResolutionContext &)>;

  /// Loads the program of a .zulk file or of a package directory; throws
  /// what program loading throws.
  explicit AIModel(const std::string &path);
  explicit AIModel(Zulk::Program program);

  const Zulk::Program &program() const noexcept { return storage_->program; }

  /// The names of the program's inference functions, in program order.
  std::vector<std::string> functionNames() const;
  /// The descriptor of the function `name`; none for an unknown name.
  std::optional<InferenceFunctionDescriptor> functionDescriptor(std::string_view name) const;

  /// Loads the function `name` with its first state; none for an unknown
  /// name. Logs "Loading function '<name>'". Kernel calls are resolved by
  /// `resolver` first, then by the runtime's own tables; the errors of
  /// resolution, setup and the resolver itself are thrown.
  std::optional<InferenceFunction> loadFunction(std::string_view name, Resolver resolver = {},
                                                std::vector<AIModel> dependencies = {},
                                                std::optional<TarselCommon::Profiler> profiler = std::nullopt,
                                                std::optional<IntermediateLogger> intermediateLogger = std::nullopt) const;
  std::optional<InferenceFunction> loadFunction(std::string_view name, OwnedResolver ownedResolver,
                                                std::vector<AIModel> dependencies = {},
                                                std::optional<TarselCommon::Profiler> profiler = std::nullopt,
                                                std::optional<IntermediateLogger> intermediateLogger = std::nullopt) const;
  /// One state of the function `name`, outside any pool; none for an
  /// unknown name.
  std::optional<InferenceFunctionState>
  loadFunctionState(std::string_view name, Resolver resolver = {}, std::vector<AIModel> dependencies = {},
                    std::optional<TarselCommon::Profiler> profiler = std::nullopt,
                    std::optional<IntermediateLogger> intermediateLogger = std::nullopt) const;

  /// Runs `body` on the slot reserved for delegate code, under the slot's
  /// mutex (the body must not call this on the same model).
  template <class Body> decltype(auto) withHiddenStorage(Body &&body) const {
    std::lock_guard lock(storage_->delegateResourcesMutex);
    return std::forward<Body>(body)(storage_->delegateResources);
  }

  /// The resources a delegate compiler left beside the program (see
  /// DelegateResources.h).
  std::optional<std::string> delegateResources(std::string_view delegateName) const;
  /// Weights read from a data segment of the program (see Weights.h).
  NDArray loadWeights(const NDArrayDescriptor &descriptor, int64_t segmentIndex, int64_t offset) const;
  /// The program's debug-info records (see ModelDebugInfo.h).
  std::vector<ModelDebugInfoRecord> debugInfos() const;

private:
  struct Storage {
    explicit Storage(Zulk::Program program) : program(std::move(program)) {}
    Zulk::Program program;
    std::mutex delegateResourcesMutex;
    std::shared_ptr<void> delegateResources;
  };

  std::shared_ptr<Storage> storage_;
};

} // namespace TarselRuntime

#include "TarselRuntime/Model/InferenceFunction.h"
