// RUN: tarsel-opt %s --split-input-file -verify-diagnostics --pass-pipeline='builtin.module(zulk.function(resolve-jump-labels))'

// A jump to the first of two adjacent labels, or to a label of another
// chain, stays unresolved; the pass succeeds and the program's verifier
// rejects the op.
zulk.symbol @pairs <kind = function, name = "pairs", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @pairs(%a: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.label "first" :
    zulk.label "second" :
    zulk.move %a to %a
    // expected-error @below {{jump/branch has invalid destination label}}
    zulk.jump -> "first"
  }
}

// -----

zulk.symbol @elsewhere <kind = function, name = "elsewhere", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @elsewhere(%a: !zulk.reg) {
  zulk.region "default_entrypoint" {
    // expected-error @below {{jump/branch has invalid destination label}}
    zulk.branch %a -> "other"
  }
  zulk.region "other" {
    zulk.label "other" :
    zulk.jump -> 0 : ui32
  }
}
