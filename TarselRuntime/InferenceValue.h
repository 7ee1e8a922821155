#pragma once
// Inference values: the inputs, outputs and states that cross the boundary of
// an inference call, each an array (`ndArray`) or an image (`image`) held as
// a register operand; their descriptors; and read and in-out views of them.

#include "TarselRuntime/ImageDescriptor.h"
#include "TarselRuntime/NDArrayDescriptor.h"
#include "TarselRuntime/NDArrayRawView.h"
#include "TarselRuntime/NDArrayUnownedView.h"
#include "TarselRuntime/Operand.h"
#include "TarselRuntime/OperandType.h"
#include "TarselRuntime/PixelBuffer.h"
#include "TarselRuntime/SharedNDArray.h"
#include "TarselRuntime/UniqueNDArray.h"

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
    /// ValueDescriptor" and there is none.
    static std::optional<Descriptor> fromOperandType(const OperandType &type);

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

  Kind kind() const {
    return operand_.kind() == Operand::Kind::image ? Kind::image : Kind::ndArray;
  }
  const Operand &operand() const { return operand_; }
  Operand takeOperand() && { return std::move(operand_); }
  /// The array as a shared array, or none for an image.
  std::optional<SharedNDArray> sharedNDArray() const;

private:
  explicit InferenceValue(Operand operand) : operand_(std::move(operand)) {}

  Operand operand_;
};

} // namespace TarselRuntime
