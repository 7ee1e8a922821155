#pragma once
// A program with the image kernels' symbols, and pixel buffers with known
// contents, for the image tests.

#include "tests/unit/TarselKernels/KernelTestSupport.h"

#include "TarselRuntime/Program/PixelBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ImageTests {

using namespace KernelTests;

constexpr uint32_t k24RGB = 24;
constexpr uint32_t k32ARGB = 32;
constexpr uint32_t k32BGRA = 0x42475241;
constexpr uint32_t kPlanar = 0x79343230; // 'y420': no pixel buffer holds it

struct ImageProgram {
  ProgramPointer program;
  uint32_t copy = 0, copyType = 0;               // Image.copy: image 24RGB 2 x 3 -> same
  uint32_t alloc = 0, allocType = 0;             // Image.alloc -> 24RGB height 2, width 5, row alignments [64]
  uint32_t allocEmpty = 0;                       // Image.alloc -> 32BGRA 0 x 0
  uint32_t allocPlanar = 0;                      // Image.alloc -> planar 2 x 2
  uint32_t allocToArray = 0, allocTypeToArray = 0; // Image.alloc -> uint8 [2, 3]
  uint32_t toTensor = 0, toTensorType = 0;       // tarsel.image_to_tensor
  uint32_t toImage = 0, toImageType = 0;         // tarsel.tensor_to_image
};

inline const ImageProgram &imageProgram() {
  static const ImageProgram i = [] {
    KernelProgramBuilder p;
    const uint32_t rgb = p.b.addImageType({.height = 2, .width = 3, .fourCC = k24RGB});
    const uint32_t wide = p.b.addImageType({.height = 2, .width = 5, .fourCC = k24RGB, .rowAlignmentsPerPlane = {64}});
    const uint32_t empty = p.b.addImageType({.height = 0, .width = 0, .fourCC = k32BGRA});
    const uint32_t planar = p.b.addImageType({.height = 2, .width = 2, .fourCC = kPlanar});
    const uint32_t bytes = p.array(ScalarType::uint8, {2, 3});
    const uint32_t pixels = p.array(ScalarType::uint8, {2, 3, 3});
    ImageProgram r;
    r.copy = p.symbol("_MVImage.copy", {rgb}, {rgb});
    r.copyType = p.symbol("_MTImage.copy", {rgb}, {rgb});
    r.alloc = p.symbol("_MVImage.alloc", {}, {wide});
    r.allocType = p.symbol("_MTImage.alloc", {}, {wide});
    r.allocEmpty = p.symbol("_MVImage.alloc", {}, {empty});
    r.allocPlanar = p.symbol("_MVImage.alloc", {}, {planar});
    r.allocToArray = p.symbol("_MVImage.alloc", {}, {bytes});
    r.allocTypeToArray = p.symbol("_MTImage.alloc", {}, {bytes});
    r.toTensor = p.symbol("_MVtarsel.image_to_tensor", {rgb}, {pixels});
    r.toTensorType = p.symbol("_MTtarsel.image_to_tensor", {rgb}, {p.meta(pixels)});
    r.toImage = p.symbol("_MVtarsel.tensor_to_image", {pixels}, {rgb});
    r.toImageType = p.symbol("_MTtarsel.tensor_to_image", {pixels}, {p.meta(rgb)});
    r.program = p.build();
    return r;
  }();
  return i;
}

/// Runs a symbol of the image program.
inline void run(uint32_t symbol, std::vector<TarselRuntime::Register> &bank, std::size_t inputCount) {
  callKernel(imageProgram().program, symbol, bank, inputCount);
}

/// A pixel buffer whose storage byte i holds (i × 7 + seed) mod 256.
inline std::shared_ptr<TarselRuntime::PixelBuffer> patternImage(int64_t width, int64_t height, uint32_t format,
                                                                unsigned seed = 1) {
  std::shared_ptr<TarselRuntime::PixelBuffer> buffer = TarselRuntime::PixelBuffer::create(width, height, format);
  std::span<std::byte> storage = buffer->storage();
  for (std::size_t i = 0; i < storage.size(); ++i)
    storage[i] = std::byte((i * 7 + seed) & 0xFF);
  return buffer;
}

inline TarselRuntime::Register imageRegister(std::shared_ptr<TarselRuntime::PixelBuffer> buffer) {
  return TarselRuntime::Operand(std::move(buffer));
}

/// The pixel buffer a register holds; null for anything else.
inline std::shared_ptr<TarselRuntime::PixelBuffer> imageIn(const TarselRuntime::Register &reg) {
  const auto *image = reg ? reg->getIf<TarselRuntime::Operand::Kind::image>() : nullptr;
  return image ? *image : nullptr;
}

inline std::vector<std::byte> storageOf(const TarselRuntime::PixelBuffer &buffer) {
  return std::vector<std::byte>(buffer.storage().begin(), buffer.storage().end());
}

} // namespace ImageTests
