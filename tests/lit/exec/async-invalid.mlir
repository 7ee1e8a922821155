// RUN: tarsel-opt %s -split-input-file -verify-diagnostics

exec.function @two_blocks(%f: !exec.async.future<f32>) {
  // expected-error @+1 {{'exec.async.await' op region #0 ('region') failed to verify constraint: region with 1 blocks}}
  %0 = exec.async.await(%f) {
  ^bb0(%x: f32):
    exec.yield(%x) : f32
  ^bb1(%y: f32):
    exec.yield(%y) : f32
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  exec.return
}

// -----

// Without a region the text reads and the one-region trait refuses it.
exec.function @no_region(%f: !exec.async.future<f32>) {
  // expected-error @+1 {{'exec.async.await' op requires one region}}
  %0 = exec.async.await(%f) : (!exec.async.future<f32>) -> !exec.async.future<f32>
  exec.return
}

// -----

exec.function @two_regions(%f: !exec.async.future<f32>) {
  // expected-error @+1 {{'exec.async.await' op requires one region}}
  %0 = exec.async.await(%f) {
  ^bb0(%x: f32):
    exec.yield(%x) : f32
  }, {
  ^bb0(%y: f32):
    exec.yield(%y) : f32
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  exec.return
}

// -----

// One index runs across both operand groups.
exec.function @out_not_awaitable(%f: !exec.async.future<f32>, %x: f32) {
  // expected-error @+1 {{'exec.async.await' op operand #2 must be variadic of Awaitable type, but got 'f32'}}
  %0 = exec.async.await(%f, %f) outs = (%x) {
  ^bb0(%a: f32, %b: f32):
    exec.yield(%a) : f32
  } : (!exec.async.future<f32>, !exec.async.future<f32>, f32) -> !exec.async.future<f32>
  exec.return
}

// -----

exec.function @result_not_awaitable(%f: !exec.async.future<f32>) {
  // expected-error @+1 {{'exec.async.await' op result #0 must be variadic of Awaitable type, but got 'f32'}}
  %0 = exec.async.await(%f) {
  ^bb0(%a: f32):
    exec.yield(%a) : f32
  } : (!exec.async.future<f32>) -> f32
  exec.return
}

// -----

// The body receives the awaited contents, not the awaitable values.
exec.function @argument_awaitable(%f: !exec.async.future<f32>) {
  // expected-error @+2 {{'exec.async.await' op along control flow edge from parent to Region #0: successor operand type #0 '!exec.async.future<f32>' should match successor input type #0 '!exec.async.future<f32>'}}
  // expected-note @+1 {{region branch point}}
  %0 = exec.async.await(%f) {
  ^bb0(%a: !exec.async.future<f32>):
    exec.yield(%a) : !exec.async.future<f32>
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  exec.return
}

// -----

// The body yields the awaited contents of the results.
exec.function @yield_awaitable(%f: !exec.async.future<f32>, %g: !exec.async.future<f32>) {
  // expected-error @+1 {{'exec.async.await' op along control flow edge from Operation exec.yield to parent: successor operand type #0 '!exec.async.future<f32>' should match successor input type #0 '!exec.async.future<f32>'}}
  %0 = exec.async.await(%f) {
  ^bb0(%a: f32):
    %1 = exec.async.await(%g) {
    ^bb1(%b: f32):
      exec.yield(%b) : f32
    } : (!exec.async.future<f32>) -> !exec.async.future<f32>
    // expected-note @+1 {{region branch point}}
    exec.yield(%1) : !exec.async.future<f32>
  } : (!exec.async.future<f32>) -> !exec.async.future<f32>
  exec.return
}

// -----

exec.function @argument_count(%f: !exec.async.future<f32>) {
  // expected-error @+2 {{'exec.async.await' op along control flow edge from parent to Region #0: region branch point has 1 operands, but region successor needs 0 inputs}}
  // expected-note @+1 {{region branch point}}
  exec.async.await(%f) {
    exec.yield()
  } : (!exec.async.future<f32>) -> ()
  exec.return
}

// -----

exec.function @barrier_of_a_value(%s: f32) {
  // expected-error @+1 {{invalid kind of type specified: expected exec.compute_stream, but found 'f32'}}
  %0 = exec.barrier(%s) : f32
  exec.return
}

// -----

exec.function @barrier_generic(%s: f32) {
  // expected-error @+1 {{'exec.barrier' op operand #0 must be An ordered stream of asynchronously executed work., but got 'f32'}}
  %0 = "exec.barrier"(%s) : (f32) -> !exec.compute_stream
  exec.return
}

// -----

exec.function @barrier_result(%s: !exec.compute_stream) {
  // expected-error @+1 {{'exec.barrier' op result #0 must be An ordered stream of asynchronously executed work., but got 'f32'}}
  %0 = "exec.barrier"(%s) : (!exec.compute_stream) -> f32
  exec.return
}

// -----

exec.function @barrier_properties(%s: !exec.compute_stream) {
  // expected-error @+1 {{invalid properties {a = 1 : i32} for op exec.barrier: this operation does not support properties}}
  %0 = "exec.barrier"(%s) <{a = 1 : i32}> : (!exec.compute_stream) -> !exec.compute_stream
  exec.return
}
