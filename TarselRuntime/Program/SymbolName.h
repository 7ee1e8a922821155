#pragma once
// Symbol kinds and parsed symbol names.
//
// Every callable thing of a program (a program function or a kernel) is
// named by a symbol whose text carries, besides the bare name, the phase it
// implements. Program functions use an optional one-character prefix
// ('$' initializer, '!' prepare, '~' reshape, '#' type inference, none for
// the value-inference body); kernel symbols are "_M", a phase letter and the
// op name.
//
// Symbol texts come from program files, so a text that cannot be parsed is a
// malformed program: parsing throws ProgramFileError::malformed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TarselRuntime {

/// The phase a symbol implements. The order of the cases is fixed: it is the
/// case index that hashing and serialization rely on.
enum class SymbolType : std::uint8_t {
  initialize,
  workspaceInitialize,
  destroy,
  prepare,
  reshape,
  inferType,
  inferValue,
  encode,
  function,
};

inline constexpr std::size_t symbolTypeCount = 9;

/// The one-letter serialized form of each case, indexed by case.
inline constexpr std::array<std::string_view, symbolTypeCount> symbolTypeRawValues = {
    "I", "W", "D", "P", "R", "T", "V", "E", "F"};

/// The one-letter string of a symbol type.
constexpr std::string_view rawValue(SymbolType type) {
  return symbolTypeRawValues[static_cast<std::size_t>(type)];
}

/// The case whose letter equals `text` exactly; none for anything else (a
/// lower-case letter, the empty string, two letters).
constexpr std::optional<SymbolType> symbolTypeFromRawValue(std::string_view text) {
  for (std::size_t i = 0; i < symbolTypeCount; ++i)
    if (symbolTypeRawValues[i] == text)
      return static_cast<SymbolType>(i);
  return std::nullopt;
}

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or
/// code points beyond U+10FFFF).
bool isValidUTF8(std::string_view text);

/// Whether two names from a program denote the same name. Names are compared
/// byte for byte; this is exact for ASCII and for UTF-8 texts in the same
/// normalization form (the compiler writes names as it received them).
bool namesEqual(std::string_view lhs, std::string_view rhs);

/// The parsed text of a symbol.
class SymbolName {
public:
  /// Parses a program-function symbol: a leading '$', '!', '~' or '#' selects
  /// initialize, prepare, reshape or inferType and is stripped; any other
  /// text is an inferValue body named by the whole text. Also the fallback
  /// for every symbol that is not in kernel form.
  /// Throws ProgramFileError::malformed for an empty text or a name that is
  /// not valid UTF-8.
  explicit SymbolName(std::string_view bytes);

  /// Parses a kernel symbol: "_M", a phase letter, then the op name. Returns
  /// none when the text is not in kernel form (shorter than three bytes or
  /// not starting with "_M"). Throws ProgramFileError::malformed for an
  /// unknown phase letter or an op name that is not valid UTF-8.
  static std::optional<SymbolName> fromKernelSymbol(std::string_view bytes);

  /// The kernel form when the text has it, else the program-function form:
  /// how the name and phase of any symbol are read.
  static SymbolName parseAny(std::string_view bytes);

  /// The whole symbol text, prefix included. It views the caller's bytes
  /// (normally the mapped program), which must outlive this value.
  std::string_view bytes() const { return bytes_; }
  SymbolType symbolType() const { return symbolType_; }
  /// The name without its prefix.
  const std::string &name() const { return name_; }

private:
  SymbolName(std::string_view bytes, SymbolType type, std::string name)
      : bytes_(bytes), symbolType_(type), name_(std::move(name)) {}

  std::string_view bytes_;
  SymbolType symbolType_;
  std::string name_;
};

} // namespace TarselRuntime
