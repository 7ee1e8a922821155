// RUN: not tarsel-opt %s --pass-pipeline='builtin.module(zulk.function(simplify-zulk-functions))' 2>&1 | FileCheck %s --allow-empty

// A region whose body invokes itself is retargeted to itself on every
// sweep: the rewrite does not converge and the pass fails, without a
// message of its own, and the region is not moved into its own invocation.
// CHECK-NOT: error
zulk.symbol @loop <kind = function, name = "loop", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @loop(%a: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.invoke_region<"L">
  }
  zulk.region "L" {
    zulk.invoke_region<"L">
  }
}
