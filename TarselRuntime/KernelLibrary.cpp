#include "TarselRuntime/KernelLibrary.h"

#include "TarselRuntime/Kernels/BuiltinKernelTable.h"

namespace TarselRuntime {

// The library's lists are those of the built-in kernel table.
std::span<const LibraryKernelResolver> fastLibraryKernelResolvers() noexcept { return fastKernelResolvers(); }

std::span<const LibraryKernelResolver> referenceLibraryKernelResolvers() noexcept { return builtinKernelResolvers(); }

} // namespace TarselRuntime
