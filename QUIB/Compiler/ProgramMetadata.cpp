#include "QUIB/Compiler/ProgramMetadata.h"

#include "TarselCompiler/ProgramMetadataReading.h"

namespace QUIB::Compiler::Module {

ProgramMetadata readMetadata(std::span<const std::byte> bytes) {
  return TarselCompiler::C::readProgramMetadata<ProgramMetadata>(bytes, /*detailed=*/false);
}

ProgramMetadata readDetailedMetadata(std::span<const std::byte> bytes) {
  return TarselCompiler::C::readProgramMetadata<ProgramMetadata>(bytes, /*detailed=*/true);
}

} // namespace QUIB::Compiler::Module
