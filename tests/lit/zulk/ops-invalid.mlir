// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// The entry region must stand first.
zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
// expected-error @+1 {{'zulk.function' op @default_entrypoint should always be the first region in the function}}
zulk.function @f() {
  zulk.region "a" {
  }
  zulk.region "default_entrypoint" {
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
// expected-error @+1 {{'zulk.function' op @default_entrypoint should always be the first region in the function}}
zulk.function @f() {
  zulk.region "default_entrypoint" {
  }
  zulk.region "default_entrypoint" {
  }
}

// -----

// Region names are unique within a function: regions are found by name.
zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
// expected-error @+1 {{'zulk.function' op has two regions named 'r'}}
zulk.function @f() {
  zulk.region "default_entrypoint" {
  }
  zulk.region "r" {
  }
  zulk.region "r" {
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg, !zulk.reg) -> (), output_intents = []>
// expected-error @+1 {{'zulk.function' op expected function inputs '1' to match symbol inputs '2'}}
zulk.function @f(!zulk.reg) outs = (!zulk.reg)

// -----

zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> (), output_intents = []>
// expected-error @+1 {{'zulk.function' op expected function results '1' to match symbol results '0'}}
zulk.function @f(!zulk.reg) outs = (!zulk.reg)

// -----

func.func private @f()
// expected-error @+1 {{'zulk.function' op expected a valid 'zulk.symbol' as the symbol ref}}
zulk.function @f()

// -----

// expected-error @+1 {{'zulk.function' op expected a valid 'zulk.symbol' as the symbol ref}}
zulk.function @missing()

// -----

// `num_inputs` may not exceed the arguments: the printer and the symbol
// check read the arguments it counts.
// expected-error @+1 {{'zulk.function' op num_inputs 3 exceeds the body's 1 arguments or the function type's 1 inputs}}
"zulk.function"() <{function_type = (!zulk.reg) -> (), num_inputs = 3 : i16, sym_name = @f}> ({
^bb0(%a: !zulk.reg):
}) : () -> ()

// -----

// expected-error @+1 {{'zulk.function' op attribute 'num_inputs' failed to satisfy constraint: 16-bit signless integer attribute}}
"zulk.function"() <{function_type = () -> (), num_inputs = 0 : i32, sym_name = @f}> ({
^bb0:
}) : () -> ()

// -----

// expected-error @+1 {{Invalid attribute `sym_name` in property conversion: @a::@b}}
"zulk.function"() <{function_type = () -> (), num_inputs = 0 : i16, sym_name = @a::@b}> ({
^bb0:
}) : () -> ()

// -----

// expected-error @+2 {{expected valid '@'-identifier for symbol name}}
// expected-error @+1 {{expected valid symbol name.}}
zulk.function f()

// -----

zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @f(%a: !zulk.reg) {
  // expected-error @+1 {{'zulk.invoke_region' op expects parent op 'zulk.region'}}
  zulk.invoke_region<"r">
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.region' op expects parent op 'zulk.function'}}
    zulk.region "inner" {
    }
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  // expected-error @+1 {{'zulk.region' op region should have no arguments}}
  zulk.region "default_entrypoint" {
  ^bb0(%x: !zulk.reg):
  }
}

// -----

// expected-error @+1 {{'zulk.region' op requires one region}}
zulk.region "r"

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.value' op expects parent op 'zulk.function'}}
    %r = zulk.value
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  // expected-error @+1 {{'zulk.value' op result #0 must be A register in the ZULK dialect that abstracts away concrete types, but got 'i32'}}
  %r = "zulk.value"() : () -> i32
}

// -----

// expected-error @+1 {{'zulk.program' op region #0 ('region') failed to verify constraint: region with 1 blocks}}
"zulk.program"() ({}) : () -> ()

// -----

// expected-error @+1 {{'zulk.program' op region should have no arguments}}
zulk.program {
^bb0(%x: i32):
}

// -----

// expected-error @+1 {{this operation does not support properties}}
"zulk.program"() <{a = 1}> ({
^bb0:
}) : () -> ()
