// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

exec.function @f() {
  // expected-error @+1 {{'exec.const' op expects parent op 'builtin.module'}}
  exec.const @c 1 : i32
  exec.return
}

// -----

module {
  module {
  }
  exec.isolated_group<"cpu">() {
    // expected-error @+1 {{'exec.const' op expects parent op 'builtin.module'}}
    exec.const @c 1 : i32
    exec.yield()
  } : () -> ()
}

// -----

// expected-error @+1 {{'exec.const' op attribute 'alignment' failed to satisfy constraint: 64-bit signless integer attribute}}
exec.const @c 1 : i32 {alignment = 64 : i32}

// -----

// expected-error @+1 {{'exec.const' op attribute 'alignment' failed to satisfy constraint: 64-bit signless integer attribute}}
exec.const @c 1 : i32 {alignment = "x"}

// -----

// expected-error @+1 {{invalid kind of attribute specified}}
exec.const @c [1, 2]

// -----

// expected-error @+1 {{'exec.const' op attribute 'value' failed to satisfy constraint: TypedAttr instance}}
"exec.const"() {sym_name = "c", value = [1, 2]} : () -> ()

// -----

// expected-error @+1 {{Invalid attribute `value` in property conversion: [1, 2]}}
"exec.const"() <{sym_name = "c", value = [1, 2]}> : () -> ()

// -----

// The name is checked first.
// expected-error @+1 {{'exec.const' op requires attribute 'sym_name'}}
"exec.const"() <{alignment = 1 : i32}> : () -> ()

// -----

// expected-error @+1 {{'exec.const' op requires attribute 'value'}}
"exec.const"() <{sym_name = "c"}> : () -> ()

// -----

// expected-error @+1 {{Invalid attribute `sym_name` in property conversion: 3 : i32}}
"exec.const"() <{sym_name = 3 : i32, value = 1 : i32}> : () -> ()

// -----

// expected-note @+1 {{see existing symbol definition here}}
exec.const @c 1 : i32
// expected-error @+1 {{redefinition of symbol named 'c'}}
exec.const @c 2 : i32

// -----

exec.function @undef_tensor() {
  // expected-error @+1 {{'exec.undef' op result #0 must be 1-bit signless integer or 32-bit signless integer or 64-bit signless integer or 16-bit float or 32-bit float or 64-bit float or index or memref of any type values or  or A type represents a context object. or  or An ordered stream of asynchronously executed work. or Future value of any type or Awaitable memref of any type or Task value of any type or Single result from a task or A sparse tensor compressed with bitmask compression scheme. or A type reified as a runtime value., but got 'tensor<4xf32>'}}
  %0 = exec.undef : tensor<4xf32>
  exec.return
}
