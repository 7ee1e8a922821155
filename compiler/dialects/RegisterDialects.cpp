//===- RegisterDialects.cpp - every dialect of the compiler ---------------===//

#include "compiler/dialects/RegisterDialects.h"

#include "compiler/dialects/aicode/AICodeDialect.h"
#include "compiler/dialects/exec/ExecRegistration.h"
#include "compiler/dialects/debuginfo/DebugInfoDialect.h"
#include "compiler/dialects/param/ParamDialect.h"
#include "compiler/dialects/tarsel/TarselRegistration.h"
#include "compiler/dialects/tarselx/TarselXDialect.h"
#include "compiler/dialects/udml/UdmlDialect.h"
#include "compiler/dialects/udml/UdmlPasses.h"
#include "compiler/dialects/zulk/ZulkRegistration.h"

#include "mlir/IR/DialectRegistry.h"

void mlir::tarsel::registerTarselDialects(DialectRegistry &registry) {
  registry.insert<param::ParamDialect, udml::UDMLDialect>();
  udml::registerUdmlExtensions(registry);
  registerTarselModelDialect(registry);
  QUIB::Compiler::TarselX::registerTarselXDialect(registry);
  QUIB::Compiler::Exec::registerExecDialect(registry);
  registry.insert<QUIB::DebugInfo::DebugInfoDialect>();
  zulk::registerZulkDialect(registry);
  registry.insert<AICode::AICodeDialect>();
}

void mlir::tarsel::registerTarselDialectPasses() { udml::registerUdmlPasses(); }
