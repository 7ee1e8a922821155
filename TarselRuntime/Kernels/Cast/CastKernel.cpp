#include "TarselRuntime/Kernels/Cast/CastKernel.h"

#include "TarselNumerics/CastRules.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "TarselRuntime/Support/KernelError.h"
#include "TarselRuntime/Support/ParallelFor.h"
#include "TarselRuntime/Kernels/Cast/CastLoops.h"
#include "TarselRuntime/Arrays/NDArrayDescriptor.h"
#include "TarselRuntime/Program/OperandType.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

namespace TarselRuntime::Cast {

namespace {

using TarselNumerics::Cast::Group;

[[noreturn]] void fail(std::string message) {
  throw KernelError::invalidParameters(castKernelName, std::move(message));
}

/// Alignment of one unpacked element in memory.
std::size_t elementAlignment(ScalarType t) {
  if (TarselNumerics::isSubByte(t))
    return 1;
  const auto bytes = static_cast<std::size_t>(TarselNumerics::byteCount(t));
  return TarselNumerics::isComplex(t) ? bytes / 2 : bytes;
}

/// Bytes of `count` dense elements, packed types rounded up.
std::size_t denseByteCount(ScalarType t, int64_t count) {
  const int64_t bits = checkedMul(count, static_cast<int64_t>(TarselNumerics::bitCount(t)));
  return static_cast<std::size_t>(bits / 8 + (bits % 8 != 0 ? 1 : 0));
}

/// The view's start when its elements form one dense run aligned for their
/// type; null otherwise.
std::byte *denseStart(const NDArrayUnownedView &view) {
  if (!view.isContiguous())
    return nullptr;
  std::byte *start = view.startAddress();
  if (!start || reinterpret_cast<std::uintptr_t>(start) % elementAlignment(view.scalarType()) != 0)
    return nullptr;
  return start;
}

/// Whether converting the dense run at `input` straight into the dense run
/// at `output` could overwrite an element before it is read: their bytes
/// overlap, and the output is not the input's own elements (same start and
/// element width, whole bytes), which the forward loop reads and writes one
/// by one in place.
bool mustConvertThroughScratch(const std::byte *input, ScalarType s, const std::byte *output,
                               ScalarType d, int64_t count) {
  const std::less<const std::byte *> before;
  const bool separate = !before(input, output + denseByteCount(d, count)) ||
                        !before(output, input + denseByteCount(s, count));
  if (separate)
    return false;
  return !(input == output && TarselNumerics::bitCount(s) == TarselNumerics::bitCount(d) &&
           !TarselNumerics::isSubByte(s));
}

/// Scratch storage for one dense run of `count` elements of `type`
/// (operator new aligns it for every element type).
class DenseRun {
public:
  DenseRun(ScalarType type, int64_t count)
      : type_(type), count_(count), size_(denseByteCount(type, count)), bytes_(new std::byte[size_]()) {}

  std::byte *data() const { return bytes_.get(); }
  NDArrayMutableRawView view() const {
    const int64_t shape[] = {count_};
    return NDArrayMutableRawView(std::span<std::byte>(bytes_.get(), size_), 0, type_, shape);
  }

private:
  ScalarType type_;
  int64_t count_;
  std::size_t size_;
  std::unique_ptr<std::byte[]> bytes_;
};

void castInferValue(Kernel::Inputs inputs, Kernel::Outputs outputs, bool fast) {
  Kernel::validateInputCount(castKernelName, 1, inputs.count());
  Kernel::validateOutputCount(castKernelName, 1, outputs.count());
  const NDArrayRawView source = inputs.rawTensorView(0);
  const NDArrayMutableRawView destination = outputs.mutableRawTensorView(0);
  if (fast && source._view().isContiguous() && destination._view().isContiguous() && source.scalarCount() == 0)
    return;
  routeCast(source, destination);
}

std::optional<Callable> resolveCast(const Kernel::ResolutionContext &context, bool fast) {
  const Kernel::Descriptor &descriptor = context.descriptor();
  if (descriptor.name() != castKernelName)
    return std::nullopt;
  if (descriptor.isTypeInference())
    return Callable::make<CallableKind::inferType>(castTypeInference);
  return Callable::make<CallableKind::inferValue>(fast ? castInferValueFast : castInferValueReference);
}

} // namespace

std::string unsupportedCastMessage(ScalarType source, ScalarType destination) {
  // Byte-sized integer and floating-point sources reach a destination
  // without a conversion through their per-type dispatch, which names the
  // source by its element type.
  const Group sourceGroup = TarselNumerics::Cast::group(source);
  std::string sourceName(TarselNumerics::name(source));
  if ((sourceGroup == Group::integer || sourceGroup == Group::float8 || sourceGroup == Group::floating) &&
      TarselNumerics::Cast::group(destination) == Group::unsupported)
    sourceName = std::string(elementTypeName(*elementType(source)));
  return "Casting from " + sourceName + " to " + std::string(TarselNumerics::name(destination)) +
         " is not supported.";
}

/// Runs `loop` over `count` dense elements, split across threads in blocks
/// of 8 elements, so that every block of a packed type starts on a byte
/// boundary and no byte is shared between two threads. The two runs are
/// separate, or the same elements of equal width converted in place, so
/// blocks never touch each other's elements.
void runCastLoop(CastLoop loop, const std::byte *input, ScalarType s, std::byte *output, ScalarType d,
                 int64_t count) {
  const int sourceBits = TarselNumerics::bitCount(s), destinationBits = TarselNumerics::bitCount(d);
  const int64_t blocks = (count + 7) / 8;
  // Bytes read and written per block of 8 elements.
  const int64_t blockBytes = sourceBits + destinationBits;
  parallelForBytes(blocks, blockBytes, [&](int64_t first, int64_t last) {
    const int64_t begin = first * 8, end = std::min(count, last * 8);
    loop(input + begin * sourceBits / 8, output + begin * destinationBits / 8, end - begin);
  });
}

void routeCast(const NDArrayRawView &source, const NDArrayMutableRawView &destination) {
  const ScalarType s = source.scalarType();
  const ScalarType d = destination.scalarType();
  const CastLoop loop = castLoop(s, d);
  if (!loop)
    fail(unsupportedCastMessage(s, d));

  // One size rule for every output layout: the output holds exactly the
  // input's elements (element i of the one becomes element i of the other).
  const int64_t count = source.scalarCount();
  const int64_t capacity = destination.scalarCount();
  if (capacity != count)
    fail("Expected the output to hold " + std::to_string(count) + " elements, but it holds " +
         std::to_string(capacity) + ".");
  if (count == 0)
    return;
  if (!source._view().startAddress() || !destination._view().startAddress())
    fail("Expected storage for " + std::to_string(count) + " elements on both sides.");

  // The loops read a dense, aligned run: copy any other input layout into one.
  std::optional<DenseRun> sourceRun;
  const std::byte *input = denseStart(source._view());
  std::byte *output = denseStart(destination._view());
  // An input that the dense output overlaps (a compiler that reuses buffers
  // makes such programs) is copied first too, so no element is overwritten
  // before it is read.
  if (!input || (output && mustConvertThroughScratch(input, s, output, d, count))) {
    sourceRun.emplace(s, count);
    sourceRun->view().copyElements(source);
    input = sourceRun->data();
  }

  // A dense output takes its elements directly; any other layout receives
  // them from a dense run, element for element (the input is read in full
  // before the first output element is written).
  if (output) {
    runCastLoop(loop, input, s, output, d, count);
    return;
  }
  DenseRun outputRun(d, count);
  runCastLoop(loop, input, s, outputRun.data(), d, count);
  NDArrayMutableRawView target = destination;
  target.copyElements(outputRun.view().readView());
}

void castInferValueFast(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  castInferValue(inputs, outputs, true);
}

void castInferValueReference(Kernel::Inputs inputs, Kernel::Outputs outputs, const Kernel::ExecutionContext &) {
  castInferValue(inputs, outputs, false);
}

void castTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs, const Kernel::ExecutionContext &) {
  Kernel::validateInputCount(castKernelName, 1, inputs.count());
  const TensorShapeAndType input = Kernel::requireNDArrayInput(castKernelName, 0, inputs);

  const KernelSymbol &symbol = outputs.descriptor().kernelSymbol();
  if (symbol.outputTypeCount() < 1)
    fail("Expected output to be a tensor type.");
  const OperandType declared = OperandType::decode(*symbol.program(), symbol.outputTypeIndex(0));
  const OperandType *nested = declared.kind() == OperandType::Kind::meta ? declared.nestedType() : nullptr;
  if (!nested || nested->kind() != OperandType::Kind::ndArray)
    fail("Expected output to be a tensor type.");
  if (outputs.count() < 1)
    Kernel::validateOutputCount(castKernelName, 1, outputs.count());

  const std::size_t rank = input.shape.size();
  std::vector<int64_t> ordering(rank);
  std::iota(ordering.begin(), ordering.end(), int64_t(0));
  const NDArrayDescriptor inferred(nested->ndArrayDescriptor()->scalarType(), input.shape, {},
                                   std::vector<int64_t>(rank, 1), std::move(ordering));
  outputs.setDescriptor(0, InferenceValue::Descriptor(inferred));
}

std::optional<Callable> resolveCastKernelFast(const Kernel::ResolutionContext &context) {
  return resolveCast(context, true);
}

std::optional<Callable> resolveCastKernelReference(const Kernel::ResolutionContext &context) {
  return resolveCast(context, false);
}

} // namespace TarselRuntime::Cast
