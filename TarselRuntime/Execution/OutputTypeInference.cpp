#include "TarselRuntime/Execution/OutputTypeInference.h"

#include "TarselRuntime/Arrays/UnsafeNDArrayReference.h"
#include "TarselRuntime/Support/TarselError.h"

#include <string>
#include <vector>

namespace TarselRuntime {

OperandType typeDescribingValue(const Operand &value) {
  if (const auto *array = value.getIf<Operand::Kind::ndArray>())
    return OperandType::ndArray(NDArrayDescriptor(array->layout()));
  if (const auto *image = value.getIf<Operand::Kind::image>(); image && *image)
    return OperandType::image(
        ImageDescriptor((*image)->height(), (*image)->width(), (*image)->pixelFormatType()));
  throw TarselError::invalidValue("Cannot convert operand of type " +
                                  std::string(Operand::kindName(value.kind())) +
                                  " to ValueDescriptor");
}

InferenceValue::Descriptor mergeInferredDescriptor(const InferenceValue::Descriptor &inferred,
                                                   const InferenceValue::Descriptor &declared) {
  if (inferred.kind() != declared.kind())
    throw TarselError::invalidValue(
        "Type inference gave operand kind mismatched with expected output kind: inferred " +
        std::string(InferenceValue::kindName(inferred.kind())) + ", static " +
        std::string(InferenceValue::kindName(declared.kind())));
  if (inferred.image())
    return inferred;

  const NDArrayDescriptor &from = *inferred.ndArray();
  const NDArrayDescriptor &into = *declared.ndArray();
  if (from.rank() != into.rank())
    throw TarselError::invalidValue("Type inference must preserve rank: inferred " +
                                    std::to_string(from.rank()) + ", static " +
                                    std::to_string(into.rank()));
  return NDArrayDescriptor(from.scalarType(), from.shape(), into.alignments(), into.interleave(),
                           into.ordering(), into.storageKind());
}

} // namespace TarselRuntime
