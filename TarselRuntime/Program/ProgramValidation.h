#pragma once
// Static checks of a program's functions, made once before anything runs.
//
// The interpreter and the kernel-call machinery index registers, regions,
// symbols and data segments with numbers read from the program file. A
// function that passed validateFunction() has every such number in range,
// so its operations can be executed without per-operation range checks:
// - every register of every operation (inputs, outputs, reserved) is below
//   the function's register count;
// - every opcode is known and carries its payload table;
// - jump and branch targets are at most the region's operation count (the
//   count itself ends the region);
// - invokeregion and asyncinvokeregion name a region of the same function;
// - call names a symbol of the program's symbol table;
// - loadds names a data segment that lies inside the data area, and its
//   offset is at most the segment's size;
// - the operations that read in[0] or write out[0] have those registers.
// A violation throws ProgramFileError::malformed naming the function, the
// region, the operation and what is wrong.
//
// Register counts are bounded for the whole program when it is loaded
// (checkRegisterCounts), so that no damaged file makes the runtime reserve
// room for billions of registers.

#include "TarselRuntime/Program/ZulkProgram.h"

#include <cstdint>

namespace TarselRuntime {

/// The most registers one function may declare. The compiler emits a few
/// hundred thousand for the largest models; a count beyond this one comes
/// from a damaged file.
constexpr uint32_t maximumRegisterCount = uint32_t{1} << 24;

/// The register count of a function: the first element of its
/// registerCounts vector, 0 when the vector is absent or empty.
uint32_t functionRegisterCount(const QUIB_FB::QUIB_FB_Function &function);

/// Refuses a program with a function that declares more than
/// maximumRegisterCount registers: "Corrupted program file: function <name>
/// declares <n> registers; at most <limit> are supported." The name is the
/// function's symbol name, or its index when the symbol has no readable name.
void checkRegisterCounts(const Zulk::Program &program);

/// Validates every operation of function `functionIndex` of `program`.
/// A function index outside the program is refused as well.
void validateFunction(const Zulk::Program &program, uint32_t functionIndex);

} // namespace TarselRuntime
