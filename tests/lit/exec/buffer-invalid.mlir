// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

exec.function @alloc_dynamic_without_shape() {
  // expected-error @+1 {{'exec.alloc' op dynamic-shape memref result requires a meta_type operand to specify the runtime shape}}
  %0 = exec.alloc() : () -> memref<?xf32>
  exec.return
}

// -----

exec.function @alloc_two_operands(%t: !exec.type<memref<?xf32>>) {
  // expected-error @+1 {{'exec.alloc' op operand group starting at #0 requires 0 or 1 element, but found 2}}
  %0 = "exec.alloc"(%t, %t) : (!exec.type<memref<?xf32>>, !exec.type<memref<?xf32>>) -> memref<?xf32>
  exec.return
}

// -----

exec.function @alloc_operand_not_meta(%x: f32) {
  // expected-error @+1 {{'exec.alloc' op operand #0 must be A type reified as a runtime value., but got 'f32'}}
  %0 = exec.alloc(%x) : (f32) -> memref<?xf32>
  exec.return
}

// -----

exec.function @alloc_result_not_a_value() {
  // expected-error @+1 {{'exec.alloc' op result #0 must be 1-bit signless integer or 32-bit signless integer or 64-bit signless integer or 16-bit float or 32-bit float or 64-bit float or index or memref of any type values or  or A type represents a context object. or  or An ordered stream of asynchronously executed work. or Future value of any type or Awaitable memref of any type or Task value of any type or Single result from a task or A sparse tensor compressed with bitmask compression scheme., but got 'tensor<4xf32>'}}
  %0 = exec.alloc() : () -> tensor<4xf32>
  exec.return
}

// -----

exec.function @f()
exec.function @alloc_const_of_a_function() {
  // expected-error @+1 {{'exec.alloc_const' op 'f' does not reference a valid global constant}}
  %0 = exec.alloc_const @f : memref<4xf32>
  exec.return
}

// -----

exec.function @alloc_const_of_nothing() {
  // expected-error @+1 {{'exec.alloc_const' op 'missing' does not reference a valid global constant}}
  %0 = exec.alloc_const @missing : memref<4xf32>
  exec.return
}

// -----

exec.const @c dense<1.0> : memref<4xf32>
exec.function @alloc_const_type() {
  // expected-error @+1 {{'exec.alloc_const' op result type 'memref<8xf32>' does not match type 'memref<4xf32>' of the global const @c}}
  %0 = exec.alloc_const @c : memref<8xf32>
  exec.return
}

// -----

exec.function @alloc_const_without_name() {
  // expected-error @+1 {{'exec.alloc_const' op requires attribute 'name'}}
  %0 = "exec.alloc_const"() : () -> memref<4xf32>
  exec.return
}

// -----

exec.function @alloc_const_nested_name() {
  // expected-error @+1 {{'exec.alloc_const' op attribute 'name' failed to satisfy constraint: flat symbol reference attribute}}
  %0 = "exec.alloc_const"() {name = @a::@b} : () -> memref<4xf32>
  exec.return
}

// -----

exec.function @view_dynamic(%b: memref<1024xi8>) {
  // expected-error @+1 {{'exec.alloc_view' op encountered ViewOp with dynamic shape}}
  %0 = exec.alloc_view(%b) {offset = 0 : index} : (memref<1024xi8>) -> memref<?x8xf32>
  exec.return
}

// -----

// Without type adaptation the result is a memref.
exec.function @view_not_a_memref(%b: memref<1024xi8>) {
  // expected-error @+1 {{'exec.alloc_view' op encountered ViewOp with dynamic shape}}
  %0 = exec.alloc_view(%b) {offset = 0 : index} : (memref<1024xi8>) -> f32
  exec.return
}

// -----

// The memory space is checked first, with or without type adaptation.
exec.function @view_memory_space(%b: memref<4xf32, 1>) {
  // expected-error @+1 {{'exec.alloc_view' op incompatible memory space between source and result types}}
  %0 = exec.alloc_view(%b) {is_type_adaptation, offset = 0 : index} : (memref<4xf32, 1>) -> memref<4xf32, 2>
  exec.return
}

// -----

exec.function @view_memory_space_plain(%b: memref<4xf32>) {
  // expected-error @+1 {{'exec.alloc_view' op incompatible memory space between source and result types}}
  %0 = exec.alloc_view(%b) {offset = 0 : index} : (memref<4xf32>) -> memref<4xf32, 1>
  exec.return
}

// -----

exec.function @view_adaptation_element_type(%b: memref<1024xi8>) {
  // expected-error @+1 {{'exec.alloc_view' op op is marked with TypeAdaptation but types are not compatible}}
  %0 = exec.alloc_view(%b) {is_type_adaptation, offset = 0 : index} : (memref<1024xi8>) -> memref<1024xf32>
  exec.return
}

// -----

exec.function @view_adaptation_extent(%b: memref<4x8xf32>) {
  // expected-error @+1 {{'exec.alloc_view' op op is marked with TypeAdaptation but types are not compatible}}
  %0 = exec.alloc_view(%b) {is_type_adaptation, offset = 0 : index} : (memref<4x8xf32>) -> memref<4x16xf32>
  exec.return
}

// -----

exec.function @view_without_offset(%b: memref<1024xi8>) {
  // expected-error @+1 {{'exec.alloc_view' op requires attribute 'offset'}}
  %0 = exec.alloc_view(%b) : (memref<1024xi8>) -> memref<8xf32>
  exec.return
}

// -----

exec.function @view_offset_not_index(%b: memref<1024xi8>) {
  // expected-error @+1 {{'exec.alloc_view' op attribute 'offset' failed to satisfy constraint: index attribute}}
  %0 = exec.alloc_view(%b) {offset = 4 : i64} : (memref<1024xi8>) -> memref<8xf32>
  exec.return
}

// -----

// An inherent attribute in the dictionary meets its constraint.
exec.function @view_adaptation_not_unit(%b: memref<1024xi8>) {
  // expected-error @+1 {{'exec.alloc_view' op attribute 'is_type_adaptation' failed to satisfy constraint: unit attribute}}
  %0 = exec.alloc_view(%b) {is_type_adaptation = true, offset = 0 : index} : (memref<1024xi8>) -> memref<8xf32>
  exec.return
}

// -----

exec.function @view_adaptation_property_not_unit(%b: memref<1024xi8>) {
  // expected-error @+1 {{Invalid attribute `is_type_adaptation` in property conversion: true}}
  %0 = "exec.alloc_view"(%b) <{is_type_adaptation = true, offset = 0 : index}> : (memref<1024xi8>) -> memref<8xf32>
  exec.return
}

// -----

// The parentheses read an operand list; the one-operand trait refuses two.
exec.function @view_two_sources(%b: memref<1024xi8>) {
  // expected-error @+1 {{'exec.alloc_view' op requires a single operand}}
  %0 = exec.alloc_view(%b, %b) {offset = 0 : index} : (memref<1024xi8>, memref<1024xi8>) -> memref<8xf32>
  exec.return
}

// -----

exec.function @copy_types(%a: memref<4xf32>, %b: memref<8xf32>) {
  // expected-error @+1 {{'exec.copy' op requires the same type for all operands and results}}
  %0 = exec.copy(%a) outs = (%b) : (memref<4xf32>, memref<8xf32>) -> memref<4xf32>
  exec.return
}

// -----

exec.function @load_source(%t: !exec.type<f32>) {
  // expected-error @+1 {{'exec.load' op operand #0 must be 1-bit signless integer}}
  %0 = exec.load %t : !exec.type<f32> -> f32
  exec.return
}

// -----

exec.function @dealloc_operand(%x: tensor<4xf32>) {
  // expected-error @+1 {{'exec.dealloc' op operand #0 must be variadic of 1-bit signless integer or 32-bit signless integer or 64-bit signless integer or 16-bit float or 32-bit float or 64-bit float or index or memref of any type values or  or A type represents a context object. or  or An ordered stream of asynchronously executed work. or Future value of any type or Awaitable memref of any type or Task value of any type or Single result from a task or A sparse tensor compressed with bitmask compression scheme. or A type reified as a runtime value., but got 'tensor<4xf32>'}}
  exec.dealloc %x : tensor<4xf32>
  exec.return
}

// -----

exec.function @dealloc_type_count(%a: memref<4xf32>) {
  // expected-error @+1 {{custom op 'exec.dealloc' number of operands and types do not match: got 2 operands and 1 types}}
  exec.dealloc %a, %a : memref<4xf32>
  exec.return
}
