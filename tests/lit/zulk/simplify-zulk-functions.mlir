// RUN: tarsel-opt %s --split-input-file --pass-pipeline='builtin.module(zulk.function(simplify-zulk-functions))' | FileCheck %s

// An invocation of an empty region goes, and so does the region; an empty
// entry region stays although nothing invokes it.
// CHECK-LABEL: zulk.function @empty
// CHECK-NEXT:   zulk.region "default_entrypoint" {
// CHECK-NEXT:     zulk.move
// CHECK-NEXT:     zulk.async_invoke_region<"kept">
// CHECK-NEXT:   }
// CHECK-NEXT:   zulk.region "kept" {
// CHECK-NEXT:     zulk.move
// CHECK-NEXT:   }
// CHECK-NEXT: }
// CHECK-LABEL: zulk.function @entry
// CHECK-NEXT:   zulk.region "default_entrypoint" {
// CHECK-NEXT:   }
zulk.symbol @empty <kind = function, name = "empty", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @empty(%a: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.invoke_region<"nothing">
    zulk.move %a to %a
    zulk.async_invoke_region<"nothing"> (%a)
    zulk.async_invoke_region<"kept"> ()
  }
  zulk.region "nothing" {
  }
  zulk.region "kept" {
    zulk.move %a to %a
  }
}
zulk.symbol @entry <kind = function, name = "entry", type = () -> (), output_intents = []>
zulk.function @entry() {
  zulk.region "default_entrypoint" {
  }
}

// -----

// An invocation of a region that only invokes another goes straight to the
// other one; a region invoked once by a synchronous invocation is inlined at
// its place.
// CHECK-LABEL: zulk.function @forward
// CHECK-NEXT:   zulk.region "default_entrypoint" {
// CHECK-NEXT:     zulk.move %arg0 to %arg1
// CHECK-NEXT:     zulk.move %arg1 to %arg0
// CHECK-NEXT:   }
// CHECK-NEXT: }
zulk.symbol @forward <kind = function, name = "forward", type = (!zulk.reg, !zulk.reg) -> (), output_intents = []>
zulk.function @forward(%a: !zulk.reg, %b: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.invoke_region<"A">
    zulk.move %b to %a
  }
  zulk.region "A" {
    zulk.invoke_region<"B">
  }
  zulk.region "B" {
    zulk.move %a to %b
  }
}

// -----

// An asynchronous invocation is not retargeted through a synchronous one,
// and a region invoked asynchronously is not inlined. An invocation of a
// region that does not exist stays.
// CHECK-LABEL: zulk.function @async
// CHECK:        zulk.async_invoke_region<"A"> (%arg0)
// CHECK-NEXT:   zulk.invoke_region<"missing">
// CHECK:        zulk.region "A" {
// CHECK-NEXT:     zulk.move
// CHECK-NEXT:   }
// CHECK-NOT:    zulk.region "B"
zulk.symbol @async <kind = function, name = "async", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @async(%a: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.async_invoke_region<"A"> (%a)
    zulk.invoke_region<"missing">
  }
  zulk.region "A" {
    zulk.invoke_region<"B">
  }
  zulk.region "B" {
    zulk.move %a to %a
  }
}

// -----

// An unused region goes with the invocations inside it: the region it
// invoked then has one user left and is inlined there.
// CHECK-LABEL: zulk.function @nested
// CHECK-NEXT:   zulk.region "default_entrypoint" {
// CHECK-NEXT:     zulk.move %arg0 to %arg0 {tag = "S"}
// CHECK-NEXT:   }
// CHECK-NEXT: }
zulk.symbol @nested <kind = function, name = "nested", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @nested(%a: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.invoke_region<"S">
  }
  zulk.region "dead" {
    zulk.invoke_region<"S">
    zulk.move %a to %a
  }
  zulk.region "S" {
    zulk.move %a to %a {tag = "S"}
  }
}
