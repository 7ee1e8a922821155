#include "TarselRuntime/Program/KernelSymbol.h"

#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/KernelError.h"

#include "schemas/TypeNameHash.h"

#include <cstdio>
#include <stdexcept>

namespace TarselRuntime {

namespace {

constexpr uint64_t ndArrayTypeId = TarselSchemas::typeNameHash("NDArray");
constexpr uint64_t computeStreamTypeId = TarselSchemas::typeNameHash("ComputeStream");

std::size_t lengthOf(const flatbuffers::Vector<uint32_t> *vector) { return vector ? vector->size() : 0; }

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
  return text;
}

} // namespace

KernelSymbol::KernelSymbol(std::shared_ptr<const Zulk::Program> program, uint32_t symbolIndex)
    : program_(std::move(program)), symbolIndex_(symbolIndex) {
  if (!program_)
    throw std::invalid_argument("A kernel symbol needs a program.");
  record_ = &program_->symbol(symbolIndex_); // refuses a symbol the program does not have
}

void KernelSymbol::assign(const std::shared_ptr<const Zulk::Program> &program, uint32_t symbolIndex) {
  if (!program)
    throw std::invalid_argument("A kernel symbol needs a program.");
  const QUIB_FB::QUIB_FB_Symbol *record = &program->symbol(symbolIndex);
  if (program_ != program)
    program_ = program;
  symbolIndex_ = symbolIndex;
  record_ = record;
}

std::string_view KernelSymbol::storedName() const {
  const flatbuffers::String *name = record().name();
  return name ? name->string_view() : std::string_view();
}

SymbolName KernelSymbol::parsedName() const { return SymbolName::parseAny(storedName()); }

bool KernelSymbol::hasComputeStreamInput() const {
  const flatbuffers::Vector<uint32_t> *inputs = record().inputTypes();
  if (!inputs || inputs->size() == 0)
    return false;
  return program_->type(inputs->Get(0)).nameHash() == computeStreamTypeId;
}

std::size_t KernelSymbol::inputTypeCount() const { return lengthOf(record().inputTypes()); }

std::size_t KernelSymbol::outputTypeCount() const { return lengthOf(record().resultTypes()); }

std::size_t KernelSymbol::outputIntentCount() const {
  const auto *intents = record().outputIntents();
  return intents ? intents->size() : 0;
}

uint32_t KernelSymbol::inputTypeIndex(std::size_t position) const {
  const flatbuffers::Vector<uint32_t> *inputs = record().inputTypes();
  if (position >= lengthOf(inputs))
    failCall("Input type position " + std::to_string(position) + " is out of range: the symbol has " +
             std::to_string(lengthOf(inputs)) + " input types.");
  return inputs->Get(static_cast<flatbuffers::uoffset_t>(position));
}

uint32_t KernelSymbol::outputTypeIndex(std::size_t position) const {
  const flatbuffers::Vector<uint32_t> *outputs = record().resultTypes();
  if (position >= lengthOf(outputs))
    failCall("Output type position " + std::to_string(position) + " is out of range: the symbol has " +
             std::to_string(lengthOf(outputs)) + " output types.");
  return outputs->Get(static_cast<flatbuffers::uoffset_t>(position));
}

ArgumentIntent KernelSymbol::outputIntent(std::size_t position) const {
  const std::size_t count = outputIntentCount();
  if (position >= count)
    failCall("Output intent position " + std::to_string(position) + " is out of range: the symbol has " +
             std::to_string(count) + " output intents.");
  const auto stored =
      static_cast<uint32_t>(record().outputIntents()->Get(static_cast<flatbuffers::uoffset_t>(position)));
  const std::optional<ArgumentIntent> intent = argumentIntentFromSerializedId(stored);
  if (!intent)
    throw ProgramFileError::malformed("Corrupted program file: output intent " + std::to_string(position) +
                                      " of symbol " + std::to_string(symbolIndex_) + " is " +
                                      std::to_string(stored) + ", which names no intent.");
  return *intent;
}

AttributeProvider KernelSymbol::attributes() const {
  const uint32_t index = record().attributes();
  std::optional<AttributeProvider> dictionary = AttributeProvider::atAttribute(program_, index);
  if (!dictionary)
    throw ProgramFileError::malformed("Corrupted program file: the attributes of symbol " +
                                      std::to_string(symbolIndex_) + " (attribute " + std::to_string(index) +
                                      ") are not a dictionary.");
  return *std::move(dictionary);
}

InferenceValueDescriptorView KernelSymbol::descriptorView(uint32_t typeIndex, std::string_view role) const {
  const QUIB_FB::QUIB_FB_Type &type = program_->type(typeIndex);
  if (type.nameHash() != ndArrayTypeId) {
    const std::string typeName = type.name() ? type.name()->str() : std::string();
    failCall(std::string(role) + " has the type identifier " + hex(type.nameHash()) +
             (typeName.empty() ? std::string() : " (" + typeName + ")") +
             ", which is not an array type; only arrays have a descriptor view.");
  }
  OperandType decoded = OperandType::decode(*program_, typeIndex);
  return InferenceValueDescriptorView::makeNDArray(*decoded.ndArrayDescriptor());
}

void KernelSymbol::failCall(std::string message) const {
  std::string name;
  try {
    name = parsedName().name();
  } catch (const ProgramFileError &) {
    name = std::string(storedName());
  }
  throw KernelError::invalidParameters(std::move(name), std::move(message));
}

} // namespace TarselRuntime
