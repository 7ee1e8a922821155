#include "TarselRuntime/Program/SymbolName.h"

#include "TarselRuntime/Program/ProgramFileError.h"

#include <llvm/Support/ConvertUTF.h>

namespace TarselRuntime {

namespace {

const llvm::UTF8 *utf8Begin(std::string_view text) {
  return reinterpret_cast<const llvm::UTF8 *>(text.data());
}

/// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD, so that
/// error messages built from file bytes are always valid text.
std::string displayText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const llvm::UTF8 *at = utf8Begin(text) + i;
    unsigned length = llvm::getNumBytesForUTF8(*at);
    if (length >= 1 && length <= text.size() - i &&
        llvm::isLegalUTF8Sequence(at, at + length)) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return out;
}

/// The byte taken as the Unicode code point of the same value, as UTF-8.
std::string byteAsCharacter(unsigned char byte) {
  if (byte < 0x80)
    return std::string(1, static_cast<char>(byte));
  return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

std::string requireUTF8Name(std::string_view symbol, std::string_view name) {
  if (!isValidUTF8(name))
    throw ProgramFileError::malformed("Symbol name is not valid UTF-8: '" + displayText(symbol) +
                                      "'");
  return std::string(name);
}

} // namespace

bool isValidUTF8(std::string_view text) {
  const llvm::UTF8 *start = utf8Begin(text);
  return llvm::isLegalUTF8String(&start, start + text.size());
}

bool namesEqual(std::string_view lhs, std::string_view rhs) { return lhs == rhs; }

SymbolName::SymbolName(std::string_view bytes) : bytes_(bytes) {
  if (bytes.empty())
    throw ProgramFileError::malformed(
        "could not construct a SymbolName from an empty string! Is the ZULK file corrupted?");
  std::size_t prefixLength = 1;
  switch (bytes.front()) {
  case '$': symbolType_ = SymbolType::initialize; break;
  case '!': symbolType_ = SymbolType::prepare; break;
  case '~': symbolType_ = SymbolType::reshape; break;
  case '#': symbolType_ = SymbolType::inferType; break;
  default:
    symbolType_ = SymbolType::inferValue;
    prefixLength = 0;
    break;
  }
  name_ = requireUTF8Name(bytes, bytes.substr(prefixLength));
}

std::optional<SymbolName> SymbolName::fromKernelSymbol(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != '_' || bytes[1] != 'M')
    return std::nullopt;
  std::string letter = byteAsCharacter(static_cast<unsigned char>(bytes[2]));
  std::optional<SymbolType> type = symbolTypeFromRawValue(letter);
  if (!type)
    throw ProgramFileError::malformed("Unsupported function type '" + letter + "' (in '" +
                                      displayText(bytes) + "')");
  return SymbolName(bytes, *type, requireUTF8Name(bytes, bytes.substr(3)));
}

SymbolName SymbolName::parseAny(std::string_view bytes) {
  if (std::optional<SymbolName> kernel = fromKernelSymbol(bytes))
    return std::move(*kernel);
  return SymbolName(bytes);
}

} // namespace TarselRuntime
