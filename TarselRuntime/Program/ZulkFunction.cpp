#include "TarselRuntime/Program/ZulkFunction.h"

#include "TarselRuntime/Program/AttributeProvider.h"
#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/SymbolName.h"
#include "schemas/TypeNameHash.h"

#include <limits>

namespace TarselRuntime::Zulk {

using QUIB_FB::QUIB_FB_Attribute;

namespace {

constexpr uint64_t computeStreamTypeId = TarselSchemas::typeNameHash("ComputeStream");

/// The type of operand `position` of a symbol, or null when the symbol has
/// no such operand. The stored type index is range-checked.
const QUIB_FB::QUIB_FB_Type *operandType(const Program &program,
                                         const QUIB_FB::QUIB_FB_Symbol &symbol, int64_t position) {
  if (position < 0 || static_cast<uint64_t>(position) >= operandCount(symbol))
    return nullptr;
  return &program.type(symbol.inputTypes()->Get(static_cast<flatbuffers::uoffset_t>(position)));
}

} // namespace

std::string_view requireSymbolName(const QUIB_FB::QUIB_FB_Symbol &symbol) {
  if (!symbol.name())
    throw ProgramFileError::malformed("Function symbol has no name");
  std::string_view name = symbol.name()->string_view();
  if (!isValidUTF8(name))
    throw ProgramFileError::malformed("Function symbol name is not valid UTF-8");
  return name;
}

std::optional<std::string_view> symbolNameIfValid(const QUIB_FB::QUIB_FB_Symbol &symbol) {
  if (!symbol.name())
    return std::nullopt;
  std::string_view name = symbol.name()->string_view();
  if (!isValidUTF8(name))
    return std::nullopt;
  return name;
}

std::size_t operandCount(const QUIB_FB::QUIB_FB_Symbol &symbol) {
  return symbol.inputTypes() ? symbol.inputTypes()->size() : 0;
}

bool isFunctionSymbol(const QUIB_FB::QUIB_FB_Symbol &symbol) {
  const auto kind = symbol.kind();
  return kind != QUIB_FB::QUIB_FB_SymbolKind::kernel && kind != QUIB_FB::QUIB_FB_SymbolKind::delegate;
}

bool isComputeStreamOperand(const Program &program, const QUIB_FB::QUIB_FB_Symbol &symbol,
                            int64_t position) {
  const QUIB_FB::QUIB_FB_Type *type = operandType(program, symbol, position);
  return type && type->nameHash() == computeStreamTypeId;
}

Function::Function(Program program, int64_t functionIndex)
    : program_(std::move(program)), storage_(nullptr), functionIndex_(functionIndex) {
  if (functionIndex < 0 || functionIndex > std::numeric_limits<uint32_t>::max())
    throw ProgramFileError::malformed("Function index " + std::to_string(functionIndex) +
                                      " is out of range");
  storage_ = &program_.function(static_cast<uint32_t>(functionIndex));
}

const QUIB_FB::QUIB_FB_Symbol &Function::symbol() const { return program_.symbol(symbolIndex()); }

bool Function::isDefined() const { return Program::regionCount(*storage_) > 0; }

bool Function::takesContext() const {
  const QUIB_FB::QUIB_FB_Symbol &functionSymbol = symbol();
  if (operandCount(functionSymbol) == 0)
    return false;
  return OperandType::decode(program_, functionSymbol.inputTypes()->Get(0)).kind() ==
         OperandType::Kind::context;
}

int64_t Function::hiddenArgumentCount() const {
  if (!takesContext())
    return 0;
  return isComputeStreamOperand(program_, symbol(), 1) ? 2 : 1;
}

int64_t Function::inputCount() const {
  return static_cast<int64_t>(operandCount(symbol())) - hiddenArgumentCount();
}

std::vector<std::string> Function::attributeStrings(std::string_view name,
                                                    std::size_t start) const {
  uint32_t symbolId = symbolIndex();
  std::optional<AttributeProvider> dictionary = AttributeProvider::ofSymbol(program_, symbolId);
  if (!dictionary)
    throw ProgramFileError::malformed("Corrupted program file: the attributes of symbol " +
                                      std::to_string(symbolId) + " are not a dictionary.");

  std::optional<Attribute> attribute = dictionary->attribute(name);
  if (!attribute)
    return {};
  std::optional<CompositeAttribute> composite = attribute->compositeValue();
  if (!composite)
    return {};

  auto count = static_cast<std::size_t>(composite->count());
  if (start > count)
    throw ProgramFileError::malformed("Attribute '" + std::string(name) + "' has " +
                                      std::to_string(count) +
                                      " elements; cannot read from position " +
                                      std::to_string(start));

  std::vector<std::string> strings;
  for (std::size_t position = start; position < count; ++position) {
    Attribute element = composite->attribute(static_cast<int64_t>(position));
    if (element.kind() != QUIB_FB_Attribute::QUIB_FB_StringAttr)
      continue;
    std::optional<std::string> text = element.stringValue();
    if (!text)
      throw ProgramFileError::malformed("String attribute " + std::to_string(element.index()) +
                                        " has no text");
    if (!isValidUTF8(*text))
      throw ProgramFileError::malformed("String attribute " + std::to_string(element.index()) +
                                        " is not valid UTF-8");
    strings.push_back(std::move(*text));
  }
  return strings;
}

std::vector<std::string> inferValueFunctionNames(const Program &program) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < program.functionCount(); ++i) {
    const QUIB_FB::QUIB_FB_Symbol &symbol =
        program.symbol(program.function(static_cast<uint32_t>(i)).symbol());
    // An absent name reads as empty, which parsing refuses.
    SymbolName parsed(symbol.name() ? symbol.name()->string_view() : std::string_view());
    if (parsed.symbolType() == SymbolType::inferValue)
      names.push_back(parsed.name());
  }
  return names;
}

std::optional<Function> functionForSymbolId(const Program &program, uint32_t symbolId) {
  for (std::size_t i = 0; i < program.functionCount(); ++i)
    if (program.function(static_cast<uint32_t>(i)).symbol() == symbolId)
      return Function(program, static_cast<int64_t>(i));
  return std::nullopt;
}

std::optional<Function> functionNamed(const Program &program, std::string_view name,
                                      std::optional<int32_t> operandCountFilter) {
  for (std::size_t i = 0; i < program.functionCount(); ++i) {
    const QUIB_FB::QUIB_FB_Symbol &symbol =
        program.symbol(program.function(static_cast<uint32_t>(i)).symbol());
    if (!namesEqual(requireSymbolName(symbol), name))
      continue;
    if (operandCountFilter &&
        static_cast<int64_t>(operandCount(symbol)) != static_cast<int64_t>(*operandCountFilter))
      continue;
    return Function(program, static_cast<int64_t>(i));
  }
  return std::nullopt;
}

} // namespace TarselRuntime::Zulk
