#include "TarselRuntime/Kernel/KernelOperandLogging.h"

#include "TarselRuntime/Kernel/IntermediateViews.h"
#include "TarselRuntime/Kernel/OperandList.h"

#include <vector>

namespace TarselRuntime {

void logKernelOperands(const IntermediateLogger &logger, std::span<const Register> registers,
                       std::span<const uint32_t> operandIndices, uint64_t zulkId, Intermediate::Kind kind) {
  if (!logger.isEnabled())
    return;
  const TarselCommon::CompileIdentifiers key = kernelOperationKey(zulkId);
  if (!logger.logIntermediateOps().contains(key))
    return;

  const auto &masks = logger.configuration().intermediateMasks();
  const auto maskEntry = masks.find(key);
  const Intermediate::Mask *mask = maskEntry == masks.end() ? nullptr : &maskEntry->second;

  const OperandList operands(registers, operandIndices);
  Intermediate::Views views(kind);
  for (int64_t position = 0; position < operands.count(); ++position) {
    const auto logPosition = static_cast<uint32_t>(position);
    if (mask && !mask->isPositionEnabled(logPosition, kind))
      continue;
    const Operand *operand = operands.operand(position);
    if (!operand)
      continue;
    if (operand->kind() == Operand::Kind::ndArray || operand->kind() == Operand::Kind::image)
      views.operands().insert_or_assign(Intermediate::Identifier(std::nullopt, logPosition), *operand);
  }
  logger.logIntermediates()(views, key, std::vector<Intermediate::LogMessage>());
}

} // namespace TarselRuntime
