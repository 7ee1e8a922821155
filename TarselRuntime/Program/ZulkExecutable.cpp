#include "TarselRuntime/Program/ZulkExecutable.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/SymbolName.h"

#include <array>
#include <utility>

namespace TarselRuntime::Zulk {

/// The phase slots while a record is assembled; a later function or symbol
/// of a slot replaces an earlier one.
struct Executable::Slots {
  std::optional<Entry> initialize;
  std::optional<Entry> workspaceInitialize;
  std::optional<Entry> inferValue;
  std::optional<Entry> inferType;
  std::optional<Entry> reshape;
  std::optional<Entry> prepare;

  /// The slot of a phase; an initializer with operands is the workspace
  /// initializer, one without is the program initializer. Phases that have
  /// no slot give null.
  std::optional<Entry> *slot(SymbolType type, bool hasOperands) {
    switch (type) {
    case SymbolType::initialize: return hasOperands ? &workspaceInitialize : &initialize;
    case SymbolType::inferValue: return &inferValue;
    case SymbolType::inferType: return &inferType;
    case SymbolType::reshape: return &reshape;
    case SymbolType::prepare: return &prepare;
    case SymbolType::workspaceInitialize:
    case SymbolType::destroy:
    case SymbolType::encode:
    case SymbolType::function: return nullptr;
    }
    return nullptr;
  }
};

Executable::Executable(Program program, Slots slots)
    : program_(std::move(program)), initializeEntry_(std::move(slots.initialize)),
      workspaceInitializeEntry_(std::move(slots.workspaceInitialize)),
      inferValueEntry_(std::move(*slots.inferValue)), inferTypeEntry_(std::move(slots.inferType)),
      reshapeEntry_(std::move(slots.reshape)), prepareEntry_(std::move(slots.prepare)) {}

std::optional<Executable> Executable::declaredModelNamed(const Program &program,
                                                         std::string_view name) {
  const auto *declarations = program.root().functionGroups();
  if (!declarations)
    return std::nullopt;

  const QUIB_FB::QUIB_FB_FunctionGroup *declaration = nullptr;
  for (const QUIB_FB::QUIB_FB_FunctionGroup *candidate : *declarations) {
    if (candidate && candidate->name() && namesEqual(candidate->name()->string_view(), name)) {
      declaration = candidate;
      break;
    }
  }
  if (!declaration || !declaration->functions())
    return std::nullopt;

  Slots slots;
  for (uint32_t functionIndex : *declaration->functions()) {
    Function function(program, functionIndex);
    const QUIB_FB::QUIB_FB_Symbol &symbol = function.symbol();
    const auto *text = symbol.name();
    SymbolName parsed(text ? text->string_view() : std::string_view());
    if (std::optional<Entry> *slot = slots.slot(parsed.symbolType(), operandCount(symbol) > 0))
      *slot = Entry(std::move(function));
  }
  if (!slots.inferValue)
    return std::nullopt;
  return Executable(program, std::move(slots));
}

std::optional<Executable> Executable::symbolsNamed(const Program &program, std::string_view name) {
  // Program-function prefixes in the order their names are compared.
  struct Candidate {
    std::string text;
    SymbolType type;
  };
  const std::string bare(name);
  const std::array<Candidate, 5> candidates = {{
      {bare, SymbolType::inferValue},
      {"$" + bare, SymbolType::initialize},
      {"~" + bare, SymbolType::reshape},
      {"#" + bare, SymbolType::inferType},
      {"!" + bare, SymbolType::prepare},
  }};

  Slots slots;
  for (std::size_t index = 0; index < program.symbolCount(); ++index) {
    const QUIB_FB::QUIB_FB_Symbol &symbol = program.symbol(static_cast<uint32_t>(index));
    // The slots hold phase functions: a kernel or delegate symbol of the same
    // name is none of them and must not take a slot from the function.
    if (!isFunctionSymbol(symbol))
      continue;
    std::optional<std::string_view> text = symbolNameIfValid(symbol);
    if (!text)
      continue;
    for (const Candidate &candidate : candidates) {
      if (!namesEqual(*text, candidate.text))
        continue;
      if (std::optional<Entry> *slot = slots.slot(candidate.type, operandCount(symbol) > 0))
        *slot = Entry(SymbolId{static_cast<uint32_t>(index)});
      break;
    }
  }
  if (!slots.inferValue)
    return std::nullopt;
  return Executable(program, std::move(slots));
}

std::optional<Executable> Executable::named(const Program &program, std::string_view name) {
  if (std::optional<Executable> declared = declaredModelNamed(program, name))
    return declared;
  return symbolsNamed(program, name);
}

std::optional<Function> Executable::function(const Entry &entry) const {
  if (const Function *held = std::get_if<Function>(&entry))
    return *held;
  return functionForSymbolId(program_, std::get<SymbolId>(entry).index);
}

std::string Executable::inferValueFunctionName() const {
  std::optional<Function> inferValue = function(inferValueEntry_);
  if (!inferValue)
    throw ProgramFileError::malformed(
        "inferValue function must come from the same program as the model declaration");
  return std::string(requireSymbolName(inferValue->symbol()));
}

} // namespace TarselRuntime::Zulk
