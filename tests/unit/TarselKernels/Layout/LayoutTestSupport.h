#pragma once
// Shared by the tests of the data-movement kernels (transpose, slice,
// concat, broadcast): one program with every op, calls that return the
// refusal text, and a reference of row-major element positions.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace LayoutTests {

using namespace KernelTests;
using TarselRuntime::Register;
using TarselRuntime::SharedNDArray;

inline const OpProgram &layoutProgram() {
  static const OpProgram p =
      programWithOps({"tarsel.transpose", "tarsel.slice", "tarsel.concat", "tarsel.broadcast_in_dims",
                      "tarsel.broadcast_shapes", "tarsel.broadcast_to"});
  return p;
}

/// The value phase of `op`; its refusal text, "no error" on success.
inline std::string runValue(std::string_view op, const std::vector<SharedNDArray> &inputs,
                            const SharedNDArray &output, Mode mode = Mode::reference) {
  return kernelRefusal(op, [&] { callValue(layoutProgram(), op, inputs, {output}, mode); });
}

inline TypeInferenceRun runType(std::string_view op, std::vector<Register> inputs) {
  return callTypeInference(layoutProgram(), op, std::move(inputs), 1, Mode::reference);
}

inline int64_t countOf(const std::vector<int64_t> &shape) {
  int64_t n = 1;
  for (int64_t e : shape)
    n *= e;
  return n;
}

/// The row-major index of flat position `flat` in `shape`.
inline std::vector<int64_t> indexOf(int64_t flat, const std::vector<int64_t> &shape) {
  std::vector<int64_t> index(shape.size());
  for (std::size_t d = shape.size(); d-- > 0;) {
    index[d] = flat % shape[d];
    flat /= shape[d];
  }
  return index;
}

/// The flat row-major position of an index in `shape`.
inline int64_t flatOf(const std::vector<int64_t> &index, const std::vector<int64_t> &shape) {
  int64_t flat = 0;
  for (std::size_t d = 0; d < shape.size(); ++d)
    flat = flat * shape[d] + index[d];
  return flat;
}

/// `count` distinct-looking values (whole bytes: element i's bytes vary
/// with i, so a misplaced element shows).
inline std::vector<std::byte> patternBytes(std::size_t byteCount, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::vector<std::byte> bytes(byteCount);
  for (std::byte &b : bytes)
    b = std::byte(random());
  return bytes;
}

} // namespace LayoutTests
