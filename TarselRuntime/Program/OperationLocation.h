#pragma once
// The source location of a program operation, for the error of a failing
// operation: first from the debug-info readers of the executable, else from
// the program file itself (its location dictionaries, or its source
// positions when it has no attribute values).

#include "TarselRuntime/Program/Location.h"
#include "TarselRuntime/Program/ZulkProgram.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

namespace TarselRuntime {

/// The operation at position `operationPosition` of region `regionIndex` of
/// function `functionIndex`. Refuses any index out of range with
/// ProgramFileError::malformed.
const QUIB_FB::QUIB_FB_Operation &programOperation(const Zulk::Program &program, uint32_t functionIndex,
                                                   uint32_t regionIndex, uint32_t operationPosition);

/// The operation's location as the program file stores it. Never fails:
/// when the symbol table has attribute values, the attribute at the
/// operation's location index read as a location dictionary (`unknown` when
/// it is not a dictionary); otherwise, for an operation with a register
/// reservation vector of length n, a fused location of the program's source
/// positions 0..n-1, else `unknown`. A malformed program gives `unknown`.
Location programLocation(const Zulk::Program &program, const QUIB_FB::QUIB_FB_Operation &operation);

/// The location of the operation from the first reader, in order, that
/// knows its debug-info identifier and can build its location; nothing when
/// none can. Errors of the readers are dropped.
///
/// A reader (or a pointer or shared pointer to one) provides
/// `findTableEntry(uint32_t)` returning an optional entry index,
/// `cachedEntry(index)` returning the entry or nothing (a pointer or an
/// optional), and `location(entry)` returning a Location or throwing.
template <class Readers>
std::optional<Location> debugInfoLocation(const Readers &readers,
                                          const QUIB_FB::QUIB_FB_Operation &operation);

/// debugInfoLocation, else programLocation.
template <class Readers>
Location operationLocation(const Readers &readers, const Zulk::Program &program,
                           const QUIB_FB::QUIB_FB_Operation &operation) {
  if (std::optional<Location> location = debugInfoLocation(readers, operation))
    return std::move(*location);
  return programLocation(program, operation);
}

/// programLocation of every operation of every function, in function,
/// region and operation order. Reads every location the program stores, so
/// tests can run it over arbitrary files.
std::vector<Location> decodeAllLocations(const Zulk::Program &program);

namespace detail {
template <class T> const auto &dereferencedReader(const T &reader) {
  if constexpr (requires { *reader; })
    return *reader;
  else
    return reader;
}
} // namespace detail

template <class Readers>
std::optional<Location> debugInfoLocation(const Readers &readers,
                                          const QUIB_FB::QUIB_FB_Operation &operation) {
  // The identifier is stored signed (-1 for none); readers key it unsigned.
  const auto identifier = static_cast<uint32_t>(operation.opId());
  for (const auto &element : readers) {
    try {
      const auto &reader = detail::dereferencedReader(element);
      auto index = reader.findTableEntry(identifier);
      if (!index)
        continue;
      auto entry = reader.cachedEntry(*index);
      if (!entry)
        continue;
      return Location(reader.location(*entry));
    } catch (const std::exception &) {
      // A reader that cannot build the location is skipped.
    }
  }
  return std::nullopt;
}

} // namespace TarselRuntime
