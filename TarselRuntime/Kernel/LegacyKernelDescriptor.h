#pragma once
// KernelDescriptor: one kernel call as the register kernel interface sees
// it (the called symbol, its symbol table, the calling operation's
// identifier and debug location), and KernelDescriptor::DebugInfo, the
// flattened debug description of the call that the debugger matches
// breakpoints against and hands out as JSON.
//
// It holds the same fields as Kernel::Descriptor (KernelDescriptor.h) and
// converts into it and back; the program is read on demand with the checks
// of KernelSymbol.

#include "TarselRuntime/Kernel/KernelDescriptor.h"
#include "TarselRuntime/Program/ArgumentIntent.h"
#include "TarselRuntime/Program/AttributeProvider.h"
#include "TarselRuntime/Program/KernelSymbol.h"
#include "TarselRuntime/Program/KernelType.h"
#include "TarselRuntime/Program/Location.h"
#include "TarselRuntime/Program/Metadata.h"

#include "TarselCommon/JSONCoding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TarselRuntime {

class KernelDescriptor {
public:
  /// The flattened debug description of one call.
  struct DebugInfo {
    uint64_t zulkId = 0;
    std::vector<FileLocation> sourceLocations;
    std::string name;
    std::vector<Metadata> metadatas;

    /// Lines joined by a line feed, without a final one:
    /// "KernelDescriptor.DebugInfo", "  name: <name>", "  zulkId: <id>",
    /// "  sourceLocations: [<a>, <b>]" and, only when there is metadata,
    /// "  metadatas: [<m>, ...]".
    std::string description() const;

    /// {"zulkId": n, "sourceLocations": [...], "name": "...",
    /// "metadatas": [...]}. Throws TarselCommon::DecodingError.
    static DebugInfo fromJSON(const llvm::json::Value &value, const TarselCommon::CodingPath &path = {});

    friend bool operator==(const DebugInfo &, const DebugInfo &) = default;
  };

  /// The call of symbol `symbolIndex` of `program` made by the operation
  /// `zulkId`. Throws ProgramFileError::malformed when the program has no
  /// such symbol.
  KernelDescriptor(std::shared_ptr<const Zulk::Program> program, uint32_t symbolIndex, uint64_t zulkId,
                   Location location = Location::unknown());
  KernelDescriptor(KernelSymbol symbol, uint64_t zulkId, Location location = Location::unknown())
      : symbol_(std::move(symbol)), zulkId_(zulkId), location_(std::move(location)) {}
  /// The same call as the newer interface describes it.
  explicit KernelDescriptor(const Kernel::Descriptor &descriptor)
      : KernelDescriptor(descriptor.kernelSymbol(), descriptor.zulkId(), descriptor.location()) {}
  /// This call in the newer interface's form.
  Kernel::Descriptor kernelDescriptor() const { return Kernel::Descriptor(symbol_, zulkId_, location_); }
  /// Makes this the descriptor of another call, in place, as
  /// Kernel::Descriptor::assign does.
  void assign(const KernelSymbol &symbol, uint64_t zulkId, const Location &location) {
    symbol_.assign(symbol);
    zulkId_ = zulkId;
    location_ = location;
  }

  // The stored fields.
  const KernelSymbol &kernelSymbol() const noexcept { return symbol_; }
  const std::shared_ptr<const Zulk::Program> &program() const noexcept { return symbol_.program(); }
  uint32_t symbolIndex() const noexcept { return symbol_.symbolIndex(); }
  const QUIB_FB::QUIB_FB_Symbol &symbol() const { return symbol_.record(); }
  const QUIB_FB::QUIB_FB_SymbolTable &symbolTable() const { return symbol_.symbolTable(); }
  uint64_t zulkId() const noexcept { return zulkId_; }
  const Location &location() const noexcept { return location_; }

  /// The phase of the call, from the symbol type of its name: value
  /// inference with a leading compute stream is encodingValueInference;
  /// workspaceInitialize, destroy, encode and function are valueInference.
  KernelType type() const;
  /// The kernel name of the symbol.
  std::string name() const;
  AttributeProvider attributes() const;
  bool isTypeInference() const { return type() == KernelType::typeInference; }
  /// The number of outputs: the length of the symbol's output types.
  int64_t outputCount() const;
  /// The stored intent of output `position`.
  ArgumentIntent outputIntent(int64_t position) const;
  /// The call's debug description: its identifier, the file locations and
  /// metadata collected from its location, and its name.
  DebugInfo debugInfo() const;

private:
  KernelSymbol symbol_;
  uint64_t zulkId_;
  Location location_;
};

llvm::json::Value toJSON(const KernelDescriptor::DebugInfo &debugInfo);

} // namespace TarselRuntime
