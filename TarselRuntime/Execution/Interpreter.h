#pragma once
// The register interpreter: runs the functions of the loaded programs one
// operation at a time.
//
// A function is a list of regions, a region a list of operations. A run
// keeps a fixed stack of at most eight frames (positions inside regions)
// and a register bank, the function's registers. `step` executes the
// operation at the top frame and then advances that frame, moves its
// position (jump, branch) or pushes a frame (invokeregion); it never loops.
// `runFunction` is the loop that drives it until the stack is empty again.
//
// Operations are read in place from the mapped program file; kernels get
// their register-number lists as views over the file. Every index read
// from the file is checked before use (the call-table build validates
// reachable functions up front, so a run normally never meets a bad one),
// and an invalid program is refused with ProgramFileError::malformed.
//
// When `step` throws, the top frame is left unchanged: its pc designates
// the failing operation, so the owner of the loop can report its location.

#include "TarselRuntime/Execution/CallTable.h"
#include "TarselRuntime/Execution/ExecutionInfo.h"
#include "TarselRuntime/Kernel/Operand.h"
#include "TarselRuntime/Program/InferenceError.h"
#include "TarselRuntime/Support/RigidArray.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>

namespace TarselRuntime {

class KernelCallContexts;

/// A position inside a region of a function of a loaded program. The frame
/// is finished when `pc` equals `end`, the region's operation count.
struct Frame {
  uint32_t programIndex = 0;
  uint32_t functionIndex = 0;
  uint32_t regionIndex = 0;
  uint32_t pc = 0;
  uint32_t end = 0;

  bool isFinished() const noexcept { return pc == end; }
  friend bool operator==(const Frame &, const Frame &) = default;
};

/// Room for exactly eight frames, held inline.
class FrameStack {
public:
  static constexpr int32_t capacity = 8;

  /// Zeroes every frame and empties the stack.
  void clear() noexcept;
  bool isEmpty() const noexcept { return top_ < 0; }
  bool isFull() const noexcept { return top_ == capacity - 1; }
  /// Index of the top frame, -1 when the stack is empty.
  int32_t topIndex() const noexcept { return top_; }

  /// The top frame. An empty stack throws std::logic_error.
  Frame &top() {
    if (top_ < 0)
      throwEmpty();
    return frames_[static_cast<std::size_t>(top_)];
  }
  const Frame &top() const {
    if (top_ < 0)
      throwEmpty();
    return frames_[static_cast<std::size_t>(top_)];
  }
  /// Pushes a frame; a ninth one is an invalid program
  /// (ProgramFileError::malformed) and leaves the stack unchanged.
  void push(const Frame &frame);
  /// Removes the top frame. An empty stack throws std::logic_error.
  void pop();

  /// Frame `index` (0 is the bottom); no check.
  const Frame &operator[](int32_t index) const noexcept { return frames_[static_cast<std::size_t>(index)]; }

private:
  [[noreturn]] static void throwEmpty();

  std::array<Frame, capacity> frames_{};
  int32_t top_ = -1;
};

/// The registers of one running function; the count is fixed when it is
/// made and every register starts empty.
struct RegisterBank {
  RigidArray<Register> registers;

  RegisterBank() = default;
  explicit RegisterBank(int64_t count) : registers(RigidArray<Register>::repeating(std::nullopt, count)) {}

  int64_t count() const noexcept { return registers.count(); }
  /// Register `index`; out of range throws TarselError (invalidValue).
  Register &operator[](int64_t index) { return registers[index]; }
  const Register &operator[](int64_t index) const { return registers[index]; }
  std::span<Register> span() noexcept { return registers.mutableSpan(); }
};

/// How deep synchronous function calls may nest on one thread. Each level
/// holds a run of its own on the machine stack, so a program that calls
/// itself without end is refused here instead of exhausting the stack.
inline constexpr int maximumSynchronousCallDepth = 256;

namespace Interpreter {

/// The frame at the start of region `regionIndex` of function
/// `functionIndex` of the program: pc 0, end the region's operation count.
/// Function and region indexes out of range are an invalid program.
Frame startFrame(const Zulk::Program &program, uint32_t programIndex, uint32_t functionIndex,
                 uint32_t regionIndex);

/// The operation a frame designates (its pc must be below its end).
const QUIB_FB::QUIB_FB_Operation &operationAt(const ExecutionInfo &info, const Frame &frame);

/// Executes `operation`, the operation at the top frame's pc, on the
/// registers. Throws what the operation throws and leaves the top frame as
/// it was; otherwise the frame has been advanced or repositioned, or a frame
/// has been pushed.
void step(const QUIB_FB::QUIB_FB_Operation &operation, FrameStack &frames, RegisterBank &registers,
          const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info);
/// The same, reusing the kernel-call contexts of the running function
/// (KernelInvocation.h), as the run loops do.
void step(const QUIB_FB::QUIB_FB_Operation &operation, FrameStack &frames, RegisterBank &registers,
          const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info,
          KernelCallContexts &kernelCalls);

/// Runs function `functionIndex` of program `programIndex` from region 0 to
/// the end on `registers`, with `frames` cleared first. An error stops the
/// run and leaves `frames` as it was when the failing step threw, so its top
/// frame designates the failing operation.
void runFunction(uint32_t programIndex, uint32_t functionIndex, RegisterBank &registers,
                 const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info, FrameStack &frames);

/// The error a run that stopped with `error` reports: InferenceError with the
/// location of the operation at the top frame (unknown when the stack is
/// empty, i.e. the run failed before its first operation).
InferenceError failedRunError(std::exception_ptr error, const FrameStack &frames, const ExecutionInfo &info);

/// runFunction on a fresh frame stack; an error is thrown as failedRunError.
void runFunctionReportingLocation(uint32_t programIndex, uint32_t functionIndex, RegisterBank &registers,
                                  const std::shared_ptr<const CallTable> &callTable, const ExecutionInfo &info);

} // namespace Interpreter

} // namespace TarselRuntime
