// make-example-program <path>: writes the example program file to <path>.

#include "tools/make-example-program/ExampleProgram.h"

#include <cstdio>
#include <fstream>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-example-program <output path>\n");
    return 2;
  }
  const TarselTestSupport::BuiltFile file = TarselExamples::buildExampleProgram();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make-example-program: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
