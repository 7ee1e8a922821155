#pragma once
// Loads a program built in memory by the test program builder, from a heap
// copy that the program frees when its last holder goes away.

#include "TarselRuntime/Program/ZulkProgram.h"

#include "tests/support/BuiltFile.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

namespace TarselRuntimeTests {

/// Loads `file` from a heap copy of exactly its size, so that a read past
/// its end shows up under the sanitizers (the allocation is aligned for any
/// fundamental type, as the FlatBuffer region needs). When the program
/// releases the copy it frees it and then runs `onRelease`, if given; the
/// copy of a refused file is released as well.
inline TarselRuntime::Zulk::Program programFromBuiltFile(const TarselTestSupport::BuiltFile &file,
                                                         std::function<void()> onRelease = {}) {
  const std::size_t size = file.bytes.size();
  auto *start = new std::byte[size];
  if (size != 0)
    std::memcpy(start, file.bytes.data(), size);
  return TarselRuntime::Zulk::Program::fromBytes(
      start, start + size, std::nullopt, std::nullopt,
      [onRelease = std::move(onRelease)](TarselRuntime::SharedMutableBytes::Buffer buffer) {
        delete[] buffer.start;
        if (onRelease)
          onRelease();
      });
}

} // namespace TarselRuntimeTests
