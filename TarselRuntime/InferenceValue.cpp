#include "TarselRuntime/InferenceValue.h"

#include "TarselRuntime/DimensionArray.h"
#include "TarselRuntime/Log.h"
#include "TarselRuntime/OperandList.h"
#include "TarselRuntime/TarselError.h"

#include <string>
#include <type_traits>

namespace TarselRuntime {

namespace {

/// Nested types deeper than this are elided in the text form.
constexpr int maximumDescribedDepth = 16;

void appendType(std::string &text, const OperandType &type, int depth);

void appendNested(std::string &text, std::string_view name, const OperandType *nested, int depth) {
  text += name;
  text += '<';
  if (nested)
    appendType(text, *nested, depth + 1);
  text += '>';
}

void appendType(std::string &text, const OperandType &type, int depth) {
  if (depth > maximumDescribedDepth) {
    text += "...";
    return;
  }
  const std::string_view name = OperandType::kindName(type.kind());
  switch (type.kind()) {
  case OperandType::Kind::scalar:
    text += name;
    text += '<';
    text += TarselNumerics::name(*type.scalarType());
    text += '>';
    return;
  case OperandType::Kind::ndArray:
  case OperandType::Kind::asyncTensor: {
    const NDArrayDescriptor &d = type.kind() == OperandType::Kind::ndArray
                                     ? *type.ndArrayDescriptor()
                                     : *type.asyncTensorDescriptor();
    text += name;
    text += '<';
    text += TarselNumerics::name(d.scalarType());
    text += ", " + formatIntList(d.shape()) + '>';
    return;
  }
  case OperandType::Kind::meta:
  case OperandType::Kind::future:
  case OperandType::Kind::taskResult:
    appendNested(text, name, type.nestedType(), depth);
    return;
  case OperandType::Kind::custom:
    text += name;
    text += '<' + type.customType()->id + '>';
    return;
  case OperandType::Kind::image: {
    const ImageDescriptor &image = *type.imageDescriptor();
    text += name;
    text += '<' + std::to_string(image.width()) + 'x' + std::to_string(image.height()) + ", " +
            std::to_string(image.pixelFormatType()) + '>';
    return;
  }
  case OperandType::Kind::context: {
    text += name;
    text += "<[";
    bool first = true;
    for (const OperandType &slot : *type.contextTypes()) {
      if (!first)
        text += ", ";
      first = false;
      appendType(text, slot, depth + 1);
    }
    text += "]>";
    return;
  }
  case OperandType::Kind::sharedMaskedTensor: {
    const SharedMaskedTensorRequirements &r = *type.sharedMaskedTensorRequirements();
    text += name;
    text += '<';
    text += TarselNumerics::name(r.scalarType());
    text += ", " + formatIntList(r.shape()) + '>';
    return;
  }
  case OperandType::Kind::computeStream:
    text += name;
    return;
  }
  text += name;
}

[[noreturn]] void throwNotAValue(const char *what, const Operand &operand) {
  throw TarselError::invalidValue(std::string("Cannot make ") + what + " from operand of kind " +
                                  std::string(Operand::kindName(operand.kind())) +
                                  ": only arrays and images are values");
}

/// The array or image of an operand as a view payload, or throws.
std::variant<NDArrayUnownedView, std::shared_ptr<PixelBuffer>> borrow(const Operand &operand,
                                                                      const char *what) {
  if (const auto *reference = operand.getIf<Operand::Kind::ndArray>())
    return reference->unownedView();
  if (const auto *image = operand.getIf<Operand::Kind::image>())
    if (*image)
      return *image;
  throwNotAValue(what, operand);
}

std::shared_ptr<PixelBuffer> checkedImage(std::shared_ptr<PixelBuffer> image) {
  if (!image)
    throw TarselError::invalidValue("An image value needs a pixel buffer");
  return image;
}

} // namespace

std::string describeOperandType(const OperandType &type) {
  std::string text;
  appendType(text, type, 0);
  return text;
}

std::string_view InferenceValue::kindName(Kind kind) {
  return kind == Kind::image ? "image" : "ndArray";
}

std::optional<InferenceValue::Descriptor>
InferenceValue::Descriptor::fromOperandType(const OperandType &type) {
  if (const NDArrayDescriptor *array = type.ndArrayDescriptor())
    return Descriptor(*array);
  if (const ImageDescriptor *image = type.imageDescriptor())
    return Descriptor(*image);
  Log::emit("Cannot convert operand of type " + describeOperandType(type) + " to ValueDescriptor",
            Log::Severity::error);
  return std::nullopt;
}

OperandType InferenceValue::Descriptor::operandType() const {
  if (const NDArrayDescriptor *array = ndArray())
    return OperandType::ndArray(*array);
  return OperandType::image(*image());
}

InferenceValue::View::View(std::shared_ptr<PixelBuffer> image) : value_(checkedImage(std::move(image))) {}

InferenceValue::View InferenceValue::View::borrowing(const Operand &operand) {
  return View(FromPayload{}, borrow(operand, "a borrowed value"));
}

std::optional<NDArrayRawView> InferenceValue::View::ndArray() const {
  if (const auto *array = std::get_if<NDArrayUnownedView>(&value_))
    return NDArrayRawView(*array);
  return std::nullopt;
}

std::shared_ptr<PixelBuffer> InferenceValue::View::image() const {
  if (const auto *image = std::get_if<std::shared_ptr<PixelBuffer>>(&value_))
    return *image;
  return nullptr;
}

InferenceValue::MutableView::MutableView(std::shared_ptr<PixelBuffer> image)
    : value_(checkedImage(std::move(image))) {}

InferenceValue::MutableView InferenceValue::MutableView::borrowing(const Operand &operand) {
  return MutableView(FromPayload{}, borrow(operand, "an in-out value"));
}

std::optional<NDArrayMutableRawView> InferenceValue::MutableView::ndArray() const {
  if (const auto *array = std::get_if<NDArrayUnownedView>(&value_))
    return NDArrayMutableRawView(*array);
  return std::nullopt;
}

std::shared_ptr<PixelBuffer> InferenceValue::MutableView::image() const {
  if (const auto *image = std::get_if<std::shared_ptr<PixelBuffer>>(&value_))
    return *image;
  return nullptr;
}

InferenceValue::View InferenceValue::MutableView::readView() const {
  if (const auto *array = std::get_if<NDArrayUnownedView>(&value_))
    return View(NDArrayRawView(*array));
  return View(std::get<std::shared_ptr<PixelBuffer>>(value_));
}

InferenceValue::InferenceValue(UniqueNDArray array)
    : operand_([&] {
        auto [layout, storage] = std::move(array).take();
        return UnsafeNDArrayReference{SharedNDArray(std::move(storage), std::move(layout))};
      }()) {}

InferenceValue::InferenceValue(SharedNDArray array)
    : operand_(UnsafeNDArrayReference{std::move(array)}) {}

InferenceValue::InferenceValue(std::shared_ptr<PixelBuffer> image)
    : operand_(checkedImage(std::move(image))) {}

InferenceValue InferenceValue::fromOperand(Operand operand) {
  const bool isArray = operand.kind() == Operand::Kind::ndArray;
  const auto *image = operand.getIf<Operand::Kind::image>();
  if (!isArray && !(image && *image))
    throw TarselError::invalidValue("Cannot make a value from operand of kind " +
                                    std::string(Operand::kindName(operand.kind())) +
                                    ": only arrays and images are values");
  return InferenceValue(std::move(operand));
}

std::optional<SharedNDArray> InferenceValue::sharedNDArray() const {
  return detail::sharedNDArrayOf(operand_);
}

} // namespace TarselRuntime
