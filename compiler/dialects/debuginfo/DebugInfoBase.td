//===- DebugInfoBase.td - the debug-info dialect --------------------------===//
//
// The debug-info dialect carries source-level debug metadata (files, compile
// units, subprograms, local variables, bounds, named metadata entries and
// DWARF-style types) and debug locations through the compiler. It loads no
// other dialect.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_DEBUGINFO_BASE_TD
#define TARSEL_DEBUGINFO_BASE_TD

include "mlir/IR/OpBase.td"
include "mlir/IR/AttrTypeBase.td"

def DebugInfo_Dialect : Dialect {
  let name = "debuginfo";
  let cppNamespace = "::mlir::QUIB::DebugInfo";
  let summary = "Source-level debug metadata and debug locations";
  // The parse hooks are written by hand: they bound how deeply the dialect's
  // attributes and types may nest inside each other.
  let useDefaultAttributePrinterParser = 0;
  let useDefaultTypePrinterParser = 0;
  let extraClassDeclaration = [{
    ::mlir::Attribute parseAttribute(::mlir::DialectAsmParser &parser,
                                     ::mlir::Type type) const override;
    void printAttribute(::mlir::Attribute attr,
                        ::mlir::DialectAsmPrinter &printer) const override;
    ::mlir::Type parseType(::mlir::DialectAsmParser &parser) const override;
    void printType(::mlir::Type type,
                   ::mlir::DialectAsmPrinter &printer) const override;

  private:
    void registerAttributes();
    void registerBuiltinModels();
    void registerBytecodeInterface();
    void registerTypes();

  public:
  }];
}

#endif // TARSEL_DEBUGINFO_BASE_TD
