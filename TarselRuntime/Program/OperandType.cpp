#include "TarselRuntime/Program/OperandType.h"

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Support/TarselError.h"
#include "TarselRuntime/Program/TypeParameterList.h"
#include "TarselRuntime/Program/ZulkProgram.h"
#include "TarselRuntime/Support/CheckedArithmetic.h"
#include "schemas/TypeNameHash.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace TarselRuntime {

// --- Construction and access --------------------------------------------------

OperandType OperandType::scalar(ScalarType scalarType) {
  return OperandType(ScalarCase{scalarType});
}
OperandType OperandType::ndArray(NDArrayDescriptor descriptor) {
  return OperandType(NDArrayCase{std::move(descriptor)});
}
OperandType OperandType::asyncTensor(NDArrayDescriptor descriptor) {
  return OperandType(AsyncTensorCase{std::move(descriptor)});
}
OperandType OperandType::meta(OperandType nested) {
  return OperandType(MetaCase{std::make_shared<const OperandType>(std::move(nested))});
}
OperandType OperandType::custom(CustomType type) { return OperandType(std::move(type)); }
OperandType OperandType::image(ImageDescriptor descriptor) {
  return OperandType(ImageCase{std::move(descriptor)});
}
OperandType OperandType::context(std::vector<OperandType> types) {
  return OperandType(
      ContextCase{std::make_shared<const std::vector<OperandType>>(std::move(types))});
}
OperandType OperandType::future(OperandType nested) {
  return OperandType(FutureCase{std::make_shared<const OperandType>(std::move(nested))});
}
OperandType OperandType::taskResult(OperandType nested) {
  return OperandType(TaskResultCase{std::make_shared<const OperandType>(std::move(nested))});
}
OperandType OperandType::sharedMaskedTensor(SharedMaskedTensorRequirements requirements) {
  return OperandType(SharedMaskedTensorCase{std::move(requirements)});
}
OperandType OperandType::computeStream() { return OperandType(ComputeStreamCase{}); }

std::optional<ScalarType> OperandType::scalarType() const {
  if (const auto *p = std::get_if<ScalarCase>(&payload_))
    return p->scalarType;
  return std::nullopt;
}

const NDArrayDescriptor *OperandType::ndArrayDescriptor() const {
  const auto *p = std::get_if<NDArrayCase>(&payload_);
  return p ? &p->descriptor : nullptr;
}

const NDArrayDescriptor *OperandType::asyncTensorDescriptor() const {
  const auto *p = std::get_if<AsyncTensorCase>(&payload_);
  return p ? &p->descriptor : nullptr;
}

const OperandType *OperandType::nestedType() const {
  if (const auto *p = std::get_if<MetaCase>(&payload_))
    return p->nested.get();
  if (const auto *p = std::get_if<FutureCase>(&payload_))
    return p->nested.get();
  if (const auto *p = std::get_if<TaskResultCase>(&payload_))
    return p->nested.get();
  return nullptr;
}

const std::vector<OperandType> *OperandType::contextTypes() const {
  const auto *p = std::get_if<ContextCase>(&payload_);
  return p ? p->types.get() : nullptr;
}

const CustomType *OperandType::customType() const { return std::get_if<CustomType>(&payload_); }

const ImageDescriptor *OperandType::imageDescriptor() const {
  const auto *p = std::get_if<ImageCase>(&payload_);
  return p ? &p->descriptor : nullptr;
}

const SharedMaskedTensorRequirements *OperandType::sharedMaskedTensorRequirements() const {
  const auto *p = std::get_if<SharedMaskedTensorCase>(&payload_);
  return p ? &p->requirements : nullptr;
}

std::string_view OperandType::kindName(Kind kind) {
  switch (kind) {
  case Kind::scalar: return "scalar";
  case Kind::ndArray: return "ndArray";
  case Kind::asyncTensor: return "asyncTensor";
  case Kind::meta: return "meta";
  case Kind::custom: return "custom";
  case Kind::image: return "image";
  case Kind::context: return "context";
  case Kind::future: return "future";
  case Kind::taskResult: return "taskResult";
  case Kind::sharedMaskedTensor: return "sharedMaskedTensor";
  case Kind::computeStream: return "computeStream";
  }
  return "unknown";
}

// Pairs of shared boxes already found equal are remembered for the rest of
// one comparison: decoded types share the boxes of entries that occur several
// times, and without this two equal types could take time exponential in
// their nesting.
bool OperandType::equal(const OperandType &a, const OperandType &b, EqualBoxes &equalBoxes) {
  if (a.payload_.index() != b.payload_.index())
    return false;
  auto sameBox = [&](const auto &x, const auto &y, auto compare) {
    if (x == y)
      return true;
    const std::pair<const void *, const void *> key(x.get(), y.get());
    if (equalBoxes.count(key))
      return true;
    if (!compare(*x, *y))
      return false;
    equalBoxes.insert(key);
    return true;
  };
  auto sameType = [&](const OperandType &x, const OperandType &y) {
    return equal(x, y, equalBoxes);
  };
  auto sameTypes = [&](const std::vector<OperandType> &x, const std::vector<OperandType> &y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), sameType);
  };
  return std::visit(
      [&](const auto &x) -> bool {
        using Case = std::decay_t<decltype(x)>;
        const auto &y = std::get<Case>(b.payload_);
        if constexpr (std::is_same_v<Case, ScalarCase>)
          return x.scalarType == y.scalarType;
        else if constexpr (std::is_same_v<Case, NDArrayCase> ||
                           std::is_same_v<Case, AsyncTensorCase> || std::is_same_v<Case, ImageCase>)
          return x.descriptor == y.descriptor;
        else if constexpr (std::is_same_v<Case, MetaCase> || std::is_same_v<Case, FutureCase> ||
                           std::is_same_v<Case, TaskResultCase>)
          return sameBox(x.nested, y.nested, sameType);
        else if constexpr (std::is_same_v<Case, ContextCase>)
          return sameBox(x.types, y.types, sameTypes);
        else if constexpr (std::is_same_v<Case, SharedMaskedTensorCase>)
          return x.requirements == y.requirements;
        else if constexpr (std::is_same_v<Case, CustomType>)
          return x == y;
        else
          return true; // computeStream
      },
      a.payload_);
}

bool operator==(const OperandType &a, const OperandType &b) {
  OperandType::EqualBoxes equalBoxes;
  return OperandType::equal(a, b, equalBoxes);
}

// --- Decoding -----------------------------------------------------------------

namespace {

// Kind identifiers: the FNV-1a hashes of the kind names, computed at compile
// time. Names are never compared as text.
constexpr uint64_t scalarKind = TarselSchemas::typeNameHash("Scalar");
constexpr uint64_t ndArrayKind = TarselSchemas::typeNameHash("NDArray");
constexpr uint64_t asyncTensorKind = TarselSchemas::typeNameHash("AsyncTensor");
constexpr uint64_t metaKind = TarselSchemas::typeNameHash("Meta");
constexpr uint64_t futureKind = TarselSchemas::typeNameHash("Future");
constexpr uint64_t taskResultKind = TarselSchemas::typeNameHash("TaskResult");
constexpr uint64_t contextKind = TarselSchemas::typeNameHash("Context");
constexpr uint64_t computeStreamKind = TarselSchemas::typeNameHash("ComputeStream");
constexpr uint64_t imageKind = TarselSchemas::typeNameHash("Image");
constexpr uint64_t sparseWithBitmaskKind = TarselSchemas::typeNameHash("SparseWithBitmask");

/// The parameters of an array description: seven from `start`.
constexpr std::size_t arrayParameterCount = 7;
/// Element type, 32-bit shape, then the value and bitmask arrays.
constexpr std::size_t sparseWithBitmaskParameterCount = 2 + 2 * arrayParameterCount;

[[noreturn]] void refuse(std::string message) {
  throw ProgramFileError::malformed(std::move(message));
}

std::string hex(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

/// The element type of a "Scalar" type entry.
ScalarType readScalarEntry(const Zulk::Program &program, uint32_t typeIndex) {
  TypeParameterList parameters(program, typeIndex, "Scalar");
  if (parameters.size() != 1)
    refuse("Scalar type has more than 1 attribute");
  const int64_t raw = parameters.integer(0);
  if (raw < 0 || raw > 0xFFFF)
    parameters.failParameter(0, "(scalar tag) " + std::to_string(raw) +
                                    " is outside the 16-bit range.");
  const auto tag = TarselNumerics::ScalarTypeAttr::scalarTagFromRaw(static_cast<uint16_t>(raw));
  if (!tag)
    parameters.failParameter(0, "(scalar tag) " + hex(raw) + " is not a known scalar type.");
  const auto scalarType = TarselNumerics::scalarTypeFromTag(*tag);
  if (!scalarType)
    refuse("Unsupported scalar type.");
  return *scalarType;
}

/// The element type named by a type attribute that must refer to a
/// "Scalar" entry.
ScalarType readElementType(const TypeParameterList &parameters, std::size_t position) {
  const uint32_t elementType = parameters.typeReference(position);
  const Zulk::Program &program = parameters.program();
  if (program.type(elementType).nameHash() != scalarKind)
    parameters.failParameter(position, "must refer to a Scalar type; type entry " +
                                           std::to_string(elementType) + " is not one.");
  return readScalarEntry(program, elementType);
}

/// The descriptor of the seven array parameters from `start`: element type,
/// (32-bit shape, not read), ordering, alignments, interleave, (memory
/// space, not used) and the 64-bit shape. Empty optional arrays mean
/// identity ordering, no alignments and interleave factors of 1. A static
/// shape whose storage size overflows 64 bits or exceeds
/// maximumArrayByteCount is refused.
NDArrayDescriptor readArray(const TypeParameterList &parameters, std::size_t start) {
  const ScalarType scalarType = readElementType(parameters, start + 0);
  std::vector<int64_t> ordering = parameters.int32Array(start + 2);
  std::vector<int64_t> alignments = parameters.int32Array(start + 3);
  std::vector<int64_t> interleave = parameters.int32Array(start + 4);
  (void)parameters.string(start + 5);
  std::vector<int64_t> shape = parameters.int64Array(start + 6);
  if (ordering.empty())
    ordering = identityOrdering(shape.size());
  if (interleave.empty())
    interleave.assign(shape.size(), 1);
  const std::string label = "the array of parameters " + std::to_string(start) + " to " +
                            std::to_string(start + arrayParameterCount - 1);
  std::optional<NDArrayDescriptor> descriptor;
  int64_t byteCount = 0;
  try {
    descriptor.emplace(scalarType, std::move(shape), std::move(alignments), std::move(interleave),
                       std::move(ordering));
    // A static size is known now: refuse what no machine could hold before
    // anyone tries to allocate it.
    if (!descriptor->hasDynamicShape())
      byteCount = descriptor->minimumByteCount();
  } catch (const TarselError &error) {
    parameters.fail(label + " is invalid: " + error.message());
  }
  if (byteCount > maximumArrayByteCount)
    parameters.fail(label + " needs " + std::to_string(byteCount) + " bytes for shape " +
                    formatIntList(descriptor->shape()) + ", more than the " +
                    std::to_string(maximumArrayByteCount) + " bytes of the address space.");
  return std::move(*descriptor);
}

} // namespace

OperandType OperandType::decode(const Zulk::Program &program, uint32_t typeIndex) {
  return OperandTypeDecoder(program).decode(typeIndex);
}

OperandType OperandTypeDecoder::decode(uint32_t typeIndex) { return decodeEntry(typeIndex).type; }

const OperandTypeDecoder::Decoded &OperandTypeDecoder::decodeEntry(uint32_t typeIndex) {
  if (auto found = decoded_.find(typeIndex); found != decoded_.end())
    return found->second;
  if (std::find(inProgress_.begin(), inProgress_.end(), typeIndex) != inProgress_.end())
    refuse("Type entry " + std::to_string(typeIndex) +
           " refers to itself through its nested types.");
  // Every entry on the stack nests the next, so the outermost one is
  // already too deep; stopping here also bounds the recursion.
  if (inProgress_.size() >= maximumNestingDepth)
    refuse("Type entry " + std::to_string(inProgress_.front()) + " nests types more than " +
           std::to_string(maximumNestingDepth) + " levels deep.");
  inProgress_.push_back(typeIndex);
  struct Pop {
    std::vector<uint32_t> &stack;
    ~Pop() { stack.pop_back(); }
  } pop{inProgress_};
  std::size_t depth = 1;
  OperandType type = decodeUncached(typeIndex, depth);
  // A nested type decoded earlier is not walked again, so its recorded depth
  // decides.
  if (depth > maximumNestingDepth)
    refuse("Type entry " + std::to_string(typeIndex) + " nests types more than " +
           std::to_string(maximumNestingDepth) + " levels deep.");
  return decoded_.emplace(typeIndex, Decoded{std::move(type), depth}).first->second;
}

OperandType OperandTypeDecoder::decodeUncached(uint32_t typeIndex, std::size_t &depth) {
  // The nested entry's type, counting its levels into `depth`.
  auto nested = [&](uint32_t nestedIndex) {
    const Decoded &decoded = decodeEntry(nestedIndex);
    depth = std::max(depth, decoded.depth + 1);
    return decoded.type;
  };

  const QUIB_FB::QUIB_FB_Type &entry = program_.type(typeIndex);
  const uint64_t kind = entry.nameHash();

  if (kind == scalarKind)
    return OperandType::scalar(readScalarEntry(program_, typeIndex));

  if (kind == ndArrayKind || kind == asyncTensorKind) {
    const bool async = kind == asyncTensorKind;
    TypeParameterList parameters(program_, typeIndex, async ? "AsyncTensor" : "NDArray");
    if (parameters.size() < arrayParameterCount)
      refuse("64-bit shape field missing in serialized ndArray format, please re-compile the "
             "model");
    NDArrayDescriptor descriptor = readArray(parameters, 0);
    return async ? OperandType::asyncTensor(std::move(descriptor))
                 : OperandType::ndArray(std::move(descriptor));
  }

  if (kind == metaKind || kind == futureKind || kind == taskResultKind) {
    const char *name = kind == metaKind ? "Meta" : kind == futureKind ? "Future" : "TaskResult";
    TypeParameterList parameters(program_, typeIndex, name);
    if (parameters.size() != 1)
      refuse(kind == metaKind     ? "Expected metatype to have 1 subtype."
             : kind == futureKind ? "Expected future type to have 1 subtype."
                                  : "Expected task result type to have 1 subtype.");
    OperandType nestedType = nested(parameters.typeReference(0));
    if (kind == metaKind)
      return OperandType::meta(std::move(nestedType));
    if (kind == futureKind)
      return OperandType::future(std::move(nestedType));
    return OperandType::taskResult(std::move(nestedType));
  }

  if (kind == contextKind) {
    TypeParameterList parameters(program_, typeIndex, "Context");
    std::vector<OperandType> types;
    types.reserve(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i)
      types.push_back(nested(parameters.typeReference(i)));
    return OperandType::context(std::move(types));
  }

  if (kind == computeStreamKind)
    return OperandType::computeStream();

  if (kind == imageKind) {
    TypeParameterList parameters(program_, typeIndex, "Image");
    return OperandType::image(ImageDescriptor::fromTypeParameters(parameters));
  }

  if (kind == sparseWithBitmaskKind) {
    TypeParameterList parameters(program_, typeIndex, "SparseWithBitmask");
    if (parameters.size() < sparseWithBitmaskParameterCount)
      parameters.fail("it has " + std::to_string(parameters.size()) + " parameters; " +
                      std::to_string(sparseWithBitmaskParameterCount) + " are required.");
    // The element type and the dense shape are checked but not kept: the two
    // array descriptions carry them.
    (void)readElementType(parameters, 0);
    (void)parameters.int32Array(1);
    NDArrayDescriptor values = readArray(parameters, 2);
    NDArrayDescriptor bitmask = readArray(parameters, 2 + arrayParameterCount);
    return OperandType::sharedMaskedTensor(
        SharedMaskedTensorRequirements(std::move(values), std::move(bitmask)));
  }

  // Any other kind: kernels interpret it through its parameters.
  TypeParameterList parameters(program_, typeIndex, "custom");
  std::string id = entry.name() ? std::string(entry.name()->c_str()) : std::string();
  return OperandType::custom(CustomType{std::move(id), parameters.listAttributeIndex()});
}

std::vector<OperandType> decodeAllTypes(const Zulk::Program &program) {
  OperandTypeDecoder decoder(program);
  const std::size_t count = program.typeCount();
  std::vector<OperandType> types;
  types.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    types.push_back(decoder.decode(static_cast<uint32_t>(i)));
  return types;
}

// --- Branch conditions ----------------------------------------------------------

bool branchCondition(const NDArrayRawView &condition) {
  const NDArrayView<bool> view = condition.view<bool>();
  if (view.scalarCount() == 0)
    throw TarselError::invalidValue("Branch condition NDArray must have at least one element");
  const auto *first = reinterpret_cast<const unsigned char *>(view._start());
  if (!first)
    throw TarselError::invalidValue("Branch condition NDArray has no storage");
  // Read the byte, not a C++ bool, so that a stored byte other than 0 or 1
  // cannot produce an invalid bool; any non-zero byte is true.
  return *first != 0;
}

} // namespace TarselRuntime
