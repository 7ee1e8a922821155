// RUN: tarsel-opt %s -inline | FileCheck %s

// Imported ops, registered or not, may be inlined into their caller.
// CHECK-LABEL: func.func @caller
// CHECK-NOT: call
// CHECK: "TorchImport.ceil"
// CHECK: "TorchImport.wrap"() ({
// CHECK-NEXT: TorchImport._yield
func.func @caller(%x: f32) -> f32 {
  %0 = func.call @callee(%x) : (f32) -> f32
  return %0 : f32
}

func.func private @callee(%x: f32) -> f32 {
  %0 = "TorchImport.ceil"(%x) : (f32) -> f32
  "TorchImport.wrap"() ({
    TorchImport._yield %0 : (f32) -> ()
  }) : () -> ()
  return %0 : f32
}
