// write-program <module.mlir> <program.zulk>: parses a program-dialect module
// from its text and writes it as a program file (and its debug-info file)
// through the compiler's function table.

#include "quibc/QuibcFunctionTable.h"

#include "llvm/Support/MemoryBuffer.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write-program <module.mlir> <program.zulk>\n");
    return 2;
  }
  auto text = llvm::MemoryBuffer::getFile(argv[1]);
  if (!text) {
    std::fprintf(stderr, "write-program: cannot read %s: %s\n", argv[1],
                 text.getError().message().c_str());
    return 1;
  }
  quibc_function_table_t table{};
  quibc_initialize(&table);
  quibc_context_t context = table.context_create();
  llvm::StringRef source = (*text)->getBuffer();
  quibc_module_t module = table.module_parse_text(context, source.data(), source.size());
  bool written = false;
  if (module) {
    const std::string path = argv[2];
    // Format 2: the program file.
    written = table.module_write(module, 2, 0, path.data(), path.size());
    table.module_destroy(&module);
  }
  table.context_destroy(&context);
  if (!written) {
    std::fprintf(stderr, "write-program: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
