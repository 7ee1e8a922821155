#pragma once
// Loads a program built in memory by the test program builder, from an
// aligned heap copy that the program frees when its last holder goes away.

#include "TarselRuntime/ZulkProgram.h"

#include "tests/support/BuiltFile.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace TarselRuntimeTests {

inline TarselRuntime::Zulk::Program programFromBuiltFile(const TarselTestSupport::BuiltFile &file) {
  const std::size_t size = file.bytes.size();
  auto *start = static_cast<std::byte *>(std::aligned_alloc(16, (size + 15) / 16 * 16));
  if (!start)
    throw std::bad_alloc();
  std::memcpy(start, file.bytes.data(), size);
  return TarselRuntime::Zulk::Program::fromBytes(start, start + size, std::nullopt, std::nullopt,
                                                 TarselRuntime::SharedMutableBytes::freeHeapBlock);
}

} // namespace TarselRuntimeTests
