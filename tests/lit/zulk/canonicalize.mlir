// RUN: tarsel-opt %s -split-input-file -canonicalize | FileCheck %s

// Jumps and branches move to the last label of a run; a jump right before
// its label disappears; resolved positions stay.

zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> (), output_intents = []>
// CHECK-LABEL: zulk.function @f
// CHECK:         zulk.region "default_entrypoint" {
// CHECK-NEXT:      zulk.branch %arg0 -> "c"
// CHECK-NEXT:      zulk.jump -> "c"
// CHECK-NEXT:      zulk.jump -> 1 : ui32
// CHECK-NEXT:      zulk.label "a" :
// CHECK-NEXT:      zulk.label "b" :
// CHECK-NEXT:      zulk.label "c" :
// CHECK-NEXT:      zulk.invoke_region<"x">
// CHECK-NEXT:      zulk.branch %arg0 -> "d"
// CHECK-NEXT:      zulk.label "d" :
// CHECK-NEXT:      zulk.jump -> "end"
// CHECK-NEXT:      zulk.invoke_region<"y">
// CHECK-NEXT:      zulk.label "end" :
// CHECK-NEXT:    }
zulk.function @f(%c: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.branch %c -> "a"
    zulk.jump -> "b"
    zulk.jump -> 1 : ui32
    zulk.label "a" :
    zulk.label "b" :
    zulk.label "c" :
    zulk.invoke_region<"x">
    zulk.branch %c -> "d"
    zulk.jump -> "d"
    zulk.label "d" :
    zulk.jump -> "end"
    zulk.invoke_region<"y">
    zulk.label "end" :
  }
}

// -----

// Moves: one naming a register twice goes; a move from a value register
// used only by its writer and the move folds into the destination; a move
// out of an I/O register whose destination is lightly used stays; when both
// are busy nothing happens.
zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> !zulk.reg, output_intents = [#udml.intent<out>]>
// CHECK-LABEL: zulk.function @f
// CHECK-SAME:    (%[[IN:.*]]: !zulk.reg) outs = (%[[OUT:.*]]: !zulk.reg)
// CHECK:         zulk.region "default_entrypoint" {
// CHECK-NEXT:      zulk.load_imm %[[OUT]] {imm = 1 : i64}
// CHECK-NEXT:      zulk.move %[[IN]] to %[[B:.*]]
// CHECK-NEXT:      zulk.invoke_region<"use"> {
zulk.function @f(%in: !zulk.reg) outs = (%out: !zulk.reg) {
  %t = zulk.value
  %b = zulk.value
  zulk.region "default_entrypoint" {
    zulk.move %in to %in
    zulk.load_imm %t {imm = 1 : i64}
    zulk.move %t to %out
    zulk.move %in to %b
    zulk.invoke_region<"use"> {note}
  }
}

// -----

// The source is an I/O register with few uses and the destination is busy:
// the destination's uses become uses of the source.
zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> (), output_intents = []>
// CHECK-LABEL: zulk.function @f
// CHECK:         zulk.region "default_entrypoint" {
// CHECK-NEXT:      zulk.call @f(%arg0)
// CHECK-NEXT:      zulk.call @f(%arg0)
// CHECK-NEXT:    }
zulk.function @f(%in: !zulk.reg) {
  %d = zulk.value
  zulk.region "default_entrypoint" {
    zulk.move %in to %d
    zulk.call @f(%d)
    zulk.call @f(%d)
  }
}

// -----

// Uses in another flattened block than the defining op's keep the move.
zulk.symbol @f <kind = function, name = "f", type = () -> !zulk.reg, output_intents = [#udml.intent<out>]>
// CHECK-LABEL: zulk.function @f
// CHECK:         zulk.move %[[T:.*]] to %arg0
zulk.function @f() outs = (%out: !zulk.reg) {
  %t = zulk.value
  zulk.region "default_entrypoint" {
    zulk.load_imm %t {imm = 1 : i64, exec.block = 1 : i64}
    zulk.move %t to %out
  }
}
