// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

exec.function @infer_type_outputs_count(%x: f32, %t: !exec.type<f32>) {
  // expected-error @+1 {{'exec.infer_type' op expected 2 DPS init operand(s) (`outputs`), got 1}}
  %0:2 = exec.infer_type<@k>(%x) outs = (%t) {output_intents = [#udml.intent<out>, #udml.intent<out>]} : (f32, !exec.type<f32>) -> (!exec.type<f32>, !exec.type<f32>)
  exec.return
}

// -----

exec.function @infer_type_output_type(%x: f32, %t: !exec.type<f32>) {
  // expected-error @+1 {{'exec.infer_type' op DPS init operand types must match result types element-wise}}
  %0 = exec.infer_type<@k>(%x) outs = (%t) {output_intents = [#udml.intent<out>]} : (f32, !exec.type<f32>) -> !exec.type<i32>
  exec.return
}

// -----

exec.function @infer_type_intents(%x: f32, %t: !exec.type<f32>) {
  // expected-error @+1 {{'exec.infer_type' op inconsistent output intents (0), should be equal to the number of results (1)}}
  %0 = exec.infer_type<@k>(%x) outs = (%t) {output_intents = []} : (f32, !exec.type<f32>) -> !exec.type<f32>
  exec.return
}

// -----

exec.function @infer_type_output_not_meta(%x: f32) {
  // expected-error @+1 {{'exec.infer_type' op operand #1 must be variadic of A type reified as a runtime value., but got 'f32'}}
  %0 = exec.infer_type<@k>(%x) outs = (%x) {output_intents = [#udml.intent<out>]} : (f32, f32) -> f32
  exec.return
}

// -----

exec.function @infer_type_result_not_meta(%x: f32, %t: !exec.type<f32>) {
  // expected-error @+1 {{'exec.infer_type' op result #0 must be variadic of A type reified as a runtime value., but got 'f32'}}
  %0 = exec.infer_type<@k>(%x) outs = (%t) {output_intents = [#udml.intent<out>]} : (f32, !exec.type<f32>) -> f32
  exec.return
}

// -----

// The intent count is checked first.
exec.function @encode_output_without_result(%x: f32, %s: !exec.compute_stream) {
  // expected-error @+1 {{'exec.encode' op inconsistent output intents (1), should be equal to the number of results (0)}}
  exec.encode<@k>() outs = (%x) to %s {output_intents = [#udml.intent<out>]} : (!exec.compute_stream, f32) -> ()
  exec.return
}

// -----

exec.function @encode_dps(%x: f32, %s: !exec.compute_stream) {
  // expected-error @+1 {{'exec.encode' op should be in DPS form, meaning it should produce a result for each InOut value}}
  %0 = exec.encode<@k>() outs = (%x) to %s {output_intents = [#udml.intent<out>]} : (!exec.compute_stream, f32) -> i32
  exec.return
}

// -----

// Inputs of an encode are no meta values.
exec.function @encode_meta_input(%t: !exec.type<f32>, %s: !exec.compute_stream) {
  // expected-error @+1 {{'exec.encode' op operand #1 must be variadic of 1-bit signless integer or 32-bit signless integer or 64-bit signless integer or 16-bit float or 32-bit float or 64-bit float or index or memref of any type values or  or A type represents a context object. or  or An ordered stream of asynchronously executed work. or Future value of any type or Awaitable memref of any type or Task value of any type or Single result from a task or A sparse tensor compressed with bitmask compression scheme., but got '!exec.type<f32>'}}
  exec.encode<@k>(%t) outs = () to %s {output_intents = []} : (!exec.compute_stream, !exec.type<f32>) -> ()
  exec.return
}

// -----

// A functional type listing the stream elsewhere than first does not check.
// expected-note @+1 {{prior use here}}
exec.function @encode_stream_type_order(%x: f32, %s: !exec.compute_stream) {
  // expected-error @+1 {{use of value '%s' expects different type than prior uses: 'f32' vs '!exec.compute_stream'}}
  exec.encode<@k>(%x) outs = () to %s {output_intents = []} : (f32, !exec.compute_stream) -> ()
  exec.return
}

// -----

exec.function @encode_stream_type(%x: f32) {
  // expected-error @+1 {{'exec.encode' op operand #0 must be An ordered stream of asynchronously executed work., but got 'f32'}}
  "exec.encode"(%x) <{identifier = @k, output_intents = [], operandSegmentSizes = array<i32: 1, 0, 0>}> : (f32) -> ()
  exec.return
}

// -----

// A generic form cannot give the stream group another size.
exec.function @encode_without_stream(%x: f32) {
  // expected-error @+1 {{'exec.encode' op 'stream' operand group must hold exactly one operand, but holds 0}}
  "exec.encode"(%x) <{identifier = @k, output_intents = [], operandSegmentSizes = array<i32: 0, 1, 0>}> : (f32) -> ()
  exec.return
}

// -----

exec.function @encode_two_streams(%s: !exec.compute_stream) {
  // expected-error @+1 {{'exec.encode' op 'stream' operand group must hold exactly one operand, but holds 2}}
  "exec.encode"(%s, %s) <{identifier = @k, output_intents = [], operandSegmentSizes = array<i32: 2, 0, 0>}> : (!exec.compute_stream, !exec.compute_stream) -> ()
  exec.return
}

// -----

exec.function @prepare_result(%c: !exec.context<"k">) {
  // expected-error @+1 {{'exec.prepare' op result #0 must be A type represents a context object., but got 'f32'}}
  %0 = "exec.prepare"(%c) <{identifier = @k, operandSegmentSizes = array<i32: 0, 0, 1>}> : (!exec.context<"k">) -> f32
  exec.return
}

// -----

exec.function @prepare_context_operand(%x: f32) {
  // expected-error @+1 {{'exec.prepare' op operand #0 must be A type represents a context object., but got 'f32'}}
  %0 = exec.prepare<@k>( *, ) outs = (%x) : (f32) -> !exec.context<"k">
  exec.return
}

// -----

// A generic form cannot give the context group another size: the context
// would be read past the operands.
exec.function @prepare_without_context(%x: f32) {
  // expected-error @+1 {{'exec.prepare' op 'context' operand group must hold exactly one operand, but holds 0}}
  %0 = "exec.prepare"(%x) <{identifier = @k, operandSegmentSizes = array<i32: 1, 0, 0>}> : (f32) -> !exec.context<"k">
  exec.return
}

// -----

exec.function @prepare_two_contexts(%c: !exec.context<"k">) {
  // expected-error @+1 {{'exec.prepare' op 'context' operand group must hold exactly one operand, but holds 2}}
  %0 = "exec.prepare"(%c, %c) <{identifier = @k, operandSegmentSizes = array<i32: 0, 0, 2>}> : (!exec.context<"k">, !exec.context<"k">) -> !exec.context<"k">
  exec.return
}

// -----

exec.function @prepare_dps(%c: !exec.context<"a">) {
  // expected-error @+1 {{'exec.prepare' op should be in DPS form, meaning it should produce a result for each InOut value}}
  %0 = exec.prepare<@k>( *, ) outs = (%c) : (!exec.context<"a">) -> !exec.context<"b">
  exec.return
}

// -----

exec.function @reshape_dps(%c: !exec.context<"a">) {
  // expected-error @+1 {{'exec.reshape' op should be in DPS form, meaning it should produce a result for each InOut value}}
  %0 = exec.reshape<@k>() outs = (%c) : (!exec.context<"a">) -> !exec.context<"b">
  exec.return
}

// -----

exec.function @reshape_without_operands() {
  // expected-error @+1 {{'exec.reshape' op expected 1 or more operands, but found 0}}
  %0 = "exec.reshape"() <{identifier = @k}> : () -> !exec.context<"a">
  exec.return
}

// -----

// The inputs of an init are no meta values.
exec.function @init_meta_operand(%t: !exec.type<f32>) {
  // expected-error @+1 {{'exec.init' op operand #0 must be variadic of 1-bit signless integer or 32-bit signless integer or 64-bit signless integer or 16-bit float or 32-bit float or 64-bit float or index or memref of any type values or  or A type represents a context object. or  or An ordered stream of asynchronously executed work. or Future value of any type or Awaitable memref of any type or Task value of any type or Single result from a task or A sparse tensor compressed with bitmask compression scheme., but got '!exec.type<f32>'}}
  %0 = exec.init<@k>(%t) : (!exec.type<f32>) -> !exec.context<"k">
  exec.return
}

// -----

exec.function @init_result() {
  // expected-error @+1 {{'exec.init' op result #0 must be A type represents a context object., but got 'f32'}}
  %0 = exec.init<@k>() : () -> f32
  exec.return
}

// -----

exec.function @init_nested_identifier() {
  // expected-error @+1 {{invalid kind of attribute specified}}
  %0 = exec.init<@k::@phase>() : () -> !exec.context<"k">
  exec.return
}

// -----

exec.function @init_identifier_kind() {
  // expected-error @+1 {{'exec.init' op attribute 'identifier' failed to satisfy constraint: flat symbol reference attribute}}
  %0 = exec.init<@k>() {identifier = "k"} : () -> !exec.context<"k">
  exec.return
}

// -----

exec.function @init_missing_identifier() {
  // expected-error @+1 {{'exec.init' op requires attribute 'identifier'}}
  %0 = "exec.init"() : () -> !exec.context<"k">
  exec.return
}

// -----

exec.function @encode_missing_intents(%s: !exec.compute_stream) {
  // expected-error @+1 {{'exec.encode' op requires attribute 'output_intents'}}
  "exec.encode"(%s) <{identifier = @k, operandSegmentSizes = array<i32: 1, 0, 0>}> : (!exec.compute_stream) -> ()
  exec.return
}

// -----

exec.function @infer_type_string_intents(%x: f32) {
  // expected-error @+1 {{'exec.infer_type' op attribute 'output_intents' failed to satisfy constraint: array of intents}}
  exec.infer_type<@k>(%x) {output_intents = ["out"]} : (f32) -> ()
  exec.return
}

// -----

exec.function @prepare_missing_outs(%c: !exec.context<"k">) {
  // expected-error @+1 {{expected 'outs'}}
  %0 = exec.prepare<@k>( *, ) : () -> !exec.context<"k">
  exec.return
}

// -----

exec.function @operand_count(%x: f32, %c: !exec.context<"k">) {
  // expected-error @+1 {{number of operands and types do not match: got 2 operands and 1 types}}
  %0 = exec.reshape<@k>(%x) outs = (%c) : (!exec.context<"k">) -> !exec.context<"k">
  exec.return
}
