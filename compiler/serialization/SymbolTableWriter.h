//===- SymbolTableWriter.h - the program file's symbol table ----*- C++ -*-===//
//
// Fills the three lists of the program file's symbol table (types,
// attributes, symbols): each distinct value is written once, after the
// values it contains, and referred to by its position in its list.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_COMPILER_SERIALIZATION_SYMBOLTABLEWRITER_H
#define TARSEL_COMPILER_SERIALIZATION_SYMBOLTABLEWRITER_H

#include "compiler/dialects/zulk/ZulkDialect.h"

#include "mlir/IR/Location.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/DenseMap.h"

#include "schemas/program_generated.h"

#include <cstdint>
#include <vector>

namespace mlir::tarsel {

/// The 64-bit value the program file stores for an integer of `type`
/// (signed values sign-extended, others zero-extended); none when the
/// value needs more than 64 bits.
std::optional<uint64_t> encodeProgramInteger(const llvm::APInt &value, Type type);

class SymbolTableWriter {
public:
  explicit SymbolTableWriter(flatbuffers::FlatBufferBuilder &fbb) : fbb(fbb) {}

  /// Each returns the value's index in its list, writing it first when it
  /// is new; failures are reported at `location`.
  FailureOr<uint32_t> serializeSymbol(zulk::SymbolAttr symbol, Location location);
  FailureOr<uint32_t> serializeType(Type type, Location location);
  FailureOr<uint32_t> serializeAttribute(Attribute attr, Location location);

  /// Writes the `QUIB_FB_SymbolTable` of everything serialized so far.
  flatbuffers::Offset<QUIB_FB::QUIB_FB_SymbolTable> finish();

private:
  FailureOr<uint32_t> serializeAttribute(Attribute attr, Location location, unsigned depth);
  FailureOr<uint32_t> serializeType(Type type, Location location, unsigned depth);
  FailureOr<flatbuffers::Offset<void>> writeAttribute(Attribute attr, Location location,
                                                      unsigned depth,
                                                      QUIB_FB::QUIB_FB_Attribute &code);
  uint32_t appendAttribute(Attribute attr, QUIB_FB::QUIB_FB_Attribute code,
                           flatbuffers::Offset<void> table);

  flatbuffers::FlatBufferBuilder &fbb;
  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_Type>> types;
  llvm::DenseMap<Type, uint32_t> typeIndices;
  std::vector<QUIB_FB::QUIB_FB_Attribute> attributeCodes;
  std::vector<flatbuffers::Offset<void>> attributes;
  llvm::DenseMap<Attribute, uint32_t> attributeIndices;
  std::vector<flatbuffers::Offset<QUIB_FB::QUIB_FB_Symbol>> symbols;
  llvm::DenseMap<Attribute, uint32_t> symbolIndices;
};

} // namespace mlir::tarsel

#endif // TARSEL_COMPILER_SERIALIZATION_SYMBOLTABLEWRITER_H
