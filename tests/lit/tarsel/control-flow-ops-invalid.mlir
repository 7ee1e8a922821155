// RUN: tarsel-opt %s -split-input-file -verify-diagnostics --allow-unregistered-dialect

func.func @condition_under_if(%c: tensor<i1>) {
  tarsel.if %c {
    // expected-error @+1 {{'tarsel.condition' op expects parent op 'tarsel.while'}}
    tarsel.condition %c : (tensor<i1>)
  } : tensor<i1>
  return
}

// -----

func.func @condition_not_last(%c: tensor<i1>) {
  tarsel.while {
    // expected-error @+1 {{'tarsel.condition' op must be the last operation in the parent block}}
    tarsel.condition %c : (tensor<i1>)
    "test.op"() : () -> ()
  } do {
    tarsel.yield
  }
  return
}

// -----

func.func @condition_without_operands() {
  tarsel.while {
    // expected-error @+1 {{'tarsel.condition' op expected 1 or more operands, but found 0}}
    "tarsel.condition"() : () -> ()
  } do {
    tarsel.yield
  }
  return
}

// -----

func.func @condition_of_a_vector(%c: tensor<2xi1>) {
  tarsel.while {
    // expected-error @+1 {{'tarsel.condition' op operand #0 must be 0D Tarsel Tensor of Boolean type. values, but got 'tensor<2xi1>'}}
    tarsel.condition %c : (tensor<2xi1>)
  } do {
    tarsel.yield
  }
  return
}

// -----

func.func @condition_not_a_ranked_tensor(%c: i1) {
  tarsel.while {
    // expected-error @+1 {{invalid kind of type specified: expected builtin.tensor, but found 'i1'}}
    tarsel.condition %c : (i1)
  } do {
    tarsel.yield
  }
  return
}

// -----

func.func @if_result_without_else(%c: tensor<i1>, %x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.if' op must have an else block if defining values}}
  %r = tarsel.if %c {
    tarsel.yield %x : tensor<4xf32>
  } : tensor<i1> -> tensor<4xf32>
  return
}

// -----

func.func @if_of_an_integer(%c: tensor<si32>) {
  // expected-error @+1 {{'tarsel.if' op operand #0 must be 0D Tarsel Tensor of Boolean type. values, but got 'tensor<si32>'}}
  tarsel.if %c {
  } : tensor<si32>
  return
}

// -----

func.func @if_empty_then_region(%c: tensor<i1>) {
  // expected-error @+1 {{'tarsel.if' op region #0 ('thenRegion') failed to verify constraint: region with 1 blocks}}
  "tarsel.if"(%c) ({}, {}) : (tensor<i1>) -> ()
  return
}

// -----

func.func @if_then_region_with_two_blocks(%c: tensor<i1>) {
  // expected-error @+1 {{'tarsel.if' op expects region #0 to have 0 or 1 blocks}}
  "tarsel.if"(%c) ({
    "tarsel.yield"() : () -> ()
  ^bb1:
    "tarsel.yield"() : () -> ()
  }, {}) : (tensor<i1>) -> ()
  return
}

// -----

func.func @if_branch_not_ended_by_yield(%c: tensor<i1>) {
  // expected-error @+2 {{'tarsel.if' op expects regions to end with 'tarsel.yield', found 'test.end'}}
  // expected-note @+1 {{in custom textual format, the absence of terminator implies 'tarsel.yield'}}
  "tarsel.if"(%c) ({
    "test.end"() : () -> ()
  }, {}) : (tensor<i1>) -> ()
  return
}

// -----

func.func @if_yields_another_type(%c: tensor<i1>, %x: tensor<4xf32>, %y: tensor<4xf16>) {
  // expected-error @+1 {{'tarsel.if' op along control flow edge from Operation tarsel.yield to parent: successor operand type #0 'tensor<4xf16>' should match successor input type #0 'tensor<4xf32>'}}
  %r = tarsel.if %c {
    tarsel.yield %x : tensor<4xf32>
  } else {
    // expected-note @+1 {{region branch point}}
    tarsel.yield %y : tensor<4xf16>
  } : tensor<i1> -> tensor<4xf32>
  return
}

// -----

func.func @while_region_with_two_blocks(%c: tensor<i1>) {
  // expected-error @+1 {{'tarsel.while' op expects region #0 to have 0 or 1 blocks}}
  "tarsel.while"() ({
    "tarsel.condition"(%c) : (tensor<i1>) -> ()
  ^bb1:
    "tarsel.condition"(%c) : (tensor<i1>) -> ()
  }, {
    "tarsel.yield"() : () -> ()
  }) : () -> ()
  return
}

// -----

func.func @while_empty_before_block() {
  // expected-error @+1 {{'tarsel.while' op expects a non-empty block}}
  tarsel.while {
  } do {
    tarsel.yield
  }
  return
}

// -----

func.func @while_without_after_block(%c: tensor<i1>) {
  // expected-error @+1 {{'tarsel.while' op region #1 ('after') failed to verify constraint: region with 1 blocks}}
  "tarsel.while"() ({
    "tarsel.condition"(%c) : (tensor<i1>) -> ()
  }, {}) : () -> ()
  return
}

// -----

func.func @while_forwards_too_few_values(%c: tensor<i1>, %x: tensor<4xf32>) {
  // expected-error @+1 {{'tarsel.while' op along control flow edge from Operation tarsel.condition to parent: region branch point has 0 operands, but region successor needs 1 inputs}}
  %r = tarsel.while %x {
  ^bb0(%a: tensor<4xf32>):
    // expected-note @+1 {{region branch point}}
    tarsel.condition %c : (tensor<i1>)
  } do {
    tarsel.yield
  } : (tensor<4xf32>) -> (tensor<4xf32>)
  return
}

// -----

func.func @while_type_lists_in_parentheses_only(%c: tensor<i1>) {
  tarsel.while {
    tarsel.condition %c : (tensor<i1>)
  } do {
    tarsel.yield
  // expected-error @+1 {{expected non-function type}}
  } : () -> ()
  return
}

// -----

func.func @yield_without_types(%c: tensor<i1>, %x: tensor<4xf32>) {
  %r = tarsel.if %c {
    // expected-error @+1 {{expected ':'}}
    tarsel.yield %x
  } else {
    tarsel.yield %x : tensor<4xf32>
  } : tensor<i1> -> tensor<4xf32>
  return
}

// -----

func.func @if_condition_not_a_ranked_tensor(%c: i1) {
  // expected-error @+2 {{invalid kind of type specified: expected builtin.tensor, but found 'i1'}}
  tarsel.if %c {
  } : i1
  return
}
