#include "TarselRuntime/Kernel/KernelDescriptor.h"

namespace TarselRuntime::Kernel {

Descriptor::Descriptor(std::shared_ptr<const Zulk::Program> program, uint32_t symbolIndex, uint64_t zulkId,
                       Location location)
    : symbol_(std::move(program), symbolIndex), zulkId_(zulkId), location_(std::move(location)) {}

std::string Descriptor::name() const { return symbol_.parsedName().name(); }

Kind Descriptor::kind() const {
  const SymbolType type = symbol_.parsedName().symbolType();
  // Value inference that receives a compute stream encodes work on it.
  if (type == SymbolType::inferValue && symbol_.hasComputeStreamInput())
    return Kind::encode;
  return Kind(type);
}

bool Descriptor::isTypeInference() const {
  return rawValue(symbol_.parsedName().symbolType()) == rawValue(SymbolType::inferType);
}

AttributeProvider Descriptor::attributes() const { return symbol_.attributes(); }

int64_t Descriptor::inputCount() const {
  const auto count = static_cast<int64_t>(symbol_.inputTypeCount());
  return symbol_.hasComputeStreamInput() ? count - 1 : count;
}

InferenceValueDescriptorView Descriptor::input(int64_t position) const {
  const int64_t count = inputCount();
  if (position < 0 || position >= count)
    symbol_.failCall("Input position " + std::to_string(position) + " is out of range: the kernel has " +
                     std::to_string(count) + " inputs.");
  const int64_t stored = position + (symbol_.hasComputeStreamInput() ? 1 : 0);
  return symbol_.descriptorView(symbol_.inputTypeIndex(static_cast<std::size_t>(stored)),
                                "Input " + std::to_string(position));
}

int64_t Descriptor::outputCount() const { return static_cast<int64_t>(symbol_.outputTypeCount()); }

InferenceValueDescriptorView Descriptor::output(int64_t position) const {
  const int64_t count = outputCount();
  if (position < 0 || position >= count)
    symbol_.failCall("Output position " + std::to_string(position) + " is out of range: the kernel has " +
                     std::to_string(count) + " outputs.");
  return symbol_.descriptorView(symbol_.outputTypeIndex(static_cast<std::size_t>(position)),
                                "Output " + std::to_string(position));
}

ArgumentIntent Descriptor::outputIntent(int64_t position) const {
  const auto count = static_cast<int64_t>(symbol_.outputIntentCount());
  if (position < 0 || position >= count)
    symbol_.failCall("Output position " + std::to_string(position) +
                     " is out of range: the symbol records intents for " + std::to_string(count) +
                     " outputs.");
  return symbol_.outputIntent(static_cast<std::size_t>(position));
}

OperandType Descriptor::declaredOutputType(int64_t position) const {
  const int64_t count = outputCount();
  if (position < 0 || position >= count)
    symbol_.failCall("Output position " + std::to_string(position) + " is out of range: the kernel has " +
                     std::to_string(count) + " outputs.");
  return OperandType::decode(*symbol_.program(), symbol_.outputTypeIndex(static_cast<std::size_t>(position)));
}

} // namespace TarselRuntime::Kernel
