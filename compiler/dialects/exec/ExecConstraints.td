//===- ExecConstraints.td - constraints of the execution dialect ----------===//
//
// The value sets of the dialect's operands and results, and the array of
// output intents. Their descriptions are the texts the generated checks
// print, so each set is written once here.
//
//===----------------------------------------------------------------------===//

#ifndef TARSEL_EXEC_CONSTRAINTS_TD
#define TARSEL_EXEC_CONSTRAINTS_TD

include "ExecTypes.td"
include "TarselConstraints.td"
include "compiler/dialects/udml/UdmlBase.td"
include "mlir/IR/CommonTypeConstraints.td"

// Any value the execution form passes around. The model dialect's
// symbol-reference and image types stand in it with empty descriptions.
def EXEC_AnyValue : AnyTypeOf<[
    I1, I32, I64, F16, F32, F64, Index, AnyMemRef,
    Tarsel_SymbolRefValue, Exec_ContextType, Tarsel_ImageValue,
    Exec_ComputeStreamType, Exec_AsyncFutureType, Exec_AsyncMemRefType,
    Exec_TaskType, Exec_TaskResultType, Exec_SparseWithBitmaskType]>;

// Any value or a type reified as a value.
def EXEC_AnyValueOrMetaType
    : AnyTypeOf<!listconcat(EXEC_AnyValue.allowedTypes, [Exec_MetaType])>;

// A value that becomes ready later.
def EXEC_Awaitable : Type<Exec_AwaitableType.predicate, "Awaitable type">;

// One import-dialect intent per result.
def EXEC_IntentArray : TypedArrayAttrBase<UDML_IntentAttr, "array of intents">;

#endif // TARSEL_EXEC_CONSTRAINTS_TD
