//===- SymbolTableWriter.cpp - the program file's symbol table ------------===//

#include "compiler/serialization/SymbolTableWriter.h"

#include "compiler/dialects/serializable/SerializableInterfaces.h"
#include "compiler/dialects/udml/UdmlDialect.h"

#include "mlir/IR/BuiltinAttributes.h"
#include "mlir/IR/BuiltinTypes.h"
#include "mlir/IR/Diagnostics.h"

#include "schemas/TypeNameHash.h"

using namespace mlir;
using namespace mlir::tarsel;
using namespace QUIB_FB;
namespace Z = mlir::QUIB::Compiler::ZULK;

namespace {

/// Attributes and types nest as deep as the module text makes them; the
/// writer refuses to follow them deeper than this.
constexpr unsigned kMaxNestingDepth = 256;

/// The program file stores every text up to its first zero byte.
flatbuffers::Offset<flatbuffers::String> createText(flatbuffers::FlatBufferBuilder &fbb,
                                                     StringRef text) {
  return fbb.CreateString(text.take_until([](char c) { return c == '\0'; }).str());
}

/// Appends `table` to `list` and records its position under `key`.
template <typename Table, typename Key>
uint32_t appendIndexed(std::vector<Table> &list, llvm::DenseMap<Key, uint32_t> &cache, Key key,
                       Table table) {
  uint32_t index = uint32_t(list.size());
  list.push_back(table);
  cache[key] = index;
  return index;
}

} // namespace

std::optional<uint64_t> mlir::tarsel::encodeProgramInteger(const llvm::APInt &value, Type type) {
  auto integer = dyn_cast<IntegerType>(type);
  if (integer && integer.isSigned()) {
    if (value.getSignificantBits() > 64)
      return std::nullopt;
    return uint64_t(value.getSExtValue());
  }
  if (value.getActiveBits() > 64)
    return std::nullopt;
  return value.getZExtValue();
}

FailureOr<uint32_t> SymbolTableWriter::serializeSymbol(zulk::SymbolAttr symbol,
                                                       Location location) {
  if (auto found = symbolIndices.find(symbol); found != symbolIndices.end())
    return found->second;
  std::vector<uint32_t> inputs, results;
  for (Type type : symbol.getType().getInputs()) {
    FailureOr<uint32_t> index = serializeType(type, location);
    if (failed(index))
      return failure();
    inputs.push_back(*index);
  }
  for (Type type : symbol.getType().getResults()) {
    FailureOr<uint32_t> index = serializeType(type, location);
    if (failed(index))
      return failure();
    results.push_back(*index);
  }
  std::vector<QUIB_FB_OutputIntent> intents;
  for (Attribute element : symbol.getOutputIntents()) {
    auto intent = dyn_cast<udml::IntentAttr>(element);
    if (!intent || uint32_t(intent.getValue()) > 5)
      return emitError(location, "Unknown intent type: ") << element;
    intents.push_back(QUIB_FB_OutputIntent(intent.getValue()));
  }
  FailureOr<uint32_t> attributesIndex = serializeAttribute(symbol.getAttributes(), location);
  if (failed(attributesIndex))
    return failure();
  auto name = createText(fbb, symbol.getName().getValue());
  auto inputVector = fbb.CreateVector(inputs);
  auto resultVector = fbb.CreateVector(results);
  auto intentVector = fbb.CreateVector(intents);
  auto table = CreateQUIB_FB_Symbol(fbb, QUIB_FB_SymbolKind(symbol.getKind()), name, inputVector,
                                    resultVector, intentVector, *attributesIndex);
  return appendIndexed(symbols, symbolIndices, Attribute(symbol), table);
}

FailureOr<uint32_t> SymbolTableWriter::serializeType(Type type, Location location) {
  return serializeType(type, location, 0);
}

FailureOr<uint32_t> SymbolTableWriter::serializeType(Type type, Location location,
                                                     unsigned depth) {
  if (!isa<zulk::OperandType>(type))
    if (auto serializable = dyn_cast<Z::ZULKSerializableType>(type))
      type = serializable.toZULKSerializableType();
  auto operand = dyn_cast<zulk::OperandType>(type);
  if (!operand)
    return emitError(location, "Type can't be serialized: ") << type;
  if (auto found = typeIndices.find(operand); found != typeIndices.end())
    return found->second;
  FailureOr<uint32_t> parameters = serializeAttribute(operand.getAttrs(), location, depth + 1);
  if (failed(parameters))
    return failure();
  auto name = createText(fbb, operand.getName());
  auto table = CreateQUIB_FB_Type(fbb, name, TarselSchemas::typeNameHash(operand.getName()),
                                  *parameters);
  return appendIndexed(types, typeIndices, Type(operand), table);
}

FailureOr<uint32_t> SymbolTableWriter::serializeAttribute(Attribute attr, Location location) {
  return serializeAttribute(attr, location, 0);
}

FailureOr<uint32_t> SymbolTableWriter::serializeAttribute(Attribute attr, Location location,
                                                          unsigned depth) {
  if (auto found = attributeIndices.find(attr); found != attributeIndices.end())
    return found->second;
  if (depth > kMaxNestingDepth)
    return emitError(location, "Attribute nesting is too deep to serialize");
  QUIB_FB_Attribute code = QUIB_FB_Attribute::NONE;
  FailureOr<flatbuffers::Offset<void>> table = writeAttribute(attr, location, depth, code);
  if (failed(table))
    return failure();
  return appendAttribute(attr, code, *table);
}

uint32_t SymbolTableWriter::appendAttribute(Attribute attr, QUIB_FB_Attribute code,
                                            flatbuffers::Offset<void> table) {
  uint32_t index = uint32_t(attributes.size());
  attributeCodes.push_back(code);
  attributes.push_back(table);
  attributeIndices[attr] = index;
  return index;
}

FailureOr<flatbuffers::Offset<void>>
SymbolTableWriter::writeAttribute(Attribute attr, Location location, unsigned depth,
                                  QUIB_FB_Attribute &code) {
  if (auto array = dyn_cast<ArrayAttr>(attr)) {
    std::vector<uint32_t> elements;
    for (Attribute element : array) {
      FailureOr<uint32_t> index = serializeAttribute(element, location, depth + 1);
      if (failed(index))
        return failure();
      elements.push_back(*index);
    }
    code = QUIB_FB_Attribute::QUIB_FB_CompositeAttr;
    return CreateQUIB_FB_CompositeAttr(fbb, fbb.CreateVector(elements)).Union();
  }
  if (auto integer = dyn_cast<IntegerAttr>(attr)) {
    std::optional<uint64_t> value = encodeProgramInteger(integer.getValue(), integer.getType());
    if (!value)
      return emitError(location, "Integer attribute needs more than 64 bits: ") << attr;
    code = QUIB_FB_Attribute::QUIB_FB_IntegerAttr;
    return CreateQUIB_FB_IntegerAttr(fbb, int64_t(*value)).Union();
  }
  if (auto number = dyn_cast<FloatAttr>(attr)) {
    code = QUIB_FB_Attribute::QUIB_FB_FloatAttr;
    return CreateQUIB_FB_FloatAttr(fbb, number.getValueAsDouble()).Union();
  }
  if (auto text = dyn_cast<StringAttr>(attr)) {
    auto value = createText(fbb, text.getValue());
    code = QUIB_FB_Attribute::QUIB_FB_StringAttr;
    return CreateQUIB_FB_StringAttr(fbb, value).Union();
  }
  if (auto dense = dyn_cast<DenseArrayAttr>(attr)) {
    ArrayRef<char> bytes = dense.getRawData();
    fbb.ForceVectorAlignment(bytes.size(), 1, 8);
    auto data = fbb.CreateVector(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    code = QUIB_FB_Attribute::QUIB_FB_ArrayAttr;
    return CreateQUIB_FB_ArrayAttr(fbb, data).Union();
  }
  if (auto typeAttr = dyn_cast<TypeAttr>(attr)) {
    FailureOr<uint32_t> index = serializeType(typeAttr.getValue(), location, depth + 1);
    if (failed(index))
      return failure();
    code = QUIB_FB_Attribute::QUIB_FB_TypeAttr;
    return CreateQUIB_FB_TypeAttr(fbb, *index).Union();
  }
  if (auto dictionary = dyn_cast<DictionaryAttr>(attr)) {
    std::vector<std::pair<StringRef, uint32_t>> values;
    for (NamedAttribute entry : dictionary) {
      if (entry.getName() == "computeTarget")
        continue;
      FailureOr<uint32_t> index = serializeAttribute(entry.getValue(), location, depth + 1);
      if (failed(index))
        return failure();
      values.emplace_back(entry.getName().getValue(), *index);
    }
    std::vector<flatbuffers::Offset<QUIB_FB_DictionaryEntry>> entries;
    for (auto [name, index] : values)
      entries.push_back(CreateQUIB_FB_DictionaryEntry(fbb, createText(fbb, name), index));
    code = QUIB_FB_Attribute::QUIB_FB_DictionaryAttr;
    return CreateQUIB_FB_DictionaryAttr(fbb, fbb.CreateVector(entries)).Union();
  }
  if (auto enumeration = dyn_cast<zulk::EnumAttr>(attr)) {
    auto name = createText(fbb, enumeration.getValueName().getValue());
    code = QUIB_FB_Attribute::QUIB_FB_EnumAttr;
    return CreateQUIB_FB_EnumAttr(fbb, enumeration.getValue(), name).Union();
  }
  if (isa<UnitAttr>(attr)) {
    code = QUIB_FB_Attribute::QUIB_FB_BooleanAttr;
    return CreateQUIB_FB_BooleanAttr(fbb, true).Union();
  }
  return emitError(location, "Unknown attribute type can't be serialized: ")
         << attr.getAbstractAttribute().getName();
}

flatbuffers::Offset<QUIB_FB_SymbolTable> SymbolTableWriter::finish() {
  auto typeVector = fbb.CreateVector(types);
  auto codeVector = fbb.CreateVector(attributeCodes);
  auto attributeVector = fbb.CreateVector(attributes);
  auto symbolVector = fbb.CreateVector(symbols);
  return CreateQUIB_FB_SymbolTable(fbb, typeVector, codeVector, attributeVector, symbolVector);
}
