#pragma once
// The call table: what every `call` operation of the loaded programs runs.
// Each (program, symbol) pair maps to a kernel Callable, a function of one
// of the loaded programs, or nothing. The table is built once, before any
// phase of an executable state runs, by walking every function reachable
// from the executable's entry points; each reachable function is validated
// (ProgramValidation.h) and every symbol it calls is resolved. After the
// build the table is only read, by any number of runs at once.
//
// Layout: all entries live in one fixed-capacity array; the entries of
// program p are the contiguous run starting at programOffset(p), one per
// symbol of p's symbol table. A program whose run was never made has the
// offset -1 and looks up as unresolved.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelBinding.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/MemoryContext.h"
#include "TarselRuntime/Program/ZulkExecutable.h"
#include "TarselRuntime/Program/ZulkProgram.h"
#include "TarselRuntime/Support/RigidArray.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace TarselRuntime {

namespace Loader {
/// A function of one of the loaded programs.
struct FunctionReference {
  uint32_t programIndex;
  uint32_t functionIndex;
  friend bool operator==(const FunctionReference &, const FunctionReference &) = default;
  friend auto operator<=>(const FunctionReference &, const FunctionReference &) = default;
};
} // namespace Loader

class CallTable {
public:
  struct Unresolved {
    friend bool operator==(Unresolved, Unresolved) = default;
  };
  /// A callable kernel, a program function, or unresolved.
  using Entry = std::variant<Callable, Loader::FunctionReference, Unresolved>;

  /// A table over programs with these symbol counts (program 0 first):
  /// program 0 has its run at offset 0, all unresolved; the others have none.
  explicit CallTable(std::vector<std::size_t> symbolCounts);

  /// The entry of symbol `symbol` of program `program` (a copy that shares
  /// a callable's closure); unresolved when the program has no run yet. A
  /// program or symbol index outside the table throws TarselError.
  Entry entry(int64_t program, int64_t symbol) const { return entryReference(program, symbol); }
  /// The same entry without copying it, for the interpreter's lookups; the
  /// reference stays valid while the table lives and the entry is not
  /// replaced. Inline for the entry of a program with a run; the rest out
  /// of line.
  const Entry &entryReference(int64_t program, int64_t symbol) const {
    if (program >= 0 && static_cast<std::size_t>(program) < programOffsetTable_.size()) {
      const int64_t offset = programOffsetTable_[static_cast<std::size_t>(program)];
      if (offset >= 0 && symbol >= 0 && static_cast<std::size_t>(symbol) < symbolCounts_[static_cast<std::size_t>(program)])
        return entries_[offset + symbol];
    }
    return entryReferenceOutOfLine(program, symbol);
  }

  /// Makes program `program`'s run of `symbolCount` unresolved entries when
  /// it has none, growing the array when needed; otherwise nothing.
  void ensureEntries(int64_t program, int64_t symbolCount);
  /// Makes the program's run when needed, then replaces entry `symbol`.
  void setEntry(int64_t program, int64_t symbol, Entry entry);

  /// The offset of each program's run, -1 for none.
  std::span<const int64_t> programOffsetTable() const noexcept { return programOffsetTable_; }
  int64_t entryCount() const noexcept { return entries_.count(); }

  /// Handed to every kernel call as its memory context when present.
  const std::optional<MemoryContext> &memoryContext() const noexcept { return memoryContext_; }
  void setMemoryContext(std::optional<MemoryContext> memory) noexcept { memoryContext_ = memory; }

private:
  void checkProgram(int64_t program) const;
  /// entryReference for a program without a run and for indexes it refuses.
  const Entry &entryReferenceOutOfLine(int64_t program, int64_t symbol) const;

  RigidArray<Entry> entries_;
  std::vector<int64_t> programOffsetTable_;
  std::vector<std::size_t> symbolCounts_;
  std::optional<MemoryContext> memoryContext_;
};

/// What the model layer resolves a symbol with: a binding, or none when it
/// has no kernel for the symbol. May throw; the error fails the build.
using CallTableResolver = std::function<std::optional<Kernel::Binding>(const Kernel::ResolutionContext &)>;

namespace Loader {
/// The loaded programs (the executable's program first, then the
/// dependencies' in the order given) and their call table.
struct Loaded {
  std::vector<std::shared_ptr<const Zulk::Program>> programs;
  std::shared_ptr<const CallTable> callTable;
};
} // namespace Loader

/// Builds and resolves the call table of `executable` with the programs of
/// its dependencies. Every function reachable from the entry points is
/// validated once (a bad one throws ProgramFileError::malformed) and each
/// symbol it calls is resolved once. An unbound symbol throws KernelError
/// "Unresolved symbol: <name> (<kind>)"; errors of the resolver pass up.
Loader::Loaded buildCallTable(const Zulk::Executable &executable,
                              std::span<const Zulk::Program> dependencies,
                              const CallTableResolver &resolver);

/// Validates one function and resolves every call it makes; returns the
/// functions it newly bound to symbols.
std::vector<Loader::FunctionReference>
resolveFunction(uint32_t programIndex, uint32_t functionIndex, const CallTableResolver &resolver,
                CallTable &callTable, std::span<const std::shared_ptr<const Zulk::Program>> programs);

} // namespace TarselRuntime
