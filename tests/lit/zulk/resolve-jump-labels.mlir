// RUN: tarsel-opt %s --split-input-file --pass-pipeline='builtin.module(zulk.function(resolve-jump-labels))' | FileCheck %s
// RUN: tarsel-opt %s --split-input-file --pass-pipeline='builtin.module(zulk.function(resolve-jump-labels,resolve-jump-labels))' | FileCheck %s

// A label marks the op after it and goes; the jump takes that op's position.
// CHECK-LABEL: zulk.function @leading
// CHECK:      zulk.region "default_entrypoint" {
// CHECK-NEXT:   zulk.move %arg0 to %[[R:.*]] {exec.label = "L"}
// CHECK-NEXT:   zulk.move %[[R]] to %arg0
// CHECK-NEXT:   zulk.jump -> 0 : ui32
// CHECK-NEXT: }
zulk.symbol @leading <kind = function, name = "leading", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @leading(%a: !zulk.reg) {
  %r = zulk.value
  zulk.region "default_entrypoint" {
    zulk.label "L" :
    zulk.move %a to %r
    zulk.move %r to %a
    zulk.jump -> "L"
  }
}

// -----

// A branch to a label at the end of a chain of three ops gets 3, the chain's
// end; the label goes.
// CHECK-LABEL: zulk.function @trailing
// CHECK:      zulk.region "default_entrypoint" {
// CHECK-NEXT:   zulk.move
// CHECK-NEXT:   zulk.move
// CHECK-NEXT:   zulk.branch %{{.*}} -> 3 : ui32
// CHECK-NEXT: }
zulk.symbol @trailing <kind = function, name = "trailing", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @trailing(%a: !zulk.reg) {
  %r = zulk.value
  zulk.region "default_entrypoint" {
    zulk.move %a to %r
    zulk.move %r to %a
    zulk.branch %r -> "end"
    zulk.label "end" :
  }
}

// -----

// Two labels before one op: the op keeps the name of the label next to it.
// Two labels at the end: the last one's position is the chain's end. Each
// region is resolved on its own.
// CHECK-LABEL: zulk.function @pairs
// CHECK:      zulk.region "default_entrypoint" {
// CHECK-NEXT:   zulk.move %arg0 to %{{.*}} {exec.label = "second"}
// CHECK-NEXT:   zulk.jump -> 0 : ui32
// CHECK-NEXT: }
// CHECK:      zulk.region "ends" {
// CHECK-NEXT:   zulk.move
// CHECK-NEXT:   zulk.jump -> 2 : ui32
// CHECK-NEXT: }
zulk.symbol @pairs <kind = function, name = "pairs", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @pairs(%a: !zulk.reg) {
  %r = zulk.value
  zulk.region "default_entrypoint" {
    zulk.label "first" :
    zulk.label "second" :
    zulk.move %a to %r
    zulk.jump -> "second"
  }
  zulk.region "ends" {
    zulk.move %a to %r
    zulk.jump -> "b"
    zulk.label "a" :
    zulk.label "b" :
  }
}

// -----

// Resolved destinations are left alone.
// CHECK-LABEL: zulk.function @unchanged
// CHECK:      zulk.region "default_entrypoint" {
// CHECK-NEXT:   zulk.jump -> 1 : ui32
// CHECK-NEXT:   zulk.branch %{{.*}} -> 0 : ui32
// CHECK-NEXT: }
zulk.symbol @unchanged <kind = function, name = "unchanged", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @unchanged(%a: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.jump -> 1 : ui32
    zulk.branch %a -> 0 : ui32
  }
}
