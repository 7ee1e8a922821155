#pragma once
// The called symbol of one kernel call, read from its program on demand:
// the part that the two kernel descriptors (Kernel::Descriptor and
// KernelDescriptor) share. It holds the program and the symbol's index and
// copies nothing out of the file, so it is cheap to make and to copy.
//
// Everything read from the file is checked: type and attribute indexes go
// through the program's range-checked lookups, intent bytes must name an
// intent, and a missing index vector reads as empty. A malformed program
// throws ProgramFileError::malformed. Positions given by the caller (an
// input, output or intent position) are checked against the symbol and a
// position out of range throws KernelError (invalidParameters) naming the
// kernel.

#include "TarselRuntime/Arrays/InferenceValueDescriptorView.h"
#include "TarselRuntime/Program/ArgumentIntent.h"
#include "TarselRuntime/Program/AttributeProvider.h"
#include "TarselRuntime/Program/SymbolName.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace TarselRuntime {

class KernelSymbol {
public:
  /// Symbol `symbolIndex` of `program`. Throws ProgramFileError::malformed
  /// when the program has no such symbol, std::invalid_argument for a null
  /// program.
  KernelSymbol(std::shared_ptr<const Zulk::Program> program, uint32_t symbolIndex);

  const std::shared_ptr<const Zulk::Program> &program() const noexcept { return program_; }
  uint32_t symbolIndex() const noexcept { return symbolIndex_; }

  /// Makes this a copy of `other` in place. The program's reference is
  /// replaced only when `other` lies in another program, so a symbol kept
  /// between the calls of a run and re-pointed at each call's symbol takes
  /// no reference count while the calls stay in one program.
  void assign(const KernelSymbol &other) {
    if (program_ != other.program_)
      program_ = other.program_;
    symbolIndex_ = other.symbolIndex_;
    record_ = other.record_;
  }
  /// Makes this symbol `symbolIndex` of `program` in place, as above. Throws
  /// as the constructor does, and then leaves the symbol as it was.
  void assign(const std::shared_ptr<const Zulk::Program> &program, uint32_t symbolIndex);
  /// The symbol's record in the program file.
  const QUIB_FB::QUIB_FB_Symbol &record() const noexcept { return *record_; }
  /// The symbol table that holds the symbol, its types and attributes.
  const QUIB_FB::QUIB_FB_SymbolTable &symbolTable() const { return program_->symbolTable(); }

  /// The stored name, unparsed; "" when the record has none.
  std::string_view storedName() const;
  /// The stored name parsed in kernel form, else as a program function.
  /// Throws ProgramFileError::malformed for a name that cannot be parsed.
  SymbolName parsedName() const;

  /// Whether the first input's type entry is a compute stream.
  bool hasComputeStreamInput() const;

  /// Lengths of the symbol's input-type, output-type and intent vectors.
  std::size_t inputTypeCount() const;
  std::size_t outputTypeCount() const;
  std::size_t outputIntentCount() const;
  /// The type index stored at a position of the input or output vector.
  uint32_t inputTypeIndex(std::size_t position) const;
  uint32_t outputTypeIndex(std::size_t position) const;
  /// The intent stored at a position of the intent vector. A stored byte
  /// above 5 is a malformed program.
  ArgumentIntent outputIntent(std::size_t position) const;

  /// The symbol's attribute dictionary. An attribute index that names no
  /// dictionary is a malformed program.
  AttributeProvider attributes() const;

  /// The descriptor view of type entry `typeIndex`: the entry must be an
  /// array type ("NDArray"); any other type throws KernelError naming its
  /// type identifier (`role` says which operand, e.g. "Input 0").
  InferenceValueDescriptorView descriptorView(uint32_t typeIndex, std::string_view role) const;

  /// Throws KernelError (invalidParameters) for this symbol's kernel with
  /// `message`. The kernel's name is the parsed name when it can be read,
  /// else the stored text.
  [[noreturn]] void failCall(std::string message) const;

  /// Same program and same symbol.
  friend bool operator==(const KernelSymbol &a, const KernelSymbol &b) noexcept {
    return a.program_ == b.program_ && a.symbolIndex_ == b.symbolIndex_;
  }

private:
  std::shared_ptr<const Zulk::Program> program_;
  uint32_t symbolIndex_;
  /// The record, found and checked once; it lies in the mapping that
  /// `program_` keeps alive.
  const QUIB_FB::QUIB_FB_Symbol *record_ = nullptr;
};

} // namespace TarselRuntime
