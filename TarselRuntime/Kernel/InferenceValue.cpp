#include "TarselRuntime/Kernel/InferenceValue.h"

#include "TarselRuntime/Arrays/DimensionArray.h"
#include "TarselRuntime/Arrays/LayoutIndexing.h"
#include "TarselRuntime/Kernel/OperandList.h"
#include "TarselRuntime/Support/Log.h"
#include "TarselRuntime/Support/TarselError.h"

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
  throw TarselError::invalidValue(std::string("Cannot make ") + what + " from operand " +
                                  std::string(Operand::kindName(operand.kind())));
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

/// An interleave list with the empty list spelled out as all 1.
DimensionArray spelledInterleave(std::span<const int64_t> interleave, std::size_t rank) {
  if (interleave.empty())
    return DimensionArray::repeating(1, rank);
  return DimensionArray(interleave);
}

bool hasZeroExtent(std::span<const int64_t> shape) {
  for (int64_t extent : shape)
    if (extent == 0)
      return true;
  return false;
}

/// Whether a view of the right type has the layout the descriptor asks for.
bool hasRequiredLayout(const NDArrayUnownedView &view, const NDArrayDescriptor &expected,
                       std::span<const int64_t> interleave) {
  if (expected.alignments().empty()) {
    if (view.hasTrivialInterleave())
      return isContiguousLayout(view.shape(), view.strides());
    // An interleaved array is dense when it has the unpadded strides of
    // its interleaved placement.
    if (hasZeroExtent(view.shape()))
      return true;
    return view.strides() == preferredStrides(view.shape(), {}, interleave).strides;
  }
  return view.strides() == preferredStrides(view.shape(), expected.alignments(), interleave).strides;
}

bool validateArray(const NDArrayUnownedView &view, const NDArrayDescriptor &expected,
                   const std::string &name) {
  if (view.scalarType() != expected.scalarType())
    throw TarselError::invalidValue(name + " has an invalid scalar type: " +
                                    std::string(TarselNumerics::name(view.scalarType())) +
                                    ", expected: " +
                                    std::string(TarselNumerics::name(expected.scalarType())));

  // The ranks must agree: a view of another rank would let kernels walk
  // dimensions the caller's array does not have.
  const std::span<const int64_t> shape = view.shape();
  bool shapeMatches = shape.size() == expected.shape().size();
  for (std::size_t i = 0; shapeMatches && i < shape.size(); ++i)
    shapeMatches = expected.shape()[i] == shape[i] || expected.shape()[i] == -1;
  if (!shapeMatches)
    throw TarselError::invalidValue(name + " has an invalid shape: " + formatIntList(shape) +
                                    ", expected: " + formatIntList(expected.shape()));

  const DimensionArray interleave = spelledInterleave(view.interleave(), shape.size());
  const DimensionArray expectedInterleave =
      spelledInterleave(expected.interleave(), expected.shape().size());
  if (interleave != expectedInterleave)
    throw TarselError::invalidValue(name + " has an invalid interleave: " +
                                    formatIntList(interleave) +
                                    ", expected: " + formatIntList(expectedInterleave));

  return hasRequiredLayout(view, expected, interleave);
}

bool validateImage(const PixelBuffer &image, const ImageDescriptor &expected,
                   const std::string &name) {
  if (image.width() != expected.width() || image.height() != expected.height())
    throw TarselError::invalidValue(
        name + " has an invalid shape: " + std::to_string(image.width()) + "x" +
        std::to_string(image.height()) + ", expected: " + std::to_string(expected.width()) + "x" +
        std::to_string(expected.height()));
  if (image.pixelFormatType() != expected.pixelFormatType())
    throw TarselError::invalidValue(name + " has an invalid pixel format: " +
                                    std::to_string(image.pixelFormatType()) + ", expected: " +
                                    std::to_string(expected.pixelFormatType()));
  return true;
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
InferenceValue::Descriptor::fromOperandType(const OperandType &type, Log::Severity severity) {
  if (const NDArrayDescriptor *array = type.ndArrayDescriptor())
    return Descriptor(*array);
  if (const ImageDescriptor *image = type.imageDescriptor())
    return Descriptor(*image);
  Log::emit("Cannot convert operand of type " + describeOperandType(type) + " to ValueDescriptor",
            severity);
  return std::nullopt;
}

OperandType InferenceValue::Descriptor::operandType() const {
  if (const NDArrayDescriptor *array = ndArray())
    return OperandType::ndArray(*array);
  return OperandType::image(*image());
}

InferenceValue::View::View(std::shared_ptr<PixelBuffer> image) : value_(checkedImage(std::move(image))) {}

InferenceValue::View InferenceValue::View::borrowing(const Operand &operand) {
  return View(FromPayload{}, borrow(operand, "_BorrowedValue"));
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

bool InferenceValue::View::validate(const Descriptor &descriptor, std::string_view name) const {
  const std::string label(name);
  if (kind() != descriptor.kind())
    throw TarselError::invalidValue(label + " is mismatched kind of value: " +
                                    std::string(kindName(kind())) + ", expected " +
                                    std::string(kindName(descriptor.kind())));
  if (const NDArrayDescriptor *array = descriptor.ndArray())
    return validateArray(std::get<NDArrayUnownedView>(value_), *array, label);
  return validateImage(*std::get<std::shared_ptr<PixelBuffer>>(value_), *descriptor.image(), label);
}

InferenceValue::MutableView::MutableView(std::shared_ptr<PixelBuffer> image)
    : value_(checkedImage(std::move(image))) {}

InferenceValue::MutableView InferenceValue::MutableView::borrowing(const Operand &operand) {
  return MutableView(FromPayload{}, borrow(operand, "_InoutValue"));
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

std::optional<SharedNDArray> InferenceValue::sharedNDArray() const & {
  return detail::sharedNDArrayOf(operand_);
}

std::optional<NDArray> InferenceValue::takeTensor() && {
  std::optional<SharedNDArray> array;
  {
    // The value gives up its reference first, so that an array it held
    // alone stays the only holder of its storage.
    const Operand operand = std::move(operand_);
    array = detail::sharedNDArrayOf(operand);
  }
  if (!array)
    return std::nullopt;
  NDArray tensor = array->unsafeCoW();
  array.reset();
  return tensor;
}

std::optional<UniqueNDArray> InferenceValue::uniqueNDArray() && {
  std::optional<NDArray> array = std::move(*this).takeTensor();
  if (!array)
    return std::nullopt;
  return UniqueNDArray(std::move(*array));
}

InferenceValue InferenceValue::allocate(const Descriptor &descriptor, bool contiguous,
                                        const std::shared_ptr<NDArrayPool> &pool) {
  if (const ImageDescriptor *image = descriptor.image())
    return InferenceValue(PixelBuffer::create(*image));

  NDArrayDescriptor array = *descriptor.ndArray();
  if (contiguous)
    array.setAlignments({});
  const NDArrayLayout layout(array);
  if (!pool)
    return InferenceValue(SharedNDArray(NDArraySharedStorage(array), layout));
  NDArraySharedStorage storage(pool->allocate(array.minimumByteCount(), array.scalarType()), 0);
  return InferenceValue(SharedNDArray(std::move(storage), layout));
}

InferenceValue InferenceValue::allocate(const NDArrayRawView &like,
                                        const NDArrayDescriptor &descriptor) {
  if (!descriptor.hasDynamicShape())
    return InferenceValue(SharedNDArray(descriptor));
  const std::span<const int64_t> shape = like.shape();
  if (static_cast<int64_t>(shape.size()) != descriptor.rank())
    throw TarselError::invalidValue("Cannot allocate an array of shape " +
                                    formatIntList(descriptor.shape()) + " like a view of shape " +
                                    formatIntList(shape) + ": the ranks differ");
  const NDArrayDescriptor resolved(descriptor.scalarType(),
                                   std::vector<int64_t>(shape.begin(), shape.end()),
                                   descriptor.alignments(), descriptor.interleave(),
                                   descriptor.ordering(), descriptor.storageKind());
  return InferenceValue(SharedNDArray(resolved));
}

} // namespace TarselRuntime
