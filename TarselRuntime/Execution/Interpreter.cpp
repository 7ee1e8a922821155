#include "TarselRuntime/Execution/Interpreter.h"

#include "TarselRuntime/Arrays/NDArrayRawView.h"
#include "TarselRuntime/Execution/AsyncFunctionRun.h"
#include "TarselRuntime/Execution/Context.h"
#include "TarselRuntime/Execution/DebuggerState.h"
#include "TarselRuntime/Execution/KernelInvocation.h"
#include "TarselRuntime/Execution/OperandTask.h"
#include "TarselRuntime/Kernel/OperandList.h"
#include "TarselRuntime/Program/OperandType.h"
#include "TarselRuntime/Program/ProgramFileError.h"
#include "TarselRuntime/Program/ProgramValidation.h"
#include "TarselRuntime/Program/ZulkFunction.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace TarselRuntime {

using QUIB_FB::QUIB_FB_Opcode;
using QUIB_FB::QUIB_FB_Operation;

// --- FrameStack --------------------------------------------------------------

void FrameStack::clear() noexcept {
  frames_.fill(Frame{});
  top_ = -1;
}

void FrameStack::throwEmpty() { throw std::logic_error("The frame stack is empty."); }

void FrameStack::push(const Frame &frame) {
  if (isFull())
    throw ProgramFileError::malformed("Invalid program: regions nest deeper than " + std::to_string(capacity) +
                                      " frames.");
  frames_[static_cast<std::size_t>(++top_)] = frame;
}

void FrameStack::pop() {
  if (top_ < 0)
    throw std::logic_error("The frame stack is empty.");
  frames_[static_cast<std::size_t>(top_--)] = Frame{};
}

namespace Interpreter {

namespace {

/// Synchronous calls nested on this thread.
thread_local int synchronousCallDepth = 0;

class SynchronousCallLevel {
public:
  SynchronousCallLevel() {
    if (synchronousCallDepth >= maximumSynchronousCallDepth)
      throw ProgramFileError::malformed("Invalid program: synchronous function calls nest deeper than " +
                                        std::to_string(maximumSynchronousCallDepth) + " levels.");
    ++synchronousCallDepth;
  }
  ~SynchronousCallLevel() { --synchronousCallDepth; }
  SynchronousCallLevel(const SynchronousCallLevel &) = delete;
  SynchronousCallLevel &operator=(const SynchronousCallLevel &) = delete;
};

/// Refuses the operation at `frame`: "Invalid program: function F, region
/// R, operation P (opcode): detail".
[[noreturn]] void invalidOperation(const Frame &frame, QUIB_FB_Opcode opcode, const std::string &detail) {
  std::string text = "Invalid program: function " + std::to_string(frame.functionIndex) + ", region " +
                     std::to_string(frame.regionIndex) + ", operation " + std::to_string(frame.pc);
  if (opcode != QUIB_FB_Opcode::NONE && opcode <= QUIB_FB_Opcode::MAX)
    text += std::string(" (") + QUIB_FB::EnumNameQUIB_FB_Opcode(opcode) + ")";
  throw ProgramFileError::malformed(text + ": " + detail);
}

/// The register number at `position` of an operation's register list.
uint32_t registerAt(const flatbuffers::Vector<uint32_t> *list, uint32_t position, const Frame &frame,
                    QUIB_FB_Opcode opcode, const char *role) {
  if (list == nullptr || position >= list->size())
    invalidOperation(frame, opcode,
                     std::string("the operation has no ") + role + " register at position " +
                         std::to_string(position) + ".");
  return list->Get(position);
}

uint32_t listSize(const flatbuffers::Vector<uint32_t> *list) noexcept { return list == nullptr ? 0 : list->size(); }

/// A region target of jump and branch: at most the region's end.
uint32_t checkedTarget(uint32_t target, const Frame &frame, QUIB_FB_Opcode opcode) {
  if (target > frame.end)
    invalidOperation(frame, opcode,
                     "target " + std::to_string(target) + " is beyond the end of the region (" +
                         std::to_string(frame.end) + " operations).");
  return target;
}

bool branchConditionOf(const Register &condition) {
  if (!condition)
    return false;
  switch (condition->kind()) {
  case Operand::Kind::scalar:
    return condition->getIf<Operand::Kind::scalar>()->rawStorage != 0;
  case Operand::Kind::ndArray:
    return branchCondition(NDArrayRawView(condition->getIf<Operand::Kind::ndArray>()->unownedView()));
  default:
    return true;
  }
}

const std::shared_ptr<Context> &contextIn(const Register &reg, uint32_t number, const Frame &frame,
                                          QUIB_FB_Opcode opcode) {
  const std::shared_ptr<Context> *context = reg ? reg->getIf<Operand::Kind::context>() : nullptr;
  if (context == nullptr || !*context)
    invalidOperation(frame, opcode,
                     "register " + std::to_string(number) + " must hold a context, but it holds " +
                         detail::registerContentDescription(reg) + ".");
  return *context;
}

/// The location a kernel receives: the operation's own while the debugger
/// is active, unknown otherwise (computing it costs a lookup per call).
Location kernelCallLocation(uint32_t programIndex, const QUIB_FB_Operation &operation, const ExecutionInfo &info) {
  if (debuggerState() != DebuggerState::active)
    return Location::unknown();
  return info.operationLocation(programIndex, operation);
}

void synchronousCall(const QUIB_FB_Operation &operation, const Loader::FunctionReference &callee,
                     RegisterBank &registers, const std::shared_ptr<const CallTable> &callTable,
                     const ExecutionInfo &info) {
  const SynchronousCallLevel level;
  const Zulk::Program &program = info.program(callee.programIndex);
  RegisterBank calleeRegisters(functionRegisterCount(program.function(callee.functionIndex)));
  const auto *inputs = operation.inputs();
  const auto *outputs = operation.outputs();
  const uint32_t n = listSize(inputs);
  const uint32_t m = listSize(outputs);
  for (uint32_t i = 0; i < n; ++i)
    calleeRegisters[i] = registers[inputs->Get(i)];
  // Output registers are passed in with their current contents.
  for (uint32_t j = 0; j < m; ++j)
    calleeRegisters[int64_t{n} + j] = registers[outputs->Get(j)];

  FrameStack calleeFrames;
  try {
    runFunction(callee.programIndex, callee.functionIndex, calleeRegisters, callTable, info, calleeFrames);
  } catch (...) {
    throw failedRunError(std::current_exception(), calleeFrames, info);
  }
  for (uint32_t j = 0; j < m; ++j)
    registers[outputs->Get(j)] = calleeRegisters[int64_t{n} + j];
}

void asynchronousCall(const QUIB_FB_Operation &operation, const Frame &frame, uint32_t symbolIndex,
                      const Loader::FunctionReference &callee, RegisterBank &registers,
                      const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info) {
  const uint32_t taskRegister = registerAt(operation.outputs(), 0, frame, QUIB_FB_Opcode::call, "output");
  // Checked before the task starts, so that a refused call starts nothing.
  (void)registers[taskRegister];

  const Zulk::Program &program = info.program(callee.programIndex);
  RegisterBank calleeRegisters(functionRegisterCount(program.function(callee.functionIndex)));
  const auto *inputs = operation.inputs();
  const uint32_t n = listSize(inputs);
  for (uint32_t i = 0; i < n; ++i)
    calleeRegisters[i] = registers[inputs->Get(i)];
  // The callee's result count is what the calling program declares for the
  // symbol.
  const auto *intents = info.program(frame.programIndex).symbol(symbolIndex).outputIntents();
  const int64_t resultCount = intents == nullptr ? 0 : static_cast<int64_t>(intents->size());

  std::shared_ptr<OperandTask> task =
      OperandTask::start(runFunctionAsync(resultCount, info, std::move(calleeRegisters), callTable,
                                          callee.programIndex, callee.functionIndex, n));
  registers[taskRegister] = Operand(std::move(task));
}

void call(const QUIB_FB_Operation &operation, const QUIB_FB::QUIB_FB_Call &payload, Frame &frame,
          RegisterBank &registers, const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info,
          KernelCallContexts &kernelCalls) {
  const uint32_t symbolIndex = payload.symbol();
  const CallTable::Entry &entry = callTable->entryReference(frame.programIndex, symbolIndex);
  if (const Callable *callable = std::get_if<Callable>(&entry)) {
    invokeKernel(operation, frame.programIndex, symbolIndex, *callable, registers, *callTable, info,
                 kernelCallLocation(frame.programIndex, operation, info), kernelCalls);
  } else if (const auto *function = std::get_if<Loader::FunctionReference>(&entry)) {
    if (payload.isDispatch())
      asynchronousCall(operation, frame, symbolIndex, *function, registers, callTable, info);
    else
      synchronousCall(operation, *function, registers, callTable, info);
  } else {
    const auto name = Zulk::symbolNameIfValid(info.program(frame.programIndex).symbol(symbolIndex));
    invalidOperation(frame, QUIB_FB_Opcode::call,
                     "symbol " + std::to_string(symbolIndex) +
                         (name ? " (" + std::string(*name) + ")" : std::string()) + " is unresolved.");
  }
  ++frame.pc;
}

} // namespace

Frame startFrame(const Zulk::Program &program, uint32_t programIndex, uint32_t functionIndex,
                 uint32_t regionIndex) {
  const QUIB_FB::QUIB_FB_Function &function = program.function(functionIndex);
  const QUIB_FB::QUIB_FB_Region &region = Zulk::Program::region(function, regionIndex);
  return Frame{programIndex, functionIndex, regionIndex, 0,
               static_cast<uint32_t>(Zulk::Program::operationCount(region))};
}

const QUIB_FB_Operation &operationAt(const ExecutionInfo &info, const Frame &frame) {
  const QUIB_FB::QUIB_FB_Function &function = info.program(frame.programIndex).function(frame.functionIndex);
  const QUIB_FB::QUIB_FB_Region &region = Zulk::Program::region(function, frame.regionIndex);
  const auto *operations = region.operations();
  if (operations == nullptr || frame.pc >= operations->size())
    throw ProgramFileError::malformed("Invalid program: operation " + std::to_string(frame.pc) +
                                      " is outside its region.");
  return *operations->Get(frame.pc);
}

void step(const QUIB_FB_Operation &operation, FrameStack &frames, RegisterBank &registers,
          const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info) {
  KernelCallContexts kernelCalls;
  step(operation, frames, registers, callTable, info, kernelCalls);
}

void step(const QUIB_FB_Operation &operation, FrameStack &frames, RegisterBank &registers,
          const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info,
          KernelCallContexts &kernelCalls) {
  Frame &frame = frames.top();
  const QUIB_FB_Opcode opcode = operation.op_type();
  const void *payload = operation.op();
  if (opcode == QUIB_FB_Opcode::NONE || opcode > QUIB_FB_Opcode::MAX)
    invalidOperation(frame, opcode, "unknown opcode " + std::to_string(static_cast<unsigned>(opcode)) + ".");
  // `move` is the one opcode whose payload is not read.
  if (payload == nullptr && opcode != QUIB_FB_Opcode::move)
    invalidOperation(frame, opcode, "the operation has no payload.");

  switch (opcode) {
  case QUIB_FB_Opcode::jump:
    frame.pc = checkedTarget(static_cast<const QUIB_FB::QUIB_FB_Jump *>(payload)->destination(), frame, opcode);
    return;

  case QUIB_FB_Opcode::branch: {
    const uint32_t target =
        checkedTarget(static_cast<const QUIB_FB::QUIB_FB_Branch *>(payload)->destination(), frame, opcode);
    const uint32_t condition = registerAt(operation.inputs(), 0, frame, opcode, "input");
    if (branchConditionOf(registers[condition]))
      ++frame.pc;
    else
      frame.pc = target;
    return;
  }

  case QUIB_FB_Opcode::invokeregion: {
    const uint32_t region = static_cast<const QUIB_FB::QUIB_FB_InvokeRegion *>(payload)->region();
    const Frame pushed = startFrame(info.program(frame.programIndex), frame.programIndex, frame.functionIndex, region);
    // Checked before the current frame advances, so that a refusal leaves
    // it on the invokeregion.
    if (frames.isFull())
      invalidOperation(frame, opcode,
                       "regions nest deeper than " + std::to_string(FrameStack::capacity) + " frames.");
    ++frame.pc;
    frames.push(pushed);
    return;
  }

  case QUIB_FB_Opcode::move: {
    const uint32_t source = registerAt(operation.inputs(), 0, frame, opcode, "input");
    const uint32_t destination = registerAt(operation.outputs(), 0, frame, opcode, "output");
    if (source != destination)
      registers[destination] = registers[source];
    ++frame.pc;
    return;
  }

  case QUIB_FB_Opcode::loadimm: {
    const uint32_t destination = registerAt(operation.outputs(), 0, frame, opcode, "output");
    Scalar value(ScalarType::uint64, std::nullopt);
    value.rawStorage = static_cast<const QUIB_FB::QUIB_FB_LoadImm *>(payload)->value();
    registers[destination] = Operand(value);
    ++frame.pc;
    return;
  }

  case QUIB_FB_Opcode::loadds: {
    const auto *load = static_cast<const QUIB_FB::QUIB_FB_LoadDS *>(payload);
    const uint32_t destination = registerAt(operation.outputs(), 0, frame, opcode, "output");
    const SharedBytes segment = info.program(frame.programIndex).dataSegment(load->segment());
    if (load->offset() > static_cast<uint64_t>(segment.count()))
      invalidOperation(frame, opcode,
                       "offset " + std::to_string(load->offset()) + " is beyond the end of data segment " +
                           std::to_string(load->segment()) + " (" + std::to_string(segment.count()) + " bytes).");
    registers[destination] = Operand(segment.slice(static_cast<int64_t>(load->offset())));
    ++frame.pc;
    return;
  }

  case QUIB_FB_Opcode::call:
    call(operation, *static_cast<const QUIB_FB::QUIB_FB_Call *>(payload), frame, registers, callTable, info,
         kernelCalls);
    return;

  case QUIB_FB_Opcode::asyncinvokeregion:
    invalidOperation(frame, opcode, "asyncinvokeregion is no longer supported.");

  case QUIB_FB_Opcode::getcontext: {
    const uint32_t slot = static_cast<const QUIB_FB::QUIB_FB_GetContext *>(payload)->slot();
    const uint32_t source = registerAt(operation.inputs(), 0, frame, opcode, "input");
    const uint32_t destination = registerAt(operation.outputs(), 0, frame, opcode, "output");
    Register value = contextIn(registers[source], source, frame, opcode)->slot(slot);
    registers[destination] = std::move(value);
    ++frame.pc;
    return;
  }

  case QUIB_FB_Opcode::setcontext: {
    const uint32_t slot = static_cast<const QUIB_FB::QUIB_FB_SetContext *>(payload)->slot();
    const uint32_t source = registerAt(operation.inputs(), 0, frame, opcode, "input");
    const uint32_t target = registerAt(operation.outputs(), 0, frame, opcode, "output");
    // The context is shared by every register (and every asynchronous run)
    // that holds it; its slots are written under its own lock.
    const std::shared_ptr<Context> context = contextIn(registers[target], target, frame, opcode);
    context->setSlot(slot, registers[source]);
    registers[target] = Operand(context);
    ++frame.pc;
    return;
  }

  default:
    invalidOperation(frame, opcode, "unknown opcode " + std::to_string(static_cast<unsigned>(opcode)) + ".");
  }
}

void runFunction(uint32_t programIndex, uint32_t functionIndex, RegisterBank &registers,
                 const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info, FrameStack &frames) {
  if (!callTable)
    throw std::invalid_argument("A function run needs a call table.");
  frames.clear();
  const Zulk::Program &program = info.program(programIndex);
  frames.push(startFrame(program, programIndex, functionIndex, 0));
  // Every frame of this run lies in the same function; only the region
  // changes, so the function's region list is looked up once, and a
  // region's operation list again only when the top frame changes.
  const auto *regions = program.function(functionIndex).regions();
  const flatbuffers::Vector<flatbuffers::Offset<QUIB_FB_Operation>> *operations = nullptr;
  int32_t operationsFrame = -1;
  uint32_t operationsRegion = 0;
  KernelCallContexts kernelCalls;
  while (true) {
    Frame &top = frames.top();
    if (top.pc == top.end) {
      frames.pop();
      if (frames.isEmpty())
        return;
      continue;
    }
    // Frames are only made by startFrame, which checked the region, and pc
    // stays below end here.
    if (frames.topIndex() != operationsFrame || top.regionIndex != operationsRegion) {
      operations = regions->Get(top.regionIndex)->operations();
      operationsFrame = frames.topIndex();
      operationsRegion = top.regionIndex;
    }
    step(*operations->Get(top.pc), frames, registers, callTable, info, kernelCalls);
  }
}

InferenceError failedRunError(std::exception_ptr error, const FrameStack &frames, const ExecutionInfo &info) {
  Location location = Location::unknown();
  if (!frames.isEmpty()) {
    const Frame &top = frames.top();
    try {
      location = info.operationLocation(top.programIndex, operationAt(info, top));
    } catch (const std::exception &) {
      // A frame that designates no operation has no location to report.
    }
  }
  return InferenceError(std::move(location), std::move(error));
}

void runFunctionReportingLocation(uint32_t programIndex, uint32_t functionIndex, RegisterBank &registers,
                                  const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info) {
  FrameStack frames;
  try {
    runFunction(programIndex, functionIndex, registers, callTable, info, frames);
  } catch (...) {
    throw failedRunError(std::current_exception(), frames, info);
  }
}

} // namespace Interpreter

} // namespace TarselRuntime
