#include "TarselRuntime/KernelLibrary.h"

#include <array>

namespace TarselRuntime {

namespace {

// The library's resolvers, in the order they are asked. The kernel
// families add theirs here.
constexpr std::array<LibraryKernelResolver, 0> fastResolvers{};
constexpr std::array<LibraryKernelResolver, 0> referenceResolvers{};

} // namespace

std::span<const LibraryKernelResolver> fastLibraryKernelResolvers() noexcept { return fastResolvers; }

std::span<const LibraryKernelResolver> referenceLibraryKernelResolvers() noexcept { return referenceResolvers; }

} // namespace TarselRuntime
