#pragma once
// The error of an operation that consumed a function state and failed: it
// carries the state back to the caller, who restores it (and returns it to
// its pool) before reporting the underlying error.

#include "TarselRuntime/Model/InferenceFunctionState.h"

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace TarselRuntime {

class StateReturningError : public std::exception {
public:
  StateReturningError(InferenceFunctionState state, std::exception_ptr error)
      : state_(std::make_shared<std::optional<InferenceFunctionState>>(std::move(state))),
        error_(std::move(error)) {}

  /// Takes the state out; none when it was taken already.
  std::optional<InferenceFunctionState> takeState() const {
    std::optional<InferenceFunctionState> state = std::move(*state_);
    state_->reset();
    return state;
  }
  const std::exception_ptr &error() const noexcept { return error_; }

  const char *what() const noexcept override;

private:
  // Shared so that the exception object can be copied while the state
  // itself is only moved.
  std::shared_ptr<std::optional<InferenceFunctionState>> state_;
  std::exception_ptr error_;
};

} // namespace TarselRuntime
