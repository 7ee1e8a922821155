// The example program in the program dialect: `main` casts its float32
// [2, 3] input `x` to the float16 output `y` and keeps `x` in its state `s`,
// through two calls of the built-in cast kernel (op identifiers 1 and 2).
zulk.symbol @cast_to_half <kind = kernel, name = "_MVtarsel.cast", type = (tensor<2x3xf32>) -> tensor<2x3xf16>, output_intents = [#udml.intent<return>]>
zulk.symbol @cast_to_float <kind = kernel, name = "_MVtarsel.cast", type = (tensor<2x3xf32>) -> tensor<2x3xf32>, output_intents = [#udml.intent<return>]>
zulk.symbol @main <kind = function, name = "main", type = (tensor<2x3xf32>) -> (tensor<2x3xf16>, tensor<2x3xf32>), output_intents = [#udml.intent<out>, #udml.intent<inout>], attributes = {exec.lumora_model, inputs = ["x"], outputs = ["y", "s"]}>
zulk.function @main(%x: !zulk.reg) outs = (%y: !zulk.reg, %s: !zulk.reg) {
  zulk.region "default_entrypoint" {
    zulk.call @cast_to_half(%x) outs = (%y) loc("zulk"("op_id":1:0))
    zulk.call @cast_to_float(%x) outs = (%s) loc("zulk"("op_id":2:0))
  }
}
