#pragma once
// The compiler library's function table, the driver's only way into the
// compiler. It is filled once per process by `quibc_initialize` (which also
// registers the library's passes and pipelines) and never changed.

#include <quibc/QuibcFunctionTable.h>

namespace TarselCompiler {

/// The table every wrapper calls through; filled on first use (thread-safe).
const quibc_function_table_t &functionTable();

/// Makes the wrappers call through `table` instead of the filled table, or
/// through the filled table again when `table` is null, and returns what was
/// in use before. Tests use it to record the calls the wrappers make; it is
/// not synchronised with calls in flight.
const quibc_function_table_t *replaceFunctionTable(const quibc_function_table_t *table);

} // namespace TarselCompiler
