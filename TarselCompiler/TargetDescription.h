#pragma once
// What a compilation is built for: the compilation type and the target
// triple and system on chip.

#include <optional>
#include <string>
#include <string_view>

namespace TarselCompiler::Compiler {

enum class CompilationType : uint8_t { full, partial, finalized };

/// "full", "partial", "finalized".
std::string_view rawValue(CompilationType type) noexcept;
/// The case whose raw text equals `text` exactly.
std::optional<CompilationType> compilationTypeFromRawValue(std::string_view text) noexcept;

class TargetDescription {
public:
  TargetDescription(std::string targetTriple, std::string targetSOC)
      : targetTriple(std::move(targetTriple)), targetSOC(std::move(targetSOC)) {}

  std::string targetTriple;
  std::string targetSOC;
  std::string targetDelegateOptions;
  CompilationType compilation = CompilationType::full;

  /// The written identifier, else targetSOC (computed on every read).
  const std::string &targetIdentifier() const noexcept { return targetIdentifier_ ? *targetIdentifier_ : targetSOC; }
  void setTargetIdentifier(std::string identifier) { targetIdentifier_ = std::move(identifier); }
  /// Another name for targetIdentifier.
  const std::string &specialization() const noexcept { return targetIdentifier(); }
  void setSpecialization(std::string identifier) { setTargetIdentifier(std::move(identifier)); }

private:
  std::optional<std::string> targetIdentifier_;
};

} // namespace TarselCompiler::Compiler
