//===- TarselOpBase.td - shared classes of the dialect's ops --------------===//
//
// What every op family of the model dialect builds on: the dialect, its
// types, interfaces and constraints, and the op classes that several
// families share. Each family file `<Family>Ops.td` includes this file and
// nothing of another family.
//
// Traits are listed in registration order: MLIR verifies them in that order,
// so the order fixes which message an op that breaks several rules gets.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_TARSEL_OP_BASE_TD
#define TARSEL_TARSEL_OP_BASE_TD

include "TarselTypes.td"
include "TarselInterfaces.td"
include "TarselConstraints.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

//===----------------------------------------------------------------------===//
// The op class
//===----------------------------------------------------------------------===//

// True when `type` is MLIR's AnyTypeOf with a Tarsel tensor among its choices,
// directly or under Variadic or Optional.
class Tarsel_ReportsAcrossChoices<TypeConstraint type> {
  TypeConstraint base = !cond(!isa<Variadic>(type): !cast<Variadic>(type).baseType,
                    !isa<Optional>(type): !cast<Optional>(type).baseType,
                    true: type);
  bit value = !if(!isa<AnyTypeOf>(base),
                  !not(!empty(!filter(choice, !cast<AnyTypeOf>(base).allowedTypes,
                                      !isa<Tarsel_TensorOf>(choice)))),
                  0);
}

// Every op of the dialect. Its operands and results may not take a Tarsel
// tensor as one choice of MLIR's AnyTypeOf: that choice's layout check would
// report although another choice accepts the type. Tarsel_AnyTypeOf reports
// only when the layout decides (TarselConstraints.td).
class Tarsel_Op<string mnemonic, list<Trait> traits = []>
    : Op<Tarsel_Dialect, mnemonic, traits> {
  dag tarselReportsAcrossChoices =
      !con(!setdagop(!foreach(value, arguments,
                              !if(!isa<TypeConstraint>(value),
                                  Tarsel_ReportsAcrossChoices<!cast<TypeConstraint>(value)>.value, 0)),
                     ins),
           !setdagop(!foreach(value, results,
                              !if(!isa<TypeConstraint>(value),
                                  Tarsel_ReportsAcrossChoices<!cast<TypeConstraint>(value)>.value, 0)),
                     ins));
  list<int> tarselValuesWithReportsAcrossChoices =
      !filter(i, !range(!size(tarselReportsAcrossChoices)),
              !getdagarg<bit>(tarselReportsAcrossChoices, i));
  assert !empty(tarselValuesWithReportsAcrossChoices),
      "'tarsel." # mnemonic # "': use Tarsel_AnyTypeOf instead of AnyTypeOf at "
      # "position(s) " # !interleave(tarselValuesWithReportsAcrossChoices, ", ")
      # " of the arguments followed by the results";
}

//===----------------------------------------------------------------------===//
// Type inference
//===----------------------------------------------------------------------===//

// Result types come from the op's own `inferReturnTypes` and declared result
// types are refined by the op's own `refineReturnTypes`.
def Tarsel_OwnTypeInference
    : DeclareOpInterfaceMethods<InferTypeOpInterface, ["refineReturnTypes"]>;

// Result types come from the op's own `inferReturnTypes`; declared result
// types must equal them (MLIR's standard refinement).
def Tarsel_OwnInferenceExactRefinement
    : DeclareOpInterfaceMethods<InferTypeOpInterface>;

// The `refineReturnTypes` of an op with Tarsel_OwnTypeInference that
// refines with `refineWithInferredTypes` and names a failed inference as
// "fails to infer the type of <word> op"; for its `extraClassDefinition`.
class Tarsel_RefinementReportingAs<string word> {
  code definition = [{
    ::llvm::LogicalResult $cppClass::refineReturnTypes(
        ::mlir::MLIRContext *context, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr attributes,
        ::mlir::OpaqueProperties properties, ::mlir::RegionRange regions,
        ::llvm::SmallVectorImpl<::mlir::Type> &returnTypes) {
      return ::mlir::tarsel::refineWithInferredTypesOrReport(
          location, "}] # word # [{", returnTypes,
          [&](::llvm::SmallVectorImpl<::mlir::Type> &inferred) {
            return inferReturnTypes(context, location, operands, attributes,
                                    properties, regions, inferred);
          });
    }
  }];
}

// The `inferReturnTypes` of an op of `count` operands whose result type is
// operand 0's type, unchanged; for its `extraClassDefinition`.
class Tarsel_FirstOperandTypeInference<int count> {
  code definition = [{
    ::llvm::LogicalResult $cppClass::inferReturnTypes(
        ::mlir::MLIRContext *, ::std::optional<::mlir::Location> location,
        ::mlir::ValueRange operands, ::mlir::DictionaryAttr,
        ::mlir::OpaqueProperties, ::mlir::RegionRange,
        ::llvm::SmallVectorImpl<::mlir::Type> &inferredReturnTypes) {
      return ::mlir::tarsel::inferFirstOperandType(location, operands, }]
      # count # [{, inferredReturnTypes);
    }
  }];
}

//===----------------------------------------------------------------------===//
// Op forms
//===----------------------------------------------------------------------===//

// One tensor in, one tensor out. `outputName` names the result `output`
// instead of `result`.
class Tarsel_SingleOperandOp<string mnemonic, TypeConstraint inputType,
                             TypeConstraint resultType, list<Trait> traits,
                             bit outputName = 0>
    : Tarsel_Op<mnemonic, traits> {
  let arguments = (ins inputType:$input);
  let results = !if(outputName, (outs resultType:$output),
                                (outs resultType:$result));
}

// The arrow form: `%r = tarsel.op %x : tensor<..> -> tensor<..> {attrs}`.
class Tarsel_ArrowFormOp<string mnemonic, TypeConstraint inputType,
                         TypeConstraint resultType, list<Trait> traits,
                         bit outputName = 0>
    : Tarsel_SingleOperandOp<mnemonic, inputType, resultType, traits,
                             outputName> {
  let assemblyFormat = "$input `:` type($input) `->` type(results) attr-dict";
}

// The functional-type form: `%r = tarsel.op %x attributes {..} : (..) -> ..`.
class Tarsel_FunctionalFormOp<string mnemonic, TypeConstraint inputType,
                              TypeConstraint resultType, list<Trait> traits,
                              bit outputName = 0>
    : Tarsel_SingleOperandOp<mnemonic, inputType, resultType, traits,
                             outputName> {
  let assemblyFormat =
      "operands attr-dict-with-keyword `:` functional-type(operands, results)";
}

// Traits of the plain elementwise ops, after any interface of their own.
defvar Tarsel_PureElementwise = [Pure, Elementwise, SameOperandsAndResultShape];

// The `refineReturnTypes` of an op with Tarsel_OwnTypeInference that refines
// with `refineWithInferredTypes`; for its `extraClassDefinition`.
defvar Tarsel_InferredTypeRefinement = [{
  ::llvm::LogicalResult $cppClass::refineReturnTypes(
      ::mlir::MLIRContext *context, ::std::optional<::mlir::Location> location,
      ::mlir::ValueRange operands, ::mlir::DictionaryAttr attributes,
      ::mlir::OpaqueProperties properties, ::mlir::RegionRange regions,
      ::llvm::SmallVectorImpl<::mlir::Type> &returnTypes) {
    return ::mlir::tarsel::refineWithInferredTypes(
        returnTypes, [&](::llvm::SmallVectorImpl<::mlir::Type> &inferred) {
          return inferReturnTypes(context, location, operands, attributes,
                                  properties, regions, inferred);
        });
  }
}];

// The `refineReturnTypes` of an op with Tarsel_OwnTypeInference whose
// refinement never fails: declared types that the inferred ones do not accept
// are replaced, and a failed inference leaves them as they are.
defvar Tarsel_RefinementKeepingTypesOnFailure = [{
  ::llvm::LogicalResult $cppClass::refineReturnTypes(
      ::mlir::MLIRContext *context, ::std::optional<::mlir::Location> location,
      ::mlir::ValueRange operands, ::mlir::DictionaryAttr attributes,
      ::mlir::OpaqueProperties properties, ::mlir::RegionRange regions,
      ::llvm::SmallVectorImpl<::mlir::Type> &returnTypes) {
    (void)::mlir::tarsel::refineWithInferredTypes(
        returnTypes, [&](::llvm::SmallVectorImpl<::mlir::Type> &inferred) {
          return inferReturnTypes(context, location, operands, attributes,
                                  properties, regions, inferred);
        });
    return ::mlir::success();
  }
}];

#endif // TARSEL_TARSEL_OP_BASE_TD
