#include "PipelineRun.h"

#include "EnumeratedShape.h"

#include "mlir/IR/Diagnostics.h"
#include "mlir/Pass/PassRegistry.h"
#include "mlir/Transforms/Passes.h"
#include "llvm/ADT/SmallVector.h"
#include "llvm/Support/Process.h"

namespace mlir::quibc {
namespace {

constexpr llvm::StringLiteral kDebugModeVariable = "TARSEL_COMPILER_DEBUG_MODE";
constexpr llvm::StringLiteral kDebugOutputVariable = "TARSEL_COMPILER_DEBUG_OUTPUT";
constexpr llvm::StringLiteral kOverrideNameVariable = "TARSEL_COMPILER_TEMPORARY_INTERNAL_PASS_NAME";
constexpr llvm::StringLiteral kOverrideOptionsVariable =
    "TARSEL_COMPILER_TEMPORARY_INTERNAL_PASS_OPTIONS";
constexpr llvm::StringLiteral kDefaultOverrideTarget = "vell-to-zulk";
constexpr int64_t kLogElisionLimit = 10;
constexpr llvm::StringLiteral kValueTerminators = " \t\n";

std::optional<std::string> readEnvironment(llvm::StringRef name) {
  return llvm::sys::Process::GetEnv(name);
}

/// The text after `key` up to the first space, tab or newline, when `key`
/// occurs in `value`.
std::optional<llvm::StringRef> valueAfter(llvm::StringRef value, llvm::StringRef key) {
  size_t at = value.find(key);
  if (at == llvm::StringRef::npos)
    return std::nullopt;
  llvm::StringRef rest = value.drop_front(at + key.size());
  return rest.take_front(rest.find_first_of(kValueTerminators));
}

DebugModeSettings::Selection parsePassList(llvm::StringRef list) {
  DebugModeSettings::Selection selection;
  llvm::SmallVector<llvm::StringRef> names;
  list.split(names, ',');
  for (llvm::StringRef name : names) {
    name = name.trim(" \t\n\v\f\r");
    if (!name.empty() && PassInfo::lookup(name))
      selection.arguments.insert(name.str());
  }
  return selection;
}

/// Prints the IR of the operation a pass runs on into the log callback,
/// before passes when bit 0 of the dump bits is set, after when bit 1 is.
class LogIRPrinterConfig : public PassManager::IRPrinterConfig {
public:
  explicit LogIRPrinterConfig(const GlobalOptionsRecord &options)
      : IRPrinterConfig(/*printModuleScope=*/false, /*printAfterOnlyOnChange=*/false,
                        /*printAfterOnlyOnFailure=*/false,
                        OpPrintingFlags()
                            .elideLargeElementsAttrs(kLogElisionLimit)
                            .elideLargeResourceString(kLogElisionLimit)),
        options_(options) {}

  void printBeforeIfEnabled(Pass *, Operation *, PrintCallbackFn print) override {
    if (options_.irDumpBits.test(0))
      sendToLog(print);
  }
  void printAfterIfEnabled(Pass *, Operation *, PrintCallbackFn print) override {
    if (options_.irDumpBits.test(1))
      sendToLog(print);
  }

private:
  void sendToLog(PrintCallbackFn print) {
    std::string text;
    llvm::raw_string_ostream os(text);
    print(os);
    options_.sendToLog(text);
  }

  const GlobalOptionsRecord &options_;
};

/// The environment's IR printing, when `TARSEL_COMPILER_DEBUG_MODE` asks for any.
std::optional<DebugModeSettings> environmentPrinting() {
  std::optional<std::string> mode = readEnvironment(kDebugModeVariable);
  if (!mode)
    return std::nullopt;
  DebugModeSettings settings = parseDebugMode(*mode);
  if (!settings.printsAnything())
    return std::nullopt;
  return settings;
}

/// Installs the log printer, then the environment printing, on `pm`.
void installDebugPrinting(PassManager &pm, const GlobalOptionsRecord &options,
                          const std::optional<DebugModeSettings> &settings) {
  if (options.irDumpBits.any())
    pm.enableIRPrinting(std::make_unique<LogIRPrinterConfig>(options));
  if (!settings)
    return;
  auto predicate = [](const std::optional<DebugModeSettings::Selection> &selection) {
    return [selection](Pass *pass, Operation *) {
      return selection && selection->selects(pass->getArgument());
    };
  };
  OpPrintingFlags flags;
  flags.elideLargeElementsAttrs(kLogElisionLimit);
  flags.elideLargeResourceString(settings->elideResourcesAbove);
  if (settings->printLocations)
    flags.enableDebugInfo(/*enable=*/true, /*prettyForm=*/false);
  std::optional<std::string> directory = readEnvironment(kDebugOutputVariable);
  if (directory)
    pm.enableIRPrintingToFileTree(predicate(settings->before), predicate(settings->after),
                                  /*printModuleScope=*/true, /*printAfterOnlyOnChange=*/false,
                                  /*printAfterOnlyOnFailure=*/false, *directory, flags);
  else
    pm.enableIRPrinting(predicate(settings->before), predicate(settings->after),
                        /*printModuleScope=*/true, /*printAfterOnlyOnChange=*/false,
                        /*printAfterOnlyOnFailure=*/false, llvm::outs(), flags);
}

} // namespace

bool DebugModeSettings::Selection::selects(llvm::StringRef argument) const {
  if (all)
    return true;
  return !argument.empty() && arguments.count(argument) && PassInfo::lookup(argument);
}

DebugModeSettings parseDebugMode(llvm::StringRef value) {
  DebugModeSettings settings;
  settings.printLocations = value.contains("enable-locations");
  if (std::optional<llvm::StringRef> limit = valueAfter(value, "elide-resources=")) {
    int64_t parsed = 0;
    if (!limit->getAsInteger(10, parsed))
      settings.elideResourcesAbove = parsed;
  }
  if (std::optional<llvm::StringRef> list = valueAfter(value, "print-ir-before="))
    settings.before = parsePassList(*list);
  if (std::optional<llvm::StringRef> list = valueAfter(value, "print-ir-after="))
    settings.after = parsePassList(*list);
  if (value.contains("print-ir-before-all"))
    settings.before = DebugModeSettings::Selection{/*all=*/true, {}};
  if (value.contains("print-ir-after-all"))
    settings.after = DebugModeSettings::Selection{/*all=*/true, {}};
  return settings;
}

LogicalResult addPipelineElement(MLIRContext *context, OpPassManager &pm, const PassDescriptor &element,
                                 const std::optional<std::string> &overrideOptions,
                                 llvm::StringRef overrideTarget) {
  Location unknown = UnknownLoc::get(context);
  const PassRegistryEntry *entry = PassPipelineInfo::lookup(element.name);
  if (!entry)
    entry = PassInfo::lookup(element.name);
  if (!entry)
    return emitError(unknown) << "Failed to find registered pass or pipeline: " << element.name;

  llvm::SmallVector<OpPassManager *> targets;
  if (element.nesting.empty()) {
    targets.push_back(&pm);
  } else {
    llvm::SmallVector<llvm::StringRef> pieces;
    llvm::StringRef(element.nesting).split(pieces, ',', /*MaxSplit=*/-1, /*KeepEmpty=*/false);
    for (llvm::StringRef opName : pieces)
      targets.push_back(&pm.nest(opName));
  }

  std::string options = element.options;
  if (overrideOptions && element.name == overrideTarget) {
    if (!options.empty())
      options += ' ';
    options += *overrideOptions;
  }

  auto onError = [&](const llvm::Twine &message) -> LogicalResult {
    return emitError(unknown) << message;
  };
  for (OpPassManager *target : targets) {
    // Parse errors of option values are diagnostics of the run, not output
    // on standard error.
    std::string optionErrors;
    llvm::raw_string_ostream optionErrorStream(optionErrors);
    LogicalResult added = [&] {
      ScopedOptionErrorStream redirect(optionErrorStream);
      return entry->addToPipeline(*target, options, onError);
    }();
    if (!llvm::StringRef(optionErrors).trim().empty())
      (void)onError(llvm::StringRef(optionErrors).trim());
    if (failed(added))
      return emitError(unknown) << "Failed to create pass: " << element.name
                                << "; options: " << options;
  }
  return success();
}

bool runPipelineElements(ModuleOp module, llvm::ArrayRef<PassDescriptor> elements,
                         const GlobalOptionsRecord &options) {
  MLIRContext *context = module.getContext();
  PassManager pm(context, PassManager::getAnyOpAnchorName(), OpPassManager::Nesting::Explicit);
  RunningPassManagerRegistration registration(pm, options);

  std::optional<std::string> overrideOptions = readEnvironment(kOverrideOptionsVariable);
  std::string overrideTarget =
      readEnvironment(kOverrideNameVariable).value_or(std::string(kDefaultOverrideTarget));

  for (const PassDescriptor &element : elements)
    if (failed(addPipelineElement(context, pm, element, overrideOptions, overrideTarget)))
      return false;
  pm.addPass(createCanonicalizerPass());
  pm.addPass(createCSEPass());
  pm.addPass(createSymbolDCEPass());

  DialectRegistry dependentDialects;
  pm.getDependentDialects(dependentDialects);
  context->appendDialectRegistry(dependentDialects);

  // IR printing needs the context single-threaded while the pass manager runs.
  std::optional<DebugModeSettings> settings = environmentPrinting();
  bool printing = options.irDumpBits.any() || settings.has_value();
  bool wasMultithreaded = context->isMultithreadingEnabled();
  if (printing && wasMultithreaded)
    context->disableMultithreading();
  if (printing)
    installDebugPrinting(pm, options, settings);
  bool succeeded = mlir::succeeded(pm.run(module));
  llvm::outs().flush();
  if (printing && wasMultithreaded)
    context->enableMultithreading();
  return succeeded;
}

bool runPasses(ModuleOp module, llvm::ArrayRef<PassDescriptor> elements,
               const GlobalOptionsRecord &options) {
  if (!options.log)
    return runPipelineElements(module, elements, options);
  ScopedDiagnosticHandler handler(module.getContext(), [&](Diagnostic &diagnostic) {
    std::string message = diagnostic.str();
    options.sendToLog(message);
    return success();
  });
  return runPipelineElements(module, elements, options);
}

} // namespace mlir::quibc
