#pragma once
// A library of CPU kernels, as kernel resolution sees it: two fixed, ordered
// lists of resolvers. The runtime's own library is the built-in kernel table
// (Kernels/BuiltinKernelTable.h), which sits above this layer and is handed
// down by whoever builds call tables. In fast mode (the resolution
// context's resolver options) the fast resolvers are asked first, then the
// reference list; in reference mode only the reference list. The first
// resolver that gives a callable wins; errors thrown by a resolver pass up
// unchanged.

#include "TarselRuntime/Kernel/KernelContexts.h"

#include <optional>
#include <span>

namespace TarselRuntime {

/// A kernel bound to a call (defined with the call machinery).
class Callable;

/// One resolver of a list: the callable for the context's symbol, or none
/// when it does not implement that symbol.
template <class Result> using KernelResolverFunction = std::optional<Result> (*)(const Kernel::ResolutionContext &);
using LibraryKernelResolver = KernelResolverFunction<Callable>;

/// A kernel library: the fast resolvers and the reference resolvers, each in
/// the order they are asked. The empty library answers nothing.
struct KernelLibrary {
  std::span<const LibraryKernelResolver> fast;
  std::span<const LibraryKernelResolver> reference;
};

/// The first answer of `fast` (only in fast mode) and then `reference`, in
/// list order; none when no resolver answers.
template <class Result>
std::optional<Result> resolveWithKernelLists(const Kernel::ResolutionContext &context,
                                             std::span<const KernelResolverFunction<Result>> fast,
                                             std::span<const KernelResolverFunction<Result>> reference) {
  using Mode = Kernel::ResolverOptions::TarselOperationMode;
  if (context.options().tarsELOperationMode == Mode::fast)
    for (const auto &resolver : fast)
      if (std::optional<Result> found = resolver(context))
        return found;
  for (const auto &resolver : reference)
    if (std::optional<Result> found = resolver(context))
      return found;
  return std::nullopt;
}

/// The library's kernel for the context's symbol, or none. (A template only
/// so that this header does not need the definition of Callable; call it
/// as resolveLibraryKernel(context, library).)
template <class Result = Callable>
std::optional<Result> resolveLibraryKernel(const Kernel::ResolutionContext &context, const KernelLibrary &library) {
  return resolveWithKernelLists<Result>(context, library.fast, library.reference);
}

} // namespace TarselRuntime
