#include "TarselRuntime/Program/OperationLocation.h"

#include "TarselRuntime/Program/AttributeProvider.h"
#include "TarselRuntime/Program/ProgramFileError.h"

#include <llvm/Support/JSON.h>

#include <memory>

namespace TarselRuntime {

namespace {

[[noreturn]] void refuseIndex(const char *what, uint64_t index, std::size_t count) {
  throw ProgramFileError::malformed("Corrupted program file: " + std::string(what) + " index " +
                                    std::to_string(index) + " is out of range (" + std::to_string(count) +
                                    " entries).");
}

template <class Vector> std::size_t sizeOf(const Vector *vector) { return vector ? vector->size() : 0; }

/// The file location of one source position: the name of the source file it
/// refers to (empty when absent or not UTF-8), its line and its column.
Location sourcePositionLocation(const QUIB_FB::QUIB_FB_Program &root, uint32_t position) {
  const auto *positions = root.sourcePositions();
  if (position >= sizeOf(positions))
    refuseIndex("source position", position, sizeOf(positions));
  const QUIB_FB::QUIB_FB_SourcePosition *sourcePosition = positions->Get(position);
  const auto *files = root.sourceFiles();
  if (sourcePosition->file() >= sizeOf(files))
    refuseIndex("source file", sourcePosition->file(), sizeOf(files));
  const flatbuffers::String *name = files->Get(sourcePosition->file())->name();
  std::string fileName;
  if (name && llvm::json::isUTF8(llvm::StringRef(name->data(), name->size())))
    fileName = name->str();
  return Location::file(FileLocation{std::move(fileName), static_cast<int64_t>(sourcePosition->line()),
                                     static_cast<int64_t>(sourcePosition->column()), std::nullopt,
                                     std::nullopt});
}

Location storedLocation(const Zulk::Program &program, const QUIB_FB::QUIB_FB_Operation &operation) {
  if (program.symbolTable().attributes()) {
    std::optional<AttributeProvider> dictionary =
        AttributeProvider::atAttribute(program, operation.location());
    return dictionary ? dictionary->location() : Location::unknown();
  }
  const auto *positions = operation.reservedRegisters();
  if (!positions)
    return Location::unknown();
  FusedLocation fused;
  fused.subLocations.reserve(positions->size());
  for (uint32_t position = 0; position < positions->size(); ++position)
    fused.subLocations.push_back(sourcePositionLocation(program.root(), position));
  return Location::fused(std::move(fused));
}

} // namespace

const QUIB_FB::QUIB_FB_Operation &programOperation(const Zulk::Program &program, uint32_t functionIndex,
                                                   uint32_t regionIndex, uint32_t operationPosition) {
  const QUIB_FB::QUIB_FB_Function &function = program.function(functionIndex);
  const auto *regions = function.regions();
  if (regionIndex >= sizeOf(regions))
    refuseIndex("region", regionIndex, sizeOf(regions));
  const auto *operations = regions->Get(regionIndex)->operations();
  if (operationPosition >= sizeOf(operations))
    refuseIndex("operation", operationPosition, sizeOf(operations));
  return *operations->Get(operationPosition);
}

Location programLocation(const Zulk::Program &program, const QUIB_FB::QUIB_FB_Operation &operation) {
  // This runs while an operation's error is being reported: a malformed
  // location must not replace that error.
  try {
    return storedLocation(program, operation);
  } catch (const ProgramFileError &) {
    return Location::unknown();
  }
}

std::vector<Location> decodeAllLocations(const Zulk::Program &program) {
  std::vector<Location> locations;
  for (uint32_t functionIndex = 0; functionIndex < program.functionCount(); ++functionIndex) {
    const auto *regions = program.function(functionIndex).regions();
    for (uint32_t regionIndex = 0; regionIndex < sizeOf(regions); ++regionIndex) {
      const auto *operations = regions->Get(regionIndex)->operations();
      for (uint32_t position = 0; position < sizeOf(operations); ++position)
        locations.push_back(programLocation(program, *operations->Get(position)));
    }
  }
  return locations;
}

} // namespace TarselRuntime
