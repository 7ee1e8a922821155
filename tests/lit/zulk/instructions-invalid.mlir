// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// A region of five ops: position 5 is one past the last, the end of the
// chain.
zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    zulk.label "a" :
    zulk.label "b" :
    zulk.invoke_region<"x">
    zulk.invoke_region<"y">
    zulk.jump -> 5 : ui32
  }
  zulk.region "r" {
    zulk.label "a" :
    zulk.label "b" :
    zulk.invoke_region<"x">
    zulk.invoke_region<"y">
    // expected-error @+1 {{jump/branch has invalid destination label}}
    zulk.jump -> 6 : ui32
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.jump' op attribute 'dest' failed to satisfy constraint: 32-bit unsigned integer attribute or string attribute}}
    zulk.jump -> 5 : i32
  }
}

// -----

// A typed string names no label.
zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    zulk.label "a" :
    // expected-error @+1 {{jump/branch has invalid destination label}}
    zulk.jump -> "a" : i32
  }
}

// -----

// The search stays inside the op's own region; a discardable `zulk.label`
// names an op.
zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f(%c: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.invoke_region<"r"> {zulk.label = "marked"}
    zulk.branch %c -> "marked"
    // expected-error @+1 {{jump/branch has invalid destination label}}
    zulk.branch %c -> "elsewhere"
  }
  zulk.region "r" {
    zulk.label "elsewhere" :
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  // expected-error @+1 {{'zulk.jump' op expects parent op 'zulk.region'}}
  zulk.jump -> 99 : ui32
}

// -----

zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @f(%r: !zulk.reg) {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.load_imm' op attribute 'imm' failed to satisfy constraint: An Attribute containing a integer value or An Attribute containing a floating-point value or index attribute}}
    zulk.load_imm %r {imm = "x"}
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @f(%r: !zulk.reg) {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.load_ds' op requires attribute 'data_segment'}}
    zulk.load_ds %r
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @f(%r: !zulk.reg) {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{invalid kind of attribute specified}}
    zulk.get_context %r["a"] outs = (%r)
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg) -> (), output_intents = []>
zulk.function @f(%r: !zulk.reg) {
  // expected-error @+1 {{'zulk.move' op expects parent op 'zulk.region'}}
  zulk.move %r to %r
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.call' op expected a valid 'zulk.symbol' as the callee}}
    zulk.call @missing()
  }
}

// -----

func.func private @other()
zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.call' op expected a valid 'zulk.symbol' as the callee}}
    zulk.call @other()
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{invalid kind of attribute specified}}
    zulk.call @a::@b()
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.call' op attribute 'callee' failed to satisfy constraint: flat symbol reference attribute}}
    "zulk.call"() {callee = @a::@b, operandSegmentSizes = array<i32: 0, 0>} : () -> ()
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = (!zulk.reg, !zulk.reg, i32) -> (), output_intents = []>
zulk.function @f(%a: !zulk.reg, %b: !zulk.reg, %x: i32) {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.call' op operand #2 must be variadic of A register in the ZULK dialect that abstracts away concrete types, but got 'i32'}}
    "zulk.call"(%a, %b, %x) <{callee = @f, operandSegmentSizes = array<i32: 1, 2>}> : (!zulk.reg, !zulk.reg, i32) -> ()
  }
}

// -----

zulk.data_segment {
  // expected-error @+1 {{'zulk.data_record' op ZULK data record requires a non-zero alignment}}
  zulk.data_record array<i8: 1> alignment = 0
}

// -----

zulk.data_segment {
  // expected-error @+1 {{'zulk.data_record' op attribute 'alignment' failed to satisfy constraint: 64-bit signless integer attribute}}
  "zulk.data_record"() <{alignment = 4 : i32, data = array<i8: 1>}> : () -> ()
}

// -----

zulk.data_segment {
  // expected-error @+1 {{'zulk.data_record' op attribute 'data' failed to satisfy constraint: i8 dense array attribute or constant vector/tensor attribute}}
  "zulk.data_record"() <{alignment = 4 : i32, data = 3 : i32}> : () -> ()
}

// -----

zulk.data_segment {
  // expected-error @+1 {{'zulk.data_record' op ZULK data record memory layout has dynamic stride: #exec<memory_layout ordering: (0) strides: (?x1)>}}
  zulk.data_record dense<1.0> : memref<2xf32, #exec<memory_layout ordering: (0) strides: (?x1)>> alignment = 4
}

// -----

// Static strides and the identity layout verify; a dynamic shape does not.
zulk.data_segment {
  zulk.data_record dense<1.0> : memref<2xf32, #exec<memory_layout ordering: (0) strides: (2x1)>> alignment = 4
  zulk.data_record dense<1.0> : memref<2xf32> alignment = 4
  zulk.data_record dense<[1, 2]> : vector<2xi32> alignment = 4
}

// -----

// expected-error @+1 {{'zulk.data_record' op expects parent op 'zulk.data_segment'}}
zulk.data_record array<i8: 1> alignment = 1

// -----

zulk.data_segment {
  // expected-error @+1 {{'zulk.data_record' op requires attribute 'alignment'}}
  "zulk.data_record"() : () -> ()
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.invoke_region' op attribute 'region_name' failed to satisfy constraint: string attribute}}
    "zulk.invoke_region"() {region_name = 1 : i64} : () -> ()
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = (i32) -> (), output_intents = []>
zulk.function @f(%x: i32) {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.async_invoke_region' op operand #0 must be variadic of A register in the ZULK dialect that abstracts away concrete types, but got 'i32'}}
    "zulk.async_invoke_region"(%x) <{region_name = "r"}> : (i32) -> ()
  }
}

// -----

zulk.symbol @f <kind = function, name = "f", type = () -> (), output_intents = []>
zulk.function @f() {
  zulk.region "default_entrypoint" {
    // expected-error @+1 {{'zulk.label' op attribute 'sym_name' failed to satisfy constraint: string attribute}}
    zulk.label "a" : {sym_name = 3 : i64}
  }
}

// -----

// The first stride sizes the payload: one whose bits overflow is refused.
zulk.data_segment {
  // expected-error @+1 {{'zulk.data_record' op ZULK data record memory layout has an invalid extent: #exec<memory_layout ordering: (0) strides: (1152921504606846976x1)>}}
  zulk.data_record dense<1.0> : memref<2xf32, #exec<memory_layout ordering: (0) strides: (1152921504606846976x1)>> alignment = 4
}
