#pragma once
// The built-in kernel table: the runtime's CPU kernels as two fixed,
// ordered lists of resolvers. Four fast resolvers are asked first, in fast
// mode only; then, in both modes, the 61 reference resolvers. The first
// resolver that hands out a callable wins. Each resolver belongs to one
// kernel or family and recognises its own names; the table knows no names.
//
// Families that are not built yet hold their place in the lists with a
// resolver that claims nothing, so the order (and with it which variant
// answers a name in each mode) is fixed from the start.

#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelLibrary.h"

#include <optional>
#include <span>

namespace TarselRuntime {

/// One entry of either list: the callable for the context's symbol, or none.
/// Entries of the reference list may throw, which ends the lookup; entries
/// of the fast list never throw.
using BuiltinKernelResolver = LibraryKernelResolver;

/// The fast list (cast, conv2d, conv3d, the broadcast-driver binary family).
std::span<const BuiltinKernelResolver> fastKernelResolvers() noexcept;
/// The reference list, positions 0 … 60.
std::span<const BuiltinKernelResolver> builtinKernelResolvers() noexcept;

/// Both lists as the kernel library that call tables fall back to.
KernelLibrary builtinKernelLibrary() noexcept;

/// The first callable of the fast list alone.
std::optional<Callable> resolveFastKernel(const Kernel::ResolutionContext &context);
/// In fast mode the fast list, then (in both modes) the reference list; an
/// error of a reference entry passes on unchanged; none when nothing claims
/// the symbol.
std::optional<Callable> resolveBuiltinKernel(const Kernel::ResolutionContext &context);

/// Reference position 3: answers nothing, whatever the name.
std::optional<Callable> unresolvableKernelEntry(const Kernel::ResolutionContext &context);

} // namespace TarselRuntime
