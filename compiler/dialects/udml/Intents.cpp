//===- Intents.cpp - intents of functions, calls and returns --------------===//
//
// The intent models of `udml.func`, `udml.call` and `udml.return`, and the
// inference of a function's argument intents from its body.
//
//===----------------------------------------------------------------------===//

#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/IR/DialectRegistry.h"
#include "llvm/ADT/SmallPtrSet.h"

using namespace mlir;
using namespace mlir::udml;

#include "compiler/dialects/udml/UdmlInterfaces.cpp.inc"

namespace {

constexpr StringLiteral kIntentAttrName = "udml.intent";

/// Rank of an intent when intents are combined; a missing intent ranks above
/// all.
unsigned rankOf(std::optional<Intent> intent) {
  if (!intent)
    return 6;
  switch (*intent) {
  case Intent::Metadata:
    return 0;
  case Intent::Out:
    return 1;
  case Intent::InOut:
    return 2;
  case Intent::Return:
    return 3;
  case Intent::In:
    return 4;
  case Intent::Param:
    return 5;
  }
  return 6;
}

/// The greatest of `intents`; `in` for none, `param` when a missing intent
/// wins.
Intent combine(ArrayRef<std::optional<Intent>> intents) {
  if (intents.empty())
    return Intent::In;
  std::optional<Intent> best = intents.front();
  for (std::optional<Intent> intent : intents.drop_front())
    if (rankOf(intent) > rankOf(best))
      best = intent;
  return best ? *best : Intent::Param;
}

SmallVector<IntentAttr> repeat(MLIRContext *context, Intent intent, size_t count) {
  return SmallVector<IntentAttr>(count, IntentAttr::get(context, intent));
}

/// The explicit intent in an argument or result attribute dictionary.
std::optional<Intent> explicitIntent(DictionaryAttr attrs) {
  if (!attrs)
    return std::nullopt;
  if (auto intent = llvm::dyn_cast_or_null<IntentAttr>(attrs.get(kIntentAttrName)))
    return intent.getValue();
  return std::nullopt;
}

DictionaryAttr entryAt(ArrayAttr array, size_t index) {
  if (!array || index >= array.size())
    return {};
  return llvm::dyn_cast<DictionaryAttr>(array[index]);
}

/// Functions whose input or output intents are being worked out on this
/// thread. A function asked again while it is in one of these sets (a
/// recursive call) answers as a declaration would.
thread_local llvm::SmallPtrSet<Operation *, 8> inputsInProgress;
thread_local llvm::SmallPtrSet<Operation *, 8> outputsInProgress;

/// Calls nest as deep as the module's call chains; past this many functions
/// in progress the next one answers as a declaration, so that a long chain
/// in the input cannot exhaust the stack.
constexpr size_t kMaxInferenceDepth = 256;

class InProgress {
public:
  InProgress(llvm::SmallPtrSet<Operation *, 8> &set, Operation *op)
      : set(set), op(op),
        entered(set.size() < kMaxInferenceDepth && set.insert(op).second) {}
  ~InProgress() {
    if (entered)
      set.erase(op);
  }
  /// True when the function must answer as a declaration: it is already
  /// being worked out (recursion), or the chain is too deep.
  bool isRecursive() const { return !entered; }

private:
  llvm::SmallPtrSet<Operation *, 8> &set;
  Operation *op;
  bool entered;
};

/// Infers the intents of the entry block's arguments from the top-level
/// operations of the entry block, last to first.
SmallVector<Intent> inferArgumentIntents(Block &entry,
                                         SymbolTableCollection *symbolTables) {
  DenseMap<Value, Intent> intents;
  for (Operation &op : llvm::reverse(entry)) {
    auto provider = llvm::dyn_cast<IntentProviderOpInterface>(op);
    if (!provider)
      continue;
    SmallVector<IntentAttr> inputs = provider.getInputIntents(symbolTables);
    if (inputs.empty())
      continue;
    SmallVector<std::optional<Intent>> resultIntents;
    for (Value result : op.getResults())
      resultIntents.push_back(intents.try_emplace(result, Intent::In).first->second);
    Intent resultIntent = op.getNumResults() == 0 ? Intent::In : combine(resultIntents);
    size_t count = std::min<size_t>(op.getNumOperands(), inputs.size());
    for (size_t i = 0; i < count; ++i) {
      std::optional<Intent> input =
          inputs[i] ? std::optional<Intent>(inputs[i].getValue()) : std::nullopt;
      Intent candidate = input == Intent::Metadata ? Intent::Metadata
                                                   : combine({resultIntent, input});
      Value operand = op.getOperand(i);
      auto found = intents.find(operand);
      if (found != intents.end())
        candidate = combine({candidate, found->second});
      intents[operand] = candidate;
    }
  }
  SmallVector<Intent> result;
  for (BlockArgument argument : entry.getArguments()) {
    auto found = intents.find(argument);
    result.push_back(found == intents.end() ? Intent::Param : found->second);
  }
  return result;
}

struct FuncIntentModel
    : public IntentProviderOpInterface::ExternalModel<FuncIntentModel, FuncOp> {
  SmallVector<IntentAttr> getInputIntents(Operation *op,
                                          SymbolTableCollection *symbolTables) const {
    auto func = llvm::cast<FuncOp>(op);
    MLIRContext *context = op->getContext();
    size_t count = func.getFunctionType().getNumInputs();
    InProgress guard(inputsInProgress, op);
    SmallVector<Intent> inferred;
    if (!guard.isRecursive() && !func.getBody().empty())
      inferred = inferArgumentIntents(func.getBody().front(), symbolTables);
    SmallVector<IntentAttr> intents;
    for (size_t i = 0; i < count; ++i) {
      Intent intent = Intent::In;
      if (std::optional<Intent> given = explicitIntent(entryAt(func.getArgAttrsAttr(), i)))
        intent = *given;
      else if (i < inferred.size())
        intent = inferred[i];
      intents.push_back(IntentAttr::get(context, intent));
    }
    return intents;
  }

  SmallVector<IntentAttr> getOutputIntents(Operation *op,
                                           SymbolTableCollection *symbolTables) const {
    auto func = llvm::cast<FuncOp>(op);
    MLIRContext *context = op->getContext();
    size_t count = func.getFunctionType().getNumResults();
    InProgress guard(outputsInProgress, op);
    Operation *terminator = nullptr;
    if (!guard.isRecursive() && !func.getBody().empty()) {
      Block &entry = func.getBody().front();
      if (!entry.empty() && entry.back().hasTrait<OpTrait::IsTerminator>())
        terminator = &entry.back();
    }
    SmallVector<IntentAttr> intents;
    for (size_t i = 0; i < count; ++i) {
      Intent intent = Intent::Out;
      if (std::optional<Intent> given = explicitIntent(entryAt(func.getResAttrsAttr(), i))) {
        intent = *given;
      } else if (terminator && i < terminator->getNumOperands()) {
        auto result = llvm::dyn_cast<OpResult>(terminator->getOperand(i));
        auto provider =
            result ? llvm::dyn_cast<IntentProviderOpInterface>(result.getOwner()) : nullptr;
        if (provider) {
          SmallVector<IntentAttr> outputs = provider.getOutputIntents(symbolTables);
          if (result.getResultNumber() < outputs.size() && outputs[result.getResultNumber()])
            intent = outputs[result.getResultNumber()].getValue();
        }
      }
      intents.push_back(IntentAttr::get(context, intent));
    }
    return intents;
  }
};

/// The provider a call's callee resolves to, or null.
IntentProviderOpInterface resolveCallee(CallOp call, SymbolTableCollection *symbolTables) {
  SymbolRefAttr symbol = call.getCalleeSymbol();
  if (!symbol)
    return {};
  Operation *callee = nullptr;
  if (symbolTables) {
    callee = symbolTables->lookupNearestSymbolFrom(call, symbol);
  } else {
    SymbolTableCollection fresh;
    callee = fresh.lookupNearestSymbolFrom(call, symbol);
  }
  return llvm::dyn_cast_or_null<IntentProviderOpInterface>(callee);
}

struct CallIntentModel
    : public IntentProviderOpInterface::ExternalModel<CallIntentModel, CallOp> {
  SmallVector<IntentAttr> getInputIntents(Operation *op,
                                          SymbolTableCollection *symbolTables) const {
    auto call = llvm::cast<CallOp>(op);
    if (IntentProviderOpInterface callee = resolveCallee(call, symbolTables))
      return callee.getInputIntents(symbolTables);
    call.emitOpError("failed to resolve callee to get input intents");
    return repeat(op->getContext(), Intent::In, op->getNumOperands());
  }

  SmallVector<IntentAttr> getOutputIntents(Operation *op,
                                           SymbolTableCollection *symbolTables) const {
    auto call = llvm::cast<CallOp>(op);
    if (IntentProviderOpInterface callee = resolveCallee(call, symbolTables))
      return callee.getOutputIntents(symbolTables);
    call.emitOpError("failed to resolve callee to get output intents");
    return repeat(op->getContext(), Intent::Out, op->getNumResults());
  }
};

struct ReturnIntentModel
    : public IntentProviderOpInterface::ExternalModel<ReturnIntentModel, ReturnOp> {
  SmallVector<IntentAttr> getInputIntents(Operation *op, SymbolTableCollection *) const {
    return repeat(op->getContext(), Intent::In, op->getNumOperands());
  }

  SmallVector<IntentAttr> getOutputIntents(Operation *op, SymbolTableCollection *) const {
    return repeat(op->getContext(), Intent::Out, op->getNumResults());
  }
};

} // namespace

namespace {

/// Attaches the intent models when the dialect is loaded. Being a named
/// extension, it is added to a registry only once.
struct IntentModelsExtension
    : public DialectExtension<IntentModelsExtension, UDMLDialect> {
  MLIR_DEFINE_EXPLICIT_INTERNAL_INLINE_TYPE_ID(IntentModelsExtension)

  void apply(MLIRContext *context, UDMLDialect *) const final {
    FuncOp::attachInterface<FuncIntentModel>(*context);
    CallOp::attachInterface<CallIntentModel>(*context);
    ReturnOp::attachInterface<ReturnIntentModel>(*context);
  }
};

} // namespace

void mlir::udml::registerUdmlExtensions(DialectRegistry &registry) {
  registry.addExtensions<IntentModelsExtension>();
}
