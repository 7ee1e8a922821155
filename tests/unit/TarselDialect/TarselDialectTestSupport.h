// Shared setup of the model-dialect tests: a context with the dialect loaded
// and a collector of the diagnostics it reports.

#ifndef TARSEL_TESTS_UNIT_TARSELDIALECT_TARSELDIALECTTESTSUPPORT_H
#define TARSEL_TESTS_UNIT_TARSELDIALECT_TARSELDIALECTTESTSUPPORT_H

#include "compiler/dialects/tarsel/TarselDialectBase.h"
#include "compiler/dialects/tarsel/TarselRegistration.h"

#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TarselModelDialectTests {

inline mlir::DialectRegistry makeModelRegistry() {
  mlir::DialectRegistry registry;
  mlir::tarsel::registerTarselModelDialect(registry);
  return registry;
}

class ModelDialectTest : public ::testing::Test {
protected:
  ModelDialectTest()
      : context(makeModelRegistry()),
        handler(&context, [this](mlir::Diagnostic &diag) {
          messages.push_back(diag.str());
          return mlir::success();
        }) {
    context.getOrLoadDialect<mlir::tarsel::TarselDialect>();
  }

  /// An error callback that reports at an unknown location.
  auto errorAtUnknown() {
    return [this] { return mlir::emitError(mlir::UnknownLoc::get(&context)); };
  }

  mlir::MLIRContext context;
  std::vector<std::string> messages;

private:
  mlir::ScopedDiagnosticHandler handler;
};

} // namespace TarselModelDialectTests

#endif // TARSEL_TESTS_UNIT_TARSELDIALECT_TARSELDIALECTTESTSUPPORT_H
