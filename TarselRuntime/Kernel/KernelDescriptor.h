#pragma once
// Kernel::Descriptor: one kernel call of a loaded program as the newer
// kernel interface sees it: the called symbol (in its program's symbol
// table), the identifier of the calling operation and its debug location.
// Every member reads the program on demand (see KernelSymbol for the
// checks); copying a descriptor copies two counted references.
//
// The register interface describes the same call with KernelDescriptor
// (LegacyKernelDescriptor.h); the two convert into each other.

#include "TarselRuntime/Arrays/InferenceValueDescriptorView.h"
#include "TarselRuntime/Program/ArgumentIntent.h"
#include "TarselRuntime/Program/AttributeProvider.h"
#include "TarselRuntime/Program/KernelSymbol.h"
#include "TarselRuntime/Program/KernelType.h"
#include "TarselRuntime/Program/Location.h"
#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TarselRuntime::Kernel {

class Descriptor {
public:
  /// The call of symbol `symbolIndex` of `program` made by the operation
  /// `zulkId`. Throws ProgramFileError::malformed when the program has no
  /// such symbol.
  Descriptor(std::shared_ptr<const Zulk::Program> program, uint32_t symbolIndex, uint64_t zulkId,
             Location location = Location::unknown());
  Descriptor(KernelSymbol symbol, uint64_t zulkId, Location location = Location::unknown())
      : symbol_(std::move(symbol)), zulkId_(zulkId), location_(std::move(location)) {}

  // The stored fields.
  const KernelSymbol &kernelSymbol() const noexcept { return symbol_; }
  const std::shared_ptr<const Zulk::Program> &program() const noexcept { return symbol_.program(); }
  uint32_t symbolIndex() const noexcept { return symbol_.symbolIndex(); }
  /// The symbol's record and its symbol table in the program file.
  const QUIB_FB::QUIB_FB_Symbol &symbol() const { return symbol_.record(); }
  const QUIB_FB::QUIB_FB_SymbolTable &symbolTable() const { return symbol_.symbolTable(); }
  /// The identifier of the calling operation (the key of its debug info).
  uint64_t zulkId() const noexcept { return zulkId_; }
  const Location &location() const noexcept { return location_; }
  /// The same call with another location.
  Descriptor withLocation(Location location) const { return Descriptor(symbol_, zulkId_, std::move(location)); }
  /// Makes this the descriptor of another call, in place (see
  /// KernelSymbol::assign): re-pointing a descriptor at another call of the
  /// same program with an unknown location takes no reference count.
  void assign(const KernelSymbol &symbol, uint64_t zulkId, const Location &location) {
    symbol_.assign(symbol);
    zulkId_ = zulkId;
    location_ = location;
  }

  /// The kernel's op name ("tarsel.add"): the name part of the parsed
  /// symbol name.
  std::string name() const;
  /// The symbol type of the name, except that a value-inference symbol
  /// whose first input is a compute stream is an `encode`.
  Kind kind() const;
  /// Whether the name's symbol type is type inference.
  bool isTypeInference() const;
  /// The symbol's attribute dictionary.
  AttributeProvider attributes() const;

  /// The number of inputs, without a leading compute stream.
  int64_t inputCount() const;
  /// The type of input `position`, counted without the compute stream.
  /// Only arrays have a descriptor view: another type throws KernelError.
  InferenceValueDescriptorView input(int64_t position) const;
  int64_t outputCount() const;
  InferenceValueDescriptorView output(int64_t position) const;
  /// The stored intent of output `position`.
  ArgumentIntent outputIntent(int64_t position) const;
  /// The type the program declares for output `position` of the symbol, of
  /// any kind (an array, a type of a type, an image, ...), decoded from its
  /// type entry. A position the symbol has no type for throws KernelError
  /// (invalidParameters) naming the kernel; a malformed entry throws
  /// ProgramFileError::malformed.
  OperandType declaredOutputType(int64_t position) const;

private:
  KernelSymbol symbol_;
  uint64_t zulkId_;
  Location location_;
};

} // namespace TarselRuntime::Kernel
