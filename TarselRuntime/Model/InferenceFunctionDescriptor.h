#pragma once
// The caller's view of one inference function of a loaded program: its name,
// its attribute dictionary, the names of its inputs, states and outputs, the
// value descriptor each of them must match, and the intent of each result.
//
// Three kinds of named values exist: an input is a visible argument of the
// function; a state is a result whose intent is `inout` (the caller supplies
// a value that the function reads and updates in place); an output is any
// other result. Leading context and compute-stream arguments are filled in
// by the runtime and are not inputs.
//
// Everything is read from the program once, at construction; the value is
// then immutable and its copies share the cached lists. Queries never throw:
// an unknown name gives nothing, and the first of duplicate names wins.

#include "TarselRuntime/Kernel/InferenceValue.h"
#include "TarselRuntime/Program/ArgumentIntent.h"
#include "TarselRuntime/Program/AttributeProvider.h"
#include "TarselRuntime/Program/ZulkExecutable.h"
#include "TarselRuntime/Program/ZulkFunction.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TarselRuntime {

class InferenceFunctionDescriptor {
public:
  /// Describes the function whose value-inference entry is `inferValue`.
  /// Refuses with ProgramFileError::malformed a program whose "inputs" list
  /// is shorter than the hidden leading arguments, whose name lists do not
  /// give one name per argument or result, or whose result intents are not
  /// one valid intent per result. An input or result that is neither an
  /// array nor an image is logged and refused with TarselError
  /// (unsupported).
  InferenceFunctionDescriptor(Zulk::Executable executable, Zulk::Function inferValue);
  /// The same, with the executable's own value-inference function; refuses
  /// a record whose entry has no function in its program.
  explicit InferenceFunctionDescriptor(Zulk::Executable executable);

  const Zulk::Executable &executable() const { return cache_->executable; }
  const Zulk::Function &inferValue() const { return cache_->inferValue; }

  /// The symbol name of the value-inference function.
  const std::string &name() const { return cache_->name; }
  /// The attribute dictionary of the function's symbol.
  AttributeProvider attributes() const;

  const std::vector<std::string> &inputNames() const { return cache_->inputNames; }
  /// Results whose intent is `inout`, in result order.
  const std::vector<std::string> &stateNames() const { return cache_->stateNames; }
  /// All other results, in result order.
  const std::vector<std::string> &outputNames() const { return cache_->outputExcludingStateNames; }
  /// Every result, in result order.
  const std::vector<std::string> &fullOutputNames() const { return cache_->fullOutputNames; }
  /// One per visible argument, parallel to inputNames().
  const std::vector<InferenceValue::Descriptor> &inputTypes() const { return cache_->inputTypes; }
  /// One per result, in result order.
  const std::vector<InferenceValue::Descriptor> &fullOutputTypes() const {
    return cache_->fullOutputTypes;
  }

  int64_t inputCount() const { return static_cast<int64_t>(cache_->inputNames.size()); }
  /// Outputs only; states are not counted.
  int64_t outputCount() const {
    return static_cast<int64_t>(cache_->outputExcludingStateNames.size());
  }

  /// The descriptor of an input; null for any other name.
  const InferenceValue::Descriptor *inputDescriptor(std::string_view name) const;
  /// The descriptor of a state; null for any other name.
  const InferenceValue::Descriptor *stateDescriptor(std::string_view name) const;
  /// The descriptor of a result, output or state; null for any other name.
  const InferenceValue::Descriptor *outputDescriptor(std::string_view name) const;

  /// The intent recorded for result `position`; none for a position outside
  /// the results or when the function records no intents.
  std::optional<ArgumentIntent> outputIntent(int64_t position) const;
  /// The intent of the output `name` (states are not outputs), read at the
  /// name's position among all results; none for any other name.
  std::optional<ArgumentIntent> outputIntent(std::string_view name) const;

private:
  struct Cache {
    Zulk::Executable executable;
    Zulk::Function inferValue;
    std::string name;
    std::vector<std::string> inputNames;
    std::vector<std::string> stateNames;
    std::vector<std::string> outputExcludingStateNames;
    std::vector<std::string> fullOutputNames;
    std::vector<InferenceValue::Descriptor> inputTypes;
    std::vector<InferenceValue::Descriptor> fullOutputTypes;
    /// One per result; empty when the function records no intents.
    std::vector<ArgumentIntent> intents;
  };

  std::shared_ptr<const Cache> cache_;
};

} // namespace TarselRuntime
