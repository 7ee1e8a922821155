#include "TarselRuntime/Execution/CallTable.h"

#include "TarselRuntime/Execution/DebuggerAttachment.h"
#include "TarselRuntime/Kernel/KernelDescriptor.h"
#include "TarselRuntime/Program/Location.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/ProgramValidation.h"
#include "TarselRuntime/Program/ZulkFunction.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/TarselError.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <string>
#include <string_view>

namespace TarselRuntime {

namespace {

constexpr std::array<std::string_view, symbolTypeCount> symbolTypeCaseNames = {
    "initialize", "workspaceInitialize", "destroy",  "prepare",  "reshape",
    "inferType",  "inferValue",          "encode",   "function"};

/// No operation: the resolution of a symbol is not tied to a call site.
constexpr uint64_t noOperation = std::numeric_limits<uint64_t>::max();

/// The first defined function of the loaded programs, program 0 first,
/// whose symbol is named `name` and which takes `inputCount` inputs.
std::optional<Loader::FunctionReference>
findFunctionDefinition(std::span<const std::shared_ptr<const Zulk::Program>> programs, std::string_view name,
                       int64_t inputCount) {
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const Zulk::Program &program = *programs[p];
    for (std::size_t f = 0; f < program.functionCount(); ++f) {
      const QUIB_FB::QUIB_FB_Function &record = program.function(static_cast<uint32_t>(f));
      if (record.symbol() >= program.symbolCount())
        continue;
      const auto symbolName = Zulk::symbolNameIfValid(program.symbol(record.symbol()));
      if (!symbolName || *symbolName != name)
        continue;
      const Zulk::Function function(program, static_cast<int64_t>(f));
      if (!function.isDefined() || function.inputCount() != inputCount)
        continue;
      return Loader::FunctionReference{static_cast<uint32_t>(p), static_cast<uint32_t>(f)};
    }
  }
  return std::nullopt;
}

} // namespace

// --- CallTable -------------------------------------------------------------

CallTable::CallTable(std::vector<std::size_t> symbolCounts)
    : programOffsetTable_(symbolCounts.size(), -1), symbolCounts_(std::move(symbolCounts)) {
  if (symbolCounts_.empty())
    return;
  const auto count = static_cast<int64_t>(symbolCounts_[0]);
  entries_ = RigidArray<Entry>::repeating(Unresolved{}, count);
  programOffsetTable_[0] = 0;
}

void CallTable::checkProgram(int64_t program) const {
  if (program < 0 || static_cast<std::size_t>(program) >= programOffsetTable_.size())
    throw TarselError::invalidValue("Call table: program index " + std::to_string(program) +
                                    " is out of range (" + std::to_string(programOffsetTable_.size()) +
                                    " programs).");
}

const CallTable::Entry &CallTable::entryReferenceOutOfLine(int64_t program, int64_t symbol) const {
  static const Entry unresolved{Unresolved{}};
  checkProgram(program);
  const int64_t offset = programOffsetTable_[static_cast<std::size_t>(program)];
  if (offset < 0)
    return unresolved;
  if (symbol < 0 || static_cast<std::size_t>(symbol) >= symbolCounts_[static_cast<std::size_t>(program)])
    throw TarselError::invalidValue("Call table: symbol index " + std::to_string(symbol) +
                                    " is out of range for program " + std::to_string(program) + ".");
  return entries_[offset + symbol];
}

void CallTable::ensureEntries(int64_t program, int64_t symbolCount) {
  checkProgram(program);
  int64_t &offset = programOffsetTable_[static_cast<std::size_t>(program)];
  if (offset >= 0)
    return;
  if (symbolCount < 0)
    throw TarselError::invalidValue("Call table: negative symbol count.");
  const int64_t oldCount = entries_.count();
  if (entries_.capacity() - oldCount < symbolCount)
    entries_.reallocate(oldCount + symbolCount);
  const Entry unresolved{Unresolved{}};
  for (int64_t i = 0; i < symbolCount; ++i)
    entries_.append(unresolved);
  offset = oldCount;
  symbolCounts_[static_cast<std::size_t>(program)] = static_cast<std::size_t>(symbolCount);
}

void CallTable::setEntry(int64_t program, int64_t symbol, Entry entry) {
  checkProgram(program);
  ensureEntries(program, static_cast<int64_t>(symbolCounts_[static_cast<std::size_t>(program)]));
  if (symbol < 0 || static_cast<std::size_t>(symbol) >= symbolCounts_[static_cast<std::size_t>(program)])
    throw TarselError::invalidValue("Call table: symbol index " + std::to_string(symbol) +
                                    " is out of range for program " + std::to_string(program) + ".");
  entries_[programOffsetTable_[static_cast<std::size_t>(program)] + symbol] = std::move(entry);
}

// --- Resolution ------------------------------------------------------------

std::vector<Loader::FunctionReference>
resolveFunction(uint32_t programIndex, uint32_t functionIndex, const CallTableResolver &resolver,
                CallTable &callTable, std::span<const std::shared_ptr<const Zulk::Program>> programs) {
  if (programIndex >= programs.size())
    throw TarselError::invalidValue("Call table: program index " + std::to_string(programIndex) +
                                    " is out of range (" + std::to_string(programs.size()) + " programs).");
  const std::shared_ptr<const Zulk::Program> &programPointer = programs[programIndex];
  const Zulk::Program &program = *programPointer;

  // Once validated, the function's operations can be read without checks:
  // call symbols are inside the symbol table, payloads are present.
  validateFunction(program, functionIndex);

  std::vector<Loader::FunctionReference> bound;
  const QUIB_FB::QUIB_FB_Function &function = program.function(functionIndex);
  const std::size_t regionCount = Zulk::Program::regionCount(function);
  for (std::size_t r = 0; r < regionCount; ++r) {
    const QUIB_FB::QUIB_FB_Region &region = Zulk::Program::region(function, static_cast<uint32_t>(r));
    const std::size_t operationCount = Zulk::Program::operationCount(region);
    for (std::size_t p = 0; p < operationCount; ++p) {
      const Zulk::OperationRef operation = Zulk::Program::operation(region, static_cast<uint32_t>(p));
      const auto *call = operation.as<QUIB_FB::QUIB_FB_Call>();
      if (call == nullptr)
        continue;
      const uint32_t symbolIndex = call->symbol();
      if (!std::holds_alternative<CallTable::Unresolved>(callTable.entryReference(programIndex, symbolIndex)))
        continue;

      // The model values of the dependency programs are made by the model
      // layer; resolution contexts built here carry none.
      const Kernel::Descriptor descriptor(programPointer, symbolIndex, noOperation, Location::unknown());
      const Kernel::ResolutionContext context(descriptor);
      if (std::optional<Kernel::Binding> binding = resolver(context)) {
        // Value-inference kernels are wrapped for the debugger here, once,
        // before any run can see the table; the wrapper reads the
        // debugger's state on each call, so no entry changes later.
        const DebuggerAttachment *debugger = attachedDebugger();
        callTable.setEntry(programIndex, symbolIndex,
                           debugger ? debugger->wrapForDebugging(std::move(binding->callable))
                                    : std::move(binding->callable));
        continue;
      }

      const QUIB_FB::QUIB_FB_Symbol &symbol = program.symbol(symbolIndex);
      if (Zulk::isFunctionSymbol(symbol)) {
        const auto *inputs = region.operations()->Get(static_cast<flatbuffers::uoffset_t>(p))->inputs();
        const int64_t inputCount = inputs == nullptr ? 0 : static_cast<int64_t>(inputs->size());
        if (auto name = Zulk::symbolNameIfValid(symbol))
          if (auto target = findFunctionDefinition(programs, *name, inputCount)) {
            callTable.setEntry(programIndex, symbolIndex, *target);
            bound.push_back(*target);
            continue;
          }
      }

      const std::string name = descriptor.name();
      const std::string_view kind =
          symbolTypeCaseNames[static_cast<std::size_t>(descriptor.kind().symbolType)];
      throw KernelError::invalidParameters(name, "Unresolved symbol: " + name + " (" + std::string(kind) + ")");
    }
  }
  return bound;
}

Loader::Loaded buildCallTable(const Zulk::Executable &executable, std::span<const Zulk::Program> dependencies,
                              const CallTableResolver &resolver) {
  Loader::Loaded loaded;
  loaded.programs.reserve(dependencies.size() + 1);
  loaded.programs.push_back(std::make_shared<const Zulk::Program>(executable.program()));
  for (const Zulk::Program &dependency : dependencies)
    loaded.programs.push_back(std::make_shared<const Zulk::Program>(dependency));

  std::vector<std::size_t> symbolCounts;
  symbolCounts.reserve(loaded.programs.size());
  for (const auto &program : loaded.programs)
    symbolCounts.push_back(program->symbolCount());
  auto table = std::make_shared<CallTable>(std::move(symbolCounts));

  // The entry points of program 0, in phase order; an entry whose symbol
  // has no function is not a function to resolve.
  std::vector<Loader::FunctionReference> workSet;
  const std::optional<Zulk::Executable::Entry> entries[] = {
      executable.initializeEntry(), executable.workspaceInitializeEntry(), executable.inferValueEntry(),
      executable.inferTypeEntry(),  executable.reshapeEntry(),             executable.prepareEntry()};
  for (const auto &entry : entries) {
    if (!entry)
      continue;
    if (std::optional<Zulk::Function> function = executable.function(*entry))
      workSet.push_back({0, static_cast<uint32_t>(function->functionIndex())});
  }

  std::set<Loader::FunctionReference> seen(workSet.begin(), workSet.end());
  // Entries are visited in phase order.
  std::reverse(workSet.begin(), workSet.end());
  while (!workSet.empty()) {
    const Loader::FunctionReference next = workSet.back();
    workSet.pop_back();
    for (const Loader::FunctionReference &reference :
         resolveFunction(next.programIndex, next.functionIndex, resolver, *table, loaded.programs))
      if (seen.insert(reference).second)
        workSet.push_back(reference);
  }

  loaded.callTable = std::move(table);
  return loaded;
}

} // namespace TarselRuntime
