#include "TarselRuntime/Model/AIModel.h"

#include "TarselRuntime/Execution/KernelResolution.h"
#include "TarselRuntime/Kernel/ExecutionContext.h"
#include "TarselRuntime/Kernel/KernelBinding.h"
#include "TarselRuntime/Kernel/LegacyKernelDescriptor.h"
#include "TarselRuntime/Kernel/OwnedMirrors.h"
#include "TarselRuntime/Kernels/BuiltinKernelTable.h"
#include "TarselRuntime/Model/DelegateResources.h"
#include "TarselRuntime/Model/FunctionStatePool.h"
#include "TarselRuntime/Model/InferenceFunction.h"
#include "TarselRuntime/Model/Weights.h"
#include "TarselRuntime/Program/ZulkFunction.h"
#include "TarselRuntime/Support/Log.h"

namespace TarselRuntime {

namespace {

/// The call-table resolver of a loaded function: the caller's resolver (when
/// it gives a binding), then the runtime's own kernel tables. The contexts
/// handed on carry the function's dependencies.
template <class Ask>
CallTableResolver modelResolver(std::shared_ptr<const std::vector<AIModel>> dependencies, Ask ask) {
  return [dependencies = std::move(dependencies),
          ask = std::move(ask)](const Kernel::ResolutionContext &context) -> std::optional<Kernel::Binding> {
    const Kernel::ResolutionContext withDependencies(context.descriptor(), *dependencies, context.options());
    std::optional<Callable> callable =
        resolveKernel(withDependencies, [&](const Kernel::ResolutionContext &c) -> std::optional<Callable> {
          std::optional<KernelBinding> binding = ask(c, *dependencies);
          if (!binding)
            return std::nullopt;
          return binding->callable();
        }, builtinKernelLibrary());
    if (!callable)
      return std::nullopt;
    return Kernel::Binding{std::move(*callable)};
  };
}

CallTableResolver modelResolver(std::shared_ptr<const std::vector<AIModel>> dependencies, AIModel::Resolver resolver) {
  return modelResolver(std::move(dependencies),
                       [resolver = std::move(resolver)](const Kernel::ResolutionContext &context,
                                                        std::span<const AIModel> models) -> std::optional<KernelBinding> {
                         if (!resolver)
                           return std::nullopt;
                         return resolver(KernelResolutionContext(KernelDescriptor(context.descriptor()), models));
                       });
}

} // namespace

AIModel::AIModel(const std::string &path) : AIModel(Zulk::Program::load(path)) {}

AIModel::AIModel(Zulk::Program program) : storage_(std::make_shared<Storage>(std::move(program))) {}

std::vector<std::string> AIModel::functionNames() const { return Zulk::inferValueFunctionNames(program()); }

std::optional<InferenceFunctionDescriptor> AIModel::functionDescriptor(std::string_view name) const {
  std::optional<Zulk::Executable> executable = Zulk::Executable::named(program(), name);
  if (!executable)
    return std::nullopt;
  return InferenceFunctionDescriptor(std::move(*executable));
}

namespace {

std::shared_ptr<const Executable> findExecutable(const Zulk::Program &program, std::string_view name,
                                                 const std::vector<AIModel> &dependencies,
                                                 std::optional<TarselCommon::Profiler> profiler,
                                                 std::optional<IntermediateLogger> intermediateLogger) {
  std::optional<Zulk::Executable> record = Zulk::Executable::named(program, name);
  if (!record)
    return nullptr;
  Log::emit("Loading function '" + std::string(name) + "'", Log::Severity::defaultLevel);
  std::vector<Zulk::Program> programs;
  programs.reserve(dependencies.size());
  for (const AIModel &model : dependencies)
    programs.push_back(model.program());
  return Executable::make(*record, programs, std::move(profiler), std::move(intermediateLogger));
}

} // namespace

namespace {

/// The same adaptation for a resolver that takes owned contexts; the
/// contexts it gets keep the resolution options.
CallTableResolver modelResolver(std::shared_ptr<const std::vector<AIModel>> dependencies,
                                AIModel::OwnedResolver owned) {
  return modelResolver(std::move(dependencies),
                       [owned = std::move(owned)](const Kernel::ResolutionContext &context,
                                                  std::span<const AIModel> models) -> std::optional<KernelBinding> {
                         if (!owned)
                           return std::nullopt;
                         return owned(toOwned(Kernel::ResolutionContext(context.descriptor(), models, context.options())));
                       });
}

template <class AnyResolver>
std::optional<InferenceFunction> loadInferenceFunction(const Zulk::Program &program, std::string_view name,
                                                       AnyResolver resolver, std::vector<AIModel> dependencies,
                                                       std::optional<TarselCommon::Profiler> profiler,
                                                       std::optional<IntermediateLogger> intermediateLogger) {
  std::shared_ptr<const Executable> executable =
      findExecutable(program, name, dependencies, std::move(profiler), std::move(intermediateLogger));
  if (!executable)
    return std::nullopt;
  auto shared = std::make_shared<const std::vector<AIModel>>(dependencies);
  return InferenceFunction(std::move(executable), modelResolver(shared, std::move(resolver)), std::move(dependencies));
}

} // namespace

std::optional<InferenceFunction> AIModel::loadFunction(std::string_view name, Resolver resolver,
                                                       std::vector<AIModel> dependencies,
                                                       std::optional<TarselCommon::Profiler> profiler,
                                                       std::optional<IntermediateLogger> intermediateLogger) const {
  return loadInferenceFunction(program(), name, std::move(resolver), std::move(dependencies), std::move(profiler),
                               std::move(intermediateLogger));
}

std::optional<InferenceFunction> AIModel::loadFunction(std::string_view name, OwnedResolver ownedResolver,
                                                       std::vector<AIModel> dependencies,
                                                       std::optional<TarselCommon::Profiler> profiler,
                                                       std::optional<IntermediateLogger> intermediateLogger) const {
  return loadInferenceFunction(program(), name, std::move(ownedResolver), std::move(dependencies),
                               std::move(profiler), std::move(intermediateLogger));
}

std::optional<InferenceFunctionState>
AIModel::loadFunctionState(std::string_view name, Resolver resolver, std::vector<AIModel> dependencies,
                           std::optional<TarselCommon::Profiler> profiler,
                           std::optional<IntermediateLogger> intermediateLogger) const {
  std::shared_ptr<const Executable> executable =
      findExecutable(program(), name, dependencies, std::move(profiler), std::move(intermediateLogger));
  if (!executable)
    return std::nullopt;
  auto shared = std::make_shared<const std::vector<AIModel>>(dependencies);
  std::shared_ptr<ExecutableState> state =
      makeExecutableState(executable, modelResolver(shared, std::move(resolver)), dependencies);
  InferenceFunctionDescriptor descriptor(executable->descriptor(), executable->inferValue());
  return InferenceFunctionState(std::move(executable), std::move(state), std::move(descriptor));
}

std::optional<std::string> AIModel::delegateResources(std::string_view delegateName) const {
  return TarselRuntime::delegateResources(program(), delegateName);
}

NDArray AIModel::loadWeights(const NDArrayDescriptor &descriptor, int64_t segmentIndex, int64_t offset) const {
  return TarselRuntime::loadWeights(program(), descriptor, segmentIndex, offset);
}

std::vector<ModelDebugInfoRecord> AIModel::debugInfos() const { return modelDebugInfos(program()); }

} // namespace TarselRuntime
