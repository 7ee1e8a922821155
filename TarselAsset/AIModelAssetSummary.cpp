#include "TarselAsset/AIModelAssetSummary.h"

#include "TarselCompiler/ModuleIO.h"

#include <llvm/ADT/SmallVector.h>
#include <llvm/ADT/StringRef.h>

#include <algorithm>

namespace TarselAsset {

namespace {

std::optional<int64_t> parsePiece(llvm::StringRef piece) {
  llvm::StringRef digits = piece;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
    digits = digits.drop_front();
  if (digits.empty() || digits.find_first_not_of("0123456789") != llvm::StringRef::npos)
    return std::nullopt;
  if (piece.front() == '+')
    piece = piece.drop_front();
  int64_t value = 0;
  if (piece.getAsInteger(10, value))
    return std::nullopt;
  return value;
}

std::vector<ValueDescriptor> valueDescriptors(const std::vector<TarselCompiler::ProgramMetadata::Feature> &features) {
  std::vector<ValueDescriptor> values;
  values.reserve(features.size());
  for (const auto &feature : features)
    values.push_back(ValueDescriptor{feature.name, feature.typeDescription, ""});
  return values;
}

std::vector<ValueDescriptor> &valuesOf(FunctionDescriptor &function, ValueKind kind) {
  switch (kind) {
  case ValueKind::inputs: return function.inputs;
  case ValueKind::states: return function.states;
  case ValueKind::outputs: break;
  }
  return function.outputs;
}

template <class Functions> auto firstFunction(Functions &functions, std::string_view name) {
  return std::find_if(functions.begin(), functions.end(), [&](const FunctionDescriptor &f) { return f.name == name; });
}

} // namespace

std::optional<CompatibilityVersion> CompatibilityVersion::fromText(std::string_view text) {
  llvm::SmallVector<llvm::StringRef, 3> pieces;
  llvm::StringRef(text.data(), text.size()).split(pieces, '.', /*MaxSplit=*/-1, /*KeepEmpty=*/false);
  if (pieces.empty() || pieces.size() > 2)
    return std::nullopt;
  std::optional<int64_t> major = parsePiece(pieces[0]);
  std::optional<int64_t> minor = pieces.size() == 2 ? parsePiece(pieces[1]) : std::optional<int64_t>(0);
  if (!major || !minor)
    return std::nullopt;
  return CompatibilityVersion(*major, *minor);
}

std::string CompatibilityVersion::description() const { return std::to_string(major) + "." + std::to_string(minor); }

std::optional<ValueKind> valueKindFromWord(std::string_view word) {
  for (ValueKind kind : {ValueKind::inputs, ValueKind::states, ValueKind::outputs})
    if (valueKindWord(kind) == word)
      return kind;
  return std::nullopt;
}

std::string_view valueKindWord(ValueKind kind) {
  switch (kind) {
  case ValueKind::inputs: return "inputs";
  case ValueKind::states: return "states";
  case ValueKind::outputs: break;
  }
  return "outputs";
}

Summary makeSummary(std::span<const std::byte> programBytes, bool includingStatistics) {
  using TarselCompiler::Compiler::Module;
  TarselCompiler::ProgramMetadata metadata =
      includingStatistics ? Module::readDetailedMetadata(programBytes) : Module::readMetadata(programBytes);
  Summary summary;
  if (metadata.compatibilityVersion() == TarselCompiler::ProgramMetadata::CompatibilityVersion::v27)
    summary.compatibilityVersion = CompatibilityVersion::v27;
  for (const auto &graph : metadata.graphDescriptions)
    summary.functions.push_back(FunctionDescriptor{graph.name, valueDescriptors(graph.inputs),
                                                   valueDescriptors(graph.states), valueDescriptors(graph.outputs)});
  for (const auto &[name, count] : metadata.storageTypes)
    summary.storageTypes.push_back(Summary::StorageType{name, count});
  summary.computeTypes = metadata.computeTypes;
  for (const auto &[name, count] : metadata.operationDistribution)
    summary.operationDistribution.push_back(Summary::OperationCount{name, count});
  return summary;
}

void applyDescriptionOverride(Summary &summary, ValueKind kind, std::string_view functionName,
                              std::string_view valueName, std::string description) {
  auto function = firstFunction(summary.functions, functionName);
  if (function == summary.functions.end())
    return;
  std::vector<ValueDescriptor> &values = valuesOf(*function, kind);
  auto value = std::find_if(values.begin(), values.end(), [&](const ValueDescriptor &v) { return v.name == valueName; });
  if (value != values.end())
    value->description = std::move(description);
}

void applyDescriptionOverrides(Summary &summary, const FunctionDescriptionOverrides &overrides) {
  for (const auto &[functionName, kinds] : overrides)
    for (const auto &[word, values] : kinds)
      if (std::optional<ValueKind> kind = valueKindFromWord(word))
        for (const auto &[valueName, text] : values)
          applyDescriptionOverride(summary, *kind, functionName, valueName, text);
}

bool containsValue(const std::vector<FunctionDescriptor> &functions, std::string_view valueName,
                   std::string_view functionName) {
  auto function = firstFunction(functions, functionName);
  if (function == functions.end())
    return false;
  auto named = [&](const ValueDescriptor &v) { return v.name == valueName; };
  return std::any_of(function->inputs.begin(), function->inputs.end(), named) ||
         std::any_of(function->states.begin(), function->states.end(), named) ||
         std::any_of(function->outputs.begin(), function->outputs.end(), named);
}

} // namespace TarselAsset
