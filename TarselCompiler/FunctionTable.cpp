#include "TarselCompiler/FunctionTable.h"

#include <atomic>

namespace TarselCompiler {

namespace {

const quibc_function_table_t &filledTable() {
  static const quibc_function_table_t table = [] {
    quibc_function_table_t result{};
    quibc_initialize(&result);
    return result;
  }();
  return table;
}

std::atomic<const quibc_function_table_t *> replacement{nullptr};

} // namespace

const quibc_function_table_t &functionTable() {
  if (const quibc_function_table_t *table = replacement.load(std::memory_order_acquire))
    return *table;
  return filledTable();
}

const quibc_function_table_t *replaceFunctionTable(const quibc_function_table_t *table) {
  const quibc_function_table_t *previous = replacement.exchange(table, std::memory_order_acq_rel);
  return previous ? previous : &filledTable();
}

} // namespace TarselCompiler
