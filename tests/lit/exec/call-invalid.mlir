// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

exec.function @dispatch_inout(%x: f32, %u: !exec.task<f32>) {
  // expected-error @+1 {{'exec.call' op must only have 'return' output intents}}
  %0 = exec.call dispatch <@k>(%x) outs = (%u) {output_intents = [#udml.intent<inout>]} : (f32, !exec.task<f32>) -> !exec.task<f32>
  exec.return
}

// -----

exec.function @dispatch_no_result(%x: f32) {
  // expected-error @+1 {{'exec.call' op must return a single !exec.task<...> when dispatching}}
  exec.call dispatch <@k>(%x) {output_intents = []} : (f32) -> ()
  exec.return
}

// -----

exec.function @dispatch_two_tasks(%x: f32, %u: !exec.task<f32>) {
  // expected-error @+1 {{'exec.call' op must return a single !exec.task<...> when dispatching}}
  %0:2 = exec.call dispatch <@k>(%x) outs = (%u, %u) {output_intents = [#udml.intent<return>, #udml.intent<return>]} : (f32, !exec.task<f32>, !exec.task<f32>) -> (!exec.task<f32>, !exec.task<f32>)
  exec.return
}

// -----

exec.function @dispatch_not_a_task(%x: f32) {
  // expected-error @+1 {{'exec.call' op must return a single !exec.task<...> when dispatching}}
  %0 = exec.call dispatch <@k>(%x) outs = (%x) {output_intents = [#udml.intent<return>]} : (f32, f32) -> f32
  exec.return
}

// -----

// The intent count is checked before the dispatch rules.
exec.function @intent_count(%x: f32, %y: f32) {
  // expected-error @+1 {{'exec.call' op inconsistent output intents (1), should be equal to the number of results (2)}}
  %0:2 = exec.call dispatch <@k>() outs = (%x, %y) {output_intents = [#udml.intent<inout>]} : (f32, f32) -> (f32, f32)
  exec.return
}

// -----

// The outputs are compared with the results after every other check.
exec.function @one_output_two_results(%x: f32) {
  // expected-error @+1 {{'exec.call' op should be in DPS form, meaning it should produce a result for each InOut value}}
  %0:2 = exec.call<@k>() outs = (%x) {output_intents = [#udml.intent<out>, #udml.intent<return>]} : (f32) -> (f32, f32)
  exec.return
}

// -----

exec.function @output_type(%x: f32, %y: i32) {
  // expected-error @+1 {{'exec.call' op should be in DPS form, meaning it should produce a result for each InOut value}}
  %0:2 = exec.call<@k>() outs = (%x, %y) {output_intents = [#udml.intent<out>, #udml.intent<out>]} : (f32, i32) -> (f32, f32)
  exec.return
}

// -----

exec.function @output_without_result(%x: f32) {
  // expected-error @+1 {{'exec.call' op should be in DPS form, meaning it should produce a result for each InOut value}}
  exec.call<@k>() outs = (%x) {output_intents = []} : (f32) -> ()
  exec.return
}

// -----

exec.function @missing_intents(%x: f32) {
  // expected-error @+1 {{'exec.call' op requires attribute 'output_intents'}}
  "exec.call"(%x) <{identifier = @k, operandSegmentSizes = array<i32: 1, 0>}> : (f32) -> ()
  exec.return
}

// -----

exec.function @missing_identifier(%x: f32) {
  // expected-error @+1 {{'exec.call' op requires attribute 'identifier'}}
  "exec.call"(%x) <{output_intents = [], operandSegmentSizes = array<i32: 1, 0>}> : (f32) -> ()
  exec.return
}

// -----

exec.function @string_intent(%x: f32) {
  // expected-error @+1 {{'exec.call' op attribute 'output_intents' failed to satisfy constraint: array of intents}}
  %0 = exec.call<@k>() outs = (%x) {output_intents = ["out"]} : (f32) -> f32
  exec.return
}

// -----

exec.function @nested_identifier(%x: f32) {
  // expected-error @+1 {{invalid kind of attribute specified}}
  exec.call<@k::@inner>(%x) {output_intents = []} : (f32) -> ()
  exec.return
}

// -----

exec.function @non_unit_dispatch(%x: f32) {
  // expected-error @+1 {{Invalid attribute `isDispatch` in property conversion: 1 : i64}}
  "exec.call"(%x) <{identifier = @k, isDispatch = 1, output_intents = [], operandSegmentSizes = array<i32: 1, 0>}> : (f32) -> ()
  exec.return
}

// -----

exec.function @nested_identifier_property(%x: f32) {
  // expected-error @+1 {{Invalid attribute `identifier` in property conversion: @k::@inner}}
  "exec.call"(%x) <{identifier = @k::@inner, output_intents = [], operandSegmentSizes = array<i32: 1, 0>}> : (f32) -> ()
  exec.return
}

// -----

exec.function @segments_sum(%x: f32) {
  // expected-error @+1 {{'exec.call' op operand count (1) does not match with the total size (2) specified in attribute 'operandSegmentSizes'}}
  "exec.call"(%x) <{identifier = @k, output_intents = [], operandSegmentSizes = array<i32: 1, 1>}> : (f32) -> ()
  exec.return
}

// -----

// The first output of a call with two inputs is operand #2.
exec.function @output_index(%x: f32, %t: tensor<4xf32>) {
  // expected-error @+1 {{'exec.call' op operand #2 must be variadic of 1-bit signless integer or 32-bit signless integer or 64-bit signless integer or 16-bit float or 32-bit float or 64-bit float or index or memref of any type values or  or A type represents a context object. or  or An ordered stream of asynchronously executed work. or Future value of any type or Awaitable memref of any type or Task value of any type or Single result from a task or A sparse tensor compressed with bitmask compression scheme. or A type reified as a runtime value., but got 'tensor<4xf32>'}}
  %0 = exec.call<@k>(%x, %x) outs = (%t) {output_intents = [#udml.intent<out>]} : (f32, f32, tensor<4xf32>) -> tensor<4xf32>
  exec.return
}

// -----

exec.function @result_type(%x: f32) {
  // expected-error @+1 {{'exec.call' op result #0 must be variadic of 1-bit signless integer or 32-bit signless integer or 64-bit signless integer or 16-bit float or 32-bit float or 64-bit float or index or memref of any type values or  or A type represents a context object. or  or An ordered stream of asynchronously executed work. or Future value of any type or Awaitable memref of any type or Task value of any type or Single result from a task or A sparse tensor compressed with bitmask compression scheme. or A type reified as a runtime value., but got 'i8'}}
  %0 = exec.call<@k>(%x) {output_intents = [#udml.intent<out>]} : (f32) -> i8
  exec.return
}

// -----

// Inherent entries of the attribute dictionary meet the property
// constraints before the op is built.
exec.function @dispatch_in_dictionary(%x: f32) {
  // expected-error @+1 {{'exec.call' op attribute 'isDispatch' failed to satisfy constraint: unit attribute}}
  exec.call<@k>(%x) {isDispatch = 1, output_intents = []} : (f32) -> ()
  exec.return
}
