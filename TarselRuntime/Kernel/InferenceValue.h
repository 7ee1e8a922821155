#pragma once
// Inference values: the inputs, outputs and states that cross the boundary of
// an inference call, each an array (`ndArray`) or an image (`image`) held as
// a register operand; their descriptors; read and in-out views of them; the
// check of a caller's view against a function's descriptor; and allocation
// of fresh values for a descriptor.

#include "TarselRuntime/Arrays/NDArray.h"
#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Arrays/NDArrayPool.h"
#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Arrays/NDArrayUnownedView.h"
#include "TarselRuntime/Arrays/SharedNDArray.h"
#include "TarselRuntime/Arrays/UniqueNDArray.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/ImageDescriptor.h"
#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/PixelBuffer.h"
#include "TarselRuntime/Support/Log.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace TarselRuntime {

/// The text form of an operand type, used in logged messages.
std::string describeOperandType(const OperandType &type);

class InferenceValue {
  /// Tag of the view constructors that take an already checked payload.
  struct FromPayload {};
  using Payload = std::variant<NDArrayUnownedView, std::shared_ptr<PixelBuffer>>;

public:
  enum class Kind : uint8_t { ndArray, image };
  static std::string_view kindName(Kind kind);

  /// The type of a value: an array descriptor or an image descriptor.
  class Descriptor {
  public:
    Descriptor(NDArrayDescriptor descriptor) : value_(std::move(descriptor)) {}
    Descriptor(ImageDescriptor descriptor) : value_(std::move(descriptor)) {}

    /// The descriptor of an array or image operand type; for any other type
    /// the log records "Cannot convert operand of type <type> to
    /// ValueDescriptor" at `severity` and there is none.
    static std::optional<Descriptor> fromOperandType(const OperandType &type,
                                                     Log::Severity severity = Log::Severity::error);

    Kind kind() const { return value_.index() == 0 ? Kind::ndArray : Kind::image; }
    const NDArrayDescriptor *ndArray() const { return std::get_if<NDArrayDescriptor>(&value_); }
    const ImageDescriptor *image() const { return std::get_if<ImageDescriptor>(&value_); }
    /// The operand type of the same array or image.
    OperandType operandType() const;

    friend bool operator==(const Descriptor &a, const Descriptor &b) { return a.value_ == b.value_; }

  private:
    std::variant<NDArrayDescriptor, ImageDescriptor> value_;
  };

  /// A read view of a value; holds no storage alive except an image's buffer.
  class View {
  public:
    View(NDArrayRawView array) : value_(array._view()) {}
    /// Refuses a null buffer.
    View(std::shared_ptr<PixelBuffer> image);

    /// The view of an operand holding an array or an image; refuses others.
    static View borrowing(const Operand &operand);

    Kind kind() const { return value_.index() == 0 ? Kind::ndArray : Kind::image; }
    /// The array's read view, or none for an image.
    std::optional<NDArrayRawView> ndArray() const;
    /// The image's buffer, or null for an array.
    std::shared_ptr<PixelBuffer> image() const;

    /// Checks the view against the type a function declares for the value
    /// `name`. A value of the wrong kind, scalar type, shape (rank
    /// included), interleave, image size or pixel format is refused with
    /// TarselError (invalidValue). An acceptable value returns whether its
    /// memory layout is the one the function needs: the dense row-major
    /// layout when the descriptor has no alignments, else the preferred
    /// strides for the descriptor's alignments. False means that the caller
    /// must work on a copy. The descriptor's ordering and storage kind are
    /// not compared.
    bool validate(const Descriptor &descriptor, std::string_view name) const;

  private:
    friend class InferenceValue;
    View(FromPayload, Payload value) : value_(std::move(value)) {}
    Payload value_;
  };

  /// An in-out view of a value: its elements or pixels are written in place.
  class MutableView {
  public:
    MutableView(NDArrayMutableRawView array) : value_(array._view()) {}
    /// Refuses a null buffer.
    MutableView(std::shared_ptr<PixelBuffer> image);

    /// The in-out view of an operand holding an array or an image; refuses
    /// others.
    static MutableView borrowing(const Operand &operand);

    Kind kind() const { return value_.index() == 0 ? Kind::ndArray : Kind::image; }
    std::optional<NDArrayMutableRawView> ndArray() const;
    std::shared_ptr<PixelBuffer> image() const;
    /// The read view of the same value.
    View readView() const;

  private:
    friend class InferenceValue;
    MutableView(FromPayload, Payload value) : value_(std::move(value)) {}
    Payload value_;
  };

  /// An array value that takes over the array's storage.
  explicit InferenceValue(UniqueNDArray array);
  explicit InferenceValue(SharedNDArray array);
  /// An image value; refuses a null buffer.
  explicit InferenceValue(std::shared_ptr<PixelBuffer> image);

  /// The value of an operand holding an array or an image; refuses others.
  static InferenceValue fromOperand(Operand operand);

  /// A fresh value of a resolved descriptor: a zero-filled pixel buffer for
  /// an image (an unsupported pixel format is refused), or an array with the
  /// descriptor's default layout, over storage from `pool` when one is given.
  /// With `contiguous` the descriptor's alignments are ignored, so that the
  /// array is dense. A dynamic extent is refused.
  static InferenceValue allocate(const Descriptor &descriptor, bool contiguous,
                                 const std::shared_ptr<NDArrayPool> &pool = nullptr);
  /// A fresh array for `descriptor` to receive a copy of `view`: when the
  /// descriptor has a dynamic extent, its shape is replaced by the view's
  /// (the ranks must agree). The array has the default layout of that
  /// descriptor (alignments, interleave and ordering kept).
  static InferenceValue allocate(const NDArrayRawView &like, const NDArrayDescriptor &descriptor);

  Kind kind() const {
    return operand_.kind() == Operand::Kind::image ? Kind::image : Kind::ndArray;
  }
  const Operand &operand() const { return operand_; }
  Operand takeOperand() && { return std::move(operand_); }
  /// The read view of the value; valid while the value lives.
  View view() const { return View::borrowing(operand_); }
  /// The in-out view of the value; valid while the value lives.
  MutableView mutableView() const { return MutableView::borrowing(operand_); }

  /// The array as a shared array, or none for an image. An array held as a
  /// caller's view shares the caller's memory, which the caller keeps alive.
  std::optional<SharedNDArray> sharedNDArray() const &;
  std::optional<SharedNDArray> sharedNDArray() && { return std::as_const(*this).sharedNDArray(); }
  /// Consumes the value: the array as an NDArray over the same storage and
  /// layout (shared ownership is taken first for a caller's view, which
  /// refuses negative strides); none for an image.
  std::optional<NDArray> takeTensor() &&;
  std::optional<NDArray> ndArray() && { return std::move(*this).takeTensor(); }
  /// Consumes the value: the array as the sole owner of its storage (the
  /// bytes are copied when anybody else still holds them); none for an
  /// image.
  std::optional<UniqueNDArray> uniqueNDArray() &&;

private:
  explicit InferenceValue(Operand operand) : operand_(std::move(operand)) {}

  Operand operand_;
};

/// The read view of the values a caller can hand in: inference values and
/// their views, array views (raw, typed or unowned), arrays and images. The
/// view keeps no array storage alive.
inline InferenceValue::View inferenceView(const InferenceValue::View &view) { return view; }
inline InferenceValue::View inferenceView(const InferenceValue::MutableView &view) {
  return view.readView();
}
inline InferenceValue::View inferenceView(const InferenceValue &value) { return value.view(); }
inline InferenceValue::View inferenceView(const NDArrayRawView &view) { return view; }
inline InferenceValue::View inferenceView(const NDArrayMutableRawView &view) {
  return NDArrayRawView(view._view());
}
inline InferenceValue::View inferenceView(const NDArrayUnownedView &view) {
  return NDArrayRawView(view);
}
template <class T> InferenceValue::View inferenceView(const NDArrayView<T> &view) {
  return NDArrayRawView(view._view());
}
template <class T> InferenceValue::View inferenceView(const NDArrayMutableView<T> &view) {
  return NDArrayRawView(view._view());
}
inline InferenceValue::View inferenceView(const NDArray &array) { return array.rawView(); }
inline InferenceValue::View inferenceView(const SharedNDArray &array) { return array.rawView(); }
inline InferenceValue::View inferenceView(const std::shared_ptr<PixelBuffer> &image) {
  return image;
}
inline InferenceValue::View inferenceView(const MutablePixelBuffer &image) { return image.buffer; }

/// What can hand out a read view of itself.
template <class V>
concept InferenceValueViewRepresentable = requires(const V &value) {
  { inferenceView(value) } -> std::same_as<InferenceValue::View>;
};

} // namespace TarselRuntime
