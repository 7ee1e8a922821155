#pragma once
// The broadcast kernels, one resolver for three ops:
// - "tarsel.broadcast_in_dims": input 0 keeps its rank; the dimensions
//   listed in input 2 (int32 axes, strictly increasing, each of extent 1 in
//   the input) take the sizes of input 1 (uint32).
// - "tarsel.broadcast_shapes": the shape two uint32 shape vectors broadcast
//   to, aligned at their ends (an extent 1 stretches to the other; 0
//   against 1 gives 0).
// - "tarsel.broadcast_to": input 0 stretched to the uint32 target shape of
//   input 1, dimensions aligned at the end.
// The two copying kernels fill the output from a view of the input whose
// repeated dimensions have stride 0, with copyElements. Every refusal is a
// KernelError (invalidParameters) naming the op, before anything is
// written.

#include "TarselRuntime/Kernel/Callable.h"
#include "TarselRuntime/Kernel/KernelContexts.h"
#include "TarselRuntime/Kernel/KernelOperands.h"

#include <optional>

namespace TarselRuntime::Layout {

inline constexpr const char *broadcastInDimsKernelName = "tarsel.broadcast_in_dims";
inline constexpr const char *broadcastShapesKernelName = "tarsel.broadcast_shapes";
inline constexpr const char *broadcastToKernelName = "tarsel.broadcast_to";

std::optional<Callable> resolveBroadcastKernels(const Kernel::ResolutionContext &context);

void broadcastInDimsTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                  const Kernel::ExecutionContext &context);
void broadcastInDimsValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs,
                                   const Kernel::ExecutionContext &context);
void broadcastShapesTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                                  const Kernel::ExecutionContext &context);
void broadcastShapesValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs,
                                   const Kernel::ExecutionContext &context);
void broadcastToTypeInference(Kernel::InputTypes inputs, Kernel::OutputTypes outputs,
                              const Kernel::ExecutionContext &context);
void broadcastToValueInference(Kernel::Inputs inputs, Kernel::Outputs outputs,
                               const Kernel::ExecutionContext &context);

} // namespace TarselRuntime::Layout
