#include "TarselRuntime/Program/ProgramValidation.h"

#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/ZulkFunction.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace TarselRuntime {

namespace {

using QUIB_FB::QUIB_FB_Opcode;

/// The name of a function's symbol; none when the symbol index is out of
/// range or the name is missing or not valid UTF-8.
std::optional<std::string_view> readableName(const Zulk::Program &program,
                                             const QUIB_FB::QUIB_FB_Function &function) {
  if (function.symbol() >= program.symbolCount())
    return std::nullopt;
  return Zulk::symbolNameIfValid(program.symbol(function.symbol()));
}

/// "Function 2 (main)" or "Function 2" when the function's symbol has no
/// readable name.
std::string describeFunction(const Zulk::Program &program, uint32_t functionIndex,
                             const QUIB_FB::QUIB_FB_Function &function) {
  std::string text = "Function " + std::to_string(functionIndex);
  if (auto name = readableName(program, function))
    text += " (" + std::string(*name) + ")";
  return text;
}

/// Builds the error texts of one operation.
class OperationChecker {
public:
  OperationChecker(const std::string &function, std::size_t region, std::size_t position,
                   QUIB_FB_Opcode opcode)
      : prefix_(function + ", region " + std::to_string(region) + ", operation " +
                std::to_string(position)),
        opcode_(opcode) {}

  [[noreturn]] void fail(const std::string &detail) const {
    std::string text = prefix_;
    if (opcode_ != QUIB_FB_Opcode::NONE)
      text += std::string(" (") + QUIB_FB::EnumNameQUIB_FB_Opcode(opcode_) + ")";
    throw ProgramFileError::malformed(text + ": " + detail);
  }

  void checkRegisters(const flatbuffers::Vector<uint32_t> *registers, const char *role,
                      uint32_t registerCount) const {
    if (registers == nullptr)
      return;
    for (flatbuffers::uoffset_t i = 0; i < registers->size(); ++i) {
      const uint32_t number = registers->Get(i);
      if (number >= registerCount)
        fail(std::string(role) + " register " + std::to_string(number) + " at position " +
             std::to_string(i) + " is out of range (the function has " +
             std::to_string(registerCount) + " registers).");
    }
  }

  void requireOne(const flatbuffers::Vector<uint32_t> *registers, const char *role) const {
    if (registers == nullptr || registers->size() == 0)
      fail(std::string("the operation needs an ") + role + " register but has none.");
  }

private:
  std::string prefix_;
  QUIB_FB_Opcode opcode_;
};

} // namespace

uint32_t functionRegisterCount(const QUIB_FB::QUIB_FB_Function &function) {
  const auto *counts = function.registerCounts();
  return counts == nullptr || counts->size() == 0 ? 0 : counts->Get(0);
}

void checkRegisterCounts(const Zulk::Program &program) {
  for (std::size_t i = 0; i < program.functionCount(); ++i) {
    const auto index = static_cast<uint32_t>(i);
    const QUIB_FB::QUIB_FB_Function &function = program.function(index);
    const uint32_t count = functionRegisterCount(function);
    if (count <= maximumRegisterCount)
      continue;
    const std::optional<std::string_view> symbolName = readableName(program, function);
    const std::string name = symbolName ? std::string(*symbolName) : std::to_string(index);
    throw ProgramFileError::malformed("Corrupted program file: function " + name + " declares " +
                                      std::to_string(count) + " registers; at most " +
                                      std::to_string(maximumRegisterCount) + " are supported.");
  }
}

void validateFunction(const Zulk::Program &program, uint32_t functionIndex) {
  const QUIB_FB::QUIB_FB_Function &function = program.function(functionIndex);
  const std::string functionText = describeFunction(program, functionIndex, function);
  const uint32_t registerCount = functionRegisterCount(function);
  const std::size_t regionCount = Zulk::Program::regionCount(function);

  for (std::size_t r = 0; r < regionCount; ++r) {
    const QUIB_FB::QUIB_FB_Region &region = Zulk::Program::region(function, static_cast<uint32_t>(r));
    const std::size_t operationCount = Zulk::Program::operationCount(region);
    for (std::size_t p = 0; p < operationCount; ++p) {
      const auto &operation = *region.operations()->Get(static_cast<flatbuffers::uoffset_t>(p));
      Zulk::OperationRef ref;
      try {
        ref = Zulk::Program::operation(region, static_cast<uint32_t>(p));
      } catch (const ProgramFileError &error) {
        OperationChecker(functionText, r, p, QUIB_FB_Opcode::NONE).fail(error.message());
      }
      const OperationChecker check(functionText, r, p, ref.opcode);
      check.checkRegisters(operation.inputs(), "input", registerCount);
      check.checkRegisters(operation.outputs(), "output", registerCount);
      check.checkRegisters(operation.reservedRegisters(), "reserved", registerCount);

      auto checkTarget = [&](uint32_t destination) {
        if (destination > operationCount)
          check.fail("target " + std::to_string(destination) + " is beyond the end of the region (" +
                     std::to_string(operationCount) + " operations).");
      };
      auto checkRegion = [&](uint32_t target) {
        if (target >= regionCount)
          check.fail("region " + std::to_string(target) + " is out of range (the function has " +
                     std::to_string(regionCount) + " regions).");
      };

      switch (ref.opcode) {
      case QUIB_FB_Opcode::jump:
        checkTarget(ref.as<QUIB_FB::QUIB_FB_Jump>()->destination());
        break;
      case QUIB_FB_Opcode::branch:
        check.requireOne(operation.inputs(), "input");
        checkTarget(ref.as<QUIB_FB::QUIB_FB_Branch>()->destination());
        break;
      case QUIB_FB_Opcode::invokeregion:
        checkRegion(ref.as<QUIB_FB::QUIB_FB_InvokeRegion>()->region());
        break;
      case QUIB_FB_Opcode::asyncinvokeregion:
        // Refused by the interpreter when it is reached; its region is
        // still checked so that nothing reads outside the function.
        checkRegion(ref.as<QUIB_FB::QUIB_FB_AsyncInvokeRegion>()->region());
        break;
      case QUIB_FB_Opcode::move:
        check.requireOne(operation.inputs(), "input");
        check.requireOne(operation.outputs(), "output");
        break;
      case QUIB_FB_Opcode::loadimm:
        check.requireOne(operation.outputs(), "output");
        break;
      case QUIB_FB_Opcode::loadds: {
        check.requireOne(operation.outputs(), "output");
        const auto *payload = ref.as<QUIB_FB::QUIB_FB_LoadDS>();
        const int32_t segment = payload->segment();
        if (segment < 0 || static_cast<std::size_t>(segment) >= program.dataSegmentCount())
          check.fail("data segment " + std::to_string(segment) + " is out of range (the program has " +
                     std::to_string(program.dataSegmentCount()) + " data segments).");
        std::size_t segmentSize = 0;
        try {
          segmentSize = program.dataSegment(segment).count();
        } catch (const ProgramFileError &error) {
          check.fail(error.message());
        }
        if (payload->offset() > segmentSize)
          check.fail("offset " + std::to_string(payload->offset()) + " is beyond the end of data segment " +
                     std::to_string(segment) + " (" + std::to_string(segmentSize) + " bytes).");
        break;
      }
      case QUIB_FB_Opcode::call: {
        const uint32_t symbol = ref.as<QUIB_FB::QUIB_FB_Call>()->symbol();
        if (symbol >= program.symbolCount())
          check.fail("symbol " + std::to_string(symbol) + " is out of range (the program has " +
                     std::to_string(program.symbolCount()) + " symbols).");
        break;
      }
      case QUIB_FB_Opcode::getcontext:
      case QUIB_FB_Opcode::setcontext:
        check.requireOne(operation.inputs(), "input");
        check.requireOne(operation.outputs(), "output");
        break;
      default:
        // Program::operation() refuses every other code.
        check.fail("unknown opcode.");
      }
    }
  }
}

} // namespace TarselRuntime
