// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

#var = #debuginfo.local_variable<name = "x", line = loc("a.py":2:3), scope = @f, alignInBits = 0> : !debuginfo.unresolved<tensor<2xf32>>
func.func @wrong_shape(%x: tensor<3xf32>) {
  // The unresolved type must wrap exactly the input's type.
  // expected-error @+1 {{debuginfo type: '!debuginfo.unresolved<tensor<2xf32>>' was not equivalent to the input operand's type: 'tensor<3xf32>'}}
  debuginfo.value(%x : tensor<3xf32>) #var
  return
}

// -----

#var = #debuginfo.local_variable<name = "x", line = loc("a.py":2:3), scope = @f, alignInBits = 0> : !debuginfo.basic<name = "f", sizeInBits = 32>
func.func @basic_type(%x: f32) {
  // Only an unresolved type can describe the input.
  // expected-error @+1 {{debuginfo type: '!debuginfo.basic<name = "f", sizeInBits = 32>' was not equivalent to the input operand's type: 'f32'}}
  debuginfo.value(%x : f32) #var
  return
}

// -----

func.func @untyped_variable(%x: f32) {
  // The bare list has no type: the variable's type is none.
  // expected-error @+1 {{debuginfo type: 'none' was not equivalent to the input operand's type: 'f32'}}
  debuginfo.value(%x : f32) <name = "x", line = loc("a.py":2:3), scope = @f, alignInBits = 0>
  return
}

// -----

func.func @wrong_variable_kind(%x: f32) {
  // expected-error @+1 {{invalid kind of attribute specified}}
  debuginfo.value(%x : f32) #debuginfo.bounds<>
  return
}

// -----

func.func @generic_wrong_variable_kind(%x: f32) {
  // expected-error @+1 {{Invalid attribute `variable` in property conversion: 3 : i64}}
  "debuginfo.value"(%x) <{variable = 3 : i64}> : (f32) -> ()
  return
}

// -----

func.func @no_variable(%x: f32) {
  // expected-error @+1 {{'debuginfo.value' op requires attribute 'variable'}}
  "debuginfo.value"(%x) : (f32) -> ()
  return
}

// -----

func.func @no_id(%x: f32) {
  // expected-error @+1 {{'debuginfo.record' op requires attribute 'id'}}
  "debuginfo.record"(%x) : (f32) -> ()
  return
}

// -----

func.func @signless_id(%x: f32) {
  // expected-error @+1 {{'debuginfo.record' op attribute 'id' failed to satisfy constraint: 64-bit unsigned integer attribute}}
  "debuginfo.record"(%x) <{id = 1 : i64}> : (f32) -> ()
  return
}

// -----

func.func @signed_id(%x: f32) {
  // expected-error @+1 {{'debuginfo.record' op attribute 'id' failed to satisfy constraint: 64-bit unsigned integer attribute}}
  "debuginfo.record"(%x) <{id = 1 : si64}> : (f32) -> ()
  return
}

// -----

func.func @id_in_dictionary(%x: f32) {
  // An `id` written in the trailing dictionary is checked as well.
  // expected-error @+1 {{'debuginfo.record' op attribute 'id' failed to satisfy constraint: 64-bit unsigned integer attribute}}
  debuginfo.record(%x : f32) 1 {id = 2 : i32}
  return
}

// -----

func.func @property_of_wrong_kind(%x: f32) {
  // expected-error @+1 {{Invalid attribute `id` in property conversion: "one"}}
  "debuginfo.record"(%x) <{id = "one"}> : (f32) -> ()
  return
}

// -----

func.func @negative_id(%x: f32) {
  // expected-error @+1 {{negative integer literal not valid for unsigned integer type}}
  debuginfo.record(%x : f32) -1
  return
}

// -----

func.func @two_operands(%x: f32) {
  // expected-error @+1 {{'debuginfo.record' op requires a single operand}}
  "debuginfo.record"(%x, %x) <{id = 1 : ui64}> : (f32, f32) -> ()
  return
}

// -----

func.func @a_result(%x: f32) {
  // expected-error @+1 {{'debuginfo.value' op requires zero results}}
  %y = "debuginfo.value"(%x) <{variable = #debuginfo.local_variable<name = "x", line = loc("a.py":2:3), scope = @f, alignInBits = 0>}> : (f32) -> f32
  return
}
