#include "TarselRuntime/Model/InferenceFunctionDescriptor.h"

#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/SymbolName.h"
#include "TarselRuntime/Support/TarselError.h"

#include <cstddef>
#include <utility>

namespace TarselRuntime {

namespace {

/// The value descriptors of the type entries `types[first...]`, in order.
std::vector<InferenceValue::Descriptor>
valueDescriptors(const Zulk::Program &program, const flatbuffers::Vector<uint32_t> *types,
                 std::size_t first) {
  std::vector<InferenceValue::Descriptor> descriptors;
  if (!types)
    return descriptors;
  descriptors.reserve(types->size() - std::min<std::size_t>(first, types->size()));
  for (std::size_t i = first; i < types->size(); ++i) {
    const OperandType type =
        OperandType::decode(program, types->Get(static_cast<flatbuffers::uoffset_t>(i)));
    std::optional<InferenceValue::Descriptor> descriptor =
        InferenceValue::Descriptor::fromOperandType(type);
    if (!descriptor)
      throw TarselError::unsupported("Cannot convert operand of type " +
                                     describeOperandType(type) + " to ValueDescriptor");
    descriptors.push_back(std::move(*descriptor));
  }
  return descriptors;
}

/// Names and types must pair up one to one. A function that names none of
/// them (its attribute is missing) is accepted: it simply has no such
/// named values.
void checkNameCount(const std::string &function, std::string_view what, std::size_t names,
                    std::size_t types) {
  if (names == 0 || names == types)
    return;
  throw ProgramFileError::malformed("Corrupted program file: function " + function + " names " +
                                    std::to_string(names) + " " + std::string(what) + " but has " +
                                    std::to_string(types) + ".");
}

std::vector<ArgumentIntent> resultIntents(const QUIB_FB::QUIB_FB_Symbol &symbol,
                                          const std::string &function, std::size_t resultCount) {
  std::vector<ArgumentIntent> intents;
  const auto *stored = symbol.outputIntents();
  if (!stored || stored->size() == 0)
    return intents;
  if (stored->size() != resultCount)
    throw ProgramFileError::malformed("Corrupted program file: function " + function +
                                      " records " + std::to_string(stored->size()) +
                                      " output intents for " + std::to_string(resultCount) +
                                      " results.");
  intents.reserve(stored->size());
  for (std::size_t k = 0; k < stored->size(); ++k) {
    const auto code = static_cast<uint32_t>(stored->Get(static_cast<flatbuffers::uoffset_t>(k)));
    std::optional<ArgumentIntent> intent = argumentIntentFromSerializedId(code);
    if (!intent)
      throw ProgramFileError::malformed("Corrupted program file: output intent " +
                                        std::to_string(k) + " of function " + function +
                                        " has the code " + std::to_string(code) +
                                        ", which names no intent.");
    intents.push_back(*intent);
  }
  return intents;
}

/// The position of the first name equal to `name`, or none.
std::optional<std::size_t> positionOf(const std::vector<std::string> &names,
                                      std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (namesEqual(names[i], name))
      return i;
  return std::nullopt;
}

Zulk::Function requireInferValue(const Zulk::Executable &executable) {
  std::optional<Zulk::Function> function = executable.function(executable.inferValueEntry());
  if (!function)
    throw ProgramFileError::malformed(
        "inferValue function must come from the same program as the model declaration");
  return std::move(*function);
}

} // namespace

InferenceFunctionDescriptor::InferenceFunctionDescriptor(Zulk::Executable executable)
    : InferenceFunctionDescriptor(executable, requireInferValue(executable)) {}

InferenceFunctionDescriptor::InferenceFunctionDescriptor(Zulk::Executable executable,
                                                         Zulk::Function inferValue) {
  const Zulk::Program &program = inferValue.program();
  const QUIB_FB::QUIB_FB_Symbol &symbol = inferValue.symbol();
  std::string name(Zulk::requireSymbolName(symbol));

  const auto hidden = static_cast<std::size_t>(inferValue.hiddenArgumentCount());
  std::vector<InferenceValue::Descriptor> inputTypes =
      valueDescriptors(program, symbol.inputTypes(), hidden);
  std::vector<InferenceValue::Descriptor> fullOutputTypes =
      valueDescriptors(program, symbol.resultTypes(), 0);

  std::vector<std::string> inputNames = inferValue.attributeStrings("inputs", hidden);
  std::vector<std::string> fullOutputNames = inferValue.attributeStrings("outputs", 0);
  checkNameCount(name, "inputs", inputNames.size(), inputTypes.size());
  checkNameCount(name, "outputs", fullOutputNames.size(), fullOutputTypes.size());

  std::vector<ArgumentIntent> intents = resultIntents(symbol, name, fullOutputTypes.size());
  std::vector<std::string> stateNames;
  std::vector<std::string> outputNames;
  for (std::size_t k = 0; k < fullOutputNames.size(); ++k) {
    if (!intents.empty() && intents[k] == ArgumentIntent::inout)
      stateNames.push_back(fullOutputNames[k]);
    else
      outputNames.push_back(fullOutputNames[k]);
  }

  cache_ = std::make_shared<const Cache>(Cache{
      std::move(executable), std::move(inferValue), std::move(name), std::move(inputNames),
      std::move(stateNames), std::move(outputNames), std::move(fullOutputNames),
      std::move(inputTypes), std::move(fullOutputTypes), std::move(intents)});
}

AttributeProvider InferenceFunctionDescriptor::attributes() const {
  const Zulk::Function &function = cache_->inferValue;
  std::optional<AttributeProvider> dictionary =
      AttributeProvider::ofSymbol(function.program(), function.symbolIndex());
  // Construction read the names from this dictionary, so it is one.
  if (!dictionary)
    throw ProgramFileError::malformed("Corrupted program file: the attributes of symbol " +
                                      std::to_string(function.symbolIndex()) +
                                      " are not a dictionary.");
  return std::move(*dictionary);
}

const InferenceValue::Descriptor *
InferenceFunctionDescriptor::inputDescriptor(std::string_view name) const {
  std::optional<std::size_t> position = positionOf(cache_->inputNames, name);
  return position ? &cache_->inputTypes[*position] : nullptr;
}

const InferenceValue::Descriptor *
InferenceFunctionDescriptor::stateDescriptor(std::string_view name) const {
  if (!positionOf(cache_->stateNames, name))
    return nullptr;
  return outputDescriptor(name);
}

const InferenceValue::Descriptor *
InferenceFunctionDescriptor::outputDescriptor(std::string_view name) const {
  std::optional<std::size_t> position = positionOf(cache_->fullOutputNames, name);
  return position ? &cache_->fullOutputTypes[*position] : nullptr;
}

std::optional<ArgumentIntent> InferenceFunctionDescriptor::outputIntent(int64_t position) const {
  if (position < 0 || static_cast<uint64_t>(position) >= cache_->intents.size())
    return std::nullopt;
  return cache_->intents[static_cast<std::size_t>(position)];
}

std::optional<ArgumentIntent>
InferenceFunctionDescriptor::outputIntent(std::string_view name) const {
  // Intents are recorded per result, so the output's position among all
  // results is the one to read, not its position among the outputs.
  const Cache &cache = *cache_;
  for (std::size_t k = 0; k < cache.fullOutputNames.size(); ++k) {
    const bool isState = !cache.intents.empty() && cache.intents[k] == ArgumentIntent::inout;
    if (!isState && namesEqual(cache.fullOutputNames[k], name))
      return outputIntent(static_cast<int64_t>(k));
  }
  return std::nullopt;
}

} // namespace TarselRuntime
