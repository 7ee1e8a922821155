#include "TarselRuntime/Program/Intermediate.h"

#include "TarselRuntime/Support/SpanUtils.h"
#include "TarselRuntime/Support/TarselError.h"

#include <llvm/ADT/Hashing.h>
#include <llvm/ADT/StringRef.h>

#include <algorithm>

namespace TarselRuntime::Intermediate {

std::string_view rawValue(Kind kind) noexcept {
  switch (kind) {
  case Kind::input: return "input";
  case Kind::output: return "output";
  case Kind::unknown: return "unknown";
  }
  return "unknown";
}

std::optional<Kind> kindFromRawValue(std::string_view text) noexcept {
  for (Kind kind : allKinds)
    if (rawValue(kind) == text)
      return kind;
  return std::nullopt;
}

std::size_t Identifier::hashValue() const noexcept {
  if (!name)
    return llvm::hash_combine(std::uint8_t(0), position);
  return llvm::hash_combine(std::uint8_t(1), llvm::StringRef(*name), position);
}

namespace {
std::size_t entryIndex(Kind kind) { return static_cast<std::size_t>(kind); }
} // namespace

Mask::Mask() {
  for (Kind kind : allKinds)
    entries_[entryIndex(kind)].emplace();
}

void Mask::setPositions(std::span<const std::uint32_t> positions, Kind kind) {
  // Checked first, so that a refused list leaves the mask as it was.
  std::uint32_t highest = 0;
  for (std::uint32_t position : positions) {
    if (position > maxSettablePosition)
      throw TarselError::invalidValue("Intermediate position " + std::to_string(position) +
                                      " is out of range: a mask holds positions up to " +
                                      std::to_string(maxSettablePosition) + ".");
    highest = std::max(highest, position);
  }
  std::optional<std::vector<std::uint32_t>> &entry = entries_[entryIndex(kind)];
  if (!entry || positions.empty())
    return;
  const std::size_t wordsNeeded = static_cast<std::size_t>(highest / 32) + 1;
  if (entry->size() < wordsNeeded)
    entry->resize(wordsNeeded, 0);
  for (std::uint32_t position : positions)
    (*entry)[position / 32] |= std::uint32_t(1) << (position % 32);
}

void Mask::setAll(Kind kind) { entries_[entryIndex(kind)].reset(); }

void Mask::clearAll(Kind kind) { entries_[entryIndex(kind)].emplace(); }

bool Mask::isPositionEnabled(std::uint32_t position, Kind kind) const noexcept {
  const std::optional<std::vector<std::uint32_t>> &entry = entries_[entryIndex(kind)];
  if (!entry)
    return true;
  return maskBit(*entry, position);
}

std::optional<std::span<const std::uint32_t>> Mask::words(Kind kind) const {
  const std::optional<std::vector<std::uint32_t>> &entry = entries_[entryIndex(kind)];
  if (!entry)
    return std::nullopt;
  return std::span<const std::uint32_t>(*entry);
}

bool Mask::isEmpty() const noexcept {
  return std::none_of(entries_.begin(), entries_.end(), [](const auto &entry) { return entry.has_value(); });
}

} // namespace TarselRuntime::Intermediate
