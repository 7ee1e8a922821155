//===- AICodeBase.td - the versioned serialization dialect ----------------===//
//
// `aicode` is the stable stored form of a model: every kind carries a version
// suffix (`_v1`) or belongs to the version-independent `serialization.`
// group, so that a stored module stays readable while the model dialects
// change. It loads no other dialect.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_AICODE_BASE_TD
#define TARSEL_AICODE_BASE_TD

include "mlir/IR/OpBase.td"
include "mlir/IR/AttrTypeBase.td"

def AICode_Dialect : Dialect {
  let name = "aicode";
  let cppNamespace = "::AICode";
  let summary = "The versioned, stored form of models";
  // The parse hooks are written by hand: they bound how deeply the dialect's
  // attributes may nest inside each other, and report unknown type mnemonics
  // although no type is registered yet.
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

  public:
  }];
}

// An attribute of the dialect. Parse messages name the kind by its record
// name ("failed to parse AICODE_StringAttr parameter ..."), so each def is
// named as the messages give it; `className` is its C++ class.
class AICode_Attr<string className, string attrMnemonic, list<Trait> traits = []>
    : AttrDef<AICode_Dialect, className, traits> {
  let mnemonic = attrMnemonic;
}

#endif // TARSEL_AICODE_BASE_TD
