#pragma once
// One function of a loaded program and the queries that the model layer, the
// descriptor builder and the call-table builder ask about a program's
// functions: which functions exist under which names, what a function's
// signature holds, and the argument and result names it declares.
//
// Everything here reads the mapped program in place. Indices read from the
// file (function, symbol, type, attribute) go through Program's range-checked
// lookups, and values of the wrong kind are refused: a bad file throws
// ProgramFileError::malformed, never reads out of bounds.

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TarselRuntime::Zulk {

/// One function of a program: the program (sharing its mapping), the
/// function's table and its position in the program's function vector.
class Function {
public:
  /// Function `functionIndex` of the program. An index outside the function
  /// vector (negative included) is a malformed program.
  Function(Program program, int64_t functionIndex);

  const Program &program() const { return program_; }
  const QUIB_FB::QUIB_FB_Function &storage() const { return *storage_; }
  int64_t functionIndex() const { return functionIndex_; }

  /// The index of the function's own symbol in the symbol table.
  uint32_t symbolIndex() const { return storage_->symbol(); }
  /// The function's own symbol; an index outside the symbol vector is a
  /// malformed program.
  const QUIB_FB::QUIB_FB_Symbol &symbol() const;

  /// Whether the function has a body: its region vector is present and not
  /// empty. Declared-only functions have none. Regions and their operations
  /// are read with Program::region and Program::operation.
  bool isDefined() const;
  /// Whether operand 0 is the executable state's context. The operand's type
  /// is decoded, so a malformed type is refused.
  bool takesContext() const;
  /// The leading operands the runtime supplies itself: 1 for a context, 2
  /// for a context followed by a compute stream, else 0.
  int64_t hiddenArgumentCount() const;
  /// The number of operands the caller supplies: the operand count less the
  /// hidden leading arguments.
  int64_t inputCount() const;

  /// The strings of the composite attribute `name` in the symbol's attribute
  /// dictionary ("inputs", "outputs"), from position `start` on; elements
  /// that are not strings are skipped. Empty when the attribute is missing or
  /// not a composite. A start beyond the composite's element count is a
  /// malformed program.
  std::vector<std::string> attributeStrings(std::string_view name, std::size_t start) const;

private:
  Program program_;
  const QUIB_FB::QUIB_FB_Function *storage_;
  int64_t functionIndex_;
};

/// The name of a symbol, which must be present and valid UTF-8; otherwise
/// the program is malformed.
std::string_view requireSymbolName(const QUIB_FB::QUIB_FB_Symbol &symbol);
/// The name of a symbol, or none when it is absent or not valid UTF-8.
std::optional<std::string_view> symbolNameIfValid(const QUIB_FB::QUIB_FB_Symbol &symbol);

/// The number of operand types of a symbol.
std::size_t operandCount(const QUIB_FB::QUIB_FB_Symbol &symbol);

/// Whether a symbol stands for a program function rather than a kernel or a
/// delegate. Kind bytes other than kernel and delegate read as function.
bool isFunctionSymbol(const QUIB_FB::QUIB_FB_Symbol &symbol);

/// Whether operand `position` of `symbol` has the compute-stream type. False
/// for a position at or beyond the symbol's operand count.
bool isComputeStreamOperand(const Program &program, const QUIB_FB::QUIB_FB_Symbol &symbol,
                            int64_t position);

/// The names of the program's value-inference functions (symbols without a
/// phase prefix), in function order, duplicates kept.
std::vector<std::string> inferValueFunctionNames(const Program &program);

/// The first function whose symbol index is `symbolId`, or none.
std::optional<Function> functionForSymbolId(const Program &program, uint32_t symbolId);

/// The first function whose symbol's name equals `name` and, when an operand
/// count is given, whose symbol has that many operand types; or none. Every
/// function symbol scanned must have a valid name.
std::optional<Function> functionNamed(const Program &program, std::string_view name,
                                      std::optional<int32_t> operandCountFilter = std::nullopt);

} // namespace TarselRuntime::Zulk
