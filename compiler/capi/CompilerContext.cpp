#include "CompilerContext.h"

#include "FrontendExtension.h"

#include "compiler/dialects/RegisterDialects.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/ControlFlow/IR/ControlFlow.h"
#include "mlir/Dialect/Func/Extensions/InlinerExtension.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/Dialect/LLVMIR/LLVMDialect.h"
#include "mlir/Dialect/LLVMIR/Transforms/InlinerInterfaceImpl.h"
#include "mlir/Dialect/PDL/IR/PDL.h"
#include "mlir/Dialect/SCF/IR/SCF.h"
#include "mlir/Dialect/Tensor/IR/Tensor.h"
#include "llvm/Support/CommandLine.h"

namespace mlir::quibc {

bool isConstantFoldingDisabled() {
  static llvm::cl::opt<bool> *flag = new llvm::cl::opt<bool>(
      "disable-constant-folding",
      llvm::cl::desc("disable constant folding for the Tarsel dialect"), llvm::cl::init(false));
  return *flag;
}

void buildCompilerDialectRegistry(DialectRegistry &registry) {
  // The dialects, in order. `arith` is the upstream dialect the upstream
  // cleanup passes materialize constants in.
  registry.insert<func::FuncDialect, cf::ControlFlowDialect, scf::SCFDialect,
                  tensor::TensorDialect, arith::ArithDialect, pdl::PDLDialect,
                  LLVM::LLVMDialect>();
  // The compiler's own dialects (param, udml, ...) and their extensions.
  tarsel::registerTarselDialects(registry);
  // The dialects of the frontend extensions.
  registerFrontendExtensionDialects(registry);
  // Registry extensions of the dialects.
  func::registerInlinerExtension(registry);
  LLVM::registerInlinerInterface(registry);
  // Creates the constant-folding flag, so that it is known to the option
  // registry before the model dialect's fold hook reads it.
  (void)isConstantFoldingDisabled();
}

std::unique_ptr<MLIRContext> createCompilerContext() {
  auto context = std::make_unique<MLIRContext>(MLIRContext::Threading::ENABLED);
  DialectRegistry registry;
  buildCompilerDialectRegistry(registry);
  context->appendDialectRegistry(registry);
  context->loadAllAvailableDialects();
  return context;
}

} // namespace mlir::quibc
