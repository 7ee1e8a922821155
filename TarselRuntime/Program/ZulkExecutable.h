#pragma once
// The record of one inference function of a program: the program and the
// entries of its phase functions (initializer, workspace initializer,
// value inference, type inference, reshape, prepare). A record is found
// either through the program's model declarations (function groups) or,
// failing that, through the names of the symbols in its symbol table.

#include "TarselRuntime/Program/ZulkFunction.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace TarselRuntime::Zulk {

class Executable {
public:
  /// A symbol index into the program's symbol table; the entry's function is
  /// the first function whose symbol index equals it.
  struct SymbolId {
    uint32_t index;
    friend bool operator==(SymbolId, SymbolId) = default;
  };
  /// A phase function: by symbol, or a function held directly.
  using Entry = std::variant<SymbolId, Function>;

  /// The record of the model declaration named `name`: the declaration's
  /// functions placed by their symbols' phase prefixes. None when the
  /// program has no such declaration or the declaration has no
  /// value-inference function. Function indices outside the function vector
  /// and unparsable symbol names are a malformed program.
  static std::optional<Executable> declaredModelNamed(const Program &program,
                                                      std::string_view name);

  /// The record built from the function symbols named `name`, "$" + name,
  /// "~" + name, "#" + name and "!" + name; kernel and delegate symbols
  /// match nothing. None when no function symbol is named `name` exactly.
  static std::optional<Executable> symbolsNamed(const Program &program, std::string_view name);

  /// The record of an inference function: the model declaration of that
  /// name, else the symbols of that name; none for an unknown name.
  static std::optional<Executable> named(const Program &program, std::string_view name);

  const Program &program() const { return program_; }
  const std::optional<Entry> &initializeEntry() const { return initializeEntry_; }
  const std::optional<Entry> &workspaceInitializeEntry() const { return workspaceInitializeEntry_; }
  const Entry &inferValueEntry() const { return inferValueEntry_; }
  const std::optional<Entry> &inferTypeEntry() const { return inferTypeEntry_; }
  const std::optional<Entry> &reshapeEntry() const { return reshapeEntry_; }
  const std::optional<Entry> &prepareEntry() const { return prepareEntry_; }

  /// The function of an entry in this record's program: the held function,
  /// or the first function whose symbol index is the entry's; none when no
  /// function has that symbol.
  std::optional<Function> function(const Entry &entry) const;

  /// The full symbol name of the value-inference function. Throws
  /// ProgramFileError::malformed when the entry has no function in this
  /// record's program.
  std::string inferValueFunctionName() const;

private:
  struct Slots;
  Executable(Program program, Slots slots);

  Program program_;
  std::optional<Entry> initializeEntry_;
  std::optional<Entry> workspaceInitializeEntry_;
  Entry inferValueEntry_;
  std::optional<Entry> inferTypeEntry_;
  std::optional<Entry> reshapeEntry_;
  std::optional<Entry> prepareEntry_;
};

} // namespace TarselRuntime::Zulk
