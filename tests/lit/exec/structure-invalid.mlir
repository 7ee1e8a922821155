// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

// The destination arguments have the result types in order.
// expected-error @+1 {{'exec.function' op inconsistent DPS signature}}
exec.function @swapped(f32) outs = (i32, f32) -> (f32, i32)

// -----

// expected-error @+1 {{'exec.function' op inconsistent DPS signature}}
"exec.function"() <{sym_name = "too_few_inputs", function_type = (f32) -> (f32, i32)}> ({}) : () -> ()

// -----

// expected-error @+1 {{expected SSA identifier}}
exec.function @named_then_unnamed(%a: f32, i32)

// -----

// The two lists are one argument list.
// expected-error @+1 {{expected type instead of SSA identifier}}
exec.function @unnamed_then_named(f32) outs = (%b: f32) -> f32

// -----

// expected-error @+1 {{expected non-empty function body}}
exec.function @empty_body(f32) {}

// -----

// expected-error @+1 {{'exec.function' op entry block must have 1 arguments to match function signature}}
"exec.function"() <{sym_name = "entry_arguments", function_type = (f32) -> ()}> ({
^bb0:
  exec.return
}) : () -> ()

// -----

// expected-error @+1 {{'exec.function' op requires attribute 'function_type'}}
"exec.function"() <{sym_name = "f"}> ({}) : () -> ()

// -----

// expected-error @+1 {{'exec.function' op attribute 'function_type' failed to satisfy constraint: type attribute of function type}}
"exec.function"() <{sym_name = "f", function_type = i32}> ({}) : () -> ()

// -----

// expected-error @+1 {{'exec.function' op attribute 'arg_attrs' failed to satisfy constraint: Array of dictionary attributes}}
"exec.function"() <{sym_name = "f", function_type = () -> (), arg_attrs = [1]}> ({}) : () -> ()

// -----

exec.function @return_in_group() {
  exec.isolated_group<"cpu">() {
    // expected-error @+1 {{'exec.return' op must be enclosed in a function}}
    exec.return
  } : () -> ()
  exec.return
}

// -----

exec.function @return_count(%a: f32) outs = (%b: f32) -> f32 {
  // expected-error @+1 {{'exec.return' op has 2 operands, but enclosing function (@return_count) returns 1}}
  exec.return %a, %b : f32, f32
}

// -----

exec.function @return_type(%a: i32) outs = (%b: f32) -> f32 {
  // expected-error @+1 {{'exec.return' op type of return operand 0 ('i32') doesn't match function result type ('f32') in function @return_type}}
  exec.return %a : i32
}

// -----

exec.function @yield_in_function() {
  // expected-error @+1 {{'exec.yield' op expects parent op to be one of 'exec.isolated_group, exec.async.await'}}
  exec.yield()
}

// -----

// The parent is checked before the operands.
exec.function @yield_meta_in_function(%t: !exec.type<f32>) {
  // expected-error @+1 {{'exec.yield' op expects parent op to be one of 'exec.isolated_group, exec.async.await'}}
  exec.yield(%t) : !exec.type<f32>
}

// -----

// The yield is verified before its group's region.
exec.function @yield_meta(%x: f32) {
  exec.isolated_group<"cpu">(%x) {
  ^bb0(%a: !exec.type<f32>):
    // expected-error @+1 {{'exec.yield' op operand #0 must be variadic of 1-bit signless integer or 32-bit signless integer or 64-bit signless integer or 16-bit float or 32-bit float or 64-bit float or index or memref of any type values or  or A type represents a context object. or  or An ordered stream of asynchronously executed work. or Future value of any type or Awaitable memref of any type or Task value of any type or Single result from a task or A sparse tensor compressed with bitmask compression scheme., but got '!exec.type<f32>'}}
    exec.yield(%a) : !exec.type<f32>
  } : (f32) -> ()
  exec.return
}

// -----

exec.function @group_without_block() {
  // expected-error @+1 {{'exec.isolated_group' op region #0 ('region') failed to verify constraint: region with at least 1 blocks}}
  "exec.isolated_group"() <{delegate_id = "cpu"}> ({}) : () -> ()
  exec.return
}

// -----

exec.function @group_delegate_kind() {
  // expected-error @+1 {{invalid kind of attribute specified}}
  exec.isolated_group<[1]>() {
    exec.yield()
  } : () -> ()
  exec.return
}

// -----

exec.function @group_delegate_missing() {
  // expected-error @+1 {{'exec.isolated_group' op requires attribute 'delegate_id'}}
  "exec.isolated_group"() ({
    exec.yield()
  }) : () -> ()
  exec.return
}

// -----

exec.function @group_argument_types(%x: f32) {
  // expected-error @+2 {{'exec.isolated_group' op along control flow edge from parent to Region #0: successor operand type #0 'f32' should match successor input type #0 'i32'}}
  // expected-note @+1 {{region branch point}}
  exec.isolated_group<"cpu">(%x) {
  ^bb0(%a: i32):
    exec.yield()
  } : (f32) -> ()
  exec.return
}

// -----

// The region sees nothing from outside.
exec.function @group_isolation(%x: f32) {
  // expected-note @+1 {{required by region isolation constraints}}
  exec.isolated_group<"cpu">() {
    // expected-error @+1 {{'exec.yield' op using value defined outside the region}}
    exec.yield(%x) : f32
  } : () -> ()
  exec.return
}
