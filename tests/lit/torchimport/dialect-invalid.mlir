// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// expected-error @+1 {{unknown  type `list` in dialect `TorchImport`}}
module attributes {t.a = !TorchImport.list<f32>} {}

// -----

// expected-error @+1 {{unknown attribute `trace` in dialect `TorchImport`}}
module attributes {t.a = #TorchImport.trace<"a">} {}

// -----

// expected-error @+2 {{invalid kind of attribute specified}}
// expected-error @+1 {{failed to parse TorchImport_StackTraceAttr parameter 'stackTrace' which is to be a `::llvm::ArrayRef<StringAttr>`}}
module attributes {t.a = #TorchImport.stack_trace<1>} {}

// -----

// expected-error @+2 {{expected non-function type}}
// expected-error @+1 {{failed to parse TorchImport_TupleType parameter 'elementTypes' which is to be a `::llvm::ArrayRef<::mlir::Type>`}}
module attributes {t.a = !TorchImport.tuple<f32, >} {}

// -----

func.func @yield_not_last(%x: f32) {
  "TorchImport.wrap"() ({
    // expected-error @+1 {{'TorchImport._yield' op must be the last operation in the parent block}}
    TorchImport._yield %x : (f32) -> ()
    "TorchImport.other"() : () -> ()
  }) : () -> ()
  return
}

// -----

func.func @yield_count(%x: f32) {
  "TorchImport.wrap"() ({
    // expected-error @+1 {{custom op 'TorchImport._yield' number of operands and types do not match: got 2 operands and 1 types}}
    TorchImport._yield %x, %x : (f32) -> ()
  }) : () -> ()
  return
}
